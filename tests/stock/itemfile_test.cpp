/*
 * Tests how items are numbered, checked, saved and removed, through the finmast dataset and the
 * ItemFile and ItemRules classes. ItemRules answers questions from the database, while ItemFile
 * acts on the current record of the dataset, so a test adds rows, requeries, locates its item and
 * then calls save() or remove(). Refusals come as Platform::RuleError and must leave the data as
 * it was. The number given to ItemFile is the document type whose rights apply.
 */
#include "stockfixture.h"

#include "core/recordpictures.h"
#include "stock/itemfile.h"
#include "stock/itemrules.h"

#include <QDir>
#include <QFile>

using Stock::ItemFile;
using Stock::ItemRules;

// Provides a small item tree whose gaps and taken numbers are chosen for the numbering tests.
// Adding an item here shifts the expected numbers, as the largest one, 701, decides what the menu
// proposes.
class ItemFileTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // 500 a group without members; 600 with members 601 and 602 while 603 belongs to
        // nobody; 700 without members while 701 is a top-level item.
        addItem(500, "مجموعة فارغة");
        addItem(600, "مجموعة");
        addItem(601, "عضو", 600);
        addItem(602, "عضو", 600);
        addItem(603, "صنف مستقل");
        addItem(700, "مجموعة ثانية");
        addItem(701, "صنف مستقل");
        // Opened after the items are added, so that the dataset has them. Tests that add more
        // items call requery() for the same reason.
        dm->finmast.open();
    }

    void TearDown() override
    {
        // The card is a local object of a test, so the shared pointer to it is cleared before the
        // base class takes down the data module.
        dm->InMstform = nullptr;
        StockTest::TearDown();
    }
};

// A new item from the menu gets 701 + 1 = 702. In group 600 the largest member is 602, but 603 is
// taken by an item outside the group, so 604 is proposed. In group 700, which has no members, 701
// is taken and 702 follows.
TEST_F(ItemFileTest, ANewItemIsNeverProposedATakenNumber)
{
    const struct
    {
        const char *name;
        int cardTag;       // -1: no card open
        double cardNum;    // the group handed over
        double number;
        double group;
    } cases[] = {
        {"menu: after the largest item", 0, 0, 702, 0},
        {"search's new item: a top-level item as from the menu", 9, 0, 702, 0},
        {"group without members: the group + 1", 9, 500, 501, 500},
        {"largest member + 1 is taken: the next free", 9, 600, 604, 600},
        {"group + 1 is taken: the next free", 9, 700, 702, 700},
        {"no card open", -1, 0, 702, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ItemCardStandIn card(c.cardTag);
        // The card and CardNum must be in place before append(), which fills in the number and the
        // group from them.
        dm->InMstform = c.cardTag >= 0 ? &card : nullptr;
        dm->CardNum = c.cardNum;
        dm->finmast.append();
        EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), c.number);
        EXPECT_EQ(dm->finmast.field(s("M_FLW")).asFloat(), c.group);
        EXPECT_FALSE(ItemRules(db()).exists(qint64(dm->finmast.field(s("M_NUM")).asFloat())));
        // Cancelling stores nothing, so each case starts from the same items.
        dm->finmast.cancel();
    }
}

// A number already in use is read as the group for a new member. For 601 the search starts at 602,
// finds 602 and 603 taken and ends at 604. A free number gives no value, which means that it is
// kept as typed.
TEST_F(ItemFileTest, TypingAnExistingNumberMakesTheNewItemItsNextFreeMember)
{
    const struct
    {
        qint64 typed;
        bool member;
        qint64 group;
        qint64 number;
    } cases[] = {
        {500, true, 500, 501},   // no members yet
        {600, true, 600, 604},   // 603 is taken by another item
        {700, true, 700, 702},
        {601, true, 601, 604},   // a member is a group too, at any depth
        {950, false, 0, 0},      // a free number stays as typed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto member = ItemRules(db()).memberNumberFor(c.typed);
        // The assertion stops the test on a mismatch. The check below then only guards the case
        // without a proposal.
        ASSERT_EQ(member.has_value(), c.member);
        if (member) {
            EXPECT_EQ(member->group, c.group);
            EXPECT_EQ(member->number, c.number);
        }
    }
    EXPECT_FALSE(ItemRules::parseNumber(s("12345678901")));   // eleven digits
    EXPECT_FALSE(ItemRules::parseNumber(s("12a")));
    // Ten digits are the longest number accepted here, and the spaces around it are ignored.
    EXPECT_EQ(ItemRules::parseNumber(s(" 1234567890 ")), 1234567890);
}

// Each item is held by something else: 802 by bill lines, 600 by its members 601 and 602, and 800
// by a formula that uses it as raw material. Delete must throw with the reason and its count,
// while DiscardAbandoned must return false without throwing. The item has to survive both.
TEST_F(ItemFileTest, AnItemInUseIsNotRemovedAndSaysWhy)
{
    addItem(800, "مادة خام");
    addItem(801, "منتج");
    addItem(802, "صنف مبيع");
    db().executeScript(s("INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (801, 1);"
                         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) "
                         "VALUES (801, 1, 800, 2);"));
    // The bill is cancelled, yet its two lines still count as movements, which gives the 2 in the
    // expected message.
    const qint64 cancelled = addBill(1, 5, QDate(2026, 2, 1), 0, true);
    addLine(cancelled, 802, 2, 3);
    addLine(cancelled, 802, 2, 1);
    dm->finmast.requery();
    const struct
    {
        double item;
        const char *firstLine;
        const char *reason;
    } cases[] = {
        {802, "الحذف غير ممكن توجد حركات مسجلة على الصنف", "عددها 2"},   // cancelled bill too
        {600, "الحذف غير ممكن", "أصناف تتبع له 2"},
        {800, "الحذف غير ممكن", "معادلات تصنيع تستخدمه مادة خام 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), c.item));
        try {
            ItemFile(*dm, 40).remove(ItemFile::Removal::Delete);
            // Reached only when remove() did not throw, so a missing refusal is reported.
            ADD_FAILURE() << "removed";
        } catch (const Platform::RuleError &error) {
            const QStringList lines = error.userMessage().split(QLatin1Char('\n'));
            EXPECT_EQ(lines.first(), s(c.firstLine));
            // The reason must be a whole line of the message, but its position among the lines is
            // left open.
            EXPECT_TRUE(lines.contains(s(c.reason))) << error.userMessage().toStdString();
        }
        EXPECT_TRUE(ItemRules(db()).exists(qint64(c.item)));
        // Closing the card on such an item keeps it too, without a word.
        db().execute(s("UPDATE Finmast SET M_name = NULL WHERE M_NUM = :n"), {{s("n"), c.item}});
        // The name was cleared by SQL behind the dataset's back, so the dataset has to read the
        // rows again.
        dm->finmast.requery();
        EXPECT_FALSE(ItemFile(*dm, 40).remove(ItemFile::Removal::DiscardAbandoned));
        EXPECT_TRUE(ItemRules(db()).exists(qint64(c.item)));
    }
}

// Item 900 has rows in every table that remove() must clean, and item 603 has rows beside them as
// a control. The formula's component is 603 itself, so that row must go because it belongs to the
// formula of 900, while item 603's own store row and sale price stay.
TEST_F(ItemFileTest, RemovingAnItemTakesWhatBelongsToItInOneGo)
{
    addItem(900, "صنف للحذف");
    db().executeScript(s(
        "INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) "
        "VALUES (1, 900, 0), (2, 900, 0), (1, 603, 0);"
        "INSERT INTO INVExpDate (INV_NUM, ExpDate, LBalQnt) VALUES (900, '2027-01-01', 0);"
        "INSERT INTO SalePrice (AcNum, InNum, SPrice) VALUES (12, 900, 5), (12, 603, 6);"
        "INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (900, 1);"
        "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM) VALUES (900, 1, 603);"));
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 900.0));
    // The picture file is named after the serial number, which can't be read from the row once the
    // item is removed.
    const qint64 serial = dm->finmast.field(s("M_SerNo")).asLongLong();
    const Core::RecordPictures pictures(dm1f->CurGroupCode);
    QDir().mkpath(pictures.folder(Core::RecordPictures::Kind::Item));
    const QString picture = pictures.filePath(Core::RecordPictures::Kind::Item, serial, s(".jpg"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    EXPECT_TRUE(ItemFile(*dm, 40).remove(ItemFile::Removal::Delete));
    EXPECT_FALSE(ItemRules(db()).exists(900));
    // The counts with a WHERE show that the rows of 900 are gone. The total of 1 for INVMAST and
    // SalePrice shows that the row of 603 was left alone.
    const struct { const char *sql; int count; } remaining[] = {
        {"SELECT count(*) FROM INVMAST WHERE INV_NUM = 900", 0},
        {"SELECT count(*) FROM INVMAST", 1},
        {"SELECT count(*) FROM INVExpDate WHERE INV_NUM = 900", 0},
        {"SELECT count(*) FROM SalePrice WHERE InNum = 900", 0},
        {"SELECT count(*) FROM SalePrice", 1},
        {"SELECT count(*) FROM MakerMast", 0},
        {"SELECT count(*) FROM MakerDetail", 0},
    };
    for (const auto &r : remaining) {
        SCOPED_TRACE(r.sql);
        EXPECT_EQ(countWhere(r.sql), r.count);
    }
    EXPECT_FALSE(QFile::exists(picture));
}

// The trigger makes the delete on Finmast fail. The INVMAST row must still be there afterwards, so
// the removal has to be one transaction that is undone as a whole. The error is a DatabaseError,
// not a RuleError, because no rule refused the removal.
TEST_F(ItemFileTest, ARemovalThatFailsLeavesEverything)
{
    addItem(910, "صنف");
    db().executeScript(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (1, 910);"
                         "CREATE TRIGGER refuse BEFORE DELETE ON Finmast "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 910.0));
    EXPECT_THROW(ItemFile(*dm, 40).remove(ItemFile::Removal::Delete), Platform::DatabaseError);
    EXPECT_TRUE(ItemRules(db()).exists(910));
    EXPECT_EQ(countWhere("SELECT count(*) FROM INVMAST WHERE INV_NUM = 910"), 1);
}

TEST_F(ItemFileTest, TheSaveChecksWhatTheWindowChecks)
{
    // The stored original number is "AB-1" and a case below types "ab-1", so duplicates are found
    // regardless of letter case.
    addItem(920, "صنف بأصل", 0, 0, "AB-1");
    const struct
    {
        const char *name;
        QVariant number;
        const char *itemName;
        const char *original;
        double opening;
        bool canRebalance;
        const char *refusal;   // nullptr: saved
    } cases[] = {
        {"no name", 930, "", nullptr, 0, false, "يجب تسجيل اسم الصنف"},
        {"no number", QVariant(), "صنف", nullptr, 0, false, "يجب تسجيل الرقم"},
        {"eleven digits", 12345678901.0, "صنف", nullptr, 0, false, "يجب تسجيل الرقم"},
        {"a taken number", 603, "صنف", nullptr, 0, false, "خطأ : رقم الصنف مسجل لصنف آخر"},
        {"another item's original number", 931, "صنف", "ab-1", 0, false, "تكرار الرقم الأصلي"},
        {"an opening balance without the right", 932, "صنف", nullptr, 5, false,
         "ليس لديك صلاحية تعديل الرصيد الافتتاحي للأصناف"},
        {"an opening balance with the right", 933, "صنف", nullptr, 5, true, nullptr},
        {"a plain item", 934, "صنف", "AB-2", 0, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The right is set for each case, since only this flag separates the refused opening
        // balance of 932 from the accepted one of 933.
        dm->CanRebalItems = c.canRebalance;
        dm->finmast.append();
        dm->finmast.field(s("M_NUM")).setValue(c.number);
        dm->finmast.field(s("M_name")).setValue(s(c.itemName));
        dm->finmast.field(s("M_orgn")).setValue(c.original ? QVariant(s(c.original)) : QVariant());
        dm->finmast.field(s("M_BBAL")).setValue(c.opening);
        try {
            ItemFile(*dm, 40).save();
            EXPECT_EQ(c.refusal, nullptr);
            // A successful save leaves the dataset in Browse. A refused one leaves it in Insert
            // with the typed values, so the user can correct them, and the test must cancel before
            // the next case.
            EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Browse);
        } catch (const Platform::RuleError &error) {
            // A refusal where none was expected ends the test here and prints its message.
            ASSERT_NE(c.refusal, nullptr) << error.userMessage().toStdString();
            EXPECT_EQ(error.userMessage(), s(c.refusal));
            EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
            dm->finmast.cancel();
        }
    }
    // A stored item keeps its number and, without the right, its opening balance.
    dm->CanRebalItems = false;
    // Item 933 was saved by the table above with an opening balance of 5, so 7 is a change that
    // needs the right.
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 933.0));
    dm->finmast.edit();
    dm->finmast.field(s("M_BBAL")).setValue(7);
    EXPECT_THROW(ItemFile(*dm, 40).save(), Platform::RuleError);
    // The balance goes back to 5 so that the changed number is the only reason left for the next
    // refusal. The record stays in edit through both refusals.
    dm->finmast.field(s("M_BBAL")).setValue(5);
    dm->finmast.field(s("M_NUM")).setValue(935);
    EXPECT_THROW(ItemFile(*dm, 40).save(), Platform::RuleError);
    dm->finmast.field(s("M_NUM")).setValue(933);
    dm->finmast.field(s("M_name")).setValue(s("اسم جديد"));
    ItemFile(*dm, 40).save();
    EXPECT_EQ(value("SELECT M_name FROM Finmast WHERE M_NUM = 933").toString(), s("اسم جديد"));
}

// The clerk may add items but not edit them, and deleting is refused as well. The checks must
// therefore sit in save() and remove() themselves, as no window is involved here.
TEST_F(ItemFileTest, RightsFailClosedInTheRoutines)
{
    logInClerk(40, /*add*/ true, /*edit*/ false);
    addItem(940, "صنف");
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 940.0));
    dm->finmast.edit();
    dm->finmast.field(s("M_name")).setValue(s("تعديل"));
    EXPECT_THROW(ItemFile(*dm, 40).save(), Platform::RuleError);
    // Ends the refused edit, so that remove() is tested on an unchanged record.
    dm->finmast.cancel();
    EXPECT_THROW(ItemFile(*dm, 40).remove(ItemFile::Removal::Delete), Platform::RuleError);
    EXPECT_TRUE(ItemRules(db()).exists(940));
    // The same user adds items, and another document type's rights do not count.
    dm->finmast.append();
    dm->finmast.field(s("M_NUM")).setValue(941);
    dm->finmast.field(s("M_name")).setValue(s("جديد"));
    // The add right was given for type 40, so saving under type 1 is refused. The record stays in
    // insert and the next line saves the same one under type 40.
    EXPECT_THROW(ItemFile(*dm, 1).save(), Platform::RuleError);
    ItemFile(*dm, 40).save();
    EXPECT_TRUE(ItemRules(db()).exists(941));
}

// The item has two store rows, and the bill line is on store 2. Removing that row is refused with
// a message, while the row of store 1, which has no lines, goes.
TEST_F(ItemFileTest, AStoreRowWithLinesStays)
{
    addItem(950, "صنف");
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (1, 950), (2, 950)"));
    addLine(addBill(1, 1, QDate(2026, 3, 1)), 950, 2, 1, 0, 2);
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 950.0));
    dm->INVMAST.open();
    ASSERT_TRUE(dm->INVMAST.locate(s("INV_NO"), 2));
    try {
        ItemFile(*dm, 40).removeStoreRow();
        ADD_FAILURE() << "removed";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("يوجد حركات مسجلة على المخزن الفرعي .. لا يمكن حذفه"));
    }
    ASSERT_TRUE(dm->INVMAST.locate(s("INV_NO"), 1));
    ItemFile(*dm, 40).removeStoreRow();
    // With one row left, group_concat gives just its INV_NO. The result 2 thus shows both that one
    // row is left and that it is the row of store 2.
    EXPECT_EQ(countWhere("SELECT group_concat(INV_NO) FROM INVMAST WHERE INV_NUM = 950"), 2);
}
