/*
 * Drives the help window the way a reader does: a key press goes to a widget, the HelpKey filter
 * on the application catches it, and the test looks at what HelpWindow::current() then holds. The
 * filter, the message service and the help window are shared by the whole process, so the fixture
 * sets up the first two before each test and clears all three afterwards. The search and Esc tests
 * go round the key and open the window with showTopic().
 */
#include "help/helpkey.h"
#include "help/helptopics.h"
#include "help/helpwindow.h"

#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace HelpWindowTest {

// Windows named like the program's: the bill window and one without a section.
class Tbillform : public QWidget
{
    Q_OBJECT

public:
    // F1 is pressed in this field and not in the window itself, so the lookup has to climb from a
    // child to the window around it.
    Tbillform()
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
    }
    QLineEdit *field;
};

// Q_OBJECT gives the class a meta-object of its own; without it the window would report itself as
// a plain QWidget.
class TNoSectionF : public QWidget
{
    Q_OBJECT
};

} // namespace HelpWindowTest

namespace {

class HelpWindowKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qApp->installEventFilter(&key);
        Platform::setMessageService(&messages);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&key);
        // The service lives in the fixture, so the global pointer is cleared before the fixture is
        // destroyed.
        Platform::setMessageService(nullptr);
        delete Help::HelpWindow::current();
    }

    Help::HelpKey key;
    Platform::ScriptedMessageService messages;
};

TEST_F(HelpWindowKeys, F1InAWindowOpensItsSection)
{
    HelpWindowTest::Tbillform bill;
    bill.show();
    QTest::keyClick(bill.field, Qt::Key_F1);
    Help::HelpWindow *help = Help::HelpWindow::current();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->anchor(), QStringLiteral("610"));
    ASSERT_NE(help->sections()->currentItem(), nullptr);
    const QString title = QStringLiteral("الفواتير والبيان الجمركي");
    EXPECT_EQ(help->sections()->currentItem()->text(), title);
    // The section's title is the first line the reader sees.
    EXPECT_GT(help->page()->verticalScrollBar()->value(), 0);
    // A point 4 pixels below the top edge, halfway across, lies on the uppermost visible line
    // whichever way the text runs.
    const QPoint top(help->page()->viewport()->width() / 2, 4);
    EXPECT_EQ(help->page()->cursorForPosition(top).block().text(), title);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(HelpWindowKeys, AWindowWithoutASectionOpensTheContents)
{
    HelpWindowTest::TNoSectionF window;
    window.show();
    QTest::keyClick(&window, Qt::Key_F1);
    Help::HelpWindow *help = Help::HelpWindow::current();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->anchor(), QString());
    EXPECT_EQ(help->page()->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(help->page()->toPlainText().trimmed().isEmpty());
    EXPECT_GT(help->sections()->count(), 0);
}

TEST_F(HelpWindowKeys, TheSearchFindsWordsOfTheManual)
{
    Help::HelpWindow *help = Help::HelpWindow::showTopic(QString());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->find(QStringLiteral("الفواتير")));
    EXPECT_TRUE(help->find(QStringLiteral("الفواتير")));   // the next one, or the first again
    EXPECT_FALSE(help->find(QStringLiteral("كلمةلاتوجدفيالدليل")));
    EXPECT_FALSE(help->find(QStringLiteral("  ")));
}

// Esc closes the help window from each of its controls: the page, the list of sections and the
// search box.
TEST_F(HelpWindowKeys, EscClosesTheHelpWindowFromEachOfItsControls)
{
    for (const char *control : {"page", "sections", "search"}) {
        SCOPED_TRACE(control);
        // Closing may delete the window, and the QPointer then turns null instead of dangling.
        QPointer<Help::HelpWindow> help = Help::HelpWindow::showTopic(QString());
        ASSERT_FALSE(help.isNull());
        QWidget *focus = control == std::string("page") ? static_cast<QWidget *>(help->page())
            : control == std::string("sections") ? static_cast<QWidget *>(help->sections())
                                                 : static_cast<QWidget *>(help->searchBox());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests made at this loop level, so
        // they are sent explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(help.isNull() || !help->isVisible());
    }
}

TEST_F(HelpWindowKeys, AMissingManualIsNamedAndNoWindowOpens)
{
    const QString share = Platform::Paths::shareFolder();
    QTemporaryDir empty;
    Platform::Paths::setShareFolder(empty.path());
    HelpWindowTest::Tbillform bill;
    bill.show();
    QTest::keyClick(bill.field, Qt::Key_F1);
    // Put back before the first check: a failing ASSERT leaves the test at once, and later tests
    // would then look for the manual in the empty folder.
    Platform::Paths::setShareFolder(share);
    EXPECT_EQ(Help::HelpWindow::current(), nullptr);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown().front().text.contains(empty.path()));
}

} // namespace

#include "helpwindow_test.moc"
