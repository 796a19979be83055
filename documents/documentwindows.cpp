#include "documentwindows.h"

#include "tbillform.h"
#include "tbilist.h"
#include "tirsfrm.h"
#include "tirslistf.h"

#include "admin/menuwindows.h"

namespace Documents {

void registerDocumentWindows()
{
    Admin::MenuWindow bills = Admin::MenuWindow::singleInstance<Tbillform>(billform);
    bills.prepare = [](QWidget *window, const Admin::MenuEntry &) {
        if (auto *form = qobject_cast<Platform::FormWindow *>(window))
            form->setTag(window->property("Tag").toInt());
    };
    Admin::MenuWindows::add(QStringLiteral("Tbillform"), bills);

    // The document list: Tag 2 callers hand over the account as the window properties
    // "Account" and "AccountName".
    Admin::MenuWindow list = Admin::MenuWindow::singleInstance<Tbilist>(bilist);
    list.prepare = [](QWidget *window, const Admin::MenuEntry &) {
        if (auto *form = qobject_cast<Platform::FormWindow *>(window))
            form->setTag(window->property("Tag").toInt());
    };
    Admin::MenuWindows::add(QStringLiteral("Tbilist"), list);

    // The dispatch window.
    Admin::MenuWindow dispatches = Admin::MenuWindow::singleInstance<TIrsFrm>(IrsFrm);
    dispatches.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TIrsFrm"), dispatches);

    // The dispatch list: Tag 2 callers hand over the account as for the document list.
    Admin::MenuWindow dispatchList = Admin::MenuWindow::singleInstance<TIrsListf>(IrsListf);
    dispatchList.prepare = list.prepare;
    Admin::MenuWindows::add(QStringLiteral("TIrsListf"), dispatchList);
}

} // namespace Documents
