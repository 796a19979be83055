/*
 * Enters the stock windows in the window registry under class-name strings, so that a menu row or
 * another window opens one by its name alone. The registration settles how a name yields its
 * window: a plain form window, a single instance behind a global pointer, or such an instance that
 * also receives the Tag its caller wrote. The expiry-date picker and the item search bring
 * functions of their own.
 */
#include "stockwindows.h"

#include "texpdatef.h"
#include "tmakermastf.h"
#include "tmakermlistf.h"
#include "tmakeroperf.h"
#include "tmakeroplistf.h"
#include "tinmastl.h"
#include "tinmstform.h"
#include "tinvbrnch.h"
#include "tinvtran.h"
#include "tinvtrankdf.h"
#include "tinvtranlistf.h"
#include "tsalepricef.h"
#include "tsrchinvf.h"

#include "admin/menuwindows.h"
#include "core/searchwindows.h"

#include <QApplication>

namespace Stock {

namespace {

// A window with its global instance that takes the Tag the menu or a caller writes.
template<class Window>
Admin::MenuWindow taggedWindow(Window *&instance)
{
    Admin::MenuWindow window = Admin::MenuWindow::singleInstance<Window>(instance);
    // Copies the dynamic property "Tag" into the form's own tag. When nobody wrote the property it
    // reads as an invalid QVariant, so the tag becomes 0.
    window.prepare = [](QWidget *shown, const Admin::MenuEntry &) {
        if (auto *form = qobject_cast<Platform::FormWindow *>(shown))
            form->setTag(shown->property("Tag").toInt());
    };
    return window;
}

} // namespace

void registerStockWindows()
{
    using Admin::MenuWindow;
    Admin::MenuWindows::add(QStringLiteral("TInMstform"), MenuWindow::formWindow<TInMstform>());
    Admin::MenuWindows::add(QStringLiteral("TInMastL"), MenuWindow::formWindow<TInMastL>());
    Admin::MenuWindows::add(QStringLiteral("TSalePriceF"), MenuWindow::formWindow<TSalePriceF>());
    Admin::MenuWindows::add(QStringLiteral("TSrchInvf"), MenuWindow::formWindow<TSrchInvf>());
    Admin::MenuWindows::add(QStringLiteral("TINVBRNCH"), MenuWindow::formWindow<TINVBRNCH>());
    Admin::MenuWindows::add(QStringLiteral("TInvtranKdF"), taggedWindow<TInvtranKdF>(InvtranKdF));
    Admin::MenuWindows::add(QStringLiteral("TSarfItemsF"), taggedWindow<TSarfItemsF>(SarfItemsF));
    Admin::MenuWindows::add(QStringLiteral("TInvTran"), MenuWindow::singleInstance<TInvTran>(InvTran));
    Admin::MenuWindows::add(QStringLiteral("TInvTranListF"),
                            taggedWindow<TInvTranListF>(InvTranListF));
    Admin::MenuWindows::add(QStringLiteral("TMakerMastF"), taggedWindow<TMakerMastF>(MakerMastF));
    Admin::MenuWindows::add(QStringLiteral("TMakerMListF"),
                            taggedWindow<TMakerMListF>(MakerMListF));
    Admin::MenuWindows::add(QStringLiteral("TMakerOperF"), taggedWindow<TMakerOperF>(MakerOperF));
    Admin::MenuWindows::add(QStringLiteral("TMakerOpListF"),
                            taggedWindow<TMakerOpListF>(MakerOpListF));
    // The expiry-date picker is kept for the whole run.
    MenuWindow picker;
    // The owner counts just for the call that creates the window; later calls get the kept one
    // whatever they pass.
    picker.instance = [](QWidget *owner, bool) -> QWidget * { return TExpDateF::instance(owner); };
    Admin::MenuWindows::add(QStringLiteral("TExpDateF"), picker);
    // activeWindow is asked when a search starts, not at registration, so the search opens over
    // the window the user is in.
    Core::SearchWindows::setItemSearch([] {
        TSrchInvf::pick(0, QApplication::activeWindow(), Core::SearchWindows::itemChoice());
    });
}

} // namespace Stock
