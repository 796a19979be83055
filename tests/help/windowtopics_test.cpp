// The help table names the program's real window classes: each window finds its own section.
#include "accounting/tackaedf.h"
#include "accounting/tacmastform.h"
#include "accounting/tacmastlist.h"
#include "accounting/tchecklistf.h"
#include "accounting/tcurpricef.h"
#include "accounting/tcurrencytpf.h"
#include "accounting/tkistsandf.h"
#include "accounting/tsndfrm.h"
#include "admin/menuwindows.h"
#include "admin/tcarsf.h"
#include "admin/tcopydataf.h"
#include "admin/tfindetf.h"
#include "admin/tfrmmain.h"
#include "admin/tgroupoptnsf.h"
#include "admin/tgroupsf.h"
#include "admin/tmenuform.h"
#include "admin/tupgraddbf.h"
#include "admin/tusersf.h"
#include "core/tfirstform.h"
#include "core/tgroupuserself.h"
#include "core/tpasswf.h"
#include "documents/documentwindows.h"
#include "documents/tbayanf.h"
#include "documents/tbillform.h"
#include "documents/tbilist.h"
#include "documents/texpbillfrm.h"
#include "documents/tisharf.h"
#include "documents/tirsfrm.h"
#include "documents/tpetrsalebilf.h"
#include "documents/trestsalebilf.h"
#include "documents/tsalebilf.h"
#include "help/helpkey.h"
#include "help/helptopics.h"
#include "help/helpwindow.h"
#include "payroll/taccntoptions.h"
#include "payroll/twend_service.h"
#include "payroll/twratballcalcf.h"
#include "payroll/twqardff.h"
#include "payroll/twratbcalc.h"
#include "payroll/twsalfiatf.h"
#include "personnel/timportwdawamf.h"
#include "personnel/twdawam.h"
#include "personnel/twdawam_mon.h"
#include "personnel/twholday.h"
#include "personnel/twmain.h"
#include "personnel/twnewreportf.h"
#include "personnel/twworkers.h"
#include "reports/tacfinalf.h"
#include "reports/tacfinbalf.h"
#include "reports/tnewyearf.h"
#include "reports/tracdaly.h"
#include "reports/tvatf.h"
#include "reports/tracledger.h"
#include "stock/tinmastl.h"
#include "stock/tinmstform.h"
#include "stock/tinvbrnch.h"
#include "stock/tinvtrankdf.h"
#include "stock/tmakeroperf.h"
#include "tests/core/postingfixture.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Compares each class's meta-object with the anchor expected for it, so no window has to be built.
// Several classes may share a section, as Tbillform and TBayanF share 610. TRestSaleBilF expects
// "restaurant" and not the bill window's 610, so a class's own entry has to win over that of the
// window it is built on.
TEST(WindowTopics, EveryWindowFindsItsSection)
{
    const struct
    {
        // Points at the class's static meta-object, which lives as long as the program, so the
        // table owns nothing.
        const QMetaObject *window;
        const char *anchor;
    } cases[] = {
        {&TFirstForm::staticMetaObject, "100"},
        {&TMenuForm::staticMetaObject, "500"},
        {&TGroupsf::staticMetaObject, "2000"},
        {&TUsersF::staticMetaObject, "5000"},
        {&TFinDetF::staticMetaObject, "5001"},
        {&TAcmastForm::staticMetaObject, "910"},
        {&TCurrencyTpF::staticMetaObject, "985"},
        {&TCurpricef::staticMetaObject, "990"},
        {&TSndfrm::staticMetaObject, "810"},
        {&TKistSandF::staticMetaObject, "810"},
        {&TCheckListf::staticMetaObject, "1260"},
        {&TRAcLedger::staticMetaObject, "930"},
        {&TInMstform::staticMetaObject, "1010"},
        {&TINVBRNCH::staticMetaObject, "1020"},
        {&TInvtranKdF::staticMetaObject, "1050"},
        {&TSarfItemsF::staticMetaObject, "1050"},
        {&TMakerOperF::staticMetaObject, "1060"},
        {&Tbillform::staticMetaObject, "610"},
        {&TRestSaleBilF::staticMetaObject, "restaurant"},   // built on the bill window
        {&TSaleBilF::staticMetaObject, "pointofsale"},
        {&TPetrSaleBilF::staticMetaObject, "fuelsale"},
        {&TGroupOptnsf::staticMetaObject, "groupoptions"},
        {&TWdawam_mon::staticMetaObject, "monthlyattendance"},
        {&TWNewReportF::staticMetaObject, "personnelreports"},
        {&Twend_service::staticMetaObject, "endofservice"},
        {&Taccntoptions::staticMetaObject, "payrolloptions"},
        {&TBayanF::staticMetaObject, "610"},
        {&TIrsFrm::staticMetaObject, "710"},
        {&Tpasswf::staticMetaObject, "login"},
        {&TGroupUserSelF::staticMetaObject, "companyselect"},
        {&TAcmastlist::staticMetaObject, "accountlist"},
        {&TInMastL::staticMetaObject, "itemlist"},
        {&TFrmMain::staticMetaObject, "notebook"},
        {&TUpgradDbF::staticMetaObject, "upgrade"},
        {&Twdawam::staticMetaObject, "attendance"},
        {&TImportWDawamF::staticMetaObject, "clockimport"},
        {&Twholday::staticMetaObject, "leave"},
        {&TWSalfiatF::staticMetaObject, "advances"},
        {&TWQardFF::staticMetaObject, "loans"},
        {&TAcKaedF::staticMetaObject, "journal"},
        {&Tbilist::staticMetaObject, "billlist"},
        {&TExpBillFrm::staticMetaObject, "expensebill"},
        {&TIsharF::staticMetaObject, "notes"},
        {&TAcFinBalF::staticMetaObject, "balances"},
        {&TRAcDaly::staticMetaObject, "journalreport"},
        {&TAcFinalF::staticMetaObject, "finalaccounts"},
        {&TVatF::staticMetaObject, "vat"},
        {&TCarsF::staticMetaObject, "cars"},
        {&TNewYearF::staticMetaObject, "newyear"},
        {&TCopyDataF::staticMetaObject, "copydata"},
        {&TWmain::staticMetaObject, "personnel"},
        {&TWWORKERS::staticMetaObject, "employees"},
        {&TWRatbAllCalcF::staticMetaObject, "payroll"},
        {&Twratbcalc::staticMetaObject, "payroll"},
    };
    for (const auto &test : cases) {
        // The class name goes into the failure text. As EXPECT_EQ carries on after a mismatch, one
        // run lists each window whose anchor is wrong.
        SCOPED_TRACE(test.window->className());
        EXPECT_EQ(Help::anchorOf(test.window), QString::fromLatin1(test.anchor));
    }
}

// F1 in the bill window, as a new user presses it: the window is modal, the help window opens
// over it at the bills' section and can be read while the bill stays open.
class BillWindowHelp : public PostingTest
{
protected:
    // The base fixture goes up first and comes down last, so the key filter and the help window
    // live entirely inside its lifetime.
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        // The test opens the bill by its class name, so the document windows have to be registered
        // before it runs.
        Documents::registerDocumentWindows();
        dm->DocType = 1;
        dm->DocSide = 1;
        qApp->installEventFilter(&key);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&key);
        // Deleting a null pointer does nothing, so this also holds when no help window is left.
        delete Help::HelpWindow::current();
        PostingTest::TearDown();
    }

    Help::HelpKey key;
};

TEST_F(BillWindowHelp, F1InTheBillWindowOpensHowToEnterSaveAndPrintABill)
{
    // Set inside the callback, once the help window is known to exist. If no modal bill ever
    // appeared, none of the checks in the callback would run and the test would pass without
    // having tested anything; the final check on `seen` prevents that.
    bool seen = false;
    // The watch is set before the window opens, because the checks have to run while the modal
    // bill is up.
    QPointer<QTimer> watch = TestSupport::whenModal<Tbillform>([&](Tbillform &bill) {
        QApplication::setActiveWindow(&bill);
        // With the bill made active, this is normally the field that has the focus. It is null
        // when no widget has it, and the key then goes to the bill itself.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &bill, Qt::Key_F1);
        Help::HelpWindow *help = Help::HelpWindow::current();
        ASSERT_NE(help, nullptr);
        seen = true;
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->anchor(), QStringLiteral("610"));
        // A modal window blocks input to other windows except its own children, so a help window
        // without this parent could be seen but not scrolled or searched.
        EXPECT_EQ(help->parentWidget(), &bill);   // usable beside the modal bill
        // toPlainText() returns the whole text of the page, including what is scrolled out of
        // sight, so this checks the manual's content and not the scroll position.
        const QString text = help->page()->toPlainText();
        for (const char *part : {"إدخال فاتورة", "حفظ الفاتورة وطباعتها", "F8", "F10"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
        // Closing the bill ends its modal state, so that the call that opened it can return and
        // the test can go on.
        bill.close();
    });
    Admin::openRegisteredWindow(QStringLiteral("Tbillform"), nullptr, 0);
    // The QPointer is null if the timer has already been deleted, and the delete then does
    // nothing.
    delete watch;
    EXPECT_TRUE(seen);
}

} // namespace
