#pragma once

#include "platform/widgets/formwindow.h"

class QTabWidget;

namespace Platform {
class DataGrid;
}

// "خيارات برنامج شوؤن الموظفين": the payroll settings of the company on two pages, the payroll
// constants (ratbconst, shown first) and the income-tax brackets (WTAX) with the annual exemptions
// and the tax currency (WTAX2). Fields write into the one rows as they are left; a bracket is
// posted when the grid moves to another bracket. The settings rules (Payroll:: bindSettingsRules)
// refuse what cannot be right, with their message. Closing asks "هل تريد حفظ التغيرات ؟" when
// something is unsaved: Yes saves (a refused save keeps the window open), No drops the changes; an
// unsaved change of the company options row is saved first. A changed tax currency is asked about
// first (confirmTaxCurrency): the amounts typed are not converted. Opened from the personnel main window
// ("خيارات عامة"); released when closed.
class Taccntoptions : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Taccntoptions(QWidget *parent = nullptr);
    ~Taccntoptions() override;

    // A new bracket at the end of the grid, numbered after the last, in edit state.
    void addBracket();
    // Deletes the current bracket after "هل تريد حذف هذا السجل ".
    void deleteBracket();

    // A changed income-tax currency, when brackets or exemptions are stored, is kept only once
    // the question of Payroll::taxCurrencyChangeQuestion is answered Yes; No puts the stored
    // currency back and returns false. Asked as the list is left and before the window closes.
    bool confirmTaxCurrency();

    QTabWidget *PageControl1 = nullptr;
    Platform::DataGrid *DBGrid2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *constantsPage();
    QWidget *taxPage();

    QWidget *m_currency = nullptr;
    int m_confirmedCurrency = -1;   // the currency a Yes kept, -1 for none
    bool m_shown = false;
    bool m_closing = false;
};
