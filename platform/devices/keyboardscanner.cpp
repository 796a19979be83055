/*
 * Watches the application's focus changes and key presses to match the keyboard layout to the
 * field and retype Arabic keys as Latin ones. refresh() records in m_latin whether codes are
 * expected, and eventFilter() translates only while that is set.
 */
#include "keyboardscanner.h"

#include "platform/devices/scannedtext.h"
#include "platform/keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Platform::Devices {

KeyboardScanner::KeyboardScanner(QWidget *field, std::function<bool()> active, QObject *parent)
    : QObject(parent)
    , m_field(field)
    , m_active(std::move(active))
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
}

KeyboardScanner::~KeyboardScanner()
{
    if (m_latin)
        keyboard().activateLayout(Keyboard::Layout::Arabic);
}

bool KeyboardScanner::inField(const QObject *object) const
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return m_field && widget && (widget == m_field || m_field->isAncestorOf(widget));
}

void KeyboardScanner::refresh()
{
    const bool latin = m_field && inField(QApplication::focusWidget()) && m_active && m_active();
    if (latin == m_latin)
        return;
    m_latin = latin;
    keyboard().activateLayout(latin ? Keyboard::Layout::Latin : Keyboard::Layout::Arabic);
}

bool KeyboardScanner::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !inField(watched))
        return QObject::eventFilter(watched, event);
    // The answer of m_active can change without a focus move, so it is asked again before each key
    // is read.
    refresh();
    if (!m_latin)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString typed = key->text();
    if (typed.isEmpty())
        return QObject::eventFilter(watched, event);
    QString read;
    for (const QChar character : typed)
        read += scannedCharacter(character);
    if (read == typed)
        return QObject::eventFilter(watched, event);
    // The key as the Latin layout types it.
    const QChar first = read.at(0);
    // Key code and text must agree for widgets that look at either: 'ش' becomes "A" with code
    // 0x41, while a sign such as ';' keeps the original code.
    const int code = first.isLetterOrNumber() ? int(first.toUpper().unicode()) : key->key();
    QKeyEvent latin(QEvent::KeyPress, code, key->modifiers(), read, key->isAutoRepeat(),
                    ushort(key->count()));
    // This passes through the filter again, but its text is already translated, so read == typed
    // lets it through.
    QCoreApplication::sendEvent(watched, &latin);
    return true;
}

} // namespace Platform::Devices
