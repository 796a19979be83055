/*
 * Puts the personnel windows on the shared window registry under their class names, and opens two
 * of them, the main window and the time-clock import, directly for the launcher. Both launcher
 * calls register first, so that menu rows have their windows by the time one is shown. The main
 * window and the import are held in the globals Wmain and ImportWDawamF; the registry entries name
 * the same globals, so the menu and the launcher meet in one object.
 */
#include "personnelwindows.h"

#include "personnel/twbankf.h"
#include "personnel/twdawam.h"
#include "personnel/twdawam_mon.h"
#include "personnel/twholday.h"
#include "personnel/twholdtypef.h"
#include "personnel/recordwindow.h"
#include "personnel/timportwdawamf.h"
#include "personnel/twjobf.h"
#include "personnel/twmain.h"
#include "personnel/twnewreportf.h"
#include "personnel/tworkrsrchf.h"
#include "personnel/twprojf.h"
#include "personnel/twworkers.h"

#include "admin/accountingmenu.h"
#include "admin/menuwindows.h"
#include "core/tdm1f.h"

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString companyCaption(const QString &companyName)
{
    return s("شؤون الموظفين [ ") + companyName + s(" ]");
}

} // namespace

void registerPersonnelWindows()
{
    Admin::registerSharedMenuWindows();
    Admin::MenuWindow main;
    // The window is created on the first request and handed out again while Wmain is set, so the
    // owner matters just for the call that creates it.
    main.instance = [](QWidget *owner, bool) -> QWidget * {
        if (!Wmain)
            Wmain = new TWmain(owner);
        return Wmain;
    };
    main.prepare = [](QWidget *window, const Admin::MenuEntry &) {
        // The accounting menu gives the caption; the window keeps the company's name.
        if (auto *personnel = qobject_cast<TWmain *>(window))
            personnel->CurGroupName = Dm1F ? Dm1F->CurGroupName : QString();
    };
    Admin::MenuWindows::add(s("TWmain"), main);
    Admin::MenuWindows::add(s("TWWORKERS"), Admin::MenuWindow::formWindow<TWWORKERS>());
    Admin::MenuWindows::add(s("TWorkrSrchF"), Admin::MenuWindow::formWindow<TWorkrSrchF>());
    Admin::MenuWindows::add(s("TWProjF"), Admin::MenuWindow::formWindow<TWProjF>());
    Admin::MenuWindows::add(s("TWJobF"), Admin::MenuWindow::formWindow<TWJobF>());
    Admin::MenuWindows::add(s("TWBankF"), Admin::MenuWindow::formWindow<TWBankF>());
    Admin::MenuWindows::add(s("Twdawam"), Admin::MenuWindow::formWindow<Twdawam>());
    Admin::MenuWindows::add(s("TWdawam_mon"), Admin::MenuWindow::formWindow<TWdawam_mon>());
    Admin::MenuWindows::add(s("Twholday"), Admin::MenuWindow::formWindow<Twholday>());
    Admin::MenuWindows::add(s("TWHoldTypeF"), Admin::MenuWindow::formWindow<TWHoldTypeF>());
    Admin::MenuWindows::add(s("TWpunsh"), Admin::MenuWindow::formWindow<TWpunsh>());
    Admin::MenuWindows::add(s("TWmkafat"), Admin::MenuWindow::formWindow<TWmkafat>());
    Admin::MenuWindows::add(s("TWtrain"), Admin::MenuWindow::formWindow<TWtrain>());
    Admin::MenuWindows::add(s("TWPermission"), Admin::MenuWindow::formWindow<TWPermission>());
    Admin::MenuWindows::add(s("TWassigments"), Admin::MenuWindow::formWindow<TWassigments>());
    Admin::MenuWindows::add(s("TWexperince"), Admin::MenuWindow::formWindow<TWexperince>());
    Admin::MenuWindows::add(s("TWscience"), Admin::MenuWindow::formWindow<TWscience>());
    // Bound to the global that showClockImport tests and sets, unlike the formWindow entries
    // around it.
    Admin::MenuWindows::add(s("TImportWDawamF"),
                            Admin::MenuWindow::singleInstance<TImportWDawamF>(ImportWDawamF));
    Admin::MenuWindows::add(s("TWNewReportF"), Admin::MenuWindow::formWindow<TWNewReportF>());
}

void showPersonnelMain(QWidget *parent, const QString &companyName)
{
    registerPersonnelWindows();
    if (!Wmain)
        Wmain = new TWmain(parent);
    // The condition reads as (empty name and Dm1F present), so without Dm1F an empty name stays
    // empty and the caption shows nothing between its brackets. Name and caption are set before
    // showMenuWindow, which returns after the window has closed.
    Wmain->CurGroupName = companyName.isEmpty() && Dm1F ? Dm1F->CurGroupName : companyName;
    Wmain->setWindowTitle(companyCaption(Wmain->CurGroupName));
    Admin::showMenuWindow(Wmain, false);
}

void showClockImport(QWidget *parent)
{
    registerPersonnelWindows();
    // An import window already made through the menu is reused here, and its earlier owner is
    // kept.
    if (!ImportWDawamF)
        ImportWDawamF = new TImportWDawamF(parent);
    Admin::showMenuWindow(ImportWDawamF, false);
}

} // namespace Personnel
