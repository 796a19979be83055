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
    // The program's clock stands on a fixed day, the same whatever day the tests run on;
    // DAFATIR_CLOCK given from outside runs them on another day.
    if (qEnvironmentVariableIsEmpty("DAFATIR_CLOCK"))
        qputenv("DAFATIR_CLOCK", "2026-12-17T10:00:00");
    // Reference databases and templates come from the build tree unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QApplication application(argc, argv);
    Platform::applyArabicLook(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
