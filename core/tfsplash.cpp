/*
 * Shows a fixed-size picture window with the program version, which ends after five seconds or on
 * Esc. Both ways emit finished(), the signal that releases waitForEnd(). handOverTo() brings up
 * the next window while the splash filters the application's key events, so that keys typed at the
 * splash do not act on the program. m_takingEveryKey decides whether the filter swallows every key
 * or just Esc.
 */
#include "tfsplash.h"

#include "picturepanel.h"
#include "programversion.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 478;
constexpr int ClientHeight = 400;
constexpr int BorderWidth = 3;

} // namespace

TFSplash::TFSplash(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FSplash"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFixedSize(ClientWidth + 2 * BorderWidth, ClientHeight + 2 * BorderWidth);
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    layout->addWidget(panel);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    m_picture = new Core::PicturePanel(Core::Picture::Splash, Core::PicturePanel::Fit::Proportional,
                                       panel);
    m_picture->setObjectName(QStringLiteral("SsBmp"));
    panelLayout->addWidget(m_picture);

    m_version = new QLabel(m_picture);
    m_version->setObjectName(QStringLiteral("Label1"));
    m_version->setText(QStringLiteral("الإصدار ") + Core::programVersion());
    QFont bold = m_version->font();
    bold.setBold(true);
    m_version->setFont(bold);
    QPalette whiteText = m_version->palette();
    whiteText.setColor(QPalette::WindowText, Qt::white);
    m_version->setPalette(whiteText);
    // No layout manages this label, so it needs its size before its height is used: a label 16
    // high lands at y = 400 - 16 - 12 = 372.
    m_version->adjustSize();
    m_version->move(12, ClientHeight - m_version->height() - 12);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // On a free area of 1920 by 1040 at the origin, the centres (959, 519) and (241, 202) put
        // the window at (718, 317).
        move(desktop.center() - rect().center());
    }

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    Timer1.setInterval(5000);
    connect(&Timer1, &QTimer::timeout, this, &TFSplash::Timer1Timer);
    // The five seconds count from construction, not from the first showing.
    Timer1.start();
}

TFSplash::~TFSplash() = default;

void TFSplash::waitForEnd()
{
    // A finished() already emitted would not come again to quit the loop below.
    if (!isWaiting())
        return;
    QEventLoop loop;
    connect(this, &TFSplash::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFSplash::handOverTo(QWidget &next)
{
    // Installed before the next window appears, so that keys still queued cannot reach it.
    QCoreApplication::instance()->installEventFilter(this);
    m_takingEveryKey = true;
    next.show();
    // Everything typed until now reaches the program while the splash still takes the keys.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    m_takingEveryKey = false;
    hide();
    // With the splash as context, the call is dropped if the splash is destroyed first.
    QTimer::singleShot(EscGraceMilliseconds, this, [this] {
        // A busy start may run this late, after keys typed within the grace have come in but
        // before they were delivered: they are delivered first, an Esc among them ending here.
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(this);
    });
}

bool TFSplash::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // An application filter sees events before their receiver, so a swallowed key does not
        // reach keyPressEvent() either.
        return m_takingEveryKey || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TFSplash::Timer1Timer()
{
    Timer1.stop();
    emit finished();
}

void TFSplash::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The check keeps a repeated Esc from emitting finished() twice.
        if (Timer1.isActive()) {
            Timer1.stop();
            emit finished();
        }
        return;
    }
    event->ignore();
}

void TFSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without activation and focus, Esc would not arrive here.
    activateWindow();
    setFocus();
}
