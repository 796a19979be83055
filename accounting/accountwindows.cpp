#include "accountwindows.h"

#include "taccsearch.h"
#include "tacmastform.h"
#include "tcurpricef.h"
#include "tcurrencytpf.h"
#include "tgetcurpricef.h"

#include "admin/menuwindows.h"
#include "core/rateprompt.h"
#include "core/searchwindows.h"
#include "platform/widgets/singleinstance.h"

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

// A window kept in its single instance (a new one each time when the menu asks), taking the
// Tag the menu writes into its "Tag" property.
template <class Window>
Admin::MenuWindow menuWindow()
{
    Admin::MenuWindow target;
    target.instance = [](QWidget *owner, bool newEachTime) -> QWidget * {
        if (newEachTime) {
            auto *window = new Window(owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        }
        return Platform::SingleInstance<Window>::open(owner);
    };
    target.prepare = [](QWidget *window, const Admin::MenuEntry &) {
        if (auto *form = qobject_cast<Platform::FormWindow *>(window))
            form->setTag(window->property("Tag").toInt());
    };
    return target;
}

} // namespace

void registerAccountWindows()
{
    Admin::MenuWindows::add(QStringLiteral("TAcmastForm"), menuWindow<TAcmastForm>());
    Admin::MenuWindows::add(QStringLiteral("Taccsearch"), menuWindow<Taccsearch>());
    Admin::MenuWindows::add(QStringLiteral("TCurrencyTpF"), menuWindow<TCurrencyTpF>());
    Admin::MenuWindows::add(QStringLiteral("TCurpricef"), menuWindow<TCurpricef>());
    Core::SearchWindows::setAccountSearch(
        [] { Taccsearch::pick(0, QApplication::activeWindow()); });
    static WindowRatePrompt prompt;
    Core::setRatePrompt(&prompt);
}

} // namespace Accounting
