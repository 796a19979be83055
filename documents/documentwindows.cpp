#include "documentwindows.h"

#include "documentsave.h"
#include "tbillform.h"
#include "tbayanf.h"
#include "tbilist.h"
#include "texpbillfrm.h"
#include "tirsfrm.h"
#include "tirslistf.h"
#include "tisharf.h"
#include "tpetrsalebilf.h"
#include "trestsalebilf.h"
#include "tsalebilf.h"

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

    // The restaurant window, with the caption of the menu entry that opened it.
    Admin::MenuWindow restaurant = Admin::MenuWindow::singleInstance<TRestSaleBilF>(RestSaleBilF);
    restaurant.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TRestSaleBilF"), restaurant);

    // The point-of-sale window, with the caption of the menu entry that opened it.
    Admin::MenuWindow pointOfSale = Admin::MenuWindow::singleInstance<TSaleBilF>(SaleBilF);
    pointOfSale.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TSaleBilF"), pointOfSale);

    // The fuel-station window, with the caption of the menu entry that opened it.
    Admin::MenuWindow fuel = Admin::MenuWindow::singleInstance<TPetrSaleBilF>(PetrSaleBilF);
    fuel.prepare = bills.prepare;
    Admin::MenuWindows::add(QStringLiteral("TPetrSaleBilF"), fuel);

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

    // The maintenance tools repost the documents of these windows through their saves.
    registerDocumentReposting();
}

} // namespace Documents
