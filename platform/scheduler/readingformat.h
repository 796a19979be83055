#pragma once

#include <QString>

class QDateTimeEdit;

namespace Platform {

// Shows a date or time box in reading order ("dd/MM/yyyy", "HH:mm") whatever the direction of
// its window: right to left, the box lays its sections out in reverse, so it is given the
// sections reversed. Call once the box has its parent.
void setReadingFormat(QDateTimeEdit *edit, const QString &format);

} // namespace Platform
