// Test entry for window tests: a widget application on the offscreen platform, whose one screen
// is the 1280 x 800 screen the program must be usable on.
#include "platform/arabiclook.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    if (platform == QLatin1String("offscreen"))
        platform += QStringLiteral(":configfile=") + QStringLiteral(DAFATIR_TEST_SCREEN);
    qputenv("QT_QPA_PLATFORM", platform.toUtf8());
    // Reference databases and templates come from the build tree unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QApplication application(argc, argv);
    Platform::applyArabicLook(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
