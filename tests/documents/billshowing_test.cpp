/*
 * Checks two texts against a prepared database: the notice about a bill type's fixed account and
 * an account's formatted balance. The notice test runs a table of cases, setting up bills and role
 * accounts for each before comparing the whole text or its absence. The balance test writes both
 * balances straight into the account's row and reads them back by currency number.
 */
#include "documents/billshowing.h"
#include "tests/core/postingfixture.h"

#include <optional>

// What the bill window shows beside the bill: the notice about the fixed account of its type
// and the account's balance.
class BillShowingTest : public PostingTest
{
};

TEST_F(BillShowingTest, TheFixedAccountNoticeNamesTheAccountABillTypePostsTo)
{
    const QString missing = s("رقم حساب [المشتريات]  غير مسجل في ملف الحسابات  \n"
                              "رجاء مراجعة رقم الحساب المذكور في خصائص المجموعة --> "
                              "الحسابات الثابتة");
    const QString salesNotice =
        s("رقم حساب [المبيعات]المسجل في ملف الحسابات \n") + QString::number(Sales, 'f', 0)
        + s("[المبيعات]\nسيتم تسجيل القيد المحاسبي على الحساب المذكور\n"
            "بإستثناء الأصناف المسجل لها حساب متاجرة في كرت الصنف\n"
            "للتعديل من خلال خصائص المجموعة --> الحسابات الثابتة");
    const struct
    {
        const char *name;
        int type;
        int role;
        double account;      // the role's account; -1 leaves the fixture's
        bool typeHasBills;
        std::optional<QString> notice;
    } cases[] = {
        {"a sales bill type without bills", 1, 2, -1, false, salesNotice},
        {"an asset sale posts to sales too", 11, 2, -1, false,
         salesNotice},
        {"a type with bills says nothing", 1, 2, -1, true, std::nullopt},
        {"an empty role, whatever the type, with where the role is set", 2, 3, 0, true,
         s("رقم ح/المبيعات غير مسجل في الحسابات الثابتة\n"
           "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «مردودات المبيعات»")},
        {"a role account missing from the chart", 13, 4, 99999, true, missing},
        {"a type that posts to no fixed account", 20, 0, -1, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without bills, since one stored bill of type 1 is enough to silence the
        // sales notice.
        db().execute(s("DELETE FROM Fbills"));
        if (c.typeHasBills)
            addDocument(c.type, 1, QDate(2026, 2, 1), Customer);
        // Zero must pass this check: it empties the role, as the role 3 case needs, while -1 skips
        // the call.
        if (c.account >= 0)
            setFixed(c.role, c.account);
        EXPECT_EQ(Documents::BillFixedAccountNotice(c.type), c.notice);
        // The table overwrites only roles 3 and 4, so these get their accounts back before the
        // next case.
        setFixed(3, Returns);
        setFixed(4, Purchases);
    }
}

TEST_F(BillShowingTest, TheAccountBalanceIsTheLocalOrTheForeignOne)
{
    db().execute(s("UPDATE Facmast SET MS_LBAL = 1234.5, MS_LBAL2 = 56.25 WHERE MS_NUM = :a"),
                 {{s("a"), Customer}});
    // 1234.5 gains a thousands separator and a second decimal.
    EXPECT_EQ(Documents::AccountBalanceText(Customer, 1), s("1,234.50"));
    EXPECT_EQ(Documents::AccountBalanceText(Customer, 2), s("56.25"));
    // An unknown account gives empty text, not 0.00.
    EXPECT_EQ(Documents::AccountBalanceText(99999, 1), QString());
}
