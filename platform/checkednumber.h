#pragma once

#include <QString>

namespace Platform {

// The number a typed text stands for where it is about to be written to the books: as
// typedNumber (typednumber.h; an empty text is 0), but a text that is no number ("1,5",
// "1500,25", "1e308", too many digits) throws RuleError with numberRefusal's message, so that it
// never goes in as 0.
double checkedTypedNumber(const QString &typed);

} // namespace Platform
