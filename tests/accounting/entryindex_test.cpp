/*
 * Checks the list of journal entries that EntryIndex builds: which entries a filter lets through,
 * their totals, the sort order, and the locking of entries. SetUp writes four entries with their
 * lines, and create() must run before a test uses the list. A test changes the public filter,
 * calls refresh() to apply it, and reads the rows back. Locking works on the current row of that
 * same dataset, so a test first places the cursor with locate().
 */
#include "journalfixture.h"

#include "accounting/entryindex.h"

#include <functional>

using Accounting::EntryIndex;
using Accounting::EntryIndexFilter;

class EntryIndexTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        // The document's serial goes into entry 3 as Dl_BlSerNo. It is the one entry linked to a
        // document, which the locking tests depend on.
        const qint64 bill = addDocument(1, 7, QDate(2026, 3, 2), 2101);
        // Number, date, type, document number, operation, text, debit, credit, cancelled.
        exec(s("INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note2, "
               "Dl_note1, Dl_BlSerNo, Deleted, Dl_Cur) VALUES "
               "(1, 1, '2026-03-01', 250, 1, NULL, 'إيجار مارس', NULL, 0, 1), "
               "(2, 2, '2026-03-02', 249, 5, NULL, 'دفعة 50% مقدمة', NULL, 0, 1), "
               "(3, 3, '2026-03-02', 1, 7, NULL, 'فاتورة مبيعات', ")
             + QString::number(bill)
             + s(", 1, 1), (4, 4, '2026-03-03', 57, 9, 111, 'شيك it''s', NULL, 0, 2);"
                 "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES "
                 "(1, 1101, 1, 100), (1, 4101, 2, 100), (2, 1101, 1, 50), (2, 4101, 2, 40), "
                 "(3, 2101, 1, 200), (4, 1101, 1, 30), (4, 2101, 2, 30);"));
        // The four entries are made to differ: 1 and 4 balance, 2 has 50 against 40, and 3 is
        // cancelled with a debit of 200 and no credit line. Serial and entry number are equal
        // throughout.
        index = std::make_unique<EntryIndex>(*dm);
        index->create();
    }

    void exec(const QString &sql) { db().executeScript(sql); }

    // The entry numbers listed, in the list's order.
    QList<int> listed()
    {
        // Reading the list moves the dataset's cursor to the end, so a test that needs a current
        // row has to locate it again afterwards.
        QList<int> numbers;
        Platform::Dataset &rows = index->rows();
        for (rows.first(); !rows.eof(); rows.next())
            numbers.append(rows.field(s("Dl_rcrd")).asInt());
        return numbers;
    }

    std::unique_ptr<EntryIndex> index;
};

TEST_F(EntryIndexTest, FiltersChooseTheEntriesThroughBoundValues)
{
    using F = EntryIndexFilter;
    // Type switch 0 compares the entry's own type, while 1 compares the operation in Dl_note2:
    // entry 4 has type 57 and is found by 111. A missing credit counts as unbalanced, which brings
    // in entry 3. A bound that is not a number drops the range altogether, and "_" would match
    // every text if it were taken as a wildcard.
    const struct
    {
        const char *name;
        std::function<void(F &)> set;
        QList<int> expected;
    } cases[] = {
        {"every date", [](F &) {}, {1, 2, 3, 4}},
        {"one day", [](F &f) { f.byDate = true; f.from = f.to = QDate(2026, 3, 2); }, {2, 3}},
        {"multiple entries", [](F &f) { f.multipleOnly = true; }, {2}},
        {"a type", [](F &f) { f.type = 250; f.typeSwitch = 0; }, {1}},
        {"a cheque operation", [](F &f) { f.type = 111; f.typeSwitch = 1; }, {4}},
        {"unbalanced", [](F &f) { f.balance = F::Balance::UnbalancedOnly; }, {2, 3}},
        {"balanced", [](F &f) { f.balance = F::Balance::BalancedOnly; }, {1, 4}},
        {"valid", [](F &f) { f.cancellation = F::Cancellation::ValidOnly; }, {1, 2, 4}},
        {"cancelled", [](F &f) { f.cancellation = F::Cancellation::CancelledOnly; }, {3}},
        {"entry numbers",
         [](F &f) { f.range = F::Range::EntryNumbers; f.rangeFrom = s("2"); f.rangeTo = s("3"); },
         {2, 3}},
        {"document numbers",
         [](F &f) {
             f.range = F::Range::DocumentNumbers;
             f.rangeFrom = s("5");
             f.rangeTo = s("7");
         },
         {2, 3}},
        {"a range bound that is no number",
         [](F &f) { f.range = F::Range::EntrySerials; f.rangeFrom = s("2"); f.rangeTo = s("x)"); },
         {1, 2, 3, 4}},
        {"debit totals",
         [](F &f) { f.byAmount = true; f.amountFrom = s("40"); f.amountTo = s("150"); }, {1, 2}},
        {"text with a percent sign", [](F &f) { f.text = s("50%"); }, {2}},
        {"text with a quote", [](F &f) { f.text = s("it's"); }, {4}},
        {"a wildcard typed is a plain character", [](F &f) { f.text = s("_"); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh filter, so nothing carries over from the one before; dates
        // stay out of play unless the case turns them on.
        index->filter = F{};
        index->filter.byDate = false;
        c.set(index->filter);
        index->refresh();
        EXPECT_EQ(listed(), c.expected);
    }

    index->filter = F{};
    index->filter.byDate = false;
    index->refresh();
    // The cancelled entry is included: debits are 100 + 50 + 200 + 30 = 380 and credits 100 + 40 +
    // 30 = 170.
    const EntryIndex::Sums sums = index->sums();
    EXPECT_EQ(sums.count, 4);
    EXPECT_DOUBLE_EQ(sums.debit, 380);
    EXPECT_DOUBLE_EQ(sums.credit, 170);
    Platform::Dataset &rows = index->rows();
    ASSERT_TRUE(rows.locate(s("Dl_rcrd"), 3));
    // An entry without credit lines shows null here, not 0.
    EXPECT_TRUE(rows.field(s("CrdAm")).isNull());
    EXPECT_EQ(rows.field(s("BillName")).asString(), s("فاتورة مبيعات"));
    EXPECT_DOUBLE_EQ(rows.field(s("BillNum")).asFloat(), 7);
    EXPECT_TRUE(rows.field(s("Deleted")).asBool());
    EXPECT_EQ(index->latestDate(), QDate(2026, 3, 3));
    // With a type given, the latest date is sought among entries of that type; 249 occurs once, on
    // 2 March.
    EXPECT_EQ(index->latestDate(249, 0), QDate(2026, 3, 2));
}

TEST_F(EntryIndexTest, ASortByAnyTitleHoldsForLaterRefreshes)
{
    index->filter.byDate = false;
    index->refresh();
    // The list is queried again after each sort, so the sort has to stay valid for the new query
    // and lose no rows.
    for (const char *title : {"BillName", "CurShort", "BillNum"}) {
        SCOPED_TRACE(title);
        DmAc->WwDbgridSort(index->rows(), s(title));
        index->filter.balance = EntryIndexFilter::Balance::All;
        index->refresh();
        EXPECT_EQ(listed().size(), 4);
    }
    // Descending by the type's name: manual, multiple, sales bill, receipt voucher.
    DmAc->SortDesc = 0;
    // The order follows the type names, not their numbers: sorting 250, 249, 1 and 57 by value
    // would give a different list in either direction.
    DmAc->WwDbgridSort(index->rows(), s("BillName"));
    index->refresh();
    EXPECT_EQ(listed(), (QList<int>{1, 2, 3, 4}));
    // Narrowing the filter takes out entry 3 and leaves the others in their sorted order.
    index->filter.cancellation = EntryIndexFilter::Cancellation::ValidOnly;
    index->refresh();
    EXPECT_EQ(listed(), (QList<int>{1, 2, 4}));
}

TEST_F(EntryIndexTest, LockingWalksDownTheListAndLocksTheDocumentToo)
{
    index->filter.byDate = false;
    index->refresh();
    Platform::Dataset &rows = index->rows();
    ASSERT_TRUE(rows.locate(s("Dl_rcrd"), 2));

    // setLocked acts on the current row and then steps to the next, so repeated calls work down
    // the list. Entry 2 has no document; the second call, on entry 3, also locks the one in
    // Fbills.
    index->setLocked(true);
    EXPECT_TRUE(value("SELECT Dl_Locked FROM AcDaly WHERE Dl_SerNo = 2").toBool());
    EXPECT_EQ(rows.field(s("Dl_rcrd")).asInt(), 3);
    index->setLocked(true);
    EXPECT_TRUE(value("SELECT Locked FROM Fbills").toBool());
    EXPECT_EQ(rows.field(s("Dl_rcrd")).asInt(), 4);

    // The cursor has moved on to entry 4, so entry 3 must be located again before it is unlocked.
    ASSERT_TRUE(rows.locate(s("Dl_rcrd"), 3));
    index->setLocked(false);
    EXPECT_FALSE(value("SELECT Dl_Locked FROM AcDaly WHERE Dl_SerNo = 3").toBool());
    EXPECT_FALSE(value("SELECT Locked FROM Fbills").toBool());
}

// The button shows for administrators only; the routine itself refuses anyone else, even a
// clerk with every right on journal entries and bills, and changes nothing.
TEST_F(EntryIndexTest, OnlyAnAdministratorLocksOrUnlocks)
{
    index->filter.byDate = false;
    index->refresh();
    Platform::Dataset &rows = index->rows();
    ASSERT_TRUE(rows.locate(s("Dl_rcrd"), 2));
    index->setLocked(true);   // entry 2 locked by the administrator

    // The rights cover the types of both entries tried below, 249 and 1, so a refusal cannot come
    // from a missing right on the type.
    addUser("7", {{250, Right::All}, {249, Right::All}, {1, Right::All}});
    logInAs("7");
    // Both directions are tried: locking entry 3, which is open, and unlocking entry 2, which the
    // administrator locked.
    for (const auto &[entry, lock] : {std::pair{3, true}, std::pair{2, false}}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(rows.locate(s("Dl_rcrd"), entry));
        try {
            index->setLocked(lock);
            // Reached only if setLocked returned without throwing.
            ADD_FAILURE() << "a clerk locked or unlocked an entry";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), noRightsMessage());
        }
        EXPECT_EQ(rows.field(s("Dl_rcrd")).asInt(), entry);   // the list did not move on
    }
    // Neither refused call left a trace: entry 2 is still locked, and entry 3 and its document are
    // still open.
    EXPECT_TRUE(value("SELECT Dl_Locked FROM AcDaly WHERE Dl_SerNo = 2").toBool());
    EXPECT_FALSE(value("SELECT Dl_Locked FROM AcDaly WHERE Dl_SerNo = 3").toBool());
    EXPECT_FALSE(value("SELECT Locked FROM Fbills").toBool());
}
