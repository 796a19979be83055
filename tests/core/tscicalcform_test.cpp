#include "core/tscicalcform.h"
#include "platform/messageservice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class SciCalcFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = ShowSciCalc();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    void TearDown() override
    {
        if (form)
            form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void click(const char *name)
    {
        auto *key = form->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(key, nullptr) << name;
        key->click();
    }

    QAction *menuAction(const char *caption) const
    {
        for (QAction *menu : form->findChild<QMenuBar *>()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == s(caption))
                    return action;
        return nullptr;
    }

    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope{&messages};
    QPointer<TSciCalcForm> form;
};

} // namespace

TEST_F(SciCalcFormTest, OpensInStandardModeAndSwitchesToScientific)
{
    EXPECT_EQ(form->windowTitle(), s("الحاسبة المكتبية "));
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form->width(), 270);
    EXPECT_FALSE(form->isScientific());
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("FactorButton"))->isVisible());
    EXPECT_EQ(form->displayText(), s("0"));

    QAction *scientific = menuAction("علمي");
    ASSERT_NE(scientific, nullptr);
    scientific->trigger();
    EXPECT_EQ(form->width(), 402);
    EXPECT_TRUE(scientific->isChecked());
    EXPECT_TRUE(form->findChild<QPushButton *>(QStringLiteral("FactorButton"))->isVisible());

    menuAction("عادي")->trigger();
    EXPECT_EQ(form->width(), 270);
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("FactorButton"))->isVisible());
}

TEST_F(SciCalcFormTest, KeysByName)
{
    struct KeyCase
    {
        std::vector<const char *> keys;
        const char *display;
    };
    const KeyCase cases[] = {
        {{"SevenButton", "PlusButton", "FiveButton", "EqualButton"}, "12"},
        {{"TwoButton", "xUPyButton", "OneButton", "ZeroButton", "EqualButton"}, "1024"},
        {{"FiveButton", "FactorButton"}, "120"},
        {{"NineButton", "RootButton", "FourButton"}, "34"},
        {{"OneButton", "CommaButton", "FiveButton", "MultiplyButton", "FourButton",
          "EqualButton"}, "6"},
        {{"EightButton", "SignButton", "MinusButton", "TwoButton", "EqualButton"}, "-10"},
        {{"ThreeButton", "DivideButton", "ZeroButton", "EqualButton"}, "0"},
    };
    for (const KeyCase &c : cases) {
        click("ClearAllButton");
        for (const char *key : c.keys)
            click(key);
        EXPECT_EQ(form->displayText(), s(c.display)) << c.keys.front();
    }
    EXPECT_EQ(messages.shownTexts(), QStringList{s("Division by Zero")});
}

TEST_F(SciCalcFormTest, TypedKeys)
{
    QWidget *edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_3);
    QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_5);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form->displayText(), s("15.5"));

    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(form->displayText(), s("0"));
    QTest::keyClicks(edit, QStringLiteral("x7y"));
    EXPECT_EQ(form->displayText(), s("7"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(form->displayText(), s("0"));

    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(SciCalcFormTest, CopyAndPasteTheDisplay)
{
    click("FourButton");
    click("TwoButton");
    menuAction("نسخ")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), s("42"));

    QApplication::clipboard()->setText(QStringLiteral("2.5"));
    menuAction("لصق")->trigger();
    EXPECT_EQ(form->displayText(), s("2.5"));
    click("MultiplyButton");
    click("FourButton");
    click("EqualButton");
    EXPECT_EQ(form->displayText(), s("10"));
}

TEST_F(SciCalcFormTest, OpenCalculatorsShareOneStateAndClosingClearsIt)
{
    QPointer<TSciCalcForm> second = ShowSciCalc();
    click("SixButton");
    EXPECT_EQ(second->displayText(), s("6"));
    click("MemPlusBtn");

    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(form->displayText(), s("0"));
    EXPECT_EQ(Core::Calculator::shared().memory(), 0);
}
