#pragma once

class QAbstractItemView;
class QLabel;
class QLineEdit;

namespace Platform {

class Field;

// Whether a field holds a figure (whole or decimal) whose text reads left to right.
bool isNumberField(const Field *field);

// Figures in a right-to-left window read as they are written: a box or label showing a number
// lays its text out left to right, so that a minus stays in front of the digits ("-2,561.28",
// not "2,561.28-") as in the grids and on paper, while the text keeps the edge of the box it
// had (the right one in an Arabic window). The data controls do it for their number fields,
// the number boxes of the windows when they are made; a box already left to right is left
// alone.
void showFiguresLeftToRight(QLineEdit *box);
void showFiguresLeftToRight(QLabel *label);
// The same for the cells of a list or table whose text is a figure (Platform::readsAsFigure):
// laid out left to right where their alignment puts them ("-4", not "4-"), the other cells as
// before. Gives the view a delegate of its own.
void showFiguresLeftToRight(QAbstractItemView *view);

} // namespace Platform
