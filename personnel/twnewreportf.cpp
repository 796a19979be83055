/*
 * Runs the personnel reports on attendance, leave and related lists in one window whose tag, 1 to
 * 26, picks the report. On first show the window fills its filter lists, builds the page for its
 * tag and runs it. From then on a change in the filter panel goes into the shared m_filter and
 * leads to DoSql, which reopens the page's datasets by name and refreshes the total boxes. On
 * master-detail pages a move in the upper list refills the lower ones with a narrowed copy of the
 * filter. The flags m_ready and m_running keep half-built pages and nested runs from starting
 * queries.
 */
#include "twnewreportf.h"

#include "personnel/personnelrights.h"
#include "personnel/reportactions.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"

#include "admin/menuwindows.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/sqlvalue.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcell.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Points at the window constructed last. The constructor sets it, and closing or destroying that
// same window sets it back to null, so code that uses it must be ready for null.
TWNewReportF *WNewReportF = nullptr;

namespace {

// The pages registered from outside through addPage, by tag. The map is a local static, built on
// first use, so a registration made during static initialisation finds it ready whatever the order
// of the source files.
QHash<int, TWNewReportF::Page> &addedPages()
{
    static QHash<int, TWNewReportF::Page> pages;
    return pages;
}

using Personnel::PersonnelReports;
using Personnel::ReportActions;
using Personnel::ReportFilter;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The component names of the two page controls' pages, by Tag.
QString resultPageName(int tag)
{
    // Tags 20 to 26 break the simple numbering and are looked up by tag - 20: tag 19 gives
    // TabSheet19, tag 20 gives TabSheet39 and tag 26 gives TabSheet51. A tag above 26 would read
    // past the table.
    static const int later[] = {39, 41, 43, 45, 47, 49, 51};
    return name("TabSheet") + QString::number(tag <= 19 ? tag : later[tag - 20]);
}

QString buttonPageName(int tag)
{
    // The button pages continue after the first 19 result pages: tag 1 gives TabSheet20 and tag 19
    // gives TabSheet38. From tag 20 on the two sets alternate, so tag 20 gives TabSheet40 beside
    // the result page TabSheet39.
    static const int later[] = {40, 42, 44, 46, 48, 50, 52};
    return name("TabSheet") + QString::number(tag <= 19 ? tag + 19 : later[tag - 20]);
}

// Takes the date from a value that holds either a plain date or a date with a time. A value that
// is neither gives an invalid date, which the caller has to test for.
QDate dateOf(const QVariant &value)
{
    return value.toDate().isValid() ? value.toDate() : value.toDateTime().date();
}

// Fields shown as hours and minutes. They are compared without regard to case, so the mixed
// spellings here need not match those the query returns.
const char *const timeFields[] = {"WD_DWMHR", "WD_OVTMHR", "WD_ABSHR", "WD_BGTMH", "WD_UPTMH",
                                  "WD_HrMinPerDay", "w_bg_hr", "w_up_hr", "W_HRDAY",
                                  "bgntime", "endtime", "total_time"};

// The company's format of amounts (two decimals before a company is open).
QString moneyFormat()
{
    // Falls back to two decimals when DataModule1 does not exist, so a dataset can be formatted
    // before that module is there.
    return DataModule1 ? DataModule1->localAmountFormat() : TDataModule1::amountFormat(2);
}

// Display formats of a report dataset's fields, once it is open.
void formatFields(Platform::Dataset &d)
{
    // Sums of amounts, and a day's amounts in its employee's currency, come back without a
    // declared type.
    static const QStringList moneySums{name("BasAm"), name("OtAm"), name("AbsAm"), name("TotAm"),
                                       name("SolTot"), name("QAmnt"), name("QPayed"),
                                       name("QStill"), name("WD_BASAM"), name("WD_OTAM"),
                                       name("WD_ABSAM"), name("WD_TOTAM")};
    // The order of the tests matters. Times come first, so a time field kept as a float is not
    // shown as money. The two factors come next, so they keep their short format. What is left is
    // treated as an amount if it is a float or one of the named sums.
    for (int i = 0; i < d.fieldCount(); ++i) {
        Platform::Field &field = d.fieldAt(i);
        const QString fieldName = field.name();
        bool time = false;
        for (const char *t : timeFields)
            time = time || fieldName.compare(name(t), Qt::CaseInsensitive) == 0;
        if (time)
            field.setDisplayFormat(name("HH:mm"));
        else if (fieldName.compare(name("WD_OTCAL"), Qt::CaseInsensitive) == 0
                 || fieldName.compare(name("WD_ABSCAL"), Qt::CaseInsensitive) == 0)
            field.setDisplayFormat(name("##.##"));
        else if (field.type() == Platform::FieldType::Float || moneySums.contains(fieldName))
            field.setDisplayFormat(moneyFormat());
    }
}

} // namespace

// Builds the frame that the reports have in common: the filter panel, 26 empty pages for lists, 26
// for buttons, and the progress bar. The page for the tag is built later, in FormShow, because the
// tag and the markers are set after construction. DM_WORKERS must exist by now, since the dataset
// made here takes its connection.
TWNewReportF::TWNewReportF(QWidget *parent) : Platform::FormWindow(parent)
{
    setObjectName(name("WNewReportF"));
    WNewReportF = this;
    // Opens another window by its registered name and tells whether that worked. It is kept as a
    // replaceable function object, so the code that opens rows does not depend on how windows are
    // made.
    openWindow = [this](const QString &window, int tag) {
        // The employee file opens beside the report, a new one each time.
        if (window == name("TWWORKERS")) {
            const Admin::MenuWindow *employees = Admin::MenuWindows::find(window);
            QWidget *opened = employees && employees->instance
                ? employees->instance(parentWidget(), true) : nullptr;
            // An unregistered window, or one without a factory, ends here as a failure to open.
            if (!opened)
                return false;
            // The tag is set before the window is shown. This form, for one, chooses its page by
            // the tag during its first show, when a later tag would be too late.
            if (auto *form = qobject_cast<Platform::FormWindow *>(opened))
                form->setTag(tag);
            Admin::showMenuWindow(opened, true);
            return true;
        }
        return Admin::openRegisteredWindow(window, this, tag);
    };
    // The variant markers the menu writes into.
    m_bitBtn24 = new QObject(this);
    m_bitBtn24->setObjectName(name("BitBtn24"));
    m_bitBtn18 = new QObject(this);
    m_bitBtn18->setObjectName(name("BitBtn18"));
    // Creates the dataset at once, though nothing is run in it here, because variant() looks it up
    // by object name to read its Tag. Without it there would be no object for that Tag to be
    // written to.
    dataset(name("QLBgDawam"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    buildFilterPanel();
    // The panel is found by the object name that buildFilterPanel gave it, so that call has to
    // come first and the name has to stay the same.
    layout->addWidget(findChild<QWidget *>(name("Panel1")));
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(name("PageControl1"));
    PageControl2 = new QStackedWidget(this);
    PageControl2->setObjectName(name("PageControl2"));
    // Pages are added in tag order, so tag t stands at index t - 1 in both stacks: tag 8 is index
    // 7. FormShow and buildPage rely on this. The button pages get no layout here, because
    // buildPage gives one to the page in use.
    for (int tag = 1; tag <= 26; ++tag) {
        auto *results = new QWidget(PageControl1);
        results->setObjectName(resultPageName(tag));
        // The window's spacing parts the lists from the filters and the buttons: the page
        // keeps its height for rows.
        auto *lists = new QVBoxLayout(results);
        lists->setContentsMargins(0, 0, 0, 0);
        PageControl1->addWidget(results);
        auto *buttons = new QWidget(PageControl2);
        buttons->setObjectName(buttonPageName(tag));
        PageControl2->addWidget(buttons);
    }
    layout->addWidget(PageControl1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(name("ProgressBar1"));
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    layout->addWidget(PageControl2);
    PageControl2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // Made ahead of the pages and kept as a member. addGrid takes this object when a page asks for
    // a grid of this name, instead of creating a second one.
    wwDBGrid20 = new Platform::DataGrid(this);
    wwDBGrid20->setObjectName(name("wwDBGrid20"));
    wwDBGrid20->hide();
    // Compact panels leave the lists their rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1240, 740);
    Core::MyOnFormCreate(this);
}

TWNewReportF::~TWNewReportF()
{
    // Leaving the boxes while the window goes runs nothing.
    m_ready = false;
    // The child boxes are destroyed after this destructor body, by the base class. A box that
    // loses focus at that moment would still send its signal into a window whose own members are
    // gone, so the connections are cut here.
    for (QWidget *box : std::initializer_list<QWidget *>{Edit1, wwDBDateTimePicker1,
                                                         wwDBDateTimePicker2})
        disconnect(box, nullptr, this, nullptr);
    // A newer window may have taken the pointer over; in that case it stays as it is.
    if (WNewReportF == this)
        WNewReportF = nullptr;
}

// Registers a page under a tag, replacing an earlier one of the same tag. Its build function is
// asked before buildOtherPage and its run function before runOther, but tags that have their own
// case in buildPage or DoSql do not reach it there.
void TWNewReportF::addPage(int tag, Page page)
{
    addedPages().insert(tag, std::move(page));
}

// ---------------------------------------------------------------- filter panel

void TWNewReportF::buildFilterPanel()
{
    // Builds the employee box, the period box and the twelve filter lists and connects them. The
    // handlers are connected before the page exists, so the runs they lead to depend on m_ready,
    // which stays false until FormShow has finished its preparation.
    auto *panel = new QWidget(this);
    panel->setObjectName(name("Panel1"));
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(panel);
    group->setObjectName(name("GroupBox35"));
    panelLayout->addStretch();
    panelLayout->addWidget(group);
    panelLayout->addStretch();
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);

    // Employee box.
    auto *employeeBox = new QGroupBox(text("الموظف"), group);
    auto *employee = new QHBoxLayout(employeeBox);
    employee->setContentsMargins(4, 2, 4, 2);
    RadioButton1 = new QRadioButton(text("الكل"), employeeBox);
    RadioButton1->setObjectName(name("RadioButton1"));
    RadioButton2 = new QRadioButton(text("تحديد"), employeeBox);
    RadioButton2->setObjectName(name("RadioButton2"));
    Edit1 = new QLineEdit(employeeBox);
    Edit1->setObjectName(name("Edit1"));
    Edit1->setMaximumWidth(70);
    Edit1->setValidator(nullptr);
    Edit2 = new QLineEdit(employeeBox);
    Edit2->setObjectName(name("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setMinimumWidth(160);
    for (QWidget *w : std::initializer_list<QWidget *>{RadioButton1, RadioButton2, Edit1, Edit2})
        employee->addWidget(w);
    RadioButton1->setChecked(true);
    // Matches the choice of all employees above. The box opens for typing when RadioButton2 is
    // clicked.
    Edit1->setEnabled(false);
    Edit1->installEventFilter(this);
    // The handlers listen to clicked, which a call of setChecked does not send. They can therefore
    // mark their own button, also when called from code, without running twice.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    // The number is looked up when editing ends, not at each keystroke. A box that is disabled, or
    // that loses focus before the window is ready or while it closes, starts no lookup.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (m_ready && Edit1->isEnabled() && !Edit1->isReadOnly())
            Edit1Exit();
    });
    // Keeps digits and drops the rest, pasted text included: "12a3" becomes "123". textEdited is
    // sent for the user's changes and not for setText, so the correction does not call this again.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &typed) {
        QString digits;
        for (QChar c : typed)
            if (c.isDigit())
                digits.append(c);
        if (digits != typed)
            Edit1->setText(digits);
    });

    // Period box.
    dateBox = new QGroupBox(text("التاريخ"), group);
    dateBox->setObjectName(name("GroupBox2"));
    auto *period = new QHBoxLayout(dateBox);
    period->setContentsMargins(4, 2, 4, 2);
    RadioButton5 = new QRadioButton(text("الكل"), dateBox);
    RadioButton5->setObjectName(name("RadioButton5"));
    RadioButton6 = new QRadioButton(text("تحديد من"), dateBox);
    RadioButton6->setObjectName(name("RadioButton6"));
    wwDBDateTimePicker1 = new Platform::DataDatePicker(dateBox);
    wwDBDateTimePicker1->setObjectName(name("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(dateBox);
    wwDBDateTimePicker2->setObjectName(name("wwDBDateTimePicker2"));
    RadioButton7 = new QRadioButton(text("الشهر الأخير"), dateBox);
    RadioButton7->setObjectName(name("RadioButton7"));
    // Both dates start at today and stay disabled while the period is not chosen by hand. Their
    // disabled state also keeps the two editingFinished handlers from acting.
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        picker->setDisplayFormat(name("dd/MM/yyyy"));
        picker->setCalendarPopup(true);
        picker->setDate(Platform::Clock::today());
        picker->setEnabled(false);
    }
    period->addWidget(RadioButton5);
    period->addWidget(RadioButton6);
    period->addWidget(wwDBDateTimePicker1);
    period->addWidget(new QLabel(text("إلى"), dateBox));
    period->addWidget(wwDBDateTimePicker2);
    period->addWidget(RadioButton7);
    RadioButton5->setChecked(true);
    connect(RadioButton5, &QRadioButton::clicked, this, [this] { RadioButton5Click(); });
    connect(RadioButton6, &QRadioButton::clicked, this, [this] { RadioButton6Click(); });
    connect(RadioButton7, &QRadioButton::clicked, this, [this] { RadioButton7Click(); });
    // The first date leads to the second, unless Shift+Tab left it (the key it was left by is
    // heard before the date says its editing is finished).
    wwDBDateTimePicker1->installEventFilter(this);
    // Moves on to the second date if both dates are open and the user is not already there. The
    // reason for leaving, noted in eventFilter, is handed on so that going backwards is not turned
    // into going forwards.
    connect(wwDBDateTimePicker1, &QDateEdit::editingFinished, this, [this] {
        if (wwDBDateTimePicker1->isEnabled() && wwDBDateTimePicker2->isEnabled()
            && !wwDBDateTimePicker2->hasFocus())
            Platform::focusOnward(wwDBDateTimePicker2, m_firstDateLeftBy);
        // Forgets the reason once it is used. Pressing Enter also ends editing, without the focus
        // leaving, and would otherwise be judged by the reason of an earlier move.
        m_firstDateLeftBy = Qt::OtherFocusReason;
    });
    // The period takes effect when the second date is finished. The first date alone changes
    // neither the filter nor the lists.
    connect(wwDBDateTimePicker2, &QDateEdit::editingFinished, this, [this] {
        if (m_ready && wwDBDateTimePicker2->isEnabled())
            periodChosen();
    });

    // Makes one filter list. The entries go in before the signal is connected, so filling it here
    // calls nothing, and the event filter stops typed characters from changing the choice. Entry 0
    // stands for no restriction in the lists that readFilters turns into conditions.
    const auto combo = [&](const char *componentName, const QStringList &entries) {
        auto *box = new QComboBox(group);
        box->setObjectName(name(componentName));
        box->addItems(entries);
        // As wide as its entries up to the longest fixed choice; a longer name read from the
        // files is cut short with "…", whole in the drop-down and as the list's tip.
        Platform::fitListToEntries(box, text("كل أنواع إحتساب الراتب"));
        box->installEventFilter(this);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { listChanged(); });
        return box;
    };
    ComboBox9 = combo("ComboBox9", {text("كل نوع الراتب"), text("الراتب الشهري فقط"),
                                    text("الراتب اليومي فقط"), text("راتب ساعة/قطعة فقط")});
    // Left empty here, like the other lists without entries: fillLists reads their rows from the
    // database or chooses them by the page's tag.
    ComboBox2 = combo("ComboBox2", {});
    ComboBox10 = combo("ComboBox10", {text("الكل خاضع وغير خاضع"), text("خاضع لـ ض.د فقط"),
                                      text("غير خاضع لـ ض.د فقط")});
    ComboBox3 = combo("ComboBox3", {});
    ComboBox11 = combo("ComboBox11", {text("كل حالات الموظف"), text("على رأس عمله فقط"),
                                      text("الموقوف عن العمل فقط")});
    ComboBox5 = combo("ComboBox5", {});
    // The chosen entry's own text goes into the filter, not its position, so a change of wording
    // here also changes the value that is searched for.
    ComboBox12 = combo("ComboBox12", {text("كل الحالة الزواجية"), text("أعزب"), text("متزوج/ة"),
                                      text("مطلق/ة"), text("أرمل/ة")});
    ComboBox13 = combo("ComboBox13", {text("كل أنواع إحتساب الراتب"), text(" الراتب الشهري فقط"),
                                      text("إالراتب الإسبوعي فقط")});
    ComboBox8 = combo("ComboBox8", {});
    // Stays disabled unless the page works with it: pages 8 and 25 enable it while they are built,
    // and Button1Click does so on its run. While it is disabled, readFilters takes it as no
    // restriction.
    ComboBox8->setEnabled(false);
    ComboBox6 = combo("ComboBox6", {});
    ComboBox7 = combo("ComboBox7", {});
    ComboBox1 = combo("ComboBox1", {});

    // Six lists to a line: the panel takes three lines and leaves the lists their rows.
    grid->addWidget(employeeBox, 0, 0, 1, 3);
    grid->addWidget(dateBox, 0, 3, 1, 3);
    const QList<QComboBox *> lists{ComboBox9, ComboBox2, ComboBox10, ComboBox3, ComboBox11,
                                   ComboBox5, ComboBox12, ComboBox13, ComboBox8, ComboBox6,
                                   ComboBox7, ComboBox1};
    // Row 0 holds the employee and the period, so the lists start in row 1, six to a row.
    // ComboBox13 has index 7 and lands in row 1 + 7 / 6 = 2, column 7 % 6 = 1.
    for (int i = 0; i < lists.size(); ++i)
        grid->addWidget(lists[i], 1 + i / 6, i % 6);
}

// Goes back to all employees. It is called by the click and also by Edit1Exit when no number was
// given, so it sets the button itself.
void TWNewReportF::RadioButton1Click()
{
    RadioButton1->setChecked(true);
    m_filter.worker.reset();
    Edit1->clear();
    Edit2->clear();
    Edit1->setEnabled(false);
    DoSql();
}

// Only opens the box for a number. The filter and the lists stay as they are until Edit1Exit has
// found an employee.
void TWNewReportF::RadioButton2Click()
{
    RadioButton2->setChecked(true);
    Edit1->clear();
    Edit1->setEnabled(true);
    Edit1->setFocus();
}

// Turns the typed number into the employee filter. An empty box offers the search window first,
// and if that brings no number either, the choice goes back to all employees. The filter changes
// only after the number was found in WORKER.
void TWNewReportF::Edit1Exit()
{
    if (Edit1->text().trimmed().isEmpty()) {
        // Cleared before the search opens, because the result comes back through shared fields of
        // DM_WORKERS and a pick left from an earlier search would otherwise count as the answer.
        DM_WORKERS->WorkerPicked = false;
        // A hidden window opens no search and goes straight on to the test for an empty box.
        if (isVisible() && TWorkrSrchF::pick(0, this) && DM_WORKERS->WorkerPicked)
            Edit1->setText(QString::number(DM_WORKERS->PickedWorkerNo));
        if (Edit1->text().trimmed().isEmpty()) {
            RadioButton1Click();
            return;
        }
    }
    const qint64 number = Platform::typedWholeNumber(Edit1->text());
    // Reads the name and proves in the same step that the employee exists. The number is bound as
    // a parameter and not written into the SQL text.
    Platform::Statement worker(DM_WORKERS->connection(),
                               name("SELECT W_NAME FROM WORKER WHERE W_NUM = :n"));
    worker.bind({{name("n"), number}});
    // For an unknown number the cursor goes back to the box and nothing is run.
    if (!worker.next()) {
        Edit1->setFocus();
        return;
    }
    Edit2->setText(worker.value(0).toString());
    m_filter.worker = number;
    DoSql();
}

// Lifts the limit on dates. An absent period in the filter means all dates, so the values still
// shown in the two disabled boxes have no effect.
void TWNewReportF::RadioButton5Click()
{
    RadioButton5->setChecked(true);
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        picker->setEnabled(false);
    m_filter.period.reset();
    DoSql();
}

// Opens both dates, set to today, and waits. The period reaches the filter through periodChosen
// once the second date is finished.
void TWNewReportF::RadioButton6Click()
{
    RadioButton6->setChecked(true);
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        picker->setEnabled(true);
        picker->setDate(Platform::Clock::today());
    }
    wwDBDateTimePicker1->setFocus();
}

// Copies both dates into the filter and runs the page. It is called from the second date's box,
// which the user leaves last.
void TWNewReportF::periodChosen()
{
    m_filter.period = ReportFilter::Period{wwDBDateTimePicker1->date(),
                                           wwDBDateTimePicker2->date()};
    DoSql();
}

// Sets the period to the last month that has data for the kind of report shown: attendance days
// for tags 1 to 3, 8, 25 and 26, leave by its first day for tags 4 to 7, and the last salary
// period for tags 9 and 10. Other tags return without touching the filter.
void TWNewReportF::RadioButton7Click()
{
    const int t = tag();
    QString sql;
    if ((t >= 1 && t <= 3) || t == 8 || t == 25 || t == 26)
        sql = name("SELECT MAX(WD_DATE) FROM WDAWAM");
    else if (t >= 4 && t <= 7)
        sql = name("SELECT MAX(WH_BGDT) FROM WHOLDAY");
    Platform::Connection &db = DM_WORKERS->connection();
    std::optional<ReportFilter::Period> period;
    if (!sql.isEmpty()) {
        // Widens the latest date to its whole month: 10 February 2024 gives 1 to 29 February 2024,
        // since daysInMonth counts the leap day. An empty table gives no valid date and so no
        // period.
        const QDate latest = dateOf(Platform::SqlValue::dateFromStorage(db.scalar(sql)));
        if (latest.isValid())
            period = ReportFilter::Period{QDate(latest.year(), latest.month(), 1),
                                          QDate(latest.year(), latest.month(),
                                                latest.daysInMonth())};
    } else if (t == 9 || t == 10) {
        period = PersonnelReports::lastSalaryPeriod(db);
        // Without a salary period there is no last month to offer, so the choice falls back to all
        // dates, which also runs the page.
        if (!period) {
            RadioButton5Click();
            return;
        }
    } else {
        return;
    }
    RadioButton7->setChecked(true);
    // With no data to take a month from, the former filter stays and no run starts.
    if (!period)
        return;
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        picker->setEnabled(false);
    // The boxes show the dates for information. The filter takes the period itself below, because
    // setDate does not send editingFinished and so does not reach periodChosen.
    wwDBDateTimePicker1->setDate(period->first);
    wwDBDateTimePicker2->setDate(period->last);
    m_filter.period = period;
    DoSql();
}

// Reads the lists of the panel into m_filter. The employee and the period are not touched here,
// because their own handlers write them. It must run before DoSql whenever a list has changed,
// since the queries see the filter and not the lists.
void TWNewReportF::readFilters()
{
    // Turns the chosen text into the code from the database. Entry 0, or no entry at all, gives no
    // condition. The list's name is part of the lookup key, so equal texts in two lists stay
    // apart.
    const auto key = [this](QComboBox *box) -> std::optional<int> {
        if (box->currentIndex() <= 0)
            return std::nullopt;
        // The first row of that name, in table order.
        return m_listKeys.value(box->objectName() + QLatin1Char('/') + box->currentText());
    };
    // For lists with fixed entries, where the position itself is the value: the first entry after
    // the general one gives 1.
    const auto position = [](QComboBox *box) -> std::optional<int> {
        return box->currentIndex() > 0 ? std::optional<int>(box->currentIndex()) : std::nullopt;
    };
    m_filter.salaryType = position(ComboBox9);
    m_filter.currency = key(ComboBox2);
    // Three states: entry 1 asks for taxed employees, entry 2 for untaxed ones, and anything else
    // leaves the condition out. An absent value is not the same as false here.
    m_filter.taxed = ComboBox10->currentIndex() == 1   ? std::optional<bool>(true)
                     : ComboBox10->currentIndex() == 2 ? std::optional<bool>(false)
                                                       : std::nullopt;
    m_filter.project = key(ComboBox3);
    m_filter.status = position(ComboBox11);
    m_filter.job = key(ComboBox5);
    m_filter.marital = ComboBox12->currentIndex() > 0 ? std::optional<QString>(ComboBox12->currentText())
                                                      : std::nullopt;
    // Shifted by one against the position, since entry 0 is the general one: entry 1 gives class 0
    // and entry 2 gives class 1.
    m_filter.salaryClass = ComboBox13->currentIndex() > 0
        ? std::optional<int>(ComboBox13->currentIndex() - 1) : std::nullopt;
    m_filter.leaveType = key(ComboBox1);
    // On this page ComboBox6 and ComboBox7 hold times of day and a choice about grace, not
    // certificates and specialities. It therefore returns before those are read, and the choices
    // in ComboBox8 and in the grace list do not enter the filter.
    if (tag() == 25) {
        m_filter.signing = ReportFilter::Signing::Any;
        m_filter.scheduleStart.reset();
        m_filter.scheduleEnd.reset();
        const int lateness = variant("QLBgDawam");
        // Marker value 25 filters by the start of the schedule from ComboBox6, and 26 by its end
        // from ComboBox7. Both were reset above, so a choice of the general entry clears the
        // former time.
        QComboBox *times = lateness == 25 ? ComboBox6 : lateness == 26 ? ComboBox7 : nullptr;
        if (times && times->currentIndex() > 0) {
            // The pattern must be the one fillLists used to write the entries. With "hh:mm" on
            // both sides the entry "07:30" comes back as half past seven; a different pattern
            // would give an invalid time.
            const QTime chosen = QTime::fromString(times->currentText(), name("hh:mm"));
            (lateness == 25 ? m_filter.scheduleStart : m_filter.scheduleEnd) = chosen;
        }
        return;
    }
    // The position is cast straight to the enumeration, so the entries of ComboBox8 and the values
    // of Signing must keep the same order. A list without a current entry has index -1, which max
    // raises to 0.
    m_filter.signing = ComboBox8->isEnabled()
        ? ReportFilter::Signing(std::max(0, ComboBox8->currentIndex()))
        : ReportFilter::Signing::Any;
    // On page 26 fillLists leaves these two lists empty, so there is nothing to read from them.
    if (tag() != 26) {
        m_filter.certificate = key(ComboBox6);
        m_filter.speciality = key(ComboBox7);
    }
}

// Every filter list calls this on a change. Changes made while the page is being prepared are
// ignored, because FormShow reads the lists and runs once at its end.
void TWNewReportF::listChanged()
{
    if (!m_ready)
        return;
    readFilters();
    DoSql();
}

// ---------------------------------------------------------------- opening

void TWNewReportF::showEvent(QShowEvent *event)
{
    // Qt sends a show event each time the window appears again. m_shown lets the preparation
    // happen the first time only, as buildPage would otherwise add its widgets twice.
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] { FormShow(); });
}

// Stops further runs first, because focus leaving the boxes during closing would start some. Rows
// still being edited are then cancelled, so an unfinished change is dropped and not saved with the
// closing.
void TWNewReportF::closeEvent(QCloseEvent *event)
{
    m_ready = false;
    for (Platform::Dataset *d : std::as_const(m_datasets))
        if (d->isActive() && d->isEditing())
            d->cancel();
    if (WNewReportF == this)
        WNewReportF = nullptr;
    Platform::FormWindow::closeEvent(event);
}

// Reads the Tag property of a named child object, which tells variants of the same page apart. A
// missing marker and one whose property was not set both give 0, so 0 cannot be told from "no
// variant".
int TWNewReportF::variant(const char *marker) const
{
    if (QObject *component = findChild<QObject *>(name(marker)))
        return component->property("Tag").toInt();
    return 0;
}

// Prepares the window once, in a fixed order. The page is selected first because buildPage works
// on the current one, the attendance setting is read before the columns that depend on it, and
// m_ready is set last so that the whole preparation ends in a single run.
void TWNewReportF::FormShow()
{
    const int t = tag();
    if (t >= 1 && t <= 26) {
        PageControl1->setCurrentIndex(t - 1);
        PageControl2->setCurrentIndex(t - 1);
    }
    m_filter = ReportFilter{};
    Platform::Connection &db = DM_WORKERS->connection();
    const QVariant recordInAttendance =
        db.scalar(name("SELECT RecordHolInDawam FROM ratbconst"));
    // Kept in the shared data module. Page 1 reads it while it is built, to decide whether the
    // column with the kind of leave is shown.
    DM_WORKERS->RecordHolInDawam = recordInAttendance.toBool();
    fillLists();
    buildPage();
    Platform::compactLayouts(this);
    // The income-tax variants of the salary pages open on taxable employees' monthly rows.
    if (variant("BitBtn18") == 4 || variant("BitBtn18") == 5) {
        ComboBox10->setCurrentIndex(1);
        ComboBox13->setCurrentIndex(1);
    }
    // From here on the signals of the panel may run queries. The filters are then read by hand,
    // since the changes made so far were ignored.
    m_ready = true;
    readFilters();
    DoSql();
}

// Fills the lists whose entries come from tables or depend on the page. Signals are blocked during
// the filling, as clearing and adding entries changes the current index.
void TWNewReportF::fillLists()
{
    Platform::Connection &db = DM_WORKERS->connection();
    // Puts the general entry first, at index 0, then one entry per row, and notes the code of each
    // text in m_listKeys for readFilters. The SQL must return the code in the first column and the
    // text in the second.
    const auto fill = [&](QComboBox *box, const char *first, const char *sql) {
        box->blockSignals(true);
        box->clear();
        box->addItem(text(first));
        Platform::Statement rows(db, name(sql));
        rows.bind({});
        while (rows.next()) {
            const QString entry = rows.value(1).toString();
            box->addItem(entry);
            const QString key = box->objectName() + QLatin1Char('/') + entry;
            // Where two rows have the same text, the first one keeps the key. The list shows the
            // text twice, but both entries lead to the first row's code.
            if (!m_listKeys.contains(key))
                m_listKeys.insert(key, rows.value(0).toInt());
        }
        box->setCurrentIndex(0);
        box->blockSignals(false);
    };
    fill(ComboBox1, "كل أنواع الإجازات", "SELECT wht_num, wht_desc FROM whol_type ORDER BY wht_num");
    fill(ComboBox2, "كل أنواع العملة", "SELECT Cur_Code, Cur_Desc FROM CurTypes ORDER BY Cur_Code");
    fill(ComboBox3, "كل المشاريع", "SELECT code, desc11 FROM WPROJ ORDER BY code");
    fill(ComboBox5, "كل الوظائف", "SELECT code, desc11 FROM WJOB ORDER BY code");
    const int t = tag();
    // These three change their meaning with the tag, so they start empty and are filled below for
    // the page at hand.
    for (QComboBox *box : {ComboBox6, ComboBox7, ComboBox8}) {
        box->blockSignals(true);
        box->clear();
        box->blockSignals(false);
    }
    ComboBox8->blockSignals(true);
    // The general set of signing choices, also used by page 8. Their order has to follow the
    // values of ReportFilter::Signing, because readFilters casts the position. Page 25 replaces
    // them below.
    ComboBox8->addItems({text("أي توقيع والغياب"), text("الغياب فقط"), text("توقيع دخول وخروج"),
                         text("توقيع دخول فقط"), text("توقيع خروج فقط")});
    ComboBox8->blockSignals(false);
    if (t == 25) {
        const int lateness = variant("QLBgDawam");
        ComboBox8->blockSignals(true);
        ComboBox8->clear();
        ComboBox8->addItems({text("الموقعين وغير الموقعين"), text("الموقعين فقط")});
        ComboBox8->setEnabled(true);
        ComboBox8->blockSignals(false);
        const QStringList grace{text("لا تتجاوز عن فترة السماح"), text("تجاوز عن فترة السماح")};
        // Offers each schedule time that occurs in WORKER once, by way of GROUP BY. The column
        // name is joined into the SQL because a name cannot be bound as a parameter, so the
        // callers have to pass fixed column names of their own.
        const auto times = [&](QComboBox *box, const char *first, const char *column) {
            box->blockSignals(true);
            box->addItem(text(first));
            Platform::Statement rows(db, name("SELECT ") + name(column) + name(" FROM WORKER ")
                                             + name("WHERE ") + name(column)
                                             + name(" IS NOT NULL GROUP BY ") + name(column));
            rows.bind({});
            while (rows.next()) {
                const QTime time = Platform::SqlValue::dateFromStorage(rows.value(0)).toTime();
                // Values that give no valid time of day are left out of the list, since the text
                // read back later could not be turned into a time.
                if (time.isValid())
                    box->addItem(time.toString(name("hh:mm")));
            }
            box->blockSignals(false);
        };
        // Starts on the second entry and not on the first, so position 0 does not mean "no
        // restriction" in this list.
        const auto graceList = [&](QComboBox *box) {
            box->blockSignals(true);
            box->addItems(grace);
            box->setCurrentIndex(1);
            box->blockSignals(false);
        };
        // The two lists swap their parts. For marker value 25 the times are in ComboBox6 and the
        // grace choice in ComboBox7, for 26 it is the other way round, and readFilters follows the
        // same rule.
        if (lateness == 25) {
            times(ComboBox6, "كل تأخير حضور", "w_bg_hr");
            graceList(ComboBox7);
        } else if (lateness == 26) {
            times(ComboBox7, "كل تبكير انصراف", "w_up_hr");
            graceList(ComboBox6);
        }
    } else if (t != 26) {
        fill(ComboBox6, "كل المؤهلات العلمية", "SELECT Num, Name FROM WCertif ORDER BY Num");
        fill(ComboBox7, "كل التخصصات العلمية", "SELECT Num, Name FROM WSpecial ORDER BY Num");
    }
}

// ---------------------------------------------------------------- pages

Platform::Dataset &TWNewReportF::dataset(const QString &datasetName)
{
    // Returns the dataset of that name and creates it on first use, owned by the window. Grids,
    // totals and queries refer to a dataset by name and so share one object, whichever of them
    // asks first. A misspelt name gives a new, closed dataset and no error.
    if (Platform::Dataset *existing = m_datasets.value(datasetName))
        return *existing;
    auto *d = new Platform::Dataset(&DM_WORKERS->connection(), this);
    d->setObjectName(datasetName);
    // Runs after each opening, so the display formats are set again when a new query brings other
    // fields.
    d->afterOpen = formatFields;
    m_datasets.insert(datasetName, d);
    return *d;
}

Platform::DataGrid *TWNewReportF::grid(const QString &gridName) const
{
    // Gives null for a grid that the current page does not have, as only one page is built in a
    // window.
    return m_grids.value(gridName);
}

QPushButton *TWNewReportF::pageButton(const QString &buttonName) const
{
    // Gives null for a button that the page did not add through addPageButton.
    return m_buttons.value(buttonName);
}

// Gives the text shown in the first total of that field, case ignored. A field without a total
// gives a null string, and one whose box was cleared gives an empty text.
QString TWNewReportF::totalText(const QString &field) const
{
    for (const Total &total : m_totals)
        if (total.field.compare(field, Qt::CaseInsensitive) == 0)
            return total.box->text();
    return QString();
}

// Adds a list to a page inside its own group box, tied to a dataset by name, with fixed columns
// that cannot be edited. The page must already have a layout. The name is kept as a pointer for
// the double click, so it has to be a string that outlives the window, such as a literal.
Platform::DataGrid *TWNewReportF::addGrid(QWidget *page, const char *gridName,
                                          const char *datasetName,
                                          const QList<std::pair<const char *, const char *>> &columns,
                                          const char *caption)
{
    auto *box = new QGroupBox(caption ? text(caption) : QString(), page);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    // The first list of a page is its main one: it keeps a list's rows in sight.
    const bool pageMain = page->findChildren<Platform::DataGrid *>().isEmpty();
    Platform::DataGrid *g = name(gridName) == name("wwDBGrid20") ? wwDBGrid20
                                                                 : new Platform::DataGrid(box);
    g->setParent(box);
    g->setObjectName(name(gridName));
    g->setDataset(&dataset(name(datasetName)));
    QStringList fields;
    for (const auto &[field, title] : columns)
        fields.append(name(field));
    g->setColumns(fields);
    for (const auto &[field, title] : columns) {
        g->setColumnTitle(name(field), text(title));
        g->setColumnReadOnly(name(field));
    }
    g->setReadOnly(true);
    // Columns as wide as what they hold: identity numbers of nine digits, telephone numbers,
    // the names of jobs, places, qualifications, specialities, banks, leave types and kinds of
    // assignment, and a few words or figures kept as text (these short ones leave the room to
    // the others).
    static const struct
    {
        const char *grid;   // nullptr: every list
        const char *field;
        int characters;
    } widths[] = {
        {"wwDBGrid20", "wht_desc", 12}, {"wwDBGrid20", "whtName", 9},
        {"wwDBGrid20", "wt_count", 4},  {"wwDBGrid20", "DoneDays", 4},
        {"wwDBGrid20", "BalDays2", 4},  {"wwDBGrid21", "degree", 16},
        {"wwDBGrid21", "special", 16},  {"wwDBGrid21", "country", 14},
        {"wwDBGrid23", "place", 16},    {"wwDBGrid24", "job", 16},
        {"wwDBGrid25", "type", 10},     {"wwDBGrid25", "detail", 12},
        {"wwDBGrid25", "detail2", 12},  {nullptr, "W_IDNO", 10},
        {nullptr, "W_TEL", 12},         {nullptr, "w_jawal", 12},
        {nullptr, "W_SEX", 5},          {nullptr, "JobName", 16},
        {nullptr, "ProjName", 16},      {nullptr, "CertifName", 16},
        {nullptr, "SpecialName", 16},   {nullptr, "DegreeName", 16},
        {nullptr, "BankName", 16},      {nullptr, "wht_desc", 16},
    };
    for (const auto &[field, title] : columns) {
        // The first fitting row wins, so the rows for a certain grid must stand above the general
        // ones. "wht_desc" gets 12 characters in wwDBGrid20 and 16 in the other lists. A column
        // without a row here keeps the grid's own width.
        for (const auto &entry : widths) {
            if ((!entry.grid || name(entry.grid) == name(gridName))
                && name(entry.field).compare(name(field), Qt::CaseInsensitive) == 0) {
                fitColumn(*g, name(field), text(title), entry.characters);
                break;
            }
        }
    }
    // Each list widens the window to show its columns whole; a list of more columns than the
    // screen holds scrolls sideways in a window as wide as the screen.
    g->setKeepsColumnsWholeUpToScreen(true);
    if (pageMain)
        g->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // These lists get no sort handler, so a click on a title is not passed on to the sorting in
    // DM_WORKERS.
    static const QStringList unsorted{name("wwDBGrid10"), name("wwDBGrid11"), name("wwDBGrid13"),
                                      name("wwDBGrid14"), name("wwDBGrid15"), name("wwDBGrid36")};
    if (!unsorted.contains(name(gridName))) {
        g->setSortHandler([](Platform::DataGrid &sorted, const QString &field) {
            if (sorted.dataset())
                DM_WORKERS->WwDbgridSort(*sorted.dataset(), field);
        });
    }
    connect(g, &QAbstractItemView::doubleClicked, this, [this, gridName] {
        Platform::runReportingErrors([this, gridName] { openCurrentRow(name(gridName)); });
    });
    // Sends the grid's keys and its changes of size through eventFilter, which handles Enter, the
    // time keys and the measuring of width.
    g->installEventFilter(this);
    boxLayout->addWidget(g);
    page->layout()->addWidget(box);
    m_grids.insert(name(gridName), g);
    return g;
}

// Puts two lists made by addGrid side by side, in the place the first one had on the page. It goes
// from each grid to its group box and from there to the page, so both must still stand directly on
// the page, as they do right after addGrid. The shares are stretch factors.
void TWNewReportF::placeBeside(Platform::DataGrid *main, Platform::DataGrid *beside,
                               int mainShare, int besideShare)
{
    QWidget *mainBox = main->parentWidget();
    QWidget *besideBox = beside->parentWidget();
    QWidget *page = mainBox->parentWidget();
    auto *pair = new QWidget(page);
    // replaceWidget hands back the layout item of the replaced box, which the caller owns, so it
    // is deleted here. The box itself lives on and moves into the new row below.
    delete page->layout()->replaceWidget(mainBox, pair);
    page->layout()->removeWidget(besideBox);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mainBox, mainShare);
    row->addWidget(besideBox, besideShare);
}

// Sets a column's width from a number of characters, but at least as wide as the longest line of
// its title. With digits 8 pixels wide, 10 characters need 10 * 8 + 12 = 92 pixels; a title line
// of 80 pixels needs 80 + 16 = 96, so the column gets 96.
void TWNewReportF::fitColumn(Platform::DataGrid &grid, const QString &field,
                             const QString &title, int characters)
{
    int width = grid.fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 12;
    const QFontMetrics titles = grid.horizontalHeader()->fontMetrics();
    for (const QString &line : title.split(QLatin1Char('\n')))
        width = std::max(width, titles.horizontalAdvance(line) + 16);
    Platform::Dataset *rows = grid.dataset();
    // With no dataset, or one that is open already, the width can be set at once.
    if (!rows || rows->isActive()) {
        grid.setColumnWidth(field, width);
        return;
    }
    // The grid has its columns once its rows are read; it keeps the width for later runs.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(rows, &Platform::Dataset::stateChanged, &grid, [&grid, field, width, once] {
        // The state also changes for reasons other than opening, so the handler waits until the
        // dataset is really open. It then removes itself, so a width the user sets later is not
        // overwritten by the next run.
        if (!grid.dataset() || !grid.dataset()->isActive())
            return;
        disconnect(*once);
        grid.setColumnWidth(field, width);
    });
}

// Adds a button to the row of the current page and records it by name. It needs the m_buttonRow
// made in buildPage, so it can be called only while or after the page is built. Errors thrown by
// the action are reported and do not leave the signal handler.
QPushButton *TWNewReportF::addPageButton(const char *buttonName, const char *caption,
                                         const std::function<void()> &action)
{
    QWidget *page = PageControl2->currentWidget();
    QPushButton *button = addButton(buttonName, caption, nullptr, page);
    m_buttonRow->addWidget(button);
    connect(button, &QPushButton::clicked, this,
            [action] { Platform::runReportingErrors(action); });
    m_buttons.insert(name(buttonName), button);
    return button;
}

// Adds a caption and a read-only box that showTotals fills from a field of a dataset. The field
// name "#count" stands for the number of rows. A format marks the total as money, while without
// one the field's own display text is shown.
void TWNewReportF::addTotal(const char *caption, const char *datasetName, const char *field,
                            const char *format)
{
    QWidget *page = PageControl2->currentWidget();
    auto *label = new QLabel(text(caption), page);
    auto *box = new QLineEdit(page);
    box->setReadOnly(true);
    box->setObjectName(name("Total_") + name(field));
    box->setMaximumWidth(130);
    // Laid out once the page has all its totals (layTotalsOut).
    const int at = m_totalsGrid->count();
    m_totalsGrid->addWidget(label, 0, at);
    m_totalsGrid->addWidget(box, 0, at + 1);
    // Only whether the format is empty matters later. The figures themselves are written in the
    // format that moneyFormat() gives.
    m_totals.append({box, name(datasetName), name(field), format ? name(format) : QString()});
}

void TWNewReportF::addLegend()
{
    QWidget *page = PageControl2->currentWidget();
    auto *legend = new QLabel(text(" مسافة : للفارغ:بداية/نهاية الدوام من كرت الموظف     F2 : بداية "
                                   "الدوام من كرت الموظف     F3 : نهاية الدوام من كرت الموظف"),
                              page);
    legend->setObjectName(name("Panel6"));
    legend->setAlignment(Qt::AlignCenter);
    // Position 1 lies between the row of totals and the row of buttons. The cast relies on the
    // vertical layout that buildPage gives to the button page.
    static_cast<QVBoxLayout *>(page->layout())->insertWidget(1, legend);
}

// Writes the results of the last run into the total boxes. A dataset that is closed, empty or
// without the field clears the box, so no figure of an earlier run stays beside a new list.
void TWNewReportF::showTotals()
{
    for (const Total &total : std::as_const(m_totals)) {
        // A total without a dataset is not filled here, and its text is left alone.
        if (total.dataset.isEmpty()) {
            continue;
        }
        Platform::Dataset &d = dataset(total.dataset);
        if (!d.isActive() || d.isEmpty()) {
            total.box->clear();
            continue;
        }
        // Comes before the search for a field, because "#count" is not the name of one.
        if (total.field == name("#count")) {
            total.box->setText(QString::number(d.recordCount()));
            continue;
        }
        Platform::Field *field = d.findField(total.field);
        if (!field) {
            total.box->clear();
            continue;
        }
        if (total.format.isEmpty()) {
            total.box->setText(field->displayText());
            continue;
        }
        showMoneyTotal(total.box, d, *field);
    }
}

// Shows one sum, or one for each currency. With fewer than two rows, or without the currency
// field, the current row's value is enough. With rows of 1200 and 300 at two decimals, the box
// holds both figures, each with its currency's name, parted by two spaces.
void TWNewReportF::showMoneyTotal(QLineEdit *box, Platform::Dataset &sums,
                                  const Platform::Field &field)
{
    // A sum in the company's amounts' format, its minus in front; sums of several currencies
    // (a line each in `sums`) each followed by its currency's short name.
    const QString format = moneyFormat();
    const Platform::Field *currency = sums.findField(name("Cur_Short"));
    if (!currency || sums.recordCount() < 2) {
        box->setLayoutDirection(Qt::LeftToRight);
        box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        box->setText(Platform::formatNumber(field.asFloat(), format));
        return;
    }
    QStringList figures;
    // Reads the rows by index and does not move the current row, so nothing that follows the
    // dataset's position is disturbed.
    for (int row = 0; row < sums.recordCount(); ++row)
        figures.append(Platform::isolatedFigure(Platform::formatNumber(
                           sums.valueAt(row, field.index()).toDouble(), format))
                       + QLatin1Char(' ') + sums.valueAt(row, currency->index()).toString());
    box->setLayoutDirection(Qt::RightToLeft);
    box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    box->setText(figures.join(name("  ")));
    // Wide enough for the sums (within reason), and laid out so: a box wider than its room
    // would cover the caption beside it.
    const int width = std::min(box->fontMetrics().horizontalAdvance(box->text()) + 12, 260);
    box->setMaximumWidth(std::max(width, 130));
    box->setMinimumWidth(width);
}

// Builds the lists, buttons and totals for the window's tag on the pages FormShow has made
// current. It is meant to run once per window, since the button page gets its layout here. Queries
// run later in DoSql, which uses the same dataset names.
void TWNewReportF::buildPage()
{
    const int t = tag();
    if (t < 1 || t > 26)
        return;
    QWidget *results = PageControl1->currentWidget();
    QWidget *buttons = PageControl2->currentWidget();
    auto *buttonsLayout = new QVBoxLayout(buttons);
    buttonsLayout->setContentsMargins(2, 2, 2, 2);
    m_totalsRow = new QHBoxLayout;
    m_totalsGrid = new QGridLayout;
    m_buttonRow = new QHBoxLayout;
    buttonsLayout->addLayout(m_totalsRow);
    buttonsLayout->addLayout(m_buttonRow);
    // The stretch at the start and the one added after the last button keep the buttons in the
    // middle. The row of totals is centred in the same way.
    m_buttonRow->addStretch();
    m_totalsRow->addStretch();
    m_totalsRow->addLayout(m_totalsGrid);

    using Columns = QList<std::pair<const char *, const char *>>;
    // Given to addTotal to mark a total as money. Totals without it, such as counts and times,
    // show their field's own text.
    const char *const amounts = "###,###,##0.00";
    const Columns days{{"WD_DATE", "التاريخ"}, {"DayName", "اليوم"}, {"WD_NUM", "الرقم"},
                       {"W_NAME", "اسم الموظف"}, {"WD_DWMHR", "ساعات الدوام"},
                       {"WD_BASAM", "المبلغ الأساسي"}, {"WD_OVTMHR", "الإضافي"},
                       {"WD_OTCAL", "معامل الإضافي"}, {"WD_OTAM", "مبلغ الإضافي"},
                       {"WD_ABSHR", "الغياب"}, {"WD_ABSCAL", "معامل الغياب"},
                       {"WD_ABSAM", "مبلغ الغياب"}, {"WD_TOTAM", "الصافي"},
                       {"WD_WRKPL", "رقم المشروع"}, {"desc11", "المشروع"},
                       {"Cur_Short", "العملة"}, {"RatbDesc", "نوع الراتب"},
                       {"wht_desc", "نوع الإجازة"}};
    const Columns sums{{"Cntr", "الأيام"}, {"BasAm", "الأساسي"}, {"OtAm", "الإضافي"},
                       {"AbsAm", "الغياب"}, {"TotAm", "الصافي"}, {"Cur_Short", "العملة"},
                       {"TotalTime", "مجموع الوقت ث : د : س"}};
    const Columns leaves{{"WH_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"WH_DAYS", "الأيام"},
                         {"WH_BGDT", "من تاريخ"}, {"WH_UPDT", "إلى تاريخ"},
                         {"wht_desc", "نوع الإجازة"}, {"ProjName", "مكان العمل"},
                         {"JobName", "الوظيفة"}};
    const Columns byEmployee{{"WH_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}, {"WhDays", "الأيام"}};
    const Columns byType{{"wht_num", "الرقم"}, {"wht_desc", "نوع الإجازة"}, {"WhDays", "الأيام"}};
    // The amounts' totals in each salary currency of the listed days apart.
    const auto attendanceTotals = [this, amounts] {
        addTotal("عدد الأيام", "QSumDawam", "Cntr");
        addTotal("الأساسي", "QSumDawamCur", "BasAm", amounts);
        addTotal("الإضافي", "QSumDawamCur", "OtAm", amounts);
        addTotal("الغياب", "QSumDawamCur", "AbsAm", amounts);
        addTotal("الصافي", "QSumDawamCur", "TotAm", amounts);
        addTotal("دوام ث : د : س", "QSumDawam", "TotalTime");
    };
    const auto printButton = [this](const char *buttonName) {
        addPageButton(buttonName, "طباعة ", [this, buttonName] { print(name(buttonName)); });
    };
    const auto run = [this](const char *buttonName) {
        addPageButton(buttonName, "موافق", [this] { DoSql(); });
    };

    switch (t) {
    case 1: {
        // The grid shows the list's columns before the first run.
        PersonnelReports::attendanceDays(m_filter, true).applyTo(dataset(name("QWDawam")));
        PersonnelReports::prepare(dataset(name("QWDawam")));
        Platform::DataGrid *g = addGrid(results, "wwDBGrid1", "QWDawam", days);
        // If leave is not recorded among the attendance days, the column for the kind of leave has
        // nothing to show.
        if (!DM_WORKERS->RecordHolInDawam)
            g->setColumnVisible(name("wht_desc"), false);
        // This page's list is run by Button1Click and not by a case in DoSql, which sends tag 1 to
        // its default branch.
        addPageButton("Button1", "موافق", [this] { Button1Click(); });
        printButton("BtnPrint");
        attendanceTotals();
        addTotal("إضافي ث : د : س", "QSumDawam", "OVTMHRTotTime");
        addTotal("غياب ث : د : س", "QSumDawam", "AbsHRTotTime");
        break;
    }
    case 2: {
        Columns top{{"WD_NUM", "الرقم"}, {"W_NAME", "اسم الموظف"}};
        top.append(sums);
        Platform::DataGrid *employees = addGrid(results, "wwDBGrid2", "QDwmSum", top);
        placeBeside(employees, addGrid(results, "wwDBGrid3", "QWDawam", days));
        run("Button2");
        printButton("BitBtn1");
        addPageButton("Button22", "تصدير", [this] { exportList(); });
        attendanceTotals();
        // A move to another employee refills the days beside the list. The moves caused by a run
        // itself are held back by m_running, and DoSql then calls refill once.
        connect(&dataset(name("QDwmSum")), &Platform::Dataset::currentRowChanged, this,
                [this] { refill(name("QDwmSum")); });
        break;
    }
    case 3: {
        Columns top{{"code", "الرقم"}, {"desc11", "القسم"}};
        top.append(sums);
        Platform::DataGrid *places = addGrid(results, "wwDBGrid4", "QPrjDwmSum", top);
        placeBeside(places, addGrid(results, "wwDBGrid5", "QWDawam", days));
        run("Button3");
        printButton("BitBtn3");
        addPageButton("Button24", "تصدير", [this] { exportList(); });
        attendanceTotals();
        connect(&dataset(name("QPrjDwmSum")), &Platform::Dataset::currentRowChanged, this,
                [this] { refill(name("QPrjDwmSum")); });
        break;
    }
    case 4:
        addGrid(results, "wwDBGrid6", "QHolDetail", leaves);
        run("Button4");
        printButton("BitBtn5");
        addPageButton("BDel", "حذف إجازات الفترة المحددة", [this] { deleteListedLeave(); });
        addTotal("مجموع الأيام", "QSHolDetail", "SDays");
        break;
    case 5: {
        // Three lists: the leave per employee leads, the kinds of leave of the current employee
        // stand beside it, and the single leaves lie below. The detail list gets its own smaller
        // number of visible rows, so it does not push the upper pair out of sight.
        Platform::DataGrid *employees =
            addGrid(results, "wwDBGrid8", "QWHolTot", byEmployee, "مجموع إجازات الموظفين");
        placeBeside(employees, addGrid(results, "wwDBGrid9", "QProjTot", byType,
                                       "توزيع أنواع الإجازة للموظف"));
        addGrid(results, "wwDBGrid7", "QHolDetail", leaves)
            ->setLeastVisibleRows(DetailRows);
        run("Button5");
        printButton("BitBtn8");
        printButton("BitBtn13");
        addTotal("مجموع الأيام", "QSHolDetail", "SDays");
        connect(&dataset(name("QWHolTot")), &Platform::Dataset::currentRowChanged, this,
                [this] { refill(name("QWHolTot")); });
        break;
    }
    case 6: {
        // The same shape as page 5 turned round: the kind of leave leads, and the employees who
        // took it and their single leaves follow. QProjTot leads here but follows on pages 5 and
        // 7, so refill looks at the tag as well.
        Platform::DataGrid *types =
            addGrid(results, "wwDBGrid11", "QProjTot", byType, "توزيع أنواع الإجازات");
        placeBeside(types, addGrid(results, "wwDBGrid10", "QGhasib", byEmployee,
                                   "توزيع نوع الإجازة على الموظفين"));
        addGrid(results, "wwDBGrid12", "QHolDetail", leaves)
            ->setLeastVisibleRows(DetailRows);
        run("Button6");
        printButton("BitBtn9");
        printButton("BitBtn14");
        addTotal("مجموع الأيام", "QSHolDetail", "SDays");
        connect(&dataset(name("QProjTot")), &Platform::Dataset::currentRowChanged, this,
                [this] { refill(name("QProjTot")); });
        break;
    }
    case 7: {
        // The place of work leads here, and the kinds of leave and the employees follow. There is
        // no list of single leaves, but the total of days is still read from its own dataset.
        Platform::DataGrid *places = addGrid(results, "wwDBGrid13", "QHProjStatic",
                                             {{"code", "الرقم"}, {"desc11", "مكان العمل"},
                                              {"WhDays", "الأيام"}});
        placeBeside(places, addGrid(results, "wwDBGrid14", "QProjTot", byType,
                                    "توزيع أنواع الإجازات"));
        addGrid(results, "wwDBGrid15", "QWHolTot", byEmployee, "توزيع الإجازة على الموظفين")
            ->setLeastVisibleRows(DetailRows);
        run("Button7");
        printButton("BitBtn11");
        printButton("BitBtn15");
        addTotal("مجموع الأيام", "QSHolDetail", "SDays");
        connect(&dataset(name("QHProjStatic")), &Platform::Dataset::currentRowChanged, this,
                [this] { refill(name("QHProjStatic")); });
        break;
    }
    case 8: {
        Platform::DataGrid *g = addGrid(
            results, "wwDBGrid16", "QFtDawam",
            {{"DayName", "اليوم"}, {"WD_DATE", "التاريخ"}, {"WD_NUM", "الرقم"},
             {"W_NAME", "اسم الموظف"}, {"WD_BGTMH", "البداية"}, {"WD_UPTMH", "النهاية"},
             {"WD_Badlat", "البدلات"}, {"WD_DWMHR", "ساعات الدوام"}, {"WD_OVTMHR", "الإضافي"},
             {"WD_ABSHR", "الغياب"}});
        // Colours days that need attention. A day from 08:00 to 16:00 with no hours worked turns
        // orange, and one with a start but no end turns yellow. Midnight counts as a missing time,
        // as 00:00 is not later than QTime(0, 0).
        g->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
            const QTime start = cell.value(name("WD_BGTMH")).toTime();
            const QTime end = cell.value(name("WD_UPTMH")).toTime();
            const QTime worked = cell.value(name("WD_DWMHR")).toTime();
            const bool hasStart = start.isValid() && start > QTime(0, 0);
            const bool hasEnd = end.isValid() && end > QTime(0, 0);
            if (hasStart && hasEnd && (!worked.isValid() || worked == QTime(0, 0))) {
                style.foreground = Qt::white;
                style.background = QColor(255, 183, 111);
            } else if (!hasStart || !hasEnd) {
                style.foreground = Qt::black;
                style.background = QColor(244, 249, 153);
            }
        });
        // Enabled while the page is built, before FormShow reads the filters, so the first run
        // already takes the signing choice into account.
        ComboBox8->setEnabled(true);
        run("Button8");
        printButton("BitBtn16");
        addPageButton("Button25", "تصدير", [this] { exportList(); });
        QPushButton *bulk = addPageButton("Button27", "حذف الدوام المحدد",
                                          [this] { deleteListedDays(); });
        bulk->setToolTip(text("حذف الدوام حسب التحديد من الخيارات"));
        // The button that deletes all listed days is shown to administrators only. The rights are
        // read once, when the page is built.
        bulk->setVisible(Personnel::PersonnelRights::read(DM_WORKERS->dm1f()).isAdmin());
        addTotal("عدد الأيام", "QFtDawam", "#count");
        addTotal("دوام", "QSumDawam", "TotalTime");
        addTotal("إضافي", "QSumDawam", "OVTMHRTotTime");
        addTotal("غياب", "QSumDawam", "AbsHRTotTime");
        addLegend();
        break;
    }
    default:
        // A registered page takes precedence over buildOtherPage. A page may be registered with a
        // run function alone, so the build function is tested separately.
        if (addedPages().contains(t) && addedPages()[t].build)
            addedPages()[t].build(*this, results);
        else
            buildOtherPage(t, results);
        break;
    }
    QPushButton *exit = addPageButton("BClose", "Esc", [this] { close(); });
    // Keeps Enter from setting off this button by default, which would close the window.
    exit->setAutoDefault(false);
    m_buttonRow->addStretch();
    // Comes after the page has added its totals, because the arrangement depends on how many there
    // are.
    layTotalsOut();
    m_totalsRow->addStretch();
}

// Spreads the totals over lines once their number is known. Captions and boxes were added in turn,
// so total i has its caption at 2 * i and its box at 2 * i + 1 in the list of widgets. Taking them
// out deletes the layout items but keeps the widgets.
void TWNewReportF::layTotalsOut()
{
    // Up to six totals share a line; more go four to a line, so that the eight of the
    // attendance detail stay within the screen's width.
    QList<QWidget *> widgets;
    while (QLayoutItem *item = m_totalsGrid->takeAt(0)) {
        widgets.append(item->widget());
        delete item;
    }
    // Two widgets make one total.
    const int totals = int(widgets.size()) / 2;
    if (totals <= 2) {
        // One or two totals stand at the head of the buttons' line.
        for (qsizetype i = widgets.size() - 1; i >= 0; --i)
            m_buttonRow->insertWidget(0, widgets.at(i));
        // Going through the widgets backwards and inserting each at position 0 keeps their order:
        // caption, box, caption, box.
        return;
    }
    const int perLine = totals <= 6 ? totals : 4;
    for (int i = 0; i < totals; ++i) {
        m_totalsGrid->addWidget(widgets.at(2 * i), i / perLine, (i % perLine) * 2);
        m_totalsGrid->addWidget(widgets.at(2 * i + 1), i / perLine, (i % perLine) * 2 + 1);
    }
}

// ---------------------------------------------------------------- running

void TWNewReportF::runQuery(const char *datasetName, const PersonnelReports::Query &query)
{
    // Replaces the query of a dataset and opens it on the first row. The dataset is closed before
    // its text is changed, and paging and the counting query are set before the opening, which
    // uses them.
    Platform::Dataset &d = dataset(name(datasetName));
    d.close();
    // A run is in the query's own order (a title click of the hourly detail is part of it).
    if (!d.indexFieldNames().isEmpty())
        d.setIndexFieldNames(QString());
    query.applyTo(d);
    PersonnelReports::prepare(d);
    // A long list is counted and read a screen at a time.
    d.setPageLongResults(true);
    d.setCountSql(query.countSql());
    d.open();
    d.first();
}

void TWNewReportF::runWithTotals(const char *listDataset, const PersonnelReports::Query &list,
                                 const char *totalsDataset, const PersonnelReports::Query &totals)
{
    // The totals run first, because the list is then given its number of rows from the totals
    // dataset, which has to be open by that time.
    runQuery(totalsDataset, totals);
    runQuery(listDataset, PersonnelReports::countedBy(list, dataset(name(totalsDataset))));
}

void TWNewReportF::refill(const QString &master)
{
    // A run refills its details once, after its lists are open.
    if (m_running)
        return;
    Platform::Dataset &m = dataset(master);
    if (!m.isActive() || m.isEmpty())
        return;
    // Works on a copy. The employee, place or kind of leave of the current row narrows the detail
    // lists but must not enter m_filter, or the next run would show that row alone.
    ReportFilter f = m_filter;
    if (master == name("QDwmSum")) {
        f.worker = m.field(name("WD_NUM")).asLongLong();
        runQuery("QWDawam", PersonnelReports::attendanceDays(f, false));
    } else if (master == name("QPrjDwmSum")) {
        f.project = m.field(name("code")).asInt();
        runQuery("QWDawam", PersonnelReports::attendanceDays(f, false));
    } else if (master == name("QWHolTot") && tag() == 5) {
        f.worker = m.field(name("WH_NUM")).asLongLong();
        runQuery("QHolDetail", PersonnelReports::leaveDetail(f));
        runQuery("QProjTot", PersonnelReports::leaveByType(f));
    } else if (master == name("QProjTot") && tag() == 6) {
        f.leaveType = m.field(name("wht_num")).asInt();
        runQuery("QGhasib", PersonnelReports::leaveByEmployee(f));
        runQuery("QHolDetail", PersonnelReports::leaveDetail(f));
    } else if (master == name("QHProjStatic")) {
        f.project = m.field(name("code")).asInt();
        runQuery("QProjTot", PersonnelReports::leaveByType(f));
        // Both detail lists come from the same narrowed filter, so they agree with the row of the
        // place above them.
        runQuery("QWHolTot", PersonnelReports::leaveByEmployee(f));
    } else if (master == name("QWorkers") && variant("BitBtn24") == 5) {
        runQuery("QWrkHoldays", PersonnelReports::leaveBalances(m.field(name("W_NUM")).asLongLong()));
    }
}

// Runs the attendance list of page 1. The signing list is enabled before the filters are read,
// because readFilters takes a disabled list as no restriction.
void TWNewReportF::Button1Click()
{
    ComboBox8->setEnabled(true);
    readFilters();
    runWithTotals("QWDawam", PersonnelReports::attendanceDays(m_filter, true), "QSumDawam",
                  PersonnelReports::attendanceTotals(m_filter, true));
    runQuery("QSumDawamCur", PersonnelReports::attendanceMoney(m_filter, true));
    showTotals();
}

// Runs the current page with m_filter and refreshes its totals; it is where the filter handlers
// end and what the deletions and time keys call to show their result. It does not read the lists
// itself, so readFilters must have run. A call during a run, or before the window is ready, does
// nothing.
void TWNewReportF::DoSql()
{
    if (m_running || !m_ready)
        return;
    m_running = true;
    Platform::runReportingErrors([this] {
        const ReportFilter &f = m_filter;
        switch (tag()) {
        case 2:
            runQuery("QDwmSum", PersonnelReports::attendanceByEmployee(f));
            // The totals use the whole filter and not the current employee, so they stay the same
            // while the user moves through the main list. The other master-detail pages do
            // likewise.
            runQuery("QSumDawam", PersonnelReports::attendanceTotals(f, false));
            runQuery("QSumDawamCur", PersonnelReports::attendanceMoney(f, false));
            // Cleared before refill, which returns at once while a run is marked. The same step
            // stands before each refill below.
            m_running = false;
            refill(name("QDwmSum"));
            break;
        case 3:
            runQuery("QPrjDwmSum", PersonnelReports::attendanceByPlace(f));
            runQuery("QSumDawam", PersonnelReports::attendanceTotals(f, false, true));
            runQuery("QSumDawamCur", PersonnelReports::attendanceMoney(f, false, true));
            m_running = false;
            refill(name("QPrjDwmSum"));
            break;
        case 4:
            runQuery("QHolDetail", PersonnelReports::leaveDetail(f));
            runQuery("QSHolDetail", PersonnelReports::leaveTotal(f));
            break;
        case 5:
            runQuery("QWHolTot", PersonnelReports::leaveByEmployee(f));
            runQuery("QSHolDetail", PersonnelReports::leaveTotal(f));
            m_running = false;
            refill(name("QWHolTot"));
            break;
        case 6:
            runQuery("QProjTot", PersonnelReports::leaveByType(f));
            runQuery("QSHolDetail", PersonnelReports::leaveTotal(f));
            m_running = false;
            refill(name("QProjTot"));
            break;
        case 7:
            runQuery("QHProjStatic", PersonnelReports::leaveByPlace(f));
            runQuery("QSHolDetail", PersonnelReports::leaveTotal(f));
            m_running = false;
            refill(name("QHProjStatic"));
            break;
        case 8:
            // The order of the hourly list is part of its query, taken from the sort field and
            // direction kept in DM_WORKERS, as runQuery drops a sort order set on the dataset.
            runWithTotals("QFtDawam",
                          PersonnelReports::attendanceHours(f, DM_WORKERS->SortField,
                                                            DM_WORKERS->SortDescending),
                          "QSumDawam", PersonnelReports::attendanceTotals(f, true));
            break;
        default:
            // Tags without a case above go to the registered page if it has a run function, and
            // otherwise to runOther.
            if (addedPages().contains(tag()) && addedPages()[tag()].run)
                addedPages()[tag()].run(*this);
            else
                runOther();
            break;
        }
    });
    // The pages that refill nothing reach this point with the flag still set. It has to be cleared
    // here, or later runs would return at once.
    m_running = false;
    showTotals();
}

// ---------------------------------------------------------------- writes

void TWNewReportF::deleteListedLeave()
{
    // Deletes leave by the filter, after a question, and not just the current row. An empty or
    // closed list asks nothing. The answer No is the default, so a hasty Enter does not delete.
    Platform::Dataset &list = dataset(name("QHolDetail"));
    if (!list.isActive() || list.isEmpty())
        return;
    Platform::MessageService::Message question;
    question.text = text("هل تريد الحذف نهائياً ؟؟");
    question.title = text("تحذير");
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.icon = Platform::MessageService::Icon::Warning;
    question.defaultAnswer = Platform::MessageService::Answer::No;
    question.isQuestion = true;
    if (Platform::messages().ask(question) != Platform::MessageService::Answer::Yes)
        return;
    // The action gets the filter and not the rows on the screen, so m_filter must be the one the
    // list was last run with.
    const int deleted = ReportActions(*DM_WORKERS).deleteListedLeave(m_filter);
    Platform::messages().showMessage(text("تم حذف السجلات المحددة") + QLatin1Char('\n')
                                     + text("عدد السجلات : ") + QString::number(deleted));
    // Runs the page again, so the list and its total no longer show the deleted rows.
    DoSql();
}

// Deletes the attendance chosen by the filter once the user has confirmed. The action gives back
// two counts, of days and of leaves, and each is shown in a message of its own.
void TWNewReportF::deleteListedDays()
{
    if (!Platform::messages().confirm(text("هل تريد حذف هذه السجلات .. لا يمكن إستعادتها"),
                                      text("تأكيد الحذف")))
        return;
    const auto deleted = ReportActions(*DM_WORKERS).deleteListedAttendance(m_filter);
    Platform::messages().showMessage(text("تم حذف ملفات الدوام المحددة") + QLatin1Char('\n')
                                     + text("عدد السجلات : ") + QString::number(deleted.days));
    Platform::messages().showMessage(text("تم حذف ملفات الإجازات المحددة") + QLatin1Char('\n')
                                     + text("عدد السجلات : ")
                                     + QString::number(deleted.leaves));
    DoSql();
}

// Fills in times for the current row by key: F2 for the start, F3 for the end, and any other key
// counts as Space. It serves the review page, tag 20, and the hourly list of page 8, which use
// different datasets, so the action is also told which page it came from.
void TWNewReportF::timeKey(int key)
{
    const bool review = tag() == 20;
    Platform::Dataset &list = review ? dataset(name("WDawamView")) : dataset(name("QFtDawam"));
    if (!list.isActive() || list.isEmpty())
        return;
    // An edit still open is saved first, so that the action and the new run below work on the
    // stored row and the typed values are not lost.
    if (review && list.isEditing())
        list.post();
    // The record's number and its position are taken before the run, since DoSql reopens the
    // dataset and puts it on the first row.
    const qint64 serial = list.field(name("WD_SerNo")).asLongLong();
    const int row = list.recNo();
    const auto timeKeyOf = [key] {
        switch (key) {
        case Qt::Key_F2:
            return ReportActions::TimeKey::Start;
        case Qt::Key_F3:
            return ReportActions::TimeKey::End;
        default:
            return ReportActions::TimeKey::Space;
        }
    };
    ReportActions(*DM_WORKERS)
        .fillTimes(serial, timeKeyOf(),
                   review ? ReportActions::Page::Review : ReportActions::Page::HourlyDetail);
    DoSql();
    // Returns to the former row so the user can go on from there. If the new list is shorter, the
    // last row is used: from row 12 in a list that now has 10 rows, it goes to row 10.
    if (list.isActive() && !list.isEmpty())
        list.setRecNo(std::min(row, list.recordCount()));
}

// Records the listed absences for the chosen period and shows the progress. Without a period it
// shows a message and stops, since the open choice of all dates gives no range to work through.
void TWNewReportF::recordAbsences()
{
    if (!m_filter.period) {
        Platform::messages().showMessage(ReportActions::noPeriodMessage());
        return;
    }
    Platform::Dataset &list = dataset(name("QAbsents"));
    // The number of listed rows is the full length of the bar. A range of 0 to 0, for a closed or
    // empty list, makes Qt show a busy bar without a percentage.
    ProgressBar1->setRange(0, list.isActive() ? list.recordCount() : 0);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    try {
        ReportActions(*DM_WORKERS).recordAbsences(m_filter, [this](int done) {
            ProgressBar1->setValue(done);
        });
    } catch (...) {
        ProgressBar1->hide();
        throw;
    }
    ProgressBar1->hide();
    DoSql();
}

// ---------------------------------------------------------------- keys

bool TWNewReportF::eventFilter(QObject *watched, QEvent *event)
{
    // Watches the grids, the filter lists and the first date. Changes of size and loss of focus
    // are only noted and passed on, while a key that is handled returns true, so the widget itself
    // does not see it.
    if (event->type() == QEvent::Resize) {
        // A page's lists are made as the window shows, before it lays them out, and a run may
        // give a list titles of two lines: a list measures the room it needs again once it has
        // its place or its titles their height, and the panels around it take the new measure
        // at once, so that the window takes its columns and rows in.
        const auto *resize = static_cast<QResizeEvent *>(event);
        QWidget *list = nullptr;
        if (auto *g = qobject_cast<Platform::DataGrid *>(watched))
            list = resize->oldSize().width() != resize->size().width() ? g : nullptr;
        else if (auto *titles = qobject_cast<QHeaderView *>(watched))
            list = resize->oldSize().height() != resize->size().height()
                ? qobject_cast<Platform::DataGrid *>(titles->parentWidget()) : nullptr;
        // The new measure is passed up from the list to the window, as each layout in between
        // keeps its own. A list that stands in another window is left out.
        if (list && list->window() == this)
            for (QWidget *part = list; part && part != this; part = part->parentWidget())
                part->updateGeometry();
    }
    // This filter sees the loss of focus before the date box does, so the reason is stored by the
    // time editingFinished asks for it.
    if (event->type() == QEvent::FocusOut && watched == wwDBDateTimePicker1)
        m_firstDateLeftBy = static_cast<QFocusEvent *>(event)->reason();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only listed entries can be chosen: typed characters are dropped.
        if (qobject_cast<QComboBox *>(watched) && !key->text().isEmpty()
            && key->text().at(0).isPrint())
            return true;
        auto *g = qobject_cast<Platform::DataGrid *>(watched);
        const bool timeGrid = g
            && (g->objectName() == name("wwDBGrid16") || g->objectName() == name("wwDBGrid30"));
        // Only the bare keys count, so combinations with Ctrl, Shift or Alt keep their usual
        // effect in the grid.
        if (timeGrid && key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Space || key->key() == Qt::Key_F2
                || key->key() == Qt::Key_F3)) {
            const int pressed = key->key();
            Platform::runReportingErrors([this, pressed] { timeKey(pressed); });
            return true;
        }
        // In the three lists of attendance days Enter opens the row, as a double click does. In
        // other grids the key goes on to its normal handling.
        if (g && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            static const QStringList opening{name("wwDBGrid1"), name("wwDBGrid3"),
                                             name("wwDBGrid5")};
            if (opening.contains(g->objectName())) {
                const QString gridName = g->objectName();
                Platform::runReportingErrors([this, gridName] { openCurrentRow(gridName); });
                return true;
            }
        }
        // Ctrl+Delete removes the current day after a question. The key is used up even if the
        // list is empty or the answer is no, so the grid does not act on it as well.
        if (g && g->objectName() == name("wwDBGrid30") && key->key() == Qt::Key_Delete
            && key->modifiers() == Qt::ControlModifier) {
            Platform::runReportingErrors([this] {
                Platform::Dataset &days = dataset(name("WDawamView"));
                if (days.isActive() && !days.isEmpty()
                    && Platform::messages().confirm(text("حذف السجل ؟")))
                    days.deleteRecord();
            });
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
