#include "dataedit.h"

#include "boxcaption.h"
#include "figuresdirection.h"
#include "latininput.h"
#include "textlimit.h"

#include "platform/field.h"
#include "platform/typeddigits.h"

#include <QFocusEvent>

namespace Platform {

DataEdit::DataEdit(QWidget *parent)
    : QLineEdit(parent)
    , DataControl(this)
{
    alignText();
    connect(this, &QLineEdit::textEdited, this, &DataEdit::onTextEdited);
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
    setInputFilter({});
    TextLimit::install(
        this, [this] { return TextLimit::widthOf(field()); }, [this] { return boxCaption(this); });
    updateReadOnly();
}

void DataEdit::alignText()
{
    // Right to left every text starts at the right edge, Latin text and numbers included.
    setAlignment(isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                                 : Qt::AlignLeft | Qt::AlignVCenter);
}

QSize DataEdit::minimumSizeHint() const
{
    QSize least = QLineEdit::minimumSizeHint();
    least.setWidth(qMin(least.width(),
                        fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16));
    return least;
}

void DataEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignText();
        // A box made before its window turned right to left gets its figures' direction now.
        if (isNumberField(field()))
            showFiguresLeftToRight(this);
    }
}

void DataEdit::setLatinInput(bool latin)
{
    m_latinInput = latin;
    updateLatinInput();
}

void DataEdit::setLatinCapsLock(bool on)
{
    m_latinCapsLock = on;
    updateLatinInput();
}

void DataEdit::updateLatinInput()
{
    if (m_latinInput)
        LatinInput::install(this, m_latinCapsLock);
    else
        LatinInput::remove(this);
}

void DataEdit::setInputFilter(InputFilter filter)
{
    if (!filter)
        filter = [this](QChar typed, const QString &text, int position) {
            return fieldKey(typed, text, position);
        };
    InputFilterHook::install(this, [this, filter = std::move(filter)](
                                       QChar typed, const QString &text, int position) {
        return filter(m_latinInput ? latinDigit(typed) : typed, text, position);
    });
}

QChar DataEdit::fieldKey(QChar typed, const QString &text, int position) const
{
    const Field *bound = field();
    const InputFilter filter = bound ? fieldNumberFilter(bound->type()) : InputFilter();
    return filter ? filter(typed, text, position) : typed;
}

void DataEdit::showField(const Field *field)
{
    if (!field) {
        setText(QString());
        return;
    }
    if (isNumberField(field))
        showFiguresLeftToRight(this);
    // The figure to the field's decimals without grouping while editing, the formatted one
    // otherwise.
    const bool editing = hasFocus() && !QLineEdit::isReadOnly();
    setText(editing ? field->editText() : field->displayText());
    // A text longer than the box shows its beginning (on the right of an Arabic box), not its
    // end, until the box is entered.
    if (!hasFocus())
        setCursorPosition(0);
}

void DataEdit::applyReadOnly(bool readOnly)
{
    QLineEdit::setReadOnly(readOnly);
}

QVariant DataEdit::userValue() const
{
    // Pasted text passes no filter: its digits are made Latin here.
    return m_latinInput ? latinDigits(text()) : text();
}

void DataEdit::onTextEdited()
{
    if (isShowingField())
        return;
    const QString typed = text();
    const int cursor = cursorPosition();
    if (!userStartsEditing())
        return;
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
    setPendingChange(true);
}

void DataEdit::focusInEvent(QFocusEvent *event)
{
    if (!hasPendingChange() && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason)
        refresh();
    QLineEdit::focusInEvent(event);
    // The window putting the keyboard here (a new record's first field) is as Tab bringing it:
    // what is typed takes the place of the value shown.
    if (event->reason() == Qt::OtherFocusReason && !hasSelectedText())
        selectAll();
}

void DataEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (hasPendingChange())
        commitOnLeaving();
    else
        refresh();
}

} // namespace Platform
