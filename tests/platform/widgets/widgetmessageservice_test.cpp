#include "platform/widgetmessageservice.h"

#include "platform/connection.h"
#include "platform/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the box showed: its height, whether its buttons lay inside it and on the screen, and
// whether its text scrolls.
struct ShownBox
{
    int height = 0;
    bool buttonsInSight = false;
    bool textScrolls = false;
    QString text;
};

// Runs `show` (which shows a message box modally) and reads the box once it is up, then
// presses its first button.
ShownBox whileShown(const std::function<void()> &show)
{
    ShownBox shown;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        shown.height = box->frameGeometry().height();
        shown.buttonsInSight = !box->buttons().isEmpty();
        for (QAbstractButton *button : box->buttons()) {
            const QRect place(button->mapTo(box, QPoint()), button->size());
            const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
            shown.buttonsInSight = shown.buttonsInSight && box->rect().contains(place)
                && screen.contains(onScreen);
        }
        auto *scroll = box->findChild<QScrollArea *>();
        shown.textScrolls = scroll && scroll->isVisible();
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shown.text = label->text();
        box->buttons().first()->click();
    });
    watch.start();
    show();
    return shown;
}

// Presses the first button of the next message box once it is up, `watcher` filtering the
// box's events from then on.
void pressWhenShown(QTimer &watch, QObject *watcher)
{
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&watch, watcher] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        box->installEventFilter(watcher);
        box->buttons().first()->click();
    });
    watch.start();
}

// Stands for a display that activates no window when a message box closes (X11 without a
// window manager): filters the box's events.
struct NothingActivated : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            QApplication::setActiveWindow(nullptr);
        return false;
    }
};

} // namespace

// A report of a run with more lines than the screen holds (the new year's personnel summary)
// scrolls its text, the box stays on the 800-pixel screen and its buttons in reach; a message
// of a few lines is shown as it is.
TEST(WidgetMessageServiceTest, ATextTallerThanTheScreenScrollsWithTheButtonsInSight)
{
    Platform::WidgetMessageService service;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("الموظفون المنقولون إلى السنة الجديدة : %1").arg(i));
    const QString tall = lines.join(QLatin1Char('\n'));
    const QString shortText = QStringLiteral("تم الحفظ");
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    struct Case
    {
        const char *name;
        QString text;
        bool ask;
        bool scrolls;
    };
    const Case cases[] = {
        {"tall message", tall, false, true},
        {"tall question", tall, true, true},
        {"short message", shortText, false, false},
        {"short question", shortText, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ShownBox shown = whileShown([&] {
            if (c.ask) {
                Platform::MessageService::Message question;
                question.text = c.text;
                question.buttons = Platform::MessageService::Buttons::YesNo;
                service.ask(question);
            } else {
                service.showMessage(c.text);
            }
        });
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.textScrolls, c.scrolls);
        EXPECT_TRUE(shown.buttonsInSight);
        EXPECT_LE(shown.height, screenHeight - 40);
    }
}

// After a message, whatever the display does when the box closes (X11 without a window manager
// activates no window), the window that had the keyboard has it again, on the control that had
// it: the next key typed reaches that control.
TEST(WidgetMessageServiceTest, TheKeyboardGoesBackToTheControlThatHadIt)
{
    Platform::WidgetMessageService service;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *account = new QLineEdit;
    auto *amount = new QLineEdit;
    layout->addWidget(account);
    layout->addWidget(amount);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The display activates nothing when a box closes.
    NothingActivated display;
    const struct
    {
        const char *name;
        std::function<void()> show;
    } cases[] = {
        {"message", [&] { service.showMessage(QStringLiteral("القيمة غير مقبولة")); }},
        {"question",
         [&] {
             Platform::MessageService::Message question;
             question.text = QStringLiteral("هل تريد حفظ التغيرات ؟");
             question.buttons = Platform::MessageService::Buttons::YesNo;
             service.ask(question);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        amount->clear();
        amount->setFocus();
        ASSERT_TRUE(amount->hasFocus());
        QTimer watch;
        pressWhenShown(watch, &display);
        c.show();
        for (int i = 0; i < 20 && QApplication::activeWindow() != &window; ++i)
            QTest::qWait(5);
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), amount);
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClicks(focus, QStringLiteral("15"));
        EXPECT_EQ(amount->text(), QStringLiteral("15"));
    }
}

// A message raised between two windows (a search just closed under the keyboard, its window
// asked back to the front and not yet given the keyboard by the display): the keyboard goes
// back to the modal window in front, to the control it last had.
TEST(WidgetMessageServiceTest, AMessageRaisedBetweenWindowsGivesTheKeyboardToTheWindowInFront)
{
    Platform::WidgetMessageService service;
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    auto *account = new QLineEdit;
    auto *amount = new QLineEdit;
    layout->addWidget(account);
    layout->addWidget(amount);
    window.setModal(true);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    amount->setFocus();
    ASSERT_TRUE(amount->hasFocus());
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    NothingActivated display;
    QTimer watch;
    pressWhenShown(watch, &display);
    service.showMessage(QStringLiteral("يجب إدخال رقم ح/الحساب"));
    for (int i = 0; i < 20 && QApplication::activeWindow() != &window; ++i)
        QTest::qWait(5);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), amount);
    if (QWidget *focus = QApplication::focusWidget())
        QTest::keyClicks(focus, QStringLiteral("15"));
    EXPECT_EQ(amount->text(), QStringLiteral("15"));
}

// The control that had the keyboard may be gone when the box closes: a grid's cell editor
// closes with the line the message refused. The keyboard goes to the grid it was typing in,
// not to the window's first box, where the next item number would change the bill's number.
TEST(WidgetMessageServiceTest, AControlGoneMeanwhileLeavesTheKeyboardToItsGrid)
{
    Platform::WidgetMessageService service;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *number = new QLineEdit;
    auto *grid = new QTableWidget(2, 2);
    layout->addWidget(number);
    layout->addWidget(grid);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    grid->edit(grid->model()->index(1, 0));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid->isAncestorOf(editor));
    // While the box is up the line goes and its editor with it; the box is pressed once the
    // editor is gone, and the display activates nothing when it closes.
    NothingActivated display;
    QPointer<QWidget> lineEditor = editor;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (grid->rowCount() == 2) {
            grid->removeRow(1);
            return;
        }
        if (lineEditor)
            return;
        watch.stop();
        box->installEventFilter(&display);
        box->buttons().first()->click();
    });
    watch.start();
    service.showMessage(QStringLiteral("رقم الصنف غير موجود"));
    for (int i = 0; i < 20 && QApplication::activeWindow() != &window; ++i)
        QTest::qWait(5);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_FALSE(number->hasFocus());
}

// A message shown while a window is being opened over the one that has the keyboard (the new
// window's notice as it is shown): the new window keeps the keyboard when the message closes,
// and the window behind it is not activated on the way.
TEST(WidgetMessageServiceTest, AWindowBeingOpenedKeepsTheKeyboard)
{
    Platform::WidgetMessageService service;
    QWidget window;
    auto *account = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    account->setFocus();
    struct NoticeOnShow : QDialog
    {
        NoticeOnShow(QWidget *parent, Platform::WidgetMessageService &service)
            : QDialog(parent), m_service(service)
        {
            auto *layout = new QVBoxLayout(this);
            layout->addWidget(entry);
        }
        QLineEdit *entry = new QLineEdit;
        bool activeOnceShown = false;

    protected:
        void showEvent(QShowEvent *event) override
        {
            QDialog::showEvent(event);
            if (m_notified)
                return;
            m_notified = true;
            m_service.showMessage(QStringLiteral("رقم حساب غير مسجل"));
            QTimer::singleShot(100, this, [this] {
                activeOnceShown = QApplication::activeWindow() == this;
                accept();
            });
        }

    private:
        Platform::WidgetMessageService &m_service;
        bool m_notified = false;
    } opened(&window, service);
    // Counts the activations of the window behind once the message has closed.
    struct Activations : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && watched != behind)
                counting = true;
            if (event->type() == QEvent::WindowActivate && watched == behind && counting)
                ++count;
            return false;
        }
        QObject *behind = nullptr;
        bool counting = false;
        int count = 0;
    } activations;
    activations.behind = &window;
    window.installEventFilter(&activations);
    QTimer watch;
    pressWhenShown(watch, &activations);
    opened.exec();
    EXPECT_TRUE(opened.activeOnceShown);
    EXPECT_EQ(activations.count, 0);
}

// A message shown while a modal window is open (the log-in asked for another drive, over the
// window that asked for it) belongs over that modal window, even when the window below it is
// still the active one: parented to the one below, it would be drawn under the modal window, out
// of sight, while it holds the keyboard.
TEST(WidgetMessageServiceTest, AMessageStandsOverTheModalWindowOpen)
{
    QWidget below;
    below.show();
    QDialog modal(&below);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    QApplication::setActiveWindow(&below);

    QWidget *parent = nullptr;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        parent = box->parentWidget();
        box->buttons().first()->click();
    });
    watch.start();
    Platform::WidgetMessageService service;
    service.showMessage(QStringLiteral("تأكد من رقم المستخدم و كلمة المرور"));
    EXPECT_EQ(parent, &modal);
}

// A message given while a save writes (a warning after the row is written, before the save
// commits) is read once the save has ended: while it is on the screen, another workstation saves
// to the same file at once instead of waiting for this user to press OK.
TEST(WidgetMessageServiceTest, AMessageGivenWhileASaveWritesWaitsAndLeavesTheFileFree)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("1.mdb"));
    Platform::Connection here;
    here.open(path, true);
    here.execute(QStringLiteral("CREATE TABLE saved (n INTEGER)"));
    Platform::Connection other;
    other.open(path);
    other.setBusyTimeout(0);
    Platform::WidgetMessageService service;

    bool shownDuringSave = false;
    bool otherSaved = false;
    QString shownText;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        shownDuringSave = here.transactionDepth() > 0;
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shownText = label->text();
        try {
            other.execute(QStringLiteral("INSERT INTO saved VALUES (2)"));
            otherSaved = true;
        } catch (const Platform::AppError &) {
        }
        box->buttons().first()->click();
    });
    watch.start();

    here.begin();
    here.execute(QStringLiteral("INSERT INTO saved VALUES (1)"));
    service.showMessage(QStringLiteral("لم يسجل هذا الموظف في سجل الحسابات بعد"));
    EXPECT_TRUE(shownText.isEmpty()) << "shown while the save held the file";
    here.commit();

    EXPECT_EQ(shownText, QStringLiteral("لم يسجل هذا الموظف في سجل الحسابات بعد"));
    EXPECT_FALSE(shownDuringSave);
    EXPECT_TRUE(otherSaved);
    EXPECT_EQ(here.scalar(QStringLiteral("SELECT count(*) FROM saved")).toInt(), 2);

    // With no save in progress the message shows at once.
    shownText.clear();
    watch.start();
    service.showMessage(QStringLiteral("تم"));
    EXPECT_EQ(shownText, QStringLiteral("تم"));
}
