#pragma once

// The checks of a window on the screen the program must be usable on (1280 x 800): shown, its
// least size (what its layout needs, not a size its code gave it) fits the screen less the title
// bar, it lies whole on the screen, its buttons are in reach, its drop-down lists show the entry
// chosen whole, and its main grid shows at least eight rows. The window tests of every folder
// run their windows through expectWindowFits, so that one rule says what fitting means. The
// window test programs run on a 1280 x 800 screen (main_ui.cpp).

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace TestSupport {

inline constexpr int ScreenWidth = 1280;
inline constexpr int ScreenHeight = 800;
// What the window manager takes of the screen's height: the title bar, a panel of the desktop.
inline constexpr int TitleBarAllowance = 40;
// The rows a list, report or document grid shows at least.
inline constexpr int LeastGridRows = 8;

// Whether `widget` sits in a page the user reaches by scrolling or by choosing a tab (or in a
// grid): such a control need not be in sight at once.
inline bool isInScrolledOrTabbedPage(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(parent)
            || qobject_cast<const QTabWidget *>(parent))
            return true;
    return false;
}

// The visible buttons of the window lying (partly) outside it: out of the user's reach.
inline QStringList buttonsOutOfSight(QWidget &window)
{
    QStringList outside;
    const auto buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->window() != &window || !button->isVisibleTo(&window)
            || isInScrolledOrTabbedPage(button, &window))
            continue;
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (!window.rect().contains(place))
            outside.append(QString::fromLatin1(button->metaObject()->className())
                           + QLatin1Char(' ') + button->objectName() + QLatin1Char(' ')
                           + button->text());
    }
    return outside;
}

// The height of one row of `grid`: its rows' own height once it has rows, else the height a
// new row gets.
inline int gridRowHeight(const QAbstractItemView &grid)
{
    int height = 0;
    if (const auto *table = qobject_cast<const QTableView *>(&grid)) {
        height = table->verticalHeader()->defaultSectionSize();
        if (grid.model() && grid.model()->rowCount() > 0)
            height = std::max(height, table->rowHeight(0));
    } else if (grid.model() && grid.model()->rowCount() > 0) {
        height = grid.sizeHintForRow(0);
    }
    return height > 0 ? height : grid.fontMetrics().height() + 6;
}

// The whole rows `grid` shows at its present size.
inline int visibleRows(const QAbstractItemView &grid)
{
    return grid.viewport()->height() / gridRowHeight(grid);
}

// The grid named `name` among the window's visible views (its own, not a list's popup).
inline QAbstractItemView *windowGrid(QWidget &window, const QString &name)
{
    const auto views = window.findChildren<QAbstractItemView *>(name);
    for (QAbstractItemView *view : views)
        if (view->window() == &window && view->isVisibleTo(&window))
            return view;
    return nullptr;
}

// Shows the window as a person opens it and lets it settle (first-show handlers, layouts).
inline void showWindow(QWidget &window)
{
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();
}

// The visible drop-down lists of the window whose entry shown does not fit their box (cut or
// cut short with "…"), each named with that entry.
inline QStringList listsCutShort(QWidget &window)
{
    QStringList cut;
    const auto lists = window.findChildren<QComboBox *>();
    for (QComboBox *list : lists) {
        if (list->window() != &window || !list->isVisibleTo(&window)
            || list->currentText().isEmpty())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.currentText = list->currentText();
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        if (list->fontMetrics().horizontalAdvance(list->currentText()) > field.width())
            cut.append(list->objectName() + QLatin1String(": ") + list->currentText());
    }
    return cut;
}

// The captions of the tabs of the window's visible page controls that do not show whole: a tab
// lying (partly) outside its bar, cut short, or in a bar that shows its scroll arrows because
// its tabs need more room than it has.
inline QStringList tabsCutShort(QWidget &window)
{
    QStringList cut;
    const auto bars = window.findChildren<QTabBar *>();
    for (QTabBar *bar : bars) {
        if (bar->window() != &window || !bar->isVisibleTo(&window))
            continue;
        bool scrolls = false;
        const auto arrows = bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
        for (const QToolButton *arrow : arrows)
            scrolls = scrolls || arrow->isVisibleTo(bar);
        const QRect shown(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        for (int index = 0; index < bar->count(); ++index) {
            if (!bar->isTabVisible(index))
                continue;
            const QRect tab = bar->tabRect(index);
            if (scrolls || !bar->rect().contains(tab) || !window.rect().contains(shown)
                || tab.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(index)))
                cut.append(bar->tabText(index));
        }
    }
    return cut;
}

// The titles of `grid`'s shown columns that are narrower than their title, or that lie (partly)
// beyond the grid's width and need the grid scrolled sideways to be read.
inline QStringList columnsCutShort(const QTableView &grid)
{
    QStringList cut;
    const QHeaderView *titles = grid.horizontalHeader();
    const QAbstractItemModel *model = grid.model();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const bool narrow =
            titles->sectionSize(column) < titles->fontMetrics().horizontalAdvance(title);
        const int start = titles->sectionViewportPosition(column);
        const bool beyond = start < 0 || start + titles->sectionSize(column)
                > grid.viewport()->width() + 1;
        if (narrow || beyond)
            cut.append(title);
    }
    return cut;
}

// The titles of `grid`'s shown columns narrower than the title's widest line and the margins
// its title bar keeps on each side: shown cut or cut short with "…", wherever the column lies.
inline QStringList titlesCutShort(const QTableView &grid)
{
    QStringList cut;
    const QHeaderView *titles = grid.horizontalHeader();
    const QAbstractItemModel *model = grid.model();
    const int margins = 2 * titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        if (titles->sectionSize(column) < titles->fontMetrics().size(0, title).width() + margins)
            cut.append(title);
    }
    return cut;
}

// The figures and texts of `grid`'s rows, in its shown columns, wider than their column less the
// margin a cell keeps on each side (cut, or cut short with "…"), each as "title: text".
inline QStringList cellsCutShort(const QTableView &grid)
{
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    const int margin =
        grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (grid.isRowHidden(row))
            continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            const QModelIndex cell = model->index(row, column);
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid.font());
            const QString shown = cell.data().toString();
            if (metrics.horizontalAdvance(shown) + 2 * margin > grid.columnWidth(column))
                cut.append(model->headerData(column, Qt::Horizontal).toString()
                           + QLatin1String(": ") + shown);
        }
    }
    return cut;
}

// The texts of the visible labels in `box` that do not show whole: narrower or lower than their
// one line of text.
inline QStringList labelsCutShort(const QWidget &box)
{
    QStringList cut;
    const auto labels = box.findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->isVisibleTo(&box) || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        if (room.width() < label->fontMetrics().horizontalAdvance(label->text())
            || room.height() < label->fontMetrics().height())
            cut.append(label->text());
    }
    return cut;
}

// The texts of the visible one-line edits in `box` wider than the room inside their frame (shown
// cut, or scrolled).
inline QStringList editsCutShort(const QWidget &box)
{
    QStringList cut;
    const auto edits = box.findChildren<QLineEdit *>();
    for (const QLineEdit *edit : edits) {
        if (!edit->isVisibleTo(&box) || edit->text().isEmpty())
            continue;
        // The frame and the edit's own margin of two pixels a side.
        const int frame = edit->hasFrame()
            ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins margins = edit->textMargins();
        const int room = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
        if (room < edit->fontMetrics().horizontalAdvance(edit->text()))
            cut.append(edit->objectName() + QLatin1String(": ") + edit->text());
    }
    return cut;
}

// The largest visible grid of the window (by its area), or nullptr: the main grid of a window
// whose grid is not known by name.
inline QAbstractItemView *largestGrid(QWidget &window)
{
    QAbstractItemView *largest = nullptr;
    int area = 0;
    const auto views = window.findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        if (view->window() != &window || !view->isVisibleTo(&window))
            continue;
        const int viewArea = view->width() * view->height();
        if (viewArea > area) {
            area = viewArea;
            largest = view;
        }
    }
    return largest;
}

// Checks `window`, shown: its least size fits the screen less the title bar, it is no larger
// (unless maximised) and its frame lies on the screen, its buttons are in reach, its lists show
// their entries whole, and `mainGrid`,
// when given, shows at least LeastGridRows rows at the size the window came up with.
inline void expectWindowFits(QWidget &window, const QAbstractItemView *mainGrid)
{
    ASSERT_TRUE(window.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(ScreenWidth, ScreenHeight));
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    const QString shown = QString::number(window.width()) + QLatin1Char('x')
        + QString::number(window.height());
    EXPECT_LE(least.width(), ScreenWidth) << "least " << least.width() << "x" << least.height();
    EXPECT_LE(least.height(), ScreenHeight - TitleBarAllowance)
        << "least " << least.width() << "x" << least.height();
    if (!window.isMaximized()) {
        EXPECT_LE(window.width(), ScreenWidth) << shown.toStdString();
        EXPECT_LE(window.height(), ScreenHeight - TitleBarAllowance) << shown.toStdString();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height();
    }
    EXPECT_EQ(buttonsOutOfSight(window).join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(listsCutShort(window).join(QStringLiteral(", ")).toStdString(), "");
    if (mainGrid) {
        EXPECT_GE(visibleRows(*mainGrid), LeastGridRows)
            << mainGrid->objectName().toStdString() << ": " << mainGrid->viewport()->height()
            << " px of rows " << gridRowHeight(*mainGrid) << " px high, window "
            << shown.toStdString();
    }
}

// The same for the grid named `mainGrid` among the window's visible ones (none: no grid check).
inline void expectWindowFits(QWidget &window, const char *mainGrid = nullptr)
{
    const QAbstractItemView *grid = nullptr;
    if (mainGrid) {
        grid = windowGrid(window, QString::fromLatin1(mainGrid));
        ASSERT_NE(grid, nullptr) << "no visible grid " << mainGrid;
    }
    expectWindowFits(window, grid);
}

} // namespace TestSupport
