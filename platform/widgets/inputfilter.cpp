/*
 * Screens typed characters before a line edit receives them. The hook, an event filter on the
 * edit, works out the text and position the character would meet and asks its InputFilter, which
 * for number boxes calls numberKey. The answer lets the key through, swallows it with a tip, or
 * sends another character in its place.
 */
#include "inputfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

namespace Platform {

namespace {

// How long the tip about a refused key stays.
constexpr int RefusalTipMilliseconds = 2000;

} // namespace

InputFilter numberKeysFilter(NumberKeys keys)
{
    return [keys](QChar typed, const QString &text, int position) {
        return numberKey(typed, text, position, keys);
    };
}

InputFilter fieldNumberFilter(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return numberKeysFilter(NumberKeys::SignedWhole);
    case FieldType::Float:
        return numberKeysFilter(NumberKeys::SignedDecimal);
    default:
        return {};
    }
}

InputFilterHook::InputFilterHook(QLineEdit *edit, InputFilter filter)
    : QObject(edit)
    , m_filter(std::move(filter))
{
    edit->installEventFilter(this);
}

void InputFilterHook::install(QLineEdit *edit, InputFilter filter)
{
    if (!edit)
        return;
    // The old hook goes first, so a key never meets two filters; an empty filter stops here.
    delete edit->findChild<InputFilterHook *>(QString(), Qt::FindDirectChildrenOnly);
    if (filter)
        new InputFilterHook(edit, std::move(filter));
}

bool InputFilterHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_replacing)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString typed = key->text();
    // Backspace, Enter and the like carry no printable character, so they reach the edit.
    if (typed.size() != 1 || !typed.at(0).isPrint()
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    auto *edit = static_cast<QLineEdit *>(watched);
    QString text = edit->text();
    int position = edit->cursorPosition();
    // Typing replaces the selection: with "234" selected in "12345", the filter is given "15" and
    // position 1.
    if (edit->hasSelectedText()) {
        position = edit->selectionStart();
        text.remove(position, edit->selectedText().size());
    }
    const QChar result = m_filter(typed.at(0), text, position);
    if (result.isNull()) {
        QToolTip::showText(edit->mapToGlobal(edit->rect().bottomLeft()),
                           QStringLiteral("لا يقبل هذا الحقل هذا الحرف"), edit, QRect(),
                           RefusalTipMilliseconds);
        return true;
    }
    if (result == typed.at(0))
        return false;
    // Typed again as the replacement, so that the edit treats it as the user's typing.
    QKeyEvent replacement(QEvent::KeyPress, 0, key->modifiers(), QString(result));
    // The replacement event comes back through this same filter; the flag lets it pass to the edit
    // without being filtered again.
    m_replacing = true;
    QCoreApplication::sendEvent(edit, &replacement);
    m_replacing = false;
    return true;
}

} // namespace Platform
