/*
 * Sets up each test's database in the constructor, after the message service is installed, so test
 * bodies start with an open connection.
 */
#include "testdatabase.h"

#include <QUuid>

namespace TestSupport {

DatabaseTest::DatabaseTest()
    : m_messageScope(&m_messages)
{
    m_connection = std::make_unique<Platform::Connection>(
        QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_connection->open(pathOf(QStringLiteral("test.db")), true);
}

DatabaseTest::~DatabaseTest()
{
    // Members are destroyed in reverse order, so without this m_messageScope would end before the
    // connection does.
    m_connection.reset();
}

void DatabaseTest::exec(const QString &sql)
{
    m_connection->executeScript(sql);
}

QString DatabaseTest::pathOf(const QString &fileName) const
{
    return m_folder.filePath(fileName);
}

} // namespace TestSupport
