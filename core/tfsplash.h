#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace Core {
class PicturePanel;
}

// The splash window shown while the program starts: a borderless white window with the
// program's picture, shown until its timer fires once (5 s) or the user presses Esc.
// Start-up shows it and calls waitForEnd(), which runs the event loop meanwhile so that the
// window paints and takes keys, and then hands over to the login window (handOverTo).
class TFSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFSplash(QWidget *parent = nullptr);
    ~TFSplash() override;

    // Whether the wait is still on (the timer has neither fired nor been stopped by Esc).
    bool isWaiting() const { return Timer1.isActive(); }
    // Runs the event loop until the wait is over; returns at once when it already is.
    void waitForEnd();
    // Shows `next` in the splash's place, then hides the splash. The keys typed while the
    // splash was on screen that have not been delivered yet (start-up was busy after the wait)
    // end here, and so does an Esc within EscGraceMilliseconds after the swap, too soon to be
    // meant for `next`, also when the program is too busy to deliver it before the grace has
    // run out: an Esc meant to skip the splash never reaches `next`.
    void handOverTo(QWidget &next);

    // How long after the hand-over an Esc still counts as pressed for the splash: a person who
    // meant to skip the splash presses Esc up to about a second after it has gone, before
    // seeing the login window; one who means the login window's exit has read it first.
    static constexpr int EscGraceMilliseconds = 1500;

    // Interval 5000 ms, single shot, started when the window is created.
    QTimer Timer1;

signals:
    // The wait is over: the timer fired or Esc was pressed.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();

    Core::PicturePanel *m_picture = nullptr;
    QLabel *m_version = nullptr;
    bool m_takingEveryKey = false;   // handing over: keys typed before `next` showed
};
