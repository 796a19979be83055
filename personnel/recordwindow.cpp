/*
 * Builds and runs the windows for an employee's administrative records from a description: each of
 * the seven classes at the end hands a Design to the shared base, which creates the inputs,
 * buttons and table access from it. Edits live in the dataset of the personnel data module, found
 * by the record's kind. As focus leaves an input, eventFilter queues the matching check, which may
 * cancel the edit or send the keyboard back. Saving and closing go through
 * saveRecordWithSalaryCheck, so the month's salary is considered first. DM_WORKERS must exist
 * before a window is constructed.
 */
#include "recordwindow.h"

#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/datatimeedit.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/sendkeyboardback.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// For the Arabic captions and messages, whose bytes are UTF-8; name() below is for plain Latin
// identifiers such as columns and object names.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

using Kind = Personnel::RecordRules::Kind;
using Input = PersonnelRecordWindow::Input;

bool byMonth(Kind kind)
{
    return kind == Kind::Punishment || kind == Kind::Reward;
}

} // namespace

// Lays out one grid row per column of the design, in its order, and binds each input to the
// dataset. The object names are more than labels: the focus rules and setAmountInputs look inputs
// up by them, so renaming one in a design silently switches its rule off.
PersonnelRecordWindow::PersonnelRecordWindow(const Design &design, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_design(design)
{
    setObjectName(name(design.objectName));
    setWindowTitle(text(design.caption));
    // table() reads m_design.kind, so the design has to be stored in the initialiser list before
    // this point.
    Platform::Dataset &rows = table();
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGroupBox(this);
    auto *grid = new QGridLayout(fields);
    layout->addWidget(fields, 1);
    int row = 0;
    for (const Column &column : std::as_const(m_design.fields)) {
        QWidget *control = nullptr;
        switch (column.input) {
        case Input::Date: {
            auto *picker = new Platform::DataDatePicker(fields);
            picker->setDataField(&rows, name(column.field));
            control = picker;
            break;
        }
        case Input::Time: {
            auto *time = new Platform::DataTimeEdit(fields);
            time->setDataField(&rows, name(column.field));
            control = time;
            break;
        }
        case Input::Memo: {
            auto *memo = new Platform::DataMemo(fields);
            memo->setDataField(&rows, name(column.field));
            memo->setMaximumHeight(80);
            control = memo;
            break;
        }
        case Input::Shown: {
            auto *label = new Platform::DataLabel(fields);
            label->setDataField(&rows, name(column.field));
            control = label;
            break;
        }
        case Input::Choice: {
            auto *list = new Platform::DataComboBox(fields);
            list->setItems(column.choices);
            list->setDataField(&rows, name(column.field));
            control = list;
            break;
        }
        default: {
            auto *edit = new Platform::DataEdit(fields);
            edit->setDataField(&rows, name(column.field));
            // Whole and Amount differ from plain text just in the characters accepted; all three
            // share the same edit control.
            if (column.input == Input::Whole)
                Core::setNumberInput(edit, Core::NumberInput::Whole);
            else if (column.input == Input::Amount)
                Core::setNumberInput(edit, Core::NumberInput::Decimal);
            control = edit;
            break;
        }
        }
        control->setObjectName(name(column.objectName));
        grid->addWidget(new QLabel(text(column.caption), fields), row, 0);
        grid->addWidget(control, row, 1);
        // Keys are lower-cased here and in control(), so lookups do not depend on letter case.
        m_controls.insert(name(column.objectName).toLower(), control);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    if (auto *number = qobject_cast<Platform::DataEdit *>(control("DBEdit1"))) {
        number->setMaxLength(8);
        Core::setNumberInput(number, Core::NumberInput::Whole);
        // Return on an empty number of a new record opens the employee search. The picked number
        // goes into the field rather than the edit, so the dataset holds it at once.
        connect(number, &QLineEdit::returnPressed, this, [this, number] {
            if (number->text().trimmed().isEmpty()
                && table().state() == Platform::DatasetState::Insert && TWorkrSrchF::pick(0, this))
                table().field(name("num")).setValue(DM_WORKERS->PickedWorkerNo);
        });
    }

    QList<QPushButton *> buttons;
    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد F6"}, {"BEdit", "تعديل F7"}, {"BSave", "حفظ F8"}, {"BCancel", "تجاهل"},
        {"BDel", "حذف Del"}, {"BFirst", "الأول"}, {"BPrior", "السابق"}, {"BNext", "التالي"},
        {"BLast", "الأخير"}, {"BPrint", "طباعة F10"}, {"BFind", "بحث F9"}, {"BClose", "خروج Esc"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));
    // Wraps a click handler so that an exception, such as a RuleError from a post, is reported to
    // the user instead of escaping through Qt's signal delivery.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("BNew", [this] { BNewClick(); });
    on("BEdit", [this] { BEditClick(); });
    on("BSave", [this] { BSaveClick(); });
    on("BCancel", [this] { run("BCancel"); });
    on("BDel", [this] { BDelClick(); });
    on("BPrint", [this] { BPrintClick(); });
    Core::ConnectNavigationButtons(*this, rows);
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    // Another row can belong to an employee with another currency, so the choice of the open
    // amount input is made again.
    connect(&rows, &Platform::Dataset::currentRowChanged, this, [this] { setAmountInputs(); });
    // Eight fields or more add 20 pixels: the punishment window with 8 is 440 high, the reward
    // window with 7 is 420.
    resize(720, 420 + 20 * int(m_design.fields.size() > 7));
    Core::MyOnFormCreate(this);
}

PersonnelRecordWindow::~PersonnelRecordWindow() = default;

// Looked up on every call instead of being kept, so no pointer to the dataset is held by the
// window.
Platform::Dataset &PersonnelRecordWindow::table() const
{
    return *DM_WORKERS->findDataset(Personnel::RecordRules::datasetName(m_design.kind));
}

// Returns null for a name the design does not have, which callers must expect, as the seven
// windows have different inputs.
QWidget *PersonnelRecordWindow::control(const char *objectName) const
{
    return m_controls.value(name(objectName).toLower());
}

// A month record has no date input, so its year input stands in for one.
QWidget *PersonnelRecordWindow::dateControl() const
{
    return byMonth(m_design.kind) ? control("DBEdit6") : control("pdate1");
}

// The common path for button actions. An action can start or end an edit, so the amount inputs are
// set again after it.
void PersonnelRecordWindow::run(const char *action)
{
    Core::FormButtonAction(table(), *this, name(action));
    setAmountInputs();
}

void PersonnelRecordWindow::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the tables are opened, so a failed opening is reported once and not tried again
    // at each later show. Hiding and showing the window does not reopen them either.
    m_shown = true;
    Platform::runReportingErrors([this] {
        // The tables come first, because the action that follows works on the dataset.
        Core::OpenTablesByName(*DM_WORKERS, m_design.tables);
        run("Show");
    });
}

void PersonnelRecordWindow::BNewClick()
{
    run("BNew");
    // Both buttons are enabled explicitly, so that a new record can be saved or dropped whatever
    // state the action left them in.
    findButton(name("BCancel"))->setEnabled(true);
    findButton(name("BSave"))->setEnabled(true);
    if (QWidget *number = control("DBEdit1"))
        number->setFocus();
}

// Does nothing on an empty table, where there is no row to edit.
void PersonnelRecordWindow::BEditClick()
{
    if (table().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, name("BEdit"));
    setAmountInputs();
    // The keyboard starts at the month or the date, past the employee number, which normally stays
    // the same in an edit.
    if (QWidget *focus = byMonth(m_design.kind) ? control("DBEdit4") : control("pdate1"))
        focus->setFocus();
}

void PersonnelRecordWindow::BSaveClick()
{
    // The input that has the focus may hold text not yet in the dataset; if it cannot be taken
    // over, nothing is saved.
    if (!commitEdits())
        return;
    // The result is not needed: whether the record was saved or refused, its edit has ended and
    // the buttons are refreshed the same way. If the post throws, the line below is skipped and
    // the record stays in edit.
    Personnel::saveRecordWithSalaryCheck(*DM_WORKERS, m_design.kind);
    run("BSave");
    if (QAbstractButton *add = findButton(name("BNew")); add && add->isEnabled())
        add->setFocus();
}

// Three cases: a new record is merely cancelled, an empty table is ignored, and a stored row is
// deleted after a question that has No as its preset answer.
void PersonnelRecordWindow::BDelClick()
{
    Platform::Dataset &rows = table();
    if (rows.state() == Platform::DatasetState::Insert) {
        run("BCancel");
        return;
    }
    if (rows.isEmpty())
        return;
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف"),
                                       Platform::MessageService::Answer::No,
                                       Platform::MessageService::Icon::Stop))
        return;
    // Unsaved changes are dropped first, so the delete works on the stored row and not on one in
    // edit.
    if (rows.isEditing())
        rows.cancel();
    // A refusal is thrown, for example for a posted month, and then the button action below does
    // not run.
    rows.deleteRecord();
    run("BDel");
}

// Links the dataset to the template under the name it expects. Punishments and rewards also need
// variables that tell the template which amounts to show; dated kinds get none.
Platform::Report PersonnelRecordWindow::recordReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name(m_design.reportTemplate));
    Platform::Dataset &rows = table();
    report.setDataset(name(m_design.reportLink), &rows);
    if (byMonth(m_design.kind)) {
        // A currency code above 1 is foreign, the same limit that setAmountInputs and RecordRules
        // use.
        const int currency = rows.field(name("cur")).asInt();
        report.setVariable(name("foreign"), currency > 1 ? 1 : 0);
        // A reward is always an amount, so it counts as 1; a punishment does so just when its kind
        // is the deduction, as its details are otherwise words.
        report.setVariable(name("deduction"),
                           m_design.kind == Kind::Reward
                                   || rows.field(name("type")).asString()
                                          == Personnel::RecordRules::deduction()
                               ? 1
                               : 0);
        report.setVariable(name("curname"),
                           currency > 1 ? text("عملة أجنبية ") + QStringLiteral("  ")
                                              + rows.field(name("cur_char")).asString()
                                        : text("عملة محلية"));
    }
    return report;
}

void PersonnelRecordWindow::BPrintClick()
{
    // Printing needs a row, the preview form and the options table of Dm1F; without one of them
    // the click does nothing.
    if (table().isEmpty() || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = recordReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
}

// Completes and checks the employee number. True means nothing stands against going on, including
// when there is nothing to check. An empty number gets the keyboard back, while an employee
// refused by isactive_worker cancels the whole edit.
bool PersonnelRecordWindow::numberLeft()
{
    Platform::Dataset &rows = table();
    auto *number = qobject_cast<Platform::DataEdit *>(control("DBEdit1"));
    // A read-only number cannot have been changed by the user, so it is not checked again.
    if (!rows.isEditing() || !number || number->isReadOnly())
        return true;
    QString typed = number->text().trimmed();
    if (typed.isEmpty() && m_design.searchOnEmptyNumber && TWorkrSrchF::pick(0, this))
        typed = QString::number(DM_WORKERS->PickedWorkerNo);
    if (typed.isEmpty()) {
        Platform::messages().showMessage(Personnel::RecordRules::missingEmployeeMessage());
        Platform::sendKeyboardBack(control("DBEdit1"));
        return false;
    }
    // The search result is not in the field yet, so it differs and is written here. An unchanged
    // number is not written again, which avoids a needless field change.
    if (rows.field(name("num")).asString() != typed)
        rows.field(name("num")).setValue(Platform::typedWholeNumber(typed));
    if (!DM_WORKERS->isactive_worker(typed)) {
        run("BCancel");
        return false;
    }
    // The new employee may be paid in another currency.
    setAmountInputs();
    return true;
}

// Shows the warning and sends the keyboard back to the number, but keeps the edit, so the user may
// still save. Callers with a date pass 0 for year and month; yearLeft passes an empty date.
bool PersonnelRecordWindow::reportDuplicate(const QDate &date, int year, int month)
{
    Platform::Dataset &rows = table();
    const bool adding = rows.state() == Platform::DatasetState::Insert;
    // A new record or an empty table has no key of its own, and 0 then stands for no record to
    // leave out.
    const qint64 own = adding || rows.isEmpty() ? 0 : rows.currentKey();
    if (!Personnel::RecordRules(DM_WORKERS->connection())
             .duplicate(m_design.kind, rows.field(name("num")).asLongLong(), date, own, year,
                        month))
        return false;
    Platform::MessageService::Message box;
    box.text = Personnel::RecordRules::duplicateMessage();
    box.title = text("تنبيه");
    box.buttons = Platform::MessageService::Buttons::Ok;
    box.icon = Platform::MessageService::Icon::Stop;
    Platform::messages().ask(box);
    Platform::sendKeyboardBack(control("DBEdit1"));
    return true;
}

bool PersonnelRecordWindow::dateLeft()
{
    Platform::Dataset &rows = table();
    // Designs with duplicateAlways are checked while merely browsing too; the other windows just
    // while editing.
    if (!rows.isEditing() && !m_design.duplicateAlways)
        return true;
    const QDate date = rows.field(Personnel::RecordRules::dateColumn(m_design.kind)).asDate();
    const QString number = rows.field(name("num")).asString();
    // An incomplete record is let through here; checkPost demands both values when it is saved.
    if (!date.isValid() || number.isEmpty())
        return true;
    // Tested just in an edit, because a refusal cancels, and in browsing there is nothing to
    // cancel.
    if (rows.isEditing() && !DM_WORKERS->check_taeen(number, date)) {
        run("BCancel");
        return false;
    }
    if (reportDuplicate(date, 0, 0))
        return false;
    return true;
}

// Checks the month alone, since the year comes after it in the window; the tests that need both
// wait for yearLeft.
bool PersonnelRecordWindow::monthLeft()
{
    Platform::Dataset &rows = table();
    if (!rows.isEditing())
        return true;
    const int month = rows.field(name("pmonth")).asInt();
    if (month >= 1 && month <= 12)
        return true;
    Platform::messages().showMessage(Personnel::RecordRules::invalidValueMessage());
    Platform::sendKeyboardBack(control("DBEdit4"));
    return false;
}

// The last of the key inputs of a month record, so the tests needing number, month and year
// together are made here, in this order: range, employee's date, duplicate.
bool PersonnelRecordWindow::yearLeft()
{
    Platform::Dataset &rows = table();
    if (!rows.isEditing())
        return true;
    const int year = rows.field(name("pyear")).asInt();
    const int month = rows.field(name("pmonth")).asInt();
    if (year < 1900 || year > 2500) {
        Platform::messages().showMessage(Personnel::RecordRules::invalidValueMessage());
        Platform::sendKeyboardBack(control("DBEdit6"));
        return false;
    }
    // No second message: monthLeft shows one when the month input is left. Stopping is still
    // necessary, because the date below needs a valid month.
    if (month < 1 || month > 12)
        return false;
    // The first day represents the month, so for March 2024 the employee is checked against 1
    // March.
    if (!DM_WORKERS->check_taeen(rows.field(name("num")).asString(), QDate(year, month, 1))) {
        run("BCancel");
        return false;
    }
    // A second record of the month is reported, not refused: its amount inputs are still set
    // by the employee's currency so that it can be typed and saved.
    const bool duplicate = reportDuplicate(QDate(), year, month);
    setAmountInputs();
    return !duplicate;
}

bool PersonnelRecordWindow::timeBackLeft()
{
    Platform::Dataset &rows = table();
    if (!rows.isEditing())
        return true;
    const QTime out = rows.field(name("bgntime")).asTime();
    const QTime back = rows.field(name("endtime")).asTime();
    // Equal times pass, and RecordRules::duration makes 00:00 of them. With a way out at 14:00, a
    // return at 13:30 is refused. A missing time is not an error here.
    if (!out.isValid() || !back.isValid() || back >= out)
        return true;
    Platform::messages().showMessage(text("يجب أن يكون وقت الرجوع أكبر من بدايته !!"));
    Platform::sendKeyboardBack(control("pdate3"));
    return false;
}

bool PersonnelRecordWindow::courseEndLeft()
{
    Platform::Dataset &rows = table();
    if (!rows.isEditing())
        return true;
    const QDate start = rows.field(name("bgndate")).asDate();
    const QDate end = rows.field(name("enddate")).asDate();
    // A course that begins and ends on the same day passes, and so does one with either date still
    // empty.
    if (!start.isValid() || !end.isValid() || end >= start)
        return true;
    Platform::messages().showMessage(text("يجب أن يكون تاريخ إنتهاء الدورة أكبر من بدايتها !!"));
    Platform::sendKeyboardBack(control("pdate3"));
    return false;
}

// Changing to or from the deduction changes whether the details are an amount, and with it which
// input is open.
void PersonnelRecordWindow::kindLeft()
{
    setAmountInputs();
}

// Opens exactly one of the two amount inputs, the one in the employee's salary currency, and locks
// the other. This must agree with RecordRules::convertAmount, which accepts an amount from that
// same field and fills the twin. It depends on kind, employee and edit state, so it is called
// after a change to any of them.
void PersonnelRecordWindow::setAmountInputs()
{
    if (!byMonth(m_design.kind))
        return;
    Platform::Dataset &rows = table();
    const bool punishment = m_design.kind == Kind::Punishment;
    // The numbering is reversed between the two windows: DBEdit2 is the local amount of a
    // punishment but the foreign amount of a reward.
    auto *local = qobject_cast<Platform::DataEdit *>(control(punishment ? "DBEdit2" : "DBEdit3"));
    auto *foreign = qobject_cast<Platform::DataEdit *>(control(punishment ? "DBEdit3" : "DBEdit2"));
    if (!local || !foreign)
        return;
    // Outside an edit the inputs are left as the form's own edit mode has set them.
    if (!rows.isActive() || !rows.isEditing())
        return;
    // Stays false for punishments that are no deduction: their words go into the local details,
    // and the foreign input is locked.
    bool foreignTyped = false;
    if (!punishment || rows.field(name("type")).asString() == Personnel::RecordRules::deduction()) {
        const QVariant currency = DM_WORKERS->connection().scalar(
            name("SELECT w_curcode FROM WORKER WHERE W_NUM = :n"),
            {{name("n"), rows.field(name("num")).asLongLong()}});
        // An unknown employee or a code of 0 or 1 opens the local input.
        foreignTyped = currency.isValid() && currency.toInt() > 1;
    }
    local->setReadOnly(foreignTyped);
    foreign->setReadOnly(!foreignTyped);
}

// Turns leaving an input into the check that belongs to it. The event itself is passed on
// untouched, and the check's result is not used, because the checks move the keyboard or cancel by
// themselves.
bool PersonnelRecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While the keyboard is being sent back, the input losing it must not start its own check, or
    // two messages could chase each other. Leaving for a control that abandons the edit is not
    // checked either, so the user can get out of a bad value.
    if (event->type() == QEvent::FocusOut && isVisible() && !Platform::isSendingKeyboardBack()
        && !isFocusGoingToAbandon() && table().isActive()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        auto *widget = qobject_cast<QWidget *>(watched);
        // Switching to another program or opening a popup takes the focus without the user having
        // finished the input.
        if (widget && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            std::function<void()> rule;
            const bool editing = table().isEditing();
            // The kind is tested together with the name because names repeat with other meanings:
            // DBEdit6 is the year of a reward but the place of a course. pdate1 and DBComboBox1
            // are not tied to an edit here, since dateLeft and setAmountInputs decide that
            // themselves.
            if (widget == control("DBEdit1") && editing)
                rule = [this] { numberLeft(); };
            else if (byMonth(m_design.kind) && widget == control("DBEdit4") && editing)
                rule = [this] { monthLeft(); };
            else if (byMonth(m_design.kind) && widget == control("DBEdit6") && editing)
                rule = [this] { yearLeft(); };
            else if (!byMonth(m_design.kind) && widget == control("pdate1"))
                rule = [this] { dateLeft(); };
            else if (m_design.kind == Kind::Permission && widget == control("pdate3") && editing)
                rule = [this] { timeBackLeft(); };
            else if (m_design.kind == Kind::Training && widget == control("pdate3") && editing)
                rule = [this] { courseEndLeft(); };
            else if (m_design.kind == Kind::Punishment && widget == control("DBComboBox1"))
                rule = [this] { kindLeft(); };
            // Deferred to the event loop, so that message boxes and focus moves happen after Qt
            // has finished the current focus change. With this window as context, the call is
            // dropped if the window is destroyed first. The rules test the edit state again, as it
            // may have changed by then.
            if (rule)
                QTimer::singleShot(0, this, [rule] { Platform::runReportingErrors(rule); });
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Settles an open edit, closes the tables and then lets the window go. An error in any of these
// keeps the window open, with the message shown.
void PersonnelRecordWindow::closeEvent(QCloseEvent *event)
{
    // A second close event after a successful one skips the question and the closing of the
    // tables.
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            Platform::Dataset &rows = table();
            // A deduction or reward saves through its salary-month question, never a bare post.
            if (rows.isActive() && rows.isEditing()) {
                if (Core::AskSaveChanges())
                    BSaveClick();
                else
                    rows.cancel();
            }
            // Comes after the save, which still needs its dataset and the employee table open.
            Core::CloseTablesByName(*DM_WORKERS, m_design.tables, true);
        });
        if (!done) {
            event->ignore();
            return;
        }
        // Set after success and not before, so a close that failed can be tried again in full.
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}

// ---------------------------------------------------------------- the seven windows

namespace {

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(text(item));
    return list;
}

} // namespace

// The details are plain text inputs because they hold either words or an amount. The second choice
// must equal RecordRules::deduction(), as the amount and salary rules compare the stored text with
// it.
TWpunsh::TWpunsh(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Punishment, "Wpunsh", "الجزاءات",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"DBEdit4", "pmonth", "الشهر", Input::Whole},
            {"DBEdit6", "pyear", "السنة", Input::Whole},
            {"DBComboBox1", "type", "نوع الجزاء", Input::Choice,
             texts({"لفت نظر", "خصم", "فصل مؤقت", "فصل نهائي", "إستقالة", "تقاعد"})},
            {"DBEdit2", "detail", "التفاصيل/ المبلغ بالعملة المحلية", Input::Text},
            {"DBEdit3", "detail2", "التفاصيل/ المبلغ بالعملة الأجنبية", Input::Text},
            {"DBMemo1", "note", "ملاحظات", Input::Memo}},
           "frWPunchment", "frTpunsh",
           {QStringLiteral("TWORKER"), QStringLiteral("TCurType"), QStringLiteral("Tpunsh")},
           true, false},
          parent)
{
}

// Both amounts take decimal input, since a reward is always a sum. DBEdit4 and DBEdit6 must remain
// month and year, the names under which eventFilter finds them.
TWmkafat::TWmkafat(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Reward, "Wmkafat", "المكافاّت",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"DBEdit4", "pmonth", "الشهر", Input::Whole},
            {"DBEdit6", "pyear", "السنة", Input::Whole},
            {"DBEdit3", "aMNT", "مبلغ المكافأة بالعملة المحلية", Input::Amount},
            {"DBEdit2", "AMNT2", "مبلغ المكافأة بالعملة الأجنبية", Input::Amount},
            {"DBMemo1", "note", "ملاحظات", Input::Memo}},
           "frWMokafat", "frTMAKAFAT",
           {QStringLiteral("TWORKER"), QStringLiteral("TCurType"), QStringLiteral("TMAKAFAT")},
           true, false},
          parent)
{
}

// pdate1 is the record's own date, used for the duplicate check; pdate2 and pdate3 are the
// course's start and end, compared by courseEndLeft when the end is left.
TWtrain::TWtrain(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Training, "Wtrain", "الدورات التدريبية",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"pdate1", "tdate", "التاريخ", Input::Date},
            {"DBEdit3", "subject", "موضوع الدورة", Input::Text},
            {"pdate2", "bgndate", "تاريخ البداية", Input::Date},
            {"pdate3", "enddate", "تاريخ النهاية", Input::Date},
            {"DBEdit6", "place", "مكان الدورة", Input::Text},
            {"DBMemo1", "note", "ملاحظات", Input::Memo}},
           "frWTrain", "frTtraining", {QStringLiteral("TWORKER"), QStringLiteral("Ttraining")},
           false, false},
          parent)
{
}

// Here pdate2 and pdate3 are times, not dates, and timeBackLeft sends the keyboard back to pdate3.
// The total time is a display field that the user cannot type into.
TWPermission::TWPermission(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Permission, "WPermission", "أذونات الخروج",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"pdate1", "pdate", "التاريخ", Input::Date},
            {"pdate2", "bgntime", "وقت الخروج", Input::Time},
            {"pdate3", "endtime", "وقت الرجوع", Input::Time},
            {"DBText1", "total_time", "الوقت الكلي", Input::Shown},
            {"DBMemo1", "detail", "تفاصيل", Input::Memo},
            {"DBMemo2", "note", "ملاحظات", Input::Memo}},
           "frWPermission", "frTpermission",
           {QStringLiteral("TWORKER"), QStringLiteral("Tpermission")}, true, true},
          parent)
{
}

// DBEdit4 is a description in this window; the month check does not touch it, because eventFilter
// ties that name to punishments and rewards.
TWassigments::TWassigments(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Assignment, "Wassigments", "المهمات",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"pdate1", "adate", "التاريخ", Input::Date},
            {"DBEdit3", "job", "نوع المهمة", Input::Text},
            {"DBEdit4", "type", "الوصف", Input::Text},
            {"pdate2", "bgntime", "وقت الخروج", Input::Time},
            {"pdate3", "endtime", "وقت الرجوع", Input::Time},
            {"DBText1", "total_time", "الوقت الكلي", Input::Shown},
            {"DBMemo1", "note", "ملاحظات", Input::Memo}},
           "frWAssignment", "frTassigments",
           {QStringLiteral("TWORKER"), QStringLiteral("Tassigments")}, true, false},
          parent)
{
}

// The years of experience accept whole numbers, and the edate column serves as the key date for
// the duplicate check.
TWexperince::TWexperince(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Experience, "Wexperince", "الخبرات",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"pdate1", "edate", "التاريخ", Input::Date},
            {"DBEdit3", "experience", "سنوات الخبرة", Input::Whole},
            {"DBEdit4", "desc11", "مجال الخبرة", Input::Text},
            {"DBMemo1", "note", "ملاحظات", Input::Memo}},
           "frWExperince", "frTexperince",
           {QStringLiteral("TWORKER"), QStringLiteral("Texperince")}, false, false},
          parent)
{
}

// DBComboBox1 is the degree here, so leaving it runs no kind rule. The graduation date has a name
// outside the pdate series and therefore no leave check; sdate in pdate1 is the one compared for
// duplicates.
TWscience::TWscience(QWidget *parent)
    : PersonnelRecordWindow(
          {Kind::Qualification, "Wscience", "المؤهلات العلمية",
           {{"DBEdit1", "num", "رقم الموظف", Input::Whole},
            {"DBText2", "worker_name", "اسم الموظف", Input::Shown},
            {"pdate1", "sdate", "التاريخ", Input::Date},
            {"DBComboBox1", "degree", "الدرجةالعلمية", Input::Choice,
             texts({"بلا", "إبتدائي", "إعدادي", "ثانوي", "دبلوم سنة واحدة", "دبلوم سنتين",
                    "بكالوريوس", "ليسانس", "ماجيستير", "دكتوراة", "بروفيسور"})},
            {"DBEdit4", "special", "التخصص", Input::Text},
            {"DBEdit5", "university", "الجامعة", Input::Text},
            {"DBEdit6", "country", "المدينة", Input::Text},
            {"wwDBDateTimePicker2", "date_gra", "تاريخ التخرج", Input::Date},
            {"DBMemo1", "note", "ملاحظات", Input::Memo}},
           "frWScience", "frTscience_degree",
           {QStringLiteral("TWORKER"), QStringLiteral("Tscience_degree")}, true, false},
          parent)
{
}
