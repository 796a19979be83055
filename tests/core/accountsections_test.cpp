#include "core/accountsections.h"

#include "platform/connection.h"
#include "tests/support/testdatabase.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A chart made by hand: sections set on some groups only, a section outside the seven, a circle
// of parents and a parent that is missing.
class AccountSectionsTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        exec(s("CREATE TABLE Facmast (MS_NUM REAL NOT NULL UNIQUE, MS_FLW REAL, MS_TYPE INTEGER);"
               "INSERT INTO Facmast VALUES "
               "(1, 0, NULL), (11, 1, 12), (1101, 11, NULL), (110101, 1101, 0), "
               "(110102, 1101, 22), "
               "(5, NULL, 2), (52, 5, 5), (5201, 52, NULL), "
               "(7, 8, NULL), (8, 7, NULL), (9, 99, NULL);"));
    }
};

TEST_F(AccountSectionsTest, AnAccountHasItsOwnSectionElseTheNearestAbove)
{
    const QHash<double, int> sections = Core::AccountSections::sectionsOf(*m_connection);
    const QHash<double, int> expected = {
        {11, 12}, {1101, 12}, {110101, 12},   // inherited, two levels down
        {110102, 22},                         // its own first
        {5, 2}, {52, 2}, {5201, 2},           // 5 is no section: the group's
    };
    EXPECT_EQ(sections, expected);   // 1, 7, 8 and 9 have none

    auto selected = [this](const QList<int> &wanted) {
        QSet<double> numbers;
        Platform::Statement rows(*m_connection,
                                 Core::AccountSections::accountsIn(s("main"), wanted));
        while (rows.next())
            numbers.insert(rows.value(0).toDouble());
        return numbers;
    };
    EXPECT_EQ(selected({2, 3}), (QSet<double>{5, 52, 5201}));
    EXPECT_EQ(selected({12}), (QSet<double>{11, 1101, 110101}));
    EXPECT_TRUE(selected({}).isEmpty());
    EXPECT_TRUE(selected({5}).isEmpty());

    // The same chart held in memory gives every account the same section.
    std::vector<Core::AccountSections::PlacedAccount> chart;
    Platform::Statement rows(*m_connection, s("SELECT MS_NUM, MS_FLW, MS_TYPE FROM Facmast"));
    while (rows.next()) {
        Core::AccountSections::PlacedAccount account;
        account.number = rows.value(0).toDouble();
        if (!rows.value(1).isNull())
            account.parent = rows.value(1).toDouble();
        account.own = rows.value(2).toInt();
        chart.push_back(account);
    }
    const std::vector<int> inMemory = Core::AccountSections::sectionsIn(chart);
    ASSERT_EQ(inMemory.size(), chart.size());
    for (size_t i = 0; i < chart.size(); ++i)
        EXPECT_EQ(inMemory[i], expected.value(chart[i].number)) << chart[i].number;
}

// A new account placed under a group, as the account card asks before it is saved.
TEST_F(AccountSectionsTest, AnAccountUnderAGroupTakesTheGroupsSectionUnlessItHasOne)
{
    const struct
    {
        int own;
        std::optional<double> parent;
        int section;
    } cases[] = {
        {0, 1101, 12},    // the group's, inherited from above it
        {21, 1101, 21},   // its own
        {5, 52, 2},       // 5 is no section
        {0, 1, 0},        // no account above has one
        {0, 9, 0},        // its group's parent is missing
        {0, 7, 0},        // a circle of parents
        {0, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parent.value_or(-1));
        EXPECT_EQ(Core::AccountSections::sectionUnder(*m_connection, c.own, c.parent),
                  c.section);
    }
}

} // namespace
