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
#include "platform/errors.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/printedpdf.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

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

// The report window on a small company: two work places, three employees and days of March
// 2026 with leave.
class ReportWindow : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        addLeaveType(1, "غياب");
        addLeaveType(2, "سنوية");
        db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (1, 'الإدارة'), (2, 'المصنع'), "
                       "(3, 'المصنع')"));
        db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'محاسب'), (2, 'عامل')"));
        addEmployee(1, "أحمد سالم");
        addEmployee(2, "سعيد خالد");
        addEmployee(3, "يوسف علي", 2);
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_JOB = 1, w_bg_hr = '08:00:00', "
                       "w_up_hr = '16:00:00'"));
        db().execute(s("UPDATE WORKER SET W_WRKPL = 2, W_JOB = 2 WHERE W_NUM = 2"));
        addDay(1, 2, "08:00:00", "16:00:00", "08:00:00", 1);
        addDay(2, 2, "08:00:00", "16:00:00", "08:00:00", 2);
        addDay(2, 3, "08:00:00", nullptr, "00:00:00", 3);
        addDay(3, 3, "00:00:00", "00:00:00", "00:00:00", 1);
    }

    void TearDown() override
    {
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

    void addDay(qint64 number, int day, const char *start, const char *end, const char *worked,
                int project)
    {
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, "
                       "WD_WRKPL, WD_BASAM, WD_TOTAM) VALUES (:n, :d, :b, :e, :w, :p, 100, 100)"),
                     {{s("n"), number}, {s("d"), QDate(2026, 3, day)},
                      {s("b"), start ? QVariant(s(start)) : QVariant()},
                      {s("e"), end ? QVariant(s(end)) : QVariant()}, {s("w"), s(worked)},
                      {s("p"), project}});
    }

    TWNewReportF &show(int tag, const char *caption, int variant = 0,
                       const char *marker = nullptr)
    {
        auto *window = new TWNewReportF;
        window->setTag(tag);
        window->setWindowTitle(s(caption));
        if (marker)
            window->findChild<QObject *>(s(marker))->setProperty("Tag", variant);
        window->openWindow = [this](const QString &name, int tag) {
            opened.append(name + QLatin1Char('/') + QString::number(tag));
            return true;
        };
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    QStringList listed(TWNewReportF &window, const char *dataset, const char *field)
    {
        Platform::Dataset &d = window.dataset(s(dataset));
        QStringList values;
        if (!d.isActive())
            return values;
        const int row = d.recNo();
        for (d.first(); !d.eof(); d.next())
            values.append(d.field(s(field)).asString());
        d.setRecNo(row);
        return values;
    }

    QStringList opened;
    Platform::RecordingKeyboard keyboard;
};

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
        int tag = 0;
        int page = -1;
        QString caption;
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
    EXPECT_EQ(listed(window, "QWDawam", "WD_NUM"), QStringList{s("1")});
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
    days.last();
    const qint64 serial = days.field(s("WD_SerNo")).asLongLong();
    window.openCurrentRow(s("wwDBGrid3"));
    EXPECT_EQ(opened, QStringList{s("Twdawam/2")});
    EXPECT_EQ(workers->OpenWorkerNo, serial);
    EXPECT_EQ(days.field(s("WD_SerNo")).asLongLong(), serial);

    // Export, read back through LibreOffice when it is there.
    QTemporaryDir folder;
    ASSERT_TRUE(Core::exportDataSetToExcel(window.dataset(s("QDwmSum")), folder.path(),
                                           s("attendance")));
    const QString book = folder.filePath(s("attendance.xlsx"));
    ASSERT_TRUE(QFile::exists(book));
    QProcess office;
    office.start(s("soffice"), {s("--headless"), s("--convert-to"),
                                s("csv:Text - txt - csv (StarCalc):44,34,76"), s("--outdir"),
                                folder.path(), book});
    if (office.waitForFinished(120000) && office.exitCode() == 0) {
        QFile csv(folder.filePath(s("attendance.csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(csv.readAll());
        EXPECT_TRUE(content.contains(s("سعيد خالد"))) << content.toStdString();
    }
}

TEST_F(ReportWindow, AttendanceDetailWaitsForOkAndPrints)
{
    TWNewReportF &window = show(1, "تقرير دوام الموظفين-تفصيلي");
    EXPECT_FALSE(window.dataset(s("QWDawam")).isActive());
    window.pageButton(s("Button1"))->click();
    EXPECT_EQ(listed(window, "QWDawam", "WD_NUM").size(), 4);
    EXPECT_TRUE(window.ComboBox8->isEnabled());
    window.ComboBox8->setCurrentIndex(1);   // absence only
    window.pageButton(s("Button1"))->click();
    EXPECT_EQ(listed(window, "QWDawam", "WD_NUM"), (QStringList{s("2"), s("3")}));
    window.ComboBox8->setCurrentIndex(0);
    window.pageButton(s("Button1"))->click();
    std::optional<Platform::Report> report = window.pageReport();
    ASSERT_TRUE(report.has_value());
    TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = report->prepare();
    ASSERT_GE(pages.pageCount(), 1);
    for (const char *shown : {"كشف دوام", "أحمد سالم", "الإدارة", "أيام الدوام : 4"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    saveReport(pages, "frRqwdawam.png");
    screenshot(window, "twnewreportf_tag1.png");
}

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
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 3);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 3")), 0);
}

TEST_F(ReportWindow, AbsenceRecordingAndMonthlySheet)
{
    if (count(s("SELECT COUNT(*) FROM ratbconst")) == 0)
        db().execute(s("INSERT INTO ratbconst (WeekEnd1) VALUES (NULL)"));
    db().execute(s("UPDATE ratbconst SET WeekEnd1 = 6, WeekEnd2 = 7"));
    TWNewReportF &absences = show(23, "تسجيل الغياب لمن ليس له دوام");
    EXPECT_EQ(listed(absences, "QAbsents", "W_NUM"), (QStringList{s("1"), s("2")}));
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

    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, WD_HolNum) "
                   "VALUES (1, '2026-02-10', '08:00:00', '16:00:00', '08:00:00', NULL)"));
    TWNewReportF &sheet = show(26, "تقرير الدوام الشهري");
    sheet.RadioButton6Click();
    sheet.wwDBDateTimePicker1->setDate(QDate(2026, 2, 1));
    sheet.wwDBDateTimePicker2->setDate(QDate(2026, 2, 28));
    sheet.periodChosen();
    Platform::DataGrid *grid = sheet.grid(s("wwDBGrid36"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(grid->columnOfField(s("D28")), 0);
    EXPECT_LT(grid->columnOfField(s("D29")), 0);
    Platform::Dataset &lines = sheet.dataset(s("TOneMonthRep"));
    ASSERT_EQ(lines.recordCount(), 1);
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
    days.field(s("WD_BGTMH")).setValue(QTime(9, 0));
    days.post();
    EXPECT_EQ(db().scalar(s("SELECT WD_DWMHR FROM WDAWAM WHERE WD_SerNo = 2")).toString(),
              s("07:00:00"));
    screenshot(window, "twnewreportf_tag20.png");
    // Without the page's right the post is refused.
    logInAsClerk(QStringList{s("Dawam")});
    days.edit();
    days.field(s("WD_BGTMH")).setValue(QTime(8, 0));
    EXPECT_THROW(days.post(), Platform::RuleError);
    days.cancel();
}

TEST_F(ReportWindow, LateVariantsAndSettlements)
{
    db().execute(s("UPDATE WDAWAM SET WD_HrMinPerDay = '08:00:00'"));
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
    EXPECT_DOUBLE_EQ(award.field(s("dis_total")).asFloat(), 575);
    EXPECT_DOUBLE_EQ(award.field(s("total")).asFloat(), 2525);
    settlements.openCurrentRow(s("wwDBGrid28"));
    EXPECT_EQ(opened, QStringList{s("Twend_service/2")});
    EXPECT_EQ(workers->OpenWorkerNo, 1);
}

TEST_F(ReportWindow, MonthlySheetPrintsThroughCups)
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    if (!Platform::ReportPrinter::printerNames().contains(queue)
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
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
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue));
    const QString printed = TestSupport::printedText(stamp, before);
    ASSERT_FALSE(printed.isEmpty()) << "no printed PDF";
    EXPECT_TRUE(printed.contains(s("تقرير الدوام الشهري"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(s("31"))) << printed.toStdString();
}
