#pragma once

#include "platform/widgets/formwindow.h"

class QPushButton;

namespace Platform {
class DataEdit;
class DataGrid;
} // namespace Platform

// The currencies window "أنواع العملات": adds, changes and deletes the company's currencies
// (DataModule1->TCurType, table CurTypes) through the form button engine. Currency 1 is the
// local currency: it cannot be deleted, and closing the window makes its decimals the local
// decimals in force. A currency that anything uses (entries, documents, accounts, items, rates,
// default accounts) cannot be deleted either. A currency being added or changed is abandoned
// with "تجاهل" or Esc.
//
// Opened by the accounting menu (DocType 253), shown modally, freed on close. Adding, saving
// and deleting check the logged-in user's rights for the currencies (RightsType) themselves.
class TCurrencyTpF : public Platform::FormWindow
{
    Q_OBJECT

public:
    // The rights code of the currencies.
    static constexpr int RightsType = 253;

    explicit TCurrencyTpF(QWidget *parent = nullptr);
    ~TCurrencyTpF() override;

    // The handlers of the buttons, as the buttons and keys run them.
    void BNewClick();
    void BSaveClick();
    void BDelClick();

    Platform::DataEdit *DbEdit1 = nullptr;    // Cur_Code
    Platform::DataEdit *DBEdit2 = nullptr;    // Cur_Desc
    Platform::DataEdit *DBEdit3 = nullptr;    // Cur_Short
    Platform::DataEdit *DBEdit4 = nullptr;    // Cur_Frctn
    Platform::DataEdit *DBEdit5 = nullptr;    // Cur_FrDesc
    Platform::DataEdit *DBEdit6 = nullptr;    // Cur_FrDEng
    Platform::DataGrid *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    bool codeLeft();

    bool m_shown = false;
};
