#pragma once

// Whether a window shows a long name (an account's of the fifty letters its column holds) whole:
// in the grid cell or the box that shows it, at the window's least size and at the size of the
// screen less its title bar.

#include "tests/support/windowfit.h"

#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

namespace TestSupport {

// An account's name of fifty letters in several words, as long as its column holds.
inline QString fiftyLetterName()
{
    return QStringLiteral("حساب المصروفات العمومية والإدارية لفرع جدة الرئيسي");
}

// What does not show `text` whole at its present size: each cell of `grid` holding it (narrower
// than its text, or wider than the grid), or `box` when given; "not listed" when no cell of the
// grid holds it.
inline QStringList nameCutShort(const QTableView *grid, const QString &text, const QLineEdit *box)
{
    QStringList cut;
    if (grid) {
        const QAbstractItemModel *model = grid->model();
        bool listed = false;
        for (int row = 0; model && row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                if (grid->isColumnHidden(column) || !cell.data().toString().contains(text))
                    continue;
                listed = true;
                const int width = grid->columnWidth(column);
                const int needed = Platform::cellWidthNeeded(*grid, cell);
                if (needed > width || width > grid->viewport()->width())
                    cut.append(grid->objectName() + QLatin1String(": ")
                               + QString::number(needed) + QLatin1String(" px in ")
                               + QString::number(width) + QLatin1String(" of ")
                               + QString::number(grid->viewport()->width()));
            }
        if (!listed)
            cut.append(grid->objectName() + QLatin1String(": not listed"));
    }
    if (box) {
        const QStringList edits = editsCutShort(*box->parentWidget());
        for (const QString &edit : edits)
            if (edit.startsWith(box->objectName() + QLatin1Char(':')))
                cut.append(edit);
    }
    return cut;
}

// Expects `window` (shown) to show `text` whole in `grid` and `box` (either may be null) at its
// least size and at the screen's size less the title bar; the window is given its size back.
inline void expectNameWhole(QWidget &window, const QTableView *grid, const QString &text,
                            const QLineEdit *box = nullptr)
{
    const QSize shown = window.size();
    const QSize sizes[] = {leastSize(window),
                           QSize(ScreenWidth, ScreenHeight - TitleBarAllowance)};
    for (const QSize &size : sizes) {
        window.resize(size);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(nameCutShort(grid, text, box).join(QStringLiteral(", ")).toStdString(),
                  "")
            << window.metaObject()->className() << " at " << window.width() << "x"
            << window.height();
    }
    window.resize(shown);
    QApplication::processEvents();
}

} // namespace TestSupport
