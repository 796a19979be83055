/*
 * Checks that opening a guide hands its PDF to the document viewer, and that the user gets a
 * message naming the file when that fails. The fixture points the share folder at a temporary
 * directory and puts in a viewer and a message service that record their calls. Each test installs
 * the guides it wants, opens one and reads both records.
 */
#include "help/guideopener.h"

#include "platform/documentviewer.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A share folder of its own with the guides asked for, the viewer and messages recorded.
class GuideOpener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The share folder is a process-wide setting, so the old one is saved before it is
        // replaced and TearDown can put it back.
        m_share = Platform::Paths::shareFolder();
        Platform::Paths::setShareFolder(m_folder.path());
        QDir(m_folder.path()).mkpath(QStringLiteral("help"));
        Platform::setDocumentViewer(&viewer);
        Platform::setMessageService(&messages);
    }
    void TearDown() override
    {
        // The viewer and message service are members of the fixture, so they are unregistered
        // before they are destroyed.
        Platform::setDocumentViewer(nullptr);
        Platform::setMessageService(nullptr);
        Platform::Paths::setShareFolder(m_share);
    }
    void install(Help::Guide guide)
    {
        // Works only after SetUp, which redirects the share folder and creates the help folder the
        // file goes into.
        QFile file(Help::guidePdf(guide));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }

    Platform::RecordingDocumentViewer viewer;
    Platform::ScriptedMessageService messages;

private:
    QTemporaryDir m_folder;
    QString m_share;
};

TEST_F(GuideOpener, OpensTheGuideInTheViewer)
{
    install(Help::Guide::Steps);
    install(Help::Guide::UserManual);
    EXPECT_TRUE(Help::openGuide(Help::Guide::Steps));
    EXPECT_TRUE(Help::openGuide(Help::Guide::UserManual));
    EXPECT_EQ(viewer.opened, QStringList({Help::guidePdf(Help::Guide::Steps),
                                          Help::guidePdf(Help::Guide::UserManual)}));
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(GuideOpener, WithoutAViewerSaysWhereTheFileIs)
{
    install(Help::Guide::UserManual);
    // The file exists but the viewer refuses it, which separates this case from a missing guide.
    viewer.opens = false;
    EXPECT_FALSE(Help::openGuide(Help::Guide::UserManual));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown().front().text.contains(Help::guidePdf(Help::Guide::UserManual)));
    EXPECT_TRUE(messages.shown().front().text.contains(QStringLiteral("PDF")));
}

TEST_F(GuideOpener, AMissingGuideIsNamedAndNothingIsStarted)
{
    EXPECT_FALSE(Help::openGuide(Help::Guide::Steps));
    EXPECT_TRUE(viewer.opened.isEmpty());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown().front().text.contains(Help::guidePdf(Help::Guide::Steps)));
}

} // namespace
