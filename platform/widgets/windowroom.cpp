/*
 * Sets margins, widths, heights and size policies on Qt widgets so that their contents keep enough
 * room in a tight window. The functions are separate helpers without state of their own; what they
 * set stays on the widgets, and Qt's layouts act on it. Text is measured in the font and style of
 * the moment, so a later change of either needs a new call.
 */
#include "windowroom.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSizePolicy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace Platform {

namespace {

constexpr int Spacing = 3;
// A usual window frame's width, both sides, until the window manager has framed the window.
constexpr int EstimatedFrameWidth = 16;

void compact(QLayout *layout)
{
    if (!layout)
        return;
    if (layout->contentsMargins() != QMargins(0, 0, 0, 0))
        layout->setContentsMargins(CompactMargin, CompactMargin, CompactMargin, CompactMargin);
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->setHorizontalSpacing(Spacing);
        grid->setVerticalSpacing(Spacing);
    } else {
        layout->setSpacing(Spacing);
    }
}

} // namespace

void compactLayouts(QWidget *window)
{
    if (!window)
        return;
    compact(window->layout());
    // The search is recursive and meets the window's own layout again; a second pass sets the same
    // values.
    const auto layouts = window->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        compact(layout);
}

int windowFrameWidth(const QWidget &window)
{
    return window.isVisible() ? std::max(0, window.frameGeometry().width() - window.width())
                              : EstimatedFrameWidth;
}

void keepRowsInSight(QAbstractItemView *view, int rows)
{
    int row = view->fontMetrics().height() + 4;
    int titles = 0;
    if (auto *table = qobject_cast<QTableView *>(view)) {
        row = std::max(row, table->verticalHeader()->defaultSectionSize());
        titles = table->horizontalHeader()->isHidden() ? 0
                                                        : table->horizontalHeader()->sizeHint().height();
    } else if (auto *tree = qobject_cast<QTreeView *>(view)) {
        titles = tree->isHeaderHidden() ? 0 : tree->header()->sizeHint().height();
    }
    // With a frame of 1, titles of 25, five rows of 30 and a scroll bar of 15 this gives 2 + 25 +
    // 150 + 15 = 192.
    view->setMinimumHeight(2 * view->frameWidth() + titles + rows * row
                           + view->horizontalScrollBar()->sizeHint().height());
}

void fitListToEntries(QComboBox *list)
{
    // The layout takes a list's size hint, which follows its entries, as the least width only
    // when the list may not shrink below it (its cached least hint keeps the first entries').
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QSizePolicy policy = list->sizePolicy();
    if (policy.horizontalPolicy() != QSizePolicy::Ignored) {
        // Without ShrinkFlag, Preferred becomes Minimum and Expanding becomes MinimumExpanding,
        // which make the size hint the least width.
        policy.setHorizontalPolicy(
            QSizePolicy::Policy(policy.horizontalPolicy() & ~QSizePolicy::ShrinkFlag));
        list->setSizePolicy(policy);
    }
}

void fitListToEntries(QComboBox *list, const QString &widestWhole)
{
    fitListToEntries(list);
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    const QSize text(list->fontMetrics().horizontalAdvance(widestWhole),
                     list->fontMetrics().height());
    list->setMaximumWidth(
        list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width());
    // The signal comes only on a change, so the tip for the entry already chosen is set by hand
    // below.
    QObject::connect(list, &QComboBox::currentTextChanged, list, &QWidget::setToolTip);
    list->setToolTip(list->currentText());
}

void keepRoomWhenHidden(QWidget *part)
{
    QSizePolicy kept = part->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    part->setSizePolicy(kept);
}

void keepTextWhole(QLineEdit *edit, const QString &widest)
{
    // The frame, the box's own margin of two pixels a side and the cursor's pixel.
    const int frame =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit)
                         : 0;
    const QMargins margins = edit->textMargins();
    const int width = edit->fontMetrics().horizontalAdvance(widest) + 2 * frame + 4
        + margins.left() + margins.right() + 2;
    // The greatest width is raised first, so the least never exceeds it. A text of 50 with a frame
    // of 2 and no text margins needs 60: limits of 30 and 40 both become 60.
    edit->setMaximumWidth(std::max(edit->maximumWidth(), width));
    edit->setMinimumWidth(std::max(edit->minimumWidth(), width));
}

} // namespace Platform
