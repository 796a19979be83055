#pragma once

// Whether a grid shows every column whole when its window is made as small as its layout lets
// it be: each shown column lies within the grid (no sideways scroll), holds its title and holds
// the figures and texts of its rows.

#include "tests/support/windowfit.h"

#include <QApplication>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>

namespace TestSupport {

// The columns of `grid` (in `window`) cut at the window's least size, each named by its title
// (a cell cut as "title: text"); the window is given its size back afterwards.
inline QStringList columnsCutAtLeastSize(QWidget &window, const QTableView &grid)
{
    const QSize shown = window.size();
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QApplication::processEvents();
    QApplication::processEvents();
    const QStringList cut = gridPartsCutShort(grid, false);
    window.resize(shown);
    QApplication::processEvents();
    return cut;
}

// Expects every column of each of `grids` (in `window`) whole at the window's least size.
inline void expectColumnsWhole(QWidget &window, std::initializer_list<const QTableView *> grids)
{
    for (const QTableView *grid : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(columnsCutAtLeastSize(window, *grid).join(QStringLiteral(", ")).toStdString(),
                  "");
    }
}

} // namespace TestSupport
