#pragma once

// The checks of a window on the screen the program must be usable on (1280 x 800): shown, its
// least size (what its layout needs, not a size its code gave it) fits the screen less the title
// bar, it lies whole on the screen, its buttons are in reach, its drop-down lists show the entry
// chosen whole, its main grid shows at least eight rows, and, at its least size, every column of
// its grids shows whole (its title and its figures) without a sideways scroll, and no caption of
// a label, button, tab or column title shows cut or cut short with "…". The window tests of every
// folder run their windows through expectWindowFits, so that one rule says what fitting means.
// The window test programs run on a 1280 x 800 screen (main_ui.cpp).

#include "platform/widgets/datagrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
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

// The least size of `window` as shown: what its layout needs (its hint) or the least size its
// layout or code gave it, whichever is more; the size the window manager lets it shrink to.
inline QSize leastSize(const QWidget &window)
{
    return window.minimumSizeHint().expandedTo(window.minimumSize());
}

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

// Whether the title of `column` shows whole in `grid`'s title bar: each of its lines (a title
// may hold two) within the section less the margins the bar keeps on each side, as the bar lays
// it out (a title the bar wraps by its words counts by the lines it wraps to), and its lines
// within the bar's height.
inline bool titleWhole(const QTableView &grid, int column)
{
    const QHeaderView *titles = grid.horizontalHeader();
    const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
    if (title.isEmpty())
        return true;
    const QVariant font = grid.model()->headerData(column, Qt::Horizontal, Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : titles->font());
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    int room = titles->sectionSize(column) - 2 * margin;
    if (titles->isSortIndicatorShown() && titles->sortIndicatorSection() == column)
        room -= titles->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, titles) + margin;
    const QVariant aligned = grid.model()->headerData(column, Qt::Horizontal,
                                                      Qt::TextAlignmentRole);
    const int alignment = aligned.isValid() ? aligned.toInt() : int(titles->defaultAlignment());
    QStringList lines = title.split(QLatin1Char('\n'));
    if (alignment & Qt::TextWordWrap) {
        const QRect laid = metrics.boundingRect(QRect(0, 0, std::max(room, 1), 10000),
                                                alignment | Qt::TextWordWrap, title);
        if (laid.width() > room)
            return false;
        return laid.height() <= titles->height() - 2 * margin + 2;
    }
    for (const QString &line : std::as_const(lines))
        if (metrics.horizontalAdvance(line) > room)
            return false;
    // The lines' letters within the bar (a line's height takes more than its letters show).
    const int height = metrics.tightBoundingRect(lines.constLast()).height()
        + int(lines.size() - 1) * metrics.lineSpacing();
    return height <= titles->height();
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
        const int start = titles->sectionViewportPosition(column);
        const bool beyond = start < 0 || start + titles->sectionSize(column)
                > grid.viewport()->width() + 1;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        // A title of two lines is as wide as its wider line.
        int titleWidth = 0;
        for (const QString &line : title.split(QLatin1Char('\n')))
            titleWidth = std::max(titleWidth, titles->fontMetrics().horizontalAdvance(line));
        const bool narrow = titles->sectionSize(column) < titleWidth;
        if (beyond || narrow)
            cut.append(title);
    }
    return cut;
}

// The titles of `grid`'s shown columns that do not show whole, wherever the column lies.
inline QStringList titlesCutShort(const QTableView &grid)
{
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    for (int column = 0; model && column < model->columnCount(); ++column)
        if (!grid.isColumnHidden(column) && !titleWhole(grid, column))
            cut.append(model->headerData(column, Qt::Horizontal).toString());
    return cut;
}

// The figures and texts of `grid`'s rows (the first 500), in its shown columns, that their cell
// does not hold: the width the grid's own cell painter needs for the text as it shows it (in the
// cell's font, with the margin a cell keeps on each side) is more than the cell's, so the text
// shows cut or cut short with "…". Each as "title: text". Check boxes are left out.
inline QStringList cellsCutShort(const QTableView &grid)
{
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    for (int row = 0; model && row < std::min(model->rowCount(), 500); ++row) {
        if (grid.isRowHidden(row))
            continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            const QModelIndex cell = model->index(row, column);
            const QString shown = cell.data().toString();
            if (shown.isEmpty() || cell.data(Qt::CheckStateRole).isValid())
                continue;
            if (Platform::cellWidthNeeded(grid, cell) > grid.columnWidth(column))
                cut.append(model->headerData(column, Qt::Horizontal).toString()
                           + QLatin1String(": ") + shown);
        }
    }
    return cut;
}

// Whether `label` shows its text cut: narrower or lower than its text, or, for a label that
// wraps its text, lower than its lines.
inline bool labelCutShort(const QLabel &label)
{
    if (label.wordWrap())
        return label.heightForWidth(label.width()) > label.height();
    if (label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text())))
        return label.sizeHint().width() > label.width();
    // Its lines' advance across, and the ink of its letters up and down (a font's line height
    // takes more than its letters show).
    const QRect room = label.contentsRect();
    const QFontMetrics metrics = label.fontMetrics();
    const int width = metrics.size(0, label.text()).width();
    const int height = metrics.tightBoundingRect(label.text()).height()
        + int(label.text().count(QLatin1Char('\n'))) * metrics.lineSpacing();
    return room.width() < width || room.height() < height;
}

// The visible labels of `box` (of its own window) that do not show their text whole.
inline QList<const QLabel *> cutLabels(const QWidget &box)
{
    QList<const QLabel *> cut;
    const auto labels = box.findChildren<QLabel *>();
    for (const QLabel *label : labels)
        if (label->window() == box.window() && label->isVisibleTo(&box)
            && !label->text().isEmpty() && labelCutShort(*label))
            cut.append(label);
    return cut;
}

// The texts of the visible labels in `box` that do not show whole.
inline QStringList labelsCutShort(const QWidget &box)
{
    QStringList cut;
    for (const QLabel *label : cutLabels(box))
        cut.append(label->text());
    return cut;
}

// The captions of the visible buttons of `window` (push, tool, check and radio buttons) narrower
// than their caption and icon: shown cut.
inline QStringList buttonCaptionsCutShort(QWidget &window)
{
    QStringList cut;
    const auto buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->window() != &window || !button->isVisibleTo(&window)
            || button->text().isEmpty())
            continue;
        bool whole = true;
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            if (push->menu())
                option.features |= QStyleOptionButton::HasMenu;
            const QRect room =
                push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            int needed = push->fontMetrics().size(Qt::TextShowMnemonic, push->text()).width();
            if (!push->icon().isNull())
                needed += push->iconSize().width() + 4;
            if (push->menu())
                needed += push->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option,
                                                     push);
            whole = room.width() >= needed;
        } else if (auto *tool = qobject_cast<QToolButton *>(button)) {
            whole = tool->toolButtonStyle() == Qt::ToolButtonIconOnly
                || tool->sizeHint().width() <= tool->width();
        } else if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
            whole = button->sizeHint().width() <= button->width();
        }
        if (!whole)
            cut.append(QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(' ')
                       + button->objectName() + QLatin1String(": ") + button->text());
    }
    return cut;
}

// What of `grid`, at its present size, does not show whole: a column narrower than its title or
// its widest figure, and, unless `mayScroll`, a column lying beyond the grid's width (the grid
// would need a sideways scroll); with `mayScroll` a column wider than the grid itself.
inline QStringList gridPartsCutShort(const QTableView &grid, bool mayScroll)
{
    QStringList cut;
    const QHeaderView *titles = grid.horizontalHeader();
    const QAbstractItemModel *model = grid.model();
    const int room = grid.viewport()->width();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int end = titles->sectionPosition(column) + titles->sectionSize(column);
        if (titles->sectionSize(column) > room || (!mayScroll && end > room + 1))
            cut.append(title + QLatin1String(" (beyond the grid's ") + QString::number(room)
                       + QLatin1String(" px)"));
        else if (!titles->isHidden() && !titleWhole(grid, column))
            cut.append(title + QLatin1String(" (title)"));
    }
    for (const QString &cell : cellsCutShort(grid))
        cut.append(cell);
    cut.removeDuplicates();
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

// Whether `window` is as wide as the screen (less a window frame's border): its grids may then
// scroll sideways, as no wider window could show their columns at once.
inline bool asWideAsTheScreen(const QWidget &window)
{
    return window.isMaximized() || window.isFullScreen()
        || window.frameGeometry().width() >= ScreenWidth - 16;
}

// What of the window, at its present size, does not show whole: the columns of its visible grids
// (see gridPartsCutShort), and the captions of its labels, buttons and tabs. Each is named by its
// grid or kind.
inline QStringList partsCutShort(QWidget &window)
{
    QStringList cut;
    const bool mayScroll = asWideAsTheScreen(window);
    const auto grids = window.findChildren<QTableView *>();
    for (const QTableView *grid : grids) {
        if (grid->window() != &window || !grid->isVisibleTo(&window))
            continue;
        for (const QString &column : gridPartsCutShort(*grid, mayScroll))
            cut.append(grid->objectName() + QLatin1String(" column ") + column);
    }
    for (const QLabel *label : cutLabels(window))
        cut.append(QLatin1String("label ") + label->objectName() + QLatin1String(": ")
                   + label->text());
    cut += buttonCaptionsCutShort(window);
    for (const QString &tab : tabsCutShort(window))
        cut.append(QLatin1String("tab ") + tab);
    return cut;
}

// The same at the window's least size: the window is made as small as its layout lets it be,
// looked at, and given its size back. A maximised window is looked at as it is.
inline QStringList partsCutShortAtLeastSize(QWidget &window)
{
    const QSize least = leastSize(window);
    if (window.isMaximized() || window.isFullScreen() || !least.isValid() || least.isEmpty())
        return partsCutShort(window);
    const QSize shown = window.size();
    window.resize(least);
    QApplication::processEvents();
    QApplication::processEvents();
    const QStringList cut = partsCutShort(window);
    window.resize(shown);
    QApplication::processEvents();
    return cut;
}

// Checks `window`, shown: its least size fits the screen less the title bar, it is no larger
// (unless maximised) and its frame lies on the screen, its buttons are in reach, its lists show
// their entries whole, `mainGrid`, when given, shows at least LeastGridRows rows at the size the
// window came up with, and, at its least size, its grids' columns and its captions show whole.
inline void expectWindowFits(QWidget &window, const QAbstractItemView *mainGrid)
{
    ASSERT_TRUE(window.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(ScreenWidth, ScreenHeight));
    const QSize least = leastSize(window);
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
    EXPECT_EQ(partsCutShortAtLeastSize(window).join(QStringLiteral(", ")).toStdString(), "")
        << window.metaObject()->className() << " at its least size " << least.width() << "x"
        << least.height();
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
