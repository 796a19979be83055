#pragma once

#include <QObject>

class QWidget;

namespace Help {

// F1 anywhere in the program: installed once on the application, it finds the window the key
// was pressed in (the nearest window, from the focused control up, whose class has a section in
// the manual, Help::topics()) and shows the help window at that section; a window without one
// gets the manual's contents. Windows need no code of their own for it.
class HelpKey : public QObject
{
    Q_OBJECT

public:
    explicit HelpKey(QObject *parent = nullptr);

    // The anchor of the section for a key pressed in `widget`: of the widget or its nearest
    // window up the parents that has one; empty when none has one.
    static QString anchorFor(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Help
