#pragma once

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"

class QLineEdit;
class QPushButton;

namespace Platform {
class DataGrid;
}

// The expiry-date picker "اختيار تاريخ الصلاحية": the expiry dates under which the item of the
// current document line is still in stock (INVExpDate rows with a balance above 0), from which
// the user chooses the line's expiry date. The line grids of the bills, dispatches and stock
// documents open it on a line that takes stock out (a double click in the expiry-date column,
// or a typed date that is not one of the item's).
//
// The caller leaves the line's item in DataModule1->LineItemNo and DataModule1->fborder on the
// line, and calls
//
//     TExpDateF::pick(this);
//
// which keeps DataModule1->BrowseMode across the call. OK, a double click or Enter on a row
// puts the fborder row in edit state and writes the row's date into Or_ExpDate (SearchPicked
// becomes true); OK also closes, the other two leave the window open. An empty list writes
// nothing; cancel writes nothing and a date already written stays. The window moves
// DataModule1->finmast to the line's item. It is created on first use and kept for the run
// (closing only hides it); each showing rebuilds it from LineItemNo.
class TExpDateF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TExpDateF(QWidget *parent = nullptr);
    ~TExpDateF() override;

    // The window kept for the run (created on first use).
    static TExpDateF *instance(QWidget *parent = nullptr);
    // Shows it modally for the current line (see the class comment).
    static void pick(QWidget *parent = nullptr);

    // Writes the selected date into the current line; false when nothing is listed.
    bool chooseRow();
    // OK: chooseRow and close.
    void BitBtn1Click();

    Platform::Dataset QExpDates;

    QLineEdit *EditItemNo = nullptr;
    QLineEdit *EditItemName = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // OK
    QPushButton *BitBtn2 = nullptr;   // cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
};
