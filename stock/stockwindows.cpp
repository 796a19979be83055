#include "stockwindows.h"

#include "texpdatef.h"
#include "tinmstform.h"
#include "tinvbrnch.h"
#include "tsrchinvf.h"

#include "admin/menuwindows.h"
#include "core/searchwindows.h"
#include "platform/widgets/singleinstance.h"

#include <QApplication>

namespace Stock {

namespace {

// A window kept in its single instance (a new one each time when the menu asks), taking the
// Tag the menu writes into its "Tag" property.
template <class Window>
Admin::MenuWindow formWindow()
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

void registerStockWindows()
{
    Admin::MenuWindows::add(QStringLiteral("TInMstform"), formWindow<TInMstform>());
    Admin::MenuWindows::add(QStringLiteral("TSrchInvf"), formWindow<TSrchInvf>());
    Admin::MenuWindows::add(QStringLiteral("TINVBRNCH"), formWindow<TINVBRNCH>());
    Admin::MenuWindow picker;
    picker.instance = [](QWidget *owner, bool) -> QWidget * { return TExpDateF::instance(owner); };
    Admin::MenuWindows::add(QStringLiteral("TExpDateF"), picker);
    Core::SearchWindows::setItemSearch([] { TSrchInvf::pick(0, QApplication::activeWindow()); });
}

} // namespace Stock
