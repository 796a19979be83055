/*
 * Carries a text field to a multi-line box and back. The first change typed asks for edit state
 * and marks a pending change; later ones return early until that is settled, and leaving the box
 * commits the text.
 */
#include "datamemo.h"

#include "boxcaption.h"
#include "latininput.h"
#include "textlimit.h"

#include "platform/field.h"

#include <QFocusEvent>

namespace Platform {

DataMemo::DataMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , DataControl(this)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::onTextChanged);
    // Width and caption are passed as functions because no field is bound yet while the box is
    // being made.
    TextLimit::install(
        this, [this] { return TextLimit::widthOf(field()); }, [this] { return boxCaption(this); });
    updateReadOnly();
}

void DataMemo::setLatinInput(bool latin)
{
    m_latinInput = latin;
    if (latin)
        LatinInput::install(this);
    else
        LatinInput::remove(this);
}

void DataMemo::showField(const Field *field)
{
    const QString text = field ? field->asString() : QString();
    // Setting the same text again would needlessly lose the cursor position and the undo history.
    if (text != toPlainText())
        setPlainText(text);
}

void DataMemo::applyReadOnly(bool readOnly)
{
    QPlainTextEdit::setReadOnly(readOnly);
}

QVariant DataMemo::userValue() const
{
    return toPlainText();
}

void DataMemo::onTextChanged()
{
    if (isShowingField() || hasPendingChange())
        return;
    // Entering edit state may show the stored text again. With "ab" stored and "abc" typed, the
    // box could fall back to "ab", so text and cursor are taken first and put back below.
    const QString typed = toPlainText();
    const QTextCursor cursor = textCursor();
    const int position = cursor.position();
    if (!userStartsEditing())
        return;
    if (toPlainText() != typed) {
        const QSignalBlocker blocker(this);
        setPlainText(typed);
        QTextCursor restored = textCursor();
        restored.setPosition(position);
        setTextCursor(restored);
    }
    setPendingChange(true);
}

void DataMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Switching windows or opening a popup menu leaves the change pending.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        commitOnLeaving();
}

} // namespace Platform
