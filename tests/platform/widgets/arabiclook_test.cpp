#include <QImage>
#include <QMenuBar>
#include <QPushButton>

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

} // namespace
