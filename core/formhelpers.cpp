/*
 * Shared helpers for windows whose controls are reached by object name: they limit typing in
 * number boxes, show amounts, fill date pickers and carry account or item numbers between tables
 * and edits. A control that a window lacks is skipped, so one helper can serve windows with
 * different layouts. Account text takes one path, parsed to a number and then looked up in
 * Facmast, both for showing a name and for storing a fixed account. The period, picking and
 * account helpers work on the shared DataModule1.
 */
#include "formhelpers.h"

#include "datasettransaction.h"
#include "keyfilters.h"
#include "searchwindows.h"
#include "tablehelpers.h"
#include "tdatamodule1.h"

#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/figuresdirection.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace Core {

namespace {

// Searches the whole child tree, not just direct children, and compares names itself because
// findChildren matches a name by exact case. With duplicate names the first one found wins; null
// when there is none.
template <class Widget>
Widget *findByName(const QWidget &window, const QString &name)
{
    const auto widgets = window.findChildren<Widget *>();
    for (Widget *widget : widgets)
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    return nullptr;
}

void setDate(QWidget &window, const char *name, const QDate &date)
{
    QDateEdit *picker = findByName<QDateEdit>(window, QLatin1String(name));
    // The cast of a null picker is null too, so a missing picker falls through both branches.
    if (auto *bound = qobject_cast<Platform::DataDatePicker *>(picker))
        bound->setDateValue(date);
    else if (picker)
        picker->setDate(date);
}

void writeNumber(QWidget &window, const QString &editName, Platform::Dataset &table,
                 const char *column)
{
    if (auto *edit = findByName<QLineEdit>(window, editName))
        edit->setText(table.field(QLatin1String(column)).asString());
}

// The account number an edit box holds; none for a text that is no number.
std::optional<double> accountNumber(const QString &text)
{
    bool ok = false;
    const double number = Platform::typedNumber(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The name of the account numbered `number` in the chart; none when there is no such account.
std::optional<QString> accountName(double number)
{
    if (!DataModule1)
        return std::nullopt;
    // ifnull gives an account without a description an empty text, so it still counts as existing;
    // only an invalid result means there is no such account.
    const QVariant name = DataModule1->connection().scalar(
        QStringLiteral("SELECT ifnull(MS_DESC, '') FROM Facmast WHERE MS_NUM = :number"),
        {{QStringLiteral("number"), number}});
    return name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
}

} // namespace

QLineEdit *numberEdit(QWidget *parent, const char *name, NumberInput kind, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    if (!readOnly)
        setNumberInput(edit, kind);
    // Needed for the read-only case, which skips setNumberInput and its own call of this.
    Platform::showFiguresLeftToRight(edit);
    return edit;
}

void setNumberInput(QLineEdit *edit, NumberInput kind)
{
    Platform::InputFilterHook::install(edit, numberInputFilter(kind));
    Platform::showFiguresLeftToRight(edit);
}

void showAmount(QLineEdit *box, double amount, int decimals)
{
    Platform::showFiguresLeftToRight(box);
    box->setText(Platform::formatNumber(amount, TDataModule1::amountFormat(decimals)));
}

void showAmount(QLabel *label, double amount, int decimals)
{
    Platform::showFiguresLeftToRight(label);
    label->setText(Platform::formatNumber(amount, TDataModule1::amountFormat(decimals)));
}

Platform::InputFilter numberInputFilter(NumberInput kind)
{
    // `kind` is captured by value because the filter outlives this call.
    return [kind](QChar typed, const QString &text, int position) {
        switch (kind) {
        case NumberInput::Whole:
            return DigitKeyFilter(typed);
        case NumberInput::Decimal:
            return DecimalKeyFilter(typed, text);
        case NumberInput::SignedDecimal:
            return SignedDecimalKeyFilter(typed, text, position);
        }
        return QChar();
    };
}

bool IsEscapeInList(const QObject *list, const QObject *watched, const QEvent *event)
{
    if (watched != list || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The keypad flag is masked out, so Escape with only that flag counts, while Shift+Escape or
    // Ctrl+Escape does not.
    return key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier);
}

bool IsEscapeInGrid(const QWidget *grid, const QObject *watched, const QEvent *event)
{
    // A key press a child ignores travels on to its parents; accepting it only at the focus widget
    // keeps one press from matching again at each of them. The isWidgetType test also makes the
    // cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()
        || watched != QApplication::focusWidget())
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    // The focus may be in a child of the grid, such as an open cell editor, and that counts as
    // well.
    if (widget != grid && !grid->isAncestorOf(widget))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier);
}

// Mind the argument order: `end` comes first, yet the first picker receives `start`.
void SetDatePickers(QWidget &window, const QDate &end, const QDate &start)
{
    setDate(window, "wwDBDateTimePicker1", start);
    setDate(window, "wwDBDateTimePicker2", end);
}

void SetReportPeriod(QWidget &window)
{
    if (!DataModule1)
        return;
    const Period period = DocumentListPeriod(*DataModule1);
    SetDatePickers(window, period.end, period.start);
}

// Relies on facmast standing on the chosen account once pickAccount returns true; on false the
// edit keeps its text.
void PickAccountIntoEdit(QWidget &window, const QString &editName)
{
    if (SearchWindows::pickAccount())
        writeNumber(window, editName, DataModule1->facmast, "MS_NUM");
}

void PickItemIntoEdit(QWidget &window, const QString &editName)
{
    if (SearchWindows::pickItem())
        writeNumber(window, editName, DataModule1->finmast, "M_NUM");
}

// Blank text clears the label; text that is no number and a number not in the chart both show the
// same error message.
void ShowAccountName(QWidget &window, const QString &labelName, const QString &accountText)
{
    auto *label = findByName<QLabel>(window, labelName);
    if (!label)
        return;
    if (accountText.trimmed().isEmpty()) {
        label->clear();
        return;
    }
    const std::optional<double> number = accountNumber(accountText);
    const std::optional<QString> name = number ? accountName(*number) : std::nullopt;
    label->setText(name ? *name : QString::fromUtf8("خطأ : رقم الحساب غير مسجل"));
}

// Stores the account as `acno` in the Accnts row whose `no` is `role`: with text 1200 and role 3,
// row 3 gets 1200. The text is checked before the transaction starts, so a blank, unparsable or
// unknown account returns false with nothing touched.
bool SetFixedAccount(const QString &accountText, int role)
{
    if (!DataModule1 || accountText.trimmed().isEmpty())
        return false;
    const std::optional<double> number = accountNumber(accountText);
    if (!number || !accountName(*number))
        return false;
    Platform::Dataset &roles = DataModule1->Accnts;
    DatasetTransaction tx(DataModule1->connection(), {&roles});
    if (!roles.isActive())
        roles.open();
    // No row is added for an unknown role; the transaction then commits without a change and the
    // result is false.
    const bool found = roles.locate(QStringLiteral("no"), role);
    if (found) {
        roles.edit();
        roles.field(QStringLiteral("acno")).setValue(*number);
        roles.post();
    }
    tx.commit();
    return found;
}

} // namespace Core
