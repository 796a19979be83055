#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

// On an X11 display without a window manager (an Xvfb of the test's own), a window shown without
// waiting over a main window has the keyboard once it is on the screen: the display activates
// only a modal window by itself, and the keys would go on reaching the main window behind.
TEST(KeyboardReturnOnX11, AWindowShownWithoutWaitingTakesTheKeyboard)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess display;
    // The server picks a free display and writes its number once it takes connections.
    display.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    ASSERT_TRUE(display.waitForStarted(5000));
    QByteArray number;
    while (!number.contains('\n') && display.waitForReadyRead(10000))
        number += display.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty()) << display.readAllStandardError().toStdString();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(DAFATIR_KEYBOARD_RETURN_CHILD), {});
    const bool finished = child.waitForFinished(30000);
    display.terminate();
    display.waitForFinished(5000);
    ASSERT_TRUE(finished) << child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}
