#include "accounting/taccsearch.h"
#include "accounting/tchecklistf.h"
#include "accounting/tchk2bankf.h"
#include "accounting/tkistsandf.h"
#include "accounting/tsndfrm.h"
#include "accounting/voucherwindows.h"
#include "admin/menuwindows.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedasshown.h"
#include "tests/support/columnswhole.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "core/companyopening.h"
#include "core/reportoptions.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/report/report.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>

// The voucher window and the cheque register driven as a user drives them.
class VoucherWindowsTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(10, Cheques);
        setFixed(11, ChequesPayable);
        setFixed(1, Cash);
        dm->facmast.open();
        dm->TCurType.open();
    }

    template <class Window>
    Window *show(Window *window, int type)
    {
        dm->DocType = type;
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), key);
    }

    // Types into the focused cell of a grid: the first key opens the editor.
    void typeIntoGrid(Platform::DataGrid *grid, const QString &text)
    {
        QTest::keyClicks(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // A new payment voucher (F6) on the supplier, its header posted, the messages so far
    // forgotten.
    TSndfrm *newPaymentToSupplier()
    {
        auto *window = show(new TSndfrm, 58);
        m_messages.clear();
        press(Qt::Key_F6);
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_acno")).setValue(Supplier);
        bill.post();
        return window;
    }

    // A new payment voucher on the supplier (newPaymentToSupplier) at the rate 1, with cheque
    // 7001 of 75 typed into its grid as a person types it.
    TSndfrm *paymentWithATypedCheque()
    {
        auto *window = newPaymentToSupplier();
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_CurPrice")).setValue(1);
        bill.post();
        window->wwDBGrid1->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(window->wwDBGrid1->currentFieldName(), s("Ch_Num"));
        typeIntoGrid(window->wwDBGrid1, s("7001"));
        EXPECT_EQ(window->wwDBGrid1->currentFieldName(), s("Ch_Amnt1"));
        typeIntoGrid(window->wwDBGrid1, s("75"));
        return window;
    }

    // A new payment voucher on the supplier (newPaymentToSupplier) in the local currency, the
    // keyboard on its local cash.
    TSndfrm *localPaymentAtTheCash()
    {
        auto *window = newPaymentToSupplier();
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_cur")).setValue(1);
        bill.field(s("Bl_CurPrice")).setValue(1);
        bill.post();
        window->DBEdit12->setFocus();
        QApplication::processEvents();
        return window;
    }

    // A new instalment document (F6) of `amount` on the customer in three instalments, dated
    // 31 January 2026, its header posted.
    TKistSandF *newInstalments(double amount)
    {
        auto *window = show(new TKistSandF, 67);
        press(Qt::Key_F6);
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_date")).setValue(QDate(2026, 1, 31));
        bill.field(s("Bl_acno")).setValue(Customer);
        bill.field(s("Bl_vatam")).setValue(amount);
        bill.field(s("Bl_vatam2")).setValue(0);
        bill.field(s("Bl_Year")).setValue(3);
        bill.post();
        return window;
    }

    // The receipt of the posting example typed into the window's datasets: 100 in cash and a
    // cheque of each of `cheques`, numbered by its whole part.
    void typeReceipt(TSndfrm &window, const QList<double> &cheques = {50.0, 40.0})
    {
        press(Qt::Key_F6);
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_acno")).setValue(Customer);
        bill.field(s("Bl_CurPrice")).setValue(1);
        bill.field(s("Bl_vatam")).setValue(100);
        bill.field(s("Bl_AcNext")).setValue(Cash);
        bill.post();
        // Leaving the cash field fills its other currency and offers Save.
        window.DBEdit12->setFocus();
        QApplication::processEvents();
        window.DBEdit13->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(window.Bsave->isEnabled());
        for (double amount : cheques) {
            dm->Checks.append();
            dm->Checks.field(s("Ch_Num")).setValue(std::floor(amount));
            dm->Checks.field(s("Ch_Amnt1")).setValue(amount);
            dm->Checks.field(s("Ch_EsDate")).setValue(QDate(2026, 4, 1));
            dm->Checks.field(s("Ch_Note")).setValue(s("بنك القاهرة"));
            dm->Checks.post();
        }
        window.voucher().sumTotals();
    }

    // The receipt of typeReceipt, with its two cheques (of 50 and 40 unless `cheques` says),
    // saved; the cheques portfolio (fixed account row 10) is the account that holds them.
    void saveReceiptOfTwoCheques(const QList<double> &cheques = {50.0, 40.0})
    {
        auto *voucherWindow = show(new TSndfrm, 57);
        typeReceipt(*voucherWindow, cheques);
        press(Qt::Key_F8);
        voucherWindow->close();
        QApplication::processEvents();
        m_messages.clear();
        db().execute(s("UPDATE Accnts SET acno = :a WHERE no = 10"), {{s("a"), Cheques}});
    }

    // A new deposit (F6) in `window` from the portfolio into the bank, its cheques read.
    void startDepositToTheBank(TChk2BankF &window)
    {
        press(Qt::Key_F6);
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_AcNext")).setValue(Bank);
        bill.post();
        window.showCandidates();
    }
};

TEST_F(VoucherWindowsTest, TheMenuReachesTheVoucherWindowAndTheRegister)
{
    Accounting::registerVoucherWindows();
    EXPECT_TRUE(Admin::MenuWindows::contains(s("TSndfrm")));
    for (const char *window : {"TCheckListf", "TKistSandF", "TChk2BankF"})
        EXPECT_TRUE(Admin::MenuWindows::contains(s(window))) << window;
}

TEST_F(VoucherWindowsTest, AReceiptIsTypedSavedPrintedAndItsChequeCashedFromTheRegister)
{
    auto *window = show(new TSndfrm, 57);
    m_messages.clear();   // the fixed-account notice of a type without vouchers
    typeReceipt(*window);
    EXPECT_EQ(count("Fbills"), 0);
    TestSupport::screenshot(*window, "voucher-window-typing.png");
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    const qint64 voucher = current();
    expectLines(voucher, {{Cash, 1, 100}, {Customer, 2, 90}, {Customer, 2, 100}, {Cheques, 1, 90}});
    EXPECT_TRUE(window->BEdit->isEnabled());
    // The account's currency stands whole in a box of its own, not run on from its caption;
    // the totals of the two currencies read alike.
    auto *accountCurrency = window->findChild<QLabel *>(s("DBText5"));
    ASSERT_NE(accountCurrency, nullptr);
    EXPECT_EQ(accountCurrency->text(), s("عملة محلية"));
    EXPECT_NE(accountCurrency->frameShape(), QFrame::NoFrame);
    EXPECT_GE(accountCurrency->contentsRect().width(),
              accountCurrency->fontMetrics().horizontalAdvance(accountCurrency->text()));
    for (const char *total : {"DBEdit11", "DBEdit6", "LCash2"}) {
        SCOPED_TRACE(total);
        auto *shown = window->findChild<QLabel *>(s(total));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text().contains(QLatin1Char('.'))) << shown->text().toStdString();
    }
    TestSupport::screenshot(*window, "voucher-window.png");

    // Printed: an original with its amount in words, then a copy.
    Platform::Report report = window->voucher().printReport();
    Core::set_report_optn(report, dm1f->TGroupOptions);
    Platform::PreparedReport pages = report.prepare();
    const QString text = pages.text();
    EXPECT_TRUE(text.contains(s("أصــل"))) << text.toStdString();
    EXPECT_TRUE(text.contains(window->voucher().amountInWords())) << text.toStdString();
    EXPECT_FALSE(window->voucher().amountInWords().isEmpty());
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty()) {
        TFrmPreview preview;
        preview.setPreparedReport(std::move(pages));
        preview.resize(1100, 850);
        preview.show();
        preview.BPageWidth->click();
        QApplication::processEvents();
        preview.grab().save(QDir(folder).filePath(s("voucher-print.png")));
        preview.saveTo(QDir(folder).filePath(s("voucher-print.pdf")));
        dm->A5Paper = true;
        Platform::Report a5 = window->voucher().printReport();
        dm->A5Paper = false;
        Core::set_report_optn(a5, dm1f->TGroupOptions);
        preview.setPreparedReport(a5.prepare());
        preview.BOnePage->click();
        QApplication::processEvents();
        preview.grab().save(QDir(folder).filePath(s("voucher-print-a5.png")));
    }
    report.printed();
    EXPECT_EQ(value("SELECT Bl_flag FROM Fbills").toInt(), 1);
    Platform::Report copy = window->voucher().printReport();
    Core::set_report_optn(copy, dm1f->TGroupOptions);
    EXPECT_TRUE(copy.prepare().text().contains(s("صـورة")));
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(count("Fbills"), 1);

    auto *list = show(new TCheckListf, 57);
    list->setWindowTitle(s("تقرير الشيكات الواردة  "));
    ASSERT_EQ(list->list().recordCount(), 2);
    EXPECT_EQ(list->Edit10->text(), s("2"));
    EXPECT_EQ(list->DBEdit1->text(), s("90.00"));
    ASSERT_TRUE(list->list().locate(s("Ch_Amnt1"), 50));
    ASSERT_TRUE(list->BSarf->isEnabled());
    EXPECT_FALSE(list->Button1->isEnabled());
    // By keys: Tab from the list passes by the count and the sum to the first operation, whose
    // page takes the bank's account; Enter goes on to the date and to "موافق".
    list->wwDBGrid1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(TestSupport::focusPath(Qt::Key_Tab, 1), QStringList{s("BSarf")});
    TestSupport::pressKey(Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), list->Edit8) << TestSupport::focusName();
    TestSupport::typeKeys(QString::number(Bank) + s("\r"));
    ASSERT_TRUE(TestSupport::focusIsIn(list->DTPSarf)) << TestSupport::focusName();
    TestSupport::typeKeys(s("\r"));
    ASSERT_EQ(QApplication::focusWidget(), list->BGoAhead) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Space);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    const qint64 cheque = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Amnt1 = 50").toLongLong();
    EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toInt(),
              1);
    EXPECT_DOUBLE_EQ(balance(Bank), 50);
    EXPECT_EQ(list->list().field(s("Ch_SerNo")).asLongLong(), cheque);
    EXPECT_TRUE(list->Button1->isEnabled());
    EXPECT_FALSE(list->BSarf->isEnabled());
    TestSupport::screenshot(*list, "cheque-register.png");

    // Typing on the name column narrows the list by the name; Backspace shows all again.
    ASSERT_TRUE(list->wwDBGrid1->setCurrentField(s("Bl_name")));
    TestSupport::typeText(list->wwDBGrid1, s("زبو"));
    EXPECT_EQ(list->Edit11->text(), s("زبو"));
    EXPECT_EQ(list->list().recordCount(), 2);
    TestSupport::typeText(list->wwDBGrid1, s("x"));
    EXPECT_EQ(list->list().recordCount(), 0);
    QTest::keyClick(list->wwDBGrid1, Qt::Key_Backspace);
    EXPECT_TRUE(list->Edit11->text().isEmpty());
    EXPECT_EQ(list->list().recordCount(), 2);

    // The returned-only filter shows nothing; every state shows both again.
    list->CbCase->setCurrentIndex(3);
    EXPECT_EQ(list->list().recordCount(), 0);
    list->CbCase->setCurrentIndex(0);
    EXPECT_EQ(list->list().recordCount(), 2);

    ASSERT_TRUE(list->list().locate(s("Ch_SerNo"), cheque));
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    list->Button1->click();
    // The cancel is asked as a question (not as an error), No the default.
    ASSERT_FALSE(m_messages.shown().isEmpty());
    const Platform::MessageService::Message &asked = m_messages.shown().first();
    EXPECT_EQ(asked.text, s("إلغاء عمليات: الصرف/الإرجاع/التجيير/الايداع"));
    EXPECT_EQ(asked.title, s("تحذير"));
    EXPECT_EQ(asked.icon, Platform::MessageService::Icon::Question);
    EXPECT_EQ(asked.defaultAnswer, Platform::MessageService::Answer::No);
    EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toInt(),
              0);
    EXPECT_DOUBLE_EQ(balance(Bank), 0);
    expectBooksAgree();
    list->close();
}

// The cheques of a receipt or a payment and the bills of exchange show every column whole
// (the account's title on two lines, amounts of millions) when the window is made as small as
// it goes, and the window still fits the screen.
TEST_F(VoucherWindowsTest, TheChequesShowEveryColumnWhole)
{
    for (int type : {57, 58, 65}) {
        SCOPED_TRACE(type);
        auto *window = show(new TSndfrm, type);
        press(Qt::Key_F6);
        dm->Checks.append();
        dm->Checks.field(s("Ch_Num")).setValue(123456);
        dm->Checks.field(s("Ch_Amnt1")).setValue(1234567.5);
        dm->Checks.field(s("Ch_EsDate")).setValue(QDate(2026, 4, 1));
        dm->Checks.field(s("Ch_Bank")).setValue(Cheques);
        QApplication::processEvents();
        ASSERT_EQ(window->wwDBGrid1->model()->rowCount(), 1);
        TestSupport::expectWindowFits(*window, window->wwDBGrid1);
        TestSupport::expectColumnsWhole(*window, {window->wwDBGrid1});
        if (type == 57)
            TestSupport::screenshot(*window, "voucher-cheque-columns.png");
        dm->Checks.cancel();
        window->close();
        QApplication::processEvents();
    }
}

// The voucher keeps its size as its cheques come: the first typed into the grid (its row title
// shown), then enough for the grid to scroll and for two-digit row titles; and so does its least
// size.
TEST_F(VoucherWindowsTest, AVoucherKeepsItsSizeAsItsChequesCome)
{
    TSndfrm *window = newPaymentToSupplier();
    // As small as it goes, where a wider least size would widen it.
    window->resize(TestSupport::leastSize(*window));
    QApplication::processEvents();
    const QSize shown = window->size();
    const QSize least = TestSupport::leastSize(*window);
    Platform::Dataset &bill = dm->fbills;
    bill.edit();
    bill.field(s("Bl_CurPrice")).setValue(1);
    bill.post();
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    typeIntoGrid(window->wwDBGrid1, s("7001"));
    typeIntoGrid(window->wwDBGrid1, s("75"));
    QApplication::processEvents();
    ASSERT_EQ(window->wwDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(window->size(), shown) << "the first cheque";
    EXPECT_EQ(TestSupport::leastSize(*window), least) << "the first cheque";
    for (int cheque = 2; cheque <= 12; ++cheque) {
        dm->Checks.append();
        dm->Checks.field(s("Ch_Num")).setValue(7000 + cheque);
        dm->Checks.field(s("Ch_Amnt1")).setValue(10);
        dm->Checks.post();
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->size(), shown) << "twelve cheques";
    EXPECT_EQ(TestSupport::leastSize(*window), least) << "twelve cheques";
    window->close();
}

TEST_F(VoucherWindowsTest, ClosingOnANewVoucherWithoutAccountLeavesNothing)
{
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_pay, Bl_cur) "
                   "VALUES (58, 1, '2026-01-01', :a, 10, 1)"), {{s("a"), Supplier}});
    auto *window = show(new TSndfrm, 58);
    press(Qt::Key_F6);
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(messagesShown(), s("رقم الحساب غير مسجل سيتم إلغاء السند"));
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(Sndfrm, nullptr);
}

TEST_F(VoucherWindowsTest, AnInstalmentDocumentGetsItsScheduleOnEnteringTheGrid)
{
    auto *window = newInstalments(1000);
    Platform::Dataset &bill = dm->fbills;
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dm->Checks.recordCount(), 3);
    EXPECT_DOUBLE_EQ(bill.field(s("Bl_pay")).asFloat(), 1000);
    // The amounts in the two currencies read alike, in the header and in the totals.
    const struct { const char *local; const char *other; } pairs[] = {
        {"DBEdit2", "DBEdit3"}, {"DBEdit10", "DBEdit11"}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.other);
        const auto *local = window->findChild<QWidget *>(s(pair.local));
        const auto *other = window->findChild<QWidget *>(s(pair.other));
        ASSERT_TRUE(local && other);
        auto shown = [](const QWidget *box) {
            if (const auto *edit = qobject_cast<const QLineEdit *>(box))
                return edit->text();
            return qobject_cast<const QLabel *>(box)->text();
        };
        EXPECT_EQ(shown(local), s("1,000.00"));
        EXPECT_EQ(shown(other), s("0.00"));
    }
    TestSupport::screenshot(*window, "instalment-window.png");
    EXPECT_EQ(count("Checks"), 0);
    window->Bsave->click();
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(count("Checks"), 3);
    EXPECT_EQ(count("AcDaly"), 0);
    window->close();
}

// The two totals of an instalment document stand in boxes beside their captions, empty before
// the schedule is made and with the sums after it; the keyboard passes them by.
TEST_F(VoucherWindowsTest, TheInstalmentTotalsStandInBoxesBesideTheirCaptions)
{
    auto *window = newInstalments(1234567.5);
    window->resize(1280, 800);
    TestSupport::settle();
    const struct { const char *caption; const char *box; const char *sum; } totals[] = {
        {"مجموع عملة محلية", "DBEdit10", "1,234,567.50"}, {"مجموع عملة اجنبية", "DBEdit11", "0.00"}};
    const auto checkBoxes = [&](bool scheduled) {
        for (const auto &total : totals) {
            SCOPED_TRACE(total.box);
            const auto *box = window->findChild<QLineEdit *>(s(total.box));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(box->isReadOnly());
            EXPECT_FALSE(box->focusPolicy() & Qt::TabFocus);
            EXPECT_EQ(box->text(), scheduled ? s(total.sum) : QString());
            EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(s("1,234,567.50")));
            QLabel *caption = nullptr;
            for (QLabel *label : window->findChildren<QLabel *>())
                if (label->text() == s(total.caption))
                    caption = label;
            ASSERT_NE(caption, nullptr);
            // Beside its caption, to its left, on the same line.
            const QRect captionRect(caption->mapTo(window, QPoint()), caption->size());
            const QRect boxRect(box->mapTo(window, QPoint()), box->size());
            EXPECT_LE(boxRect.right(), captionRect.left());
            EXPECT_GE(boxRect.right(), captionRect.left() - 30);
            EXPECT_TRUE(boxRect.top() < captionRect.bottom() && captionRect.top() < boxRect.bottom());
        }
    };
    checkBoxes(false);
    window->wwDBGrid1->setFocus();
    TestSupport::settle();
    ASSERT_EQ(dm->Checks.recordCount(), 3);
    checkBoxes(true);
    TestSupport::screenshot(*window, "instalment-totals.png");
    window->close();
}

// Esc in an instalment's cell being typed writes the amount into its instalment, which is
// stored with the totals following it, and leaves the schedule for the notes, where the delete
// button is off; saving keeps the amount.
TEST_F(VoucherWindowsTest, EscInAnInstalmentBeingTypedStoresItAndGoesToTheNotes)
{
    auto *window = newInstalments(900);
    Platform::Dataset &bill = dm->fbills;
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    Platform::Dataset &instalments = dm->Checks;
    ASSERT_EQ(instalments.recordCount(), 3);
    instalments.first();
    EXPECT_DOUBLE_EQ(instalments.field(s("Ch_Amnt1")).asFloat(), 300);
    ASSERT_TRUE(window->wwDBGrid1->setCurrentField(s("Ch_Amnt1")));
    EXPECT_TRUE(window->Button1->isEnabled());
    QTest::keyClicks(window->wwDBGrid1, s("4"));
    ASSERT_NE(QApplication::focusWidget(), window->wwDBGrid1);
    QTest::keyClicks(QApplication::focusWidget(), s("00"));
    m_messages.clear();
    press(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBMemo1));
    EXPECT_FALSE(window->DBMemo1->isReadOnly());
    EXPECT_FALSE(window->Button1->isEnabled());
    EXPECT_EQ(instalments.state(), Platform::DatasetState::Browse);
    EXPECT_DOUBLE_EQ(instalments.field(s("Ch_Amnt1")).asFloat(), 400);
    EXPECT_DOUBLE_EQ(bill.field(s("Bl_pay")).asFloat(), 1000);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_DOUBLE_EQ(value("SELECT sum(Ch_Amnt1) FROM Checks").toDouble(), 1000);
    window->close();
}

// The notes close the typing of an instalment document and of a voucher: leaving them by Tab
// goes on to Save; Shift+Tab goes back to the box before them, and a click elsewhere keeps the
// focus where it went.
TEST_F(VoucherWindowsTest, LeavingTheNotesByTheKeyboardGoesToSave)
{
    const struct
    {
        const char *name;
        bool instalments;   // the instalment window, else the receipt voucher
        const char *leave;  // "Tab", "Backtab" or "click" (on the document's number)
        bool onSave;
    } cases[] = {
        {"instalments, Tab", true, "Tab", true},
        {"instalments, back", true, "Backtab", false},
        {"instalments, a click on the number", true, "click", false},
        {"voucher, Tab", false, "Tab", true},
        {"voucher, back", false, "Backtab", false},
        {"voucher, a click on the number", false, "click", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<Accounting::VoucherFrame> window;
        Platform::DataMemo *notes = nullptr;
        if (c.instalments) {
            auto *instalments = newInstalments(900);
            window = instalments;
            notes = instalments->DBMemo1;
            // Into the instalments (which builds them) and out of them by Esc to the notes.
            instalments->wwDBGrid1->setFocus();
            QApplication::processEvents();
            press(Qt::Key_Escape);
        } else {
            auto *voucher = show(new TSndfrm, 57);
            window = voucher;
            notes = voucher->DBMemo1;
            typeReceipt(*voucher);
            notes->setFocus();
        }
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(notes));
        ASSERT_TRUE(window->Bsave->isEnabled());
        m_messages.clear();   // the voucher's notice of its cash account at showing
        QTest::keyClicks(notes, s("first of three"));
        const QString leave = s(c.leave);
        if (leave == s("Tab"))
            QTest::keyClick(notes, Qt::Key_Tab);
        else if (leave == s("Backtab"))
            QTest::keyClick(notes, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::mouseClick(window->DBEdit1, Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget() == window->Bsave, c.onSave);
        if (leave == s("click")) {
            EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEdit1));
        } else if (leave == s("Backtab")) {
            EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget *>(notes));
        }
        EXPECT_EQ(dm->fbills.field(s("Bl_note")).asString(), s("first of three"));
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        m_messages.clear();
        window->close();
        QApplication::processEvents();
        m_messages.clear();
    }
}

// The deposit's lists are only read and ticked: Esc in them closes the window, a new deposit
// without cheques leaving nothing.
TEST_F(VoucherWindowsTest, EscInTheDepositsListsClosesIt)
{
    for (const char *list : {"wwDBGrid1", "wwDBGrid2"}) {
        SCOPED_TRACE(list);
        QPointer<TChk2BankF> window = show(new TChk2BankF, 111);
        press(Qt::Key_F6);
        dm->fbills.edit();
        dm->fbills.field(s("Bl_acno")).setValue(Cheques);
        dm->fbills.field(s("Bl_AcNext")).setValue(Bank);
        dm->fbills.post();
        window->findChild<QWidget *>(s(list))->setFocus();
        QApplication::processEvents();
        press(Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_EQ(count("Fbills"), 0);
    }
}

TEST_F(VoucherWindowsTest, ADepositTicksChequesAndSavesOneEntryEach)
{
    saveReceiptOfTwoCheques();
    auto *window = show(new TChk2BankF, 111);
    startDepositToTheBank(*window);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Cheques);
    ASSERT_EQ(window->candidates().recordCount(), 2);
    for (window->candidates().first(); !window->candidates().eof(); window->candidates().next())
        window->toggleCurrent();
    EXPECT_EQ(window->deposit().count(), 2);
    TestSupport::screenshot(*window, "deposit-window.png");
    window->Bsave->click();
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_note2 = 111").toInt(), 2);
    EXPECT_DOUBLE_EQ(balance(Bank), 90);
    EXPECT_EQ(window->candidates().recordCount(), 0);
    expectBooksAgree();
    window->close();
}

// The deposit window lists the cheques in the portfolio and those the deposit holds, each
// with eight rows and every column whole in sight at the size the window comes up with on the
// screen; the cheques just deposited are read in their list, not hidden under the buttons.
TEST_F(VoucherWindowsTest, TheDepositShowsEightRowsOfTheCheques)
{
    saveReceiptOfTwoCheques();
    dm->ScreenWidth = TestSupport::ScreenWidth;
    auto *window = show(new TChk2BankF, 111);
    TestSupport::expectWindowFits(*window, window->wwDBGrid1);
    EXPECT_GE(TestSupport::visibleRows(*window->wwDBGrid2), TestSupport::LeastGridRows);
    startDepositToTheBank(*window);
    for (window->candidates().first(); !window->candidates().eof(); window->candidates().next())
        window->toggleCurrent();
    // The count and the total are read beside their captions, on the right of their cells.
    for (QLabel *figure : {static_cast<QLabel *>(window->DBEdit2),
                           static_cast<QLabel *>(window->DbeTotal)}) {
        SCOPED_TRACE(figure->objectName().toStdString());
        ASSERT_FALSE(figure->text().isEmpty());
        const QImage image = figure->grab().toImage();
        const QColor paper = image.pixelColor(0, 0);
        int inkLeft = image.width();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height() && inkLeft == image.width(); ++y)
                if (image.pixelColor(x, y) != paper)
                    inkLeft = x;
        ASSERT_LT(inkLeft, image.width()) << "no figure drawn";
        EXPECT_GT(inkLeft, image.width() - figure->fontMetrics().horizontalAdvance(
                               figure->text()) - 12) << inkLeft << " of " << image.width();
    }
    window->Bsave->click();
    QApplication::processEvents();
    ASSERT_EQ(window->wwDBGrid2->model()->rowCount(), 2);
    const QRect rows = window->wwDBGrid2->viewport()->rect();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QRect cell = window->wwDBGrid2->visualRect(window->wwDBGrid2->model()->index(row, 0));
        EXPECT_TRUE(rows.contains(cell)) << cell.y() << " in " << rows.height();
    }
    TestSupport::expectWindowFits(*window, window->wwDBGrid2);
    window->close();
}

// A portfolio of more cheques than the list shows at once (its row numbers of four digits, its
// rows scrolled) keeps the deposit window within the screen with every column whole.
TEST_F(VoucherWindowsTest, ALongPortfolioKeepsTheDepositWithinTheScreen)
{
    saveReceiptOfTwoCheques();
    // The receipt's two cheques doubled nine times: 1,024 in the portfolio.
    for (int doubling = 0; doubling < 9; ++doubling)
        db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_EsDate, "
                       "Ch_Note, Ch_Bank, Ch_Bank2, Ch_Flag, Ch_Type) "
                       "SELECT Ch_BlSerNo, Ch_Num + 1000, Ch_Amnt1 + 1000, Ch_Amnt2, Ch_EsDate, "
                       "Ch_Note, Ch_Bank, Ch_Bank2, Ch_Flag, Ch_Type FROM Checks"));
    dm->ScreenWidth = TestSupport::ScreenWidth;
    auto *window = show(new TChk2BankF, 111);
    startDepositToTheBank(*window);
    QApplication::processEvents();
    ASSERT_EQ(window->candidates().recordCount(), 1024);
    TestSupport::expectWindowFits(*window, window->wwDBGrid1);
    EXPECT_GE(TestSupport::visibleRows(*window->wwDBGrid2), TestSupport::LeastGridRows);
    window->close();
    QApplication::processEvents();
}

TEST_F(VoucherWindowsTest, ClosingANewDepositWithoutChequesLeavesNothing)
{
    auto *window = show(new TChk2BankF, 111);
    press(Qt::Key_F6);
    dm->fbills.edit();
    dm->fbills.field(s("Bl_acno")).setValue(Cheques);
    dm->fbills.field(s("Bl_AcNext")).setValue(Bank);
    dm->fbills.post();
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(messagesShown(), s("لا توجد شيكات مسجلة"));
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_EQ(Chk2BankF, nullptr);
}

// A deposit typed as a person types it: its currency chosen in its own box, the currencies of
// its two accounts read beside their numbers, and the cheques' list not entered until both
// accounts are named (the keyboard goes back to the portfolio); its entries keep its currency.
TEST_F(VoucherWindowsTest, ADepositIsTypedInItsCurrencyOnceBothAccountsAreNamed)
{
    db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short, Cur_Frctn) "
                   "VALUES (2, 'دولار', 'USD', 2)"));
    dm->TCurType.close();
    dm->TCurType.open();
    saveReceiptOfTwoCheques();
    auto *window = show(new TChk2BankF, 111);
    press(Qt::Key_F6);
    auto *currency = window->findChild<Platform::DataLookupComboBox *>(s("DBLCurrency"));
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->currentText(), s("عملة محلية"));
    EXPECT_EQ(window->DBEAcNum->text(), s("1301"));   // the cheques received, proposed by New
    auto label = [window](const char *name) {
        const auto *shown = window->findChild<QLabel *>(s(name));
        return shown ? shown->text() : s("(none)");
    };
    EXPECT_EQ(label("DBText3"), s("عملة محلية"));

    currency->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(currency, Qt::Key_Down);
    EXPECT_EQ(currency->currentText(), s("دولار"));

    // Past the bank collection account while it is still empty (its search given up): the
    // cheques wait, the keyboard is back on the portfolio.
    window->DBeAcnext->setFocus(Qt::MouseFocusReason);
    TestSupport::whenModal<Taccsearch>([](Taccsearch &search) { search.BitBtn2->click(); });
    press(Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEAcNum));

    window->DBeAcnext->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(window->DBeAcnext, s("1401"));
    press(Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(label("DBText2"), s("البنك"));
    EXPECT_EQ(label("DBText4"), s("عملة محلية"));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->wwDBGrid1));
    ASSERT_EQ(window->candidates().recordCount(), 2);
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(window->DBEdit2->text(), s("2"));
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(value("SELECT group_concat(Dl_Cur) FROM AcDaly WHERE Dl_note2 = 111").toString(),
              s("2,2"));
    EXPECT_DOUBLE_EQ(balance(Bank), 90);
    window->close();
}

TEST_F(VoucherWindowsTest, ACashOnlyPaymentAndAChequeTypedIntoTheGrid)
{
    auto *window = paymentWithATypedCheque();
    Platform::Dataset &bill = dm->fbills;
    EXPECT_DOUBLE_EQ(bill.field(s("Bl_pay")).asFloat(), 75);
    EXPECT_TRUE(window->Bsave->isEnabled());
    // Esc leaves the lines for the notes (no discount account for payments here).
    press(Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBMemo1));
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(value("SELECT Ch_Num FROM Checks").toInt(), 7001);
    EXPECT_FALSE(value("SELECT Ch_EsDate FROM Checks").isNull());
    expectLines(current(), {{Supplier, 1, 75}, {ChequesPayable, 2, 75}});
    window->close();
}

// The cheque's bank is chosen from the company's banks: with none recorded yet, typing in its
// column says where banks are recorded instead of taking keys that would vanish.
TEST_F(VoucherWindowsTest, TheChequesBankSaysWhereBanksAreRecordedWhileThereAreNone)
{
    auto *window = paymentWithATypedCheque();
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        if (recorded) {
            db().execute(s("INSERT INTO WBANK (code, DESC11, Branch) VALUES (1, 'بنك القاهرة', "
                           "'الفرع الرئيسي')"));
            dm->WBANK.requery();
        }
        m_messages.clear();
        window->wwDBGrid1->setFocus();
        ASSERT_TRUE(window->wwDBGrid1->setCurrentField(s("WBankName")));
        // The bank's first letter once there is one (one no bank begins with is refused).
        TestSupport::typeKeys(recorded ? s("ب") : s("b"));
        auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget());
        EXPECT_EQ(list != nullptr, recorded);
        if (recorded) {
            EXPECT_TRUE(m_messages.shownTexts().isEmpty());
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            EXPECT_EQ(m_messages.shownTexts(), QStringList{TSndfrm::NoBanksMessage()});
            EXPECT_TRUE(TSndfrm::NoBanksMessage().contains(s("«البنوك و فروعها»")));
        }
    }
    window->close();
}

// Enter goes through the header row by row as it reads, and stops at the voucher's rate only
// where a rate is to be typed: for a foreign currency, not for the local one.
TEST_F(VoucherWindowsTest, EnterWalksTheHeaderAsItReadsAndStopsAtTheRateOnlyForAForeignCurrency)
{
    addCurrency(2, "دولار");
    dm->TCurType.requery();
    auto *window = newPaymentToSupplier();
    Platform::Dataset &bill = dm->fbills;
    const struct { int currency; QWidget *afterCurrency; } cases[] = {
        {1, window->DbeTaxno}, {2, window->DBEBlCurPrc}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        bill.edit();
        bill.field(s("Bl_cur")).setValue(c.currency);
        bill.post();
        window->DbeAdrs->setFocus();
        QApplication::processEvents();
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBLBoxCurn));
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.afterCurrency);
    }
    EXPECT_FALSE(window->DBEBlCurPrc->isReadOnly());
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    window->close();
}

// The instalment document's rate is typed only for a foreign currency, as the voucher's: Enter
// passes it by for the local one, and a rate typed for a foreign one is kept as that day's rate.
TEST_F(VoucherWindowsTest, TheInstalmentDocumentStopsAtTheRateOnlyForAForeignCurrency)
{
    addCurrency(2, "دولار");
    dm->TCurType.requery();
    auto *window = newInstalments(900);
    Platform::Dataset &bill = dm->fbills;
    const struct { int currency; QWidget *afterCurrency; } cases[] = {
        {1, window->DBEdit2}, {2, window->DBEBlCurPrc}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        bill.edit();
        bill.field(s("Bl_cur")).setValue(c.currency);
        bill.post();
        window->DBLBoxCurn->setFocus();
        QApplication::processEvents();
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.afterCurrency);
    }
    QTest::keyClicks(window->DBEBlCurPrc, s("1.5"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(bill.field(s("Bl_CurPrice")).asFloat(), 1.5);
    EXPECT_DOUBLE_EQ(value("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = 2 "
                           "AND date(Cur_Date) = '2026-01-31'").toDouble(), 1.5);
    window->close();
}

TEST_F(VoucherWindowsTest, AVoucherWrittenForABillShowsTheBillAndGivesItsListBack)
{
    dm->fbills.setFilter(s("bl_type=1"));
    auto *window = new TSndfrm;
    window->setTag(9);
    window->setProperty("BillAccount", s("1201"));
    window->setProperty("BillPayable", s("   150.000"));
    show(window, 57);
    EXPECT_TRUE(window->GroupBox1->isVisible());
    EXPECT_EQ(window->Edit2->text(), s("1201"));
    EXPECT_EQ(window->Edit3->text(), s("   150.000"));
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(dm->fbills.filter(), s("bl_type=1"));
}

// The project and the sales representative are offered only under their options of the type,
// show their names beside the numbers and are saved with the voucher.
TEST_F(VoucherWindowsTest, TheProjectAndTheSalesRepresentativeFollowTheTypesOptions)
{
    db().execute(s("UPDATE Counters SET ShowProject = 1, ShowSalesMan = 1 WHERE Counter_No = 57"));
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (3, 'مشروع الجسر')"));
    auto *window = show(new TSndfrm, 57);
    m_messages.clear();
    EXPECT_TRUE(window->ProjectPanel->isVisible());
    EXPECT_TRUE(window->GroupBox8->isVisible());
    typeReceipt(*window);
    Platform::Dataset &bill = dm->fbills;
    bill.edit();
    bill.field(s("Bl_Project")).setValue(3);
    bill.field(s("Bl_SaleMan")).setValue(Salesman);
    QApplication::processEvents();
    EXPECT_EQ(bill.field(s("ProjectName")).asString(), s("مشروع الجسر"));
    TestSupport::screenshot(*window, "voucher-project-salesman.png");
    EXPECT_EQ(bill.field(s("SalesManName")).asString(),
              db().scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"), {{s("a"), Salesman}})
                  .toString());
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(db().scalar(s("SELECT Bl_Project FROM Fbills WHERE Bl_SerNo = :n"),
                          {{s("n"), current()}}).toInt(), 3);
    EXPECT_EQ(db().scalar(s("SELECT Bl_SaleMan FROM Fbills WHERE Bl_SerNo = :n"),
                          {{s("n"), current()}}).toDouble(), Salesman);
    window->close();
    QApplication::processEvents();

    auto *payment = show(new TSndfrm, 58);
    EXPECT_FALSE(payment->ProjectPanel->isVisible());
    EXPECT_FALSE(payment->GroupBox8->isVisible());
    payment->close();
    QApplication::processEvents();
}

// A cash amount typed only in the other currency still stops at the cash box on Enter: the box,
// turned off while the local amount was passed empty and on again with the cash, filled with
// the company's cash account, is where the keyboard goes next, not past it into the cheques.
TEST_F(VoucherWindowsTest, EnterFromTheCashAmountsLandsOnTheCashBox)
{
    addCurrency(2, "دولار");
    dm->TCurType.requery();
    const struct
    {
        const char *name;
        QString local;
        QString other;
    } cases[] = {
        {"local cash", s("400"), {}},
        {"other-currency cash", {}, s("100")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *window = newPaymentToSupplier();
        Platform::Dataset &bill = dm->fbills;
        bill.edit();
        bill.field(s("Bl_cur")).setValue(2);
        bill.field(s("Bl_CurPrice")).setValue(4);
        bill.post();
        window->DBEdit12->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(window->DBEdit12, c.local);
        press(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEdit13));
        if (!c.other.isEmpty())
            QTest::keyClicks(window->DBEdit13, c.other);
        press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBeAcnext));
        EXPECT_GT(bill.field(s("Bl_AcNext")).asFloat(), 0);
        EXPECT_DOUBLE_EQ(bill.field(s("Bl_vatam")).asFloat(), 400);
        EXPECT_DOUBLE_EQ(bill.field(s("Bl_vatam2")).asFloat(), 100);
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        window->close();
        QApplication::processEvents();
    }
}

// With the voucher and its account both in the local currency there is no other-currency cash
// to type: its box is read-only once the cash is entered, Enter passes it by to the cash box and
// a click into it types nothing. The entry's number has its box beside its caption.
TEST_F(VoucherWindowsTest, TheOtherCurrencyCashIsNotTypedWhenBothCurrenciesAreLocal)
{
    auto *window = localPaymentAtTheCash();
    Platform::Dataset &bill = dm->fbills;
    QTest::keyClicks(window->DBEdit12, s("400"));
    EXPECT_TRUE(window->DBEdit13->isReadOnly());
    press(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBeAcnext));
    QTest::mouseClick(window->DBEdit13, Qt::LeftButton);
    QTest::keyClicks(window->DBEdit13, s("9"));
    EXPECT_NE(window->DBEdit13->text(), s("4009"));
    EXPECT_FALSE(window->DBEdit13->text().endsWith(QLatin1Char('9')));
    EXPECT_DOUBLE_EQ(bill.field(s("Bl_vatam")).asFloat(), 400);

    auto *entry = window->findChild<QLabel *>(s("DBText2"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_NE(entry->frameShape(), QFrame::NoFrame);
    EXPECT_GE(entry->width(), entry->fontMetrics().horizontalAdvance(s("000000")));
    window->close();
}

// The cheques are a grid a person fills: Enter on an empty cash amount passes the cash box,
// which takes no account without cash, into them, where Enter moves column to column and keeps
// the keyboard also with nothing typed (the cheque's number is asked for); only Esc leaves them,
// for the notes. A number typed next is the cheque's, not the voucher's notes.
TEST_F(VoucherWindowsTest, EnterKeepsTheKeyboardInTheChequesUntilEsc)
{
    auto *window = localPaymentAtTheCash();
    press(Qt::Key_Return);
    ASSERT_TRUE(TestSupport::focusIsIn(window->wwDBGrid1)) << TestSupport::focusName();
    EXPECT_EQ(window->wwDBGrid1->currentFieldName(), s("Ch_Num"));
    for (const char *typed : {"", "0"}) {
        SCOPED_TRACE(typed);
        m_messages.clear();
        TestSupport::typeKeys(s(typed) + s("\r"));
        EXPECT_EQ(messagesShown(), s("يجب ادخال رقم الشيك"));
        EXPECT_TRUE(TestSupport::focusIsIn(window->wwDBGrid1)) << TestSupport::focusName();
        EXPECT_EQ(window->wwDBGrid1->currentFieldName(), s("Ch_Num"));
    }
    m_messages.clear();
    TestSupport::typeKeys(s("1001\r75\r"));
    EXPECT_TRUE(TestSupport::focusIsIn(window->wwDBGrid1)) << TestSupport::focusName();
    EXPECT_NE(window->wwDBGrid1->currentFieldName(), s("Ch_Amnt1"));
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBMemo1));
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(value("SELECT Ch_Num FROM Checks").toInt(), 1001);
    EXPECT_DOUBLE_EQ(value("SELECT Ch_Amnt1 FROM Checks").toDouble(), 75);
    EXPECT_TRUE(value("SELECT Bl_note FROM Fbills WHERE Bl_SerNo = :n", {{s("n"), current()}})
                    .toString().isEmpty());
    window->close();
}

// F8 on a voucher of nothing (no cash, no cheque) says so and saves nothing, the keyboard on the
// cash to type the amount.
TEST_F(VoucherWindowsTest, AVoucherOfNothingIsNotSaved)
{
    auto *window = localPaymentAtTheCash();
    const qint64 serial = current();
    // Enter past the empty cash into the cheques, Esc out of them to the notes, F8.
    press(Qt::Key_Return);
    ASSERT_TRUE(TestSupport::focusIsIn(window->wwDBGrid1)) << TestSupport::focusName();
    press(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBMemo1));
    ASSERT_TRUE(window->Bsave->isEnabled());
    press(Qt::Key_F8);
    EXPECT_EQ(messagesShown(), TSndfrm::NothingToSaveMessage());
    EXPECT_TRUE(TSndfrm::NothingToSaveMessage().contains(s("«نقدا»")));
    EXPECT_TRUE(window->Bsave->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEdit12));
    EXPECT_EQ(value("SELECT ifnull(Bl_rcrd, 0) FROM Fbills WHERE Bl_SerNo = :n",
                    {{s("n"), serial}}).toInt(), 0);
    EXPECT_EQ(count("AcDaly"), 0);
    window->close();
}

// The taxpayer number is the account's: a number typed there that the account's card does not
// hold (an amount meant for the cash one box early) is asked about; No gives the box the
// account's number back and keeps the keyboard there, Yes keeps the number typed for this
// voucher.
TEST_F(VoucherWindowsTest, ATaxpayerNumberOtherThanTheAccountsIsAskedAbout)
{
    db().execute(s("UPDATE Facmast SET MS_TAXNO = '123456789' WHERE MS_NUM = :a"),
                 {{s("a"), Supplier}});
    using Answer = Platform::MessageService::Answer;
    const struct
    {
        const char *name;
        Answer answer;
        const char *kept;
    } cases[] = {
        {"No", Answer::No, "123456789"},
        {"Yes", Answer::Yes, "30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *window = newPaymentToSupplier();
        EXPECT_EQ(window->DbeTaxno->text(), s("123456789"));
        window->DbeTaxno->setFocus();
        QApplication::processEvents();
        // The account's own number passes without a word.
        press(Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget *>(window->DbeTaxno));
        EXPECT_TRUE(m_messages.shown().isEmpty()) << messagesShown().toStdString();
        window->DbeTaxno->setFocus();
        QApplication::processEvents();
        m_messages.queueAnswer(c.answer);
        window->DbeTaxno->selectAll();
        TestSupport::typeKeys(s("30\r"));
        ASSERT_EQ(m_messages.shown().size(), 1) << messagesShown().toStdString();
        EXPECT_TRUE(m_messages.shown().constFirst().isQuestion);
        EXPECT_TRUE(m_messages.lastText().contains(s("30")));
        EXPECT_TRUE(m_messages.lastText().contains(s("123456789")));
        EXPECT_EQ(dm->fbills.field(s("Bl_taxno")).asString(), s(c.kept));
        EXPECT_EQ(window->DbeTaxno->text(), s(c.kept));
        EXPECT_EQ(QApplication::focusWidget() == window->DbeTaxno, c.answer == Answer::No)
            << TestSupport::focusName();
        window->close();
        QApplication::processEvents();
        m_messages.clear();
    }
}

// A bank typed into the cheque's bank that the company has not recorded is refused, saying
// where banks are recorded; one it has is chosen by its first letters.
TEST_F(VoucherWindowsTest, AChequesBankNotRecordedIsRefusedSayingWhereBanksAreRecorded)
{
    db().execute(s("INSERT INTO WBANK (code, DESC11, Branch) VALUES (1, 'بنك القاهرة', "
                   "'الفرع الرئيسي')"));
    auto *window = paymentWithATypedCheque();
    dm->WBANK.requery();
    const struct
    {
        const char *typed;
        bool refused;
    } cases[] = {{"س", true}, {"ب", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        m_messages.clear();
        window->wwDBGrid1->setFocus();
        ASSERT_TRUE(window->wwDBGrid1->setCurrentField(s("WBankName")));
        TestSupport::typeKeys(s(c.typed));
        auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr) << TestSupport::focusName();
        EXPECT_EQ(m_messages.shownTexts().size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(m_messages.shownTexts().constFirst(), TSndfrm::BankNotRecordedMessage(s("س")));
            EXPECT_TRUE(m_messages.shownTexts().constFirst().contains(s("«البنوك و فروعها»")));
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            EXPECT_EQ(list->currentText(), s("بنك القاهرة"));
            const int row = window->wwDBGrid1->currentIndex().row();
            QTest::keyClick(list, Qt::Key_Return);
            QApplication::processEvents();
            const int column = window->wwDBGrid1->columnOfField(s("WBankName"));
            EXPECT_EQ(window->wwDBGrid1->model()->index(row, column).data().toString(),
                      s("بنك القاهرة"));
        }
    }
    window->close();
}

// In a company of one currency the cash box is in the local currency, whose rate takes no
// typing: Enter passes the rate's box by and a click into it types nothing.
TEST_F(VoucherWindowsTest, TheCashBoxsRateIsNotTypedForALocalCashBox)
{
    auto *window = localPaymentAtTheCash();
    Platform::Dataset &bill = dm->fbills;
    TestSupport::typeKeys(s("400\r"));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBeAcnext));
    EXPECT_EQ(bill.field(s("Bl_AcnCur")).asInt(), 1);
    TestSupport::typeKeys(s("\r"));
    EXPECT_TRUE(TestSupport::focusIsIn(window->wwDBGrid1)) << TestSupport::focusName();
    QTest::mouseClick(window->DBEAcnCurPrc, Qt::LeftButton);
    const QString rate = window->DBEAcnCurPrc->text();
    QTest::keyClicks(window->DBEAcnCurPrc, s("9"));
    EXPECT_EQ(window->DBEAcnCurPrc->text(), rate);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    window->close();
}

// A company's money in the lists of cheques: the amounts of the voucher's cheques, of the
// register, of the deposit's two lists and of the instalments, as the grid shows them.
struct ChequeAmountsCase
{
    int decimals;
    const char *thousand;     // 1000 as shown
    const char *fraction;     // 1137.25 as shown
};

void PrintTo(const ChequeAmountsCase &company, std::ostream *out)
{
    *out << company.decimals << " decimals";
}

class ChequeAmountsShown : public VoucherWindowsTest,
                           public ::testing::WithParamInterface<ChequeAmountsCase>
{
protected:
    // The texts a grid shows in the column of `field`, in the order of their texts.
    static std::string shown(const Platform::DataGrid &grid, const char *field)
    {
        QStringList texts;
        const int column = grid.columnOfField(s(field));
        EXPECT_GE(column, 0) << field;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            texts.append(grid.model()->index(row, column).data(Qt::DisplayRole).toString());
        texts.sort();
        return texts.join(s(" | ")).toStdString();
    }
};

// Grouped by thousands with the company's decimals always shown, as the totals beside them.
TEST_P(ChequeAmountsShown, InEveryListOfCheques)
{
    const ChequeAmountsCase &company = GetParam();
    dm->LocalDecimals = company.decimals;
    const std::string both = std::string(company.thousand) + " | " + company.fraction;

    auto *voucher = show(new TSndfrm, 57);
    m_messages.clear();   // the fixed-account notice of a type without vouchers
    typeReceipt(*voucher, {1137.25, 1000.0});
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(shown(*voucher->wwDBGrid1, "Ch_Amnt1"), both);
    voucher->close();
    QApplication::processEvents();
    m_messages.clear();
    db().execute(s("UPDATE Accnts SET acno = :a WHERE no = 10"), {{s("a"), Cheques}});

    auto *list = show(new TCheckListf, 57);
    EXPECT_EQ(shown(*list->wwDBGrid1, "Ch_Amnt1"), both);
    list->close();

    auto *deposit = show(new TChk2BankF, 111);
    startDepositToTheBank(*deposit);
    EXPECT_EQ(shown(*deposit->wwDBGrid1, "Ch_Amnt1"), both);
    for (deposit->candidates().first(); !deposit->candidates().eof();
         deposit->candidates().next())
        deposit->toggleCurrent();
    deposit->Bsave->click();
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(shown(*deposit->wwDBGrid2, "Ch_Amnt1"), both);
    deposit->close();
    QApplication::processEvents();

    auto *instalments = newInstalments(3 * 1137.25);
    instalments->wwDBGrid1->setFocus();
    QApplication::processEvents();
    const std::string each = company.fraction;
    EXPECT_EQ(shown(*instalments->wwDBGrid1, "Ch_Amnt1"), each + " | " + each + " | " + each);
    instalments->close();
}

// A receipt typed and saved in a company opened as the program opens it (its local currency of
// two decimals, or of three as a dinar firm's) prints its cash, its cheques and its totals as
// the window shows them, to the last decimal of the currency.
TEST_P(ChequeAmountsShown, TheReceiptPrintsItsAmountsAsTheWindowShowsThem)
{
    const ChequeAmountsCase &company = GetParam();
    db().execute(s("UPDATE CurTypes SET Cur_Frctn = :d WHERE Cur_Code = 1"),
                 {{s("d"), company.decimals}});
    Core::CompanyOpening::loadCompanyOptions(*dm1f, *dm);
    ASSERT_EQ(dm->LocalDecimals, company.decimals);
    dm->fbills.close();
    dm->Checks.close();

    auto *voucher = show(new TSndfrm, 57);
    m_messages.clear();   // the fixed-account notice of a type without vouchers
    typeReceipt(*voucher, {1137.25, 1000.0});
    press(Qt::Key_F8);
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_EQ(shown(*voucher->wwDBGrid1, "Ch_Amnt1"),
              std::string(company.thousand) + " | " + company.fraction);
    std::vector<TestSupport::ShownText> texts;
    for (const char *total : {"LCash1", "DBEdit7", "DBEdit10"}) {
        auto *label = voucher->findChild<QLabel *>(s(total));
        ASSERT_NE(label, nullptr) << total;
        texts.push_back({label->text(), label});
    }
    for (const char *cheque : {company.thousand, company.fraction})
        texts.push_back({s(cheque), voucher->wwDBGrid1});
    Platform::Report report = voucher->voucher().printReport();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    Core::set_report_optn(report, dm1f->TGroupOptions);
    TestSupport::expectPrintedAsShown(report.prepare().page(0), texts);
    voucher->close();
}

INSTANTIATE_TEST_SUITE_P(Companies, ChequeAmountsShown,
                         ::testing::Values(ChequeAmountsCase{2, "1,000.00", "1,137.25"},
                                           ChequeAmountsCase{3, "1,000.000", "1,137.250"}));

// A cash box in another currency needs its rate: leaving the rate at 0 says so and keeps the
// keyboard there; a rate typed lets it go on.
TEST_F(VoucherWindowsTest, AForeignCashBoxsRateLeftAtZeroIsAskedFor)
{
    addCurrency(2, "دولار");
    dm->TCurType.requery();
    addAccount(1102, "صندوق الدولار", 2);
    auto *window = localPaymentAtTheCash();
    Platform::Dataset &bill = dm->fbills;
    TestSupport::typeKeys(s("400\r"));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBeAcnext));
    window->DBeAcnext->selectAll();
    TestSupport::typeKeys(s("1102\r"));
    ASSERT_EQ(bill.field(s("Bl_AcnCur")).asInt(), 2) << messagesShown().toStdString();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEAcnCurPrc))
        << TestSupport::focusName();
    window->DBEAcnCurPrc->selectAll();
    TestSupport::typeKeys(s("0\r"));
    EXPECT_TRUE(messagesShown().contains(s("يجب إدخال سعر العملة للصندوق")))
        << messagesShown().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEAcnCurPrc))
        << TestSupport::focusName();
    m_messages.clear();
    window->DBEAcnCurPrc->selectAll();
    TestSupport::typeKeys(s("3.75\r"));
    EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget *>(window->DBEAcnCurPrc));
    EXPECT_DOUBLE_EQ(bill.field(s("Bl_AcnCurPrc")).asFloat(), 3.75);
    window->close();
}
