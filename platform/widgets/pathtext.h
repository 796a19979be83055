#pragma once

#include <QString>

class QWidget;

namespace Platform {

// A folder or file path ("/home/data/1.db", "C:\data", "~/data"): like a number it reads left
// to right in a right-to-left window. Drawn right to left its leading and trailing separators
// move to the other ends ("/tmp/data" would show as "tmp/data/").
bool readsAsPath(const QString &text);

// Makes a box or label that shows a path draw it left to right; a line edit (a data-bound one
// included) keeps its text at the right edge, where the window's other boxes start theirs.
void showPathLeftToRight(QWidget *widget);

} // namespace Platform
