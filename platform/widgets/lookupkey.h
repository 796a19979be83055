#pragma once

#include <QVariant>

namespace Platform {

// Whether two lookup keys are the same key. Keys read from different columns may differ in
// type (10 and 10.0): they compare as numbers when both are numbers, as text otherwise; a null
// key matches nothing.
bool sameLookupKey(const QVariant &a, const QVariant &b);

} // namespace Platform
