#pragma once

#include <QObject>

class QWidget;

namespace Platform {

// Switches the keyboard to the Latin layout while a field that takes Latin text has the focus:
// on entry it activates the Latin layout (and turns Caps Lock on when asked), on exit it goes
// back to the Arabic layout (and turns Caps Lock off). The focus counts as in the field while it
// is on the field or on one of its children, so a grid whose cells open editors is entered once
// and left once. Focus moves caused by another window coming up or going (a message box, a
// popup) are not entries or exits.
//
//     LatinInput::install(editCode, true);   // Latin with Caps Lock
class LatinInput : public QObject
{
    Q_OBJECT

public:
    // Watches `widget`; a second call changes the Caps Lock choice. The watcher is a child of
    // the widget and goes with it.
    static void install(QWidget *widget, bool capsLock = false);
    // Stops watching `widget`; nothing happens when it was not watched.
    static void remove(QWidget *widget);
    // The watcher of `widget`, nullptr when none.
    static LatinInput *of(const QWidget *widget);

    bool capsLock() const { return m_capsLock; }
    void setCapsLock(bool capsLock) { m_capsLock = capsLock; }

private:
    explicit LatinInput(QWidget *widget);
    void focusMoved(QWidget *from, QWidget *to);

    QWidget *m_widget = nullptr;
    bool m_capsLock = false;
};

} // namespace Platform
