#pragma once

#include "stock/manufacturing.h"
#include "stock/recordframe.h"

#include "core/tacntkaed.h"
#include "platform/dataset.h"

#include <QHash>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLabel;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The operation window "تسجيل عمليات التصنيع": manufacturing (200) and sorting (203)
// operations, the type read from DataModule1.DocType when it is shown. An operation is the
// current row of DataModule1.fbills with its lines in fborder, held until Save like every
// document (core/documentedits.h). The product and the quantity made generate the lines
// (Stock::MakeOperation / MakeOperation203); a foam factory (work type 2) also keeps the
// pressure, stock, flakes and loss quantities (Stock::LeaveFoamField); Save is
// Stock::SaveOperation, Delete Stock::EraseOperation; closing with pending changes asks whether
// to save them.
//
// Tag: 0 from the menu (the last operation of the type); 2 to 4 from the lists, the movement
// card and the reports: the operation DataModule1.OpenBillSerNo, the focus on the close button.
class TMakerOperF : public Stock::RecordFrame
{
    Q_OBJECT

public:
    explicit TMakerOperF(QWidget *parent = nullptr);
    ~TMakerOperF() override;

    void BsaveClick();

    Platform::DataEdit *DBEdit1 = nullptr;                    // operation number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DBEdit6 = nullptr;                    // product
    Platform::DataLabel *DBText1 = nullptr;                   // its name
    Platform::DataLabel *DBText2 = nullptr;                   // its unit
    Platform::DataEdit *DBEdit2 = nullptr;                    // formula number
    QLabel *Label2 = nullptr;                                 // its caption
    Platform::DataEdit *DBEdit5 = nullptr;                    // quantity made
    Platform::DataEdit *DBEdit7 = nullptr;                    // store
    QLabel *Label7 = nullptr;
    QLabel *LCopyOriginal = nullptr;                          // cancelled mark
    QGroupBox *GroupBox3 = nullptr;                           // foam
    Platform::DataEdit *DBEdit20 = nullptr;                   // pressure
    Platform::DataEdit *DBEdit12 = nullptr;                   // stock percentage
    Platform::DataEdit *DBEdit13 = nullptr;                   // stock quantity
    Platform::DataEdit *DBEdit8 = nullptr;                    // stock item
    Platform::DataEdit *DBEdit11 = nullptr;                   // flakes percentage
    Platform::DataEdit *DBEdit14 = nullptr;                   // flakes quantity
    Platform::DataEdit *DBEdit9 = nullptr;                    // flakes item
    Platform::DataEdit *DBEdit10 = nullptr;                   // loss percentage
    Platform::DataEdit *DBEdit15 = nullptr;                   // loss quantity
    Platform::DataEdit *DBEdit19 = nullptr;                   // net percentage
    Platform::DataEdit *DBEdit16 = nullptr;                   // net quantity
    Platform::DataGrid *wwDBGrid1 = nullptr;
    Platform::DataMemo *DBMemo1 = nullptr;
    QPushButton *Button1 = nullptr;                           // delete the current line

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void BNewClick();
    void BEditClick();
    void BDelClick();
    void BPrintClick();
    void Button1Click();
    void DBEdit1Exit();
    void DBEdit6DblClick();
    void DBEdit6Exit();
    void DBEdit2Exit();
    void DBEdit5Exit();
    void generateLines();
    void gridEnter();
    void gridDoubleClick();
    void pickItemInto(const char *field);
    void hideTopRow();
    void disableComputedFields();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    bool isEditing() const;
    bool isManufacturing() const;

    Core::TAcntKaed m_kaed;
    Platform::Dataset m_printLines;
    QHash<QObject *, Stock::FoamField> m_foamFields;
    QVariant m_foamEntered;          // the value of the foam field being edited when entered
    bool m_shown = false;
    bool m_closing = false;
    bool m_leavingField = false;
};

// The open window; nullptr when there is none.
extern TMakerOperF *MakerOperF;
