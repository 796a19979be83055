/*
 * Connects the account windows to the rest of the program at three points: the menu's window
 * registry, the account picker and the prompt for an exchange rate. The first two receive ways to
 * open a window later, while the last receives an object that passes the question on to the rate
 * window.
 */
#include "accountwindows.h"

#include "taccsearch.h"
#include "tacmastlist.h"
#include "tbankexpbalf.h"
#include "tacmastform.h"
#include "tcurpricef.h"
#include "tcurrencytpf.h"
#include "tgetcurpricef.h"

#include "admin/menuwindows.h"
#include "core/rateprompt.h"
#include "core/searchwindows.h"

#include <QApplication>

namespace Accounting {

namespace {

// The rate prompt window as the rate rules ask it.
class WindowRatePrompt : public Core::RatePrompt
{
public:
    std::optional<double> askRate(int currency, const QDate &date) override
    {
        return TGetCurPricef::instance()->ask(currency, date);
    }
};

} // namespace

void registerAccountWindows()
{
    using Admin::MenuWindow;
    Admin::MenuWindows::add(QStringLiteral("TAcmastForm"), MenuWindow::formWindow<TAcmastForm>());
    Admin::MenuWindows::add(QStringLiteral("Taccsearch"), MenuWindow::formWindow<Taccsearch>());
    Admin::MenuWindows::add(QStringLiteral("TAcmastlist"), MenuWindow::formWindow<TAcmastlist>());
    Admin::MenuWindows::add(QStringLiteral("TBankExpBalF"), MenuWindow::formWindow<TBankExpBalF>());
    Admin::MenuWindows::add(QStringLiteral("TCurrencyTpF"), MenuWindow::formWindow<TCurrencyTpF>());
    Admin::MenuWindows::add(QStringLiteral("TCurpricef"), MenuWindow::formWindow<TCurpricef>());
    // The active window is looked up when the picker is called, not at registration.
    Core::SearchWindows::setAccountSearch(
        [] { Taccsearch::pick(0, QApplication::activeWindow()); });
    // Static because its address is handed over and must stay valid after this function returns.
    static WindowRatePrompt prompt;
    Core::setRatePrompt(&prompt);
}

} // namespace Accounting
