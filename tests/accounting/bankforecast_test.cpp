#include "journalfixture.h"

#include "accounting/tbankexpbalf.h"
#include "core/reportoptions.h"
#include "platform/clock.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/widgets/datadatepicker.h"
#include "tests/support/namewhole.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// The expected bank balance over a bank account 1101 (1,000.00 stored, 700 in dollars for the
// dollar account 1201) and cheques held at the collection account 2101.
class BankForecastTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        db().execute(s("UPDATE Facmast SET MS_LBAL = 1000 WHERE MS_NUM = 1101"));
        db().execute(s("UPDATE Facmast SET MS_LBAL = 900, MS_LBAL2 = 700 WHERE MS_NUM = 1201"));
    }

    // A cheque of a document of `type` (in `currency`), held at `holder`, due on `due`.
    void addCheque(int type, double number, double amount, const QDate &due, int flag = 0,
                   bool cancelled = false, int currency = 1, double holder = 2101)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_acno, Bl_cur, Deleted) "
                       "VALUES (:t, :n, 4101, :c, :x)"),
                     {{s("t"), type}, {s("n"), number}, {s("c"), currency}, {s("x"), cancelled}});
        db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_EsDate, "
                       "Ch_Bank2, Ch_Flag, Ch_Note) VALUES (last_insert_rowid(), :n, :a, :a2, "
                       ":d, :h, :f, 'شيك')"),
                     {{s("n"), number}, {s("a"), amount}, {s("a2"), amount / 2}, {s("d"), due},
                      {s("h"), holder}, {s("f"), flag}});
    }

    struct Row
    {
        QVariant debit, credit;
        double balance;
        double cheque;
    };
    std::vector<Row> rows(Accounting::BankForecast &forecast)
    {
        std::vector<Row> result;
        Platform::Dataset &d = forecast.rows();
        for (d.first(); !d.eof(); d.next())
            result.push_back({d.field(s("Debit")).value(), d.field(s("Credit")).value(),
                              d.field(s("Balance")).asFloat(), d.field(s("Bill")).asFloat()});
        return result;
    }
};

TEST_F(BankForecastTest, ChequesInDueOrderWithTheRunningBalance)
{
    const QDate first(2026, 5, 1);
    addCheque(57, 1, 300, first.addDays(4));                  // received on the 5th
    addCheque(58, 2, 500, first.addDays(2));                  // paid on the 3rd
    addCheque(57, 3, 999, first.addDays(1), 1);               // already cashed
    addCheque(57, 4, 999, first.addDays(1), 0, true);         // of a cancelled voucher
    addCheque(57, 5, 999, first.addDays(40));                 // due after the period
    addCheque(111, 6, 300, first.addDays(4));                 // a deposit's copy: no movement
    addCheque(57, 7, 999, first.addDays(1), 0, false, 1, 3101); // held elsewhere

    Accounting::BankForecast forecast(*dm);
    forecast.currentAccounts = {1101};
    forecast.chequeAccounts = {2101};
    forecast.from = first;
    forecast.to = QDate(2026, 5, 31);
    EXPECT_DOUBLE_EQ(forecast.startBalance(), 1000);
    const Accounting::BankForecast::Totals totals = forecast.run();
    EXPECT_DOUBLE_EQ(totals.received, 300);
    EXPECT_DOUBLE_EQ(totals.paid, 500);
    const auto listed = rows(forecast);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].debit.isNull());
    EXPECT_DOUBLE_EQ(listed[0].credit.toDouble(), 500);
    EXPECT_DOUBLE_EQ(listed[0].balance, 500);
    EXPECT_DOUBLE_EQ(listed[1].debit.toDouble(), 300);
    EXPECT_DOUBLE_EQ(listed[1].balance, 800);
    EXPECT_DOUBLE_EQ(dm->RepBal2, 800);
}

TEST_F(BankForecastTest, ForeignCurrencyCountsItsDocumentsInTheirAmounts)
{
    const QDate day(2026, 5, 3);
    addCheque(57, 1, 300, day, 0, false, 2);   // 150 in dollars
    addCheque(57, 2, 100, day, 0, false, 1);   // local document: left out
    Accounting::BankForecast forecast(*dm);
    forecast.currency = 2;
    forecast.currentAccounts = {1201};
    forecast.chequeAccounts = {2101};
    forecast.from = day;
    forecast.to = day;
    EXPECT_DOUBLE_EQ(forecast.startBalance(), 700);
    forecast.run();
    const auto listed = rows(forecast);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_DOUBLE_EQ(listed[0].balance, 850);

    // Currency 1 takes every document's local amount.
    forecast.currency = 1;
    forecast.currentAccounts = {1101};
    forecast.run();
    EXPECT_EQ(rows(forecast).size(), 2u);
    EXPECT_DOUBLE_EQ(rows(forecast).back().balance, 1400);
}

TEST_F(BankForecastTest, WindowRefusesAccountsAndPrints)
{
    addCheque(58, 9, 250, Platform::Clock::today());
    TBankExpBalF window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Dollars chosen: the local bank account is refused, the dollar account taken.
    window.CbCurrency->setCurrentIndex(1);
    emit window.CbCurrency->activated(1);
    window.EdCurrent->setText(s("1101"));
    window.currentAccountLeft();
    EXPECT_EQ(m_messages.lastText(), s("عملة الحساب لا تساوي نوع العملة المختاره"));
    window.EdCurrent->setText(s("999"));
    window.currentAccountLeft();
    EXPECT_EQ(m_messages.lastText(), s("رقم الحساب غير مسجل"));
    EXPECT_EQ(window.ListCurrent->count(), 0);
    window.CbCurrency->setCurrentIndex(0);
    emit window.CbCurrency->activated(0);
    window.EdCurrent->setText(s("1101"));
    window.currentAccountLeft();
    window.currentAccountLeft();
    EXPECT_EQ(window.EdStart->text(), s("1,000.00"));
    window.EdCheque->setText(s("2101"));
    window.chequeAccountLeft();
    EXPECT_EQ(window.ListCheque->count(), 1);
    window.BOkClick();
    EXPECT_EQ(window.EdPaid->text().trimmed(), s("250.00"));
    EXPECT_EQ(window.forecast().rows().field(s("AcName")).asString(), s("المبيعات"));
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(s("bank-balance.png")));

    Platform::Report report = Platform::Report::fromTemplate(s("BankExptPrint"));
    report.setDataset(s("BankExpBal"), &window.forecast().rows());
    for (const char *name : {"CurName", "begbal", "Wtot", "Stot", "bgdate", "endate"})
        report.setVariable(QString::fromLatin1(name), s("1"));
    Core::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report.prepare();
    EXPECT_TRUE(pages.text().contains(s("الرصيد النهائي المتوقع")));
    EXPECT_TRUE(pages.text().contains(s("750.00")));
    window.close();
}

// The cheque's account shows a name of the fifty letters its column holds whole, at the window's
// least size and on the whole screen.
TEST_F(BankForecastTest, TheListShowsAFiftyLetterNameWhole)
{
    const QString name = TestSupport::fiftyLetterName();
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM = 4101"), {{s("n"), name}});
    dm->facmast.requery();
    addCheque(58, 9, 250, Platform::Clock::today());
    TBankExpBalF window;
    TestSupport::showWindow(window);
    window.EdCurrent->setText(s("1101"));
    window.currentAccountLeft();
    window.currentAccountLeft();
    window.EdCheque->setText(s("2101"));
    window.chequeAccountLeft();
    window.BOkClick();
    TestSupport::expectNameWhole(window, window.wwDBGrid1, name);
    TestSupport::expectWindowFits(window, window.wwDBGrid1);
    TestSupport::screenshot(window, "bank-balance-long-name.png");
}

// Leaving an account box by the keyboard moves the focus as the list is built (back to the box
// for the next account, then on to the first date); a click on the last date instead leaves the
// focus there, the account typed still taken, and the date typed next reaches that box.
TEST_F(BankForecastTest, AClickOnADateKeepsTheFocusThere)
{
    struct Case
    {
        const char *name;
        const char *typed;   // into the collection box before leaving it
        bool byClick;        // left by a click on the last date, else by Tab
        int listed;          // collection accounts listed afterwards
        const char *focused; // the box with the focus afterwards
    };
    const Case cases[] = {
        {"an account, Tab", "2101", false, 1, "EdCheque"},
        {"an account, a click on the last date", "2101", true, 1, "DtTo"},
        {"empty after an account, Tab", "", false, 1, "DtFrom"},
        {"empty after an account, a click on the last date", "", true, 1, "DtTo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBankExpBalF window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.EdCurrent->setText(s("1101"));
        window.currentAccountLeft();
        window.currentAccountLeft();
        if (QString::fromLatin1(c.typed).isEmpty()) {
            window.EdCheque->setText(s("2101"));
            window.chequeAccountLeft();
        }
        window.EdCheque->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(window.EdCheque, QString::fromLatin1(c.typed));
        if (c.byClick) {
            QWidget *target = window.DtTo->focusProxy() ? window.DtTo->focusProxy() : window.DtTo;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        } else {
            QTest::keyClick(window.EdCheque, Qt::Key_Tab);
        }
        QApplication::processEvents();
        EXPECT_EQ(window.ListCheque->count(), c.listed);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QWidget *owner = focus;
        while (owner && owner->objectName().isEmpty())
            owner = owner->parentWidget();
        EXPECT_EQ(owner ? owner->objectName().toStdString() : std::string(), c.focused);
        if (c.byClick) {
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, s("20/01/2027"));
            QTest::keyClick(focus, Qt::Key_Tab);
            EXPECT_EQ(window.DtTo->dateValue(), QDate(2027, 1, 20));
            EXPECT_EQ(window.DtFrom->dateValue(), Platform::Clock::today());
        }
        window.close();
    }
}
