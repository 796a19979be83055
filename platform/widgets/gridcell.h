#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

namespace Platform {

class Dataset;

// A cell of a DataGrid being painted, as the grid's colour callback sees it: the dataset row
// (which is not made current) and the column's field; value() reads any field of that row.
struct GridCell
{
    Dataset *dataset = nullptr;
    int row = -1;
    QString fieldName;
    bool selected = false;   // the grid's current cell or a selected one

    // The value of `field` on this cell's row; invalid when there is no such field.
    QVariant value(const QString &field) const;
    // The value of this cell's own field.
    QVariant value() const { return value(fieldName); }
};

// How a cell is painted; the colour callback changes what it wants. Colours left invalid keep
// the grid's own; the font starts as the grid's font.
struct CellStyle
{
    QColor background;
    QColor foreground;
    QFont font;
};

} // namespace Platform
