#include "inputfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace Platform {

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
    if (typed.size() != 1 || !typed.at(0).isPrint()
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    auto *edit = static_cast<QLineEdit *>(watched);
    const QChar result = m_filter(typed.at(0), edit->text());
    if (result.isNull())
        return true;
    if (result == typed.at(0))
        return false;
    // Typed again as the replacement, so that the edit treats it as the user's typing.
    QKeyEvent replacement(QEvent::KeyPress, 0, key->modifiers(), QString(result));
    m_replacing = true;
    QCoreApplication::sendEvent(edit, &replacement);
    m_replacing = false;
    return true;
}

} // namespace Platform
