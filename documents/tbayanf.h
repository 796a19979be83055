#pragma once

#include "documents/declaration.h"
#include "documents/documentwindow.h"

#include <QStringList>

class QGroupBox;
class QLabel;

namespace Platform {
class DataComboBox;
class DataEdit;
class DataGrid;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The customs declaration window "البيان الجمركي" (type 130): goods imported from a supplier,
// their lines with a customs percent, the declaration's four expenses spread into the lines'
// cost, its totals in the declaration's currency and in local currency. The lines follow
// Documents::DeclarationLines, the totals and the cost Documents::ApplyDeclarationTotals, the
// save Documents::SaveDeclaration, closing Documents::CloseDeclaration. Its voucher button
// opens a payment voucher on the supplier. One window at a time (BayanF).
class TBayanF : public Documents::DocumentWindow
{
    Q_OBJECT

public:
    explicit TBayanF(QWidget *parent = nullptr);
    ~TBayanF() override;

    // The voucher button: a payment voucher (58) on the declaration's supplier with its total;
    // refused while the declaration is being edited.
    void BSandClick();

    Platform::DataComboBox *CBIncVat = nullptr;
    Platform::DataGrid *WwDbGrid1 = nullptr;
    QLabel *Label270 = nullptr;                       // line count
    QPushButton *Button1 = nullptr;                   // delete the current line
    QGroupBox *GroupBox3 = nullptr;                   // totals in the declaration's currency
    Platform::DataEdit *DbeTotal = nullptr;           // total (Bl_total)
    QGroupBox *GroupBox4 = nullptr;                   // totals in local currency
    Platform::DataEdit *DbeRpc = nullptr;            // discount percent
    Platform::DataEdit *DbeVpc = nullptr;            // VAT percent
    QGroupBox *GroupBox1 = nullptr;                   // expenses
    Platform::DataEdit *DBEdit2 = nullptr;           // shipping and transport
    Platform::DataEdit *DBEdit3 = nullptr;           // customs
    Platform::DataEdit *DBEdit6 = nullptr;           // licence fees
    Platform::DataEdit *DBEdit7 = nullptr;           // other
    Platform::DataMemo *DBMemo1 = nullptr;
    QPushButton *BSand = nullptr;

protected:
    void saveDocument(Core::TAcntKaed &kaed) override;
    Documents::BillCloseResult closeDocument(Core::TAcntKaed &kaed) override;
    void printDocument() override;
    int accountClassification() const override { return 3; }
    void documentShown() override;
    void documentStarted() override;
    void editStarted() override;
    bool fieldLeft(QObject *watched) override;
    bool fieldDoubleClicked(QObject *watched) override;
    void buttonsUpdated() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    void gridEntered();
    void linesEscape();
    void recompute();
    void showLineCount();

    Documents::DeclarationLines m_lines;
    // The display formats the four expense columns had before the window gave them the local
    // amounts' (the same columns are percents and quantities in other documents' windows),
    // given back when it closes.
    QStringList m_expenseFormats;
};

// The open declaration window; nullptr when there is none.
extern TBayanF *BayanF;
