/*
 * Makes the voucher and cheque windows reachable from the accounting menu by tying each window
 * class name to the global pointer of its window. One template registers each of them, and the
 * reposting hook follows.
 */
#include "voucherwindows.h"

#include "tchecklistf.h"
#include "tchk2bankf.h"
#include "tkistsandf.h"
#include "tsndfrm.h"
#include "voucherdocument.h"

#include "admin/menuwindows.h"

namespace Accounting {

namespace {

template <class Window>
void add(const char *windowClass, Window *&instance)
{
    const QString name = QString::fromLatin1(windowClass);
    // A name registered earlier keeps its first entry, so a repeated call is harmless.
    if (Admin::MenuWindows::contains(name))
        return;
    Admin::MenuWindow window = Admin::MenuWindow::singleInstance<Window>(instance);
    // An entry without a tag sets 0, so no earlier tag stays on the form.
    window.prepare = [](QWidget *shown, const Admin::MenuEntry &entry) {
        if (auto *form = qobject_cast<Platform::FormWindow *>(shown))
            form->setTag(entry.tag.value_or(0));
    };
    Admin::MenuWindows::add(name, std::move(window));
}

} // namespace

void registerVoucherWindows()
{
    add("TSndfrm", Sndfrm);
    add("TCheckListf", CheckListf);
    add("TKistSandF", KistSandF);
    add("TChk2BankF", Chk2BankF);
    // The maintenance tools repost vouchers through the voucher window's save.
    registerVoucherReposting();
}

} // namespace Accounting
