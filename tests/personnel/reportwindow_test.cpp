/*
 * Drives the personnel report window page by page against a small database and checks its lists,
 * totals, prints and layout. The fixture fills employees, places, jobs and days; show() then opens
 * a window whose tag picks the page and, on some pages, a marker's Tag property picks the variant.
 * Tests change filter boxes or call the window's handlers, and read the results back through named
 * datasets, grids and totals or straight from the tables. Opening a row is observed through a
 * replaced openWindow hook and the shared workers module, which carries the record to open.
 * Expected figures rest on the fixture rows and their insertion order, so a change to those rows
 * shifts many tests.
 */
#include "personnelfixture.h"

#include "personnel/personnelwindows.h"
#include "personnel/reportactions.h"
#include "personnel/twmain.h"
#include "personnel/twnewreportf.h"

#include "admin/menuwindows.h"
#include "core/excelexport.h"
#include "core/tfrmpreview.h"
#include "platform/field.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/drawntext.h"
#include "tests/support/officeconversion.h"
#include "tests/support/printedpdf.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using TestSupport::screenshot;
using TestSupport::whenModal;

namespace {

// The literals hold Arabic text in UTF-8, so they are converted explicitly; the same helper serves
// SQL, object names and field names to keep the calls short.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Does nothing unless DAFATIR_SCREENSHOTS names a folder, so an ordinary run leaves no images
// behind. The images are for looking at; no test reads them back.
void saveReport(const Platform::PreparedReport &pages, const char *file)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        Platform::ReportExporter::toImages(pages, QDir(folder).filePath(s(file)), "PNG", 100);
}

} // namespace

// The report window on a small company: two work places, three employees and days of March
// 2026 with leave.
class ReportWindow : public PersonnelTest
{
protected:
    // The base fixture comes first because the rows below need its database. The recording
    // keyboard is a member of this fixture, so TearDown has to unset it before the object goes.
    // The windows are registered here for the tests that open real ones by name.
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        addLeaveType(1, "غياب");
        addLeaveType(2, "سنوية");
        // Codes 2 and 3 carry the same name on purpose: a filter that looks a place up by its name
        // cannot tell them apart, and the totals test depends on that.
        db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (1, 'الإدارة'), (2, 'المصنع'), "
                       "(3, 'المصنع')"));
        db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'محاسب'), (2, 'عامل')"));
        addEmployee(1, "أحمد سالم");
        addEmployee(2, "سعيد خالد");
        addEmployee(3, "يوسف علي", 2);
        // The blanket update has to run before the one for employee 2, which then moves him to
        // place 2 and job 2. Reversed, it would overwrite him and the job and place filters would
        // no longer single him out. The card hours 08:00 to 16:00 are what the fill-in keys put
        // into an unfinished day.
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_JOB = 1, w_bg_hr = '08:00:00', "
                       "w_up_hr = '16:00:00'"));
        db().execute(s("UPDATE WORKER SET W_WRKPL = 2, W_JOB = 2 WHERE W_NUM = 2"));
        // Insertion order gives these days the serials 1 to 4 that later tests name directly.
        // Serial 3 is employee 2's 3 March, with a start, a NULL end and no worked time; serial 4
        // is the stopped employee's day, with zero times instead of NULL. A new day belongs after
        // these four, or the serials move.
        addDay(1, 2, "08:00:00", "16:00:00", "08:00:00", 1);
        addDay(2, 2, "08:00:00", "16:00:00", "08:00:00", 2);
        addDay(2, 3, "08:00:00", nullptr, "00:00:00", 3);
        addDay(3, 3, "00:00:00", "00:00:00", "00:00:00", 1);
    }

    // Windows a test left open are deleted here, while the keyboard and the database they were
    // built on still exist; only then are those two taken down. Preview windows are passed over.
    void TearDown() override
    {
        // Guarded pointers, because deleting one window may take another in the list with it. Such
        // an entry then reads null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window)
                && !qobject_cast<TFrmPreview *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Platform::setKeyboard(nullptr);
        PersonnelTest::TearDown();
    }

    // A null start or end is stored as NULL, which means "not entered" and differs from the text
    // 00:00:00. The worked time is stored as given and not derived from the two times, so callers
    // keep them consistent. Both amounts are a flat 100, which makes money totals the number of
    // days times 100.
    void addDay(qint64 number, int day, const char *start, const char *end, const char *worked,
                int project)
    {
        // The leave column WD_HolNum is left out, so a test can count the absences that the window
        // itself records by that column alone.
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, "
                       "WD_WRKPL, WD_BASAM, WD_TOTAM) VALUES (:n, :d, :b, :e, :w, :p, 100, 100)"),
                     {{s("n"), number}, {s("d"), QDate(2026, 3, day)},
                      {s("b"), start ? QVariant(s(start)) : QVariant()},
                      {s("e"), end ? QVariant(s(end)) : QVariant()}, {s("w"), s(worked)},
                      {s("p"), project}});
    }

    // A row for each page that lists the employees' records, leave, settlements, advances and
    // loans.
    void addRecordsOfEveryPage()
    {
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                       "(1, 2, '2026-03-10', '2026-03-11', 2)"));
        db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) "
                       "VALUES (1, 2, 14, 2)"));
        db().execute(s("INSERT INTO \"science degree\" (num, sdate, degree, special) "
                       "VALUES (1, '2020-06-01', 'بكالوريوس', 'محاسبة')"));
        db().execute(s("INSERT INTO experince (num, edate, experience, desc11) "
                       "VALUES (1, '2019-01-01', 3, 'تدقيق')"));
        db().execute(s("INSERT INTO training (num, tdate, subject) "
                       "VALUES (1, '2025-01-01', 'السلامة')"));
        db().execute(s("INSERT INTO assigments (num, adate, bgntime, endtime, total_time, job) "
                       "VALUES (1, '2026-03-04', '09:00:00', '11:30:00', '02:30:00', 'زيارة')"));
        db().execute(s("INSERT INTO permission (num, pdate, bgntime, endtime, total_time, detail) "
                       "VALUES (1, '2026-03-05', '10:00:00', '11:00:00', '01:00:00', 'مراجعة')"));
        db().execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail) "
                       "VALUES (1, 2026, 3, 'خصم', '50')"));
        db().execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, aMNT) VALUES (1, 2026, 3, 75)"));
        db().execute(s("INSERT INTO WLAWRD (WA_NUM, WA_DATE, Wa_SerNo, WA_HOLAMNT) "
                       "VALUES (1, '2026-03-31', 1, 500)"));
        db().execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt, Ws_NOTE) "
                       "VALUES (1, '2026-03-05', 150, 'سلفة')"));
        db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                       "VALUES (7, 1, '2026-01-01', 1200, 100, 300, 900)"));
    }

    // Opens one page and returns the window, which stays alive until the test deletes it or
    // TearDown does. Tag and marker are set before show(), because the page and its variant are
    // chosen from them when the window appears. The marker must name an existing child, since the
    // result of the lookup is used unchecked.
    TWNewReportF &show(int tag, const char *caption, int variant = 0,
                       const char *marker = nullptr)
    {
        auto *window = new TWNewReportF;
        window->setTag(tag);
        window->setWindowTitle(s(caption));
        if (marker)
            window->findChild<QObject *>(s(marker))->setProperty("Tag", variant);
        // Replaces the opening of other windows: the request is noted as "name/tag" and reported
        // as done. A test can then check what would open, such as "Twdawam/2", without a second
        // window appearing.
        window->openWindow = [this](const QString &name, int tag) {
            opened.append(name + QLatin1Char('/') + QString::number(tag));
            return true;
        };
        window->show();
        QApplication::setActiveWindow(window);
        // An EXPECT and not an ASSERT, since ASSERT returns without a value and cannot be used in
        // a function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // Reads one field from each row in the dataset's current order. An inactive dataset gives an
    // empty list, just like one without rows, so a test that cares about the difference checks
    // isActive() itself.
    QStringList listed(TWNewReportF &window, const char *dataset, const char *field)
    {
        Platform::Dataset &d = window.dataset(s(dataset));
        QStringList values;
        if (!d.isActive())
            return values;
        // The walk moves the cursor, and lists below may follow the current row. Going back to the
        // remembered row keeps reading a list from changing what the next check sees.
        const int row = d.recNo();
        for (d.first(); !d.eof(); d.next())
            values.append(d.field(s(field)).asString());
        d.setRecNo(row);
        return values;
    }

    // Grows through the whole test, so tests that open several rows compare only the last entry.
    QStringList opened;
    Platform::RecordingKeyboard keyboard;
};

// Checks that each menu entry leads to its own page with its own caption. The page index is
// expected to be the tag less one, so AttendanceHours with tag 8 shows page 7.
TEST_F(ReportWindow, ReachableFromThePersonnelMainWindow)
{
    auto *main = new TWmain;
    Wmain = main;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const struct { const char *entry; int tag; const char *caption; } entries[] = {
        {"AttendanceDetail", 1, "تقرير دوام الموظفين-تفصيلي"},
        {"AttendanceTotal", 2, "تقرير دوام الموظفين-إجمالي"},
        {"AttendanceHours", 8, "تقرير دوام الموظفين-تفصيلي ساعات"},
        {"LeaveDetail", 4, "تقرير إجازات الموظفين-تفصيلي"},
        {"LeaveByPlace", 7, "تقرير الإجازات حسب مكان العمل"},
        {"LeaveBalances", 11, "تقرير رصيد الإجازات"},
        {"AttendanceReview", 20, "تقرير وتعديل الدوام للموظفين"},
        {"AbsenceRecording", 23, "تسجيل الغياب لمن ليس له دوام"},
        {"EarlyLeaving", 25, "تقرير المغادرين قبل نهاية الدوام"},
        {"MonthlyAttendanceReport", 26, "تقرير الدوام الشهري"},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.entry);
        ASSERT_TRUE(main->action(s(entry.entry))->isEnabled());
        // Start values that no entry expects, so the comparisons below fail if the window never
        // appears and the handler never runs.
        int tag = 0;
        int page = -1;
        QString caption;
        // The handler is put in place before runEntry, which opens the window modally. It copies
        // what is needed into locals and closes the window; the checks come after runEntry has
        // returned, when the window may no longer exist.
        whenModal<TWNewReportF>([&](TWNewReportF &window) {
            tag = window.tag();
            page = window.PageControl1->currentIndex();
            caption = window.windowTitle();
            window.close();
        });
        main->runEntry(s(entry.entry));
        EXPECT_EQ(tag, entry.tag);
        EXPECT_EQ(page, entry.tag - 1);
        EXPECT_EQ(caption, s(entry.caption));
    }
    delete main;
}

TEST_F(ReportWindow, AttendanceTotalsFollowTheFiltersAndOpenADay)
{
    TWNewReportF &window = show(2, "تقرير دوام الموظفين-إجمالي");
    // Every filter off at once: both employees with days, the first one's days below.
    EXPECT_EQ(listed(window, "QDwmSum", "WD_NUM"), (QStringList{s("1"), s("2"), s("3")}));
    // The list below belongs to the current row above. It shows employee 1 because listed() put
    // the upper list back on its first row.
    EXPECT_EQ(listed(window, "QWDawam", "WD_NUM"), QStringList{s("1")});
    // Moving the upper list to employee 2 must refill the lower one with his two days, 2 and 3
    // March.
    window.dataset(s("QDwmSum")).locate(s("WD_NUM"), 2);
    EXPECT_EQ(listed(window, "QWDawam", "WD_DATE").size(), 2);
    // The second "المصنع" is never chosen: the name filters by the first of that name.
    window.ComboBox3->setCurrentIndex(3);
    EXPECT_EQ(window.filter().project, 2);
    EXPECT_EQ(listed(window, "QDwmSum", "WD_NUM"), QStringList{s("2")});
    EXPECT_EQ(window.totalText(s("Cntr")), s("1"));
    window.ComboBox3->setCurrentIndex(0);
    window.ComboBox11->setCurrentIndex(2);   // stopped only
    EXPECT_EQ(listed(window, "QDwmSum", "WD_NUM"), QStringList{s("3")});
    window.ComboBox11->setCurrentIndex(0);
    // An employee typed: unknown keeps the box, known filters.
    window.RadioButton2Click();
    // No employee has the number 99, so leaving the box must not set a worker filter. Number 2
    // exists, so it brings up his name and narrows the list.
    window.Edit1->setText(s("99"));
    window.Edit1Exit();
    EXPECT_FALSE(window.filter().worker.has_value());
    window.Edit1->setText(s("2"));
    window.Edit1Exit();
    EXPECT_EQ(window.Edit2->text(), s("سعيد خالد"));
    EXPECT_EQ(listed(window, "QDwmSum", "WD_NUM"), QStringList{s("2")});
    screenshot(window, "twnewreportf_tag2.png");
    // A day opens the attendance window on its serial; the list comes back to it.
    Platform::Dataset &days = window.dataset(s("QWDawam"));
    // Employee 2 has two days, so the last row is not the first. A list that jumped back to its
    // top after the opening would then show a different serial.
    days.last();
    const qint64 serial = days.field(s("WD_SerNo")).asLongLong();
    window.openCurrentRow(s("wwDBGrid3"));
    EXPECT_EQ(opened, QStringList{s("Twdawam/2")});
    // OpenWorkerNo carries the day's serial here, not the employee number; the settlements test
    // uses the same member on another page.
    EXPECT_EQ(workers->OpenWorkerNo, serial);
    EXPECT_EQ(days.field(s("WD_SerNo")).asLongLong(), serial);

    // Export, read back through LibreOffice when it is there.
    QTemporaryDir folder;
    ASSERT_TRUE(Core::exportDataSetToExcel(window.dataset(s("QDwmSum")), folder.path(),
                                           s("attendance")));
    const QString book = folder.filePath(s("attendance.xlsx"));
    ASSERT_TRUE(QFile::exists(book));
    // The workbook's contents are checked only when the conversion succeeds. Without an office
    // program the test still proves that the file was written.
    if (TestSupport::convertWithOffice(book, s("csv:Text - txt - csv (StarCalc):44,34,76"),
                                       folder.path())) {
        QFile csv(folder.filePath(s("attendance.csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(csv.readAll());
        EXPECT_TRUE(content.contains(s("سعيد خالد"))) << content.toStdString();
    }
}

// Page 1 does not query when it opens: its dataset stays inactive until Button1 is clicked, and a
// changed filter also takes effect only with the next click. Forgetting the click leaves the old
// rows, or none, in the list.
TEST_F(ReportWindow, AttendanceDetailWaitsForOkAndPrints)
{
    TWNewReportF &window = show(1, "تقرير دوام الموظفين-تفصيلي");
    EXPECT_FALSE(window.dataset(s("QWDawam")).isActive());
    window.pageButton(s("Button1"))->click();
    EXPECT_EQ(listed(window, "QWDawam", "WD_NUM").size(), 4);
    EXPECT_TRUE(window.ComboBox8->isEnabled());
    window.ComboBox8->setCurrentIndex(1);   // absence only
    window.pageButton(s("Button1"))->click();
    // Absence takes in both days without worked time: employee 2's unfinished 3 March and employee
    // 3's zero day.
    EXPECT_EQ(listed(window, "QWDawam", "WD_NUM"), (QStringList{s("2"), s("3")}));
    window.ComboBox8->setCurrentIndex(0);
    window.pageButton(s("Button1"))->click();
    std::optional<Platform::Report> report = window.pageReport();
    ASSERT_TRUE(report.has_value());
    // The user's report options are applied before prepare(), since the pages are laid out there
    // and a later change would not reach them.
    TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report->prepare();
    ASSERT_GE(pages.pageCount(), 1);
    // The last text holds a figure: all four fixture days are counted, because the absence filter
    // was lifted and the list run again before printing.
    for (const char *shown : {"كشف دوام", "أحمد سالم", "الإدارة", "أيام الدوام : 4"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "frRqwdawam.png");
    screenshot(window, "twnewreportf_tag1.png");
}

// The bulk delete must remove the rows that pass the current filters and leave the others. Three
// leaves of 2, 1 and 1 days give the total of 4; "at work" together with job 2 leaves one row, so
// two of the three remain in the table.
TEST_F(ReportWindow, LeaveDetailDeletesOnlyTheListedRows)
{
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                   "(1, 2, '2026-03-10', '2026-03-11', 2), (2, 2, '2026-03-10', '2026-03-10', 1),"
                   "(3, 2, '2026-03-12', '2026-03-12', 1)"));
    TWNewReportF &window = show(4, "تقرير إجازات الموظفين-تفصيلي");
    EXPECT_EQ(listed(window, "QHolDetail", "WH_NUM").size(), 3);
    EXPECT_EQ(window.totalText(s("SDays")), s("4"));
    window.ComboBox11->setCurrentIndex(1);   // at work only
    window.ComboBox5->setCurrentIndex(2);    // عامل
    EXPECT_EQ(listed(window, "QHolDetail", "WH_NUM"), QStringList{s("2")});
    // The answer is queued before the click, because the deletion asks its question during the
    // click.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window.pageButton(s("BDel"))->click();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 2);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 2")), 0);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("تم حذف السجلات المحددة")));
    EXPECT_TRUE(listed(window, "QHolDetail", "WH_NUM").isEmpty());
    // A leave row opens the leave window.
    window.ComboBox11->setCurrentIndex(0);
    window.ComboBox5->setCurrentIndex(0);
    window.openCurrentRow(s("wwDBGrid6"));
    EXPECT_EQ(opened, QStringList{s("Twholday/2")});
}

// The order of the two halves matters. Space gives employee 2's 3 March an end, so it no longer
// counts as an absence, and the later absence filter finds employee 3 alone. In the detail test,
// where nothing was filled in, the same filter finds both.
TEST_F(ReportWindow, HourlyDetailKeysAndBulkDelete)
{
    TWNewReportF &window = show(8, "تقرير دوام الموظفين-تفصيلي ساعات");
    ASSERT_TRUE(window.pageButton(s("Button27"))->isVisibleTo(&window));
    Platform::DataGrid *grid = window.grid(s("wwDBGrid16"));
    ASSERT_NE(grid, nullptr);
    Platform::Dataset &days = window.dataset(s("QFtDawam"));
    // Employee 2's day of the 3rd has a start and no end: Space fills the end.
    ASSERT_TRUE(days.locate(s("WD_SerNo"), 3));
    grid->setFocus();
    // The end comes from the employee's card, whose w_up_hr is 16:00:00. The next check makes sure
    // the list stays on the edited row after it is saved.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(db().scalar(s("SELECT WD_UPTMH FROM WDAWAM WHERE WD_SerNo = 3")).toString(),
              s("16:00:00"));
    EXPECT_EQ(days.field(s("WD_SerNo")).asLongLong(), 3);
    screenshot(window, "twnewreportf_tag8.png");
    // The bulk delete removes what the list shows: the stopped employee's absence day.
    window.ComboBox8->setCurrentIndex(1);
    EXPECT_EQ(listed(window, "QFtDawam", "WD_NUM"), QStringList{s("3")});
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window.pageButton(s("Button27"))->click();
    // Four days less the one listed leaves three, so the delete did not reach past the filter.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 3);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 3")), 0);
}

// The monthly sheet keeps its eight lines and, under them, rows of the chosen employee's days
// with every column whole, on the 1280 x 800 screen.
TEST_F(ReportWindow, MonthlySheetShowsTheDaysOfItsLineBelow)
{
    TWNewReportF &sheet = show(26, "تقرير الدوام الشهري");
    // A short turn of the event loop lets the layout settle; sizes read straight after show()
    // could be those from before the page was filled.
    QTest::qWait(20);
    TestSupport::expectWindowFits(sheet, "wwDBGrid36");
    Platform::DataGrid *days = sheet.grid(s("wwDBGrid37"));
    ASSERT_NE(days, nullptr);
    EXPECT_GE(TestSupport::visibleRows(*days), 2) << days->viewport()->height() << " px";
    sheet.RadioButton6Click();
    sheet.wwDBDateTimePicker1->setDate(QDate(2026, 3, 1));
    sheet.wwDBDateTimePicker2->setDate(QDate(2026, 3, 31));
    // Setting the two dates is not enough in these tests: periodChosen() is called to make the
    // page run on the new period.
    sheet.periodChosen();
    QTest::qWait(20);
    EXPECT_GE(days->model()->rowCount(), 3);
    EXPECT_GE(TestSupport::visibleRows(*days), 2) << days->viewport()->height() << " px";
    EXPECT_EQ(TestSupport::columnsCutShort(*days).join(s(", ")).toStdString(), "");
    screenshot(sheet, "twnewreportf_tag26_days.png");
}

// The totals line of the detail and of the hourly detail counts the days they list: a day of a
// work place the file does not know, and the days of employees who have no department at all.
TEST_F(ReportWindow, DetailTotalsCountTheDaysTheyList)
{
    // Place 9 is not in WPROJ. Together with the NULL places set below, it covers rows that an
    // inner join on the place would drop from the totals while the list still shows them.
    addDay(1, 4, "08:00:00", "16:00:00", "08:00:00", 9);
    db().execute(s("UPDATE WORKER SET W_WRKPL = NULL"));
    db().execute(s("UPDATE WDAWAM SET WD_WRKPL = NULL WHERE WD_DATE = :d"),
                 {{s("d"), QDate(2026, 3, 2)}});
    const struct { int tag; const char *caption; const char *list; } pages[] = {
        {1, "تقرير دوام الموظفين-تفصيلي", "QWDawam"},
        {8, "تقرير دوام الموظفين-تفصيلي ساعات", "QFtDawam"},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.caption);
        TWNewReportF &detail = show(page.tag, page.caption);
        if (page.tag == 1)
            detail.pageButton(s("Button1"))->click();
        // Five days: the fixture's four and the one added above. The time is 8 + 8 + 0 + 0 + 8 =
        // 24 hours and must read 24:00:00, not wrap round to zero as a time of day would. The
        // amounts are 5 x 100.
        EXPECT_EQ(listed(detail, page.list, "WD_NUM").size(), 5);
        EXPECT_EQ(detail.totalText(page.tag == 1 ? s("Cntr") : s("#count")), s("5"));
        EXPECT_EQ(detail.totalText(s("TotalTime")), s("24:00:00"));
        if (page.tag == 1) {
            EXPECT_EQ(detail.totalText(s("BasAm")), s("500.00"));
            EXPECT_EQ(detail.totalText(s("TotAm")), s("500.00"));
        }
        // The window is deleted before the next page opens, so the two never run side by side.
        delete &detail;
    }
}

// An employee paid in dollars: the detail lists his days' amounts in dollars beside "USD", and
// the totals, on the screen and on paper, add each currency's amounts apart.
TEST_F(ReportWindow, DetailShowsEachEmployeesAmountsInHisCurrencyAndTotalsEachApart)
{
    db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short) "
                   "VALUES (2, 'دولار', 'USD')"));
    db().execute(s("UPDATE WORKER SET w_curcode = 2 WHERE W_NUM = 2"));
    // The dollar amounts live in columns of their own; WD_BASAM still holds 100 for these days.
    // The list must therefore take 26.67 from the second pair for employee 2 and 100 from the
    // first pair for the others.
    db().execute(s("UPDATE WDAWAM SET WD_BASAM2 = 26.67, WD_TOTAM2 = 26.67 WHERE WD_NUM = 2"));
    const QString local =
        db().scalar(s("SELECT Cur_Short FROM CurTypes WHERE Cur_Code = 1")).toString();
    TWNewReportF &detail = show(1, "تقرير دوام الموظفين-تفصيلي");
    detail.pageButton(s("Button1"))->click();
    EXPECT_EQ(listed(detail, "QWDawam", "WD_NUM"),
              (QStringList{s("1"), s("2"), s("2"), s("3")}));
    EXPECT_EQ(listed(detail, "QWDawam", "Cur_Short"),
              (QStringList{local, s("USD"), s("USD"), local}));
    EXPECT_EQ(listed(detail, "QWDawam", "WD_BASAM"),
              (QStringList{s("100"), s("26.67"), s("26.67"), s("100")}));
    // Employees 1 and 3 give 2 x 100 = 200.00 in the local currency, and employee 2 gives 2 x
    // 26.67 = 53.34 in dollars. The figures are wrapped by the same helper as on the screen and
    // the currencies are parted by two spaces, so the comparison is exact to the character.
    const QString both = Platform::isolatedFigure(s("200.00")) + s(" ") + local + s("  ")
        + Platform::isolatedFigure(s("53.34")) + s(" USD");
    EXPECT_EQ(detail.totalText(s("BasAm")), both);
    EXPECT_EQ(detail.totalText(s("TotAm")), both);
    EXPECT_EQ(detail.totalText(s("Cntr")), s("4"));
    // The totals show their captions and both currencies' sums whole on the 1280 x 800 screen.
    TestSupport::expectWindowFits(detail, "wwDBGrid1");
    QTest::qWait(20);
    QWidget *totals = detail.findChild<QLineEdit *>(s("Total_BasAm"))->parentWidget();
    EXPECT_EQ(TestSupport::labelsCutShort(*totals).join(s(", ")).toStdString(), "");
    EXPECT_EQ(TestSupport::editsCutShort(*totals).join(s(", ")).toStdString(), "");
    // Collects the name of any total box that a visible caption overlaps, so a failure says which
    // pair collides and not merely that one does.
    QStringList covered;
    for (const QLabel *caption : totals->findChildren<QLabel *>())
        for (const QLineEdit *box : totals->findChildren<QLineEdit *>())
            if (caption->isVisible() && box->isVisible()
                && caption->geometry().intersects(box->geometry()))
                covered << caption->text() + s(" under ") + box->objectName();
    EXPECT_EQ(covered.join(s(", ")).toStdString(), "");
    screenshot(detail, "twnewreportf_tag1_currencies.png");

    std::optional<Platform::Report> report = detail.pageReport();
    ASSERT_TRUE(report.has_value());
    TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
    const QString printed = report->prepare().text();
    for (const char *shown : {"26.67", "53.34", "200.00", "USD"})
        EXPECT_TRUE(printed.contains(s(shown))) << shown;
    // 253.34 is 200.00 + 53.34, the figure that would appear if the two currencies were added
    // together.
    EXPECT_FALSE(printed.contains(s("253.34"))) << printed.toStdString();
}

TEST_F(ReportWindow, AbsenceRecordingAndMonthlySheet)
{
    // The UPDATE below needs a row to work on; with an empty table it would change nothing and the
    // days off would stay unset.
    if (count(s("SELECT COUNT(*) FROM ratbconst")) == 0)
        db().execute(s("INSERT INTO ratbconst (WeekEnd1) VALUES (NULL)"));
    db().execute(s("UPDATE ratbconst SET WeekEnd1 = 6, WeekEnd2 = 7"));
    TWNewReportF &absences = show(23, "تسجيل الغياب لمن ليس له دوام");
    // Employee 3 is missing because he is stopped, so no absences are recorded for him either, and
    // the count below rests on two employees.
    EXPECT_EQ(listed(absences, "QAbsents", "W_NUM"), (QStringList{s("1"), s("2")}));
    // Without a period the recording must refuse with a message and add nothing; the count taken
    // after the real run would show any extra rows.
    absences.pageButton(s("Button26"))->click();
    EXPECT_EQ(m_messages.lastText(), s("يجب تحديد الفترة- التاريخ"));
    absences.RadioButton6Click();
    absences.wwDBDateTimePicker1->setDate(QDate(2026, 3, 1));
    absences.wwDBDateTimePicker2->setDate(QDate(2026, 3, 5));
    absences.periodChosen();
    absences.pageButton(s("Button26"))->click();
    // 1st to 5th, no days off: employee 1 has the 2nd; employee 2 the 2nd and 3rd.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_HolNum = 1")), 4 + 3);
    absences.close();

    // The only February day in the database, so the sheet for that month has exactly one line.
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, WD_HolNum) "
                   "VALUES (1, '2026-02-10', '08:00:00', '16:00:00', '08:00:00', NULL)"));
    TWNewReportF &sheet = show(26, "تقرير الدوام الشهري");
    sheet.RadioButton6Click();
    sheet.wwDBDateTimePicker1->setDate(QDate(2026, 2, 1));
    sheet.wwDBDateTimePicker2->setDate(QDate(2026, 2, 28));
    sheet.periodChosen();
    Platform::DataGrid *grid = sheet.grid(s("wwDBGrid36"));
    ASSERT_NE(grid, nullptr);
    // The day columns follow the month: February 2026 has 28 days, so there is a column D28 and
    // none for D29. March, further down, brings D31.
    EXPECT_GE(grid->columnOfField(s("D28")), 0);
    EXPECT_LT(grid->columnOfField(s("D29")), 0);
    Platform::Dataset &lines = sheet.dataset(s("TOneMonthRep"));
    ASSERT_EQ(lines.recordCount(), 1);
    // The three kinds of cell: the 10th has worked hours, the 6th falls on a day off, and the 9th
    // is a working day without a record and stays blank.
    EXPECT_EQ(lines.field(s("D10")).asString(), s("+"));
    EXPECT_EQ(lines.field(s("D06")).asString(), s("F"));   // a Friday
    EXPECT_EQ(lines.field(s("D09")).asString(), QString());
    screenshot(sheet, "twnewreportf_tag26.png");
    // March: an absence day shows the code of leave type 1.
    db().execute(s("UPDATE whol_type SET wht_Code = 'غ' WHERE wht_num = 1"));
    sheet.wwDBDateTimePicker1->setDate(QDate(2026, 3, 1));
    sheet.wwDBDateTimePicker2->setDate(QDate(2026, 3, 31));
    sheet.periodChosen();
    ASSERT_TRUE(lines.locate(s("WNum"), 1));
    EXPECT_EQ(lines.field(s("D01")).asString(), s("غ"));
    EXPECT_EQ(lines.field(s("D02")).asString(), s("+"));
    EXPECT_GE(grid->columnOfField(s("D31")), 0);
}

// This page filters and edits through a dataset of its own, so narrowing it to one employee must
// not narrow the attendance table that other windows share. Edits made through it still have to
// pass the same rule and the same rights check.
TEST_F(ReportWindow, ReviewPageEditsItsOwnViewOfTheDays)
{
    TWNewReportF &window = show(20, "تقرير وتعديل الدوام للموظفين");
    Platform::Dataset &days = window.dataset(s("WDawamView"));
    EXPECT_EQ(days.recordCount(), 4);
    window.RadioButton2Click();
    window.Edit1->setText(s("2"));
    window.Edit1Exit();
    EXPECT_EQ(days.recordCount(), 2);
    // The shared attendance table is never filtered by this page.
    EXPECT_TRUE(workers->TWDAWAM.filter().isEmpty());
    // F2 on the day without an end puts the card's start; Space then fills the end.
    Platform::DataGrid *grid = window.grid(s("wwDBGrid30"));
    grid->setFocus();
    ASSERT_TRUE(days.locate(s("WD_SerNo"), 3));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(db().scalar(s("SELECT WD_UPTMH FROM WDAWAM WHERE WD_SerNo = 3")).toString(),
              s("16:00:00")) << m_messages.shownTexts().join(s("|")).toStdString();
    // An edit typed into the view passes the attendance-day rule at post.
    ASSERT_TRUE(days.locate(s("WD_SerNo"), 2));
    days.edit();
    // Serial 2 ends at 16:00, so moving its start to 09:00 must store 07:00:00 as the worked time.
    // The test never sets that field, which proves that posting recalculates it.
    days.field(s("WD_BGTMH")).setValue(QTime(9, 0));
    days.post();
    EXPECT_EQ(db().scalar(s("SELECT WD_DWMHR FROM WDAWAM WHERE WD_SerNo = 2")).toString(),
              s("07:00:00"));
    screenshot(window, "twnewreportf_tag20.png");
    // A long name shows whole in its column.
    const QString longName = s("عبد الرحمن بن محمد بن عبد الله آل عبد اللطيف الحسيني");
    db().execute(s("UPDATE WORKER SET W_NAME = :n WHERE W_NUM = 2"), {{s("n"), longName}});
    // The name was changed by plain SQL, behind the dataset's back. The employee table is read
    // again, and Edit1Exit() then runs the list anew so that the column is measured with the new
    // name.
    workers->TWORKER.requery();
    window.Edit1Exit();
    const int nameColumn = grid->columnOfField(s("worker_name"));
    ASSERT_TRUE(days.locate(s("WD_NUM"), 2));
    EXPECT_EQ(days.field(s("worker_name")).asString(), longName);
    EXPECT_GE(grid->columnWidth(nameColumn), grid->fontMetrics().horizontalAdvance(longName));
    // Without the page's right the post is refused.
    logInAsClerk(QStringList{s("Dawam")});
    days.edit();
    days.field(s("WD_BGTMH")).setValue(QTime(8, 0));
    EXPECT_THROW(days.post(), Platform::RuleError);
    days.cancel();
}

// Tag 25 serves several reports, told apart by the Tag of QLBgDawam: 25 lists late starts and 27
// lists days shorter than required.
TEST_F(ReportWindow, LateVariantsAndSettlements)
{
    db().execute(s("UPDATE WDAWAM SET WD_HrMinPerDay = '08:00:00'"));
    // Starting at 08:20 instead of 08:00 makes this day 20 minutes late, and its 07:40 falls short
    // of the 8 hours set above. One row thus serves both reports.
    db().execute(s("UPDATE WDAWAM SET WD_BGTMH = '08:20:00', WD_DWMHR = '07:40:00' "
                   "WHERE WD_SerNo = 1"));
    TWNewReportF &late = show(25, "تقرير المتأخرين عن بدء الدوام", 25, "QLBgDawam");
    EXPECT_EQ(late.ComboBox6->itemText(0), s("كل تأخير حضور"));
    EXPECT_EQ(late.ComboBox7->currentText(), s("تجاوز عن فترة السماح"));
    EXPECT_EQ(listed(late, "QLBgDawam", "LMinutes"), QStringList{s("20")});
    EXPECT_EQ(late.totalText(s("LateTotal")), s("0:20"));
    screenshot(late, "twnewreportf_tag25.png");
    late.close();
    TWNewReportF &shortDays = show(25, "تقرير الدوام الفعلي أقل من الدوام", 27, "QLBgDawam");
    // Worked time below the required time: the late day and the two days without work.
    EXPECT_EQ(listed(shortDays, "QLBgDawam", "WD_DATE").size(), 3);
    shortDays.close();

    db().execute(s("INSERT INTO WLAWRD (WA_NUM, WA_DATE, Wa_SerNo, WA_HOLAMNT, WA_MKAAMNT, "
                   "WA_OTHER, WA_Discnt, WA_Solf, WA_Qard, WA_Other1) "
                   "VALUES (1, '2026-03-31', 1, 1000, 2000, 100, 50, 200, 300, 25)"));
    TWNewReportF &settlements = show(19, "تقرير مكافأة نهاية الخدمة الموظفين و العمال");
    Platform::Dataset &award = settlements.dataset(s("QWAward"));
    ASSERT_EQ(award.recordCount(), 1);
    // Deductions are 50 + 200 + 300 + 25 = 575. The total is 1000 + 2000 + 100 - 575 = 2525. Each
    // amount differs from the others, so leaving one out or giving it the wrong sign changes the
    // result.
    EXPECT_DOUBLE_EQ(award.field(s("dis_total")).asFloat(), 575);
    EXPECT_DOUBLE_EQ(award.field(s("total")).asFloat(), 2525);
    settlements.openCurrentRow(s("wwDBGrid28"));
    EXPECT_EQ(opened, QStringList{s("Twend_service/2")});
    EXPECT_EQ(workers->OpenWorkerNo, 1);
}

// Sends the sheet through a real print queue and reads the text of the resulting PDF. It skips
// itself where the queue or pdftotext is not available, since it could then prove nothing.
TEST_F(ReportWindow, MonthlySheetPrintsThroughCups)
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    if (!Platform::ReportPrinter::printerNames().contains(queue)
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    // The stamp becomes employee 1's name, so it is printed on the sheet and marks the PDF that
    // belongs to this run.
    const QString stamp = TestSupport::printStamp(QStringLiteral("Month"));
    db().execute(s("UPDATE WORKER SET W_NAME = :n WHERE W_NUM = 1"), {{s("n"), stamp}});
    TWNewReportF &sheet = show(26, "تقرير الدوام الشهري");
    sheet.RadioButton6Click();
    sheet.wwDBDateTimePicker1->setDate(QDate(2026, 3, 1));
    sheet.wwDBDateTimePicker2->setDate(QDate(2026, 3, 31));
    sheet.periodChosen();
    std::optional<Platform::Report> report = sheet.pageReport();
    ASSERT_TRUE(report.has_value());
    TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report->prepare();
    saveReport(prepared, "OneMonthRepPrint.png");
    // The list of PDF files is taken before printing, so the search afterwards can tell a new file
    // from one that was already there.
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue));
    const QString printed = TestSupport::printedText(stamp, before);
    ASSERT_FALSE(printed.isEmpty()) << "no printed PDF";
    EXPECT_TRUE(printed.contains(s("تقرير الدوام الشهري"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(s("31"))) << printed.toStdString();
}

// Checks three lists that hang together: a total for each employee, his leave types, and his
// single leaves. The lower two must follow the row chosen in the first and must keep the
// leave-type filter when they are refilled.
TEST_F(ReportWindow, LeaveTotalsFollowTheirRowsAndPrintEachEmployeesTypes)
{
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                   "(1, 2, '2026-03-10', '2026-03-11', 2), (1, 1, '2026-03-20', '2026-03-20', 1),"
                   "(2, 2, '2026-03-12', '2026-03-14', 3)"));
    TWNewReportF &window = show(5, "تقرير إجازات الموظفين-إجمالي");
    // Employee 1 has 2 + 1 days over two types and employee 2 has 3 days of one type. The equal
    // sums mean that the types list is what shows whether the lower lists have moved.
    EXPECT_EQ(listed(window, "QWHolTot", "WhDays"), (QStringList{s("3"), s("3")}));
    EXPECT_EQ(listed(window, "QProjTot", "wht_desc"), (QStringList{s("غياب"), s("سنوية")}));
    window.dataset(s("QWHolTot")).locate(s("WH_NUM"), 2);
    EXPECT_EQ(listed(window, "QProjTot", "wht_desc"), QStringList{s("سنوية")});
    EXPECT_EQ(listed(window, "QHolDetail", "WH_DAYS"), QStringList{s("3")});
    // With a leave type chosen, the refilled lists keep it.
    window.ComboBox1->setCurrentIndex(1);
    // Going to employee 1 refills the lower lists with the filter on. He has both types, so a
    // refill that lost the filter would show two rows here.
    window.dataset(s("QWHolTot")).first();
    EXPECT_EQ(listed(window, "QProjTot", "wht_desc"), QStringList{s("غياب")});
    window.ComboBox1->setCurrentIndex(0);
    std::optional<Platform::Report> report = window.pageReport(s("BitBtn13"));
    ASSERT_TRUE(report.has_value());
    TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report->prepare();
    for (const char *shown : {"أحمد سالم", "سعيد خالد", "غياب", "سنوية"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "WHolKindTotPrint.png");
}

// The leave pages keep eight rows of their main list and the rows the screen leaves of the list
// under it in sight, at the window's least size on the 1280 x 800 screen, with rows in each.
TEST_F(ReportWindow, LeavePagesShowRowsOfTheListBelow)
{
    addRecordsOfEveryPage();
    const struct
    {
        int tag;
        const char *mainGrid;
        const char *below;
    } pages[] = {{5, "wwDBGrid8", "wwDBGrid7"},
                 {6, "wwDBGrid11", "wwDBGrid12"},
                 {7, "wwDBGrid13", "wwDBGrid15"}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.tag);
        TWNewReportF &window = show(page.tag, "تقرير");
        QTest::qWait(20);
        TestSupport::expectWindowFits(window, page.mainGrid);
        // Shrinks the window to its least size, where the two lists compete hardest for height,
        // and lets the layout settle before the rows are counted.
        window.resize(window.minimumSizeHint());
        QTest::qWait(20);
        Platform::DataGrid *below = window.grid(s(page.below));
        ASSERT_NE(below, nullptr);
        EXPECT_GE(TestSupport::visibleRows(*below), TWNewReportF::DetailRows)
            << below->viewport()->height() << " px";
        EXPECT_GE(TestSupport::visibleRows(*window.grid(s(page.mainGrid))), 8);
        delete &window;
    }
}

// Each leave type of an employee's balance reads its allowed, used and remaining days as
// numbers: a type of which he took no leave reads 0 used, and one whose allowed days were never
// given (the balance row the leave-types window adds) 0 allowed.
TEST_F(ReportWindow, LeaveBalanceReadsZeroWhereNoLeaveWasTaken)
{
    // The stored remainder is 0 although 14 days are allowed and 2 taken. The expected 12 can
    // therefore only come from a calculation and not from wt_rem.
    db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) VALUES "
                   "(1, 1, NULL, NULL), (1, 2, 14, 0), (2, 2, 21, 0)"));
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                   "(1, 2, '2026-03-10', '2026-03-11', 2)"));
    TWNewReportF &data = show(11, "تقرير رصيد الإجازات", 5, "BitBtn24");
    data.dataset(s("QWorkers")).locate(s("W_NUM"), 1);
    // Lets the pending updates run, so that the balance grid has followed the employee before its
    // rows are read.
    QApplication::processEvents();
    Platform::DataGrid &grid = *data.wwDBGrid20;
    // Reads the text the grid displays, not the field's value, because the point is that a NULL
    // reaches the reader as "0" and not as an empty cell.
    auto shown = [&grid](int row, const char *field) {
        return grid.model()->index(row, grid.columnOfField(s(field))).data().toString();
    };
    ASSERT_EQ(grid.model()->rowCount(), 2);
    const struct
    {
        const char *type;
        const char *allowed;
        const char *used;
        const char *remaining;
    } rows[] = {{"غياب", "0", "0", "0"}, {"سنوية", "14", "2", "12"}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(rows[row].type);
        EXPECT_EQ(shown(row, "wht_desc"), s(rows[row].type));
        EXPECT_EQ(shown(row, "wt_count"), s(rows[row].allowed));
        EXPECT_EQ(shown(row, "DoneDays"), s(rows[row].used));
        EXPECT_EQ(shown(row, "BalDays2"), s(rows[row].remaining));
    }
    // The next employee's balance: nothing taken of his one type.
    data.dataset(s("QWorkers")).locate(s("W_NUM"), 2);
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(shown(0, "DoneDays"), s("0"));
    EXPECT_EQ(shown(0, "BalDays2"), s("21"));
    // Twenty-two days taken of twenty-one: one day over, read with its minus in front.
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                   "(2, 2, '2026-04-01', '2026-04-22', 22)"));
    // The leave was added by SQL, so the balances must be queried again before 21 - 22 = -1 can
    // show.
    data.dataset(s("QWrkHoldays")).requery();
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(shown(0, "BalDays2"), s("-1"));
    // The model's text can be right while the painted text is not: in a right-to-left layout a
    // minus may be drawn after its digits. This check therefore looks at what is drawn.
    EXPECT_EQ(TestSupport::minusDrawnAfterDigits(data), QStringList());
}

TEST_F(ReportWindow, PersonnelDataAdvancesAndLoans)
{
    db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) "
                   "VALUES (1, 2, 14, 0)"));
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                   "(1, 2, '2026-03-10', '2026-03-11', 2)"));
    TWNewReportF &data = show(11, "تقرير رصيد الإجازات", 5, "BitBtn24");
    EXPECT_EQ(listed(data, "QWorkers", "W_NUM").size(), 3);
    EXPECT_TRUE(data.wwDBGrid20->isVisibleTo(&data));
    // 14 days allowed less 2 taken; the stored remainder of 0 is not what is shown.
    EXPECT_EQ(listed(data, "QWrkHoldays", "BalDays2"), QStringList{s("12")});
    EXPECT_FALSE(data.RadioButton7->isVisibleTo(&data));
    // The balances are what this report is read for: at the window's least size the allowed,
    // used and remaining days stand in sight without scrolling, and the print gives each
    // employee's balances under the same titles.
    const QSize least = data.minimumSizeHint().expandedTo(data.minimumSize());
    EXPECT_LE(least.width(), 1280);
    EXPECT_LE(least.height(), 800);
    data.resize(least);
    QApplication::processEvents();
    // The column widths together must not exceed the visible width, so nothing has to be scrolled
    // sideways to read a balance.
    EXPECT_LE(data.wwDBGrid20->horizontalHeader()->length(), data.wwDBGrid20->viewport()->width());
    std::optional<Platform::Report> balances = data.pageReport(s("BitBtn24"));
    ASSERT_TRUE(balances.has_value());
    TFrmPreview::set_report_optn(*balances, dm1f->TGroupOptions);
    const Platform::PreparedReport printed = balances->prepare();
    for (const char *shown : {"رصيد الإجازات", "أحمد سالم", "الإجازة", "مسموح", "مستنفذ",
                              "المتبقي", "سنوية", "14", "2", "12"})
        EXPECT_TRUE(printed.find(s(shown)).has_value()) << shown;
    saveReport(printed, "frQWorkersHoliday.png");
    data.openCurrentRow(s("wwDBGrid19"));
    EXPECT_EQ(opened.last(), s("TWWORKERS/0"));
    EXPECT_EQ(workers->PickedWorkerNo, 1);
    screenshot(data, "twnewreportf_tag11.png");
    data.close();

    db().execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt, Ws_NOTE) VALUES "
                   "(1, '2026-03-05', 150, 'سلفة'), (2, '2026-03-06', 250, 'سلفة'), "
                   "(9, '2026-03-07', 50, 'سلفة')"));
    TWNewReportF &advances = show(21, "تقرير سلفيات الموظفين تفصيلي");
    // Advances and loans treat an unknown employee differently. Employee 9 is in no WORKER row,
    // yet his advance is listed and counted, 150 + 250 + 50 = 450, whereas his loan is left out
    // below.
    EXPECT_EQ(listed(advances, "QSolfahDet", "Ws_NUM").size(), 3);   // the unknown one too
    EXPECT_EQ(advances.totalText(s("SolTot")), s("450.00"));
    advances.ComboBox5->setCurrentIndex(2);   // job: only employee 2
    EXPECT_EQ(listed(advances, "QSolfahDet", "Ws_NUM"), QStringList{s("2")});
    advances.openCurrentRow(s("wwDBGrid31"));
    EXPECT_EQ(opened.last(), s("TWSalfiatF/2"));
    // An advance is handed over by its date, so the window that opens can find the record.
    EXPECT_EQ(workers->OpenRecDate, QDate(2026, 3, 6));
    advances.close();

    db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) VALUES "
                   "(7, 1, '2026-01-01', 1200, 100, 300, 900), (8, 9, '2026-01-01', 500, 50, 0, 500)"));
    TWNewReportF &loans = show(24, "تقرير قروض الموظفين");
    EXPECT_EQ(listed(loans, "QWQardDet", "QNum"), QStringList{s("7")});   // employee 9 unknown
    // 900 and not 1400: the 500 still owed by employee 9 stays out of the total, just as his row
    // stays out of the list.
    EXPECT_EQ(loans.totalText(s("QStill")), s("900.00"));
    loans.openCurrentRow(s("wwDBGrid34"));
    EXPECT_EQ(opened.last(), s("TWQardFF/2"));
    EXPECT_EQ(workers->PickedWorkerNo, 7);   // the loan's number
}

// A page can be supplied from outside the window: build makes its grid and totals once, and run
// fills them whenever the filters ask for it. The window finds the page by its tag.
TEST_F(ReportWindow, PagesAddedByAnotherFolder)
{
    int runs = 0;
    TWNewReportF::Page page;
    page.build = [](TWNewReportF &window, QWidget *results) {
        window.addGrid(results, "wwDBGrid17", "QWratb", {{"W_NUM", "الرقم"}, {"W_NAME", "الاسم"}});
        window.addTotal("العدد", "QWratb", "#count");
    };
    page.run = [&runs](TWNewReportF &window) {
        ++runs;
        Personnel::PersonnelReports::Query query{s("SELECT W_NUM, W_NAME FROM WORKER "
                                                   "WHERE W_FLAG = :f ORDER BY W_NUM"),
                                                 {{s("f"), 1}},
                                                 {}};
        window.runQuery("QWratb", query);
    };
    TWNewReportF::addPage(9, page);
    TWNewReportF &window = show(9, "تقرير رواتب فترة مختصر", 1, "BitBtn18");
    // Opening the page runs it once, and the two employees whose W_FLAG is 1 are listed. Changing
    // a filter box must run it a second time, although this query does not use that filter.
    EXPECT_EQ(runs, 1);
    ASSERT_NE(window.grid(s("wwDBGrid17")), nullptr);
    EXPECT_EQ(window.totalText(s("#count")), s("2"));
    window.ComboBox11->setCurrentIndex(1);
    EXPECT_EQ(runs, 2);
    // The registration is shared by all windows and would outlive the test. The page also captures
    // the local counter by reference, so it is replaced by an empty one before that counter goes
    // out of scope.
    TWNewReportF::addPage(9, {});
}

// Builds the window by hand and not through show(), whose hook would swallow the opening; here the
// real employee windows have to appear.
TEST_F(ReportWindow, EmployeeFilesOpenBesideTheReport)
{
    auto *window = new TWNewReportF;
    window->setTag(11);
    window->findChild<QObject *>(s("BitBtn24"))->setProperty("Tag", 2);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Platform::Dataset &employees = window->dataset(s("QWorkers"));
    ASSERT_TRUE(employees.locate(s("W_NUM"), 1));
    window->openCurrentRow(s("wwDBGrid19"));
    ASSERT_TRUE(employees.locate(s("W_NUM"), 2));
    window->openCurrentRow(s("wwDBGrid19"));
    int files = 0;
    // Counts visible windows by class name. Two of them prove that the second employee got a
    // window of his own and did not take over the first one's.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && QString::fromLatin1(top->metaObject()->className()) == s("TWWORKERS"))
            ++files;
    EXPECT_EQ(files, 2);
    // The list stays on the employee opened last.
    EXPECT_EQ(employees.field(s("W_NUM")).asLongLong(), 2);
}

// Prepares the prints of the pages in the table and looks for one text that only turns up if the
// right report was filled. A page may have several print buttons, and a print may have several
// variants.
TEST_F(ReportWindow, EveryPrintPrepares)
{
    addRecordsOfEveryPage();
    struct Case
    {
        // The tag picks the page and the button picks the print on it. Variant and marker go to
        // show(), and a null marker leaves the window's own setting alone. The last field is the
        // text the pages must contain, so each case has to give one.
        int tag;
        const char *button;
        int variant = 0;
        const char *marker = nullptr;
        const char *shown = nullptr;
    };
    const Case cases[] = {
        {2, "BitBtn1", 0, nullptr, "مجموع دوام الموظفين"},
        {3, "BitBtn3", 0, nullptr, "الإدارة"},
        {8, "BitBtn16", 0, nullptr, "يوسف علي"},
        {4, "BitBtn5", 0, nullptr, "كشف الإجازات"},
        {5, "BitBtn8", 0, nullptr, "أحمد سالم"},
        {6, "BitBtn9", 0, nullptr, "سنوية"},
        {6, "BitBtn14", 0, nullptr, "سنوية"},
        {7, "BitBtn11", 0, nullptr, "الإدارة"},
        {7, "BitBtn15", 0, nullptr, "الإدارة"},
        {11, "BitBtn24", 1, "BitBtn24", "بيانات الموظفين الشخصية"},
        {11, "BitBtn24", 2, "BitBtn24", "محاسب"},
        {11, "BitBtn24", 3, "BitBtn24", "بيانات الراتب والبنوك"},
        {11, "BitBtn24", 4, "BitBtn24", "بيانات الراتب والبدلات"},
        {11, "BitBtn24", 5, "BitBtn24", "سنوية"},
        {12, "BitBtn26", 0, nullptr, "بكالوريوس"},
        {13, "BitBtn28", 0, nullptr, "تدقيق"},
        {14, "BitBtn30", 0, nullptr, "السلامة"},
        {15, "BitBtn32", 0, nullptr, "2:30:00"},
        {16, "BitBtn34", 0, nullptr, "خصم"},
        {17, "BitBtn36", 0, nullptr, "75.00"},
        {18, "BitBtn38", 0, nullptr, "مراجعة"},
        {19, "BitBtn40", 0, nullptr, "500.00"},
        {25, "BitBtn49", 25, "QLBgDawam", "كشف المتأخرين عن بدء الدوام بعد الساعة"},
        {25, "BitBtn49", 26, "QLBgDawam", "كشف المغادرين قبل نهاية الدوام"},
        {25, "BitBtn49", 27, "QLBgDawam", "كشف الموظفين المداومون أقل من الدوام الرسمي"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + c.button + " " + std::to_string(c.variant));
        TWNewReportF &window = show(c.tag, "تقرير", c.variant, c.marker);
        std::optional<Platform::Report> report = window.pageReport(s(c.button));
        ASSERT_TRUE(report.has_value());
        // Options first, then prepare, in the same order as in the other print tests. The window
        // is deleted only after the pages have been searched.
        TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report->prepare();
        EXPECT_GE(pages.pageCount(), 1);
        EXPECT_TRUE(pages.find(s(c.shown)).has_value()) << c.shown;
        delete &window;
    }
}

// Every page, run on rows of each of its lists, fits the 1280 x 800 screen with each of its
// lists' columns whole at the window's least size: the window widens for them up to the screen,
// and a list of more columns than the screen holds scrolls sideways, each column whole.
TEST_F(ReportWindow, EveryPageShowsItsColumnsWhole)
{
    addRecordsOfEveryPage();
    // Identity numbers of nine digits and telephone numbers of ten.
    db().execute(s("UPDATE WORKER SET W_IDNO = 400123450 + W_NUM, W_TEL = '0229812345', "
                   "w_jawal = '0599123456', W_SEX = 'أنثى'"));
    db().execute(s("UPDATE WDAWAM SET WD_HrMinPerDay = '08:00:00'"));
    // From 08:20 to 15:30 is 07:10. The one day is late, ends early and falls short of 8 hours, so
    // each of the three variants of tag 25 has a row to show.
    db().execute(s("UPDATE WDAWAM SET WD_BGTMH = '08:20:00', WD_UPTMH = '15:30:00', "
                   "WD_DWMHR = '07:10:00' WHERE WD_SerNo = 1"));
    const struct
    {
        int tag;
        const char *mainGrid;
        int variant;
        const char *marker;
    } pages[] = {
        {1, "wwDBGrid1", 0, nullptr},        {2, "wwDBGrid2", 0, nullptr},
        {3, "wwDBGrid4", 0, nullptr},        {4, "wwDBGrid6", 0, nullptr},
        {5, "wwDBGrid8", 0, nullptr},        {6, "wwDBGrid11", 0, nullptr},
        {7, "wwDBGrid13", 0, nullptr},       {8, "wwDBGrid16", 0, nullptr},
        {11, "wwDBGrid19", 1, "BitBtn24"},   {11, "wwDBGrid19", 2, "BitBtn24"},
        {11, "wwDBGrid19", 3, "BitBtn24"},   {11, "wwDBGrid19", 4, "BitBtn24"},
        {11, "wwDBGrid19", 5, "BitBtn24"},   {12, "wwDBGrid21", 0, nullptr},
        {13, "wwDBGrid22", 0, nullptr},      {14, "wwDBGrid23", 0, nullptr},
        {15, "wwDBGrid24", 0, nullptr},      {16, "wwDBGrid25", 0, nullptr},
        {17, "wwDBGrid26", 0, nullptr},      {18, "wwDBGrid27", 0, nullptr},
        {19, "wwDBGrid28", 0, nullptr},      {20, "wwDBGrid30", 0, nullptr},
        {21, "wwDBGrid31", 0, nullptr},      {22, "wwDBGrid32", 0, nullptr},
        {23, "wwDBGrid33", 0, nullptr},      {24, "wwDBGrid34", 0, nullptr},
        {25, "wwDBGrid35", 25, "QLBgDawam"}, {25, "wwDBGrid35", 26, "QLBgDawam"},
        {25, "wwDBGrid35", 27, "QLBgDawam"}, {26, "wwDBGrid36", 0, nullptr},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(std::to_string(page.tag) + " " + std::to_string(page.variant));
        TWNewReportF &window = show(page.tag, "تقرير", page.variant, page.marker);
        // Two pages need a push before they have rows as wanted: page 1 waits for its button, and
        // the monthly sheet is given March, where the fixture's days lie.
        if (page.tag == 1)
            window.pageButton(s("Button1"))->click();
        if (page.tag == 26) {
            window.RadioButton6Click();
            window.wwDBDateTimePicker1->setDate(QDate(2026, 3, 1));
            window.wwDBDateTimePicker2->setDate(QDate(2026, 3, 31));
            window.periodChosen();
        }
        // The window as a person sees it: laid out anew for what the run showed.
        QTest::qWait(20);
        // Every list of the page has its columns and rows to be looked at.
        for (QTableView *list : window.findChildren<QTableView *>()) {
            // Lists hidden in this variant or belonging to other pages are passed over. Each
            // visible one must have rows, because the widths of an empty list would prove nothing
            // about its contents.
            if (!list->isVisibleTo(&window))
                continue;
            ASSERT_NE(list->model(), nullptr) << list->objectName().toStdString();
            EXPECT_GT(list->model()->columnCount(), 0) << list->objectName().toStdString();
            EXPECT_GT(list->model()->rowCount(), 0) << list->objectName().toStdString();
        }
        TestSupport::expectWindowFits(window, page.mainGrid);
        screenshot(window, ("twnewreportf_page" + std::to_string(page.tag) + "_"
                            + std::to_string(page.variant) + ".png").c_str());
        delete &window;
    }
}

// The order chosen by a title click is kept in the shared workers module and not in the grid, so
// it lasts through a new query and is also seen by other lists.
TEST_F(ReportWindow, HourlyDetailTitleClickOrdersTheNextRun)
{
    TWNewReportF &window = show(8, "تقرير دوام الموظفين-تفصيلي ساعات");
    // The order without any click is by date, then employee: on the 2nd employees 1 and 2, on the
    // 3rd employees 2 and 3.
    EXPECT_EQ(listed(window, "QFtDawam", "WD_NUM"), (QStringList{s("1"), s("2"), s("2"), s("3")}));
    // A title click of this grid: the rows follow at once and the next run keeps the order.
    workers->WwDbgridSort(window.dataset(s("QFtDawam")), s("WD_NUM"));   // descending first
    window.ComboBox11->setCurrentIndex(1);   // at work only: a new run
    // The order stays descending although the filter started a new query, and the stopped employee
    // 3 drops out.
    EXPECT_EQ(listed(window, "QFtDawam", "WD_NUM"), (QStringList{s("2"), s("2"), s("1")}));
    // An order left by another grid on a column this list has not: date and employee.
    workers->SortField = s("Bl_num");
    window.ComboBox11->setCurrentIndex(0);
    EXPECT_EQ(listed(window, "QFtDawam", "WD_NUM"), (QStringList{s("1"), s("2"), s("2"), s("3")}));
}
