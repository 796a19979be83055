// The crash hunt: every window the menus and the launcher open (everywindow.h) is opened as the
// menu opens it and driven by a seeded random stream of what people press (F-keys, Enter, Esc,
// Tab and Shift+Tab, Delete, Insert, arrows, Ctrl+PageDown, digits, Arabic and Latin letters,
// numbers of the chart typed into a box and Enter, pasted text) and by clicks on its buttons and
// grid cells; every question is answered at random, both ways. Each window is driven alone, one
// after the other, and after a record saved by keys in the account card, the item card and the
// sales bill window (the orders of a person's first day). After each window's stream the company
// file passes SQLite's integrity check, no transaction is left open, every journal entry
// balances to the last unit of the local currency and every saved document that posts an entry
// still has it, unless the manual entries window cancelled or erased it (after its warning, the
// one change of a document's entry apart from the document).
//
// A crash ends the program: scripts/crashhunt.sh runs this one on the sanitizer build, counts
// the deaths and goes on from the next stream. Settings come from the environment:
//   DAFATIR_HUNT_SEED       the seed (1)
//   DAFATIR_HUNT_STREAMS    streams per window and order (1)
//   DAFATIR_HUNT_KEYS       inputs per stream (100)
//   DAFATIR_HUNT_WINDOWS    a regular expression: only the windows whose name it finds
//   DAFATIR_HUNT_ORDERS     the orders to run, of alone,account,item,bill (all)
//   DAFATIR_HUNT_PROGRESS   a file that gets a line as each stream starts and ends (and
//                           PROGRESS.keys the inputs of the current stream, as they are sent)
//   DAFATIR_HUNT_RESUME     "ORDER INDEX STREAM": start there (after a death)
// The same seed replays the same streams: a stream's inputs depend on the seed, the order, the
// window's name and the stream's number, never on the clock.
#include "app/programwindows.h"
#include "accounting/tdmac.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "admin/rebuilding.h"
#include "admin/tfrmmain.h"
#include "core/journalwriter.h"
#include "core/tdatamodule1.h"
#include "core/tfrmpreview.h"
#include "help/helpkey.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/widgets/reporterrors.h"
#include "tests/payroll/payrollfixture.h"
#include "tests/support/everywindow.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Printing goes nowhere: the hunt's print keys and buttons reach a print system without
// printers instead of the machine's queues (set before anything asks for a printer).
const bool g_noPrinters = [] {
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    return true;
}();

// Windows the hunt leaves at once with Esc (or closes), with the reason: each reaches the
// machine's own files, which a random stream must not erase or fill.
struct LeftOutWindow
{
    const char *windowClass;
    const char *reason;
};
const LeftOutWindow g_leftOutWindows[] = {
    {"TCopyDataF", "its folder pane opens the whole file system and its delete erases what is "
                   "selected there; its copy and restore replace whole data files"},
    {"TExportF", "its folder tree opens the whole file system and its export writes a workbook "
                 "into the folder chosen"},
    {"QFileDialog", "Qt's file dialog erases the selected file on Delete"},
};

const char *leftOutReason(const QWidget *window)
{
    for (const LeftOutWindow &leftOut : g_leftOutWindows)
        if (window->inherits(leftOut.windowClass))
            return leftOut.reason;
    return nullptr;
}

// The hunt's settings (the environment variables of the file's comment).
struct Settings
{
    quint64 seed = 1;
    int streams = 1;
    int keys = 100;
    QRegularExpression windows;
    QStringList orders;
    QString progress;
    QString resumeOrder;
    int resumeIndex = 0;
    int resumeStream = 0;

    static Settings fromEnvironment()
    {
        Settings settings;
        const auto number = [](const char *name, qint64 fallback) {
            bool ok = false;
            const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
            return ok ? value : fallback;
        };
        settings.seed = quint64(number("DAFATIR_HUNT_SEED", 1));
        settings.streams = int(std::max<qint64>(1, number("DAFATIR_HUNT_STREAMS", 1)));
        settings.keys = int(std::max<qint64>(1, number("DAFATIR_HUNT_KEYS", 100)));
        settings.windows = QRegularExpression(qEnvironmentVariable("DAFATIR_HUNT_WINDOWS"));
        settings.orders = qEnvironmentVariable("DAFATIR_HUNT_ORDERS")
                              .split(QLatin1Char(','), Qt::SkipEmptyParts);
        settings.progress = qEnvironmentVariable("DAFATIR_HUNT_PROGRESS");
        const QStringList resume =
            qEnvironmentVariable("DAFATIR_HUNT_RESUME").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (resume.size() == 3) {
            settings.resumeOrder = resume[0];
            settings.resumeIndex = resume[1].toInt();
            settings.resumeStream = resume[2].toInt();
        }
        return settings;
    }
};

// The seed of one stream, from the hunt's seed, the order, the window's name and the stream's
// number (FNV-1a over the name, then splitmix64): the same on every machine and every run.
quint64 streamSeed(quint64 seed, const QString &order, const QString &window, int stream)
{
    quint64 hash = 1469598103934665603ULL;
    for (const QChar c : QString(order + QLatin1Char('/') + window)) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    quint64 z = seed * 0x9E3779B97F4A7C15ULL + hash + quint64(stream) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// One thing a person does: a key (with its text), a paste of text (Ctrl+V), or a click on a
// button or a spot of a grid of the window with the keyboard (`pick` chooses which when it
// comes, among those there then).
struct Input
{
    enum class Kind { Key, Paste, ClickButton, ClickGrid, DoubleClickGrid };

    Kind kind = Kind::Key;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
    quint32 pick = 0;

    static Input press(Qt::Key key, const QString &text = QString(),
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Input input;
        input.key = key;
        input.text = text;
        input.modifiers = modifiers;
        return input;
    }

    // A character typed as its key: digits and Latin letters with their key code, the others
    // (Arabic letters) as text alone, as an Arabic keyboard layout sends them.
    static Input character(QChar c)
    {
        if (c == QLatin1Char('\r'))
            return press(Qt::Key_Return, s("\r"));
        if (c.unicode() < 128 && c.isLetterOrNumber())
            return press(Qt::Key(c.toUpper().unicode()), QString(c),
                         c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        if (c == QLatin1Char(' '))
            return press(Qt::Key_Space, s(" "));
        if (c.unicode() < 128)
            return press(Qt::Key(c.unicode()), QString(c));
        return press(Qt::Key_unknown, QString(c));
    }

    QString describe() const
    {
        switch (kind) {
        case Kind::Paste:
            return s("paste «") + text.left(40) + s("»");
        case Kind::ClickButton:
            return s("click button #") + QString::number(pick);
        case Kind::ClickGrid:
            return s("click grid #") + QString::number(pick);
        case Kind::DoubleClickGrid:
            return s("double click grid #") + QString::number(pick);
        case Kind::Key:
            break;
        }
        if (key == Qt::Key_unknown || (!text.isEmpty() && text.at(0).isPrint()))
            return s("'") + text + s("'");
        return QKeySequence(QKeyCombination(modifiers, key)).toString();
    }
};

// The random stream of one window: `count` inputs from `seed`. Numbers typed into a box come
// from `words` (the chart's account and item numbers, dates, amounts, names) as often as loose
// digits, so that a stream gets past the first box of a document as a person does.
std::vector<Input> randomStream(quint64 seed, int count, const QStringList &words)
{
    static const QString arabic = s("ابتثجحخدذرزسشصضطظعغفقكلمنهويءآأؤإئةى");
    static const QString latin = s("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QStringList pasted = {
        s("120301"), s("12.5"), s("-7"), s("1,250.75"), s("2026-03-01"), s("01/03/2026"),
        s("عميل نقدي"), s("سطر أول\nسطر ثان\tعمود"), s("٣٤٥٦"), s("😀 رمز"),
        s("999999999999999999999"), QString(300, QChar(0x0645)), s("' OR 1=1; --"), QString()};
    std::mt19937_64 random(seed);
    const auto below = [&random](quint64 bound) { return quint64(random() % bound); };
    std::vector<Input> stream;
    const auto add = [&](const Input &input) {
        if (int(stream.size()) < count)
            stream.push_back(input);
    };
    while (int(stream.size()) < count) {
        const quint64 roll = below(100);
        if (roll < 12) {   // a value typed into a box and Enter
            const QString word = words.isEmpty() ? s("1") : words.at(int(below(words.size())));
            for (const QChar c : word)
                add(Input::character(c));
            add(Input::character(QLatin1Char('\r')));
        } else if (roll < 24) {
            add(Input::character(QChar(QLatin1Char('0' + char(below(10))))));
        } else if (roll < 38) {
            add(Input::press(Qt::Key_Return, s("\r")));
        } else if (roll < 48) {
            add(Input::press(Qt::Key(Qt::Key_F1 + int(below(12)))));
        } else if (roll < 52) {
            add(Input::press(Qt::Key_Escape, QString(QChar(27))));
        } else if (roll < 57) {
            add(Input::press(Qt::Key_Tab, s("\t")));
        } else if (roll < 60) {
            add(Input::press(Qt::Key_Backtab, QString(), Qt::ShiftModifier));
        } else if (roll < 62) {
            add(Input::press(Qt::Key_Delete, QString(QChar(127))));
        } else if (roll < 64) {
            add(Input::press(Qt::Key_Insert));
        } else if (roll < 71) {
            static const Qt::Key arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                                             Qt::Key_Right};
            add(Input::press(arrows[below(4)]));
        } else if (roll < 73) {
            add(Input::press(Qt::Key_PageDown, QString(), Qt::ControlModifier));
        } else if (roll < 80) {
            add(Input::character(arabic.at(int(below(arabic.size())))));
        } else if (roll < 83) {
            add(Input::character(latin.at(int(below(latin.size())))));
        } else if (roll < 85) {
            add(Input::press(below(2) ? Qt::Key_Backspace : Qt::Key_Space,
                             below(2) ? QString(QChar(8)) : s(" ")));
        } else if (roll < 87) {
            Input paste = Input::press(Qt::Key_V, s("\x16"), Qt::ControlModifier);
            paste.kind = Input::Kind::Paste;
            paste.text = pasted.at(int(below(pasted.size())));
            add(paste);
        } else {
            Input click;
            const quint64 which = below(13);
            click.kind = which < 6   ? Input::Kind::ClickButton
                       : which < 12 ? Input::Kind::ClickGrid
                                     : Input::Kind::DoubleClickGrid;
            click.pick = quint32(random());
            add(click);
        }
    }
    return stream;
}

// Answers every question at random, both ways, from its own seeded stream (a window's timers
// may ask one question more or less without moving the keys); records what is shown.
class RandomAnswers : public Platform::ScriptedMessageService
{
public:
    void reseed(quint64 seed) { m_random.seed(seed); }
    // While set, every question takes its default button (the record saved before a window).
    bool defaults = false;
    int questions = 0;

    Answer ask(const Message &message) override
    {
        ++questions;
        Platform::ScriptedMessageService::ask(message);
        if (defaults)
            return message.defaultAnswer;
        switch (message.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return m_random() % 2 ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
            return m_random() % 2 ? Answer::Yes : Answer::No;
        case Buttons::YesNoCancel: {
            const Answer answers[] = {Answer::Yes, Answer::No, Answer::Cancel};
            return answers[m_random() % 3];
        }
        }
        return message.defaultAnswer;
    }

private:
    std::mt19937_64 m_random;
};

// Whether `window` is one the person sees and acts on (not a tooltip).
bool isActingWindow(const QWidget *window)
{
    return window->isVisible() && window->windowType() != Qt::ToolTip
        && window->windowType() != Qt::SplashScreen && window->windowType() != Qt::Desktop;
}

QSet<QWidget *> visibleWindows()
{
    QSet<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (isActingWindow(window))
            windows.insert(window);
    return windows;
}

// A line of the progress file, written at once (the program may die on the next input).
class ProgressFile
{
public:
    void open(const QString &path)
    {
        if (path.isEmpty())
            return;
        m_progress.setFileName(path);
        m_progress.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
        m_keys.setFileName(path + s(".keys"));
    }

    void line(const QString &text)
    {
        if (m_progress.isOpen())
            m_progress.write((text + QLatin1Char('\n')).toUtf8());
    }

    void startKeys(const QString &header)
    {
        if (m_progress.isOpen()) {
            m_keys.close();
            m_keys.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text
                        | QIODevice::Unbuffered);
            m_keys.write((header + QLatin1Char('\n')).toUtf8());
        }
    }

    void key(int position, const QString &text)
    {
        if (m_keys.isOpen())
            m_keys.write((QString::number(position) + QLatin1Char(' ') + text
                          + QLatin1Char('\n')).toUtf8());
    }

private:
    QFile m_progress;
    QFile m_keys;
};

// Ends the program with a stack of its main thread when no input went out for two minutes
// while a stream runs: a hang is found like a crash.
class Watchdog
{
public:
    Watchdog()
        : m_main(pthread_self())
        , m_thread([this] { watch(); })
    {
    }

    ~Watchdog()
    {
        m_stop = true;
        m_thread.join();
    }

    void alive() { m_last = now(); }
    void setRunning(bool running)
    {
        alive();
        m_running = running;
    }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void watch()
    {
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (m_running && now() - m_last > 120) {
                std::fprintf(stderr, "crash hunt: no input went out for two minutes: a hang\n");
                pthread_kill(m_main, SIGABRT);
                return;
            }
        }
    }

    pthread_t m_main;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_last{now()};
    std::thread m_thread;
};

// Sends a stream's inputs one by one from a repeating timer to whatever has the keyboard (an
// open popup, else the focused control, else the active modal window): a window that a key
// opens takes the following keys in its own event loop, as a person's keys do. Each input is
// delivered from a queued call, so that the timer fires again inside the loop of a window the
// input opened. Once the stream is spent, Esc is pressed until every window opened since the
// start has closed; a window Esc cannot close after many presses is closed, and named in
// `forcedClosed`.
class Driver : public QObject
{
public:
    Driver(std::vector<Input> stream, ProgressFile &progress, Watchdog &watchdog)
        : m_stream(std::move(stream))
        , m_before(visibleWindows())
        , m_progress(progress)
        , m_watchdog(watchdog)
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start() { m_timer.start(); }
    bool streamSpent() const { return m_next >= m_stream.size(); }
    bool finished() const { return m_finished; }
    int sent() const { return int(m_next); }
    bool everShown() const { return m_everShown; }
    // The classes of the windows shown since the start (the driven one and those it opened).
    const QSet<QString> &shownClasses() const { return m_shownClasses; }
    const QStringList &forcedClosed() const { return m_forcedClosed; }
    const QStringList &leftOut() const { return m_leftOut; }

    // The windows opened since the start that are still shown, the latest first.
    QList<QWidget *> openWindows() const
    {
        QList<QWidget *> open;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (isActingWindow(window) && !m_before.contains(window))
                open.prepend(window);
        return open;
    }

private:
    // The control that takes the next key: an open popup, the focused control of the active
    // window, the active modal window. A window left without the keyboard (the one that had it
    // closed) gets it, as the window system gives it to the window left on top.
    QWidget *keyboardTarget()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *active = QApplication::activeWindow();
        if (modal && active != modal) {
            QApplication::setActiveWindow(modal);
            active = modal;
        }
        if (!active) {
            const QList<QWidget *> open = openWindows();
            if (open.isEmpty())
                return nullptr;
            active = open.first()->window();
            QApplication::setActiveWindow(active);
        }
        if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == active)
            return focus;
        return active;
    }

    void tick()
    {
        m_watchdog.alive();
        if (m_posted)
            return;
        const QList<QWidget *> open = openWindows();
        if (!open.isEmpty())
            m_everShown = true;
        for (QWidget *window : open)
            m_shownClasses.insert(QString::fromLatin1(window->metaObject()->className()));
        if (streamSpent()) {
            if (open.isEmpty()) {
                m_timer.stop();
                m_finished = true;
                return;
            }
            post([this] { closeOne(); });
            return;
        }
        if (open.isEmpty())
            return;   // the window closed early: the hunt opens it again
        for (QWidget *window : open) {
            if (leftOutReason(window)) {
                post([this, guard = QPointer<QWidget>(window)] { leave(guard); });
                return;
            }
        }
        const Input input = m_stream[m_next];
        m_progress.key(int(m_next), input.describe());
        ++m_next;
        post([this, input] { deliver(input); });
    }

    void post(std::function<void()> action)
    {
        m_posted = true;
        QMetaObject::invokeMethod(
            this,
            [this, action] {
                m_posted = false;
                action();
            },
            Qt::QueuedConnection);
    }

    void deliver(const Input &input)
    {
        QWidget *target = keyboardTarget();
        if (!target)
            return;
        switch (input.kind) {
        case Input::Kind::Paste:
            QGuiApplication::clipboard()->setText(input.text);
            pressOn(target, input.key, input.text, input.modifiers);
            return;
        case Input::Kind::Key:
            pressOn(target, input.key, input.text, input.modifiers);
            return;
        case Input::Kind::ClickButton:
            clickButton(target->window(), input.pick);
            return;
        case Input::Kind::ClickGrid:
        case Input::Kind::DoubleClickGrid:
            clickGrid(target->window(), input.pick, input.kind == Input::Kind::DoubleClickGrid);
            return;
        }
    }

    // Press and release through the window system's delivery to the target's window, as a
    // keyboard's keys come (shortcuts, popups and modal windows have their say). QTest's own
    // delivery to a window runs the event loop after each key, which lets the next input in
    // before a window the key closed has returned from its loop: no person's key does that.
    static void pressOn(QWidget *target, Qt::Key key, const QString &text,
                        Qt::KeyboardModifiers modifiers)
    {
        QPointer<QWidget> guard(target);
        if (QPointer<QWindow> window = target->window()->windowHandle()) {
            qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
            if (window && guard)
                qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
            return;
        }
        QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
        if (guard)
            QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
    }

    static void clickButton(QWidget *window, quint32 pick)
    {
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->isEnabled() && button->window() == window)
                buttons.append(button);
        if (buttons.isEmpty())
            return;
        QAbstractButton *button = buttons.at(int(pick % quint32(buttons.size())));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    // A click on a spot of one of the window's grids (a cell, a title, or the empty part).
    static void clickGrid(QWidget *window, quint32 pick, bool twice)
    {
        QList<QAbstractItemView *> grids;
        for (QAbstractItemView *grid : window->findChildren<QAbstractItemView *>())
            if (grid->isVisible() && grid->isEnabled() && grid->window() == window
                && grid->viewport()->width() > 0 && grid->viewport()->height() > 0)
                grids.append(grid);
        if (grids.isEmpty())
            return;
        QAbstractItemView *grid = grids.at(int(pick % quint32(grids.size())));
        QWidget *viewport = grid->viewport();
        const QPoint spot(int((pick >> 8) % quint32(viewport->width())),
                          int((pick >> 20) % quint32(viewport->height())));
        if (twice)
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, spot);
        else
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, spot);
    }

    // Leaves a window the hunt does not drive: Esc, or close() when Esc does not close it.
    void leave(const QPointer<QWidget> &window)
    {
        if (!window || !window->isVisible())
            return;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        if (!m_leftOut.contains(name))
            m_leftOut.append(name);
        QWidget *focus = QApplication::focusWidget();
        pressOn(focus && focus->window() == window ? focus : window.data(), Qt::Key_Escape,
                QString(QChar(27)), Qt::NoModifier);
        if (window && window->isVisible()) {
            window->close();
            if (window && window->isVisible())
                window->hide();
        }
    }

    // Esc on whatever has the keyboard; after 40 presses the window with the keyboard (or the
    // latest opened) is closed instead, and named as one Esc could not close. A window still
    // shown after 200 tries (one that shows itself again) is hidden, and named so.
    void closeOne()
    {
        if (++m_closings > 200) {
            for (QWidget *window : openWindows()) {
                m_forcedClosed.append(QString::fromLatin1(window->metaObject()->className())
                                      + QStringLiteral(" (shown again after every close)"));
                window->hide();
            }
            return;
        }
        QWidget *target = keyboardTarget();
        if (m_escapes < 40 && target) {
            ++m_escapes;
            pressOn(target, Qt::Key_Escape, QString(QChar(27)), Qt::NoModifier);
            return;
        }
        const QList<QWidget *> open = openWindows();
        QPointer<QWidget> window = target ? target->window() : nullptr;
        if (!window && !open.isEmpty())
            window = open.first();
        if (!window)
            return;
        m_forcedClosed.append(QString::fromLatin1(window->metaObject()->className()));
        m_escapes = 30;   // ten more presses for what is left under it
        window->close();
        if (window && window->isVisible())
            window->hide();
    }

    std::vector<Input> m_stream;
    size_t m_next = 0;
    QSet<QWidget *> m_before;
    ProgressFile &m_progress;
    Watchdog &m_watchdog;
    QTimer m_timer;
    bool m_posted = false;
    bool m_finished = false;
    bool m_everShown = false;
    QSet<QString> m_shownClasses;
    int m_escapes = 0;
    int m_closings = 0;
    QStringList m_forcedClosed;
    QStringList m_leftOut;
};

} // namespace

class CrashHunt : public PayrollTest
{
protected:
    CrashHunt() { firstCompany = Core::FirstCompany::ReadyChart; }

    void SetUp() override
    {
        PayrollTest::SetUp();
        dm->ScreenWidth = TestSupport::ScreenWidth;
        dm->AlwaysMaxScrn = false;
        accounting = std::make_unique<TDmAc>(*dm1f);
        DmAc = accounting.get();
        preview = std::make_unique<TFrmPreview>();
        FrmPreview = preview.get();
        registerProgramWindows();
        qApp->installEventFilter(&helpKey);
        // The item the sales bill before a window sells, as the first sale's guide makes it.
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_FLW, M_slpr1) "
                       "VALUES (2, 'قلم', 1, 5)"));
        dm->finmast.open();
        // What a person types into a box: the chart's accounts, the items, dates, amounts.
        Platform::Statement accounts(db(), s("SELECT MS_NUM FROM Facmast ORDER BY MS_NUM"));
        while (accounts.next())
            words.append(QString::number(accounts.value(0).toLongLong()));
        words << s("1") << s("2") << s("10") << s("100") << s("2.5") << s("01/03/2026")
              << s("2026") << s("3") << s("محمد") << s("نقدا");
        progress.open(settings.progress);
        m_companyFile = db().path();
        // A colleague at another workstation keeps the company open, as in a firm's office: the
        // companies window then refuses to delete it, and every window after it still finds
        // the books the hunt checks.
        m_colleague.open(m_companyFile);
    }

    void TearDown() override
    {
        m_colleague.close();
        // The desk notebook stays for the program's life, on the users-and-options module of
        // this test: it goes with it.
        delete FrmMain;
        qApp->removeEventFilter(&helpKey);
        FrmPreview = nullptr;
        preview.reset();
        DmAc = nullptr;
        accounting.reset();
        PayrollTest::TearDown();
    }

    // A record saved by keys in a window before the hunted one: the window registered as the
    // menu entry `entryName` is opened and `keys` typed into it at a typist's pace, every
    // question taking its default; `saved` (a count query) must have grown by one.
    // On the fresh company of an order's first window the record must be saved (else the
    // keys above no longer save it); later, the streams before may have changed the company
    // (a fixed account taken away, the record's number used) and a record not saved is
    // counted, not failed.
    void saveByKeys(const char *entryName, const std::vector<Input> &keys, const char *saved)
    {
        answers.clear();
        const int before = db().scalar(s(saved)).toInt();
        answers.defaults = true;
        runStream(entry(s(entryName)), keys);
        answers.defaults = false;
        if (db().scalar(s(saved)).toInt() == before + 1)
            return;
        ++m_notSaved;
        EXPECT_GT(m_hunted, 0) << "the record before the first window was not saved by "
                               << entryName << ": "
                               << answers.shownTexts().join(s(" | ")).left(400).toStdString();
    }

    static std::vector<Input> keysOf(const QString &typed)
    {
        std::vector<Input> keys;
        for (const QChar c : typed)
            keys.push_back(Input::character(c));
        return keys;
    }

    std::function<void()> entry(const QString &name)
    {
        for (const TestSupport::ProgramWindow &window : windows())
            if (window.caption == name)
                return window.open;
        ADD_FAILURE() << "no menu entry " << name.toStdString();
        return [] {};
    }

    const QList<TestSupport::ProgramWindow> &windows()
    {
        if (m_windows.isEmpty())
            m_windows = TestSupport::everyProgramWindow(*dm, s("الشركة الأولى"));
        return m_windows;
    }

    // The record each order saves before every window.
    void before(const QString &order)
    {
        if (order == QLatin1String("account")) {
            // F6, a new number under the customers' group, its name, F8, Esc.
            std::vector<Input> keys = {Input::press(Qt::Key_F6)};
            for (const Input &key : keysOf(s("1203\r\rحساب جديد\r")))
                keys.push_back(key);
            keys.push_back(Input::press(Qt::Key_F8));
            keys.push_back(Input::press(Qt::Key_Escape, QString(QChar(27))));
            saveByKeys("تسجيل الحسابات", keys, "SELECT count(*) FROM Facmast");
        } else if (order == QLatin1String("item")) {
            // F6, the number proposed, the name, F8, Esc.
            std::vector<Input> keys = {Input::press(Qt::Key_F6)};
            for (const Input &key : keysOf(s("\rممحاة\r")))
                keys.push_back(key);
            keys.push_back(Input::press(Qt::Key_F8));
            keys.push_back(Input::press(Qt::Key_Escape, QString(QChar(27))));
            saveByKeys("تسجيل الاصناف", keys, "SELECT count(*) FROM Finmast");
        } else if (order == QLatin1String("bill")) {
            // F6, through the number, date and currency to the account: the cash box; the
            // item 2, its unit, 2 of it; F8, Esc.
            std::vector<Input> keys = {Input::press(Qt::Key_F6)};
            for (const Input &key : keysOf(s("\r\r\r120101\r\r2\r\r2\r")))
                keys.push_back(key);
            keys.push_back(Input::press(Qt::Key_F8));
            keys.push_back(Input::press(Qt::Key_Escape, QString(QChar(27))));
            saveByKeys("تسجيل فواتير المبيعات", keys,
                       "SELECT count(*) FROM Fbills WHERE Bl_type = 1");
        }
    }

    // Opens the window with `open` and drives it with `stream` until the stream is spent and
    // every window it opened has closed; opens it again when it closes before the stream ends.
    // Returns the driver's figures.
    struct Run
    {
        int sent = 0;
        bool shown = false;
        QStringList forcedClosed;
        QStringList leftOut;
        QSet<QString> shownClasses;
    };

    Run runStream(const std::function<void()> &open, const std::vector<Input> &stream)
    {
        Driver driver(stream, progress, watchdog);
        driver.start();
        watchdog.setRunning(true);
        for (int opening = 0; opening < 20 && !driver.streamSpent(); ++opening) {
            const int sentBefore = driver.sent();
            Platform::runReportingErrors(open);
            // A modeless window, or one a key opened that is still there.
            while (!driver.openWindows().isEmpty() && !driver.streamSpent())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!driver.everShown() || driver.sent() == sentBefore)
                break;   // it did not open, or took no key: nothing more to drive
        }
        while (!driver.finished()) {
            if (driver.openWindows().isEmpty() && !driver.streamSpent())
                break;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        watchdog.setRunning(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return Run{driver.sent(), driver.everShown(), driver.forcedClosed(), driver.leftOut(),
                   driver.shownClasses()};
    }

    // The books after a window's stream; `where` names the window, order, seed and stream.
    void checkBooks(const std::string &where)
    {
        SCOPED_TRACE(where);
        Platform::Connection &books = db();
        // Leaving the accounting program or the personnel window closes the company (and the
        // launcher's windows then open the empty company database, read-only): the person
        // chooses the company again to go on, and the hunt does the same.
        if (!books.isOpen() || books.isReadOnly() || books.path() != m_companyFile) {
            ASSERT_TRUE(open());
        }
        EXPECT_EQ(books.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
        EXPECT_EQ(books.transactionDepth(), 0) << "a transaction was left open";
        // Every entry balances to the last unit of the local currency.
        const int decimals = dm->LocalDecimals;
        const double unit = std::pow(10.0, decimals);
        Platform::Statement entries(
            books, s("SELECT Tr_DlSerNo, "
                     "SUM(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 ELSE 0 END), "
                     "SUM(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 ELSE 0 END), "
                     "SUM(CASE WHEN Tr_type IN (1, 2) THEN 0 ELSE 1 END), "
                     "(SELECT Dl_BType FROM AcDaly WHERE Dl_SerNo = Tr_DlSerNo) "
                     "FROM AcTran GROUP BY Tr_DlSerNo"));
        while (entries.next()) {
            const double debit = entries.value(1).toDouble();
            const double credit = entries.value(2).toDouble();
            EXPECT_EQ(std::llround(debit * unit), std::llround(credit * unit))
                << "entry " << entries.value(0).toLongLong() << " of type "
                << entries.value(4).toInt() << " does not balance: " << debit << " / " << credit;
            EXPECT_EQ(entries.value(3).toInt(), 0)
                << "entry " << entries.value(0).toLongLong() << " has lines neither debit nor "
                << "credit";
            EXPECT_FALSE(entries.value(4).isNull())
                << "lines of entry " << entries.value(0).toLongLong() << " without its header";
        }
        for (const QString &fault : documentsWithoutEntry())
            ADD_FAILURE() << fault.toStdString();
    }

    // The saved documents that post an entry and have none (the repair tool's list of
    // documents without entry), each as the failure to report. Passed over: a multiple entry
    // (249), whose document and lines are stored as they are typed and whose entries only its
    // Save writes; a document with nothing to post (no lines, no amount), whose entry has no
    // lines; and a document whose entry the manual entries window cancelled or erased
    // (entriesWindowChanges), which that window may do after its warning.
    QStringList documentsWithoutEntry()
    {
        Platform::Connection &books = db();
        QStringList faults;
        Platform::Statement unposted(books, Admin::DocumentsWithoutEntrySql());
        unposted.bind({{s("Dt1"), QDate(1900, 1, 1)}, {s("Dt2"), QDate(2200, 1, 1)}});
        while (unposted.next()) {
            const Platform::Params serial{{s("s"), unposted.value(5)}};
            const double total =
                books.scalar(s("SELECT Bl_total FROM Fbills WHERE Bl_SerNo = :s"), serial)
                    .toDouble();
            const int lines =
                books.scalar(s("SELECT (SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s) "
                               "+ (SELECT count(*) FROM FbExAcNext WHERE Be_BlSerNo = :s)"),
                             serial)
                    .toInt();
            if (unposted.value(1).toInt() == 249 || (lines == 0 && total == 0)
                || m_changedInEntriesWindow.contains(unposted.value(5).toLongLong()))
                continue;
            faults.append(QStringLiteral("document %1 %2 (serial %3, total %4, lines %5) has no "
                                         "entry")
                              .arg(unposted.value(0).toString())
                              .arg(unposted.value(2).toLongLong())
                              .arg(unposted.value(5).toLongLong())
                              .arg(total)
                              .arg(lines));
        }
        return faults;
    }

    // The live entries of documents (not cancelled, with lines): entry serial to document.
    QHash<qint64, qint64> liveDocumentEntries()
    {
        QHash<qint64, qint64> entries;
        Platform::Statement live(db(), s("SELECT Dl_SerNo, Dl_BlSerNo FROM AcDaly WHERE "
                                         "ifnull(Deleted, 0) = 0 AND ifnull(Dl_BlSerNo, 0) <> 0 "
                                         "AND EXISTS (SELECT 1 FROM AcTran "
                                         "WHERE Tr_DlSerNo = Dl_SerNo)"));
        while (live.next())
            entries.insert(live.value(0).toLongLong(), live.value(1).toLongLong());
        return entries;
    }

    // After a stream in which the windows `shown` were shown: the documents of `before` (the
    // live entries before the stream) whose entry the manual entries window (TAcKaedF) changed
    // as only it does, apart from the document: cancelled (the header marked, its lines kept)
    // or erased (the header and its lines gone). An entry lost in any other way, or while that
    // window was not shown, is not noted, and the books' check reports it.
    void entriesWindowChanges(const QHash<qint64, qint64> &before, const QSet<QString> &shown)
    {
        if (!shown.contains(s("TAcKaedF")))
            return;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const Platform::Params entry{{s("e"), it.key()}};
            const QVariant cancelled =
                db().scalar(s("SELECT ifnull(Deleted, 0) FROM AcDaly WHERE Dl_SerNo = :e"), entry);
            const int lines =
                db().scalar(s("SELECT count(*) FROM AcTran WHERE Tr_DlSerNo = :e"), entry).toInt();
            const bool erased = !cancelled.isValid() && lines == 0;
            if (erased || (cancelled.toBool() && lines > 0))
                m_changedInEntriesWindow.insert(it.value());
        }
    }

    // Every window, in menu order, driven by the order's streams after its record (before()).
    void hunt(const QString &order)
    {
        if (!settings.orders.isEmpty() && !settings.orders.contains(order))
            GTEST_SKIP() << "order " << order.toStdString() << " not asked for";
        // Resuming: the orders before the one to resume in ran already.
        static const QStringList orders = {s("alone"), s("account"), s("item"), s("bill")};
        if (!settings.resumeOrder.isEmpty()
            && orders.indexOf(order) < orders.indexOf(settings.resumeOrder))
            GTEST_SKIP() << "order " << order.toStdString() << " ran before the resume";
        int streams = 0;
        int keys = 0;
        QSet<QString> hunted;
        QStringList forced;
        QSet<QString> leftOut;
        const QList<TestSupport::ProgramWindow> &all = windows();
        for (int index = 0; index < all.size(); ++index) {
            const TestSupport::ProgramWindow &window = all.at(index);
            const QString title = window.name + QLatin1Char(' ') + window.caption;
            if (!settings.windows.pattern().isEmpty() && !title.contains(settings.windows))
                continue;
            for (int stream = 0; stream < settings.streams; ++stream) {
                if (order == settings.resumeOrder
                    && (index < settings.resumeIndex
                        || (index == settings.resumeIndex && stream < settings.resumeStream)))
                    continue;
                const QString position = order + QLatin1Char(' ') + QString::number(index)
                    + QLatin1Char(' ') + QString::number(stream);
                const std::string where = QStringLiteral(
                    "window %1 %2 (order %3, seed %4, stream %5; replay: bash "
                    "scripts/crashhunt.sh --seed %4 --streams %6 --orders %3 --windows '^%7 ')")
                    .arg(index).arg(title, order).arg(settings.seed)
                    .arg(stream).arg(stream + 1)
                    .arg(window.name)
                    .toStdString();
                progress.line(s("start ") + position + QLatin1Char(' ') + title);
                before(order);
                progress.startKeys(QString::fromStdString(where));
                answers.reseed(streamSeed(settings.seed ^ 0xA5A5, order, window.name, stream));
                answers.clear();
                const QHash<qint64, qint64> entries = liveDocumentEntries();
                const Run run = runStream(
                    window.open, randomStream(streamSeed(settings.seed, order, window.name, stream),
                                              settings.keys, words));
                ++streams;
                ++m_hunted;
                keys += run.sent;
                if (run.shown)
                    hunted.insert(title);
                for (const QString &closed : run.forcedClosed)
                    forced.append(title + s(": ") + closed);
                for (const QString &name : run.leftOut)
                    leftOut.insert(name);
                entriesWindowChanges(entries, run.shownClasses);
                checkBooks(where);
                progress.line(s("done ") + position + s(" keys ") + QString::number(run.sent)
                              + s(" shown ") + QString::number(run.shown ? 1 : 0)
                              + s(" forced ") + QString::number(run.forcedClosed.size()));
            }
        }
        std::printf("crash hunt, order %s: windows %d, streams %d, keys %d, windows Esc did not "
                    "close %lld, records before a window not saved %d\n",
                    qPrintable(order), int(hunted.size()), streams, keys,
                    static_cast<long long>(forced.size()), m_notSaved);
        for (const QString &closed : forced)
            std::printf("  closed by close(): %s\n", qPrintable(closed));
        for (const QString &name : leftOut)
            std::printf("  left at once: %s\n", qPrintable(name));
    }

    Settings settings = Settings::fromEnvironment();
    RandomAnswers answers;
    Platform::MessageServiceScope scope{&answers};
    std::unique_ptr<TDmAc> accounting;
    std::unique_ptr<TFrmPreview> preview;
    Help::HelpKey helpKey;
    QStringList words;
    ProgressFile progress;
    Watchdog watchdog;

private:
    QList<TestSupport::ProgramWindow> m_windows;
    QString m_companyFile;
    Platform::Connection m_colleague{QStringLiteral("hunt colleague")};
    QSet<qint64> m_changedInEntriesWindow;   // documents (Bl_SerNo): entriesWindowChanges
    int m_hunted = 0;     // streams run in this order
    int m_notSaved = 0;   // records before a window that were not saved
};

TEST_F(CrashHunt, EveryWindowAlone)
{
    hunt(s("alone"));
}

TEST_F(CrashHunt, EveryWindowAfterAnAccountSaved)
{
    hunt(s("account"));
}

TEST_F(CrashHunt, EveryWindowAfterAnItemSaved)
{
    hunt(s("item"));
}

TEST_F(CrashHunt, EveryWindowAfterABillSaved)
{
    hunt(s("bill"));
}

// The books' check knows the one way a document's entry may go apart from the document: the
// manual entries window cancelling or erasing it after its warning. An entry lost in any other
// way, or while that window was not shown, is still reported.
TEST_F(CrashHunt, AnEntryLostIsReportedUnlessTheEntriesWindowCancelledOrErasedIt)
{
    const auto lastBillsEntry = [this] {
        before(s("bill"));
        return db().scalar(s("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = (SELECT "
                             "max(Bl_SerNo) FROM Fbills WHERE Bl_type = 1)")).toLongLong();
    };
    const QSet<QString> entriesWindow{s("TAcKaedF")};

    // Cancelled: reported when the entries window was not shown, passed when it was.
    const qint64 cancelled = lastBillsEntry();
    ASSERT_GT(cancelled, 0);
    EXPECT_TRUE(documentsWithoutEntry().isEmpty());
    QHash<qint64, qint64> live = liveDocumentEntries();
    dm->AcKaedMarkDeleted(cancelled, true);
    entriesWindowChanges(live, {s("TAcmastForm")});
    EXPECT_EQ(documentsWithoutEntry().size(), 1);
    entriesWindowChanges(live, entriesWindow);
    EXPECT_TRUE(documentsWithoutEntry().isEmpty());

    // Erased with its lines, while the window was shown: passed.
    const qint64 erased = lastBillsEntry();
    live = liveDocumentEntries();
    Core::DeleteKaed(erased);
    entriesWindowChanges(live, entriesWindow);
    EXPECT_TRUE(documentsWithoutEntry().isEmpty());

    // Lines lost under a header left as it was: reported, the window shown or not.
    const qint64 lost = lastBillsEntry();
    live = liveDocumentEntries();
    db().execute(s("DELETE FROM AcTran WHERE Tr_DlSerNo = :e"), {{s("e"), lost}});
    entriesWindowChanges(live, entriesWindow);
    const QStringList faults = documentsWithoutEntry();
    ASSERT_EQ(faults.size(), 1);
    EXPECT_TRUE(faults.first().endsWith(s("has no entry"))) << faults.first().toStdString();
}
