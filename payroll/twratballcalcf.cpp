/*
 * Lists the employees with W_Flag 1 that match a project and salary type, and runs the salary
 * calculation for a period starting on the picked day. The first showEvent() opens the shared
 * tables, sets the query and fills the list; after that the filter controls call refreshList().
 * start() does not take its employees from the list: it reads the same controls again and passes
 * project, type, period and rate to Payroll::calculateAllSalaries. The two readings therefore have
 * to agree.
 */
#include "twratballcalcf.h"

#include "endofservice.h"
#include "salarycalculation.h"
#include "salaryrow.h"

#include "core/formsetup.h"
#include "personnel/tdm_workers.h"
#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

} // namespace

TWRatbAllCalcF::TWRatbAllCalcF(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_workers(std::make_unique<Platform::Dataset>(&DM_WORKERS->connection()))
{
    setObjectName(name("WRatbAllCalcF"));
    setWindowTitle(text("إحتساب الرواتب لكل الموظفين"));
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QGroupBox(this);
    auto *grid = new QGridLayout(filters);

    RadioButton3 = new QRadioButton(text("الكل"), filters);
    RadioButton4 = new QRadioButton(text("تحديد"), filters);
    // All the radio buttons have the same parent, and Qt would treat them as one exclusive set.
    // Each pair gets its own group so that project, salary type and calculation kind are chosen
    // independently.
    auto *projects = new QButtonGroup(this);
    projects->addButton(RadioButton3);
    projects->addButton(RadioButton4);
    RadioButton3->setChecked(true);
    ComboBox3 = new QComboBox(filters);
    ComboBox3->setEnabled(false);
    ComboBox3->setMinimumWidth(200);
    Edit3 = new QLineEdit(filters);
    Edit3->setReadOnly(true);
    Edit3->setMaximumWidth(70);
    grid->addWidget(new QLabel(text("المشروع"), filters), 0, 0);
    grid->addWidget(RadioButton3, 0, 1);
    grid->addWidget(RadioButton4, 0, 2);
    grid->addWidget(ComboBox3, 0, 3);
    grid->addWidget(Edit3, 0, 4);

    RadioButton8 = new QRadioButton(text("الكل"), filters);
    RadioButton9 = new QRadioButton(text("تحديد"), filters);
    auto *types = new QButtonGroup(this);
    types->addButton(RadioButton8);
    types->addButton(RadioButton9);
    RadioButton8->setChecked(true);
    wwDBComboBox1 = new QComboBox(filters);
    // The order matters: refreshList() and start() both use the index plus one as the salary type.
    wwDBComboBox1->addItems({text("شهري"), text("يومي"), text("ساعة/قطعة")});
    wwDBComboBox1->setEnabled(false);
    grid->addWidget(new QLabel(text("نوع الراتب"), filters), 1, 0);
    grid->addWidget(RadioButton8, 1, 1);
    grid->addWidget(RadioButton9, 1, 2);
    grid->addWidget(wwDBComboBox1, 1, 3);

    RadioButton1 = new QRadioButton(text("شهري"), filters);
    RadioButton2 = new QRadioButton(text("إسبوعي"), filters);
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(RadioButton1);
    kinds->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    grid->addWidget(new QLabel(text("نوع الإحتساب"), filters), 2, 0);
    grid->addWidget(RadioButton1, 2, 1);
    grid->addWidget(RadioButton2, 2, 2);
    auto *note = new QLabel(
        text("ملاحظة : سيتم إستثناء الرواتب الشهرية من الإحتساب عند إختيار نوع الإحتساب إسبوعي"),
        filters);
    Platform::keepRoomWhenHidden(note);
    note->setVisible(false);
    grid->addWidget(note, 5, 0, 1, 5);

    wwDBDateTimePicker1 = new Platform::DataDatePicker(filters);
    LastDay = new QLabel(filters);
    grid->addWidget(new QLabel(text("من تاريخ "), filters), 3, 0);
    grid->addWidget(wwDBDateTimePicker1, 3, 1, 1, 2);
    grid->addWidget(new QLabel(text("إلى تاريخ "), filters), 3, 3);
    grid->addWidget(LastDay, 3, 4);
    Edit1 = new QLineEdit(filters);
    Edit1->setReadOnly(true);
    Edit1->setMaximumWidth(80);
    grid->addWidget(new QLabel(text("عدد الموظفين"), filters), 4, 0);
    grid->addWidget(Edit1, 4, 1);
    layout->addWidget(filters);

    wwDBGrid19 = new Platform::DataGrid(this);
    wwDBGrid19->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid19->setObjectName(name("wwDBGrid19"));
    wwDBGrid19->horizontalHeader()->setMinimumSectionSize(24);
    wwDBGrid19->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid19, 1);

    QPushButton *startButton = addButton("Button1", "إبدأ إحتساب الراتب");
    QPushButton *closeButton = addButton("Bclose", "خروج");
    layout->addLayout(buttonLines({startButton, closeButton}));

    // Going back to all projects clears the code and refreshes. Choosing one project does not
    // refresh yet, because the list is narrowed once the combo box puts a code into Edit3.
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool all) {
        ComboBox3->setEnabled(!all);
        if (all) {
            Edit3->clear();
            Platform::runReportingErrors([this] { refreshList(); });
        } else {
            ComboBox3->setFocus();
        }
    });
    // Edit3 holds the project code that refreshList() and start() read. The test keeps the list
    // from being queried again while the filter stands on all projects, as when the combo box is
    // being filled.
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] {
        Edit3->setText(ComboBox3->currentData().toString());
        if (RadioButton4->isChecked())
            Platform::runReportingErrors([this] { refreshList(); });
    });
    // Refreshes in both directions, since the type box has an entry selected from the start and no
    // further choice is needed.
    connect(RadioButton8, &QRadioButton::toggled, this, [this](bool all) {
        wwDBComboBox1->setEnabled(!all);
        Platform::runReportingErrors([this] { refreshList(); });
    });
    connect(wwDBComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { Platform::runReportingErrors([this] { refreshList(); }); });
    // One connection serves both kinds, because this button also toggles when the monthly one is
    // chosen. The last day depends on the kind and is worked out again.
    connect(RadioButton2, &QRadioButton::toggled, this, [this, note](bool weekly) {
        note->setVisible(weekly);
        setFirstDay(wwDBDateTimePicker1->dateValue());
    });
    connect(wwDBDateTimePicker1, &QDateEdit::dateChanged, this,
            [this] { setFirstDay(wwDBDateTimePicker1->dateValue()); });
    connect(startButton, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { start(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 600);
    Core::MyOnFormCreate(this);
}

TWRatbAllCalcF::~TWRatbAllCalcF() = default;

// Updates only the label with the last day; the first day stays in the picker, where start() reads
// it again. The period kind is 1 for weekly and 0 for monthly, and an invalid period empties the
// label.
void TWRatbAllCalcF::setFirstDay(const QDate &day)
{
    const Payroll::SalaryPeriod period =
        Payroll::SalaryPeriod::startingOn(day, RadioButton2->isChecked() ? 1 : 0);
    LastDay->setText(period.isValid() ? period.to.toString(name("dd/MM/yyyy")) : QString());
}

void TWRatbAllCalcF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Later shows skip the preparation, so the projects are not added to the combo box twice and
    // the chosen filters remain.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        for (Platform::Dataset *table : {&DM_WORKERS->TWORKER, &DM_WORKERS->TWTAX2,
                                         &DM_WORKERS->TWTAX, &DM_WORKERS->Tratbconst,
                                         &DM_WORKERS->TCurPrices, &DM_WORKERS->WQard,
                                         &DM_WORKERS->TWRATB})
            if (!table->isActive())
                table->open();
        // These values go into the shared DM_WORKERS and not into the window. Without a row of
        // constants the number of days is 0.
        DM_WORKERS->MonthWorkDays = DM_WORKERS->Tratbconst.isEmpty()
            ? 0
            : DM_WORKERS->Tratbconst.field(name("dayofmonth")).asInt();
        DM_WORKERS->TaxableAmount = 0;
        Platform::Statement projects(DM_WORKERS->connection(),
                                     name("SELECT code, desc11 FROM WPROJ ORDER BY rowid"));
        // The description is what the user sees; the code travels as item data and is what the
        // filter compares.
        while (projects.next())
            ComboBox3->addItem(projects.value(1).toString(), projects.value(0));
        // Adding the first entry makes it current, which fires the combo box handler and writes
        // its code into Edit3. Clearing it matches the initial choice of all projects.
        Edit3->clear();
        const QDate today = Platform::Clock::today();
        // The proposed period starts on the first of the current month: opened on 17 May, it shows
        // 1 May.
        wwDBDateTimePicker1->setDateValue(QDate(today.year(), today.month(), 1));
        // Called directly as well, because dateChanged is not emitted when the picker already
        // holds this date.
        setFirstDay(wwDBDateTimePicker1->dateValue());
        // A 9 in PrjNo9 or RtbNo9 switches its filter off. The left joins keep employees without a
        // matching project or currency in the list, and a type outside 1 to 3 shows as asterisks.
        m_workers->setSql(
            name("SELECT W_NUM, W_NAME, W_RATBTP, W_Salary, W_RATBDY, W_WRKPL, "
                 "WPROJ.desc11 AS ProjName, CurTypes.Cur_Short, "
                 "CASE W_RATBTP WHEN 1 THEN :t1 WHEN 2 THEN :t2 WHEN 3 THEN :t3 "
                 "ELSE '*****' END AS RatbName "
                 "FROM WORKER LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL "
                 "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode "
                 "WHERE (W_Flag = 1) AND ((W_WRKPL = :PrjNo) OR (:PrjNo9 = 9)) "
                 "AND ((W_RATBTP = :RtbNo) OR (:RtbNo9 = 9)) ORDER BY W_NUM"));
        m_workers->setParam(name("t1"), text("شهري"));
        m_workers->setParam(name("t2"), text("يومي"));
        m_workers->setParam(name("t3"), text("ساعة/قطعة"));
        // Opens the list before the lines below ask for its fields.
        refreshList();
        // The daily wage is stored as the salary over the month's days, not rounded: the list
        // shows both amounts to the cent, as the salary rows do.
        for (const char *amount : {"W_Salary", "W_RATBDY"})
            m_workers->field(name(amount)).setDisplayFormat(name("###,###,##0.00"));
        wwDBGrid19->setDataset(m_workers.get());
        wwDBGrid19->setColumns({name("W_NUM"), name("W_NAME"), name("RatbName"),
                                name("W_Salary"), name("W_RATBDY"), name("ProjName"),
                                name("Cur_Short")});
        const struct { const char *field; const char *title; int width; } columns[] = {
            {"W_NUM", "رقم الموظف", 80},     {"W_NAME", "اسم الموظف", 200},
            {"RatbName", "نوع الراتب", 80},  {"W_Salary", "الراتب", 90},
            {"W_RATBDY", "الأجر اليومي", 90}, {"ProjName", "المشروع", 150},
            {"Cur_Short", "العملة", 60},
        };
        for (const auto &column : columns) {
            wwDBGrid19->setColumnTitle(name(column.field), text(column.title));
            wwDBGrid19->setColumnWidth(name(column.field), column.width);
        }
        wwDBGrid19->setReadOnly(true);
        // Sorting goes through the dataset the grid holds at that moment, so the handler needs
        // nothing captured from the window.
        wwDBGrid19->setSortHandler([](Platform::DataGrid &list, const QString &field) {
            DM_WORKERS->WwDbgridSort(*list.dataset(), field);
        });
    });
}

void TWRatbAllCalcF::refreshList()
{
    // The query text is set at the first show; a call before that has nothing to run.
    if (m_workers->sql().isEmpty())
        return;
    // An empty code counts as no project filter even when one project is selected. Project 7 gives
    // PrjNo 7 with PrjNo9 0; all projects give 0 with 9.
    const bool oneProject = RadioButton4->isChecked() && !Edit3->text().isEmpty();
    m_workers->setParam(name("PrjNo"), oneProject ? Platform::typedWholeNumber(Edit3->text()) : 0);
    m_workers->setParam(name("PrjNo9"), oneProject ? 0 : 9);
    const bool oneType = RadioButton9->isChecked();
    // The second entry, index 1, filters on type 2 with RtbNo9 at 0.
    m_workers->setParam(name("RtbNo"), oneType ? wwDBComboBox1->currentIndex() + 1 : 0);
    m_workers->setParam(name("RtbNo9"), oneType ? 0 : 9);
    // An open dataset is run again with the new parameters and not replaced, so the grid stays
    // attached to it.
    if (m_workers->isActive())
        m_workers->requery();
    else
        m_workers->open();
    Edit1->setText(QString::number(m_workers->recordCount()));
}

// Checks the period and the rate before any salary is calculated and throws RuleError when either
// is unusable; the button's handler reports it. The caller gets the same counts that the message
// shows.
Payroll::SalaryRun TWRatbAllCalcF::start()
{
    const Payroll::SalaryPeriod period = Payroll::SalaryPeriod::startingOn(
        wwDBDateTimePicker1->dateValue(), RadioButton2->isChecked() ? 1 : 0);
    if (!period.isValid())
        throw Platform::RuleError(text("الرجاء إدخال قيمة صحيحة"));
    // The rate is taken for the last day of the period, not the first.
    const double rate = Payroll::salaryRowRate(*DM_WORKERS, period.to);
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(rate > 0))
        throw Platform::RuleError(text("خطأ : لا يوجد سعر لعملة ضريبة الدخل في هذا الراتب، "
                                       "لا يمكن احتسابه"));
    // The same condition as in refreshList(). If the two drifted apart, the run would cover other
    // employees than the list shows.
    const bool oneProject = RadioButton4->isChecked() && !Edit3->text().isEmpty();
    // The null button text leaves out the cancel button, so the dialog offers no way to stop a run
    // halfway.
    QProgressDialog progress(text("إحتساب الرواتب ..."), QString(), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Project and type are passed as 0 when their filter is off. The callback holds a reference to
    // the dialog, which outlives this call.
    const Payroll::SalaryRun run = Payroll::calculateAllSalaries(
        *DM_WORKERS, period, oneProject ? Platform::typedWholeNumber(Edit3->text()) : 0,
        RadioButton9->isChecked() ? wwDBComboBox1->currentIndex() + 1 : 0, rate,
        [&progress](int done, int total) {
            // The maximum goes first so that the value is measured against the right total. On a
            // modal dialog setValue() also processes events, which keeps it painted during the
            // run.
            progress.setMaximum(total);
            progress.setValue(done);
        });
    progress.reset();
    // skipped includes the monthly salaries left out of a weekly run, so they are subtracted here
    // and get their own line. With 12 skipped and 5 of them left out, the report gives 7 as
    // already recorded and 5 as excluded.
    QString report = text("تم إحتساب رواتب : ") + QString::number(run.made) + QLatin1Char('\n')
        + text("لم يتم إحتسابها (مسجلة مسبقاً) : ")
        + QString::number(run.skipped - run.monthlyLeftOut);
    if (run.monthlyLeftOut > 0)
        report += QLatin1Char('\n') + text("رواتب شهرية مستثناة من الإحتساب الإسبوعي : ")
            + QString::number(run.monthlyLeftOut);
    // This section and the next appear only when they have entries: first the number, then one
    // entry to a line. The remedy text belongs to the employees whose service ended.
    if (!run.serviceEnded.isEmpty())
        report += QLatin1Char('\n') + text("انتهت خدمتهم قبل الفترة ولم يحتسب لهم راتب : ")
            + QString::number(run.serviceEnded.size()) + QLatin1Char('\n')
            + run.serviceEnded.join(QLatin1Char('\n')) + QLatin1Char('\n')
            + Payroll::serviceEndedRemedy();
    if (!run.refused.isEmpty())
        report += QLatin1Char('\n') + text("مرفوضة : ") + QString::number(run.refused.size())
            + QLatin1Char('\n') + run.refused.join(QLatin1Char('\n'));
    Platform::messages().showMessage(report);
    return run;
}

// A focus-out event does not say which key caused it, so the last key pressed in the picker is
// remembered and looked at when the picker loses the focus.
bool TWRatbAllCalcF::eventFilter(QObject *watched, QEvent *event)
{
    auto *picker = static_cast<QWidget *>(wwDBDateTimePicker1);
    // Keys may arrive at a child of the picker, such as its inner line edit, so descendants count
    // too. isWidgetType() has to come before the cast, because a watched object need not be a
    // widget.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && (watched == picker || picker->isAncestorOf(static_cast<QWidget *>(watched)))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Each key press overwrites the flag: Enter followed by Tab leaves as Tab.
        m_enterOnFirstDay = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (watched == picker && event->type() == QEvent::FocusOut) {
        // Enter goes on to the button; Tab goes on through the count and the list.
        if (m_enterOnFirstDay)
            Platform::leaveToButton(picker, static_cast<QFocusEvent *>(event)->reason(),
                                    findButton(name("Button1")));
        // Cleared at each exit, so that leaving later with the mouse is not taken for Enter.
        m_enterOnFirstDay = false;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TWRatbAllCalcF::closeEvent(QCloseEvent *event)
{
    // Closes only the window's own list; the shared tables opened at the first show are left open
    // here.
    m_workers->close();
    Platform::FormWindow::closeEvent(event);
}
