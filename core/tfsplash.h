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
// window paints and takes keys.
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

    // Interval 5000 ms, single shot, started when the window is created.
    QTimer Timer1;

signals:
    // The wait is over: the timer fired or Esc was pressed.
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();

    Core::PicturePanel *m_picture = nullptr;
    QLabel *m_version = nullptr;
};
