/*
 * Runs the window in which attendance days are entered, with its boxes bound to the shared TWDAWAM
 * dataset. Leaving a box drives the work: eventFilter() queues a step that runs after the box has
 * handled the event, numberLeft() and dateLeft() lead to dayChecked(), and priceLeft() and
 * recompute() bring the amounts up to date. The verdict in m_checked ties an acceptance to one
 * employee and one date, and saving depends on it. showEvent() opens the tables the other methods
 * read; closeEvent() cancels an unfinished day and closes them.
 */
#include "twdawam.h"

#include "personnel/attendanceentry.h"
#include "personnel/attendancerules.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"

#include "core/currencyrates.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datatimeedit.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/sendkeyboardback.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Set when the window is first shown and cleared on closing or destruction. Both clearings first
// test that it still points to the same instance, so one window cannot clear the pointer of
// another.
Twdawam *wdawam = nullptr;

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// One list serves both opening and closing, so the two always cover the same tables.
const QStringList &windowTables()
{
    static const QStringList tables{name("TWORKER"), name("TCurType"), name("TWPROJ"),
                                    name("Twhol_type"), name("twdawam"), name("TWTAX2")};
    return tables;
}

// Both times must be midnight: 00:00 to 00:00 counts as a day without work, 00:00 to 08:00 does
// not. The answer decides whether the leave type row is visible.
bool noWork(Platform::Dataset &day)
{
    return day.field(name("WD_BGTMH")).asTime() == QTime(0, 0)
        && day.field(name("WD_UPTMH")).asTime() == QTime(0, 0);
}

} // namespace

Twdawam::Twdawam(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(name("wdawam"));
    setWindowTitle(text("تسجيل دوام الموظفين"));
    Platform::Dataset &day = days();

    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);
    auto *fields = new QGroupBox(this);
    auto *grid = new QGridLayout(fields);
    groups->addWidget(fields, 3);
    int placed = 0;
    // Fills the grid two controls to a line, each taking a caption column and a control column.
    // The third control has placed = 2, so it gets row 1, columns 0 and 1; the fourth gets row 1,
    // columns 2 and 3.
    auto place = [&](const char *caption, QWidget *control) {
        const int row = placed / 2;
        const int at = (placed % 2) * 2;
        grid->addWidget(new QLabel(text(caption), fields), row, at);
        grid->addWidget(control, row, at + 1);
        ++placed;
    };
    auto edit = [&](const char *objectName, const char *field, bool readOnly = false) {
        auto *box = new Platform::DataEdit(fields);
        box->setObjectName(name(objectName));
        box->setDataField(&day, name(field));
        box->setReadOnly(readOnly);
        return box;
    };
    auto time = [&](const char *objectName, const char *field, bool readOnly = false) {
        auto *box = new Platform::DataTimeEdit(fields);
        box->setObjectName(name(objectName));
        box->setDataField(&day, name(field));
        box->setReadOnly(readOnly);
        return box;
    };
    auto label = [&](const char *objectName, const char *field) {
        auto *shown = new Platform::DataLabel(fields);
        shown->setObjectName(name(objectName));
        shown->setDataField(&day, name(field));
        return shown;
    };

    // A day is typed as its boxes read, right to left and down: the date, the work place, the
    // employee (whose search lists the work place's employees), the day's currency price, then
    // the hours.
    pdate1 = new Platform::DataDatePicker(fields);
    pdate1->setObjectName(name("pdate1"));
    pdate1->setDataField(&day, name("WD_DATE"));
    place("التاريخ", pdate1);
    place("اليوم", label("DBText1", "DayName"));
    auto *workPlace = new Platform::DataLookupComboBox(fields);
    workPlace->setObjectName(name("DBLookupComboBox2"));
    workPlace->setLookup(&DM_WORKERS->TWPROJ, name("code"), name("desc11"));
    workPlace->setDataField(&day, name("WD_WRKPL"));
    place("مكان العمل", workPlace);
    // The work place leaves placed at 3; skipping that half line makes it 4, so the employee
    // number lands in row 2, column 0, with the name beside it.
    ++placed;   // the employee starts a line of his own
    DBEdit2 = edit("DBEdit2", "WD_NUM");
    Core::setNumberInput(DBEdit2, Core::NumberInput::Whole);
    place("رقم الموظف", DBEdit2);
    place("اسم الموظف", label("DBText2", "worker_name"));
    DBEdit39 = new QLineEdit(fields);
    DBEdit39->setObjectName(name("DBEdit39"));
    Core::setNumberInput(DBEdit39, Core::NumberInput::Decimal);
    // Stays closed until dayShown() finds a day being edited that has a second currency.
    DBEdit39->setEnabled(false);
    place("سعر الصرف", DBEdit39);
    DBEdit38 = new QLabel(fields);
    DBEdit38->setObjectName(name("DBEdit38"));
    place("العملة", DBEdit38);
    wwDBDateTimePicker1 = time("wwDBDateTimePicker1", "WD_BGTMH");
    wwDBDateTimePicker2 = time("wwDBDateTimePicker2", "WD_UPTMH");
    wwDBDateTimePicker3 = time("wwDBDateTimePicker3", "WD_RESTHR");
    place("بداية الدوام", wwDBDateTimePicker1);
    place("نهاية الدوام", wwDBDateTimePicker2);
    place("الاستراحة", wwDBDateTimePicker3);
    place("ساعات الدوام المقررة", time("wwDBDateTimePicker6", "WD_HrMinPerDay"));
    place("ساعات العمل", time("wwDBDateTimePicker4", "WD_DWMHR", true));
    place("ساعات الغياب", time("DBEdit11", "WD_ABSHR", true));
    place("ساعات الإضافي", time("wwDBDateTimePicker5", "WD_OVTMHR", true));
    auto *overtimeFactor = edit("DBEdit15", "WD_OTCAL");
    auto *absenceFactor = edit("DBEdit10", "WD_ABSCAL");
    Core::setNumberInput(overtimeFactor, Core::NumberInput::Decimal);
    Core::setNumberInput(absenceFactor, Core::NumberInput::Decimal);
    place("معامل الإضافي", overtimeFactor);
    place("معامل الغياب", absenceFactor);
    DBCheckBox1 = new Platform::DataCheckBox(text("يوم إجازة (كل ساعات العمل إضافي)"), fields);
    DBCheckBox1->setObjectName(name("DBCheckBox1"));
    DBCheckBox1->setDataField(&day, name("WD_AllDayOvTm"));
    // Rounds up to the first free line: placed is 17 here, so 17 / 2 + 17 % 2 gives row 9, below
    // the half-filled row 8. The leave type row uses the same sum to share that line.
    grid->addWidget(DBCheckBox1, placed / 2 + (placed % 2), 0, 1, 2);
    Panel4 = new QWidget(fields);
    Panel4->setObjectName(name("Panel4"));
    auto *leaveRow = new QHBoxLayout(Panel4);
    leaveRow->setContentsMargins(0, 0, 0, 0);
    leaveRow->addWidget(new QLabel(text("نوع الإجازة"), Panel4));
    DBLookupComboBox1 = new Platform::DataLookupComboBox(Panel4);
    DBLookupComboBox1->setObjectName(name("DBLookupComboBox1"));
    DBLookupComboBox1->setLookup(&DM_WORKERS->Twhol_type, name("wht_num"), name("wht_desc"));
    DBLookupComboBox1->setDataField(&day, name("WD_HolNum"));
    leaveRow->addWidget(DBLookupComboBox1, 1);
    grid->addWidget(Panel4, placed / 2 + (placed % 2), 2, 1, 2);
    Panel4->hide();

    // The money of the day in both currencies.
    auto *money = new QGroupBox(text("مبالغ اليوم"), this);
    auto *amounts = new QGridLayout(money);
    groups->addWidget(money, 2);
    amounts->addWidget(new QLabel(text("عملة محلية"), money), 0, 1, Qt::AlignCenter);
    amounts->addWidget(new QLabel(text("العملة الثانية"), money), 0, 2, Qt::AlignCenter);
    // Each row pairs a local amount with its second-currency twin. Only rows marked typed accept
    // input; the others are shown read-only.
    const struct { const char *caption; const char *local; const char *column; const char *second; bool typed; } rows[] = {
        {"الأجر اليومي", "DBEdit17", "WD_RATBDY", "DBEdit19", false},
        {"الأساسي", "DBEdit18", "WD_BASAM", "DBEdit21", false},
        {"مبلغ الإضافي", "DBEdit16", "WD_OTAM", "DBEdit9", false},
        {"مبلغ الغياب", "DBEdit13", "WD_ABSAM", "DBEdit12", false},
        {"البدلات", "DBEdit24", "WD_Badlat", "DBEdit23", true},
        {"الإجمالي", "DBEdit20", "WD_TOTAM", "DBEdit8", false},
    };
    int row = 1;
    for (const auto &line : rows) {
        amounts->addWidget(new QLabel(text(line.caption), money), row, 0);
        auto *local = new Platform::DataEdit(money);
        local->setObjectName(name(line.local));
        local->setDataField(&day, name(line.column));
        local->setReadOnly(!line.typed);
        auto *second = new Platform::DataEdit(money);
        second->setObjectName(name(line.second));
        // The second-currency column has the local column's name with a 2 added, as WD_Badlat
        // gives WD_Badlat2, so both columns must keep that naming.
        second->setDataField(&day, name(line.column) + QLatin1Char('2'));
        second->setReadOnly(!line.typed);
        for (Platform::DataEdit *box : {local, second}) {
            if (line.typed) {
                Core::setNumberInput(box, Core::NumberInput::Decimal);
                m_recomputing.append(box);
            }
        }
        amounts->addWidget(local, row, 1);
        amounts->addWidget(second, row, 2);
        ++row;
    }
    priceLabel = new QLabel(money);
    priceLabel->setObjectName(name("DBEdit39"));
    amounts->addWidget(priceLabel, row, 0, 1, 3);
    // Leaving any control in this list queues a recompute(). The scheduled hours box was placed
    // without keeping a pointer, so it is looked up by its object name and must already exist at
    // this point.
    m_recomputing << wwDBDateTimePicker1 << wwDBDateTimePicker2 << wwDBDateTimePicker3
                  << overtimeFactor << absenceFactor << DBCheckBox1
                  << findChild<QWidget *>(name("wwDBDateTimePicker6"));

    QList<QPushButton *> buttons;
    const struct { const char *name; const char *caption; } captions[] = {
        {"Bnew", "جديد F6"}, {"Bedit", "تعديل F7"}, {"Bsave", "حفظ F8"}, {"Bcancel", "تجاهل"},
        {"BDel", "حذف Del"}, {"Bfirst", "الأول"}, {"Bprior", "السابق"}, {"Bnext", "التالي"},
        {"Blast", "الأخير"}, {"Bprint", "طباعة F10"}, {"Bclose", "خروج Esc"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));

    // Handlers may throw, and an exception must not escape from a slot into Qt's event loop, so
    // each runs inside runReportingErrors(). The buttons must have been added first, because they
    // are found by name.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("Bnew", [this] { BnewClick(); });
    on("Bedit", [this] { BeditClick(); });
    on("Bsave", [this] { BsaveClick(); });
    on("Bcancel", [this] { BcancelClick(); });
    on("BDel", [this] { BDelClick(); });
    on("Bprint", [this] { BprintClick(); });
    Core::ConnectNavigationButtons(*this, day);
    connect(findButton(name("Bclose")), &QAbstractButton::clicked, this, &QWidget::close);
    // The currency, the price and the leave type row are not all bound to fields, so moving to
    // another record has to refresh them through dayShown().
    connect(&day, &Platform::Dataset::currentRowChanged, this, [this] { dayShown(); });
    priceLabel->setWordWrap(true);
    resize(1000, 540);
    // Enter in an empty number box opens the employee search. A pick only fills the text here; the
    // field is set and the checks run when the box is left, in numberLeft().
    connect(DBEdit2, &QLineEdit::returnPressed, this, [this] {
        if (DBEdit2->text().trimmed().isEmpty() && days().isEditing()) {
            if (TWorkrSrchF::pick(1, this, days().field(name("WD_WRKPL")).asInt()))
                DBEdit2->setText(QString::number(DM_WORKERS->PickedWorkerNo));
        }
    });
    Core::MyOnFormCreate(this);
}

Twdawam::~Twdawam()
{
    if (wdawam == this)
        wdawam = nullptr;
}

Platform::Dataset &Twdawam::days() const
{
    return DM_WORKERS->TWDAWAM;
}

void Twdawam::run(const char *action)
{
    Core::FormButtonAction(days(), *this, name(action));
}

// Only the first show opens the tables; a later one, as after hiding the window, must not reopen
// them or lose the current record.
void Twdawam::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    wdawam = this;
    Platform::runReportingErrors([this] {
        Core::OpenTablesByName(*DM_WORKERS, windowTables());
        run("Show");
        // With tag 2 the window opens on a given record. OpenWorkerNo is matched here against
        // WD_SerNo, not against the employee column WD_NUM.
        if (tag() == 2)
            days().locate(name("WD_SerNo"), DM_WORKERS->OpenWorkerNo);
        DM_WORKERS->LastAttendanceDate = QDate();
        dayShown();
    });
}

// Refreshes what the bound controls do not show themselves: the leave type row, the price box, its
// currency and the price line. Safe to call on a closed or empty dataset, where it clears them and
// stops before reading a field.
void Twdawam::dayShown()
{
    Platform::Dataset &day = days();
    const bool editing = day.isActive() && day.isEditing();
    // Zero means that no price is on show; priceLeft() relies on this to let an empty box pass.
    m_priceShown = 0;
    if (!day.isActive() || day.isEmpty()) {
        Panel4->hide();
        priceLabel->clear();
        DBEdit39->clear();
        DBEdit38->clear();
        DBEdit39->setEnabled(false);
        return;
    }
    Panel4->setVisible(noWork(day));
    const Personnel::AttendanceRules rules(DM_WORKERS->connection());
    const auto employee = rules.employee(day.field(name("WD_NUM")).asLongLong());
    // Until the employee is known the day's second currency is the company's (the income
    // tax's): the price box takes a price only where there is a second currency.
    const int second = employee ? rules.secondCurrency(*employee) : rules.taxCurrency();
    // Currency codes below 2 are treated as local, so the box opens only during editing and for a
    // code of 2 or more.
    DBEdit39->setEnabled(editing && second >= 2);
    DBEdit38->setText(second < 2 ? text("عملة محلية") : Core::CurrencyName(second));
    if (employee) {
        const double price = rules.dayPrice(second, day.field(name("WD_DATE")).asDate());
        // A local second currency counts as price 1, whatever dayPrice() returned. For code 2 with
        // a price of 3.75 the box shows 3.75 and the line below the amounts 3.7500 with the
        // currency's name.
        m_priceShown = second < 2 ? 1 : price;
        DBEdit39->setText(m_priceShown > 0 ? QString::number(m_priceShown) : QString());
        // A day without a price of its own or of its month says so, and where it is recorded,
        // instead of a price of 0.
        const QString shown = second < 2 ? text("عملة محلية")
            : price > 0
            ? QString(QString::number(price, 'f', 4) + QLatin1Char(' ') + Core::CurrencyName(second))
            : QString(text("غير مسجل لـ") + Core::CurrencyName(second)
                      + text("، يسجل في أدوات ← أسعار العملات"));
        priceLabel->setText(text("سعر صرف العملة الثانية لهذا اليوم : ") + shown);
    } else {
        DBEdit39->clear();
        priceLabel->clear();
    }
}

// An unknown employee gives 1, the local currency, so callers find no second currency to price.
// dayShown() differs on purpose of display: it falls back to the tax currency there.
int Twdawam::secondCurrency() const
{
    const Personnel::AttendanceRules rules(DM_WORKERS->connection());
    const auto employee = rules.employee(days().field(name("WD_NUM")).asLongLong());
    return employee ? rules.secondCurrency(*employee) : 1;
}

// A verdict counts only for the number and date it was reached for. After accepting employee 12 on
// 3 May, changing either field makes this false without anyone having to reset m_checked.
bool Twdawam::accepted() const
{
    Platform::Dataset &day = days();
    return m_checked && m_checked->accepted
        && m_checked->number == day.field(name("WD_NUM")).asLongLong()
        && m_checked->date == day.field(name("WD_DATE")).asDate();
}

void Twdawam::enableSave(bool enabled)
{
    if (QAbstractButton *save = findButton(name("Bsave")))
        save->setEnabled(enabled);
}

// Drops the verdict of the previous day before the new record starts, so that it cannot vouch for
// this one.
void Twdawam::BnewClick()
{
    m_checked.reset();
    run("BNew");
    // Cancel has to be available at once, since a new day can be abandoned before any employee is
    // accepted.
    findButton(name("Bcancel"))->setEnabled(true);
    // Save waits for the employee's checks to accept him on the day's date.
    enableSave(false);
    dayShown();
    pdate1->setFocus();
}

// A stored day starts as accepted for its own employee and date, so changing only its hours runs
// no employee checks. A new number or date no longer matches and is checked like a new day.
void Twdawam::BeditClick()
{
    if (days().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, name("BEdit"));
    m_checked = Checked{days().field(name("WD_NUM")).asLongLong(),
                        days().field(name("WD_DATE")).asDate(), true};
    dayShown();
    pdate1->setFocus();
}

void Twdawam::BcancelClick()
{
    m_checked.reset();
    run("BCancel");
    dayShown();
}

// Tells whether the day may go on as far as its price is concerned. False means an unknown
// employee or a foreign-currency salary for which no price was obtained; the caller then drops the
// day.
bool Twdawam::askPrice()
{
    Platform::Dataset &day = days();
    const Personnel::AttendanceRules rules(DM_WORKERS->connection());
    const auto employee = rules.employee(day.field(name("WD_NUM")).asLongLong());
    if (!employee)
        return false;
    // A local-currency employee's day needs no price: without one, its own or its month's, its
    // second-currency figures stay 0. A foreign-currency one's day without either asks for it.
    if (employee->salaryCurrency < 2)
        return true;
    const int second = rules.secondCurrency(*employee);
    const QDate date = day.field(name("WD_DATE")).asDate();
    // The order matters: GetCurrencyRate() is reached only when the rules find no price above zero
    // for the date, so a day that has one is not asked about.
    if (rules.dayPrice(second, date) > 0 || Core::GetCurrencyRate(second, date) > 0)
        return true;
    Platform::messages().showMessage(Personnel::AttendanceEntry::noPriceMessage());
    return false;
}

// Takes the typed employee and date into the record and has them checked. Returns false when the
// search ends without a pick or the checks refuse the day; moveOn lets an accepted day carry the
// focus forward.
bool Twdawam::numberLeft(bool moveOn)
{
    Platform::Dataset &day = days();
    if (!day.isEditing())
        return true;
    // Setting a field shows the row again in every control: read what was typed first.
    const QDate typedDate = pdate1->dateValue();
    QString typed = DBEdit2->text().trimmed();
    if (typed.isEmpty()) {
        if (!TWorkrSrchF::pick(1, this, day.field(name("WD_WRKPL")).asInt()))
            return false;
        typed = QString::number(DM_WORKERS->PickedWorkerNo);
    }
    const qint64 number = Platform::typedWholeNumber(typed);
    // Both fields must hold the typed values before accepted() and dayChecked() run, because those
    // read the record and not the boxes. Equal values are skipped, so an unchanged box does not
    // redraw the row.
    if (typedDate.isValid() && day.field(name("WD_DATE")).asDate() != typedDate)
        day.field(name("WD_DATE")).setValue(typedDate);
    if (day.field(name("WD_NUM")).asLongLong() != number)
        day.field(name("WD_NUM")).setValue(number);
    // Left again unchanged once accepted: nothing to ask again.
    if (accepted())
        return true;
    return dayChecked(moveOn);
}

// Checks the employee on the day's date, then the price, and only then enables Save and computes
// the amounts. A refusal returns false, either with the record still open for correction or with
// the day cancelled.
bool Twdawam::dayChecked(bool moveOn)
{
    Platform::Dataset &day = days();
    const qint64 number = day.field(name("WD_NUM")).asLongLong();
    const QDate date = day.field(name("WD_DATE")).asDate();
    // Until they accept him the day cannot be saved; leaving the date unchanged afterwards
    // (also when a message gives the keyboard back to it) asks nothing again.
    m_checked = Checked{number, date, false};
    enableSave(false);
    using Check = Personnel::AttendanceEntry::EmployeeCheck;
    Personnel::AttendanceEntry entry(*DM_WORKERS);
    // An unknown number or a duplicate day can be corrected, so those two cases keep the record
    // and move the focus to the box concerned. Other refusals end the entry.
    switch (entry.checkEmployee(number, date, day.currentKey())) {
    case Check::Accepted:
        break;
    case Check::Unknown:
        Platform::sendKeyboardBack(DBEdit2);
        return false;
    // For example, with employee 12 refused on 3 May, leaving the date unchanged stops in
    // dateLeft(), while changing it to 4 May leads back here through numberLeft().
    case Check::Duplicate:
        // The person picks another date; leaving it runs the checks again.
        pdate1->setFocus();
        return false;
    default:
        // Before the hire date, stopped, inside a leave: the day is dropped.
        BcancelClick();
        if (QAbstractButton *next = findButton(name("Bnew")))
            next->setFocus();
        return false;
    }
    if (!askPrice()) {
        // Leaving the prompt without a price drops the day, as the other refusals do: the
        // prompt does not come back until a day is started again.
        BcancelClick();
        if (QAbstractButton *next = findButton(name("Bnew")))
            next->setFocus();
        return false;
    }
    // m_checked still holds a value here: the branches that reset it through BcancelClick() have
    // all returned.
    m_checked->accepted = true;
    enableSave(true);
    recompute();
    // Has to precede the choice of the next box, because it decides whether the price box is
    // enabled.
    dayShown();
    // The employee is dereferenced without a test because askPrice() has just found him. With
    // salary currency 1 and second currency 2 the focus goes to the price; with salary currency 3
    // it goes to the start time.
    if (moveOn) {
        // On to the day's price, which a local-currency employee's day may correct; an
        // employee paid in a foreign currency (his price given) goes on to the start time.
        const bool toPrice = DBEdit39->isEnabled() && secondCurrency() >= 2
            && Personnel::AttendanceRules(DM_WORKERS->connection())
                       .employee(number)
                       ->salaryCurrency < 2;
        QWidget *next = toPrice ? static_cast<QWidget *>(DBEdit39) : wwDBDateTimePicker1;
        next->setFocus(Qt::TabFocusReason);
        if (toPrice)
            DBEdit39->selectAll();
    }
    return true;
}

// Does nothing until an employee has been typed and checked once, so the date can be filled in
// first without a complaint.
bool Twdawam::dateLeft()
{
    if (!days().isEditing())
        return true;
    // Before the employee has been left there is nothing to check the date against.
    if (!m_checked || DBEdit2->text().trimmed().isEmpty())
        return true;
    const QDate typedDate = pdate1->dateValue();
    // Compares with the last verdict even if it was a refusal, unlike accepted(). That is what
    // stops the same message from returning each time the date box is left.
    if (m_checked->date == typedDate
        && m_checked->number == Platform::typedWholeNumber(DBEdit2->text()))
        return true;
    return numberLeft(false);
}

// Keeps a changed price for the day's second currency and date, then recomputes the amounts.
// Returns false only when the typed price is unusable, after giving the keyboard back to the box.
bool Twdawam::priceLeft()
{
    Platform::Dataset &day = days();
    if (!day.isEditing() || !DBEdit39->isEnabled())
        return true;
    const QString typed = DBEdit39->text().trimmed();
    // An empty box passes only if no price was on show; clearing an existing price goes on to the
    // number check below.
    if (typed.isEmpty() && !(m_priceShown > 0))
        return true;
    bool read = false;
    const double price = Platform::typedNumber(typed, &read);
    // Written as !(price > 0) so that zero, negative values and a NaN are all refused.
    if (!read || !(price > 0)) {
        Platform::messages().showMessage(Personnel::AttendanceEntry::priceMessage());
        Platform::sendKeyboardBack(DBEdit39);
        return false;
    }
    const int second = secondCurrency();
    // A price equal to the one shown is not written again, so passing through the box stores
    // nothing new.
    if (second < 2 || qFuzzyCompare(price, m_priceShown))
        return true;
    Personnel::AttendanceEntry(*DM_WORKERS)
        .keepDayPrice(second, day.field(name("WD_DATE")).asDate(), price);
    // Must follow keepDayPrice(): the rules are given only the connection and the record, not the
    // typed price.
    recompute();
    // The new price becomes the one to compare with, so leaving the box again with the same value
    // stores nothing.
    m_priceShown = price;
    priceLabel->setText(text("سعر صرف العملة الثانية لهذا اليوم : ")
                        + QString::number(price, 'f', 4) + QLatin1Char(' ')
                        + Core::CurrencyName(second));
    return true;
}

// Applies the attendance rules to the record being edited. It does nothing without an employee
// number above zero, which is the normal state while a new day is being filled in.
void Twdawam::recompute()
{
    Platform::Dataset &day = days();
    if (!day.isEditing() || day.field(name("WD_NUM")).asLongLong() <= 0)
        return;
    // Only rule errors are held back, since an unfinished day breaks rules while it is typed. Any
    // other exception goes up to the caller's error reporting.
    try {
        Personnel::AttendanceRules(DM_WORKERS->connection())
            .applyRule(day, Personnel::AttendanceRules::Measure::Day);
    } catch (const Platform::RuleError &) {
        // What the day lacks is said when it is saved.
    }
    // The start or end time may just have changed, so the leave type row is decided anew, even
    // after a rule error.
    Panel4->setVisible(noWork(day));
}

// Saves in a fixed order: take over pending edits, require an employee, make sure of a matching
// acceptance, write the day, then return the form to its resting state. Each step that fails stops
// the rest.
void Twdawam::BsaveClick()
{
    if (!commitEdits())
        return;
    Platform::Dataset &day = days();
    // The date is taken from the box itself, so a date typed last reaches the record before
    // accepted() compares it. An invalid or empty date leaves the field as it was.
    const QDate typedDate = pdate1->dateValue();
    if (day.isEditing() && typedDate.isValid())
        day.field(name("WD_DATE")).setValue(typedDate);
    if (day.state() == Platform::DatasetState::Insert && day.field(name("WD_NUM")).asLongLong() <= 0) {
        Platform::messages().showMessage(text("يجب تسجيل رقم الموظف"));
        DBEdit2->setFocus();
        return;
    }
    // A day is written only for an employee the checks accepted on its date: one typed or
    // redated since is checked now, and nothing is written when they refuse him.
    if (day.isEditing() && !accepted() && !dayChecked(false))
        return;
    // If this throws, the lines below are skipped: the verdict and the editing state stay, and the
    // same day can be corrected and saved again.
    Personnel::AttendanceEntry(*DM_WORKERS).saveDay();
    m_checked.reset();
    run("BSave");
    dayShown();
    if (QAbstractButton *next = findButton(name("Bnew")))
        next->setFocus();
}

void Twdawam::BDelClick()
{
    Platform::Dataset &day = days();
    // A record still being inserted is not stored yet, so deleting it means cancelling it, without
    // asking for confirmation.
    if (day.state() == Platform::DatasetState::Insert) {
        BcancelClick();
        return;
    }
    if (day.isEmpty())
        return;
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        return;
    day.deleteRecord();
    run("BDel");
    dayShown();
}

// Prepares the printout of the current day. The currency named is the one the salary is paid in,
// not the second currency shown in the window, and an unknown employee prints as local.
Platform::Report Twdawam::dayReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name("frWDawam"));
    report.setDataset(name("frdawam"), &days());
    const Personnel::AttendanceRules rules(DM_WORKERS->connection());
    const auto employee = rules.employee(days().field(name("WD_NUM")).asLongLong());
    const int currency = employee ? employee->salaryCurrency : 1;
    // The template receives a 1 or 0 flag along with the name: currency 1 gives 0 and the local
    // text, currency 3 gives 1 and the foreign text followed by that currency's Cur_Short.
    report.setVariable(name("foreign"), currency > 1 ? 1 : 0);
    QString currencyName = text("عملة محلية");
    if (currency > 1) {
        currencyName = text("عملة أجنبية ") + QStringLiteral("  ")
            + DM_WORKERS->connection()
                  .scalar(name("SELECT Cur_Short FROM CurTypes WHERE Cur_Code = :c"),
                          {{name("c"), currency}})
                  .toString();
    }
    report.setVariable(name("curname"), currencyName);
    return report;
}

void Twdawam::BprintClick()
{
    // The preview window and the core data module are reached through global pointers; if either
    // is null, printing is skipped quietly.
    if (days().isEmpty() || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = dayReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
}

// Watches controls losing the focus while a day is edited and queues the step that belongs to the
// control. It never consumes the event itself; the result is left to the base class.
bool Twdawam::eventFilter(QObject *watched, QEvent *event)
{
    // Nothing is queued while the keyboard is being sent back to a box, since that focus change
    // would otherwise start the same check again.
    if (event->type() == QEvent::FocusOut && isVisible() && !isFocusGoingToAbandon()
        && !Platform::isSendingKeyboardBack() && days().isActive() && days().isEditing()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup list also takes the focus away, but the
        // person has not finished with the box.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (left && widget == DBEdit2) {
            // After the box has written what was typed; left forward by the keyboard, an
            // accepted employee takes it on as the day goes on.
            const bool moveOn = reason == Qt::TabFocusReason;
            // A filter runs before the control handles the event. The zero timer delays the step
            // until control returns to the event loop, when the box has done its own work.
            QTimer::singleShot(0, this, [this, moveOn] {
                Platform::runReportingErrors([this, moveOn] { numberLeft(moveOn); });
            });
        } else if (left && widget == DBEdit39) {
            QTimer::singleShot(0, this,
                               [this] { Platform::runReportingErrors([this] { priceLeft(); }); });
        } else if (left && widget == pdate1) {
            QTimer::singleShot(0, this,
                               [this] { Platform::runReportingErrors([this] { dateLeft(); }); });
        } else if (left && widget && m_recomputing.contains(widget)) {
            // Covers times, factors, the all-day overtime box and allowances. Number, price and
            // date have their own branches, as they need checks or storage before the amounts.
            QTimer::singleShot(0, this, [this] { Platform::runReportingErrors([this] { recompute(); }); });
        }
        // The allowance in the second currency closes the day's typing, and the buttons are
        // entered on Save: the keyboard goes on to it.
        const auto *next = qobject_cast<QPushButton *>(QApplication::focusWidget());
        // Applies when leaving the second allowance box, or when the focus has landed on a button
        // of this window. Buttons losing the focus are excluded, so moving between them is not
        // redirected to Save.
        if (widget && !qobject_cast<QPushButton *>(widget)
            && (widget->objectName() == name("DBEdit23") || (next && next->window() == this)))
            Platform::leaveToButton(widget, reason, findButton(name("Bsave")));
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Cancels an unfinished day without asking, then closes the window's tables. If that fails, the
// error is reported and the event ignored, so the window stays open.
void Twdawam::closeEvent(QCloseEvent *event)
{
    // Set only after a successful cleanup, so a failed close can be tried again while a repeated
    // close event does not close the tables twice.
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            if (days().isActive() && days().isEditing())
                days().cancel();
            Core::CloseTablesByName(*DM_WORKERS, windowTables(), true);
        });
        if (!done) {
            event->ignore();
            return;
        }
        m_closing = true;
        // Cleared here as well as on opening, so that the date last used does not outlive this
        // window.
        DM_WORKERS->LastAttendanceDate = QDate();
        if (wdawam == this)
            wdawam = nullptr;
    }
    Platform::FormWindow::closeEvent(event);
}
