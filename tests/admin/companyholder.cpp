// Another program that has a company file open, for the tests of what is refused while a company
// is open (databaseupgrade_test.cpp): a process of its own, so that it holds the file as another
// program does. Argument: the company file. It opens the file, reads it once, writes "holding"
// and then sits idle with the file open until its standard input closes.
// An error ends it with exit code 3 and the error on standard error.

#include "platform/connection.h"
#include "platform/errors.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2)
        return 2;
    try {
        Platform::Connection connection(QStringLiteral("holder"));
        connection.open(arguments.at(1));
        connection.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        std::printf("holding\n");
        std::fflush(stdout);
        char line[16];
        while (std::fgets(line, sizeof line, stdin))
            ;
    } catch (const Platform::AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    return 0;
}
