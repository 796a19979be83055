/*
 * Opens the accounting main menu, first making sure that the calculator and calendar are
 * registered as its targets. The menu form is made when MenuForm is null and otherwise reused.
 */
#include "accountingmenu.h"

#include "admin/menuwindows.h"
#include "admin/tmenuform.h"

#include "core/tdm1f.h"
#include "core/tscicalcform.h"
#include "core/tweekcal.h"

namespace Admin {

void registerSharedMenuWindows()
{
    if (!MenuWindows::contains(QStringLiteral("ShowSciCalc"))) {
        MenuWindow calculator;
        // The calculator shows itself without waiting.
        calculator.instance = [](QWidget *, bool) -> QWidget * {
            ShowSciCalc();
            // Null because there is no widget to hand back: the calculator is already on screen.
            return nullptr;
        };
        MenuWindows::add(QStringLiteral("ShowSciCalc"), calculator);
    }
    if (!MenuWindows::contains(QStringLiteral("TWeekCal"))) {
        MenuWindow calendar;
        calendar.instance = [](QWidget *owner, bool) -> QWidget * {
            auto *window = new TWeekCal(owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        };
        MenuWindows::add(QStringLiteral("TWeekCal"), calendar);
    }
}

void showAccountingMenu(QWidget *parent, const QString &companyName)
{
    registerSharedMenuWindows();
    if (!MenuForm)
        MenuForm = new TMenuForm(parent);
    // A given name wins. An empty one is replaced from Dm1F, and stays empty when Dm1F is null.
    MenuForm->CurGroupName = companyName.isEmpty() && Dm1F ? Dm1F->CurGroupName : companyName;
    showMenuWindow(MenuForm, false);
}

} // namespace Admin
