// Test entry for engine tests: a core application so that Qt's services are there.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Reference databases and templates come from the build tree unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
