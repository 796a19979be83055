// Every window the program's menus open (the accounting main menu, the personnel main window and
// the launcher's programs), opened as the menu opens it on the 1280 x 800 screen: it fits the
// screen with its buttons in reach, and the main grid of a list, report or document window shows
// at least eight rows.
#include "programwindowservices.h"
#include "app/programwindows.h"
#include "accounting/journalwindows.h"
#include "accounting/voucherwindows.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "documents/documentwindows.h"
#include "payroll/payrollwindows.h"
#include "personnel/personnelmenu.h"
#include "platform/messageservice.h"
#include "platform/widgets/reporterrors.h"
#include "reports/reportwindows.h"
#include "stock/stockwindows.h"
#include "tests/payroll/payrollfixture.h"
#include "tests/support/everywindow.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

void closeLater(QWidget *window)
{
    // Closed from a slot of its own: what the closing opens (a search a field's exit opens)
    // is met by the next tick of the watch.
    QTimer::singleShot(0, window, [window] {
        window->close();
        if (window->isVisible())
            window->hide();
    });
}

// Windows whose largest grid is not held to a list's rows: the calendar's month.
const QSet<QString> &notLists()
{
    static const QSet<QString> classes{QStringLiteral("TWeekCal")};
    return classes;
}

// The document entry windows: their fit is checked here; the rows of their lines grid go with
// the layout of the frame they share (documents/documentframe), not with this table.
const QSet<QString> &documentEntryWindows()
{
    static const QSet<QString> classes{
        QStringLiteral("Tbillform"), QStringLiteral("TSaleBilF"),
        QStringLiteral("TRestSaleBilF"), QStringLiteral("TPetrSaleBilF"),
        QStringLiteral("TIrsFrm"), QStringLiteral("TBayanF"), QStringLiteral("TIsharF"),
        QStringLiteral("TExpBillFrm")};
    return classes;
}

} // namespace

class MenuWindowsFit : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        dm->ScreenWidth = TestSupport::ScreenWidth;
        dm->AlwaysMaxScrn = false;
        services = std::make_unique<ProgramWindowServices>(*dm1f);
        // The entry index opens on the latest day with entries (without any it closes).
        db().executeScript(s(
            "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_Cur) "
            "VALUES (1, 1, '2026-03-01', 250, 1, 1), (2, 2, '2026-03-01', 249, 2, 1);"));
    }

    void TearDown() override
    {
        services.reset();
        PayrollTest::TearDown();
    }

    // Runs `open`, which shows a window (modally, or without waiting), checks the window it
    // shows (checkWindow) and closes it, and whatever else it opened. Returns whether a window
    // was shown.
    bool open(const QString &name, const std::function<void()> &open)
    {
        QSet<QWidget *> before;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                before.insert(window);
        bool shown = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window || !window->isVisible())
                return;
            if (!shown) {
                shown = true;
                checkWindow(name, *window);
            }
            closeLater(window);
        });
        watch.start();
        Platform::runReportingErrors(open);
        QApplication::processEvents();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || before.contains(window))
                continue;
            if (!shown) {
                shown = true;
                checkWindow(name, *window);
            }
            window->close();
        }
        QApplication::processEvents();
        return shown;
    }

    // Checks the window the entry `name` opened, its largest grid as its main one.
    void checkWindow(const QString &name, QWidget &window)
    {
        QApplication::processEvents();
        const QString windowClass = QString::fromLatin1(window.metaObject()->className());
        SCOPED_TRACE(QString(name + QLatin1Char(' ') + windowClass).toStdString());
        QAbstractItemView *grid = TestSupport::largestGrid(window);
        const bool list = grid && !notLists().contains(windowClass)
            && !documentEntryWindows().contains(windowClass);
        TestSupport::expectWindowFits(window, list ? grid : nullptr);
        TestSupport::screenshot(window, (name + QStringLiteral(".png")).toUtf8().constData());
        if (qEnvironmentVariableIsSet("DAFATIR_WINDOW_SIZES")) {
            const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
            std::printf("%s %s least %dx%d size %dx%d grid %s %d\n", qPrintable(name),
                        qPrintable(windowClass), least.width(), least.height(), window.width(),
                        window.height(), grid ? qPrintable(grid->objectName()) : "-",
                        grid ? TestSupport::visibleRows(*grid) : -1);
        }
    }

    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope{&messages};
    std::unique_ptr<ProgramWindowServices> services;
};

TEST_F(MenuWindowsFit, EveryWindowOfTheAccountingMenuFits)
{
    for (const Admin::MenuEntry &entry : TestSupport::windowEntries(Admin::menuEntries()))
        open(entry.name, [&] { Admin::openMenuEntry(entry, nullptr, s("الشركة الأولى"), *dm); });
}

TEST_F(MenuWindowsFit, EveryWindowOfThePersonnelMenuFits)
{
    const auto entries = TestSupport::windowEntries(Personnel::personnelMenuEntries());
    for (const Admin::MenuEntry &entry : entries)
        open(entry.name, [&] { Admin::openMenuEntry(entry, nullptr, s("الشركة الأولى"), *dm); });
}

TEST_F(MenuWindowsFit, EveryProgramOfTheLauncherFits)
{
    for (const TestSupport::ProgramWindow &program : TestSupport::launcherWindows(false)) {
        if (program.name == QLatin1String("calculator") || program.name == QLatin1String("calendar"))
            continue;   // small windows of their own, measured by their own tests
        EXPECT_TRUE(open(program.name, program.open)) << qPrintable(program.name);
    }
}
