#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Draws a menu bar and a button holding `caption`.
QImage drawn(const QString &caption)
{
    QWidget window;
    auto *bar = new QMenuBar(&window);
    bar->addMenu(caption);
    auto *button = new QPushButton(caption, &window);
    button->move(0, 40);
    window.resize(300, 90);
    bar->resize(300, 30);
    return window.grab().toImage();
}

// An Arabic caption with a key letter ("ال&فواتير") looks exactly like the plain word: the key
// is not underlined, so the word keeps its joined letters.
TEST(ArabicLookTest, CaptionsWithKeysKeepArabicWordsJoined)
{
    for (const char *caption : {"ال&فواتير", "&المحاسبة", "ض&ريبة مضافة"}) {
        SCOPED_TRACE(caption);
        QString plain = QString::fromUtf8(caption);
        plain.remove(QLatin1Char('&'));
        EXPECT_EQ(drawn(QString::fromUtf8(caption)), drawn(plain));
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
