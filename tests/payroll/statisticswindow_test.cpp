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
    int slices = -1;
    QString title;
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
        window->Label1->setProperty("Tag", 4);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_EQ(window->Series1->count(), 3);
        QWidget *control = place.control(*window);
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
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
    const QImage still = window->chartImage();
    window->rotate();
    window->rotate();
    EXPECT_DOUBLE_EQ(window->Series1->pieStartAngle(), 10);
    const QImage turned = window->chartImage();
    EXPECT_NE(still, turned);

    Platform::Report report = window->statisticsReport();
    EXPECT_EQ(report.variable(s("chart")).value<QImage>(), turned);
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(s("statistics.pdf"));
    Platform::ReportExporter::toPdf(prepared, pdf);
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        window->grab().save(QDir(shots).filePath(s("twstatis.png")));
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("statistics4.png")),
                                           "PNG");
    }
    // No picture file is left in the current folder.
    EXPECT_FALSE(QFileInfo::exists(s("temp.bmp")));
    const QString pdfimages = QStandardPaths::findExecutable(s("pdfimages"));
    if (pdfimages.isEmpty())
        GTEST_SKIP() << "no pdfimages";
    QProcess process;
    process.start(pdfimages, {s("-list"), pdf});
    process.waitForFinished(30000);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    int pictures = 0;
    for (const QString &line : lines)
        if (line.simplified().split(QLatin1Char(' ')).value(2) == s("image"))
            ++pictures;
    EXPECT_EQ(pictures, 1);
}
