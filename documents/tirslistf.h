#pragma once

#include "documents/documentlistwindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The dispatch list "فهرس الارساليات" of the type DataModule1.DocType (dispatches 20 to 23,
// transfers 30 and 31, distribution 32, orders and quotations 60 to 63, stock movements 41 and
// 42): filters (period, accounts, account name / driver / vehicle text, numbers, hall and
// table, project, made from an order, consumed, cancelled), the documents that pass them
// (Documents::BillList with the dispatch columns), their count and total, and the box of sales
// dispatches without entry. Enter or a double click opens the row's document in the window of
// its type by serial (the dispatch window, the restaurant window for restaurant orders, the
// stock document window for 41 and 42), which then walks this list. The conversion button
// takes the row's quotation to an order, its order to a dispatch, its dispatch to a bill (the
// target window opened with Tag 9), and the list comes back to the source row. Administrators
// lock and unlock rows and, in a restaurant company, delete the restaurant orders of the period.
// The list prints (Irslistprint).
//
// Tag: 0 from the menu; 2 on one account (the window properties "Account" and "AccountName",
// from the dispatch window's Find): its rows open nothing. The window property "BillClass"
// lists the documents of that class (Bl_Class) alone: 3, the restaurant's orders. One window at
// a time (IrsListf).
class TIrsListf : public Documents::DocumentListWindow
{
    Q_OBJECT

public:
    explicit TIrsListf(QWidget *parent = nullptr);
    ~TIrsListf() override;

    // Reruns the list and its total with the filters as the controls hold them.
    void DoSQL() override;

    // The conversion of the current row (Button3); returns whether a target window was shown.
    bool convertRow();

    QComboBox *ComboBox5 = nullptr;             // accounts mode
    QLineEdit *EdAcDesc = nullptr;
    QLineEdit *Edit5 = nullptr;                 // range end
    QComboBox *ComboBox6 = nullptr;             // text mode
    QLineEdit *Edit4 = nullptr;
    QComboBox *ComboBox7 = nullptr;             // numbers
    QGroupBox *GroupBoxHall = nullptr;
    QComboBox *ComboBox1 = nullptr;             // halls
    QLineEdit *Edit1 = nullptr;                 // table
    QComboBox *ComboBox3 = nullptr;             // projects
    QComboBox *ComboBox2 = nullptr;             // from an order
    QComboBox *ComboBox4 = nullptr;             // consumed
    QComboBox *ComboBox9 = nullptr;             // cancelled
    QGroupBox *GroupBox13 = nullptr;            // dispatches without entry
    Platform::DataGrid *wwDBGrid3 = nullptr;
    QLineEdit *Count = nullptr;
    QLineEdit *DBEdit1 = nullptr;               // total
    QPushButton *Button2 = nullptr;             // delete the restaurant orders of the period
    QPushButton *Button3 = nullptr;             // conversion

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow() override;
    void sumsChanged() override;
    void rowChanged() override;
    void windowClosed() override;
    void resetFilters();
    void applyLayout();
    void accountsModeChanged();
    void EdAcNumExit();
    void Edit5Exit();
    void textModeChanged();
    void numbersChanged();
    void EdToExit();
    void dateChosen(bool specific);
    void comboChanged();
    bool gridKey(QKeyEvent *event);
    void BPrintClick();
    void Button2Click();

    Platform::Dataset m_missing;
};

// The open dispatch list; nullptr when there is none.
extern TIrsListf *IrsListf;
