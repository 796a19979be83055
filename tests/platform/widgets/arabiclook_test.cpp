#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetrics>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QRect>
#include <QStyle>
#include <QTest>
#include <QPushButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The room the menu bar is given above the button.
constexpr int MenuBarRoom = 60;

// Draws a menu bar and a button holding `caption`.
QImage drawn(const QString &caption)
{
    QWidget window;
    auto *bar = new QMenuBar(&window);
    bar->addMenu(caption);
    // The bar as tall as its titles: a title it cannot hold goes behind its extension arrow.
    bar->resize(300, bar->sizeHint().height());
    auto *button = new QPushButton(caption, &window);
    button->move(0, MenuBarRoom);
    window.resize(300, MenuBarRoom + 50);
    // Shown: a menu bar lays out and draws its titles only then.
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return window.grab().toImage();
}

// An Arabic caption with a key letter ("ال&فواتير") keeps its word joined, and the menu bar
// underlines the key letter: its title is drawn as the plain word is, with a short line under
// it added and nothing else changed, as wide as one letter at most; the button is drawn as the
// plain word is.
TEST(ArabicLookTest, MenuTitlesUnderlineTheirKeyLetterAndKeepTheirWordsJoined)
{
    for (const char *caption : {"ال&فواتير", "&المحاسبة", "ض&ريبة مضافة", "أد&وات"}) {
        SCOPED_TRACE(caption);
        QString plain = QString::fromUtf8(caption);
        plain.remove(QLatin1Char('&'));
        const QImage withKey = drawn(QString::fromUtf8(caption));
        const QImage without = drawn(plain);
        ASSERT_EQ(withKey.size(), without.size());
        QRect changed;
        for (int y = 0; y < withKey.height(); ++y)
            for (int x = 0; x < withKey.width(); ++x)
                if (withKey.pixel(x, y) != without.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        ASSERT_FALSE(changed.isEmpty()) << "the key letter is not underlined";
        EXPECT_LT(changed.bottom(), MenuBarRoom) << "the button changed too";
        EXPECT_LE(changed.height(), 2);
        EXPECT_GE(changed.width(), 2);
        const QFontMetrics metrics(QApplication::font());
        EXPECT_LE(changed.width(), metrics.horizontalAdvance(QStringLiteral("ـمـ")));
    }
}

// Qt's own dialogs speak Arabic (Qt's translations are loaded at start-up) and their standard
// buttons show the caption alone: a style's icon beside it pushed a right-to-left caption out of
// the button.
TEST(ArabicLookTest, QtsOwnDialogsSpeakArabicWithCaptionsAlone)
{
    auto isArabic = [](const QString &text) {
        return std::any_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
    };
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel
                             | QDialogButtonBox::Ok);
    for (QAbstractButton *button : buttons.buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(isArabic(button->text()));
        EXPECT_TRUE(button->icon().isNull());
    }
    QFileIconProvider files;
    EXPECT_EQ(files.type(QFileInfo(QDir::tempPath())), QString::fromUtf8("مجلد"));
}

} // namespace

// A button the keyboard came to by Enter (the windows move the focus themselves, not by Tab) shows
// that it has the keyboard, as a check box does: the next Enter presses it.
TEST(ArabicLookTest, AButtonWithTheKeyboardShowsItHasIt)
{
    QWidget window;
    auto *start = new QPushButton(QStringLiteral("إبدأ إحتساب الراتب"), &window);
    auto *other = new QPushButton(QStringLiteral("خروج"), &window);
    other->move(0, 50);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::OtherFocusReason);
    const QImage without = start->grab().toImage();
    start->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(start->hasFocus());
    EXPECT_NE(start->grab().toImage(), without);
}
