/*
 * Builds the filter bar and two stacked report pages, and turns each filter choice into a fresh
 * run of the page in use. Control handlers end in DoSql, which gathers the controls through
 * filter() and hands the result to the page picked by tag(). The constructor only builds and
 * connects; the currency and project lists and the first run wait for the first showEvent, so the
 * Tag must be set before the window is shown. m_shown holds back runs before that point, and
 * m_filling holds back those set off while code itself changes the controls.
 */
#include "twsalaryreportf.h"

#include "salaryreportpage.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/reporterrors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Payroll {

namespace {

// Captions and SQL are UTF-8 literals, so the source has to stay saved as UTF-8 or the Arabic text
// comes out garbled.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TWSalaryReportF::TWSalaryReportF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(s("WNewReportF"));
    setWindowTitle(s("تقارير الرواتب"));
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QGroupBox(this);
    auto *grid = new QGridLayout(filters);

    RadioButton1 = new QRadioButton(s("الكل"), filters);
    RadioButton2 = new QRadioButton(s("تحديد"), filters);
    // All the radio buttons share the parent `filters`, where Qt would make them one exclusive
    // set. Separate button groups let an employee choice and a period choice be checked together.
    auto *employees = new QButtonGroup(this);
    employees->addButton(RadioButton1);
    employees->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(s("Edit1"));
    Edit1->setMaximumWidth(80);
    Edit1->setEnabled(false);
    Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    Edit2 = new QLineEdit(filters);
    Edit2->setReadOnly(true);
    grid->addWidget(new QLabel(s("الموظف"), filters), 0, 0);
    grid->addWidget(RadioButton1, 0, 1);
    grid->addWidget(RadioButton2, 0, 2);
    grid->addWidget(Edit1, 0, 3);
    grid->addWidget(Edit2, 0, 4, 1, 2);

    RadioButton5 = new QRadioButton(s("الكل"), filters);
    RadioButton6 = new QRadioButton(s("تحديد من"), filters);
    RadioButton7 = new QRadioButton(s("الشهر الأخير"), filters);
    auto *periods = new QButtonGroup(this);
    for (QRadioButton *choice : {RadioButton5, RadioButton6, RadioButton7})
        periods->addButton(choice);
    RadioButton5->setChecked(true);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(filters);
    wwDBDateTimePicker2 = new Platform::DataDatePicker(filters);
    wwDBDateTimePicker1->setEnabled(false);
    wwDBDateTimePicker2->setEnabled(false);
    grid->addWidget(new QLabel(s("الفترة"), filters), 1, 0);
    grid->addWidget(RadioButton5, 1, 1);
    grid->addWidget(RadioButton6, 1, 2);
    grid->addWidget(wwDBDateTimePicker1, 1, 3);
    grid->addWidget(new QLabel(s("إلى"), filters), 1, 4);
    grid->addWidget(wwDBDateTimePicker2, 1, 5);
    grid->addWidget(RadioButton7, 1, 6);

    ComboBox13 = new QComboBox(filters);
    ComboBox13->addItems({s("كل أنواع إحتساب الراتب"), s(" الراتب الشهري فقط"),
                          s("إالراتب الإسبوعي فقط")});
    ComboBox2 = new QComboBox(filters);
    ComboBox10 = new QComboBox(filters);
    ComboBox10->addItems({s("الكل خاضع وغير خاضع"), s("خاضع لـ ض.د فقط"),
                          s("غير خاضع لـ ض.د فقط")});
    ComboBox3 = new QComboBox(filters);
    grid->addWidget(ComboBox13, 2, 0, 1, 2);
    grid->addWidget(ComboBox2, 2, 2, 1, 2);
    grid->addWidget(ComboBox10, 2, 4, 1, 2);
    grid->addWidget(ComboBox3, 2, 6);
    layout->addWidget(filters);

    m_pages = new QStackedWidget(this);
    m_salary = new SalaryReportPage(m_pages);
    m_projects = new ProjectSalaryPage(m_pages);
    m_pages->addWidget(m_salary);
    m_pages->addWidget(m_projects);
    layout->addWidget(m_pages, 1);

    // Copied into the handlers below, so it may outlive the constructor. The m_filling test
    // happens when a signal arrives, not when it is connected.
    const auto rerun = [this] {
        if (!m_filling)
            Platform::runReportingErrors([this] { DoSql(); });
    };
    // `clicked` comes from the user or from click(), not from setChecked(). Code that wants these
    // side effects, as employeeLeft does, therefore has to call click().
    connect(RadioButton1, &QRadioButton::clicked, this, [this, rerun] {
        Edit1->clear();
        Edit2->clear();
        Edit1->setEnabled(false);
        rerun();
    });
    // Does not run the page: no employee is known yet, so the run waits until employeeLeft has
    // found the number.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        Edit1->clear();
        Edit1->setEnabled(true);
        Edit1->setFocus();
    });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { employeeLeft(); });
    // By the time this runs RadioButton6 is unchecked, so emptying the pickers does not trigger
    // their own rerun and the page is run by the last line here.
    connect(RadioButton5, &QRadioButton::clicked, this, [this, rerun] {
        wwDBDateTimePicker1->setDateValue(QDate());
        wwDBDateTimePicker2->setDateValue(QDate());
        wwDBDateTimePicker1->setEnabled(false);
        wwDBDateTimePicker2->setEnabled(false);
        m_salary->setLastMonthChosen(false);
        rerun();
    });
    // The range starts as today to today, a valid pair that filter() accepts at once.
    connect(RadioButton6, &QRadioButton::clicked, this, [this, rerun] {
        wwDBDateTimePicker1->setEnabled(true);
        wwDBDateTimePicker2->setEnabled(true);
        wwDBDateTimePicker1->setDateValue(QDate::currentDate());
        wwDBDateTimePicker2->setDateValue(QDate::currentDate());
        m_salary->setLastMonthChosen(false);
        wwDBDateTimePicker1->setFocus();
        rerun();
    });
    connect(RadioButton7, &QRadioButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { lastMonth(); }); });
    // Dates also change when code sets them for the other period choices; those paths run the page
    // themselves, hence the test on RadioButton6.
    for (Platform::DataDatePicker *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        connect(picker, &QDateEdit::dateChanged, this, [this, rerun] {
            if (RadioButton6->isChecked())
                rerun();
        });
    // Unlike `clicked`, this signal also fires when code changes the index, for instance when the
    // first item enters an empty list. showEvent relies on m_filling to keep that from running a
    // query.
    for (QComboBox *list : {ComboBox13, ComboBox2, ComboBox10, ComboBox3})
        connect(list, &QComboBox::currentIndexChanged, this, rerun);
    connect(m_salary, &SalaryReportPage::closeRequested, this, &QWidget::close);
    connect(m_projects, &ProjectSalaryPage::closeRequested, this, &QWidget::close);
    resize(1200, 720);
    Core::MyOnFormCreate(this);
}

TWSalaryReportF::~TWSalaryReportF() = default;

void TWSalaryReportF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the work below because DoSql returns at once while it is false; it also keeps a
    // later show from adding the list entries twice.
    m_shown = true;
    Platform::runReportingErrors([this] {
        m_filling = true;
        Platform::Connection &db = DM_WORKERS->connection();
        // Entry 0 carries no data and means no restriction; filter() depends on it being first.
        // The rows after it show the description and keep the code as item data.
        ComboBox2->addItem(s("كل أنواع العملة"));
        Platform::Statement currencies(db, s("SELECT Cur_Code, Cur_Desc FROM CurTypes "
                                             "ORDER BY rowid"));
        while (currencies.next())
            ComboBox2->addItem(currencies.value(1).toString(), currencies.value(0));
        ComboBox3->addItem(s("كل المشاريع"));
        Platform::Statement projects(db, s("SELECT code, desc11 FROM WPROJ ORDER BY rowid"));
        while (projects.next())
            ComboBox3->addItem(projects.value(1).toString(), projects.value(0));
        m_filling = false;
        // The cast gives both branches a common type, as the two page classes do not convert to
        // each other.
        m_pages->setCurrentWidget(tag() == 10 ? static_cast<QWidget *>(m_projects) : m_salary);
        if (tag() != 10)
            m_salary->setUp();
        DoSql();
    });
}

SalaryReportFilter TWSalaryReportF::filter() const
{
    SalaryReportFilter filter;
    // Edit2 holds a name only after employeeLeft has found the number, so a number not yet looked
    // up leaves the employee filter at its default.
    if (RadioButton2->isChecked() && !Edit2->text().isEmpty())
        filter.employee = Edit1->text().toLongLong();
    // List positions are shifted by one: entry 1 (monthly) gives 0, entry 2 (weekly) gives 1, and
    // entry 0 or no selection gives 9. The income tax list below is mapped the same way.
    filter.salaryClass = ComboBox13->currentIndex() == 1   ? 0
                         : ComboBox13->currentIndex() == 2 ? 1
                                                           : 9;
    if (ComboBox2->currentIndex() > 0)
        filter.currency = ComboBox2->currentData().toInt();
    filter.incomeTax = ComboBox10->currentIndex() == 1   ? 0
                       : ComboBox10->currentIndex() == 2 ? 1
                                                         : 9;
    if (ComboBox3->currentIndex() > 0)
        filter.project = ComboBox3->currentData().toLongLong();
    // Covers both the typed range and the last month. The period is taken whole or not at all: a
    // first date with an empty second one leaves both `from` and `to` at their defaults.
    if (!RadioButton5->isChecked() && wwDBDateTimePicker1->dateValue().isValid()
        && wwDBDateTimePicker2->dateValue().isValid()) {
        filter.from = wwDBDateTimePicker1->dateValue();
        filter.to = wwDBDateTimePicker2->dateValue();
    }
    return filter;
}

void TWSalaryReportF::DoSql()
{
    if (!m_shown)
        return;
    if (tag() == 10)
        m_projects->run(filter());
    else
        m_salary->run(filter());
}

void TWSalaryReportF::lastMonth()
{
    const auto period = latestSalaryPeriod(DM_WORKERS->connection());
    // With no salary period to show, falls back to every period through click(), which also
    // empties the pickers, resets the page's last-month state and runs the report.
    if (!period) {
        RadioButton5->click();
        return;
    }
    // Keeps the page from running between the two assignments, when one date is new and the other
    // still old; DoSql then runs once with the full pair.
    m_filling = true;
    wwDBDateTimePicker1->setEnabled(true);
    wwDBDateTimePicker2->setEnabled(true);
    wwDBDateTimePicker1->setDateValue(period->first);
    wwDBDateTimePicker2->setDateValue(period->second);
    m_filling = false;
    m_salary->setLastMonthChosen(true);
    DoSql();
}

void TWSalaryReportF::employeeLeft()
{
    // editingFinished also arrives when the box loses focus by being disabled, as the RadioButton1
    // handler does, and there is nothing to look up then.
    if (Edit1->isReadOnly() || !Edit1->isEnabled())
        return;
    // Leaving the box empty counts as choosing every employee; the click disables the box and
    // reruns the page.
    if (Edit1->text().trimmed().isEmpty()) {
        RadioButton1->click();
        return;
    }
    const QVariant name = DM_WORKERS->connection().scalar(
        s("SELECT W_NAME FROM WORKER WHERE W_NUM = :n"), {{s("n"), Edit1->text().toLongLong()}});
    // An unknown number clears the name, so filter() ignores it, and returns the keyboard to the
    // box. The page is not run and keeps showing its previous result.
    if (!name.isValid()) {
        Edit2->clear();
        Edit1->setFocus();
        return;
    }
    Edit2->setText(name.toString());
    Platform::runReportingErrors([this] { DoSql(); });
}

} // namespace Payroll
