/*
 * Opens the payroll statistics window on a small set of employees and checks what it shows, how it
 * closes and what it prints. The fixture stores four employees with three salary types, so the pie
 * for kind 4 must have three slices. The kind is chosen by the Tag property of Label1, which each
 * direct test sets before show(), and the first test goes through the main window's menu entry
 * instead. Later tests walk through kinds 1 to 16 looking for cut text, then follow one chart
 * image from the window into a report and a PDF.
 */
#include "payrollfixture.h"

#include "payroll/payrollwindows.h"
#include "payroll/personnelstatistics.h"
#include "payroll/twstatis.h"

#include "core/tfrmpreview.h"
#include "personnel/twmain.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/drawntext.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QPieSeries>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using TestSupport::whenModal;

class StatisticsWindow : public PayrollTest
{
protected:
    // The base class sets up first because the employees are written to its database. W_RATBTP
    // becomes 1, 2, 3 and, for number 4, 1 again: four employees in three groups, which gives the
    // three slices expected below.
    void SetUp() override
    {
        PayrollTest::SetUp();
        Payroll::registerPayrollWindows();
        for (int number = 1; number <= 4; ++number) {
            addEmployee(number, "موظف");
            db().execute(s("UPDATE WORKER SET W_RATBTP = :t WHERE W_NUM = :n"),
                         {{s("t"), number == 4 ? 1 : number}, {s("n"), number}});
        }
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own delete, so leftover form windows are
        // destroyed here, while the base fixture is still up. topLevelWidgets() returns a list of
        // its own, which deleting windows does not alter.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window))
                delete window;
        PayrollTest::TearDown();
    }
};

TEST_F(StatisticsWindow, TheMenuShowsTheKindWithItsPie)
{
    auto *main = new TWmain;
    Wmain = main;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Starts at a count no series can have, so a callback that never ran shows up as -1 and not as
    // an empty pie.
    int slices = -1;
    QString title;
    // The callback has to be in place before runEntry, as the window is modal. It copies out what
    // the test needs and then closes the window, which lets runEntry return.
    auto timer = whenModal<Twstatis>([&](Twstatis &window) {
        slices = window.Series1->count();
        title = window.DBChart1->chart()->title();
        window.close();
    });
    main->runEntry(s("Statistics4"));
    delete timer.data();
    EXPECT_EQ(slices, 3);
    EXPECT_EQ(title, s("إحصائية نوع الراتب"));
}

TEST_F(StatisticsWindow, EscClosesItWhereverTheFocusIs)
{
    // Each place has its own focused control, since a list, a check box and a scroll bar handle
    // keys differently and could keep Esc for themselves.
    const struct
    {
        const char *focus;
        std::function<QWidget *(Twstatis &)> control;
    } places[] = {
        {"the list", [](Twstatis &w) -> QWidget * { return w.DBGrid1; }},
        {"the rotation box", [](Twstatis &w) -> QWidget * { return w.CheckBox1; }},
        {"the rotation speed", [](Twstatis &w) -> QWidget * { return w.ScrollBar1; }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.focus);
        auto *window = new Twstatis;
        // The tag comes before show(): by the time the window is active the series already holds
        // the three slices of kind 4.
        window->Label1->setProperty("Tag", 4);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_EQ(window->Series1->count(), 3);
        QWidget *control = place.control(*window);
        control->setFocus(Qt::MouseFocusReason);
        // Without this check the key press could go to a control that never had the focus, and the
        // case would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        delete window;
    }
}

// Each kind, on rows of every sort it counts (long names, large amounts), shows its columns
// whole beside the chart at the window's least size, on the 1280 x 800 screen.
TEST_F(StatisticsWindow, EveryKindShowsItsColumnsWhole)
{
    // There is no WHERE, so all four employees get the long name and share one job, workplace and
    // bank, all with code 1 as inserted below.
    db().execute(s("UPDATE WORKER SET W_NAME = 'عبد الرحمن محمود عبد الله الخطيب', W_JOB = 1, "
                   "W_WRKPL = 1, W_BANKNO = 1, w_age = 34"));
    db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'مدير المبيعات والتسويق')"));
    db().execute(s("INSERT INTO WPROJ (code, desc11, acnum) "
                   "VALUES (1, 'قسم المبيعات والتسويق', 220101)"));
    db().execute(s("INSERT INTO WBANK (code, DESC11, Branch) VALUES (1, 'البنك العربي', 'نابلس')"));
    db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) "
                   "VALUES (1, 'إجازة سنوية مدفوعة', 1)"));
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_OVTMHR) "
                   "VALUES (1, '2026-03-02', '02:00:00')"));
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                   "VALUES (1, 1, '2026-03-10', '2026-03-11', 2)"));
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_PAYAM, WR_TAXAM2) "
                   "VALUES (1, 2026, 3, 123456.78, 1234.56), (2, 2026, 3, 98765.43, 987.65)"));
    db().execute(s("INSERT INTO punsh (num, type, detail) VALUES (1, 'خصم', 150)"));
    db().execute(s("INSERT INTO MKAFAT (num, aMNT) VALUES (1, 12500)"));
    for (int kind = 1; kind <= 16; ++kind) {
        SCOPED_TRACE(kind);
        auto *window = new Twstatis;
        window->Label1->setProperty("Tag", kind);
        window->show();
        QTest::qWait(20);
        ASSERT_NE(window->DBGrid1->model(), nullptr);
        EXPECT_GT(window->DBGrid1->model()->rowCount(), 0);
        TestSupport::expectWindowFits(*window, window->DBGrid1);
        // The chart reads every slice's name whole, the long employee name too.
        TestSupport::DrawnText drawn(window->DBChart1->size());
        // The chart is painted onto a device that gathers the drawn text, at the size it has in
        // the window. U+2026 is the ellipsis, the sign that a text was cut to fit.
        window->DBChart1->render(&drawn);
        EXPECT_FALSE(drawn.all().contains(QChar(0x2026))) << drawn.all().toStdString();
        const Platform::ChartModel &chart = window->DBChart1->model();
        const QList<double> values = chart.pieValues();
        for (int slice = 0; slice < chart.labels.size(); ++slice) {
            // value() gives 0 for an index past the end, so a label without a value is passed over
            // as well.
            if (values.value(slice) <= 0)
                continue;   // a slice of nothing is not drawn
            // Words are looked up one at a time, so a name drawn over several lines still counts
            // as whole.
            for (const QString &word : chart.labels[slice].split(QLatin1Char(' '),
                                                                 Qt::SkipEmptyParts))
                EXPECT_TRUE(drawn.all().contains(word)) << word.toStdString();
        }
        TestSupport::screenshot(*window, ("twstatis_" + std::to_string(kind) + ".png").c_str());
        delete window;
    }
}

TEST_F(StatisticsWindow, ThePrintedChartFollowsTheRotation)
{
    auto *window = new Twstatis;
    window->Label1->setProperty("Tag", 4);
    window->Label1->setText(s("إحصائية نوع الراتب"));
    window->resize(1100, 640);
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(window->Series1->count(), 3);
    // Taken before any rotation, to prove below that the picture itself changes and not just the
    // stored angle.
    const QImage still = window->chartImage();
    window->rotate();
    window->rotate();
    EXPECT_DOUBLE_EQ(window->Series1->pieStartAngle(), 10);
    const QImage turned = window->chartImage();
    EXPECT_NE(still, turned);

    Platform::Report report = window->statisticsReport();
    // The report must carry the picture as it is turned now, pixel for pixel, and not the one from
    // before the rotation.
    EXPECT_EQ(report.variable(s("chart")).value<QImage>(), turned);
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(s("statistics.pdf"));
    Platform::ReportExporter::toPdf(prepared, pdf);
    // Pictures are saved for viewing only when this variable names a folder; no check depends on
    // them.
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        window->grab().save(QDir(shots).filePath(s("twstatis.png")));
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("statistics4.png")),
                                           "PNG");
    }
    // No picture file is left in the current folder.
    EXPECT_FALSE(QFileInfo::exists(s("temp.bmp")));
    const QString pdfimages = QStandardPaths::findExecutable(s("pdfimages"));
    // Only the count of pictures in the PDF needs this tool, so the skip comes after the other
    // checks have run.
    if (pdfimages.isEmpty())
        GTEST_SKIP() << "no pdfimages";
    QProcess process;
    process.start(pdfimages, {s("-list"), pdf});
    process.waitForFinished(30000);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The third column of the listing is the type. The heading and mask rows hold other words
    // there, and value(2) is empty for a short or blank line, so just the real pictures are
    // counted.
    int pictures = 0;
    for (const QString &line : lines)
        if (line.simplified().split(QLatin1Char(' ')).value(2) == s("image"))
            ++pictures;
    EXPECT_EQ(pictures, 1);
}
