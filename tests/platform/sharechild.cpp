// The second workstation of the shared-file tests (fileaccess_test.cpp): a program of its own, so
// that the two hold their locks as two processes do. Arguments: the database file, the kind of
// file system it is taken to lie on ("local" or "network"), then what to do:
//   write MS    saves a row "child" in a transaction it keeps open MS milliseconds
//   read MS     reads the table in a transaction it keeps open MS milliseconds
//   save N      saves N rows "child-1".."child-N", one transaction each
//   idle 0      keeps the file open without reading or writing it until a line comes on its
//               standard input (or the input is closed)
//   run SQL     runs the statements SQL (any file, not only one with the table Saved)
// It writes "holding" once its transaction holds the file (write, read) or once it has the file
// open (idle), and "done" at its end.
// An error ends it with exit code 3 and the error on standard error.

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/fileaccess.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5)
        return 2;
    const Platform::SimulatedFileSystem kind(arguments.at(2) == QLatin1String("network")
                                                 ? Platform::FileSystemKind::Network
                                                 : Platform::FileSystemKind::Local);
    const QString &action = arguments.at(3);
    const int amount = arguments.at(4).toInt();
    std::string answer;
    const auto say = [](const char *line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    try {
        Platform::Connection connection(QStringLiteral("child"));
        connection.open(arguments.at(1));
        if (action == QLatin1String("idle")) {
            say("holding");
            std::getline(std::cin, answer);
        } else if (action == QLatin1String("run")) {
            connection.executeScript(arguments.at(4));
        } else if (action == QLatin1String("save")) {
            for (int row = 1; row <= amount; ++row) {
                Platform::TransactionGuard tx(connection);
                connection.execute(QStringLiteral("INSERT INTO Saved (Who) VALUES (:who)"),
                                   {{QStringLiteral("who"), QStringLiteral("child-%1").arg(row)}});
                tx.commit();
            }
        } else if (action == QLatin1String("write")) {
            Platform::TransactionGuard tx(connection);
            connection.execute(QStringLiteral("INSERT INTO Saved (Who) VALUES ('child')"));
            say("holding");
            QThread::msleep(amount);
            tx.commit();
        } else {
            // A reader's transaction: it holds the file only for reading.
            connection.execute(QStringLiteral("BEGIN"));
            connection.scalar(QStringLiteral("SELECT count(*) FROM Saved"));
            say("holding");
            QThread::msleep(amount);
            connection.execute(QStringLiteral("COMMIT"));
        }
    } catch (const Platform::AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    say("done");
    return 0;
}
