#pragma once

#include "stock/recordframe.h"
#include "stock/stocklines.h"

#include "core/tacntkaed.h"
#include "platform/dataset.h"

class QLabel;
class QPushButton;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The stock document window "تسجيل حركات المخازن": stock in (41) and stock out (42), the type
// read from DataModule1.DocType when it is shown. A document is the current row of
// DataModule1.fbills with its lines in fborder; what the user types is held until Save
// (core/documentedits.h). The lines follow Stock::StockLines, the save
// Stock::SaveStockDocument, Delete Stock::EraseStockDocument; closing with pending changes asks
// whether to save them. TSarfItemsF (material issues) is the same window with the issue's
// header, columns, total and entry buttons.
//
// Tag: 0 from the menu (the last document of the type); 2 to 4 from the movement card, lists
// and reports: the document DataModule1.OpenBillSerNo, the focus on the close button.
class TInvtranKdF : public Stock::RecordFrame
{
    Q_OBJECT

public:
    explicit TInvtranKdF(QWidget *parent = nullptr);
    ~TInvtranKdF() override;

    // The save button's handler.
    void BsaveClick();

    Platform::DataEdit *DBEdit1 = nullptr;                  // number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr; // date
    Platform::DataEdit *DbeAcNum = nullptr;                 // account (stock documents)
    Platform::DataGrid *wwDBGrid1 = nullptr;
    Platform::DataMemo *DBMemo1 = nullptr;
    QPushButton *BShowKaed = nullptr;
    QPushButton *BPrintAcKaed = nullptr;

protected:
    enum class Kind { StockDocument, MaterialIssue };
    TInvtranKdF(Kind kind, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void applyColumns();
    void BNewClick();
    void BEditClick();
    void BDelClick();
    void BPrintClick();
    void BPrintAcKaedClick();
    void DBEdit1Exit();
    void DbeAcNumExit();
    void gridExit();
    // Esc in the lines: Save is enabled and the keyboard goes to the notes (leaving the lines
    // drops an empty last line, gridExit).
    void linesEscape();
    void gridDoubleClick();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    bool isEditing() const;
    bool isIssue() const { return m_kind == Kind::MaterialIssue; }

    Kind m_kind;
    Stock::StockLines m_lines;
    Core::TAcntKaed m_kaed;
    Platform::Dataset m_printLines;
    bool m_shown = false;
    bool m_closing = false;
    bool m_leavingField = false;
};

// The material issue window (type 59): TInvtranKdF without the account header, with the
// account charged by each line, the voucher's total and entry, and the entry buttons.
class TSarfItemsF : public TInvtranKdF
{
    Q_OBJECT

public:
    explicit TSarfItemsF(QWidget *parent = nullptr);
};

// The open windows; nullptr when there is none.
extern TInvtranKdF *InvtranKdF;
extern TSarfItemsF *SarfItemsF;
