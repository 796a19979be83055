/*
 * Checks the rules that guard the small code tables: what may be deleted, how rows are numbered
 * and saved, and what goes along with a deleted row. Tables are addressed by a numeric tag, and
 * saveRow and removeRow act on the current row of the dataset passed with it. A breach of a rule
 * arrives as a RuleError, while deleteRefusal returns the refusal text, or an empty string if the
 * row may go. Several tests also read the tables directly to see what was really stored.
 */
#include "stockfixture.h"

#include "stock/codetables.h"

using Stock::CodeTables;

namespace {

// Compared as a whole with the refusal, so its spacing and punctuation count too.
const QString InUse = QString::fromUtf8("يوجد ملفات مرتبطة به  .. لا يمكن حذفه");

} // namespace

class CodeTablesTest : public StockTest
{
protected:
    // Gives a fresh object for each call, so nothing kept in the rules object can carry over from
    // one check to the next.
    CodeTables rules() { return CodeTables(db()); }
};

// Sets up one used and one unused number per table, so each guard is shown both to refuse and to
// let go.
TEST_F(CodeTablesTest, EachTableIsGuardedByWhatUsesIt)
{
    db().executeScript(s(
        "INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'مخزن الفرع'), (3, 'مخزن الرصيد');"
        "INSERT INTO Hales (Num, Name) VALUES (1, 'الصالة الأولى'), (2, 'الصالة الثانية');"
        "INSERT INTO CreditCard (Num, Name) VALUES (1, 'فيزا'), (2, 'ماستر');"
        "INSERT INTO Kitchens (Num, Name) VALUES (1, 'المطبخ'), (2, 'البار');"
        "INSERT INTO Nadel (Num, Name) VALUES (1, 'سامر'), (2, 'خالد');"
        "INSERT INTO InvTypes (Num, Name) VALUES (4, 'قطع غيار'), (5, 'مستهلكات');"
        "INSERT INTO UnitsTypes (Num, Name) VALUES (9, 'صندوق');"
        "INSERT INTO Classif (Num, Name) VALUES (8, 'الموظفين'), (9, 'الشركاء');"
        "INSERT INTO AcLocation (Num, Name) VALUES (1, 'عمان'), (2, 'إربد'), (3, 'الزرقاء');"
        "INSERT INTO AcSLocation (Num, Num2, Name) VALUES (2, 1, 'وسط البلد');"
        "INSERT INTO AcFamily (Num, Name) VALUES (11, 'صغيرة'), (12, 'كبيرة');"
        "INSERT INTO Projects (Num, Name) VALUES (1, 'المشروع الأول'), (2, 'المشروع الثاني');"));
    addItem(10, "صنف", 0, 4);
    // Store 3 holds 4 pieces and store 2 has a row with 0; a row without an opening quantity does
    // not make its store used.
    db().executeScript(
        s("UPDATE Finmast SET M_Ktchn = 1, M_UType = 2, JmlhUnitCode = 9 WHERE M_NUM = 10;"
          "INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) VALUES (3, 10, 4), (2, 10, 0);"));
    addAccount(1201, "زبون");
    db().execute(s("UPDATE Facmast SET Ms_Classif = 8, Ms_Location = 1, Ms_Family = 11 "
                   "WHERE MS_NUM = 1201"));
    const qint64 bill = addBill(1, 1, QDate(2026, 4, 1), 1201, true);
    // Several codes hang on this one document: hall, card, class, next account and project.
    // BL_bill is set to 2 as a decoy for the hall check.
    db().execute(s("UPDATE Fbills SET Bl_HaleNo = 1, Bl_CrCard = 1, Bl_Class = 3, Bl_AcNext = 1, "
                   "Bl_Project = 1, BL_bill = 2 WHERE Bl_SerNo = :b"),
                 {{s("b"), bill}});
    addLine(bill, 10, 2, 1, 0, 1);

    const struct
    {
        int tag;
        double used;     // refused
        double free;     // may go
    } cases[] = {
        {0, 1, 2},    // a line names store 1
        {0, 3, 2},    // item 10 holds an opening quantity in store 3
        {1, 1, 2},    // hall 1 is on a document; BL_bill = 2 does not make hall 2 used
        {2, 1, 2}, {3, 1, 2}, {4, 1, 2},
        {5, 4, 5},    // item type 4 is an item's type
        {6, 2, 3},    // unit 2 is an item's unit
        {6, 9, 3},    // unit 9 is an item's wholesale unit
        {7, 8, 9},
        {8, 1, 3},    // region 1 has an account
        {8, 2, 3},    // region 2 has a second level
        {9, 11, 12}, {13, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(rules().deleteRefusal(c.tag, c.used), InUse);
        // An empty text means that the row may be deleted.
        EXPECT_EQ(rules().deleteRefusal(c.tag, c.free), QString());
    }
    // The personnel lists are guarded by the employees that use them.
    EXPECT_EQ(rules().usage(14, 1), 0);
    db().executeScript(s("INSERT INTO Worker (W_Num, W_Degree, W_Certif, W_Special) "
                         "VALUES (1, 3, 4, 5);"));
    // Degree, certificate and speciality get different numbers, 3, 4 and 5, so a check that read
    // the wrong column would be noticed. The number one higher is free each time.
    for (const auto &[tag, number] : {std::pair{14, 3}, std::pair{15, 4}, std::pair{16, 5}}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(rules().deleteRefusal(tag, number), InUse);
        EXPECT_EQ(rules().deleteRefusal(tag, number + 1), QString());
    }
}

TEST_F(CodeTablesTest, BuiltInTypesAndClassificationsStay)
{
    // Covers both sides of each limit: item types 0 to 2 are protected and 3 is not,
    // classifications 1 and 6 are and 7 is not. The same low numbers are free in tables 6 and 13.
    const struct
    {
        int tag;
        double number;
        bool isProtected;
    } cases[] = {
        {5, 0, true}, {5, 1, true}, {5, 2, true}, {5, 3, false},
        {7, 1, true}, {7, 6, true}, {7, 7, false}, {6, 1, false}, {13, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::number(c.tag).toStdString() + "/" + std::to_string(c.number));
        EXPECT_EQ(CodeTables::isProtected(c.tag, c.number), c.isProtected);
        // Both sides are compared as booleans, so an unprotected number must not get this message
        // either.
        EXPECT_EQ(rules().deleteRefusal(c.tag, c.number) == s("لا يمكن حذف هذه التصنيفات"),
                  c.isProtected);
    }
    dm->InvTypes.open();
    ASSERT_TRUE(dm->InvTypes.locate(s("Num"), 2));
    dm->InvTypes.edit();
    dm->InvTypes.field(s("Name")).setValue(s("أصول"));
    // Protection covers a change of name as well as deletion.
    EXPECT_THROW(rules().saveRow(5, dm->InvTypes), Platform::RuleError);
    // The refused edit is still pending, so it is dropped before the row is used again.
    dm->InvTypes.cancel();
    EXPECT_THROW(rules().removeRow(5, dm->InvTypes), Platform::RuleError);
    ASSERT_TRUE(dm->InvTypes.locate(s("Num"), 3));
    rules().removeRow(5, dm->InvTypes);
    // One of four types is gone; 0, 1 and 2 remain.
    EXPECT_EQ(countWhere("SELECT count(*) FROM InvTypes"), 3);
}

TEST_F(CodeTablesTest, NumbersAreCheckedBeforeARowIsSaved)
{
    Platform::Dataset &table = dm->Projects;
    table.open();
    EXPECT_EQ(rules().nextNumber(s("Projects"), s("Num")), 1);   // an empty table starts at 1
    const struct
    {
        const char *name;
        QVariant number;
        // Null means that the row has to be saved.
        const char *refusal;
    } cases[] = {
        {"first", 1, nullptr},
        {"taken", 1, "خطأ : الرقم مسجل"},
        {"empty", QVariant(), "يجب تسجيل الرقم"},
        {"second", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        table.append();
        table.field(s("Num")).setValue(c.number);
        table.field(s("Name")).setValue(s("مشروع"));
        try {
            rules().saveRow(13, table);
            // Reached when the save went through, which is right only for a case without a
            // refusal.
            EXPECT_EQ(c.refusal, nullptr);
        } catch (const Platform::RuleError &error) {
            ASSERT_NE(c.refusal, nullptr);
            EXPECT_EQ(error.userMessage(), s(c.refusal));
            // A refused row stays in the dataset as a pending insert; cancelling it lets the next
            // case append a new one.
            table.cancel();
        }
    }
    // The taken and the empty number left no row behind.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Projects"), 2);
    // Text is no number: the field refuses it before any statement sees it.
    table.append();
    EXPECT_THROW(table.field(s("Num")).setValue(s("1 OR 1=1")), Platform::RuleError);
    table.cancel();
    // The proposal follows the highest saved number, 2; the cancelled rows did not use one up.
    EXPECT_EQ(rules().nextNumber(s("Projects"), s("Num")), 3);
    // Editing a row keeps its own number free for it.
    ASSERT_TRUE(table.locate(s("Num"), 2));
    table.edit();
    table.field(s("Name")).setValue(s("مشروع معدل"));
    // The check for a taken number must leave out the row being edited, or number 2 would collide
    // with itself.
    rules().saveRow(13, table);
    EXPECT_EQ(value("SELECT Name FROM Projects WHERE Num = 2").toString(), s("مشروع معدل"));
}

TEST_F(CodeTablesTest, AHallGoesWithItsTablesAndAStoreWithItsEmptyRows)
{
    db().executeScript(s(
        "INSERT INTO Hales (Num, Name) VALUES (1, 'الصالة'), (2, 'الحديقة');"
        "INSERT INTO HalesTables (HNum, TNum, Flag) VALUES (1, 1, 0), (1, 2, 0), (2, 1, 0);"
        "INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'الفرع');"
        "INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) "
        "VALUES (2, 10, 0), (2, 11, 0), (1, 10, 0);"));
    dm->Hales.open();
    ASSERT_TRUE(dm->Hales.locate(s("Num"), 1));
    // Removes hall 1, the current row, and with it its two tables.
    rules().removeRow(1, dm->Hales);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Hales"), 1);
    EXPECT_EQ(countWhere("SELECT count(*) FROM HalesTables WHERE HNum = 1"), 0);
    // The table that remains belongs to hall 2, although it has the same TNum as a deleted one.
    EXPECT_EQ(countWhere("SELECT count(*) FROM HalesTables"), 1);

    dm->INVENTORY.open();
    ASSERT_TRUE(dm->INVENTORY.locate(s("INVN_NO"), 2));
    // Store 2 can go because both its item rows have an opening quantity of 0; a quantity in one
    // of them would make this a refusal.
    rules().removeRow(0, dm->INVENTORY);
    EXPECT_EQ(countWhere("SELECT count(*) FROM INVENTORY WHERE INVN_NO = 2"), 0);
    EXPECT_EQ(countWhere("SELECT count(*) FROM INVMAST WHERE INV_NO = 2"), 0);
    // The row of store 1 stays, though it names an item that store 2 had as well.
    EXPECT_EQ(countWhere("SELECT count(*) FROM INVMAST"), 1);
}

TEST_F(CodeTablesTest, TheGeographyLevelsAreGuardedAndNumbered)
{
    db().executeScript(s(
        "INSERT INTO AcLocation (Num, Name) VALUES (1, 'عمان');"
        "INSERT INTO AcSLocation (Num, Num2, Name) VALUES (1, 1, 'الشميساني'), (1, 2, 'عبدون');"
        "INSERT INTO AcSLocation3 (Num, Num2, Num3, Name) "
        "VALUES (1, 1, 1, 'شارع'), (1, 2, 1, 'دوار');"));
    addAccount(1201, "زبون");
    db().execute(s("UPDATE Facmast SET Ms_Location = 1, Ms_SLocation = 2, SLocation3 = 1 "
                   "WHERE MS_NUM = 1201"));
    // Usage counts the rows below a level plus the accounts on it, so second level 2 gives 1 + 1 =
    // 2.
    const struct
    {
        int level;
        double num2;
        double num3;
        int usage;
    } cases[] = {
        {2, 1, 0, 1},   // a third-level row under it
        {2, 2, 0, 2},   // a third-level row and an account
        {3, 1, 1, 0},
        {3, 2, 1, 1},   // the account
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.num2));
        EXPECT_EQ(rules().geographyUsage(c.level, 1, c.num2, c.num3), c.usage);
    }
    dm->AcLocation.open();
    dm->AcSLocation.open();
    dm->AcSLocation3.open();
    // The third-level table follows the current row here, so this also decides the parent of the
    // rows appended below.
    ASSERT_TRUE(dm->AcSLocation.locate(s("Num2"), 2));
    // Refused because the row is still used twice, as counted above.
    EXPECT_THROW(rules().removeGeographyRow(2, dm->AcSLocation), Platform::RuleError);
    // A new third-level row under 1/2 is proposed 2; typing a taken number is refused.
    dm->AcSLocation3.append();
    // Numbers run within their parent: 1/2 already has 1, so 2 is next, whatever 1/1 contains.
    EXPECT_EQ(dm->AcSLocation3.field(s("Num3")).asInt(), 2);
    dm->AcSLocation3.field(s("Num3")).setValue(1);
    dm->AcSLocation3.field(s("Name")).setValue(s("حي"));
    EXPECT_THROW(rules().saveGeographyRow(3, dm->AcSLocation3), Platform::RuleError);
    // The refused row is still pending, so correcting its number is enough to save it.
    dm->AcSLocation3.field(s("Num3")).setValue(5);
    EXPECT_TRUE(rules().saveGeographyRow(3, dm->AcSLocation3));
    EXPECT_EQ(countWhere("SELECT count(*) FROM AcSLocation3 WHERE Num2 = 2"), 2);
    // A row without a name is not saved.
    dm->AcSLocation3.append();
    // A missing name returns false instead of throwing, so a caller has to look at the result.
    EXPECT_FALSE(rules().saveGeographyRow(3, dm->AcSLocation3));
    dm->AcSLocation3.cancel();
}

TEST_F(CodeTablesTest, AStoreIsAddedToEveryItemOnce)
{
    // With store 2 given there are no items to add it to; with store 0 the store itself is
    // missing.
    EXPECT_THROW(rules().addStoreToAllItems(2), Platform::RuleError);   // no items
    EXPECT_THROW(rules().addStoreToAllItems(0), Platform::RuleError);   // no store
    for (double item : {10.0, 11.0, 12.0})
        addItem(item, "صنف");
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) VALUES (2, 11, 3)"));
    // Item 11 already has a row in store 2, so two of the three items get one.
    EXPECT_EQ(rules().addStoreToAllItems(2), 2);
    // A second run finds nothing left to add, so repeating it does no harm.
    EXPECT_EQ(rules().addStoreToAllItems(2), 0);
    EXPECT_EQ(countWhere("SELECT count(*) FROM INVMAST WHERE INV_NO = 2"), 3);
    // The row that was there before keeps its quantity of 3.
    EXPECT_EQ(value("SELECT INV_BBAL FROM INVMAST WHERE INV_NO = 2 AND INV_NUM = 11").toDouble(),
              3);
    Platform::Dataset perStore(&db());
    Platform::Dataset total(&db());
    // Prepares both datasets without opening them; the caller does that.
    CodeTables::prepareStoreStatistics(perStore, total);
    perStore.open();
    total.open();
    // Store 2 is the one store with rows, so its own count and the total are both 3.
    EXPECT_EQ(perStore.field(s("cinv_num")).asInt(), 3);
    EXPECT_EQ(total.field(s("cinv_num")).asInt(), 3);
}

TEST_F(CodeTablesTest, PastBookingsAreCancelledAndTheRestStays)
{
    // The day is passed in, which keeps the result independent of the clock.
    const QDate today(2026, 5, 10);
    db().executeScript(s(
        "INSERT INTO Hales (Num, Name) VALUES (1, 'الصالة');"
        "INSERT INTO HalesTables (HNum, TNum, Flag, Name, Jawwal, Period, BDate) VALUES "
        "(1, 1, 1, 'أحمد', '0790000000', 2, '2026-05-09'),"
        "(1, 2, 1, 'سعيد', '0791111111', 1, '2026-05-10'),"
        "(1, 3, 2, 'مشغولة', NULL, NULL, '2026-05-01'),"
        "(1, 4, 3, '1', NULL, NULL, '2026-05-01');"));
    // Just the booking of 9 May goes: Flag 1 and a date before today. The one dated today stays,
    // and tables with Flag 2 or 3 stay despite their older dates.
    EXPECT_EQ(rules().cancelPastBookings(today), 1);
    EXPECT_EQ(value("SELECT Flag FROM HalesTables WHERE TNum = 1").toInt(), 0);
    // A cancelled table loses the name and date of its booking, not just its flag.
    EXPECT_TRUE(value("SELECT Name FROM HalesTables WHERE TNum = 1").isNull());
    EXPECT_TRUE(value("SELECT BDate FROM HalesTables WHERE TNum = 1").isNull());
    EXPECT_EQ(value("SELECT Flag FROM HalesTables WHERE TNum = 2").toInt(), 1);
    EXPECT_EQ(value("SELECT Name FROM HalesTables WHERE TNum = 2").toString(), s("سعيد"));
    EXPECT_EQ(value("SELECT Flag FROM HalesTables WHERE TNum = 3").toInt(), 2);
    EXPECT_EQ(value("SELECT Flag FROM HalesTables WHERE TNum = 4").toInt(), 3);
}

TEST_F(CodeTablesTest, RightsFailClosedInTheRoutines)
{
    // The clerk has rights, but for type 213, so the routines must refuse type 13 by themselves,
    // whatever a window would allow.
    logInClerk(213, true, true);   // rights on another type only
    dm->Projects.open();
    dm->Projects.append();
    dm->Projects.field(s("Num")).setValue(1);
    dm->Projects.field(s("Name")).setValue(s("مشروع"));
    EXPECT_THROW(rules().saveRow(13, dm->Projects), Platform::RuleError);
    dm->Projects.cancel();
    // Inserted by SQL past the rules, as the clerk could not save it and the delete check needs an
    // existing row.
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (4, 'قديم')"));
    // The open dataset does not know the row added behind its back until it is read again.
    dm->Projects.requery();
    ASSERT_TRUE(dm->Projects.locate(s("Num"), 4));
    EXPECT_THROW(rules().removeRow(13, dm->Projects), Platform::RuleError);
    // The old row is still there and the refused new one was never stored.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Projects"), 1);
}
