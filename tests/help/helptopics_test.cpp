/*
 * Checks the table that links window classes to sections of the user manual, and the anchors in
 * the guides themselves. The anchors come from the loaded guide pages, so a section renamed or
 * dropped there fails here. Lookup is tested by class name as text and by meta-object, where a
 * derived window falls back on its base.
 */
#include "help/guidebook.h"
#include "help/helptopics.h"

#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace HelpTopicsTest {

// Stand-ins named like the program's windows: the table goes by class name.
class Tbillform : public QWidget
{
    Q_OBJECT
};

// Q_OBJECT gives the class a meta-object of its own; without it, staticMetaObject would be that of
// Tbillform and the inheritance test would prove nothing.
class TRestaurantBill : public Tbillform
{
    Q_OBJECT
};

} // namespace HelpTopicsTest

namespace {

std::optional<Help::GuideBook> manual()
{
    return Help::GuideBook::load(Help::guidePage(Help::Guide::UserManual));
}

TEST(HelpTopics, EveryWindowOfTheTableHasItsSectionInTheManual)
{
    const std::optional<Help::GuideBook> book = manual();
    ASSERT_TRUE(book) << Help::guidePage(Help::Guide::UserManual).toStdString();
    // Collected first, so that each topic is a set lookup and one run reports every topic without
    // a section.
    QSet<QString> anchors;
    for (const Help::GuideBook::Section &section : book->sections())
        anchors.insert(section.anchor);
    for (const Help::Topic &topic : Help::topics()) {
        SCOPED_TRACE(topic.windowClass);
        EXPECT_TRUE(anchors.contains(QString::fromLatin1(topic.anchor)))
            << "no section " << topic.anchor;
    }
}

TEST(HelpTopics, EverySectionOfTheGuidesHasItsOwnAnchor)
{
    for (Help::Guide guide : {Help::Guide::Steps, Help::Guide::UserManual}) {
        const std::optional<Help::GuideBook> book = Help::GuideBook::load(Help::guidePage(guide));
        ASSERT_TRUE(book);
        // A new set for each guide: an anchor must be unique within its guide, but both guides may
        // use the same one.
        QSet<QString> anchors;
        for (const Help::GuideBook::Section &section : book->sections()) {
            EXPECT_FALSE(anchors.contains(section.anchor)) << section.anchor.toStdString();
            EXPECT_FALSE(section.title.isEmpty()) << section.anchor.toStdString();
            anchors.insert(section.anchor);
        }
    }
}

TEST(HelpTopics, AWindowFindsItsSectionByItsClass)
{
    // The namespaced rows expect the same anchor as the bare names, 610 and 500, so only the last
    // part of a class name decides.
    const struct
    {
        const char *className;
        const char *anchor;
    } cases[] = {
        {"Tbillform", "610"},
        {"Documents::Tbillform", "610"},   // the namespace does not count
        {"TSarfItemsF", "1050"},           // two windows, one section
        {"TFirstForm", "100"},
        {"TMenuForm", "500"},
        {"Admin::TMenuForm", "500"},
        {"TNoSuchWindow", ""},
        {"bill", ""},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.className);
        EXPECT_EQ(Help::anchorOfClass(QString::fromLatin1(test.className)),
                  QString::fromLatin1(test.anchor));
    }
}

TEST(HelpTopics, AWindowBuiltOnAnotherTakesItsSection)
{
    EXPECT_EQ(Help::anchorOf(&HelpTopicsTest::TRestaurantBill::staticMetaObject),
              QStringLiteral("610"));
    // A plain QWidget has no window of the table among its bases, so the search ends with no
    // anchor.
    EXPECT_EQ(Help::anchorOf(&QWidget::staticMetaObject), QString());
}

} // namespace

#include "helptopics_test.moc"
