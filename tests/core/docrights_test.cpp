#include "businessfixture.h"

#include "core/docrights.h"

#include <QStringList>

using namespace Core;

class DocRightsTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        Platform::Connection &users = dm1f->ADOGroupsUsers;
        users.executeScript(s(
            "INSERT INTO Users (Code, Name, Admin) VALUES ('7', 'كاتب', 0), ('8', 'محاسب', 0);"
            "INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", \"Edit\", ReNum, UpdPrices) VALUES"
            " ('7', 1, 1, 0, 0, 0, 0),"      // everything on sales bills
            " ('7', 3, 0, 1, 0, 1, 0),"      // purchases: add and renumber
            " ('7', 57, 0, 0, 1, 0, 1),"     // receipts: edit and change prices
            " ('8', 58, 1, 1, 1, 1, 1);"));  // another user's row
    }
};

TEST_F(DocRightsTest, RightsComeOnlyFromTheUsersOwnRowOfTheType)
{
    const QStringList none;
    const QStringList noAdd{s("BNew")};
    const QStringList noEdit{s("BEdit"), s("BDel")};
    const QStringList nothing{s("BNew"), s("BEdit"), s("BDel")};
    const struct { const char *user; int type; QStringList disabled; bool renumber; bool prices;
                   bool hasRights; } cases[] = {
        {"1", 58, none, true, true, true},        // the administrator, without any row
        {"7", 1, none, true, true, true},         // All
        {"7", 3, noEdit, true, false, true},
        {"7", 57, noAdd, false, true, true},
        {"7", 58, nothing, false, false, false},  // no row of his own: no right
        {"7", 11, nothing, false, false, false},
        {"", 1, nothing, false, false, false},    // nobody logged in
        {"9", 58, nothing, false, false, false},  // a user who is not in Users
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("user %1 type %2").arg(QLatin1String(c.user)).arg(c.type).toStdString());
        dm1f->CurUserCode = s(c.user);
        dm->DocType = c.type;
        dm->CanRenumber = !c.renumber;
        dm->CanEditPrices = !c.prices;
        QStringList disabled;
        const DocRights rights = ApplyDocRights([&disabled](const QString &button) {
            disabled.append(button);
        });
        EXPECT_EQ(disabled, c.disabled);
        EXPECT_EQ(rights.canAdd, !c.disabled.contains(s("BNew")));
        EXPECT_EQ(rights.canEdit, !c.disabled.contains(s("BEdit")));
        EXPECT_EQ(dm->CanRenumber, c.renumber);
        EXPECT_EQ(dm->CanEditPrices, c.prices);
        m_messages.clear();
        EXPECT_EQ(HasDocRights(), c.hasRights);
        EXPECT_EQ(m_messages.lastText(),
                  c.hasRights ? QString()
                              : s("ليس لديك صلاحيات التعامل مع المستند") + QLatin1Char('\n')
                                    + s("راجع الصلاحيات من مدير النظام"));
    }
}
