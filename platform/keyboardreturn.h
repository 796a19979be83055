#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Platform {

// A main window (the launcher, the accounting menu, the personnel main window) that has the
// keyboard again, with the control that had it, once the windows opened over it have closed:
// a window it opened modally or not (a calculator, a file window, the company selection and the
// program run after it), as FormWindow does for the windows opened over it. The display does not
// always do it: X11 without a window manager gives the keyboard to the screen then, and keys
// reach the program only while the pointer rests on one of its windows.
//
// A window counts as opened over the main window when it shows while the main window has the
// keyboard, or while no window of the program has it and no modal window other than the one
// showing stands in front of the main window (the keyboard is on its way back to it). Such a
// window takes the keyboard once it is on the screen, unless it is shown without activating
// (Qt::WA_ShowWithoutActivating): the display gives it only to a modal window by itself, and a
// window shown without waiting (the copy window, the notebook) would leave the keys to the main
// window behind it. When one of them closes, the main window takes the keyboard unless another
// window has it by then or a modal window stands in front of it (KeyboardHolder::giveBack).
// Popups and tooltips do not count.
//
//     new Platform::KeyboardReturn(this);   // in the main window's constructor
class KeyboardReturn : public QObject
{
public:
    // Watches the windows shown and hidden over `window`, for as long as `window` lives.
    explicit KeyboardReturn(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown(QWidget *other);
    void hidden(QWidget *other);

    QWidget *m_window;
    QList<QPointer<QWidget>> m_openedOver;
};

} // namespace Platform
