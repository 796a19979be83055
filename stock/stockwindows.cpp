#include "stockwindows.h"

#include "texpdatef.h"
#include "tinmastl.h"
#include "tinmstform.h"
#include "tinvbrnch.h"
#include "tsalepricef.h"
#include "tsrchinvf.h"

#include "admin/menuwindows.h"
#include "core/searchwindows.h"

#include <QApplication>

namespace Stock {

void registerStockWindows()
{
    using Admin::MenuWindow;
    Admin::MenuWindows::add(QStringLiteral("TInMstform"), MenuWindow::formWindow<TInMstform>());
    Admin::MenuWindows::add(QStringLiteral("TInMastL"), MenuWindow::formWindow<TInMastL>());
    Admin::MenuWindows::add(QStringLiteral("TSalePriceF"), MenuWindow::formWindow<TSalePriceF>());
    Admin::MenuWindows::add(QStringLiteral("TSrchInvf"), MenuWindow::formWindow<TSrchInvf>());
    Admin::MenuWindows::add(QStringLiteral("TINVBRNCH"), MenuWindow::formWindow<TINVBRNCH>());
    // The expiry-date picker is kept for the whole run.
    MenuWindow picker;
    picker.instance = [](QWidget *owner, bool) -> QWidget * { return TExpDateF::instance(owner); };
    Admin::MenuWindows::add(QStringLiteral("TExpDateF"), picker);
    Core::SearchWindows::setItemSearch([] { TSrchInvf::pick(0, QApplication::activeWindow()); });
}

} // namespace Stock
