#pragma once

#include "platform/connection.h"
#include "platform/messageservice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {

// A fresh database file in a temporary folder, opened on a uniquely named connection, with a
// scripted message service installed for the test's lifetime.
class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest();
    ~DatabaseTest() override;

    // Runs a script of statements on the test's connection.
    void exec(const QString &sql);
    QString pathOf(const QString &fileName) const;

    QTemporaryDir m_folder;
    std::unique_ptr<Platform::Connection> m_connection;
    Platform::ScriptedMessageService m_messages;

private:
    Platform::MessageServiceScope m_messageScope;
};

} // namespace TestSupport
