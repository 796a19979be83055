/*
 * Shows an employee's present pay beside his calculated months and uncovered attendance days, then
 * applies new pay from a chosen day. numberLeft() is the entry: it loads the employee into the
 * members the later steps read, fills both lists and enables saving. Typing in the number box
 * closes the lists and disables saving until numberLeft() succeeds again. saveClick() checks
 * figures and date, asks, calls Payroll::changeSalary and runs numberLeft() once more. Box exits
 * reach their checks through eventFilter(), queued behind the focus change.
 */
#include "twratb_change.h"

#include "salarychange.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"
#include "platform/checkednumber.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typeddates.h"
#include "platform/typeddigits.h"
#include "platform/typednumber.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/sendkeyboardback.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The format pads to ten characters and the trim removes the padding: 1250.5 becomes "1250.50".
// The decimal sign is a point whatever the locale.
QString amountText(double amount)
{
    return QString::asprintf("%10.2f", amount).trimmed();
}

// The re-pricing date as typed, day first, with Latin or Arabic-Indic digits (the date reader);
// a year typed with two digits falls between 1950 and 2049. A null date for an empty box,
// nothing for a text that is no date.
std::optional<QDate> readDate(const QString &typed)
{
    const std::optional<QDate> date = Platform::readTypedDate(typed);
    // Unreadable text and an empty box pass through unchanged, because checkedDate() gives each
    // its own refusal.
    if (!date || date->isNull())
        return date;
    const QString digits = Platform::latinDigits(typed).trimmed();
    // Splits at a slash, backslash, point or hyphen; the hyphen stands last in the brackets so
    // that it is taken literally.
    const QStringList runs = digits.split(QRegularExpression(name("[/\\\\.-]")));
    // Text without separators has a short year when it is six digits long, as 150324. With
    // separators, 15/3/24 has one, but 2024/03/15 does not: its first run of four digits is the
    // year and the final 15 is the day.
    const bool twoDigitYear = runs.size() == 1 ? digits.size() == 6
                                               : runs.first().size() != 4 && runs.last().size() == 2;
    if (!twoDigitYear)
        return date;
    // Only the last two digits are kept, so the century the reader chose does not matter: 24 gives
    // 2024, 49 gives 2049 and 50 gives 1950.
    const int year = date->year() % 100;
    return QDate(year < 50 ? 2000 + year : 1900 + year, date->month(), date->day());
}

// The window's Yes/No question (No by default).
bool confirmed(const char *question)
{
    Platform::MessageService::Message message;
    message.text = text(question);
    message.title = text("تعديل الراتب");
    message.buttons = Platform::MessageService::Buttons::YesNo;
    message.icon = Platform::MessageService::Icon::Warning;
    message.defaultAnswer = Platform::MessageService::Answer::No;
    message.isQuestion = true;
    return Platform::messages().ask(message) == Platform::MessageService::Answer::Yes;
}

} // namespace

// Builds the boxes, lists and buttons and gives both datasets their SQL without opening them;
// numberLeft() does that. DM_WORKERS must exist before this window, since the datasets take its
// connection.
Twratb_change::Twratb_change(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_months(std::make_unique<Platform::Dataset>(&DM_WORKERS->connection()))
    , m_days(std::make_unique<Platform::Dataset>(&DM_WORKERS->connection()))
{
    setObjectName(name("wratb_change"));
    setWindowTitle(text("تعديل الراتب"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    EditNum = new QLineEdit(box);
    EditNum->setObjectName(name("EditNum"));
    Core::setNumberInput(EditNum, Core::NumberInput::Whole);
    EditNum->setToolTip(text("نقرتان للبحث"));
    WName = new QLabel(box);
    grid->addWidget(new QLabel(text("رقم الموظف"), box), 0, 0);
    grid->addWidget(EditNum, 0, 1);
    grid->addWidget(WName, 0, 2, 1, 3);
    OldSalary = new QLabel(box);
    OldDaily = new QLabel(box);
    OldType = new QLabel(box);
    OldSalary->setObjectName(name("OldSalary"));
    OldDaily->setObjectName(name("OldDaily"));
    OldType->setObjectName(name("OldType"));
    grid->addWidget(new QLabel(text("الراتب الحالي"), box), 1, 0);
    grid->addWidget(OldSalary, 1, 1);
    grid->addWidget(new QLabel(text("الأجر اليومي الحالي"), box), 1, 2);
    grid->addWidget(OldDaily, 1, 3);
    grid->addWidget(new QLabel(text("نوع الراتب الحالي"), box), 1, 4);
    grid->addWidget(OldType, 1, 5);
    NewSalary = new QLineEdit(box);
    NewDaily = new QLineEdit(box);
    for (QLineEdit *edit : {NewSalary, NewDaily})
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    NewType = new QComboBox(box);
    NewSalary->setObjectName(name("NewSalary"));
    NewDaily->setObjectName(name("NewDaily"));
    NewType->setObjectName(name("NewType"));
    // The order carries meaning: the index plus one is the salary type that is saved, so a new
    // entry may only go at the end.
    NewType->addItems({text("شهري"), text("يومي"), text("ساعة/قطعة")});
    grid->addWidget(new QLabel(text("الراتب الجديد"), box), 2, 0);
    grid->addWidget(NewSalary, 2, 1);
    grid->addWidget(new QLabel(text("الأجر اليومي الجديد"), box), 2, 2);
    grid->addWidget(NewDaily, 2, 3);
    grid->addWidget(new QLabel(text("نوع الراتب الجديد"), box), 2, 4);
    grid->addWidget(NewType, 2, 5);
    FromDate = new QLineEdit(box);
    FromDate->setObjectName(name("FromDate"));
    grid->addWidget(new QLabel(text("تاريخ بدء التعديل"), box), 3, 0);
    grid->addWidget(FromDate, 3, 1);
    layout->addWidget(box);

    auto *lists = new QHBoxLayout;
    auto *monthsBox = new QGroupBox(text("شهور تم إحتساب الراتب لها"), this);
    auto *monthsLayout = new QVBoxLayout(monthsBox);
    QEmpRatbGrid = new Platform::DataGrid(monthsBox);
    QEmpRatbGrid->horizontalHeader()->setMinimumSectionSize(24);
    QEmpRatbGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    monthsLayout->addWidget(QEmpRatbGrid);
    auto *daysBox = new QGroupBox(text("الدوام الغير محتسب له راتب"), this);
    auto *daysLayout = new QVBoxLayout(daysBox);
    QUnCalcDawamGrid = new Platform::DataGrid(daysBox);
    QUnCalcDawamGrid->horizontalHeader()->setMinimumSectionSize(24);
    QUnCalcDawamGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    daysLayout->addWidget(QUnCalcDawamGrid);
    lists->addWidget(monthsBox, 2);
    lists->addWidget(daysBox, 3);
    layout->addLayout(lists, 1);

    QPushButton *save = addButton("BSave", "حفظ");
    QPushButton *cancel = addButton("BCancel", "إلغاء");
    QPushButton *closeButton = addButton("BClose", "إغلاق");
    // Saving stays off until numberLeft() has found at least one day to re-price.
    save->setEnabled(false);
    layout->addLayout(buttonLines({save, cancel, closeButton}));
    connect(save, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { saveClick(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { cancelClick(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Takes the date from the dataset's current row, not from the clicked index. The check covers
    // a list that is closed or has no rows.
    connect(QUnCalcDawamGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_days->isActive() && !m_days->isEmpty())
            FromDate->setText(m_days->field(name("WD_DATE")).asDate().toString(name("dd/MM/yyyy")));
    });
    // textEdited comes from the user's typing and not from setText(), so a number written by the
    // employee search does not pass through here.
    connect(EditNum, &QLineEdit::textEdited, this, [this] { closeGrids(); });
    for (QWidget *watched : {static_cast<QWidget *>(EditNum), static_cast<QWidget *>(NewDaily),
                             static_cast<QWidget *>(FromDate)})
        watched->installEventFilter(this);

    // The newest month comes first.
    m_months->setSql(name("SELECT WR_MON, WR_YEAR, WR_RATBDAY, WR_PAYAM FROM WRATB where "
                          "wr_num = :p0 order by WR_YEAR desc, WR_MON desc"));
    // p9 switches the date limit off: with 9 the second condition holds for each row, with another
    // value only days after p1 remain. The ascending order lets numberLeft() take the first row as
    // the earliest day.
    m_days->setSql(name("SELECT WD_DATE, WD_RATBDY, WD_BASAM, WD_OTAM, WD_TOTAM FROM WDAWAM "
                        "where (wd_num = :p0) and ((wd_date > :p1) or (:p9 = 9)) "
                        "order by wd_date"));
    resize(900, 600);
    Core::MyOnFormCreate(this);
}

Twratb_change::~Twratb_change() = default;

// Takes the lists off the grids before closing their datasets, so that no grid is left showing a
// closed one. The employee values held in the members stay as they were.
void Twratb_change::closeGrids()
{
    QEmpRatbGrid->setDataset(nullptr);
    QUnCalcDawamGrid->setDataset(nullptr);
    m_months->close();
    m_days->close();
    findButton(name("BSave"))->setEnabled(false);
}

// Loads the employee whose number is in the box; saveClick() also calls it to show the window
// afresh after a change. True means that there are days to re-price and saving is enabled.
bool Twratb_change::numberLeft()
{
    // Closing first means that a refused number leaves neither the previous employee's lists nor
    // an enabled save button behind.
    closeGrids();
    // When the search ends without a pick the box is still empty, and the next check sends the
    // keyboard back to it.
    if (EditNum->text().trimmed().isEmpty() && TWorkrSrchF::pick(2, this))
        EditNum->setText(QString::number(DM_WORKERS->PickedWorkerNo));
    if (EditNum->text().trimmed().isEmpty()) {
        Platform::sendKeyboardBack(EditNum);
        return false;
    }
    Platform::Dataset &employee = DM_WORKERS->TWORKER;
    if (!employee.isActive())
        employee.open();
    const qint64 number = Platform::typedWholeNumber(EditNum->text());
    // The locate moves the shared TWORKER dataset to the employee; the fields below are read from
    // that row.
    if (!employee.locate(name("W_num"), number)) {
        Platform::messages().showMessage(text("رقم الموطف غير مسجل"));
        Platform::sendKeyboardBack(EditNum);
        return false;
    }
    // Set only once the employee is found. Until then it is 0, and eventFilter() does not check
    // the date.
    m_number = number;
    WName->setText(employee.field(name("W_NAME")).asString());
    m_salary = employee.field(name("w_salary")).asFloat();
    m_daily = employee.field(name("W_RATBDY")).asFloat();
    m_type = employee.field(name("W_RATBTP")).asInt();
    OldSalary->setText(amountText(m_salary));
    OldDaily->setText(amountText(m_daily));
    // A type outside 1 to 3 has no name to show and leaves the label blank; the range test also
    // guards the array index.
    OldType->setText(m_type >= 1 && m_type <= 3 ? DM_WORKERS->RatbTypeNames[size_t(m_type)]
                                                : QString());
    NewSalary->setText(amountText(m_salary));
    NewDaily->setText(amountText(m_daily));
    // The clamp keeps the index within the three entries: type 2 gives index 1, type 0 gives index
    // 0 and type 7 gives index 2.
    NewType->setCurrentIndex(std::clamp(m_type, 1, 3) - 1);

    m_months->setParam(name("p0"), number);
    m_months->open();
    QEmpRatbGrid->setDataset(m_months.get());
    QEmpRatbGrid->setColumns({name("WR_MON"), name("WR_YEAR"), name("WR_RATBDAY"), name("WR_PAYAM")});
    QEmpRatbGrid->setColumnTitle(name("WR_MON"), text("شهر"));
    QEmpRatbGrid->setColumnTitle(name("WR_YEAR"), text("سنة"));
    QEmpRatbGrid->setColumnTitle(name("WR_RATBDAY"), text("أجر يومي"));
    QEmpRatbGrid->setColumnTitle(name("WR_PAYAM"), text("راتب شهري محتسب"));
    for (const char *column : {"WR_MON", "WR_YEAR"})
        QEmpRatbGrid->setColumnWidth(name(column), 55);
    for (const char *column : {"WR_RATBDAY", "WR_PAYAM"})
        QEmpRatbGrid->setColumnWidth(name(column), 100);
    QEmpRatbGrid->setReadOnly(true);

    const bool hasRows = !m_months->isEmpty();
    m_lastCalculated = Payroll::lastCalculatedDate(*DM_WORKERS, number);
    m_days->setParam(name("p0"), number);
    // Without a calculated month p9 is 9 and each attendance day is listed, the 1900 date being
    // only a filler. With one, p9 is 0 and a last calculated day of 31/03/2024 lists the days from
    // 01/04/2024 on.
    m_days->setParam(name("p1"), hasRows ? m_lastCalculated : QDate(1900, 1, 1));
    m_days->setParam(name("p9"), hasRows ? 0 : 9);
    m_days->open();
    QUnCalcDawamGrid->setDataset(m_days.get());
    QUnCalcDawamGrid->setColumns({name("WD_DATE"), name("WD_BASAM"), name("WD_OTAM"),
                                  name("WD_RATBDY"), name("WD_TOTAM")});
    const struct { const char *field; const char *title; } titles[] = {
        {"WD_DATE", "تاريخ"}, {"WD_BASAM", "مبلغ اساسي"}, {"WD_OTAM", "مبلغ إضافي"},
        {"WD_RATBDY", "راتب يومي"}, {"WD_TOTAM", "مبلغ اليوم"}};
    for (const auto &title : titles) {
        QUnCalcDawamGrid->setColumnTitle(name(title.field), text(title.title));
        QUnCalcDawamGrid->setColumnWidth(name(title.field), 90);
    }
    QUnCalcDawamGrid->setReadOnly(true);
    // The first day no salary has covered, also when he has no day to re-price yet: the day
    // the date check takes.
    if (hasRows && m_lastCalculated.isValid())
        FromDate->setText(m_lastCalculated.addDays(1).toString(name("dd/MM/yyyy")));
    // The pay figures and the list of months stay visible here, but saving remains disabled and
    // the keyboard returns to the number.
    if (m_days->isEmpty()) {
        Platform::messages().showMessage(text("لا يوجد دوام للموظف غير محتسب له الراتب الشهري"));
        Platform::sendKeyboardBack(EditNum);
        return false;
    }
    m_days->first();
    // The earliest uncovered attendance day replaces the date proposed above. With 31/03/2024
    // calculated last and attendance starting on 03/04/2024, the box goes from 01/04/2024 to
    // 03/04/2024.
    FromDate->setText(m_days->field(name("WD_DATE")).asDate().toString(name("dd/MM/yyyy")));
    findButton(name("BSave"))->setEnabled(true);
    return true;
}

// Tests in turn for unreadable text, an empty box and a day already covered. With 31/03/2024 as
// the last calculated day, 31/03/2024 is refused and 01/04/2024 accepted; when that day is not
// valid there is no lower limit.
std::optional<QDate> Twratb_change::checkedDate()
{
    const QString typed = FromDate->text();
    const std::optional<QDate> date = readDate(typed);
    QString refusal;
    if (!date)
        refusal = Platform::typedDateRefusal(typed);
    else if (date->isNull())
        refusal = text("يجب تسجيل التاريخ");
    else if (m_lastCalculated.isValid() && *date <= m_lastCalculated)
        refusal = text("التاريخ أقل من اول تاريخ غير محتسب");
    if (refusal.isEmpty())
        return date;
    // A save clicked from the box refuses it while the box's exit, queued as the keyboard left
    // it for the button, is still to run: one refusal is shown.
    if (m_refusingDate)
        return std::nullopt;
    // The flag is set while the message is open, so a queued exit that runs meanwhile returns
    // without a second message. The rollback clears it on each way out, an exception included.
    const QScopedValueRollback refusing(m_refusingDate, true);
    Platform::messages().showMessage(refusal);
    Platform::sendKeyboardBack(FromDate);
    return std::nullopt;
}

bool Twratb_change::dateLeft()
{
    return checkedDate().has_value();
}

// Nothing is written until the figures, the date and the question have all passed; a refusal at
// any of these leaves the typed values in place.
void Twratb_change::saveClick()
{
    // A figure that is no number is refused with its reason, before the question, never read
    // as 0 (which the change would then refuse as a missing salary).
    Payroll::SalaryChange change;
    // Each box is paired with the address of the field it fills, so one loop reads both figures
    // and still knows which box to return to.
    for (auto [box, figure] : {std::pair{NewSalary, &change.monthlySalary},
                               std::pair{NewDaily, &change.dailyWage}}) {
        try {
            *figure = Platform::checkedTypedNumber(box->text());
        } catch (const Platform::RuleError &) {
            // The faulty text is selected for retyping, and the rethrown error goes to
            // runReportingErrors() in the button's handler.
            box->setFocus();
            box->selectAll();
            throw;
        }
    }
    // Saved from the date box (F8), the date has not been left: it is checked here, before the
    // question, the keyboard kept in it when refused.
    const std::optional<QDate> from = checkedDate();
    if (!from)
        return;
    if (!confirmed("هل تريد حفظ هذا التعديل ؟؟"))
        return;
    // The number comes from the last employee loaded and not from the text in EditNum.
    change.number = m_number;
    change.salaryType = NewType->currentIndex() + 1;
    change.from = *from;
    // An exception here skips the message and the reload below, so the typed values stay in the
    // boxes.
    Payroll::changeSalary(*DM_WORKERS, change);
    Platform::messages().showMessage(text("تم التعديل..."));
    // Runs the number's exit again to rebuild the lists and the proposed date. When no day is left
    // to re-price it says so and leaves saving disabled.
    numberLeft();
    EditNum->setFocus();
}

void Twratb_change::cancelClick()
{
    if (!confirmed("هل تريد إلغاء هذا التعديل؟؟"))
        return;
    // Restores the boxes from the values numberLeft() read, with the same clamp for the type. The
    // database, the date box and the lists are not touched.
    NewSalary->setText(amountText(m_salary));
    NewDaily->setText(amountText(m_daily));
    NewType->setCurrentIndex(std::clamp(m_type, 1, 3) - 1);
}

// Handles the exits of the three boxes the constructor registered and the double click on the
// number. Exits are passed on to the base class, while the double click ends here.
bool Twratb_change::eventFilter(QObject *watched, QEvent *event)
{
    // The keyboard sent back to a refused box leaves no other box: its exit does not run.
    if (event->type() == QEvent::FocusOut && isVisible() && !Platform::isSendingKeyboardBack()
        && !isFocusGoingToAbandon()) {
        // Switching to another window or opening a popup also takes the focus away, but the user
        // has not left the box, so no check runs.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The zero timer lets the focus change finish first. A check run inside the event
            // could send the keyboard back and then have the pending change take it away again.
            if (watched == EditNum)
                QTimer::singleShot(0, this, [this] { Platform::runReportingErrors([this] { numberLeft(); }); });
            else if (watched == FromDate && m_number > 0)
                QTimer::singleShot(0, this, [this] {
                    // Back in the box by then (a save refused it): it was not left.
                    if (!FromDate->hasFocus())
                        Platform::runReportingErrors([this] { dateLeft(); });
                });
            else if (watched == NewDaily && m_type == 1
                     && Platform::typedNumber(NewDaily->text())
                            > Platform::typedNumber(NewSalary->text())) {
                // Reached for an employee loaded with type 1 when the daily wage exceeds the
                // monthly salary: 500 against 300 is refused, while equal figures pass. The
                // message waits for the focus change to end, as above.
                QTimer::singleShot(0, this, [this] {
                    Platform::messages().showMessage(
                        text("لا يجوز أن يكون الراتب اليومي أكبر من الراتب الشهري"));
                    NewSalary->setFocus();
                });
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == EditNum) {
        // The search only writes the number into the box; the employee is loaded when the box is
        // left.
        if (TWorkrSrchF::pick(2, this))
            EditNum->setText(QString::number(DM_WORKERS->PickedWorkerNo));
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
