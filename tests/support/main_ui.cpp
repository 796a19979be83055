// Test entry for window tests: a widget application on the offscreen platform.
#include "platform/arabiclook.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    // Reference databases and templates come from the build tree unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QApplication application(argc, argv);
    Platform::applyArabicLook(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
