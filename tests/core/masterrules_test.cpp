/*
 * Exercises the rules that run when accounts, items, store rows, locations and contacts are
 * appended, posted, deleted or listed. A test seeds tables with SQL, drives the datasets of the
 * shared dm through append, post, locate or deleteRecord, and then reads the fields or the stored
 * rows back. Settings such as CardNum, UseSubStores and MainInvNum live on dm and have to be in
 * place before the append or post that depends on them. The two card classes act as open card
 * windows and record what they are told to show.
 */
#include "businessfixture.h"

#include "platform/clock.h"

#include "core/accountcardview.h"
#include "core/itemcardview.h"

namespace {

// Keeps what it is shown in order of arrival, so a test can check how often the card was updated
// as well as the values.
class AccountCard : public Core::AccountCardView
{
public:
    explicit AccountCard(int tag) : m_tag(tag) {}
    int tag() const override { return m_tag; }
    // The parameter hides the member of the same name, so this-> is needed to append to the list.
    void accountShown(const Shown &shown) override { this->shown.append(shown); }
    QList<Shown> shown;

private:
    int m_tag;
};

// The item counterpart of AccountCard. While it is attached, a new item is numbered under the item
// in CardNum.
class ItemCard : public Core::ItemCardView
{
public:
    explicit ItemCard(int tag) : m_tag(tag) {}
    int tag() const override { return m_tag; }
    void itemShown(const Shown &shown) override { this->shown.append(shown); }
    QList<Shown> shown;

private:
    int m_tag;
};

} // namespace

class MasterRulesTest : public BusinessTest
{
protected:
    // The cards are locals of a test body and no longer exist here, even after a failed ASSERT
    // left the test early. The pointers are therefore cleared before the base class takes down its
    // own state.
    void TearDown() override
    {
        dm->AcmastForm = nullptr;
        dm->InMstform = nullptr;
        BusinessTest::TearDown();
    }

    // Returns the number that append itself has already assigned. The new row is still unposted,
    // so the caller must post or cancel it.
    double appendAccount()
    {
        dm->facmast.append();
        return dm->facmast.field(s("MS_NUM")).asFloat();
    }
};

TEST_F(MasterRulesTest, NewAccountsAndItemsAreNumberedUnderTheirParent)
{
    addAccount(1200, "الموجودات المتداولة");
    addAccount(1300, "البنوك");
    // Eight digits are more than a default six-digit conversion of a double keeps (1.23457e+07),
    // so a number that passes through such text would show up in the expected 12345679.
    addAccount(12345678, "حساب من ثمانية مستويات");
    // Account 12345678 becomes the highest child of 1300, currency 2 is the default that new
    // accounts must take, and items 50 and 70 are both top-level.
    db().executeScript(s("UPDATE Facmast SET MS_FLW = 1300 WHERE MS_NUM = 12345678;"
                         "UPDATE GroupOptions SET DefCurrency = 2;"
                         "INSERT INTO Finmast (M_NUM, M_name, M_FLW) VALUES (50, 'مجموعة', 0), (70, 'صنف', 0)"));
    AccountCard card(9);
    dm->facmast.open();
    // The order matters because each case posts its account: 1202 follows from the stored 1201,
    // and 12345680 from the 12345679 posted just before it.
    const struct { AccountCard *card; double parent; double number; } cases[] = {
        {&card, 1200, 1201},          // the first child of 1200
        {&card, 1200, 1202},          // the next one: the highest child + 1
        {&card, 1300, 12345679},      // all the digits of a long number
        {nullptr, 0, 12345680},       // a top-level account: the whole chart's highest + 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // The card and its parent number are set first because the numbering happens inside
        // append. Without a card, and with parent 0, the account is top-level.
        dm->AcmastForm = c.card;
        dm->CardNum = c.parent;
        EXPECT_EQ(appendAccount(), c.number);
        EXPECT_EQ(dm->facmast.field(s("MS_FLW")).asFloat(), c.parent);
        EXPECT_EQ(dm->facmast.field(s("MS_CUR")).asInt(), 2);
        EXPECT_EQ(dm->facmast.field(s("MS_LDATE")).asDate(), Platform::Clock::today());
        dm->facmast.field(s("MS_DESC")).setValue(s("حساب"));
        dm->facmast.post();
    }
    // The open card follows the chart as it moves.
    db().execute(s("UPDATE Facmast SET MS_BLNG = 1300, Gender = 1 WHERE MS_NUM = 1200"));
    dm->AcmastForm = &card;
    // The UPDATE bypassed the open dataset, so the card can show 1300 and gender 1 only if the
    // move brings in the stored values.
    ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), 1200.0));
    // The list is never cleared, so a single entry also shows that appending and posting with this
    // card attached added none.
    ASSERT_EQ(card.shown.size(), 1);
    EXPECT_EQ(card.shown.last().linkedAccount, 1300);
    EXPECT_EQ(card.shown.last().gender, 1);
    EXPECT_TRUE(card.shown.last().standardDateLabels);

    ItemCard itemCard(9);
    dm->InMstform = &itemCard;
    dm->CardNum = 50;
    dm->finmast.open();
    dm->finmast.append();
    // Item 50 has no children yet, so the first one gets the parent's number + 1.
    EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 51);
    EXPECT_EQ(dm->finmast.field(s("M_FLW")).asFloat(), 50);
    EXPECT_EQ(dm->finmast.field(s("M_type")).asInt(), 0);
    dm->finmast.cancel();
    // With no card the next item is top-level: the highest number in the table is 70, which gives
    // 71.
    dm->InMstform = nullptr;
    dm->CardNum = 0;
    dm->finmast.append();
    EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 71);
    dm->finmast.cancel();
}

TEST_F(MasterRulesTest, AccountsAndItemsAreCleanedBeforePosting)
{
    // Pairs of the section entered and the one expected in the table: 12 is stored as given, 5 is
    // replaced by null, and an empty section stays null.
    const struct { QVariant section; QVariant stored; } sections[] = {
        {5, QVariant()}, {12, 12}, {QVariant(), QVariant()},
    };
    dm->facmast.open();
    for (const auto &c : sections) {
        SCOPED_TRACE(c.section.toString().toStdString());
        dm->facmast.append();
        const double number = dm->facmast.field(s("MS_NUM")).asFloat();
        dm->facmast.field(s("MS_TYPE")).setValue(c.section);
        dm->facmast.field(s("MS_BBAL")).setValue(100);
        dm->facmast.field(s("MS_BLNG")).clear();
        dm->facmast.post();
        EXPECT_EQ(value("SELECT MS_TYPE FROM Facmast WHERE MS_NUM = :n", {{s("n"), number}}),
                  c.stored.isValid() ? QVariant(qlonglong(c.stored.toInt())) : QVariant());
        // The linked account was cleared above, yet it must be stored as 0 rather than null.
        // MS_LBAL of the new account starts from its opening balance, 100.
        EXPECT_EQ(accountColumn(number, "MS_BLNG"), 0);
        EXPECT_EQ(accountColumn(number, "MS_LBAL"), 100);
        EXPECT_EQ(value("SELECT MS_USER FROM Facmast WHERE MS_NUM = :n", {{s("n"), number}}).toString(),
                  s("1"));
    }
    dm->finmast.open();
    dm->finmast.append();
    dm->finmast.field(s("M_name")).setValue(s("صنف"));
    dm->finmast.field(s("M_BBAL")).setValue(2.0004);
    dm->finmast.field(s("M_wtot")).setValue(1);
    dm->finmast.post();
    // Every sale price level left empty, local and foreign, is stored as 0.
    for (const char *price : {"M_slpr4", "M_slpr5", "M_slpr6", "M_slpr44", "M_slpr55",
                              "M_slpr66"}) {
        SCOPED_TRACE(price);
        const QVariant stored = db().scalar(s("SELECT ") + s(price) + s(" FROM Finmast"));
        // Checked separately because a null QVariant also converts to 0, so the comparison below
        // would pass for an empty column.
        EXPECT_FALSE(stored.isNull());
        EXPECT_EQ(stored.toDouble(), 0);
    }
    // 2.0004 + 1 = 3.0004 must be stored as exactly 3, so the sum is rounded on its way into the
    // table.
    EXPECT_EQ(value("SELECT M_LBAL FROM Finmast").toDouble(), 3);
}

TEST_F(MasterRulesTest, DeletingRemovesDependentRowsAndUnnamedItemsAreDropped)
{
    addAccount(2101, "زبون");
    addAccount(2102, "زبون آخر");
    db().executeScript(s(
        "INSERT INTO SalePrice (AcNum, InNum, SPrice) VALUES (2101, 10, 1), (2102, 10, 2), (2102, 11, 3);"
        "INSERT INTO AcMCon (AcNum, Num, Name) VALUES (2101, 1, 'أحمد'), (2102, 1, 'سالم');"
        "INSERT INTO Finmast (M_NUM, M_name) VALUES (10, 'صنف'), (11, 'صنف آخر');"
        "INSERT INTO Fborder (Or_BlSerNo, Or_InvNum) VALUES (1, 31);"));
    dm->facmast.open();
    ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), 2101.0));
    dm->facmast.deleteRecord();
    dm->finmast.open();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 11.0));
    dm->finmast.deleteRecord();
    // Just one of the three prices survives both deletes. The ".0" appears because SQLite joins
    // real numbers as text with their decimal part.
    EXPECT_EQ(value("SELECT group_concat(AcNum || '/' || InNum) FROM SalePrice").toString(),
              s("2102.0/10.0"));
    EXPECT_EQ(value("SELECT group_concat(Name) FROM AcMCon").toString(), s("سالم"));

    // A new item left without a name disappears on post, unless a line already uses its number.
    const struct { double number; bool kept; } items[] = {{30, false}, {31, true}};
    for (const auto &c : items) {
        SCOPED_TRACE(c.number);
        dm->finmast.append();
        dm->finmast.field(s("M_NUM")).setValue(c.number);
        // M_name is left unset in both cases. Number 30 is used nowhere, so post ends in Abort; 31
        // is on an order line, so the same post succeeds.
        if (c.kept)
            EXPECT_NO_THROW(dm->finmast.post());
        else
            EXPECT_THROW(dm->finmast.post(), Platform::Abort);
        // Even the aborted post ends in Browse, with the pending row gone, unlike a database
        // error, which leaves the dataset in Insert.
        EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Browse);
        EXPECT_EQ(value("SELECT count(*) FROM Finmast WHERE M_NUM = :n", {{s("n"), c.number}}).toInt(),
                  c.kept ? 1 : 0);
    }
}

TEST_F(MasterRulesTest, AnAccountOrItemGoesWithItsDependentRowsOrNotAtAll)
{
    addAccount(2101, "زبون");
    // The triggers make the database itself fail partway through an operation, which is how the
    // tests can see whether the rows already handled are restored. Being TEMP, they belong to this
    // connection alone.
    db().executeScript(s(
        "INSERT INTO SalePrice (AcNum, InNum, SPrice) VALUES (2101, 10, 1), (2101, 11, 2);"
        "INSERT INTO AcMCon (AcNum, Num, Name) VALUES (2101, 1, 'أحمد');"
        "INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (3, 'فرع'), (2, 'فرع آخر');"
        // The file refuses the account's delete and the third store row of a new item.
        "CREATE TEMP TRIGGER KeepAccount BEFORE DELETE ON Facmast "
        "BEGIN SELECT RAISE(ABORT, 'account kept'); END;"
        "CREATE TEMP TRIGGER NoThirdStore BEFORE INSERT ON INVMAST WHEN NEW.INV_NO = 3 "
        "BEGIN SELECT RAISE(ABORT, 'store refused'); END;"));
    auto count = [this](const char *sql) { return value(sql).toInt(); };

    dm->facmast.open();
    ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), 2101.0));
    EXPECT_THROW(dm->facmast.deleteRecord(), Platform::DatabaseError);
    // The refused delete of the account must leave its prices and contact in place, so all of them
    // go together or none do.
    EXPECT_EQ(count("SELECT count(*) FROM SalePrice WHERE AcNum = 2101"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM AcMCon WHERE AcNum = 2101"), 1);
    EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), 2101.0);

    // Both settings are needed for a new item to get a row in each store, which makes store 3 hit
    // the trigger.
    dm->UseSubStores = true;
    dm->AddAllSubInvToSenf = true;
    dm->finmast.open();
    dm->finmast.append();
    dm->finmast.field(s("M_NUM")).setValue(101);
    dm->finmast.field(s("M_name")).setValue(s("صنف"));
    EXPECT_THROW(dm->finmast.post(), Platform::DatabaseError);
    EXPECT_EQ(count("SELECT count(*) FROM Finmast WHERE M_NUM = 101"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM INVMAST WHERE INV_NUM = 101"), 0);
    // The failed post stays in Insert with the typed values, so the same row can be posted again
    // below without being re-entered.
    EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
    EXPECT_EQ(dm->finmast.field(s("M_name")).asString(), s("صنف"));

    db().executeScript(s("DROP TRIGGER NoThirdStore; DROP TRIGGER KeepAccount;"));
    dm->finmast.post();
    EXPECT_EQ(count("SELECT count(*) FROM INVMAST WHERE INV_NUM = 101"), 3);
    // The dataset stayed on 2101 after the refusal, so the delete can be repeated without another
    // locate.
    dm->facmast.deleteRecord();
    EXPECT_EQ(count("SELECT count(*) FROM SalePrice WHERE AcNum = 2101"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM AcMCon WHERE AcNum = 2101"), 0);
}

TEST_F(MasterRulesTest, NewItemsGetTheirStoreRows)
{
    db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (3, 'فرع'), (2, 'فرع آخر')"));
    // With sub-stores and all stores on, the item gets a row in each store; with all stores off,
    // only in the main store. A main store of 0 gives no row, and neither does any setting while
    // sub-stores are off.
    const struct { bool subStores; bool allStores; int mainStore; const char *stores; } cases[] = {
        {true, true, 2, "1,2,3"},
        {true, false, 2, "2"},
        {true, false, 0, ""},
        {false, true, 2, ""},
    };
    dm->finmast.open();
    double number = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stores);
        dm->UseSubStores = c.subStores;
        dm->AddAllSubInvToSenf = c.allStores;
        dm->MainInvNum = c.mainStore;
        dm->finmast.append();
        // A fresh number for each case keeps the store rows of earlier items out of the query
        // below.
        dm->finmast.field(s("M_NUM")).setValue(++number);
        dm->finmast.field(s("M_name")).setValue(s("صنف"));
        dm->finmast.post();
        // The inner ORDER BY fixes the order of the joined list, and ifnull turns the null that
        // group_concat gives for no rows into the expected empty text.
        EXPECT_EQ(value("SELECT ifnull(group_concat(INV_NO), '') FROM (SELECT INV_NO FROM INVMAST "
                        "WHERE INV_NUM = :n ORDER BY INV_NO)", {{s("n"), number}}).toString(),
                  s(c.stores));
    }
    EXPECT_EQ(dm->INVMAST.recordCount(), 0);   // the detail follows the last item, which has none
}

TEST_F(MasterRulesTest, LocationsAndContactsAreNumberedUnderTheirParent)
{
    dm->AcLocation.open();
    dm->AcSLocation.open();
    dm->AcSLocation3.open();
    for (int location = 1; location <= 2; ++location) {
        dm->AcLocation.append();
        EXPECT_EQ(dm->AcLocation.field(s("Num")).asInt(), location);
        // Posted before any sub-location is appended, because those take their Num from the
        // current location.
        dm->AcLocation.post();
        for (int sub = 1; sub <= 2; ++sub) {
            dm->AcSLocation.append();
            EXPECT_EQ(dm->AcSLocation.field(s("Num")).asInt(), location);
            // The count restarts under each location: the first sub-location of location 2 is 2/1,
            // not 2/3.
            EXPECT_EQ(dm->AcSLocation.field(s("Num2")).asInt(), sub);
            dm->AcSLocation.post();
            dm->AcSLocation3.append();
            EXPECT_EQ(dm->AcSLocation3.field(s("Num2")).asInt(), sub);
            // Each sub-location gets a single child here, so Num3 is 1 all four times; a count
            // over the whole table would reach 4.
            EXPECT_EQ(dm->AcSLocation3.field(s("Num3")).asInt(), 1);
            dm->AcSLocation3.post();
        }
    }
    addAccount(2101, "زبون");
    dm->facmast.open();
    dm->AcMCon.open();
    // The contacts take AcNum from the account the chart stands on, so it must be located before
    // the appends.
    ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), 2101.0));
    for (int contact = 1; contact <= 2; ++contact) {
        dm->AcMCon.append();
        EXPECT_EQ(dm->AcMCon.field(s("Num")).asInt(), contact);
        EXPECT_EQ(dm->AcMCon.field(s("AcNum")).asFloat(), 2101);
        dm->AcMCon.post();
    }
}

TEST_F(MasterRulesTest, TheAccountsListMarksGroupsAndShowsBalancesFromTheJournal)
{
    addCurrency(2, "دولار");
    // The trailing spaces must be gone in the list, where the name is expected directly between
    // the group marks.
    addAccount(12, "الموجودات المتداولة  ");
    addAccount(1201, "الصندوق");
    addAccount(13, "البنوك", 1, -100);
    addAccount(3101, "مورد بالدولار", 2, 0, -20);
    // Days 999 and the 2020 date on 1201 are stale on purpose: the list must replace them with
    // values worked out from the journal.
    db().executeScript(s(
        "UPDATE Facmast SET MS_FLW = 12, MS_MOBILE = '0790000001', MS_LDATE = '2020-01-01', "
        "Days = 999 WHERE MS_NUM = 1201;"
        "UPDATE Facmast SET MS_MOBILE = '0790000002', MS_LDATE = '2026-01-10', MS_TYPE = 1, "
        "MS_Classif = 2 WHERE MS_NUM = 13;"
        "UPDATE CurTypes SET Cur_Short = 'USD' WHERE Cur_Code = 2;"
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Deleted) VALUES "
        "(1, 1, '2026-03-01', 0), (2, 2, '2026-03-10', 1);"
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) VALUES "
        "(1, 1201, 1, 100, 0), (1, 3101, 2, 100, 80), (2, 1201, 2, 30, 0);"));
    const QDate today = Platform::Clock::today();
    const struct
    {
        double account;
        const char *name;
        const char *mobile;
        QDate lastDate;
        double balance, balance2;
        double openingDebit, openingCredit, finalDebit, finalCredit, finalDebit2, finalCredit2;
    } cases[] = {
        // A group account: marked; no movement of its own and no stored date.
        {12, "+++ الموجودات المتداولة +++", "+++++", {}, 0, 0, 0, 0, 0, 0, 0, 0},
        // The cancelled entry of 10/03 counts neither in the date nor in the balance.
        {1201, "الصندوق", "0790000001", QDate(2026, 3, 1), 100, 0, 0, 0, 100, 0, 0, 0},
        // No movement: the stored date stays; a credit opening balance is split as credit.
        {13, "البنوك", "0790000002", QDate(2026, 1, 10), -100, 0, 0, -100, 0, -100, 0, 0},
        {3101, "مورد بالدولار", "", QDate(2026, 3, 1), -100, -100, 0, 0, 0, -100, 0, -100},
    };
    // A reference to the module's own list, so a text set here stays in force for the checks after
    // the loop.
    Platform::Dataset &list = dm->QAcMastL;
    // The list's own text; one with the chart's columns in other places and without the joined
    // totals (each account's own are read); the same with the columns named in other letter
    // cases; the list's own again.
    const QString own = list.sql();
    const QString other = s(
        "SELECT Facmast.MS_BBAL2, Facmast.MS_BBAL, Facmast.MS_cur, Facmast.MS_LDATE AS StoredLDate, "
        "Facmast.ms_mobile AS StoredMobile, Facmast.MS_DESC AS StoredDesc, EXISTS (SELECT 1 FROM "
        "Facmast Child WHERE Child.MS_FLW = Facmast.MS_NUM) AS IsGroup, Facmast.MS_NUM "
        "FROM Facmast ORDER BY Facmast.MS_NUM");
    const QString otherCase = s(
        "SELECT Facmast.MS_BBAL2 AS ms_bbal2, Facmast.MS_BBAL AS Ms_Bbal, Facmast.MS_cur AS MS_CUR, "
        "Facmast.MS_LDATE AS storedldate, Facmast.ms_mobile AS STOREDMOBILE, "
        "Facmast.MS_DESC AS storeddesc, EXISTS (SELECT 1 FROM Facmast Child "
        "WHERE Child.MS_FLW = Facmast.MS_NUM) AS isgroup, Facmast.MS_NUM AS ms_num "
        "FROM Facmast ORDER BY Facmast.MS_NUM");
    // The list's own text is run again at the end to show that nothing remembered from the other
    // column layouts carries over.
    for (const QString &text : {own, other, otherCase, own}) {
        SCOPED_TRACE(text.left(40).toStdString());
        list.close();
        list.setSql(text);
        list.open();
        EXPECT_EQ(list.recordCount(), 4);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.account);
            ASSERT_TRUE(list.locate(s("MS_NUM"), c.account));
            // Reads the current row, so it is meaningful only after the locate above.
            auto number = [&list](const char *name) { return list.field(s(name)).asFloat(); };
            EXPECT_EQ(list.field(s("MS_DESC")).asString(), s(c.name));
            EXPECT_EQ(list.field(s("ms_mobile")).asString(), s(c.mobile));
            EXPECT_EQ(list.field(s("MS_LDATE")).asDate(), c.lastDate);
            if (c.lastDate.isValid())
                EXPECT_EQ(list.field(s("Days")).asInt(), c.lastDate.daysTo(today));
            else
                EXPECT_TRUE(list.field(s("Days")).isNull());
            // Credit movements count as negative. For 3101 the local balance is 0 - 100 = -100,
            // and the foreign one is -20 - 80 = -100.
            EXPECT_DOUBLE_EQ(number("MS_LBAL"), c.balance);
            EXPECT_DOUBLE_EQ(number("MS_LBAL2"), c.balance2);
            EXPECT_DOUBLE_EQ(number("BDbtBal"), c.openingDebit);
            EXPECT_DOUBLE_EQ(number("BCrdBal"), c.openingCredit);
            // The sign picks the column and is kept: a balance of -100 gives debit 0 and credit
            // -100, not 100.
            EXPECT_DOUBLE_EQ(number("LDbtBal"), c.finalDebit);
            EXPECT_DOUBLE_EQ(number("LCrdBal"), c.finalCredit);
            EXPECT_DOUBLE_EQ(number("LDbtBal2"), c.finalDebit2);
            EXPECT_DOUBLE_EQ(number("LCrdBal2"), c.finalCredit2);
        }
    }
    // The names of the currency, the classification and the final-account section.
    ASSERT_TRUE(list.locate(s("MS_NUM"), 3101));
    EXPECT_EQ(list.field(s("CurDesc")).asString(), s("USD"));
    EXPECT_DOUBLE_EQ(list.field(s("BCrdBal2")).asFloat(), -20);
    ASSERT_TRUE(list.locate(s("MS_NUM"), 13));
    // Checked first because two empty texts would also pass the comparisons with the lookup tables
    // below.
    EXPECT_FALSE(list.field(s("AcTypeDesc")).asString().isEmpty());
    EXPECT_FALSE(list.field(s("ClassifName")).asString().isEmpty());
    EXPECT_EQ(list.field(s("AcTypeDesc")).asString(),
              value("SELECT TDESC FROM AcTypes WHERE SERIAL = 1").toString());
    EXPECT_EQ(list.field(s("ClassifName")).asString(),
              value("SELECT Name FROM Classif WHERE Num = 2").toString());

    // While the accounts list is open with Tag 0, a closed list takes back its own text.
    const QString text = list.sql();
    // Cuts at the last ORDER BY, so the sorted text can add its own order to an otherwise
    // unchanged query.
    const QString base = text.left(text.lastIndexOf(s("ORDER BY")));
    dm->AcmastListSortedSql = [base] { return base + s(" Order by Facmast.MS_NUM DESC"); };
    list.close();
    // The sorted text is in place as soon as the list closes, before it is opened again.
    EXPECT_EQ(list.sql(), base + s(" Order by Facmast.MS_NUM DESC"));
    list.open();
    EXPECT_DOUBLE_EQ(list.field(s("MS_NUM")).asFloat(), 3101);
    EXPECT_EQ(list.field(s("MS_LDATE")).asDate(), QDate(2026, 3, 1));
    // With no function set, closing leaves the text as it was last, still in descending order.
    dm->AcmastListSortedSql = nullptr;
    list.close();
    EXPECT_EQ(list.sql(), base + s(" Order by Facmast.MS_NUM DESC"));
}
