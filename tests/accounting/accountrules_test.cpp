/*
 * Checks how accounts are numbered, deleted, linked and searched, and when a currency may be
 * deleted, by writing rows straight into the tables through db() and comparing what the rule
 * classes answer. Several tests run a table of cases in one loop, with a trace that tells which
 * case failed. The cases share one database, so where one case's rows would change the answer of
 * the next, the loop clears the tables first. The last test opens the company again, because the
 * local decimals are taken over at the opening and not when the currency row changes.
 */
#include "accounting/accountrules.h"
#include "accounting/accountsearchquery.h"
#include "accounting/currencyrules.h"
#include "tests/core/businessfixture.h"

#include <optional>

using Accounting::AccountRules;

class AccountRulesTest : public BusinessTest
{
protected:
    // Makes an account and then writes its parent's number into MS_FLW, since addAccount() is not
    // given a parent here. The parent is only a number: the first test puts 31 and 32 under 3
    // without adding an account 3.
    void addChild(double number, double parent, const char *name = "حساب فرعي")
    {
        addAccount(number, name);
        db().execute(s("UPDATE Facmast SET MS_FLW = :p WHERE MS_NUM = :n"),
                     {{s("p"), parent}, {s("n"), number}});
    }

    // A cancelled journal entry with one line on `account` in `currency`.
    void addCancelledLine(double account, int currency = 1)
    {
        // The cancellation is on the header (Deleted = 1), not on the line. The header goes in
        // first because the line takes its key from lastInsertId(), which has to be read before
        // anything else is inserted.
        db().execute(
            s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted) VALUES ('2026-01-05', 1, 1)"));
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Cur) "
                       "VALUES (:e, :a, 1, 10, :c)"),
                     {{s("e"), db().lastInsertId()}, {s("a"), account}, {s("c"), currency}});
    }
};

TEST_F(AccountRulesTest, ATypedNumberThatExistsGivesItsNextFreeChild)
{
    addAccount(12, "الموجودات");
    for (double child : {1201.0, 1202.0, 1203.0, 1204.0, 1205.0})
        addChild(child, 12);
    addAccount(30, "المصاريف");
    addChild(31, 3);                      // the numbers after 30 are taken under another parent
    addChild(32, 3);
    addAccount(40, "البنوك");
    addAccount(1203040506, "عشرة أرقام");
    addChild(120304050601, 1203040506);
    // Its child 999999999999999 is the last number that fits in fifteen digits. addChild() passes
    // numbers as double, which holds whole numbers exactly up to 2^53, about 9.007e15, so fifteen
    // digits lose nothing.
    addAccount(999999999999998, "خمسة عشر رقما");
    // An account with children gets the number after them: 12 has 1201 to 1205, so 1206. One
    // without children counts up from its own number and passes over numbers that exist under
    // another parent: 30 finds 31 and 32 taken and gives 33.
    const struct
    {
        qint64 typed;
        std::optional<AccountRules::ChildNumber> expected;
    } cases[] = {
        {12, AccountRules::ChildNumber{12, 1206}},                  // the next child
        {40, AccountRules::ChildNumber{40, 41}},                    // the first child
        {30, AccountRules::ChildNumber{30, 33}},                    // 31, 32 taken elsewhere
        {1203040506, AccountRules::ChildNumber{1203040506, 120304050602}},
        {999999999999998, AccountRules::ChildNumber{999999999999998, 999999999999999}},
        {77, std::nullopt},                                         // a free number stays typed
    };
    AccountRules rules(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto child = rules.childNumberFor(c.typed);
        // This must be an ASSERT: the block below reads c.expected whenever child holds a value,
        // so the two have to agree first.
        ASSERT_EQ(child.has_value(), c.expected.has_value());
        if (child) {
            EXPECT_EQ(child->parent, c.expected->parent);
            EXPECT_EQ(child->number, c.expected->number);
            EXPECT_FALSE(rules.exists(child->number));
        }
    }
    // A taken number counts up to the first free one: 1203, 1204 and 1205 exist, so 1206. A free
    // number, as 1300 on the next line, comes back unchanged.
    EXPECT_EQ(rules.freeNumberFrom(1203), 1206);
    EXPECT_EQ(rules.freeNumberFrom(1300), 1300);
    EXPECT_EQ(AccountRules::parseNumber(s("120304050601")), 120304050601);
    EXPECT_FALSE(AccountRules::parseNumber(s("1234567890123456")));   // more than 15 digits
    EXPECT_FALSE(AccountRules::parseNumber(s("12a")));
    // Typed on an Arabic keyboard; digits only, so no sign, fraction or grouping.
    EXPECT_EQ(AccountRules::parseNumber(s("١٢٠٣")), 1203);
    // The same number in the extended Arabic-Indic digits (from U+06F0), which look much like
    // those above (from U+0660) but are other characters.
    EXPECT_EQ(AccountRules::parseNumber(s("۱۲۰۳")), 1203);
    for (const char *refused : {"-12", "12.0", "1,203", "١٢٫٥"})
        EXPECT_FALSE(AccountRules::parseNumber(s(refused))) << refused;
}

TEST_F(AccountRulesTest, AnAccountInUseCannotBeDeletedAndTheMessageSaysWhy)
{
    const double account = 1101;
    const struct
    {
        const char *name;
        // Puts the account in use in one way. It runs in the loop, after the tables are cleared
        // and the account is added again.
        std::function<void()> use;
        const char *reason;   // a line the refusal holds; nullptr: the account may be deleted
    } cases[] = {
        {"unused", [] {}, nullptr},
        {"a child", [&] { addChild(110101, account); }, "حسابات فرعية تتبع له 1"},
        {"a cancelled entry line", [&] { addCancelledLine(account); }, "عدد القيود المحاسبية 1"},
        {"a document", [&] { addDocument(1, 5, QDate(2026, 1, 5), account); },
         "فواتير ومستندات وارساليات  1"},
        {"a cheque held", [&] {
             db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Bank2) VALUES (0, :a)"),
                          {{s("a"), account}});
         }, "شيكات ح/تحصيل/دفع 1"},
        {"an extra line", [&] {
             db().execute(s("INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next) VALUES (0, :a)"),
                          {{s("a"), account}});
         }, "حساب مقابل فواتير مصروفات  1"},
        {"a fixed account", [&] {
             // The fixed accounts are rows already there, so the case writes into row 1, and the
             // loop sets acno back to 0 instead of deleting the rows.
             db().execute(s("UPDATE Accnts SET acno = :a WHERE no = 1"), {{s("a"), account}});
         }, "حساب ثابت في ملف الحسابات الثابتة : الصندوق"},
        {"a currency's cash box", [&] {
             db().execute(s("INSERT INTO CashAccnts (CurCode, AccNum) VALUES (2, :a)"),
                          {{s("a"), account}});
         }, "حساب ثابت في ملف الحسابات الثابتة : صندوق العملة 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must leave only its own use behind. Without this the account would be added a
        // second time and the rows of earlier cases would still count in the refusal.
        db().executeScript(s("DELETE FROM Facmast; DELETE FROM AcTran; DELETE FROM AcDaly;"
                             "DELETE FROM Fbills; DELETE FROM Checks; DELETE FROM FbExAcNext;"
                             "DELETE FROM CashAccnts; UPDATE Accnts SET acno = 0;"));
        addAccount(account, "الصندوق الرئيسي");
        c.use();
        // Two steps: usage() looks the account up in the database, and deleteRefusal() makes the
        // message from that result alone, without a rules object.
        const QString refusal =
            AccountRules::deleteRefusal(AccountRules(db()).usage(account));
        if (!c.reason) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(s("الحذف غير ممكن\n")));
        // Compares whole lines, because a search within the text would also find a reason ending
        // in 1 when the count is 10 or 12. The spaces before the count matter too.
        EXPECT_TRUE(refusal.split(QLatin1Char('\n')).contains(s(c.reason)))
            << refusal.toStdString();
    }
}

TEST_F(AccountRulesTest, LinkMarkersFollowTheSavedLinks)
{
    for (double number : {1.0, 2.0, 3.0, 4.0})
        addAccount(number, "حساب");
    AccountRules rules(db());
    // The arguments are the old and new account of one link, then of the other, with 0 for none.
    // This call marks 2 and 3. The next one moves the first link from 2 to 4 and clears the
    // second, so only 4 keeps a 1 in MS_PRICE.
    rules.updateLinkMarkers(0, 2, 0, 3);
    rules.updateLinkMarkers(2, 4, 3, 0);   // relinked to 4, the withholding account cleared
    const double expected[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(accountColumn(i + 1, "MS_PRICE"), expected[i]) << i + 1;
}

TEST_F(AccountRulesTest, SearchesMatchArabicAndLatinNamesByBoundText)
{
    addAccount(1, "البنك العربي");
    addAccount(2, "Arab Bank 100%");
    addAccount(3, "صندوق البنك");
    addAccount(4, "Cash");
    addChild(5, 1, "بنك_فرعي");
    // An account whose name is NULL. It belongs to none of the lists expected below, not even that
    // of the number mode.
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) VALUES (6, NULL, 0)"));
    // The order of the results counts. By name, 1, 5, 3 follow the first letters alif, ba, sad; by
    // number they ascend. A typed "_" finds only 5, whose name contains it, where a wildcard would
    // match every name.
    const struct
    {
        Accounting::AccountSearchQuery::Mode mode;
        const char *text;
        QList<int> numbers;
    } cases[] = {
        {Accounting::AccountSearchQuery::Mode::NameContains, "بنك", {1, 5, 3}},
        {Accounting::AccountSearchQuery::Mode::NameContains, "arab", {2}},
        {Accounting::AccountSearchQuery::Mode::NameContains, "100%", {2}},
        {Accounting::AccountSearchQuery::Mode::NameContains, "_", {5}},
        {Accounting::AccountSearchQuery::Mode::NameContains, "' OR 1=1 --", {}},
        {Accounting::AccountSearchQuery::Mode::Number, "", {1, 2, 3, 4, 5}},
    };
    Platform::Dataset query(&db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Accounting::AccountSearchQuery::Filter filter;
        filter.mode = c.mode;
        filter.text = s(c.text);
        query.close();
        Accounting::AccountSearchQuery::prepare(query, filter);
        query.open();
        QList<int> numbers;
        for (query.first(); !query.eof(); query.next())
            numbers.append(query.field(s("MS_NUM")).asInt());
        EXPECT_EQ(numbers, c.numbers);
    }
    // The group mark and the children of one group.
    Accounting::AccountSearchQuery::Filter group;
    // A switch of 0 turns the group filter on. Only 5 was added under 1, so one row remains.
    group.groupParent = 1;
    group.groupSwitch = 0;
    query.close();
    Accounting::AccountSearchQuery::prepare(query, group);
    query.open();
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.field(s("MS_NUM")).asInt(), 5);
    Accounting::AccountSearchQuery::prepare(query, {});
    query.close();
    query.open();
    // 1 is a group because 5 has it as parent, so its name is shown between plus signs and its
    // mobile column is filled with them.
    ASSERT_TRUE(query.locate(s("MS_NUM"), 1));
    EXPECT_EQ(query.field(s("ShownDesc")).asString(), s("+++ البنك العربي +++"));
    EXPECT_EQ(query.field(s("MS_Mobile")).asString(), s("+++++"));
}

TEST_F(AccountRulesTest, ACurrencyInUseCannotBeDeleted)
{
    const struct
    {
        const char *name;
        int code;
        std::function<void()> use;
        const char *refusal;
    } cases[] = {
        {"the local currency", 1, [] {}, "لا يمكن حذف العملة المحلية"},
        {"unused", 2, [] {}, ""},
        {"a cancelled entry line", 2, [&] { addCancelledLine(1, 2); },
         "لا يمكن حذف العملة .. توجد قيود مسجلة عليها"},
        {"a document", 2, [&] { addDocument(1, 1, QDate(2026, 1, 5), 1, 2); },
         "لا يمكن حذف العملة .. توجد مستندات مسجلة عليها"},
        {"an account", 2, [&] { addAccount(9, "حساب بالدولار", 2); },
         "لا يمكن حذف العملة .. توجد حسابات مسجلة عليها"},
        {"a rate", 2, [&] { addRate(2, QDate(2026, 1, 5), 0.71); },
         "لا يمكن حذف العملة .. توجد أسعار مسجلة لها"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Currency 2 is removed and added again for each case, along with the rows that would hold
        // it. The AcDaly header may stay, as the currency of an entry is on its AcTran line.
        db().executeScript(s("DELETE FROM AcTran; DELETE FROM Fbills; DELETE FROM CurPrice;"
                             "DELETE FROM Facmast WHERE MS_NUM = 9; DELETE FROM CurTypes "
                             "WHERE Cur_Code = 2;"));
        addCurrency(2, "دولار");
        c.use();
        EXPECT_EQ(Accounting::CurrencyRules(*dm).deleteRefusal(c.code), s(c.refusal));
    }
}

TEST_F(AccountRulesTest, TheLocalDecimalsAreThoseOfTheLocalCurrencyFromTheOpening)
{
    EXPECT_EQ(dm->LocalDecimals, 2);
    db().execute(s("UPDATE CurTypes SET Cur_Frctn = 3 WHERE Cur_Code = 1"));
    ASSERT_TRUE(open());
    EXPECT_EQ(dm->LocalDecimals, 3);
    // The value before this was 3, so reading 2 afterwards shows that a missing figure falls back
    // to two decimals and does not keep the earlier one.
    db().execute(s("UPDATE CurTypes SET Cur_Frctn = NULL WHERE Cur_Code = 1"));
    ASSERT_TRUE(open());
    EXPECT_EQ(dm->LocalDecimals, 2);
}
