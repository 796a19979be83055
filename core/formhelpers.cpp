#include "formhelpers.h"

#include "keyfilters.h"
#include "searchwindows.h"
#include "tablehelpers.h"
#include "tdatamodule1.h"

#include "platform/dataset.h"
#include "platform/widgets/datadatepicker.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QWidget>

namespace Core {

namespace {

template <class Widget>
Widget *findByName(const QWidget &window, const QString &name)
{
    const auto widgets = window.findChildren<Widget *>();
    for (Widget *widget : widgets)
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    return nullptr;
}

QChar filtered(NumberInput kind, QChar typed, const QString &text, int position)
{
    switch (kind) {
    case NumberInput::Whole:
        return DigitKeyFilter(typed);
    case NumberInput::Decimal:
        return DecimalKeyFilter(typed, text);
    case NumberInput::SignedDecimal:
        return SignedDecimalKeyFilter(typed, text, position);
    }
    return {};
}

void setDate(QWidget &window, const char *name, const QDate &date)
{
    QDateEdit *picker = findByName<QDateEdit>(window, QLatin1String(name));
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

} // namespace

void setNumberInput(QLineEdit *edit, NumberInput kind)
{
    if (!edit)
        return;
    Platform::InputFilterHook::install(edit, [edit, kind](QChar typed, const QString &) {
        QString text = edit->text();
        int position = edit->cursorPosition();
        if (edit->hasSelectedText()) {
            position = edit->selectionStart();
            text.remove(position, edit->selectedText().size());
        }
        return filtered(kind, typed, text, position);
    });
}

Platform::InputFilter numberInputFilter(NumberInput kind)
{
    return [kind](QChar typed, const QString &text) {
        return filtered(kind, typed, text, int(text.size()));
    };
}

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

} // namespace Core
