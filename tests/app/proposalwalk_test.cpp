// The walk of proposals: a window that proposes or shows values for the record it is on (the
// factors of an employee's month, his salary and daily wage, the loan he owes, the balance of a
// voucher's account) is walked by keys as a person walks it: a record typed and saved, then
// another record reached whose own values differ from the one before, and so on. On every
// record reached, and on the record just saved, each such value is read where the person reads
// it and compared with the record's own, as the company's file holds it: a value left over from
// the record before, or from before the save, is a finding.
//
// The windows are opened as their menus open them, on a company as the first run makes it with
// the walk's employees, loan and accounts; each finding fails the test, named by the window, the
// record, the box, what it shows and the record's own value.
#include "app/programwindows.h"
#include "accounting/tdmac.h"
#include "accounting/tsndfrm.h"
#include "core/searchwindows.h"
#include "core/tfrmpreview.h"
#include "payroll/twratb_change.h"
#include "payroll/twratbcalc.h"
#include "personnel/twworkers.h"
#include "personnel/twdawam.h"
#include "personnel/twdawam_mon.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/dataedit.h"
#include "tests/payroll/payrollfixture.h"
#include "tests/support/everywindow.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// What a box shows as a person reads it: its text, or that it is not in sight.
QString shownIn(QWidget &window, const QString &box)
{
    QWidget *control = window.findChild<QWidget *>(box);
    if (!control)
        return QStringLiteral("(no such box)");
    if (!control->isVisible())
        return QStringLiteral("(not shown)");
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return QStringLiteral("(unread)");
}

// Whether a shown text is the record's own value: the same figure to the hundredth when both
// read as figures, else the same text.
bool isOwn(const QString &shown, const QString &own)
{
    bool shownIsFigure = false;
    bool ownIsFigure = false;
    const double shownFigure = Platform::typedNumber(shown.trimmed(), &shownIsFigure);
    const double ownFigure = Platform::typedNumber(own.trimmed(), &ownIsFigure);
    if (shownIsFigure && ownIsFigure)
        return std::abs(shownFigure - ownFigure) < 0.005;
    return shown.trimmed() == own.trimmed();
}

// A value the record on screen should show in `box`: its own, from the company's file.
struct Own
{
    QString box;
    QString value;
};

// One record of a walk: the keys that take the person to it, and those that save it (none on
// the last record).
struct Step
{
    const char *record;
    std::function<void(QWidget &)> reach;
    std::function<void(QWidget &)> save;
};

// A window's walk: the menu entry that opens it, its records in turn, and the values the record
// on screen should show, read from the company's file for that record.
struct Walk
{
    const char *window;
    QList<Step> steps;
    std::function<QList<Own>(QWidget &)> own;
};

struct Finding
{
    QString window;
    QString record;
    QString box;
    QString shown;
    QString own;
};

} // namespace

class ProposalWalk : public PayrollTest
{
protected:
    void SetUp() override
    {
        firstCompany = Core::FirstCompany::ReadyChart;
        PayrollTest::SetUp();
        accounting = std::make_unique<TDmAc>(*dm1f);
        DmAc = accounting.get();
        preview = std::make_unique<TFrmPreview>();
        FrmPreview = preview.get();
        registerProgramWindows();
        Core::SearchWindows::setAccountSearch([] {});
        Core::SearchWindows::setItemSearch([] {});
        // Employees paid 1,250.00 a month (44.64 a day in a February) and 900.00, with their
        // own overtime factors: 1.5, none (1) and 1.
        db().execute(s("UPDATE ratbconst SET dayofmonth = 30"));
        for (const auto &[number, name, factor] :
             {std::tuple{5, "سالم الأحمد", QVariant(1.5)}, std::tuple{6, "هاني يوسف", QVariant()},
              std::tuple{7, "رامي خليل", QVariant(1.0)}}) {
            addEmployee(number, name);
            db().execute(s("UPDATE WORKER SET W_OvTimeCalc = :f, w_bg_hr = '08:00:00', "
                           "w_up_hr = '16:00:00' WHERE W_NUM = :n"),
                         {{s("f"), factor}, {s("n"), number}});
        }
        db().execute(s("UPDATE WORKER SET w_salary = 1250, W_RATBDY = 44.64 WHERE W_NUM = 5"));
        db().execute(s("UPDATE WORKER SET w_salary = 900, W_RATBDY = 30 WHERE W_NUM = 6"));
        // Employee 7 owes 1,000.00 on a loan of the loans window, 100.00 a month.
        db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                       "VALUES (1, 7, '2026-01-01', 1000, 100, 0, 1000)"));
        // Attendance no salary has covered yet, for the salary change.
        for (int number : {5, 6})
            for (int day = 1; day <= 5; ++day)
                db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, "
                               "WD_RATBDY) VALUES (:n, :d, '08:00:00', '16:00:00', 10)"),
                             {{s("n"), number}, {s("d"), QDate(2027, 2, day)}});
        if (workers->TWORKER.isActive())
            workers->TWORKER.requery();
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Core::SearchWindows::setAccountSearch({});
        Core::SearchWindows::setItemSearch({});
        FrmPreview = nullptr;
        preview.reset();
        DmAc = nullptr;
        accounting.reset();
        PayrollTest::TearDown();
    }

    QString employeeValue(qint64 number, const char *column)
    {
        return db().scalar(s("SELECT ") + s(column) + s(" FROM WORKER WHERE W_NUM = :n"),
                           {{s("n"), number}})
            .toString();
    }

    // Opens the window of the menu entry `name` as the menu opens it and runs `act` on it once
    // it has the keyboard; the window is closed afterwards. False when nothing showed.
    bool onWindow(const char *name, const std::function<void(QWidget &)> &act)
    {
        const QList<TestSupport::ProgramWindow> windows =
            TestSupport::everyProgramWindow(*dm, s("الشركة الأولى"), false);
        const auto entry = std::find_if(windows.begin(), windows.end(), [name](const auto &w) {
            return w.name == QLatin1String(name);
        });
        if (entry == windows.end())
            return false;
        QSet<QWidget *> before;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                before.insert(widget);
        bool acted = false;
        const auto actOn = [&](QWidget &window) {
            QApplication::setActiveWindow(&window);
            (void)QTest::qWaitForWindowActive(&window);
            TestSupport::settle();
            act(window);
            acted = true;
            const QPointer<QWidget> open(&window);
            if (open && open->isVisible())
                open->close();
            if (open && open->isVisible())
                open->hide();
        };
        QPointer<QTimer> watch = TestSupport::whenModal<QWidget>(actOn);
        entry->open();
        delete watch;
        if (!acted) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && !before.contains(widget)
                    && qobject_cast<Platform::FormWindow *>(widget)) {
                    actOn(*widget);
                    break;
                }
            }
        }
        return acted;
    }

    // Walks `walk`: each record reached, its values read, then saved; what a record shows that
    // is not its own is returned.
    QList<Finding> walkProposals(const Walk &walk)
    {
        QList<Finding> found;
        const bool opened = onWindow(walk.window, [&](QWidget &window) {
            const auto look = [&](const QString &record) {
                for (const Own &own : walk.own(window)) {
                    const QString shown = shownIn(window, own.box);
                    if (!isOwn(shown, own.value))
                        found.append({s(walk.window), record, own.box, shown, own.value});
                }
            };
            for (const Step &step : walk.steps) {
                step.reach(window);
                look(s(step.record));
                if (step.save) {
                    step.save(window);
                    look(s(step.record) + s(" (saved)"));
                }
            }
        });
        EXPECT_TRUE(opened) << walk.window;
        return found;
    }

    static void expectNoFindings(const QList<Finding> &found)
    {
        for (const Finding &f : found)
            ADD_FAILURE() << qPrintable(f.window + s(", ") + f.record + s(": ") + f.box
                                       + s(" shows \"") + f.shown + s("\", its own \"") + f.own
                                       + s("\""));
    }

    static void typeInto(QWidget *box, const QString &keys)
    {
        box->setFocus(Qt::MouseFocusReason);   // as clicked
        TestSupport::settle();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->selectAll();
        TestSupport::typeKeys(keys);
    }

    std::unique_ptr<TDmAc> accounting;
    std::unique_ptr<TFrmPreview> preview;
};

// The month grid: a factor typed for one employee's month stays his; the next employee is
// proposed the factor of his own file, and "موافق" is reached by Enter for each in turn.
TEST_F(ProposalWalk, TheMonthGridProposesEachEmployeesOwnFactors)
{
    const auto fillByEnter = [](QWidget &window) {
        auto &month = static_cast<TWdawam_mon &>(window);
        QAbstractButton *fill = month.findButton(s("BitBtn1"));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, fill, 8))
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_GT(month.month().recordCount(), 0);
    };
    const auto employee = [](const char *number) {
        return [number](QWidget &window) {
            typeInto(static_cast<TWdawam_mon &>(window).Edit1, s(number) + QLatin1Char('\r'));
        };
    };
    const Walk walk{
        "MonthlyAttendance",
        {{"employee 5, whose file says 1.5", employee("5"), fillByEnter},
         {"employee 6, 1.5 typed for him",
          employee("6"),
          [&fillByEnter](QWidget &window) {
              auto &month = static_cast<TWdawam_mon &>(window);
              ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, month.Edit5, 4));
              month.Edit5->selectAll();
              TestSupport::typeKeys(s("1.5"));
              fillByEnter(window);
          }},
         {"employee 7, whose file says 1", employee("7"), fillByEnter}},
        [this](QWidget &window) -> QList<Own> {
            auto &month = static_cast<TWdawam_mon &>(window);
            const qint64 number = Platform::typedWholeNumber(month.Edit1->text());
            if (month.month().isActive() && !month.month().isEmpty())
                return {};   // the month filled shows the factors it was filled with
            const QString factor = employeeValue(number, "W_OvTimeCalc");
            return {{s("Edit5"), factor.isEmpty() ? s("1") : factor}, {s("Edit4"), s("1")}};
        }};
    expectNoFindings(walkProposals(walk));
}

// The daily attendance: a new day proposes the overtime factor of its own employee, whoever the
// day saved before it was.
TEST_F(ProposalWalk, TheDailyAttendanceProposesTheFactorOfItsOwnEmployee)
{
    const auto newDay = [](const char *number) {
        return [number](QWidget &window) {
            auto &daily = static_cast<Twdawam &>(window);
            TestSupport::pressKey(Qt::Key_F6);
            ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, daily.DBEdit2, 4))
                << TestSupport::focusName();
            TestSupport::typeKeys(s(number) + QLatin1Char('\r'));
        };
    };
    const auto save = [](QWidget &) { TestSupport::pressKey(Qt::Key_F8); };
    const Walk walk{"DailyAttendance",
                    {{"a day of employee 6", newDay("6"), save},
                     {"a day of employee 5", newDay("5"), save}},
                    [this](QWidget &) -> QList<Own> {
                        const qint64 number = workers->TWDAWAM.field(s("WD_NUM")).asLongLong();
                        if (number <= 0)
                            return {};
                        const QString factor = employeeValue(number, "W_OvTimeCalc");
                        return {{s("DBEdit15"), factor.isEmpty() ? s("1") : factor}};
                    }};
    expectNoFindings(walkProposals(walk));
}

// The salary change: once «تم التعديل» is said, the employee's salary and daily wage shown are
// those the file now holds, the next employee typed shows his own, and so does the window opened
// again later; the employee file, kept open beside it, shows the salary stored.
TEST_F(ProposalWalk, TheSalaryChangeShowsWhatTheFileHolds)
{
    const auto employee = [](const char *number) {
        return [number](QWidget &window) {
            typeInto(static_cast<Twratb_change &>(window).EditNum, s(number) + QLatin1Char('\r'));
        };
    };
    const Walk walk{
        "SalaryChange",
        {{"employee 5, changed to 1,400.00 and 50.00", employee("5"),
          [this](QWidget &window) {
              auto &change = static_cast<Twratb_change &>(window);
              ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, change.NewSalary, 4))
                  << TestSupport::focusName();
              change.NewSalary->selectAll();
              TestSupport::typeKeys(s("1400\r"));
              ASSERT_TRUE(TestSupport::focusIsIn(change.NewDaily)) << TestSupport::focusName();
              change.NewDaily->selectAll();
              TestSupport::typeKeys(s("50"));
              m_messages.clear();
              m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
              TestSupport::pressKey(Qt::Key_F8);
              EXPECT_TRUE(m_messages.shownTexts().contains(s("تم التعديل...")))
                  << qPrintable(m_messages.shownTexts().join(s(" | ")));
          }},
         {"employee 6", employee("6"), {}}},
        [this](QWidget &window) -> QList<Own> {
            const qint64 number =
                Platform::typedWholeNumber(static_cast<Twratb_change &>(window).EditNum->text());
            const QString salary = employeeValue(number, "w_salary");
            const QString daily = employeeValue(number, "W_RATBDY");
            return {{s("OldSalary"), salary}, {s("OldDaily"), daily},
                    {s("NewSalary"), salary}, {s("NewDaily"), daily}};
        }};
    // The employee file is open beside it, as a person keeps it.
    auto *file = new TWWORKERS;
    file->show();
    TestSupport::settle();
    expectNoFindings(walkProposals(walk));
    // And the salary change opened again later, the employee typed again.
    const Walk again{"SalaryChange", {{"employee 5 again", employee("5"), {}}}, walk.own};
    expectNoFindings(walkProposals(again));
    EXPECT_TRUE(isOwn(static_cast<QLineEdit *>(file->controlOf(s("w_salary")))->text(),
                      employeeValue(workers->TWORKER.field(s("W_NUM")).asLongLong(), "w_salary")));
}

// The one-employee salary: "رصيد القرض" shows what the employee of the row on screen owes on his
// loan, on a row just calculated, once it is saved, and on a row reached by Page Up.
TEST_F(ProposalWalk, TheSalaryWindowShowsTheLoanOfTheRowsEmployee)
{
    const auto newRow = [](const char *number) {
        return [number](QWidget &window) {
            auto &salary = static_cast<Twratbcalc &>(window);
            TestSupport::pressKey(Qt::Key_F6);
            ASSERT_TRUE(TestSupport::focusIsIn(salary.DBEdit41)) << TestSupport::focusName();
            TestSupport::typeKeys(s("11\r2026\r") + s(number) + QLatin1Char('\r'));
        };
    };
    const auto save = [this](QWidget &) {
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::pressKey(Qt::Key_F8);
    };
    // His October row, calculated before.
    db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, wr_curcode, "
                   "wr_CurPrice) VALUES (7, 'رامي خليل', 2026, 10, 0, 1, 1)"));
    const Walk walk{
        "MonthlySalary",
        {{"the row shown as the window opens, employee 7's", [](QWidget &) {}, {}},
         {"employee 7, who owes 1,000.00", newRow("7"), save},
         {"employee 6, who owes nothing", newRow("6"), save},
         {"the row before, by Page Up", [](QWidget &) { TestSupport::pressKey(Qt::Key_PageUp); },
          {}}},
        [this](QWidget &) -> QList<Own> {
            Platform::Dataset &rows = workers->TWRATB;
            const qint64 number = rows.isActive() && !rows.isEmpty()
                ? rows.field(s("WR_NUM")).asLongLong()
                : 0;
            if (number <= 0)
                return {};
            const QVariant owed =
                db().scalar(s("SELECT StillAm FROM WQard WHERE WNum = :n AND StillAm > 0 "
                              "ORDER BY QNum LIMIT 1"),
                            {{s("n"), number}});
            return {{s("Edit1"), owed.isValid() ? owed.toString() : s("0")}};
        }};
    expectNoFindings(walkProposals(walk));
}

// The receipt voucher: the box "رصيد الحساب" shows the balance of the voucher's own account as
// the books hold it, while the voucher is typed, once it is saved, and on a voucher reached by
// Page Up.
TEST_F(ProposalWalk, TheReceiptShowsTheBalanceOfItsOwnAccount)
{
    const auto newReceipt = [](const char *account) {
        return [account](QWidget &window) {
            auto &voucher = static_cast<TSndfrm &>(window);
            TestSupport::pressKey(Qt::Key_F6);
            ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, voucher.DBEAcNum, 8))
                << TestSupport::focusName();
            TestSupport::typeKeys(s(account) + QLatin1Char('\r'));
            ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, voucher.DBEdit12, 12))
                << TestSupport::focusName();
            TestSupport::typeKeys(s("50\r"));
        };
    };
    const auto save = [](QWidget &) { TestSupport::pressKey(Qt::Key_F8); };
    const Walk walk{
        "N19",
        {{"a receipt from 120301", newReceipt("120301"), save},
         {"a receipt from 220101", newReceipt("220101"), save},
         {"the receipt before, by Page Up", [](QWidget &) { TestSupport::pressKey(Qt::Key_PageUp); },
          {}}},
        [this](QWidget &) -> QList<Own> {
            Platform::Dataset &voucher = dm->fbills;
            const double account = voucher.isActive() && !voucher.isEmpty()
                ? voucher.field(s("Bl_acno")).asFloat()
                : 0;
            if (account <= 0)
                return {};
            return {{s("Label25"),
                     db().scalar(s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = :a"),
                                 {{s("a"), account}})
                         .toString()}};
        }};
    expectNoFindings(walkProposals(walk));
}
