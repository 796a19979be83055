#include "personnelfixture.h"

#include "personnel/personnelwindows.h"
#include "personnel/twdaw_hol_tran.h"
#include "personnel/twdawam.h"
#include "personnel/twdawam_mon.h"
#include "personnel/twmain.h"

#include "admin/menuwindows.h"
#include "core/rateprompt.h"
#include "core/tfrmpreview.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datatimeedit.h"
#include "tests/core/businessfixture.h"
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

    // A new day typed as a person does: F6, the date picked, back to the number with Shift+Tab,
    // the number typed and left with Enter.
    void startDay(Twdawam &window, const QDate &date, const char *number)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_EQ(QApplication::focusWidget(), window.pdate1);
        window.pdate1->setDate(date);   // as picked in the calendar
        QTest::keyClick(window.pdate1, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), window.DBEdit2);
        QTest::keyClicks(window.DBEdit2, s(number));
        QTest::keyClick(window.DBEdit2, Qt::Key_Return);
        QApplication::processEvents();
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

    // An unknown number is refused and keeps the day.
    window.BnewClick();
    window.pdate1->setDateValue(QDate(2024, 4, 2));
    window.DBEdit2->setText(s("77"));
    EXPECT_FALSE(window.numberLeft());
    EXPECT_EQ(m_messages.lastText(), s("رقم الموظف غير مسجل"));
    EXPECT_EQ(days.state(), Platform::DatasetState::Insert);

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

    // The same employee on the same date again is refused before anything is typed further.
    window.BnewClick();
    window.pdate1->setDateValue(QDate(2024, 4, 2));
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
    EXPECT_EQ(QApplication::focusWidget(), window.wwDBDateTimePicker1);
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

    // A dollar employee's day without a price given: its message, and nothing is saved.
    startDay(window, date, "6");
    EXPECT_EQ(rates.asked, 1);
    EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل سعر صرف العملة الأجنبية (أكبر من صفر)"));
    EXPECT_EQ(QApplication::focusWidget(), window.DBEdit2);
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

    // A day stored without working times: walking the grid over it writes and asks nothing.
    db().execute(s("UPDATE WDAWAM SET WD_BGTMH = '00:00:00', WD_UPTMH = '00:00:00' "
                   "WHERE WD_DATE = '2024-04-10'"));
    month.requery();
    m_messages.clear();
    const QString before = db().scalar(s("SELECT group_concat(WD_BGTMH || WD_UPTMH || WD_TOTAM) "
                                         "FROM WDAWAM")).toString();
    window.DBGrid1->setFocus();
    for (int row = 1; row <= month.recordCount(); ++row) {
        month.setRecNo(row);
        QApplication::processEvents();
    }
    month.first();
    QApplication::processEvents();
    EXPECT_EQ(m_messages.shown().size(), 0);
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
