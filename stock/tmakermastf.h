#pragma once

#include "stock/recordframe.h"

class QPushButton;

namespace Platform {
class DataCheckBox;
class DataEdit;
class DataGrid;
struct ColumnExit;
} // namespace Platform

// The manufacturing formula window "معادلات التصنيع": a product's formula (DataModule1.MakerMast)
// with its raw materials (MakerDetail) in a grid, the cost of one unit of product, the cost
// saved as the item's stock-count price and the formula's printout. What the user types is held
// until Save (Stock::SaveFormula writes the formula and its components in one transaction);
// closing with pending changes asks whether to save them.
//
// Tag: 0 from the menu (the last formula), 2 from the formula list (the formula it stands on;
// MakerMast and MakerDetail are left open for the list).
class TMakerMastF : public Stock::RecordFrame
{
    Q_OBJECT

public:
    explicit TMakerMastF(QWidget *parent = nullptr);
    ~TMakerMastF() override;

    void BsaveClick();
    // Prints the current formula (MakerDetPrint) in the preview; the list uses it too.
    void BPrintClick();

    Platform::DataEdit *DBEdit1 = nullptr;      // product
    Platform::DataEdit *DBEdit2 = nullptr;      // formula number
    Platform::DataEdit *DBEdit3 = nullptr;      // product name
    Platform::DataEdit *DBEdit4 = nullptr;      // unit
    Platform::DataCheckBox *DBCheckBox1 = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;    // components
    Platform::DataEdit *DBEdit5 = nullptr;      // total cost
    QPushButton *Button1 = nullptr;             // delete the current component
    QPushButton *Button2 = nullptr;             // the cost as the item's stock-count price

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
    void BDelClick();
    void Button1Click();
    void Button2Click();
    void DBEdit1Exit();
    void DBEdit2Exit();
    void gridEnter();
    void gridExit();
    void gridDoubleClick();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    bool isEditing() const;
    bool isInserting() const;

    bool m_shown = false;
    bool m_closing = false;
    bool m_leavingField = false;
};

// The open window; nullptr when there is none.
extern TMakerMastF *MakerMastF;
