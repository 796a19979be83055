#include "documentwindows.h"

#include "tbillform.h"
#include "tbilist.h"
#include "tbayanf.h"
#include "texpbillfrm.h"
#include "tisharf.h"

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

    // Notes, discount vouchers, expense bills and customs declarations.
    Admin::MenuWindow notes = Admin::MenuWindow::singleInstance<TIsharF>(IsharF);
    notes.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TIsharF"), notes);
    Admin::MenuWindow expenses = Admin::MenuWindow::singleInstance<TExpBillFrm>(ExpBillFrm);
    expenses.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TExpBillFrm"), expenses);
    Admin::MenuWindow declarations = Admin::MenuWindow::singleInstance<TBayanF>(BayanF);
    declarations.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TBayanF"), declarations);
}

} // namespace Documents
