#pragma once

#include <QList>

class QWidget;

namespace Platform {

// Moves `widgets` that take the focus, in their order, to come right after `container` and every control inside it
// in the keyboard's order of its window (Tab, and Enter in the program's windows): controls laid
// out beside a page control (a picture's buttons) are reached once the pages have been passed,
// instead of standing between the header's boxes and the pages.
void placeAfterInFocusOrder(QWidget *container, const QList<QWidget *> &widgets);

} // namespace Platform
