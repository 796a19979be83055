/*
 * Drives the tax-only document windows, the journal report and the bill window through their real
 * controls, then checks both the screen and the stored rows. A callback is armed with whenModal
 * before each window opens, runs while that window is up and closes it so that the opening call
 * can return. The windows and the tests share the data module dm, so the document type, side and
 * current bill row set there decide what a window shows. Stored documents and entries are checked
 * through counts and queries, apart from what the controls display.
 */
#include "reports/reportwindows.h"
#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "reports/toldpurcexpf.h"
#include "reports/tracdaly.h"
#include "reports/tvatkaedf.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/tdm1f.h"
#include "platform/keyboard.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using TestSupport::whenModal;

// The tax-only documents window driven as a user drives it.
class VatKaedWindowTest : public PostingTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below already need dm1f and db().
        PostingTest::SetUp();
        dmAc = std::make_unique<TDmAc>(*dm1f);
        // DmAc borrows the object; the member dmAc owns it until TearDown resets it.
        DmAc = dmAc.get();
        // The tests that type into a window do not set a rate themselves and rely on these 16 %:
        // 1000 with VAT then splits into 862.07 and 137.93.
        db().execute(s("UPDATE Counters SET VatPc = 16 WHERE Counter_No IN (1, 2, 3, 4)"));
        Reports::registerReportWindows();
        Platform::setKeyboard(&keyboard);
    }

    void TearDown() override
    {
        // The keyboard is a member of the fixture, so the platform must let go of its address
        // before the fixture is destroyed.
        Platform::setKeyboard(nullptr);
        dmAc.reset();
        PostingTest::TearDown();
    }

    // Opens the tax-only window for a document type and runs act inside it. The type and side are
    // put in dm before opening, since the open call itself passes neither; types 1 and 2 get side
    // 1, the others side 2.
    void withWindow(int type, const std::function<void(TVatKaedF &)> &act)
    {
        dm->DocType = type;
        dm->DocSide = type <= 2 ? 1 : 2;
        // The watch has to exist before the open call, which does not hand control back to the
        // test while the modal window is up.
        QPointer<QTimer> watch = whenModal<TVatKaedF>([act](TVatKaedF &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            // act may already have closed the window; otherwise it is closed here so that the open
            // call returns.
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s("TVatKaedF"), nullptr, 0);
        // The QPointer is null if the timer is already gone, and deleting null does nothing.
        delete watch;
    }

    // Replaces the whole content of an edit and then moves the focus to next. The focus change
    // matters: amounts are computed and duplicates reported when a field is left, not while it is
    // typed in.
    static void typeAndLeave(Platform::DataEdit *edit, const QString &text, QWidget *next)
    {
        edit->setFocus();
        edit->selectAll();
        TestSupport::typeText(edit, text);
        next->setFocus();
    }

    // Reads the current row of the shared Fbills dataset, so it sees amounts that are computed but
    // not yet saved.
    double column(const char *name) { return dm->fbills.field(s(name)).asFloat(); }

    std::unique_ptr<TDmAc> dmAc;
    Platform::RecordingKeyboard keyboard;
};

// Follows one sale through entry, listing and erasing in a single window.
TEST_F(VatKaedWindowTest, TaxOnlySaleIsEnteredListedAndErased)
{
    logInAs("1");
    qint64 serial = 0;
    withWindow(1, [&](TVatKaedF &window) {
        EXPECT_LE(window.frameGeometry().width(), 1280);
        EXPECT_LE(window.frameGeometry().height(), 800);
        EXPECT_TRUE(window.windowTitle().startsWith(s("القيود الضريبية : ")));
        window.BNew->click();
        typeAndLeave(window.DbeAcNum, QString::number(Customer), window.DbeName);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is emitted by hand to run the window's handler.
        window.CBIncVat->setCurrentIndex(1);
        emit window.CBIncVat->activated(1);
        typeAndLeave(window.DBEdit9, s("1000"), window.DBEdit8);
        // 1000 includes VAT: 1000 / 1.16 = 862.07 after rounding, and the remaining 137.93 is the
        // VAT.
        EXPECT_DOUBLE_EQ(column("Bl_ntotal"), 862.07);
        EXPECT_DOUBLE_EQ(column("Bl_vatam"), 137.93);
        EXPECT_DOUBLE_EQ(column("Bl_pay"), 1000);
        // Leaving the net again unchanged computes nothing (no second division).
        typeAndLeave(window.DBEdit9, s("862.07"), window.DBEdit8);
        // A second division would give 862.07 / 1.16 = 743.16 and a total of 862.07 instead of
        // 1000.
        EXPECT_DOUBLE_EQ(column("Bl_pay"), 1000);
        // Leaving fields only fills the pending row; nothing reaches the table before Bsave.
        EXPECT_EQ(count("Fbills"), 0);
        window.Bsave->click();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        serial = current();
        // Each line is account, side and amount; the 1000 on side 1 equals 137.93 + 862.07 on side
        // 2.
        expectLines(serial, {{Customer, 1, 1000}, {Vat, 2, 137.93}, {Sales, 2, 862.07}});
        // Pending events are run before the list's count and sums are read from the window.
        QApplication::processEvents();
        EXPECT_EQ(window.Edit1->text(), s("1"));
        EXPECT_EQ(window.Sums[1]->text(), s("137.93"));
        TestSupport::screenshot(window, "tvatkaedf.png");
        ASSERT_TRUE(window.BErase->isEnabled());
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BErase->click();
        EXPECT_EQ(window.Edit1->text(), s("0"));
    });
    // Erasing must take the document and its entry lines together.
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_EQ(count("AcTran"), 0);
    expectBooksAgree();
}

// The period that limits the list is chosen by keys while the window browses its documents:
// the browse look of the document's fields leaves the period's choices usable, and "تحديد"
// frees the two dates, which Tab then reaches.
TEST_F(VatKaedWindowTest, ThePeriodOfTheListIsChosenByKeysWhileBrowsing)
{
    logInAs("1");
    withWindow(1, [&](TVatKaedF &window) {
        EXPECT_FALSE(window.DBEdit9->isEnabled());   // the document's fields browse
        EXPECT_TRUE(window.RadioButton1->isEnabled());
        EXPECT_TRUE(window.RadioButton2->isEnabled());
        // The dates stay disabled until the second choice is checked, so Tab could not reach them
        // yet.
        EXPECT_FALSE(window.wwDBDateTimePicker2->isEnabled());
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.RadioButton1))
            << TestSupport::focusName();
        // The other choice, to the left of "الكل" in the right-to-left window.
        TestSupport::pressKey(Qt::Key_Left);
        EXPECT_TRUE(window.RadioButton2->isChecked());
        EXPECT_TRUE(window.wwDBDateTimePicker2->isEnabled());
        EXPECT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.wwDBDateTimePicker2))
            << TestSupport::focusName();
    });
}

// Previous-year documents are rounded in the local decimals as bills are: 50 at 16 % keeps a
// VAT of 8 (not 7.99999999999999), and an amount with VAT is the total whose net is divided
// once and rounded.
TEST_F(VatKaedWindowTest, PreviousYearPurchaseIsRoundedAsBillsAndListed)
{
    logInAs("1");
    // The bill serial in dm is shared between windows, so it is cleared before this one opens.
    dm->OpenBillSerNo = 0;
    // Set inside the callback and checked afterwards; without it a window that never opened would
    // skip the expectations inside unnoticed.
    bool shown = false;
    dm->DocType = 3;
    dm->DocSide = 2;
    QPointer<QTimer> watch = whenModal<TOldPurcExpF>([&](TOldPurcExpF &window) {
        shown = true;
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(window.windowTitle().endsWith(s(" سنة سابقة")));
        // For 900 the typed amount includes VAT: 862.07 / 1.16 = 743.16, leaving 118.91. For 901
        // VAT is added: 50 + 8 = 58.
        const struct {
            const char *number;
            int inclusive;
            const char *typed;
            double net, vat, pay;
        } documents[] = {{"900", 1, "862.07", 743.16, 118.91, 862.07},
                         {"901", 0, "50", 50, 8, 58}};
        for (const auto &d : documents) {
            SCOPED_TRACE(d.number);
            window.BNew->click();
            typeAndLeave(window.Dbedit1, s(d.number), window.DbeAcNum);
            typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
            window.CBIncVat->setCurrentIndex(d.inclusive);
            emit window.CBIncVat->activated(d.inclusive);
            typeAndLeave(window.DBEdit9, s(d.typed), window.DBEdit8);
            // A second exit without a change divides nothing again.
            window.DBEdit9->setFocus();
            window.DBEdit8->setFocus();
            window.Bsave->click();
            EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
            // The amounts are read back from the table by the typed number, so the check covers
            // what was stored and not just the pending row.
            QVariantList stored;
            for (const char *column : {"Bl_ntotal", "Bl_vatam", "Bl_pay", "Bl_vatam2"})
                stored << db().scalar(s("SELECT ") + s(column)
                                          + s(" FROM Fbills WHERE Bl_num = :n"),
                                      {{s("n"), s(d.number).toInt()}});
            // The order follows the column list above; the last value repeats the VAT because
            // Bl_vatam2 must equal Bl_vatam here.
            EXPECT_EQ(stored, (QVariantList{d.net, d.vat, d.pay, d.vat}));
        }
        QApplication::processEvents();
        EXPECT_EQ(window.Edit1->text(), s("2"));
        TestSupport::screenshot(window, "toldpurcexpf.png");
        window.close();
    });
    Admin::openRegisteredWindow(s("TOldPurcExpF"), nullptr, 0);
    delete watch;
    EXPECT_TRUE(shown);
    // Previous-year documents are stored in Fbills, marked 'Old' in Bl_Car, without entry lines in
    // AcTran.
    EXPECT_EQ(count("AcTran"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Fbills WHERE Bl_Car = 'Old'").toInt(), 2);

    // The same number and supplier again: said when the account is left.
    shown = false;
    watch = whenModal<TOldPurcExpF>([&](TOldPurcExpF &window) {
        shown = true;
        QApplication::setActiveWindow(&window);
        window.BNew->click();
        typeAndLeave(window.Dbedit1, s("900"), window.DbeAcNum);
        typeAndLeave(window.DbeAcNum, QString::number(Supplier), window.DbeName);
        // The warning is already there before any save is tried.
        EXPECT_EQ(m_messages.lastText(), s("تكرار .. رقم الفاتورة ورقم الحساب"));
        window.close();
    });
    Admin::openRegisteredWindow(s("TOldPurcExpF"), nullptr, 0);
    delete watch;
    EXPECT_TRUE(shown);
    EXPECT_EQ(count("Fbills"), 2);
}

// The journal report opens the bill window on a document's entry.
TEST_F(VatKaedWindowTest, JournalReportOpensTheBillOfAnEntry)
{
    logInAs("1");
    Documents::registerDocumentWindows();
    Reports::registerReportWindows();
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_ntotal", 1000);
    // A net of 1000 without VAT gives 160 of VAT and a total of 1160.
    Reports::VatEntry::ApplyAmounts(Reports::VatEntry::Typed::Net, false);
    dm->fbills.post();
    dm->BrowseMode = false;
    Core::TAcntKaed kaed;
    Reports::VatEntry::Save(kaed);
    const qint64 serial = current();
    // Lifts the filter on the shared dataset so that it is not limited while the bill window looks
    // for its document.
    dm->fbills.setFilter(QString());

    TRAcDaly journal;
    journal.show();
    journal.RbDateAll->click();
    journal.Button1->click();
    Platform::Dataset &rows = journal.journal().rows();
    rows.last();   // the entry's header row
    qint64 shown = 0;
    QPointer<QTimer> watch = whenModal<Tbillform>([&](Tbillform &bill) {
        // The bill window works on the shared dataset, so the current row tells which bill it
        // opened. shown stays 0 if no bill window appears.
        shown = dm->fbills.field(s("Bl_SerNo")).asLongLong();
        TestSupport::screenshot(bill, "journal-opens-bill.png");
        bill.close();
    });
    // The grid's signal is emitted directly with its current index, standing in for a mouse
    // double-click on the row chosen above.
    emit journal.DBGrid2->doubleClicked(journal.DBGrid2->currentIndex());
    delete watch;
    EXPECT_EQ(shown, serial);
}

// The bill window's entries button shows the bill's entries in the journal report.
TEST_F(VatKaedWindowTest, BillEntriesButtonOpensTheJournalReport)
{
    logInAs("1");
    Documents::registerDocumentWindows();
    Reports::registerReportWindows();
    startDocument(1, Customer);
    setColumn("Bl_vatpc", 16);
    setColumn("Bl_ntotal", 500);
    // The 500 includes VAT, so it becomes 431.03 net and 68.97 VAT.
    Reports::VatEntry::ApplyAmounts(Reports::VatEntry::Typed::Net, true);
    dm->fbills.post();
    dm->BrowseMode = false;
    Core::TAcntKaed kaed;
    Reports::VatEntry::Save(kaed);
    const qint64 serial = current();
    dm->fbills.setFilter(QString());
    dm->OpenBillSerNo = serial;
    dm->DocType = 1;

    // Starts at -1 so that a report that never opened differs from one that lists no entries.
    int entries = -1;
    QDate shownDate;
    QPointer<QTimer> watch = whenModal<Tbillform>([&](Tbillform &bill) {
        // The report opens on top of the bill window, so its watch is armed inside the bill's
        // callback, before the button is clicked.
        QPointer<QTimer> report = whenModal<TRAcDaly>([&](TRAcDaly &journal) {
            entries = journal.Edit1->text().toInt();
            shownDate = journal.wwDBDateTimePicker1->dateValue();
            // Opened for one bill, the report has already run, and its run button is hidden.
            EXPECT_FALSE(journal.Button1->isVisible());
            journal.close();
        });
        bill.BShowKaed->click();
        delete report;
        bill.close();
    });
    Admin::openRegisteredWindow(s("Tbillform"), nullptr, 3);
    delete watch;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(shownDate, QDate(2026, 3, 1));
}
