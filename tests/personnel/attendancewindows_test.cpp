#include "personnelfixture.h"

#include "personnel/attendancerules.h"
#include "personnel/personnelwindows.h"
#include "personnel/twdaw_hol_tran.h"
#include "personnel/twdawam.h"
#include "personnel/twdawam_mon.h"
#include "personnel/twmain.h"
#include "personnel/tworkrsrchf.h"

#include "admin/menuwindows.h"
#include "core/rateprompt.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datatimeedit.h"
#include "tests/core/businessfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using TestSupport::screenshot;
using TestSupport::whenModal;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void saveReport(const Platform::PreparedReport &pages, const char *file)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        Platform::ReportExporter::toImages(pages, QDir(folder).filePath(s(file)), "PNG", 100);
}

} // namespace

class AttendanceWindows : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        addLeaveType(1, "سنوية");
        addLeaveType(2, "عارضة");
        db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (3, 'المستودع')"));
        addEmployee(5, "سالم الأحمد");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 3, w_bg_hr = '08:00:00', "
                       "w_up_hr = '16:00:00' WHERE W_NUM = 5"));
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Twdawam *>(window) || qobject_cast<TWdawam_mon *>(window)
                || qobject_cast<TWmain *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Platform::setKeyboard(nullptr);
        PersonnelTest::TearDown();
    }

    template <class W>
    W &show()
    {
        auto *window = new W;
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // The month grid of employee 5 filled for April 2024 from its boxes; false when refused.
    bool fillApril(TWdawam_mon &window)
    {
        window.Edit1->setText(s("5"));
        if (!window.numberLeft())
            return false;
        window.wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 1));
        window.firstDayLeft();
        return window.fill();
    }

    // A new day typed as a person does: F6 puts the keyboard in the date, typed and left with
    // Enter, which goes on to the work place, Enter on to the employee number, typed and left
    // with Enter.
    void startDay(Twdawam &window, const QDate &date, const char *number)
    {
        TestSupport::pressKey(Qt::Key_F6);
        EXPECT_EQ(QApplication::focusWidget(), window.pdate1) << TestSupport::focusName();
        TestSupport::typeKeys(date.toString(s("ddMMyyyy")) + QLatin1Char('\r'));
        EXPECT_EQ(TestSupport::nearestName(QApplication::focusWidget()), s("DBLookupComboBox2"));
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.DBEdit2) << TestSupport::focusName();
        TestSupport::typeKeys(s(number) + QLatin1Char('\r'));
    }

    void addCurrency2()
    {
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Frctn) "
                       "VALUES (2, 'دولار', 2)"));
    }

    Platform::RecordingKeyboard keyboard;
};

TEST_F(AttendanceWindows, ReachableFromThePersonnelMainWindow)
{
    auto *main = new TWmain;
    Wmain = main;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    for (const char *entry : {"DailyAttendance", "MonthlyAttendance"})
        EXPECT_TRUE(main->action(s(entry))->isEnabled()) << entry;
    QString caption;
    whenModal<Twdawam>([&caption](Twdawam &window) {
        caption = window.windowTitle();
        window.close();
    });
    main->runEntry(s("DailyAttendance"));
    EXPECT_EQ(caption, s("تسجيل دوام الموظفين"));
    whenModal<TWdawam_mon>([&caption](TWdawam_mon &window) {
        caption = window.windowTitle();
        window.close();
    });
    main->runEntry(s("MonthlyAttendance"));
    EXPECT_EQ(caption, s("تسجيل الدوام الشهري للموظفين"));
    delete main;
}

TEST_F(AttendanceWindows, DailyWindowRecordsAndPrintsADay)
{
    Twdawam &window = show<Twdawam>();
    Platform::Dataset &days = workers->TWDAWAM;

    // An unknown number is refused and keeps the day, which Save does not write.
    window.BnewClick();
    window.pdate1->setDateValue(QDate(2024, 4, 2));
    window.DBEdit2->setText(s("77"));
    EXPECT_FALSE(window.numberLeft());
    EXPECT_EQ(m_messages.lastText(), s("الرقم غير مسجل"));
    EXPECT_EQ(days.state(), Platform::DatasetState::Insert);
    EXPECT_FALSE(window.findButton(s("Bsave"))->isEnabled());
    window.BsaveClick();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 0);

    window.DBEdit2->setText(s("5"));
    ASSERT_TRUE(window.numberLeft());
    days.field(s("WD_UPTMH")).setValue(QTime(17, 0));
    window.recompute();
    EXPECT_EQ(days.field(s("WD_OVTMHR")).asTime(), QTime(1, 0));
    window.BsaveClick();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_DATE = '2024-04-02' "
                      "AND WD_OVTMHR LIKE '%01:00:00'")), 1);
    screenshot(window, "twdawam.png");

    Platform::Report report = window.dayReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    for (const char *shown : {"سجل الدوام التفصيلي للموظف", "سالم الأحمد", "المستودع", "عملة محلية"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "frWDawam.png");

    // The same date and the same employee again: the employee is refused on that date before
    // anything is typed further.
    window.BnewClick();
    window.pdate1->setDateValue(QDate(2024, 4, 2));
    EXPECT_TRUE(window.dateLeft());
    window.DBEdit2->setText(s("5"));
    EXPECT_FALSE(window.numberLeft());
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
}

TEST_F(AttendanceWindows, ADayRefusedForItsDateIsSavedOnTheFreeDatePickedAfter)
{
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    startDay(window, QDate(2024, 4, 2), "5");
    ASSERT_EQ(m_messages.lastText(), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    ASSERT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_DATE = '2024-04-02'")),
              1);

    // The same date again: refused, the focus goes to the date.
    startDay(window, QDate(2024, 4, 2), "5");
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
    EXPECT_EQ(QApplication::focusWidget(), window.pdate1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5")), 1);

    // A free date picked and left: the day is accepted, computed and saved with F8.
    m_messages.clear();
    window.pdate1->setDate(QDate(2024, 4, 3));
    QTest::keyClick(window.pdate1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(TestSupport::nearestName(QApplication::focusWidget()), s("DBLookupComboBox2"));
    EXPECT_DOUBLE_EQ(workers->TWDAWAM.field(s("WD_RATBDY")).asFloat(), 100);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_DATE = :d"),
                    {{s("d"), QDate(2024, 4, 3)}}),
              1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5")), 2);

    // Leaving the accepted date unchanged checks nothing again.
    window.BeditClick();
    QTest::keyClick(window.pdate1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
}

TEST_F(AttendanceWindows, TheDaysPriceIsAskedForAForeignCurrencyEmployeeOnceADay)
{
    // The income-tax currency is foreign: it is the second currency of local employees' days.
    addCurrency2();
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    for (const qint64 number : {6, 7}) {
        addEmployee(number, "موظف بالدولار");
        db().execute(s("UPDATE WORKER SET w_curcode = 2, w_salary2 = 600 WHERE W_NUM = :n"),
                     {{s("n"), number}});
    }
    ScriptedRates rates;
    Core::RatePrompt *previous = Core::setRatePrompt(&rates);
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QDate date(2024, 4, 2);
    auto daysOf = [this, date](qint64 number) {
        return count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n AND WD_DATE = :d"),
                     {{s("n"), number}, {s("d"), date}});
    };

    // A local-currency employee's day needs no price.
    startDay(window, date, "5");
    EXPECT_EQ(rates.asked, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(daysOf(5), 1);

    // A dollar employee's day without a price given: its message, and the day is dropped.
    startDay(window, date, "6");
    EXPECT_EQ(rates.asked, 1);
    EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل سعر صرف العملة الأجنبية (أكبر من صفر)"));
    EXPECT_EQ(workers->TWDAWAM.state(), Platform::DatasetState::Browse);
    EXPECT_EQ(QApplication::focusWidget(), window.findButton(s("Bnew")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(daysOf(6), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());

    // Given once, the price serves every day of that date.
    Twdawam &again = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    rates.answer = 0.5;
    for (const qint64 number : {6, 7}) {
        SCOPED_TRACE(number);
        m_messages.clear();
        startDay(again, date, number == 6 ? "6" : "7");
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        EXPECT_EQ(daysOf(number), 1);
    }
    EXPECT_EQ(rates.asked, 2);
    // His daily wage of 100 $ at 0.5.
    EXPECT_DOUBLE_EQ(workers->TWDAWAM.field(s("WD_RATBDY2")).asFloat(), 100);
    EXPECT_DOUBLE_EQ(workers->TWDAWAM.field(s("WD_RATBDY")).asFloat(), 50);
    Core::setRatePrompt(previous);
}

// With a foreign second currency (the income tax's) whose price is stored for the first of the
// month only, a local-currency employee's day typed on a later day shows the month's price and
// keeps his second-currency figures at it, and his month in the month grid fills by keys with
// the price box left empty: the price is asked of employees paid in a foreign currency.
TEST_F(AttendanceWindows, DaysWithoutTheirOwnPriceTakeTheMonths)
{
    addCurrency2();
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                   "VALUES (2, '2024-04-01', '12:00:00', 4)"));
    Twdawam &day = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&day));
    startDay(day, QDate(2024, 4, 2), "5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(day.priceLabel->text(), s("سعر صرف العملة الثانية لهذا اليوم : 4.0000 دولار"));
    // His daily wage of 3000 / 30 at 4.
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_RATBDY2 FROM WDAWAM WHERE WD_NUM = 5 "
                                   "AND WD_DATE = '2024-04-02'")).toDouble(), 25);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    db().execute(s("DELETE FROM WDAWAM"));
    TWdawam_mon &month = show<TWdawam_mon>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&month));
    TestSupport::typeKeys(s("5\r"));
    month.wwDBDateTimePicker1->setDate(QDate(2024, 4, 1));   // as picked in the calendar
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, month.Edit3));
    EXPECT_EQ(month.Edit3->text(), QString());
    TestSupport::pressKey(Qt::Key_Return);
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(workers->Qwdawam_mon.recordCount(), 30);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_RATBDY2 = 25")), 30);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 1);
}

// The daily window by keys alone, as its boxes read: F6 puts the keyboard in the date, Enter
// goes on to the work place and the employee, who, accepted, sends it on to the day's price,
// and Enter reaches every box a day is typed in, and from the last allowance Save, which Enter
// presses. The date proposed is shown, and a second currency without a price that day says so
// and where prices are recorded, instead of a price of 0.
TEST_F(AttendanceWindows, TheDailyWindowIsWalkedByEnterAsItsBoxesRead)
{
    addCurrency2();
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TestSupport::pressKey(Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), window.pdate1) << TestSupport::focusName();
    EXPECT_EQ(window.pdate1->dateValue(), Platform::Clock::today());
    EXPECT_FALSE(window.findButton(s("Bsave"))->isEnabled());
    TestSupport::typeKeys(s("02042024\r"));
    auto *workPlace = window.findChild<QComboBox *>(s("DBLookupComboBox2"));
    ASSERT_EQ(QApplication::focusWidget(), workPlace) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Down);   // the first work place
    TestSupport::pressKey(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), window.DBEdit2) << TestSupport::focusName();
    TestSupport::typeKeys(s("5\r"));
    ASSERT_EQ(QApplication::focusWidget(), window.DBEdit39) << TestSupport::focusName();
    EXPECT_TRUE(window.findButton(s("Bsave"))->isEnabled());
    EXPECT_EQ(workPlace->currentText(), s("المستودع"));
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(window.priceLabel->text(),
              s("سعر صرف العملة الثانية لهذا اليوم : غير مسجل لـدولار، يسجل في أدوات ← أسعار العملات"));

    const QStringList path = TestSupport::focusPath(Qt::Key_Return, 10);
    EXPECT_EQ(path, QStringList({s("wwDBDateTimePicker1"), s("wwDBDateTimePicker2"),
                                 s("wwDBDateTimePicker3"), s("wwDBDateTimePicker6"),
                                 s("DBEdit15"), s("DBEdit10"), s("DBCheckBox1"), s("DBEdit24"),
                                 s("DBEdit23"), s("Bsave")}));
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_DATE = '2024-04-02' "
                      "AND WD_WRKPL = 3")),
              1);
    EXPECT_EQ(QApplication::focusWidget(), window.findButton(s("Bnew")));

    // A day without working times: the leave type is reached by Enter too.
    TestSupport::pressKey(Qt::Key_F6);
    TestSupport::typeKeys(s("03042024\r\r5\r"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window.wwDBDateTimePicker1, 3))
        << TestSupport::focusName();
    TestSupport::typeKeys(s("00:00\r00:00\r"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window.DBLookupComboBox1, 6))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Down);   // the first leave type
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 5 "
                      "AND WH_BGDT = '2024-04-03' AND WH_UPDT = '2024-04-03'")),
              1);

    // F8 with the employee typed but not yet left saves nothing: Save waits for his checks,
    // which leaving him runs.
    TestSupport::pressKey(Qt::Key_F6);
    TestSupport::typeKeys(s("02042024\r\r5"));
    m_messages.clear();
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(workers->TWDAWAM.state(), Platform::DatasetState::Insert);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5")), 2);
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
    EXPECT_EQ(QApplication::focusWidget(), window.pdate1) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5")), 2);
}

// A day typed as a person types it on the shown window: F6 (the keyboard in the date), the date
// typed, Enter, the work place chosen by keys, Enter, the employee number typed, Enter: the
// employee accepted sends the keyboard to the day's price when he is paid in the local currency
// (a price typed there is kept as the day's), to the start time when he is paid in a foreign
// one; the hours are typed by Enter and F8 saves the day with every value typed.
TEST_F(AttendanceWindows, ADayIsTypedDateWorkPlaceEmployeeThenHours)
{
    addCurrency2();
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                   "VALUES (2, '2026-12-13', '12:00:00', 4)"));
    addEmployee(6, "موظف بالدولار");
    db().execute(s("UPDATE WORKER SET W_WRKPL = 3, w_curcode = 2, w_salary = 3100 "
                   "WHERE W_NUM = 6"));
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *workPlace = window.findChild<QComboBox *>(s("DBLookupComboBox2"));
    ASSERT_NE(workPlace, nullptr);

    const struct
    {
        const char *who;
        const char *number;
        QWidget *landing;     // where the keyboard goes once he is accepted
        const char *price;    // typed into the price box there, or nothing
    } cases[] = {
        {"paid in the local currency", "5", window.DBEdit39, "4.5"},
        {"paid in a foreign currency", "6", window.wwDBDateTimePicker1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        m_messages.clear();
        TestSupport::pressKey(Qt::Key_F6);
        ASSERT_EQ(QApplication::focusWidget(), window.pdate1) << TestSupport::focusName();
        EXPECT_FALSE(window.findButton(s("Bsave"))->isEnabled());
        TestSupport::typeKeys(s("13122026\r"));
        ASSERT_EQ(QApplication::focusWidget(), workPlace) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Down);   // the first work place, the store
        EXPECT_EQ(workPlace->currentText(), s("المستودع"));
        TestSupport::pressKey(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), window.DBEdit2) << TestSupport::focusName();
        EXPECT_FALSE(window.findButton(s("Bsave"))->isEnabled());
        TestSupport::typeKeys(s(c.number) + QLatin1Char('\r'));
        ASSERT_EQ(QApplication::focusWidget(), c.landing) << TestSupport::focusName();
        EXPECT_TRUE(window.findButton(s("Bsave"))->isEnabled());
        if (c.price) {
            EXPECT_EQ(window.DBEdit39->text(), s("4"));
            TestSupport::typeKeys(s(c.price) + QLatin1Char('\r'));
            ASSERT_EQ(QApplication::focusWidget(), window.wwDBDateTimePicker1)
                << TestSupport::focusName();
        }
        TestSupport::typeKeys(s("07:30\r16:45\r00:30\r"));
        TestSupport::pressKey(Qt::Key_F8);
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n AND WD_DATE = :d "
                          "AND WD_WRKPL = 3 AND WD_BGTMH LIKE '%07:30:00' "
                          "AND WD_UPTMH LIKE '%16:45:00' AND WD_RESTHR LIKE '%00:30:00'"),
                        {{s("n"), s(c.number)}, {s("d"), QDate(2026, 12, 13)}}),
                  1);
    }
    // The price typed for the local employee's day is the day's price, at 12:00.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice WHERE Cur_Code = 2 AND Cur_Price = 4.5 "
                      "AND Cur_Date LIKE '2026-12-13%' AND Cur_time LIKE '%12:00:00'")),
              1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 1);
    // The foreign employee's daily wage of 3100 / 31 $ at that price.
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_RATBDY2 FROM WDAWAM WHERE WD_NUM = 6")).toDouble(),
                     100);
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_RATBDY FROM WDAWAM WHERE WD_NUM = 6")).toDouble(),
                     450);
}

// Left empty, the number opens the employee search of the day's work place, chosen before it.
TEST_F(AttendanceWindows, TheEmptyNumberSearchesTheDaysWorkPlace)
{
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TestSupport::pressKey(Qt::Key_F6);
    TestSupport::typeKeys(s("13122026\r"));
    TestSupport::pressKey(Qt::Key_Down);   // the store
    TestSupport::pressKey(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), window.DBEdit2) << TestSupport::focusName();
    int searched = 0;
    int place = -1;
    TestSupport::whenModal<TWorkrSrchF>([&](TWorkrSrchF &search) {
        ++searched;
        place = search.WorkPlaceNo;
        search.BitBtn1->click();   // the one employee of the store
    });
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(searched, 1);
    EXPECT_EQ(place, 3);
    EXPECT_EQ(window.DBEdit2->text(), s("5"));
    EXPECT_TRUE(window.findButton(s("Bsave"))->isEnabled());
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_DATE = :d"),
                    {{s("d"), QDate(2026, 12, 13)}}),
              1);
}

// The employee's checks on the date typed before him, in their order, each refusal with its
// message and the keyboard where it sends it; Save stays off and F8 writes nothing.
TEST_F(AttendanceWindows, TheEmployeeTypedIsRefusedByEachCheckInTurn)
{
    addEmployee(8, "موظف جديد", 1, QDate(2026, 12, 14));
    addEmployee(9, "موظف موقوف", 2);
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                   "VALUES (5, 1, '2026-12-12', '2026-12-14', 3)"));
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH) "
                   "VALUES (5, '2026-12-10', '08:00:00', '16:00:00')"));
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget *const newButton = window.findButton(s("Bnew"));

    const struct
    {
        const char *check;
        const char *date;
        const char *number;
        QString message;
        QWidget *focus;
        bool dayKept;   // the new day is still being typed (else it is dropped)
    } cases[] = {
        {"unknown number", "13122026", "77", s("الرقم غير مسجل"), window.DBEdit2, true},
        {"before the hire date", "13122026", "8",
         Personnel::AttendanceRules::hireDateMessage(QDate(2026, 12, 14), 8), newButton, false},
        {"stopped, not re-activated", "13122026", "9",
         s("هذا الموظف موقف عن العمل هل تريد تفعيله ؟"), newButton, false},
        {"inside a leave", "13122026", "5",
         s("التاريخ المدخل للدوام مسجل سابقاً في الاجازات و لايمكن حفظه الآن"), newButton, false},
        {"first day of a leave", "12122026", "5",
         s("التاريخ المدخل للدوام مسجل سابقاً في الاجازات و لايمكن حفظه الآن"), newButton, false},
        {"a second day on the date", "10122026", "5", s("تكرار .. الرقم مسجل"), window.pdate1,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.check);
        m_messages.clear();   // the stopped employee's question answered by its default, No
        TestSupport::pressKey(Qt::Key_F6);
        TestSupport::typeKeys(s(c.date) + s("\r\r") + s(c.number) + QLatin1Char('\r'));
        EXPECT_EQ(m_messages.shownTexts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << TestSupport::focusName();
        EXPECT_EQ(workers->TWDAWAM.isEditing(), c.dayKept);
        EXPECT_FALSE(window.findButton(s("Bsave"))->isEnabled());
        TestSupport::pressKey(Qt::Key_F8);
        if (workers->TWDAWAM.isEditing())
            window.BsaveClick();   // the routine itself, as a key bound to it would run it
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 1);
        if (workers->TWDAWAM.isEditing())
            window.BcancelClick();
    }
}

namespace {

// The rate prompt as a window of its own, shown modally over the daily window and left by Esc
// as a person leaves it: the keyboard and the focus move as with the program's prompt.
class EscapedRatePrompt : public Core::RatePrompt
{
public:
    int shown = 0;
    std::optional<double> askRate(int, const QDate &) override
    {
        Platform::FormWindow prompt(QApplication::activeWindow());
        prompt.setWindowTitle(QString::fromUtf8("اسعار العملات"));
        auto *price = new QLineEdit(&prompt);
        price->setFocus();
        QPointer<QTimer> watch = TestSupport::escapeModal<Platform::FormWindow>(&shown);
        prompt.exec();
        delete watch.data();
        return std::nullopt;
    }
};

} // namespace

// One Esc leaves the day's rate prompt: the day is dropped, and the prompt does not come back
// while the keyboard goes on, whichever way the person takes.
TEST_F(AttendanceWindows, OneEscLeavesTheRatePromptOfADay)
{
    addCurrency2();
    addEmployee(6, "موظف بالدولار");
    db().execute(s("UPDATE WORKER SET w_curcode = 2, w_salary2 = 600 WHERE W_NUM = 6"));
    EscapedRatePrompt prompt;
    Core::RatePrompt *previous = Core::setRatePrompt(&prompt);
    Twdawam &window = show<Twdawam>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Way
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Way ways[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                        {"Tab", Qt::Key_Tab, Qt::NoModifier},
                        {"Shift+Tab back to the work place", Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        prompt.shown = 0;
        TestSupport::pressKey(Qt::Key_F6);
        TestSupport::typeKeys(s("02042024\r\r"));
        EXPECT_EQ(prompt.shown, 0);
        TestSupport::typeKeys(s("6"));
        TestSupport::pressKey(way.key, way.modifiers);
        EXPECT_EQ(prompt.shown, 1);
        EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل سعر صرف العملة الأجنبية (أكبر من صفر)"));
        EXPECT_EQ(workers->TWDAWAM.state(), Platform::DatasetState::Browse);
        EXPECT_EQ(QApplication::focusWidget(), window.findButton(s("Bnew")))
            << TestSupport::focusName();
        // The keys that follow reach the window, and ask nothing more.
        TestSupport::pressKey(Qt::Key_Tab);
        TestSupport::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(prompt.shown, 1);
    }
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 0);
    Core::setRatePrompt(previous);
}

// The month grid by keys alone: Enter from the number to the factors and the price (1 for an
// employee without a foreign currency), on to "موافق", which fills the month and puts the
// keyboard in the grid; Tab leaves the grid for the buttons, and Esc closes the window from the
// grid (in a cell being typed the first Esc drops what was typed there).
TEST_F(AttendanceWindows, TheMonthGridIsWalkedByKeys)
{
    TWdawam_mon &window = show<TWdawam_mon>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.Edit1) << TestSupport::focusName();
    EXPECT_EQ(window.Edit3->text(), s("1"));
    TestSupport::typeKeys(s("5\r"));
    ASSERT_EQ(QApplication::focusWidget(), window.wwDBDateTimePicker1) << TestSupport::focusName();
    EXPECT_EQ(window.Edit2->text(), s("سالم الأحمد"));
    window.wwDBDateTimePicker1->setDate(QDate(2024, 4, 1));   // as picked in the calendar
    EXPECT_EQ(TestSupport::focusPath(Qt::Key_Return, 5),
              QStringList({s("wwDBDateTimePicker2"), s("Edit5"), s("Edit4"), s("Edit3"),
                           s("BitBtn1")}));
    EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2024, 4, 30));
    EXPECT_EQ(window.Edit3->text(), s("1"));
    TestSupport::pressKey(Qt::Key_Return);
    ASSERT_EQ(workers->Qwdawam_mon.recordCount(), 30);
    ASSERT_TRUE(TestSupport::focusIsIn(window.DBGrid1)) << TestSupport::focusName();

    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_FALSE(TestSupport::focusIsIn(window.DBGrid1)) << TestSupport::focusName();
    EXPECT_TRUE(qobject_cast<QPushButton *>(QApplication::focusWidget()))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(TestSupport::focusIsIn(window.DBGrid1)) << TestSupport::focusName();

    // A time typed and dropped with Esc; the second Esc closes the window.
    Platform::DataGrid &grid = *window.DBGrid1;
    grid.setCurrentIndex(grid.model()->index(1, grid.columnOfField(s("WD_UPTMH"))));
    TestSupport::typeKeys(s("1"));
    ASSERT_NE(QApplication::focusWidget(), &grid) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(TestSupport::focusIsIn(window.DBGrid1)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_UPTMH LIKE '%16:00:00'")), 30);
}

// The month grid shows only the days of the employee and the month in its boxes: another
// employee's number or another month typed after a fill empties it (its day buttons off) until
// "موافق" fills the new one, which then shows that employee's month alone.
TEST_F(AttendanceWindows, TheMonthGridFollowsTheEmployeeAndTheMonthTyped)
{
    addEmployee(6, "هاني يوسف");
    db().execute(s("UPDATE WORKER SET w_bg_hr = '08:00:00', w_up_hr = '16:00:00' "
                   "WHERE W_NUM = 6"));
    const struct
    {
        const char *what;
        std::function<void(TWdawam_mon &)> change;
        qint64 employee;
        int days;
    } changes[] = {
        {"another employee",
         [](TWdawam_mon &window) {
             window.Edit1->setFocus(Qt::MouseFocusReason);
             window.Edit1->selectAll();
             TestSupport::typeKeys(s("6\r"));
         },
         6, 30},
        {"another month",
         [](TWdawam_mon &window) {
             window.wwDBDateTimePicker1->setFocus(Qt::MouseFocusReason);
             window.wwDBDateTimePicker1->setDate(QDate(2024, 5, 1));   // as picked
             TestSupport::pressKey(Qt::Key_Return);
         },
         5, 31},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        QPointer<TWdawam_mon> window = &show<TWdawam_mon>();
        ASSERT_TRUE(fillApril(*window));
        ASSERT_EQ(workers->Qwdawam_mon.recordCount(), 30);
        change.change(*window);
        EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
        for (const char *button : {"BitBtn3", "BitBtn4", "BitBtn5"})
            EXPECT_FALSE(window->findChild<QPushButton *>(s(button))->isEnabled()) << button;
        auto *fillButton = window->findChild<QPushButton *>(s("BitBtn1"));
        ASSERT_TRUE(fillButton->isEnabled());
        fillButton->setFocus(Qt::TabFocusReason);
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(window->DBGrid1->model()->rowCount(), change.days);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n"),
                        {{s("n"), change.employee}}),
                  change.employee == 5 ? 30 + change.days : change.days);
        Platform::Dataset &days = workers->Qwdawam_mon;
        for (days.first(); !days.eof(); days.next())
            ASSERT_EQ(days.field(s("WD_NUM")).asLongLong(), change.employee);
        delete window.data();
        db().execute(s("DELETE FROM WDAWAM"));
    }
}

// The month grid for one employee after another, each reached as a person reaches him (typed,
// or picked in the search the number left empty by Enter opens): Enter goes on to "موافق" for
// each in turn, which fills that employee's month.
TEST_F(AttendanceWindows, EnterReachesOkForEachEmployeeInTurn)
{
    addEmployee(6, "هاني يوسف");
    db().execute(s("UPDATE WORKER SET w_bg_hr = '08:00:00', w_up_hr = '16:00:00' "
                   "WHERE W_NUM = 6"));
    TWdawam_mon &window = show<TWdawam_mon>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        const char *way;
        bool picked;
        qint64 employee;
    } employees[] = {{"typed", false, 5}, {"picked in the search", true, 6}};
    for (const auto &employee : employees) {
        SCOPED_TRACE(employee.way);
        window.Edit1->setFocus(Qt::MouseFocusReason);   // as clicked
        TestSupport::settle();
        window.Edit1->selectAll();
        if (employee.picked) {
            TestSupport::pressKey(Qt::Key_Delete);
            TestSupport::whenModal<TWorkrSrchF>([](TWorkrSrchF &search) {
                search.QWorkrSrch.last();   // the employee after the one just filled
                search.BitBtn1->click();
            });
            TestSupport::pressKey(Qt::Key_Return);
        } else {
            TestSupport::typeKeys(QString::number(employee.employee) + QLatin1Char('\r'));
        }
        ASSERT_EQ(window.Edit1->text(), QString::number(employee.employee));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window.findButton(s("BitBtn1")),
                                                   6))
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_GT(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n"),
                        {{s("n"), employee.employee}}),
                  0);
        EXPECT_TRUE(TestSupport::focusIsIn(window.DBGrid1)) << TestSupport::focusName();
    }
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
}

// A day of the month grid typed from 0:00 to 0:00 is offered as leave for that day, whichever
// key saves it, and Yes records the leave of the type chosen in the absence dialog by keys; the
// next day stays as it was.
TEST_F(AttendanceWindows, AZeroDayTypedInTheMonthGridIsOfferedAsLeave)
{
    TWdawam_mon &window = show<TWdawam_mon>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(fillApril(window));
    Platform::Dataset &month = workers->Qwdawam_mon;
    Platform::DataGrid &grid = *window.DBGrid1;
    int dialogs = 0;
    QString dialogDate;
    window.openAbsenceDialog = [&](TWdawam_mon &shown) {
        ++dialogs;
        dialogDate = shown.month().field(s("WD_DATE")).asDate().toString(Qt::ISODate);
        return false;
    };

    struct Case
    {
        const char *how;
        int row;
        QList<Qt::Key> after;   // the keys after the end time is typed and left with Enter
    };
    const Case cases[] = {
        {"Down", 2, {Qt::Key_Down}},
        {"Enter to the end of the row and on", 5, {}},
        {"Tab out of the grid", 8, {Qt::Key_Tab}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        m_messages.clear();
        dialogs = 0;
        grid.setFocus();
        month.setRecNo(c.row + 1);
        grid.setCurrentIndex(grid.model()->index(c.row, grid.columnOfField(s("WD_BGTMH"))));
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::typeKeys(s("00:00\r00:00\r"));
        for (const Qt::Key key : c.after)
            TestSupport::pressKey(key);
        EXPECT_EQ(m_messages.shownTexts(),
                  QStringList{s("هذا اليوم لا يوجد به دوام لذا سينقل إلى الى الإجازة")});
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(dialogDate, QDate(2024, 4, c.row + 1).toString(Qt::ISODate));
        const QString day = QDate(2024, 4, c.row + 1).toString(Qt::ISODate);
        if (month.isEditing())
            month.post();
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_DATE = :d "
                          "AND WD_BGTMH LIKE '%00:00:00' AND WD_UPTMH LIKE '%00:00:00'"),
                        {{s("d"), day}}),
                  1);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_DATE = :d "
                          "AND WD_UPTMH LIKE '%16:00:00'"),
                        {{s("d"), QDate(2024, 4, c.row + 2).toString(Qt::ISODate)}}),
                  1);
    }

    // Yes in the absence dialog itself, chosen by keys: the day becomes a one-day leave.
    window.openAbsenceDialog = [](TWdawam_mon &shown) {
        Twdaw_hol_tran dialog(shown.month(), &shown);
        TestSupport::whenModal<Twdaw_hol_tran>([](Twdaw_hol_tran &open) {
            EXPECT_TRUE(TestSupport::waitForKeyboardIn(&open)) << TestSupport::focusName();
            TestSupport::pressKey(Qt::Key_Down);     // the first leave type
            TestSupport::pressKey(Qt::Key_Return);   // on to "تسجيل"
            TestSupport::pressKey(Qt::Key_Return);
            if (open.isVisible())
                open.reject();
        });
        return dialog.exec() == QDialog::Accepted;
    };
    m_messages.clear();
    grid.setFocus();
    month.setRecNo(12);
    grid.setCurrentIndex(grid.model()->index(11, grid.columnOfField(s("WD_BGTMH"))));
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    TestSupport::typeKeys(s("00:00\r00:00\r"));
    TestSupport::pressKey(Qt::Key_Down);
    EXPECT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_DATE = '2024-04-12'")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 5 AND WH_TYPE = 1 "
                      "AND WH_BGDT = '2024-04-12' AND WH_UPDT = '2024-04-12' AND WH_DAYS = 1")),
              1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_DATE = '2024-04-13'")), 1);
}

// On the 1280 x 800 screen the month grid, filled, comes up showing every column whole without a
// sideways scroll (its times as narrow as a time, not as a date), and the absence dialog it opens comes up at its own small size rather than
// over the whole grid window.
TEST_F(AttendanceWindows, TheMonthGridAndItsAbsenceDialogFitTheScreen)
{
    dm->ScreenWidth = TestSupport::ScreenWidth;
    dm->AlwaysMaxScrn = false;
    TWdawam_mon &window = show<TWdawam_mon>();
    ASSERT_TRUE(fillApril(window));
    QApplication::processEvents();
    TestSupport::expectWindowFits(window, window.DBGrid1);
    // At the size it came up with, as wide as the screen, every column shows whole.
    EXPECT_EQ(TestSupport::gridPartsCutShort(*window.DBGrid1, false).join(s(", ")).toStdString(),
              "")
        << window.width();
    screenshot(window, "twdawam_mon.png");

    workers->Qwdawam_mon.setRecNo(10);
    TestSupport::whenModal<Twdaw_hol_tran>([&window](Twdaw_hol_tran &dialog) {
        TestSupport::expectWindowFits(dialog);
        EXPECT_LT(dialog.width(), window.width() / 2);
        EXPECT_LT(dialog.height(), window.height() / 2);
        screenshot(dialog, "twdaw_hol_tran.png");
        dialog.reject();
    });
    EXPECT_FALSE(window.openAbsenceDialog(window));
}

TEST_F(AttendanceWindows, MonthGridFillsCorrectsAndTurnsAnAbsenceIntoLeave)
{
    TWdawam_mon &window = show<TWdawam_mon>();
    window.Edit1->setText(s("5"));
    ASSERT_TRUE(window.numberLeft());
    window.wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 1));
    window.firstDayLeft();
    EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2024, 4, 30));
    // No price is needed for a company without a foreign currency; a price of text is refused.
    window.Edit3->setText(s("abc"));
    EXPECT_FALSE(window.fill());
    window.Edit3->clear();
    ASSERT_TRUE(window.fill());
    Platform::Dataset &month = workers->Qwdawam_mon;
    ASSERT_EQ(month.recordCount(), 30);

    // Days stored without working times: walking the grid over them writes nothing and asks
    // once about the day that is no leave day (the 10th), not about a day of a recorded leave
    // (the 12th).
    db().execute(s("UPDATE WDAWAM SET WD_BGTMH = '00:00:00', WD_UPTMH = '00:00:00' "
                   "WHERE WD_DATE IN ('2024-04-10', '2024-04-12')"));
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                   "VALUES (5, 1, '2024-04-12', '2024-04-12', 1)"));
    month.requery();
    m_messages.clear();
    const QString before = db().scalar(s("SELECT group_concat(WD_BGTMH || WD_UPTMH || WD_TOTAM) "
                                         "FROM WDAWAM")).toString();
    window.DBGrid1->setFocus();
    for (int row = 1; row <= month.recordCount(); ++row) {
        month.setRecNo(row);
        QApplication::processEvents();
    }
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList{s("هذا اليوم لا يوجد به دوام لذا سينقل إلى الى الإجازة")});
    // Coming back onto it asks again.
    month.setRecNo(10);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.shown().size(), 2);
    month.first();
    QApplication::processEvents();
    EXPECT_EQ(m_messages.shown().size(), 2);
    db().execute(s("DELETE FROM WHOLDAY"));
    EXPECT_EQ(db().scalar(s("SELECT group_concat(WD_BGTMH || WD_UPTMH || WD_TOTAM) FROM WDAWAM"))
                  .toString(),
              before);

    // A day corrected: the row rule against the schedule.
    month.setRecNo(2);
    month.edit();
    month.field(s("WD_BGTMH")).setValue(QTime(8, 30));
    month.next();
    EXPECT_EQ(db().scalar(s("SELECT WD_ABSHR FROM WDAWAM WHERE WD_DATE = '2024-04-02'"))
                  .toString().right(8),
              s("00:30:00"));
    screenshot(window, "twdawam_mon.png");

    // A day changed to no working times is offered to be moved to leave; No keeps it.
    month.setRecNo(3);
    month.edit();
    month.field(s("WD_BGTMH")).setValue(QTime(0, 0));
    month.field(s("WD_UPTMH")).setValue(QTime(0, 0));
    int dialogs = 0;
    window.openAbsenceDialog = [&dialogs](TWdawam_mon &) {
        ++dialogs;
        return false;
    };
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    month.post();
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 30);

    // Yes opens the absence dialog, which records the leave and removes the day.
    window.openAbsenceDialog = [](TWdawam_mon &grid) {
        Twdaw_hol_tran dialog(grid.month(), &grid);
        dialog.lno->setText(s("5"));
        dialog.lemp->setText(grid.Edit2->text());
        dialog.ldate->setText(s("03/04/2024"));
        dialog.wwDBLookupCombo1->setCurrentIndex(2);
        EXPECT_TRUE(dialog.findButton(s("BitBtn1"))->isEnabled());
        dialog.show();
        screenshot(dialog, "twdaw_hol_tran.png");
        dialog.record();
        return true;
    };
    month.setRecNo(3);
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window.offerLeave();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 29);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_TYPE = 2 AND WH_BGDT = '2024-04-03'")), 1);

    Platform::Report report = window.monthReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report.prepare();
    ASSERT_GE(pages.pageCount(), 1);
    for (const char *shown : {"كشف دوام", "سالم الأحمد", "أيام الدوام : 29"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "frWDawamMonth.png");
}

// The end times of the month grid typed by keys, in Latin and Arabic-Indic digits: each is
// stored, and the row rule measures the overtime against the schedule (08:00 to 16:00).
TEST_F(AttendanceWindows, MonthGridTakesTypedEndTimes)
{
    TWdawam_mon &window = show<TWdawam_mon>();
    ASSERT_TRUE(fillApril(window));
    Platform::Dataset &month = workers->Qwdawam_mon;
    m_messages.clear();

    struct Case
    {
        int row;
        const char *typed;
        const char *end;
        const char *overtime;
    };
    const Case cases[] = {
        {1, "18:00", "18:00:00", "02:00:00"},
        {2, "١٧:٣٠", "17:30:00", "01:30:00"},
        {3, "17.15", "17:15:00", "01:15:00"},
    };
    Platform::DataGrid &grid = *window.DBGrid1;
    grid.setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        month.setRecNo(c.row + 1);
        grid.setCurrentIndex(grid.model()->index(c.row, grid.columnOfField(s("WD_UPTMH"))));
        grid.edit(grid.currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        TestSupport::typeText(editor, s(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // to the next day: saved
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        const QString day = QDate(2024, 4, c.row + 1).toString(Qt::ISODate);
        EXPECT_EQ(db().scalar(s("SELECT WD_UPTMH FROM WDAWAM WHERE WD_DATE = :d"), {{s("d"), day}})
                      .toString().right(8),
                  s(c.end));
        EXPECT_EQ(db().scalar(s("SELECT WD_OVTMHR FROM WDAWAM WHERE WD_DATE = :d"), {{s("d"), day}})
                      .toString().right(8),
                  s(c.overtime));
    }
}

