#pragma once

#include "stock/manufacturingreports.h"

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace Platform {
class DataGrid;
}

// The manufacturing reports window "مراجعة عمليات التصنيع", one report per Tag on its own page
// (the page tabs hidden): 0 the operations of DataModule1.DocType (200 or 203) with their lines
// and cost; 1 manufacturing for sales; 2 raw materials in and out. The menu names the window,
// and shows or hides its filter boxes (GroupBox1 kind, GroupBox2 item, GroupBox7 operation
// numbers, GroupBox9 item range, GroupBox5 document type); the period box is always there.
// Every filter change rebuilds the report (Stock::openOperationList, openSalesManufacturing,
// openRawMaterials). It writes nothing.
class TMakerOpListF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TMakerOpListF(QWidget *parent = nullptr);
    ~TMakerOpListF() override;

    // Builds the report of the window's Tag from the filters.
    void buildReport();
    // The filters as the controls hold them.
    Stock::ManufacturingFilter filter() const;

    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;   // all operations
    QRadioButton *RadioButton2 = nullptr;   // automatic
    QRadioButton *RadioButton3 = nullptr;   // manual
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QLineEdit *Edit1 = nullptr;             // item
    QLineEdit *Edit5 = nullptr;             // its name
    QGroupBox *GroupBox3 = nullptr;
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    QDateEdit *wwDBDateTimePicker1 = nullptr;
    QDateEdit *wwDBDateTimePicker2 = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QRadioButton *RbNumAll = nullptr;
    QRadioButton *RbNumSp = nullptr;
    QLineEdit *EdFrom = nullptr;
    QLineEdit *EdTo = nullptr;
    QGroupBox *GroupBox9 = nullptr;
    QRadioButton *RadioButton8 = nullptr;
    QRadioButton *RadioButton9 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;   // sales bills
    QRadioButton *RadioButton7 = nullptr;   // dispatches and orders
    QTabWidget *PageControl1 = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;   // operations
    Platform::DataGrid *wwDBGrid2 = nullptr;   // lines of the current operation
    QLineEdit *Edit2 = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;   // manufacturing for sales
    QLineEdit *Edit3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    Platform::DataGrid *wwDBGrid4 = nullptr;   // raw materials
    QLineEdit *Edit7 = nullptr;
    QPushButton *BPrint = nullptr;             // operations with their lines
    QPushButton *BitBtn1 = nullptr;            // operations only
    QPushButton *BitBtn2 = nullptr;            // manufacturing for sales
    QPushButton *BitBtn4 = nullptr;            // raw materials
    QPushButton *BClose = nullptr;

    Platform::Dataset QMakerOperL;
    Platform::Dataset QMakOpDetail;
    Platform::Dataset QSalesMaker;
    Platform::Dataset QKhamRep;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void loadLines();
    void openOperation();
    void openItemCard();
    void itemExit();
    void rangeExit(QLineEdit *from, QLineEdit *to, QRadioButton *all);
    void print(int which);
    void rebuild();

    std::optional<double> m_item;
    std::optional<std::pair<double, double>> m_range;
    bool m_period = false;
    bool m_shown = false;
    bool m_building = false;
};

// The open window; nullptr when there is none.
extern TMakerOpListF *MakerOpListF;
