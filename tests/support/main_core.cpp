// Test entry for engine tests: a core application so that Qt's services are there.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The program's clock stands on a fixed day, the same whatever day the tests run on;
    // DAFATIR_CLOCK given from outside runs them on another day.
    if (qEnvironmentVariableIsEmpty("DAFATIR_CLOCK"))
        qputenv("DAFATIR_CLOCK", "2026-12-17T10:00:00");
    // Reference databases and templates come from the build tree unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
