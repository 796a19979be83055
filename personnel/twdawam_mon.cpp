/*
 * Fills one month of attendance days for one employee from typed factors and a price, then shows
 * the rows in a grid for correction, printing and salary calculation. Control runs from
 * numberLeft, which accepts the employee, through fill, which checks the inputs and has
 * AttendanceEntry write the days, to openMonth, which reads them back into the dataset kept by
 * DM_WORKERS. Handlers put on that shared dataset at the first show spot days running from
 * midnight to midnight and queue a question about moving them to leave. They capture the window,
 * so releaseMonth must take them off before it goes.
 */
#include "twdawam_mon.h"

#include "personnel/attendanceentry.h"
#include "personnel/attendancerules.h"
#include "personnel/leaverules.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"
#include "personnel/twdaw_hol_tran.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcell.h"
#include "platform/widgets/gridwindowkeys.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Set by the first show rather than by the constructor, and cleared on close or destruction, each
// time only if it still points to that window.
TWdawam_mon *Wdawam_mon = nullptr;

namespace {

// For captions and messages: the Arabic literals are UTF-8 and would come out garbled through
// name(), which reads Latin-1.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// One list for both the opening in showEvent and the closing in closeEvent, so the two cannot
// drift apart.
const QStringList &windowTables()
{
    static const QStringList tables{name("TWORKER"), name("TWPROJ"), name("Twhol_type"),
                                    name("TCurType")};
    return tables;
}

// Both times must be midnight: 00:00 to 08:00 is a working day. The dataset has to stand on a row.
bool noWork(Platform::Dataset &day)
{
    return day.field(name("WD_BGTMH")).asTime() == QTime(0, 0)
        && day.field(name("WD_UPTMH")).asTime() == QTime(0, 0);
}

// 0 stands for "no day" (closed or empty dataset); queueOffer drops such a serial and the callers
// compare against it.
qint64 serialOf(Platform::Dataset &days)
{
    return days.isActive() && !days.isEmpty() ? days.field(name("WD_SerNo")).asLongLong() : 0;
}

// Titles of two words on two lines keep the times and amounts narrow: the month's columns show
// whole side by side on the screen.
const struct
{
    const char *field;
    const char *title;
    // Passed on inverted, as the column's read-only flag.
    bool editable;
    int width;
} MonthColumns[] = {
    {"WD_DATE", "التاريخ", false, 96},          {"DayName", "اليوم", false, 72},
    {"WD_BGTMH", "البداية", true, 60},          {"WD_UPTMH", "النهاية", true, 60},
    {"WD_RESTHR", "الاستراحة", true, 72},       {"WD_DWMHR", "ساعات~العمل", false, 60},
    {"WD_OVTMHR", "الإضافي", false, 60},        {"WD_OTCAL", "معامل~الإضافي", true, 60},
    {"WD_OTAM", "مبلغ~الإضافي", false, 80},     {"WD_ABSHR", "الغياب", false, 60},
    {"WD_ABSCAL", "معامل~الغياب", true, 60},    {"WD_ABSAM", "مبلغ~الغياب", false, 80},
    {"WD_BASAM", "الأساسي", false, 80},         {"WD_Badlat", "البدلات", true, 80},
    {"WD_TOTAM", "الإجمالي", false, 80},        {"WORKPL", "مكان~العمل", true, 130},
};

// The widths of the month's columns; set again once the days are read, when the times have
// their format (a time column is then as narrow as a time, not as a date).
void applyMonthWidths(Platform::DataGrid &grid)
{
    for (const auto &column : MonthColumns)
        grid.setColumnWidth(name(column.field), column.width);
}

} // namespace

TWdawam_mon::TWdawam_mon(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(name("Wdawam_mon"));
    setWindowTitle(text("تسجيل الدوام الشهري للموظفين"));
    // Takes the window as an argument instead of capturing it. The dialog is modal and works on
    // the month's current row, so the cursor must already stand on the day in question.
    openAbsenceDialog = [](TWdawam_mon &window) {
        Twdaw_hol_tran dialog(window.month(), &window);
        dialog.lno->setText(QString::number(window.m_number));
        dialog.lemp->setText(window.Edit2->text());
        dialog.ldate->setText(
            window.month().field(name("WD_DATE")).asDate().toString(name("dd/MM/yyyy")));
        return dialog.exec() == QDialog::Accepted;
    };

    auto *layout = new QVBoxLayout(this);
    auto *inputs = new QGroupBox(this);
    auto *grid = new QGridLayout(inputs);
    layout->addWidget(inputs);
    Edit1 = new QLineEdit(inputs);
    Edit1->setObjectName(name("Edit1"));
    Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    Edit2 = new QLineEdit(inputs);
    Edit2->setObjectName(name("Edit2"));
    Edit2->setReadOnly(true);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(inputs);
    wwDBDateTimePicker1->setObjectName(name("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(inputs);
    wwDBDateTimePicker2->setObjectName(name("wwDBDateTimePicker2"));
    Edit5 = new QLineEdit(name("1"), inputs);
    Edit5->setObjectName(name("Edit5"));
    Edit4 = new QLineEdit(name("1"), inputs);
    Edit4->setObjectName(name("Edit4"));
    Edit3 = new QLineEdit(name("1"), inputs);
    Edit3->setObjectName(name("Edit3"));
    // textEdited comes only from the user's typing, not from setText, so the price proposed by
    // setPriceDefault does not count as typed.
    connect(Edit3, &QLineEdit::textEdited, this, [this] { m_priceTyped = true; });
    for (QLineEdit *box : {Edit5, Edit4, Edit3})
        Core::setNumberInput(box, Core::NumberInput::Decimal);
    employeeInfo = new QLabel(inputs);
    Gauge1 = new QProgressBar(inputs);
    Gauge1->setFocusPolicy(Qt::NoFocus);
    Gauge1->setValue(0);
    const struct { const char *caption; QWidget *control; } rows[] = {
        {"رقم الموظف", Edit1}, {"اسم الموظف", Edit2},
        {"من تاريخ", wwDBDateTimePicker1}, {"إلى تاريخ", wwDBDateTimePicker2},
        {"معامل الإضافي", Edit5}, {"معامل الغياب", Edit4},
        {"سعر صرف العملة الأجنبية", Edit3}, {"بيانات الموظف", employeeInfo},
    };
    int placed = 0;
    for (const auto &row : rows) {
        grid->addWidget(new QLabel(text(row.caption), inputs), placed / 2, (placed % 2) * 2);
        grid->addWidget(row.control, placed / 2, (placed % 2) * 2 + 1);
        ++placed;
    }
    grid->addWidget(Gauge1, placed / 2, 0, 1, 4);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(name("DBGrid1"));
    DBGrid1->setDataset(&month());
    // Enter and the arrows move in the grid; Tab leaves it for the buttons, and Esc closes the
    // window from it.
    Platform::giveWindowKeys(*DBGrid1);
    QStringList fields;
    for (const auto &column : MonthColumns)
        fields.append(name(column.field));
    DBGrid1->setColumns(fields);
    for (const auto &column : MonthColumns) {
        DBGrid1->setColumnTitle(name(column.field), text(column.title));
        DBGrid1->setColumnReadOnly(name(column.field), !column.editable);
    }
    applyMonthWidths(*DBGrid1);
    // Fridays in bold red.
    DBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        const QVariant date = cell.value(name("WD_DATE"));
        // The cell may hold a plain date or a date with time; a value giving neither leaves the
        // cell unstyled.
        const QDate day = date.toDate().isValid() ? date.toDate() : date.toDateTime().date();
        if (day.isValid() && day.dayOfWeek() == Qt::Friday) {
            style.font.setBold(true);
            style.foreground = QColor(Qt::red);
        }
    });
    DBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // The window is as wide as the month's columns need, as far as the screen allows.
    DBGrid1->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(DBGrid1, 1);

    // These names are how findButton reaches the buttons in numberLeft, dropShownMonth, openMonth
    // and fill; a renamed button has to be renamed there too.
    QPushButton *fillButton = addButton("BitBtn1", "موافق");
    QPushButton *salaryButton = addButton("BitBtn5", "احتساب الراتب");
    QPushButton *deleteButton = addButton("BitBtn4", "          حذف يوم دوام");
    QPushButton *printButton = addButton("BitBtn3", "طباعة");
    QPushButton *closeButton = addButton("BitBtn2", "خروج");
    layout->addLayout(buttonLines({fillButton, salaryButton, deleteButton, printButton,
                                   closeButton}));
    // There is no month to work on yet; openMonth enables them once it has read at least one day.
    for (QPushButton *button : {salaryButton, deleteButton, printButton})
        button->setEnabled(false);
    // Enter goes from the price to "موافق", which fills the month and puts the keyboard in the
    // grid.
    setTabOrder(Edit3, fillButton);
    setTabOrder(fillButton, DBGrid1);
    connect(fillButton, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { fill(); }); });
    connect(deleteButton, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { deleteDay(); }); });
    connect(printButton, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { print(); }); });
    connect(salaryButton, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            const QDate first = wwDBDateTimePicker1->dateValue();
            // The salary window receives the accepted employee and the year and month of the first
            // date, not the text still standing in the number box.
            Admin::openRegisteredWindow(
                name("Twratbcalc"), this, 0, QString(),
                {{name("WorkerNo"), m_number}, {name("Year"), first.year()},
                 {name("Month"), first.month()}});
        });
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Any change of the inputs allows another fill.
    for (QLineEdit *box : {Edit1, Edit5, Edit4, Edit3})
        connect(box, &QLineEdit::textEdited, fillButton, [fillButton] { fillButton->setEnabled(true); });
    connect(wwDBDateTimePicker1, &QDateEdit::dateChanged, fillButton,
            [fillButton] { fillButton->setEnabled(true); });
    // Only an empty box opens the search here. A typed number is checked when the focus leaves the
    // box, in eventFilter.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (Edit1->text().trimmed().isEmpty() && TWorkrSrchF::pick(2, this))
            Edit1->setText(QString::number(DM_WORKERS->PickedWorkerNo));
    });
    resize(1000, 640);
    Core::MyOnFormCreate(this);
}

TWdawam_mon::~TWdawam_mon()
{
    // Without the data module there is no dataset left to unhook, and month() would go through a
    // null pointer. After a normal close this call finds nothing to do.
    if (DM_WORKERS)
        releaseMonth();
    if (Wdawam_mon == this)
        Wdawam_mon = nullptr;
}

// Gives the shared dataset back as showEvent found it. m_hooked makes a second call harmless,
// since both closeEvent and the destructor come here.
void TWdawam_mon::releaseMonth()
{
    if (!m_hooked)
        return;
    m_hooked = false;
    Platform::Dataset &days = month();
    days.afterPost = m_restoreAfterPost;
    days.afterCancel = m_restoreAfterCancel;
    // The time handlers are cleared, not restored, because openMonth keeps no earlier ones.
    // findField is used since the fields may not exist when no month was opened.
    for (const char *time : {"WD_BGTMH", "WD_UPTMH"})
        if (Platform::Field *field = days.findField(name(time)))
            field->onChange = nullptr;
    disconnect(&days, &Platform::Dataset::currentRowChanged, this, nullptr);
}

// The dataset belongs to the data module and outlives the window, so whatever the window attaches
// to it must be detached again.
Platform::Dataset &TWdawam_mon::month() const
{
    return DM_WORKERS->Qwdawam_mon;
}

// The set-up runs on the first show only. A second run would save the window's own handlers as the
// earlier ones and chain them to themselves.
void TWdawam_mon::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Wdawam_mon = this;
    Platform::runReportingErrors([this] {
        if (DataModule1 && DataModule1->ScreenWidth == 800)
            setWindowState(windowState() | Qt::WindowMaximized);
        Core::OpenTablesByName(*DM_WORKERS, windowTables());
        wwDBDateTimePicker1->setDateValue(Platform::Clock::today());
        // Derives the end date from the start just set: 15 February 2024 gives 29 February 2024.
        firstDayLeft();
        // A day saved without working times is offered to be moved to leave, unless it was
        // asked about while the cursor was on it; a question waiting for the day being typed
        // comes once it is saved or dropped.
        Platform::Dataset &days = month();
        const auto saved = days.afterPost;
        // The handler found here runs first, then the window's own part. A saved day that raises
        // no question of its own still gives waiting questions their turn, as nothing is being
        // typed any more.
        days.afterPost = [this, saved](Platform::Dataset &d) {
            if (saved)
                saved(d);
            const qint64 serial = serialOf(d);
            if (noWork(d) && serial != m_askedSerial)
                queueOffer(serial);
            else if (!m_queuedOffers.isEmpty())
                QTimer::singleShot(0, this, [this] { offerQueued(); });
        };
        m_restoreAfterPost = saved;
        const auto cancelled = days.afterCancel;
        days.afterCancel = [this, cancelled](Platform::Dataset &d) {
            if (cancelled)
                cancelled(d);
            if (!m_queuedOffers.isEmpty())
                QTimer::singleShot(0, this, [this] { offerQueued(); });
        };
        m_restoreAfterCancel = cancelled;
        connect(&days, &Platform::Dataset::currentRowChanged, this, [this] { dayReached(); });
        m_hooked = true;
        Edit1->setFocus();
    });
}

// No value means refused; 0 means left empty where that is allowed. A typed 0 is refused even
// then, so the caller can tell the two apart. The negated comparison also refuses a value that is
// not a number.
std::optional<double> TWdawam_mon::typedNumber(QLineEdit *box, bool emptyAllowed) const
{
    const QString typed = box->text().trimmed();
    if (typed.isEmpty() && emptyAllowed)
        return 0.0;
    bool ok = false;
    const double value = Platform::typedNumber(typed, &ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

// Accepts the number in the box as the window's employee. On a refusal m_number keeps the last
// accepted employee, which is how fill notices that the box and the window disagree.
bool TWdawam_mon::numberLeft()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty()) {
        if (!TWorkrSrchF::pick(2, this))
            return false;
        Edit1->setText(QString::number(DM_WORKERS->PickedWorkerNo));
    }
    const qint64 number = Platform::typedWholeNumber(Edit1->text());
    const Personnel::AttendanceRules rules(DM_WORKERS->connection());
    const auto employee = rules.employee(number);
    if (!employee) {
        Platform::messages().showMessage(Personnel::AttendanceRules::unknownEmployeeMessage());
        Edit1->setFocus();
        return false;
    }
    if (!DM_WORKERS->isactive_worker(QString::number(number))) {
        Edit1->setFocus();
        return false;
    }
    if (number != m_number) {
        // Comes before m_number changes, because it may post a day still being typed, which
        // belongs to the previous employee. The same number entered again skips this block and
        // keeps the month and the factors.
        dropShownMonth();
        // Another employee's month: his own factors are proposed, not those typed for the one
        // before, and "موافق" fills it (however the number came, typed or picked).
        Edit5->setText(QString::number(employee->overtimeFactor));
        Edit4->setText(name("1"));
        findButton(name("BitBtn1"))->setEnabled(true);
    }
    m_number = number;
    // The data module's copy has to follow m_number at each change of employee.
    DM_WORKERS->MonthGridWorkerNo = number;
    Edit2->setText(employee->name);
    setPriceDefault(rules.secondCurrency(*employee));
    // A salary type outside 0 to 3 takes the nearest name instead of reading past the list: 7 is
    // shown as type 3.
    const QString kind = DM_WORKERS->RatbTypeNames[std::clamp(employee->pay.salaryType, 0, 3)];
    employeeInfo->setText(
        text("ساعات العمل اليومية ") + rules.scheduleStart(*employee).toString(name("HH:mm"))
        + QLatin1Char('-') + rules.scheduleEnd(*employee).toString(name("HH:mm")) + name("  ")
        + kind + name("  ") + text("الأجر اليومي ")
        + Platform::isolatedFigure(Platform::formatNumber(
            employee->pay.dailyWage,
            TDataModule1::amountFormat(DataModule1 ? DataModule1->shownLocalDecimals() : 2))));
    return true;
}

// Sets the end date to the end of the month each time the first date is left, so a shorter period
// has to be typed after the start date.
void TWdawam_mon::firstDayLeft()
{
    const QDate first = wwDBDateTimePicker1->dateValue();
    if (first.isValid())
        wwDBDateTimePicker2->setDateValue(QDate(first.year(), first.month(), first.daysInMonth()));
    // An invalid m_shownFirst means no month is shown. Going from 1 March to 10 March keeps the
    // grid, going to 1 April drops it.
    if (m_shownFirst.isValid()
        && (first.year() != m_shownFirst.year() || first.month() != m_shownFirst.month()))
        Platform::runReportingErrors([this] { dropShownMonth(); });
}

void TWdawam_mon::dropShownMonth()
{
    Platform::Dataset &days = month();
    m_shownFirst = QDate();
    m_queuedOffers.clear();
    if (days.isActive()) {
        // A day being typed is saved here, unlike in fill, where the month is about to be written
        // again and the edit is cancelled.
        if (days.isEditing())
            days.post();
        days.close();
    }
    for (const char *button : {"BitBtn3", "BitBtn4", "BitBtn5"})
        findButton(name(button))->setEnabled(false);
}

// Checks the inputs in turn, each refusal stopping, and writes nothing until all have passed.
// Returns true only once the days are written and shown.
bool TWdawam_mon::fill()
{
    // Leaving the number box only queues its check, so this button can be reached before the check
    // has run; comparing the box with m_number catches that.
    if (m_number <= 0 || Platform::typedWholeNumber(Edit1->text()) != m_number) {
        if (!numberLeft())
            return false;
    }
    const QDate first = wwDBDateTimePicker1->dateValue();
    const QDate last = wwDBDateTimePicker2->dateValue();
    // Part of a month is allowed, such as 5 to 20 March, but both dates must lie in the same month
    // of the same year.
    if (!first.isValid() || !last.isValid() || last < first || last.month() != first.month()
        || last.year() != first.year()) {
        Platform::messages().showMessage(text("خطأ : التواريخ غير صحيحة"));
        wwDBDateTimePicker1->setFocus();
        return false;
    }
    const auto overtime = typedNumber(Edit5, false);
    const auto absence = typedNumber(Edit4, false);
    if (!overtime || !absence) {
        Platform::messages().showMessage(Personnel::AttendanceEntry::factorMessage());
        (overtime ? Edit4 : Edit5)->setFocus();
        return false;
    }
    // An empty price goes on to fillMonth as 0, and nothing else does, since typedNumber refuses a
    // typed 0.
    const auto price = typedNumber(Edit3, true);
    if (!price) {
        Platform::messages().showMessage(Personnel::AttendanceEntry::noPriceMessage());
        Edit3->setFocus();
        return false;
    }
    if (month().isActive() && month().isEditing())
        month().cancel();
    // Both end days count: 1 to 31 March gives a range of 31.
    Gauge1->setRange(0, int(first.daysTo(last)) + 1);
    Gauge1->setValue(0);
    const auto written = Personnel::AttendanceEntry(*DM_WORKERS)
                             .fillMonth({m_number, first, last, *overtime, *absence, *price},
                                        [this](int done) { Gauge1->setValue(done); });
    if (!written) {
        // When the month was not written and no price was typed, the keyboard goes to the price.
        if (Edit3->text().trimmed().isEmpty())
            Edit3->setFocus();
        return false;
    }
    openMonth();
    // Stays off until an input is edited or another employee is accepted, so the month just shown
    // is not written over by a second press.
    findButton(name("BitBtn1"))->setEnabled(false);
    DBGrid1->setFocus();
    return true;
}

// Reads the days again with new parameters. The upper bound is the month's end, not the typed last
// day: after filling 5 to 20 March the query gets 5 and 31 March.
void TWdawam_mon::openMonth()
{
    const QDate first = wwDBDateTimePicker1->dateValue();
    Platform::Dataset &days = month();
    days.close();
    days.setParam(name("nn"), m_number);
    days.setParam(name("tt"), first);
    days.setParam(name("tt1"), QDate(first.year(), first.month(), first.daysInMonth()));
    days.open();
    applyMonthWidths(*DBGrid1);
    m_shownFirst = first;
    // A typed time that leaves the day without working times asks about it at once.
    for (const char *time : {"WD_BGTMH", "WD_UPTMH"}) {
        days.field(name(time)).onChange = [this](Platform::Field &field) {
            Platform::Dataset &day = field.dataset();
            const qint64 serial = serialOf(day);
            // Asks once per stay on a day: m_askedSerial holds the day already asked about. A row
            // without a serial yet is left to the handler that runs after saving.
            if (!m_offering && serial > 0 && serial != m_askedSerial && noWork(day))
                queueOffer(serial);
        };
    }
    const bool any = !days.isEmpty();
    findButton(name("BitBtn3"))->setEnabled(any);
    findButton(name("BitBtn4"))->setEnabled(any);
    // The salary window has to be registered under the same name the button opens it by.
    findButton(name("BitBtn5"))->setEnabled(any && Admin::MenuWindows::contains(name("Twratbcalc")));
}

void TWdawam_mon::deleteDay()
{
    Platform::Dataset &days = month();
    if (!days.isActive() || days.isEmpty())
        return;
    // The typed changes are dropped before the question, so they are gone even when the answer is
    // no.
    if (days.isEditing())
        days.cancel();
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        return;
    days.deleteRecord();
}

// Row changes made during the question are ignored by dayReached, so after a day has been moved to
// leave, the new current day must be looked at from here.
void TWdawam_mon::offerLeave()
{
    const qint64 serial = serialOf(month());
    askAboutCurrentDay();
    // The day moved to leave is gone: the cursor stands on another one.
    if (serialOf(month()) != serial)
        dayReached();
}

void TWdawam_mon::askAboutCurrentDay()
{
    Platform::Dataset &days = month();
    if (m_offering || !days.isActive() || days.isEmpty() || !noWork(days))
        return;
    // Marked before the leave check, so a day already covered by a leave is not looked up again
    // while the cursor stays on it.
    m_askedSerial = serialOf(days);
    // A day a recorded leave covers is a leave day already (saving a leave writes its days
    // into attendance without working times).
    if (Personnel::LeaveRules(DM_WORKERS->connection())
            .leaveCovering(days.field(name("WD_NUM")).asLongLong(),
                           days.field(name("WD_DATE")).asDate()))
        return;
    // The question and the dialog run their own event loops, in which timers and row changes still
    // arrive; the flag keeps them from opening a second question.
    m_offering = true;
    Platform::MessageService::Message question;
    question.text = text("هذا اليوم لا يوجد به دوام لذا سينقل إلى الى الإجازة");
    question.title = text("حفظ");
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.icon = Platform::MessageService::Icon::Question;
    question.defaultAnswer = Platform::MessageService::Answer::No;
    question.isQuestion = true;
    if (Platform::messages().ask(question) == Platform::MessageService::Answer::Yes)
        openAbsenceDialog(*this);
    m_offering = false;
}

// Called from inside a post or a field change, so the question waits for the event loop instead of
// interrupting the dataset. A day typed to midnight and then saved before the question comes is
// queued once; the extra timer finds the queue empty.
void TWdawam_mon::queueOffer(qint64 serial)
{
    if (serial <= 0 || m_closing)
        return;
    if (!m_queuedOffers.contains(serial))
        m_queuedOffers.append(serial);
    QTimer::singleShot(0, this, [this] { offerQueued(); });
}

void TWdawam_mon::offerQueued()
{
    Platform::Dataset &days = month();
    // A call that comes too early leaves the queue as it is for a later one; only closing empties
    // it.
    if (m_offering || m_closing || !isVisible() || !days.isActive()) {
        if (m_closing)
            m_queuedOffers.clear();
        return;
    }
    Platform::runReportingErrors([this, &days] {
        while (!m_queuedOffers.isEmpty()) {
            const qint64 serial = m_queuedOffers.constFirst();
            const qint64 current = serialOf(days);
            // Another day being typed is not left for the question: it comes once that day is
            // saved or dropped.
            if (days.isEditing() && current != serial)
                return;
            m_queuedOffers.removeFirst();
            if (current == serial) {
                offerLeave();
                continue;
            }
            // A day the cursor has left: asked on that day, and the cursor goes back.
            m_offering = true;
            const bool found = days.locate(name("WD_SerNo"), serial);
            m_offering = false;
            // The day was deleted or is no longer in the month shown, so its question is dropped.
            if (!found)
                continue;
            // askAboutCurrentDay overwrites the mark. If the user stood on day 15, already asked
            // about, and 12 is asked now, the mark becomes 12 and is put back to 15 on return, so
            // 15 is not asked about twice.
            const qint64 asked = m_askedSerial;
            askAboutCurrentDay();
            m_offering = true;
            if (current > 0)
                days.locate(name("WD_SerNo"), current);
            m_offering = false;
            m_askedSerial = serialOf(days) == current ? asked : 0;
        }
    });
    // An error leaves the loop before the inner resets; with the flag still set no later question
    // would be asked.
    m_offering = false;
}

// Clearing the mark makes each arrival a new stay: a day without work is asked about again when
// the cursor comes back to it.
void TWdawam_mon::dayReached()
{
    if (m_offering)
        return;
    m_askedSerial = 0;
    Platform::Dataset &days = month();
    if (isVisible() && days.isActive() && !days.isEmpty() && noWork(days))
        queueOffer(serialOf(days));
}

// Proposes 1 when the second currency is below 2, and otherwise leaves the box empty. A price
// typed by hand stays, also for the next employee.
void TWdawam_mon::setPriceDefault(int secondCurrency)
{
    if (!m_priceTyped)
        Edit3->setText(secondCurrency < 2 ? name("1") : QString());
}

// The report reads the same dataset as the grid, so the month must stay open until it is printed.
// The currency falls back to 1 if the employee can no longer be found.
Platform::Report TWdawam_mon::monthReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name("frWDawamMonth"));
    report.setDataset(name("qwdawam"), &month());
    report.setVariable(name("period"), wwDBDateTimePicker1->dateValue().toString(name("MM/yyyy")));
    report.setVariable(name("employee"), QString(QString::number(m_number) + name(" - ") + Edit2->text()));
    const Personnel::AttendanceRules rules(DM_WORKERS->connection());
    const auto employee = rules.employee(m_number);
    const int currency = employee ? employee->salaryCurrency : 1;
    report.setVariable(name("curname"),
                       DM_WORKERS->connection()
                           .scalar(name("SELECT Cur_Short FROM CurTypes WHERE Cur_Code = :c"),
                                   {{name("c"), currency}})
                           .toString());
    return report;
}

void TWdawam_mon::print()
{
    if (!month().isActive() || month().isEmpty() || !FrmPreview || !Dm1F)
        return;
    // Saves the day being typed first, so that the printed month includes it.
    if (month().isEditing())
        month().post();
    Platform::Report report = monthReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}

bool TWdawam_mon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && isVisible() && !isFocusGoingToAbandon()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another program or opening a popup, such as a calendar or a context menu,
        // does not count as leaving the box.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // Left empty (by Enter too, which moves on before the box would hear it), the number
        // opens the employee search.
        if (left && watched == Edit1
            && (Edit1->text().trimmed().isEmpty()
                || Platform::typedWholeNumber(Edit1->text()) != m_number)) {
            // Queued so that the focus change is finished before a search or message opens or the
            // keyboard is sent back. An accepted number left unchanged is not checked again.
            QTimer::singleShot(0, this, [this] { Platform::runReportingErrors([this] { numberLeft(); }); });
        } else if (left && watched == wwDBDateTimePicker1) {
            firstDayLeft();
        } else if (left && watched == wwDBDateTimePicker2) {
            const QDate first = wwDBDateTimePicker1->dateValue();
            const QDate last = wwDBDateTimePicker2->dateValue();
            // Only a different month sends the keyboard back; an end before the start within the
            // same month is refused by fill.
            if (last.month() != first.month() || last.year() != first.year())
                QTimer::singleShot(0, wwDBDateTimePicker1, qOverload<>(&QWidget::setFocus));
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// A day that cannot be saved keeps the window open with its typed values. Once m_closing is set, a
// further close event goes straight to the base class.
void TWdawam_mon::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            Platform::Dataset &days = month();
            if (days.isActive() && days.isEditing())
                days.post();
        });
        if (!done) {
            event->ignore();
            return;
        }
        // Set before the clean-up, so a question queued by the post above finds the window closing
        // and is dropped.
        m_closing = true;
        m_queuedOffers.clear();
        Platform::runReportingErrors([this] {
            // The handlers come off before the dataset closes, so that closing it does not call
            // back into the window.
            releaseMonth();
            month().close();
            Core::CloseTablesByName(*DM_WORKERS, windowTables(), false);
        });
        if (Wdawam_mon == this)
            Wdawam_mon = nullptr;
    }
    Platform::FormWindow::closeEvent(event);
}
