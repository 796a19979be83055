/*
 * Drives the leave and personnel record windows as a user would and checks the messages, stored
 * rows and printed pages that follow. The fixture installs a recording keyboard, registers the
 * windows and seeds employees 5, 6 and 7; show() opens a window, and TearDown deletes those still
 * there. Many tests call the window's own handlers, such as numberLeft() or BsaveClick(),
 * directly, while the last ones send real keys because focus is what they check. Questions a
 * window will ask are answered from a queue, which has to be filled before the step that asks. The
 * windows and the tests share the workers datasets, so a field set on a dataset belongs to the
 * record being entered in the window.
 */
#include "personnelfixture.h"

#include "personnel/personnelwindows.h"
#include "personnel/recordwindow.h"
#include "personnel/recordrules.h"
#include "personnel/twholday.h"
#include "personnel/twholdtypef.h"
#include "personnel/twmain.h"

#include "core/tfrmpreview.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/drawntext.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

using TestSupport::screenshot;
using TestSupport::whenModal;

namespace {

QString s(const char *text)
{
    // Literals are decoded as UTF-8, so that Arabic text compares equal to what the windows and
    // the database return.
    return QString::fromUtf8(text);
}

void saveReport(const Platform::PreparedReport &pages, const char *file)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    // Without the environment variable no image is written, and the tests give the same results.
    if (!folder.isEmpty())
        Platform::ReportExporter::toImages(pages, QDir(folder).filePath(s(file)), "PNG", 100);
}

} // namespace

class LeaveWindows : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        addLeaveType(1, "سنوية");
        addLeaveType(2, "مرضية");
        db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (3, 'المستودع')"));
        addEmployee(5, "سالم الأحمد");
        addEmployee(6, "خالد العلي");
        addEmployee(7, "يوسف حسن", 1, QDate(2024, 6, 1));
        // There is no WHERE, so this covers the three employees present now. One added later by a
        // test, such as number 8, keeps the default values and falls outside the daily staff.
        db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_WRKPL = 3"));
        // Just employee 5 has a balance row at the start: 7 days allowed and 0 used for type 1.
        db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) "
                       "VALUES (5, 1, 7, 0)"));
    }

    void TearDown() override
    {
        // Deleting one window may delete another in the list. Its QPointer then turns null, and
        // deleting null does nothing, where a plain pointer would be deleted twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window) && !qobject_cast<TFrmPreview *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        // The recorder is a member of this fixture, so the pointer to it is withdrawn before the
        // fixture is destroyed. The windows are gone by then, and the base tear-down comes last.
        Platform::setKeyboard(nullptr);
        PersonnelTest::TearDown();
    }

    template <class W>
    W &show(int tag = 0)
    {
        auto *window = new W;
        // The tag selects how the window opens, for example 1 for the page of leaves for all
        // employees in Twholday, so it has to be set before show().
        window->setTag(tag);
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The window is created on the heap without a parent; TearDown deletes it if it still
        // exists then.
        return *window;
    }

    int used(qint64 number, int type)
    {
        // wt_rem is the number of days used, in spite of its name: a 10-day leave makes it 10.
        return count(s("SELECT wt_rem FROM worker_holday WHERE wt_wnum = :n AND wt_num = :t"),
                     {{s("n"), number}, {s("t"), type}});
    }

    Platform::RecordingKeyboard keyboard;
};

TEST_F(LeaveWindows, ReachableFromThePersonnelMainWindow)
{
    auto *main = new TWmain;
    Wmain = main;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const struct { const char *entry; const char *caption; } entries[] = {
        {"LeaveEntry", "تسجيل إجازة لموظف"},
        {"LeaveAllEntry", "تسجيل إجازة لكل الموظفين"},
        {"LeaveTypes", "أنواع الإجازات"},
        {"PunishmentEntry", "الجزاءات"},
        {"RewardEntry", "المكافاّت"},
        {"TrainingEntry", "الدورات التدريبية"},
        {"PermissionEntry", "أذونات الخروج"},
        {"ExperienceEntry", "الخبرات"},
        {"ScienceEntry", "المؤهلات العلمية"},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.entry);
        ASSERT_TRUE(main->action(s(entry.entry))->isEnabled());
        QString caption;
        // Has to be arranged before runEntry(), which does not return until the modal window is
        // closed. The callback notes the caption and closes the window; if none opens, the caption
        // stays empty and the comparison fails.
        whenModal<Platform::FormWindow>([&caption](Platform::FormWindow &window) {
            caption = window.windowTitle();
            window.close();
        });
        main->runEntry(s(entry.entry));
        EXPECT_EQ(caption, s(entry.caption));
    }
    // The assignments window stays open beside the main window.
    main->runEntry(s("AssignmentEntry"));
    TWassigments *assignments = nullptr;
    // This entry is not modal, so runEntry() returns with the window open and it has to be looked
    // up among the top-level windows.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TWassigments *>(window); found && found->isVisible())
            assignments = found;
    ASSERT_NE(assignments, nullptr);
    EXPECT_EQ(assignments->windowTitle(), s("المهمات"));
    assignments->close();
    delete main;
}

TEST_F(LeaveWindows, OneEmployeesLeaveWarnsSavesIntoAttendanceAndPrints)
{
    // The window takes its option from this setting, so it is stored before the window is opened.
    db().execute(s("UPDATE ratbconst SET RecordHolInDawam = 1"));
    Twholday &window = show<Twholday>();
    EXPECT_TRUE(window.recordsIntoAttendance());
    Platform::Dataset &leave = workers->TWHOLDAY;

    window.BnewClick();
    // No employee has the number 77. Setting the text does not move the focus, so the check made
    // on leaving the box is called by hand.
    window.DBEdit1->setText(s("77"));
    EXPECT_FALSE(window.numberLeft());
    EXPECT_EQ(m_messages.lastText(), s("رقم الموظف غير مسجل"));
    window.DBEdit1->setText(s("5"));
    ASSERT_TRUE(window.numberLeft());
    leave.field(s("WH_TYPE")).setValue(1);
    window.pdate1->setDateValue(QDate(2024, 3, 1));
    window.pdate2->setDateValue(QDate(2024, 3, 10));
    // Clears the refusal of number 77, so that the single message counted below is the balance
    // warning.
    m_messages.clear();
    // The 1st to the 10th is 10 days against 7 allowed. This warns but still answers true, unlike
    // an overlap, which answers false.
    EXPECT_TRUE(window.lastDayLeft());
    ASSERT_EQ(m_messages.shown().size(), 1);
    // The warning says where the allowed days are set.
    EXPECT_EQ(m_messages.shown().first().text,
              s(" عدد الأيام الإجازة أكبر من الرصيد المتبقي له/ها \n"
                "تحدد الأيام المسموحة لكل نوع إجازة في ملف الموظفين ← «الإجازات و دوام سابق» ← "
                "«المسموح»"));
    EXPECT_EQ(m_messages.shown().first().title, s("الدفاتر"));
    EXPECT_EQ(leave.field(s("WH_DAYS")).asInt(), 10);
    leave.field(s("WH_NOTE")).setValue(s("إجازة سنوية"));
    window.BsaveClick();
    EXPECT_EQ(used(5, 1), 10);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 5 AND WD_HolNum = 1")), 10);
    // 7 allowed less 10 used gives -3, already shown by the window's balance dataset after the
    // save.
    EXPECT_EQ(workers->Tworker_holday.field(s("baqee")).asInt(), -3);
    // The overdrawn balance reads with its minus in front.
    QApplication::processEvents();
    // The grid is painted onto a device that records the text drawn. A run must equal "-3"
    // exactly, so a minus drawn behind the digit would fail.
    TestSupport::DrawnText drawn(window.balanceGrid->viewport()->size());
    window.balanceGrid->viewport()->render(&drawn);
    QStringList runs;
    for (const TestSupport::DrawnText::Run &run : drawn.runs())
        runs.append(run.text);
    EXPECT_TRUE(runs.contains(s("-3"))) << runs.join(s("|")).toStdString();
    screenshot(window, "twholday.png");

    Platform::Report report = window.leaveReport();
    // The options are applied before prepare(), since the prepared pages are what gets searched
    // and saved.
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    for (const char *shown : {"سجل الإجازات التفصيلي", "سالم الأحمد", "سنوية", "2024/03/10", "إجازة سنوية"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "frWHoliday.png");

    // A second leave over the first: the overlap is said when the last day is left, and the
    // save refuses it.
    window.BnewClick();
    window.DBEdit1->setText(s("5"));
    ASSERT_TRUE(window.numberLeft());
    // The 10th is also the last day of the first leave, and one shared day is enough for an
    // overlap.
    window.pdate1->setDateValue(QDate(2024, 3, 10));
    window.pdate2->setDateValue(QDate(2024, 3, 12));
    m_messages.clear();
    EXPECT_FALSE(window.lastDayLeft());
    EXPECT_EQ(m_messages.lastText(), s("خطأ : التواريخ غير صحيحة , هناك تداخل بينها و بين تواريخ إجازة سابقة للموظف"));
    // The save makes its own check and does not depend on the answer of lastDayLeft(). The refused
    // record stays open, so it is cancelled next.
    EXPECT_THROW(window.BsaveClick(), Platform::RuleError);
    window.findButton(s("Bcancel"))->click();

    // Deleted: its attendance days and days used go with it.
    leave.last();
    // BdelClick() asks for confirmation while it runs, so the answer must be waiting already.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window.BdelClick();
    EXPECT_EQ(used(5, 1), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 0);
}

TEST_F(LeaveWindows, LeaveForAllDailyStaff)
{
    addEmployee(8, "شهري");   // a monthly employee, not in the daily list
    // Employee 6 worked on 2 May, inside the leave entered below, and so will be refused.
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH) "
                   "VALUES (6, '2024-05-02', '08:00:00', '16:00:00')"));
    Twholday &window = show<Twholday>(1);
    ASSERT_EQ(window.PageControl1->currentIndex(), 1);
    // Employees 5, 6, 7 and 8 are listed at first; the filter set next drops number 8 and leaves
    // 3.
    EXPECT_EQ(window.Edit1->text(), s("4"));
    window.ComboBox2->setCurrentIndex(2);
    window.runList();
    EXPECT_EQ(window.Edit1->text(), s("3"));

    window.prepareForAll();
    // The index counts from 0, so 1 picks the second type, number 2, as the balance read below
    // confirms.
    window.ComboBox1->setCurrentIndex(1);
    window.wwDBDateTimePicker1->setDateValue(QDate(2024, 5, 1));
    window.wwDBDateTimePicker2->setDateValue(QDate(2024, 5, 3));
    window.Edit3->setText(s("عيد"));
    screenshot(window, "twholday_all.png");
    m_messages.clear();
    window.saveForAll();
    EXPECT_EQ(used(5, 2), 3);
    // Employee 5 alone gets the leave, 3 days from the 1st to the 3rd. Number 6 worked on the 2nd,
    // and number 7 carries the date 1 June, after the leave.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 1);
    ASSERT_EQ(m_messages.shown().size(), 1);
    const QString said = m_messages.lastText();
    // Both refusals come in the one message, each on a line that starts with the employee's
    // number.
    EXPECT_TRUE(said.contains(s("\n6 : "))) << said.toStdString();
    EXPECT_TRUE(said.contains(s("\n7 : "))) << said.toStdString();

    // A reversed period is refused before any row.
    window.prepareForAll();
    window.wwDBDateTimePicker1->setDateValue(QDate(2024, 7, 3));
    window.wwDBDateTimePicker2->setDateValue(QDate(2024, 7, 1));
    EXPECT_THROW(window.saveForAll(), Platform::RuleError);
    // The 1 is the leave saved above; the reversed period added nothing to it.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 1);
}

TEST_F(LeaveWindows, ClosingTheLeaveTypesAddsBalancesAndRebuilds)
{
    // Inserted by SQL for an employee without a balance row, so these days can be counted only
    // after the row has been added.
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                   "VALUES (6, 1, '2024-01-01', '2024-01-02', 2)"));
    TWHoldTypeF &window = show<TWHoldTypeF>();
    window.BnewClick();
    // Type 2 is in the table already, so the number is reported as a repeat; 4 is free.
    window.DBEdit1->setText(s("2"));
    EXPECT_FALSE(window.numberLeft());
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
    window.DBEdit1->setText(s("4"));
    ASSERT_TRUE(window.numberLeft());
    window.types().field(s("wht_num")).setValue(4);
    window.types().field(s("wht_desc")).setValue(s("حج"));
    window.BsaveClick();
    screenshot(window, "twholdtypef.png");
    // Closing the window is the step that adds the missing balance rows and recounts the days
    // used.
    window.close();
    // Three employees, three types; the leave of employee 6 counted.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday")), 9);
    EXPECT_EQ(used(6, 1), 2);
}

TEST_F(LeaveWindows, DeductionIsEnteredAndPrinted)
{
    // Currency 2 gets a price of 3.75, dated the last day of the month the deduction is entered
    // for.
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short) VALUES (2, 'دولار', '$')"));
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                   "VALUES (2, '2024-01-31', '12:00:00', 3.75)"));
    TWpunsh &window = show<TWpunsh>();
    Platform::Dataset &rows = window.table();
    window.BNewClick();
    auto *number = qobject_cast<QLineEdit *>(window.control("DBEdit1"));
    number->setText(s("5"));
    ASSERT_TRUE(window.numberLeft());
    rows.field(s("pmonth")).setValue(1);
    rows.field(s("pyear")).setValue(2024);
    EXPECT_TRUE(window.yearLeft());
    rows.field(s("type")).setValue(Personnel::RecordRules::deduction());
    // Leaving the kind decides which amount can be typed: for a deduction DBEdit2 opens and
    // DBEdit3 is locked, as its value is calculated.
    window.kindLeft();
    EXPECT_FALSE(qobject_cast<QLineEdit *>(window.control("DBEdit2"))->isReadOnly());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(window.control("DBEdit3"))->isReadOnly());
    rows.field(s("detail")).setValue(s("150"));
    window.BSaveClick();
    // 150 divided by the price 3.75 is 40, stored with three decimals.
    EXPECT_EQ(db().scalar(s("SELECT detail2 FROM punsh")).toString(), s("40.000"));
    screenshot(window, "twpunsh.png");

    Platform::Report report = window.recordReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    for (const char *shown : {"الجزاءات", "سالم الأحمد", "2024 - 1", "خصم", "150", "عملة محلية"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "frWPunchment.png");

    // Editing it and leaving the year does not report the record itself.
    window.BEditClick();
    // Cleared so that a message from leaving the year would stand out: the record being edited
    // must not be found as its own duplicate.
    m_messages.clear();
    EXPECT_TRUE(window.yearLeft());
    EXPECT_TRUE(m_messages.shown().isEmpty());
    window.findButton(s("BCancel"))->click();
}

// A second punishment or reward of the employee's month: leaving the year reports it with the
// focus back on the number, and Save stores it beside the first. The reward of an employee paid
// in another currency still opens its foreign amount for typing.
TEST_F(LeaveWindows, SecondRecordOfTheMonthIsReportedAndSaved)
{
    // The reward case uses employee 6, whose currency 2 decides that the foreign amount is the one
    // open for typing.
    db().execute(s("UPDATE WORKER SET w_curcode = 2 WHERE W_NUM = 6"));
    db().execute(s("INSERT INTO punsh (num, pyear, pmonth, type) VALUES (5, 2024, 1, 'لفت نظر')"));
    db().execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, AMNT2) VALUES (6, 2024, 1, 20)"));
    struct Case
    {
        const char *table;
        std::function<PersonnelRecordWindow &()> open;
        qint64 number;
        const char *field;
        QVariant value;
        const char *editable; // the amount input open for typing after the year
        const char *readOnly;
    };
    // The windows have different types, so each case carries a function that opens its own, called
    // when its turn comes. A null editable skips the check of the amount boxes.
    const Case cases[] = {
        {"punsh", [this]() -> PersonnelRecordWindow & { return show<TWpunsh>(); }, 5, "type",
         s("لفت نظر"), nullptr, nullptr},
        {"MKAFAT", [this]() -> PersonnelRecordWindow & { return show<TWmkafat>(); }, 6, "AMNT2",
         30, "DBEdit2", "DBEdit3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        PersonnelRecordWindow &window = c.open();
        Platform::Dataset &rows = window.table();
        window.BNewClick();
        qobject_cast<QLineEdit *>(window.control("DBEdit1"))->setText(QString::number(c.number));
        ASSERT_TRUE(window.numberLeft());
        rows.field(s("pmonth")).setValue(1);
        QWidget *year = window.control("DBEdit6");
        // The year is typed and left by real keys here, because the test is about where the focus
        // goes; calling yearLeft() would not show that.
        year->setFocus();
        QTest::keyClicks(year, QStringLiteral("2024"));
        m_messages.clear();
        QTest::keyClick(year, Qt::Key_Tab);
        // Waits for the message instead of reading it at once, as it may arrive from the event
        // loop after the Tab.
        QTRY_COMPARE(m_messages.shown().size(), 1);
        EXPECT_EQ(m_messages.shown().first().text, s("تكرار .. الرقم مسجل"));
        EXPECT_EQ(m_messages.shown().first().title, s("تنبيه"));
        EXPECT_TRUE(window.control("DBEdit1")->hasFocus());
        if (c.editable) {
            EXPECT_FALSE(qobject_cast<QLineEdit *>(window.control(c.editable))->isReadOnly());
            EXPECT_TRUE(qobject_cast<QLineEdit *>(window.control(c.readOnly))->isReadOnly());
        }
        rows.field(s(c.field)).setValue(c.value);
        // The duplicate was a notice, not a refusal, and the save has to go through: the row
        // inserted at the start and this one make 2.
        window.BSaveClick();
        EXPECT_FALSE(rows.isEditing());
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM ") + s(c.table)
                        + s(" WHERE num = :n AND pyear = 2024 AND pmonth = 1"),
                        {{s("n"), c.number}}),
                  2);
        window.close();
    }
}

TEST_F(LeaveWindows, EveryRecordPrints)
{
    // Each table gets a single row, so the window has just that record to print.
    db().execute(s("INSERT INTO training (num, tdate, subject, place) VALUES (5, '2024-02-01', 'محاسبة', 'عمان')"));
    db().execute(s("INSERT INTO permission (num, pdate, bgntime, endtime, total_time) VALUES (5, '2024-02-01', '10:30:00', '12:15:00', '01:45:00')"));
    db().execute(s("INSERT INTO assigments (num, adate, job, type) VALUES (5, '2024-02-01', 'زيارة', 'عميل')"));
    db().execute(s("INSERT INTO experince (num, edate, experience, desc11) VALUES (5, '2024-02-01', 3, 'مبيعات')"));
    db().execute(s("INSERT INTO \"science degree\" (num, sdate, degree, university) VALUES (5, '2024-02-01', 'بكالوريوس', 'الجامعة الأردنية')"));
    db().execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, aMNT) VALUES (5, 2024, 2, 250)"));
    // Each window is opened as the argument, before this body runs. A failed ASSERT leaves only
    // this function, so the remaining reports are still checked and TearDown removes the window
    // left open.
    auto check = [this](PersonnelRecordWindow &window, std::initializer_list<const char *> shown,
                        const char *file) {
        SCOPED_TRACE(file);
        Platform::Report report = window.recordReport();
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report.prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        for (const char *text : shown)
            EXPECT_TRUE(pages.find(s(text)).has_value()) << text;
        saveReport(pages, file);
        window.close();
    };
    check(show<TWtrain>(), {"محاسبة", "عمان", "سالم الأحمد"}, "frWTrain.png");
    check(show<TWPermission>(), {"إذن خروج", "10:30", "12:15"}, "frWPermission.png");
    check(show<TWassigments>(), {"تقرير المهمات", "زيارة", "عميل"}, "frWAssignment.png");
    check(show<TWexperince>(), {"مبيعات", "عدد سنوات الخبرة"}, "frWExperince.png");
    check(show<TWscience>(), {"المؤهلات العلمية", "بكالوريوس", "الجامعة الأردنية"}, "frWScience.png");
    // The amount is stored as 250 and printed with two decimals.
    check(show<TWmkafat>(), {"المكافاّت", "250.00"}, "frWMokafat.png");
}

TEST_F(LeaveWindows, LeaveReportsOpenTheWindowOnOneLeave)
{
    // The leave looked for is the middle one of three, so a window that simply stood on the first
    // or last row would fail.
    for (int day : {1, 10, 20})
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                       "VALUES (6, 1, :d, :d, 1)"),
                     {{s("d"), QDate(2024, 2, day)}});
    // Despite its name, OpenWorkerNo carries the serial of a leave here. It is set before the
    // window opens with tag 2, which makes the window look for that leave.
    workers->OpenWorkerNo = db().scalar(s("SELECT WH_SerNo FROM WHOLDAY WHERE WH_BGDT = '2024-02-10'"))
                                .toLongLong();
    Twholday &window = show<Twholday>(2);
    EXPECT_EQ(window.PageControl1->currentIndex(), 0);
    EXPECT_EQ(workers->TWHOLDAY.field(s("WH_BGDT")).asDate(), QDate(2024, 2, 10));
    // The tag is back to 0 once the leave has been found.
    EXPECT_EQ(window.tag(), 0);
    // The employee's balances follow the leave shown.
    EXPECT_EQ(workers->TWORKER.field(s("W_NUM")).asLongLong(), 6);
}

TEST_F(LeaveWindows, DatedRecordsReportDuplicatesAndRefuseATimeBackBeforeTimeOut)
{
    db().execute(s("INSERT INTO training (num, tdate, subject) VALUES (5, '2024-02-01', 'محاسبة')"));
    TWtrain &training = show<TWtrain>();
    // The stored course edited: its own date is no duplicate.
    training.BEditClick();
    m_messages.clear();
    EXPECT_TRUE(training.dateLeft());
    EXPECT_TRUE(m_messages.shown().isEmpty());
    training.findButton(s("BCancel"))->click();
    // A new course of that day is reported, with the caption "تنبيه".
    training.BNewClick();
    qobject_cast<QLineEdit *>(training.control("DBEdit1"))->setText(s("5"));
    ASSERT_TRUE(training.numberLeft());
    // The same employee and day as the stored course, but in a new record, so this time it is a
    // duplicate.
    training.table().field(s("tdate")).setValue(QDate(2024, 2, 1));
    EXPECT_FALSE(training.dateLeft());
    EXPECT_EQ(m_messages.shown().last().text, s("تكرار .. الرقم مسجل"));
    EXPECT_EQ(m_messages.shown().last().title, s("تنبيه"));
    training.findButton(s("BCancel"))->click();
    training.close();

    TWPermission &permission = show<TWPermission>();
    permission.BNewClick();
    qobject_cast<QLineEdit *>(permission.control("DBEdit1"))->setText(s("5"));
    ASSERT_TRUE(permission.numberLeft());
    permission.table().field(s("bgntime")).setValue(QTime(8, 0));
    // Back at 07:30 after leaving at 08:00 is refused; 09:30 is accepted.
    permission.table().field(s("endtime")).setValue(QTime(7, 30));
    EXPECT_FALSE(permission.timeBackLeft());
    EXPECT_EQ(m_messages.lastText(), s("يجب أن يكون وقت الرجوع أكبر من بدايته !!"));
    permission.table().field(s("endtime")).setValue(QTime(9, 30));
    EXPECT_TRUE(permission.timeBackLeft());
    permission.BSaveClick();
    // The total is worked out from the two times: 08:00 to 09:30 is 01:30:00.
    EXPECT_EQ(db().scalar(s("SELECT total_time FROM permission")).toString(), s("01:30:00"));
}

// A new record's empty employee number is refused in words, and the keyboard stays in it; an
// empty month or year is refused once: the other box's own check does not answer it back (the
// two took the keyboard from each other, each with its message, without end).
TEST_F(LeaveWindows, AnEmptyNumberMonthOrYearIsRefusedOnceInWords)
{
    // Each \r in typed is an Enter that moves on to the next box. "5\r" therefore ends in the
    // empty month and "5\r3\r" in the empty year, and the Tab that follows tries to leave that
    // box.
    const struct
    {
        const char *window;
        std::function<PersonnelRecordWindow &()> open;
        const char *typed;     // from the number on, then Tab
        const char *message;   // shown once
        const char *box;       // the box that keeps the keyboard
    } cases[] = {
        {"training", [this]() -> PersonnelRecordWindow & { return show<TWtrain>(); }, "",
         "يجب تسجيل رقم الموظف", "DBEdit1"},
        {"experience", [this]() -> PersonnelRecordWindow & { return show<TWexperince>(); }, "",
         "يجب تسجيل رقم الموظف", "DBEdit1"},
        {"punishment month", [this]() -> PersonnelRecordWindow & { return show<TWpunsh>(); },
         "5\r", "الرجاء إدخال قيمة صحيحة", "DBEdit4"},
        {"reward year", [this]() -> PersonnelRecordWindow & { return show<TWmkafat>(); },
         "5\r3\r", "الرجاء إدخال قيمة صحيحة", "DBEdit6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        // A QPointer turns null if closing deletes the window, so a pointer left over from a case
        // cannot point at freed memory.
        QPointer<PersonnelRecordWindow> window = &c.open();
        TestSupport::pressKey(Qt::Key_F6);
        ASSERT_TRUE(TestSupport::focusIsIn(window->control("DBEdit1"))) << TestSupport::focusName();
        TestSupport::typeKeys(s(c.typed));
        m_messages.clear();
        TestSupport::pressKey(Qt::Key_Tab);
        // Several turns of the event loop give a second message time to appear, if the boxes were
        // still passing the focus between them.
        for (int turn = 0; turn < 5; ++turn)
            TestSupport::settle();
        // The texts are joined, so the same message shown twice would not match; the cut keeps a
        // failure's output short.
        EXPECT_EQ(m_messages.shownTexts().join(s(" | ")).left(200), s(c.message));
        EXPECT_TRUE(TestSupport::focusIsIn(window->control(c.box))) << TestSupport::focusName();
        // The unfinished record is still open when the window closes, so an answer is ready for a
        // question about it.
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
        window->close();
    }
}

// A reward and a punishment typed by keys alone: F6, the employee's number, month and year with
// Enter, the type chosen with the arrows or the amount typed, F8 saves (the salary month asked
// about is answered), and Esc closes the window.
TEST_F(LeaveWindows, ARewardAndAPunishmentAreTypedAndSavedByKeysAlone)
{
    const struct
    {
        const char *table;
        std::function<PersonnelRecordWindow &()> open;
        const char *typed;   // after the year
    } cases[] = {
        {"MKAFAT", [this]() -> PersonnelRecordWindow & { return show<TWmkafat>(); }, "150\r"},
        {"punsh", [this]() -> PersonnelRecordWindow & { return show<TWpunsh>(); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        QPointer<PersonnelRecordWindow> window = &c.open();
        TestSupport::pressKey(Qt::Key_F6);
        ASSERT_TRUE(TestSupport::focusIsIn(window->control("DBEdit1"))) << TestSupport::focusName();
        TestSupport::typeKeys(s("5\r3\r2026\r"));
        TestSupport::typeKeys(s(c.typed));
        // The answers are queued before F8, because the questions come up while the save is
        // running.
        for (int answer = 0; answer < 3; ++answer)
            m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::pressKey(Qt::Key_F8);
        // No reward or punishment was inserted beforehand, so the 1 can only be the record typed
        // here. If the count is wrong, the messages shown and the focused box are printed with it.
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM ") + s(c.table)
                        + s(" WHERE num = 5 AND pyear = 2026 AND pmonth = 3")),
                  1)
            << m_messages.shownTexts().join(s(" / ")).toStdString() << " "
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Escape);
        // Closing may delete the window or just hide it; either counts as closed.
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << TestSupport::focusName();
    }
}
