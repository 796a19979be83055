/*
 * Creates, lays out and connects the button row shared by the stock record windows. A window calls
 * addButtons() first, since the button pointers are null until then, and afterwards
 * layOutButtons() and connectButtons().
 */
#include "recordframe.h"

#include "core/formbuttonengine.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace Stock {

RecordFrame::RecordFrame(QWidget *parent)
    : Platform::FormWindow(parent)
{
}

RecordFrame::~RecordFrame() = default;

void RecordFrame::addButtons()
{
    BNew = addButton("BNew", "F6", "جديد");
    BEdit = addButton("BEdit", "F7", "تعديل ");
    Bsave = addButton("Bsave", "F8", "حفظ ");
    BDel = addButton("BDel", "Del", "حذف ");
    BPrint = addButton("BPrint", "F10", "طباعة ");
    BFind = addButton("BFind", "F9", "بحث ");
    BCancel = addButton("BCancel", "إلغاء", "تجاهل ");
    bfirst = addButton("bfirst", "الاول ");
    BPrior = addButton("BPrior", "السابق");
    BNext = addButton("BNext", "التالي");
    BLast = addButton("BLast", "الأخير ");
    BClose = addButton("BClose", "Esc", "خروج ");
}

void RecordFrame::layOutButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeMoves,
                                int width)
{
    // The display order is set by this list and not by the order of creation, which lets a
    // window's own buttons stand before the moves.
    QList<QPushButton *> buttons{BNew, BEdit, Bsave, BDel, BPrint, BFind, BCancel};
    buttons << beforeMoves << bfirst << BPrior << BNext << BLast << BClose;
    layout->addLayout(buttonLines(buttons, width));
}

void RecordFrame::connectButtons(Platform::Dataset &table)
{
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    Core::ConnectNavigationButtons(*this, table);
}

void RecordFrame::connectClick(QPushButton *button, const std::function<void()> &handler)
{
    // Passing the frame as context ends the connection when the frame is destroyed, so the handler
    // cannot run on a window that is gone.
    connect(button, &QPushButton::clicked, this, handler);
}

} // namespace Stock
