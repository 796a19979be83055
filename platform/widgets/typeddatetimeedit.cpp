#include "typeddatetimeedit.h"

#include "platform/messageservice.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace Platform {

namespace {

// Focus that leaves for a moment and comes back (a drop-down, another window): the typing is
// kept as it is, neither read nor dropped.
bool leavesForAMoment(const QFocusEvent *event)
{
    return event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason;
}

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

template<class Edit>
TypedDateTimeEdit<Edit>::TypedDateTimeEdit(QWidget *parent)
    : Edit(parent)
{
    QLineEdit *line = this->lineEdit();
    // The box reads its text itself, when the person is done: the edit's own reading of every
    // keystroke and cursor move, section by section, is cut off.
    line->disconnect(this);
    line->setValidator(nullptr);
    QObject::connect(line, &QLineEdit::cursorPositionChanged, this,
                     [this] { this->updateMicroFocus(); });
    QObject::connect(line, &QLineEdit::textEdited, this, [this] {
        m_justRefused = false;   // a new text, to be read anew
        textTyped();
    });
    // A date or a time is a run of digits read left to right in every window.
    line->setLayoutDirection(Qt::LeftToRight);
    alignText();
}

template<class Edit>
void TypedDateTimeEdit<Edit>::alignText()
{
    this->setAlignment((this->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                       | Qt::AlignVCenter);
}

template<class Edit>
bool TypedDateTimeEdit<Edit>::hasTypedText() const
{
    return this->lineEdit()->text() != textOf(this->dateTime());
}

template<class Edit>
bool TypedDateTimeEdit<Edit>::takeTypedText()
{
    if (!hasTypedText())
        return true;
    const QString typed = this->lineEdit()->text();
    if (const std::optional<QDateTime> value = valueOf(typed)) {
        showValue(*value);
        return true;
    }
    messages().showMessage(refusalOf(typed));
    // Until what sent the box this call is done with it (a focus leaving is seen by the window
    // and then by the box).
    m_justRefused = true;
    m_refusedText = typed;
    QTimer::singleShot(0, this, [this] { m_justRefused = false; });
    if (this->isVisible()) {
        // The message service has given the window the keyboard back; the box keeps it, even
        // when the focus was already on its way to the next control.
        this->setFocus(Qt::OtherFocusReason);
        this->lineEdit()->selectAll();
    }
    return false;
}

template<class Edit>
void TypedDateTimeEdit<Edit>::showValue(const QDateTime &value)
{
    // The value's own text is shown even when the value is the same; all of it selected, so
    // that what is typed next replaces it.
    this->setDateTime(value);
    if (this->hasFocus())
        this->lineEdit()->selectAll();
}

template<class Edit>
QSize TypedDateTimeEdit<Edit>::minimumSizeHint() const
{
    return this->sizeHint();
}

template<class Edit>
bool TypedDateTimeEdit<Edit>::event(QEvent *event)
{
    const bool result = Edit::event(event);
    switch (event->type()) {
    case QEvent::LayoutDirectionChange:
        alignText();
        break;
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange: {
        // Never narrower than its widest value, even where the window set a smaller least
        // width for all its fields.
        const int least = this->sizeHint().width();
        if (this->minimumWidth() < least)
            this->setMinimumWidth(least);
        break;
    }
    default:
        break;
    }
    return result;
}

template<class Edit>
bool TypedDateTimeEdit<Edit>::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && watched != this->lineEdit())
        return false;   // another object's event, seen through the application
    if (watched == this) {
        if (event->type() == QEvent::FocusOut
            && !leavesForAMoment(static_cast<QFocusEvent *>(event))) {
            // The typing was refused a moment ago, as the window read it when the focus left (a
            // field's exit): the box keeps the focus without a second message.
            if ((m_justRefused && this->lineEdit()->text() == m_refusedText) || !takeTypedText())
                return true;
        }
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))
            && !takeTypedText())
            return true;
        if (event->type() == QEvent::MouseButtonPress)
            m_selectedByClick = false;   // the arrow or the frame: the box keeps its text
    }
    if (watched == this->lineEdit() && m_selectedByClick) {
        // The click that brought the keyboard into the box leaves its whole text selected, so
        // that a whole date typed next replaces it; the next click places the caret.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            return true;
        case QEvent::MouseButtonRelease:
            m_selectedByClick = false;
            return true;
        default:
            break;
        }
    }
    return Edit::eventFilter(watched, event);
}

template<class Edit>
void TypedDateTimeEdit<Edit>::keyPressEvent(QKeyEvent *event)
{
    QLineEdit *line = this->lineEdit();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The typed text has been read (eventFilter); the window moves on.
        event->ignore();
        emit this->editingFinished();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        this->QAbstractSpinBox::keyPressEvent(event);   // steps through stepBy
        return;
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        break;
    }
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Handed to the line itself, as the edit does, not sent: a key the line does not take goes
    // on to the window from the box, not back to the box.
    QObject *lineObject = line;
    if (!typing) {
        // Editing keys, the clipboard, and keys for the window (which the line ignores).
        lineObject->event(event);
        return;
    }
    QString taken;
    for (const QChar c : text)
        if (const QChar key = keyOf(c); !key.isNull())
            taken += key;
    event->accept();
    if (taken.isEmpty())
        return;   // not a character of a date or a time: the box does not take it
    QKeyEvent typed(QEvent::KeyPress, 0, event->modifiers(), taken, event->isAutoRepeat());
    lineObject->event(&typed);
}

template<class Edit>
void TypedDateTimeEdit<Edit>::focusInEvent(QFocusEvent *event)
{
    // For as long as the box has the keyboard it is the first of the application's filters,
    // which see the box's and its text's events before any filter of their own: a window sees
    // its boxes through the application's filters, and must hear the box was left only once
    // the typed text has been read.
    QCoreApplication::instance()->installEventFilter(this);
    // Not the date edit's own entry, which selects one section of the text.
    this->QAbstractSpinBox::focusInEvent(event);
    if (leavesForAMoment(event)) {
        // The box that has the keyboard as its window comes up (or back) without typing of
        // its own: what is typed replaces the date it shows, as when Tab enters it.
        if (event->reason() == Qt::ActiveWindowFocusReason && !hasTypedText())
            this->lineEdit()->selectAll();
        return;
    }
    // Entered by Tab, by the window or by a click alike, what is typed replaces the whole text.
    this->lineEdit()->selectAll();
    m_selectedByClick = event->reason() == Qt::MouseFocusReason;
}

template<class Edit>
void TypedDateTimeEdit<Edit>::focusOutEvent(QFocusEvent *event)
{
    m_selectedByClick = false;
    if (leavesForAMoment(event)) {
        // The edit would put its value's text back over the typing.
        static_cast<QObject *>(this->lineEdit())->event(event);
        this->QWidget::focusOutEvent(event);
        return;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    Edit::focusOutEvent(event);
}

template<class Edit>
bool TypedDateTimeEdit<Edit>::focusNextPrevChild(bool next)
{
    // Tab leaves the box rather than moving from one section of the text to the next.
    return this->QWidget::focusNextPrevChild(next);
}

template<class Edit>
void TypedDateTimeEdit<Edit>::stepBy(int steps)
{
    if (takeTypedText())
        showValue(steppedBy(steps));
}

template<class Edit>
QAbstractSpinBox::StepEnabled TypedDateTimeEdit<Edit>::stepEnabled() const
{
    if (this->isReadOnly())
        return QAbstractSpinBox::StepNone;
    return QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
}

template<class Edit>
QString TypedDateTimeEdit<Edit>::textFromDateTime(const QDateTime &value) const
{
    return textOf(value);
}

template<class Edit>
QDateTime TypedDateTimeEdit<Edit>::dateTimeFromText(const QString &text) const
{
    return valueOf(text).value_or(this->dateTime());
}

template<class Edit>
QValidator::State TypedDateTimeEdit<Edit>::validate(QString &text, int &) const
{
    return valueOf(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

template<class Edit>
void TypedDateTimeEdit<Edit>::fixup(QString &) const
{
}

template class TypedDateTimeEdit<QDateEdit>;
template class TypedDateTimeEdit<QTimeEdit>;

} // namespace Platform
