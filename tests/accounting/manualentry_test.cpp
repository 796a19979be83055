/*
 * Tests saving, editing, cancelling, restoring and erasing journal entries typed by hand,
 * comparing the AcDaly header, its AcTran lines and the account balances after each step. A test
 * appends a header, types rows into the temporary lines and calls save(), then reads the tables
 * back with SQL. The routines work on the current record of dm->AcDaly, which the tests share with
 * them. A refused save therefore has to be followed by a cancel of the header, and a change made
 * by direct SQL by a requery.
 */
#include "journalfixture.h"

#include "accounting/kaedtemp.h"
#include "accounting/manualentry.h"
#include "platform/errors.h"

#include <functional>
#include <limits>
#include <vector>

using Accounting::KaedTemp;
using Accounting::ManualEntry;

namespace {

// The amounts are QVariants so that {} leaves a cell empty, which is not the same input as a typed
// 0.
struct Line
{
    double account;
    QVariant debit;
    QVariant credit;
};

} // namespace

class ManualEntryTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        lines = std::make_unique<KaedTemp>(*dm);
        lines->create();
        entry = std::make_unique<ManualEntry>(*dm);
        // The header dataset has to be open before startNew() can append to it.
        dm->AcDaly.open();
    }

    void TearDown() override
    {
        lines.reset();
        JournalTest::TearDown();
    }

    // New, as the window does it: a header appended and filled, an empty list of lines.
    void startNew()
    {
        // The append comes first because fillNewHeader() fills the record that is then current.
        dm->AcDaly.append();
        entry->fillNewHeader();
        // Rows left from the previous entry would otherwise be saved with this one.
        lines->clear();
    }

    // The lines typed into the grid; a line without account is an empty row.
    void type(const std::vector<Line> &typed)
    {
        Platform::Dataset &rows = lines->rows();
        for (const Line &line : typed) {
            rows.append();
            if (line.account != 0) {
                rows.field(s("AcNum")).setValue(line.account);
                // The column rules do not run in these tests, so the currency is set by hand; 1 is
                // the local one.
                rows.field(s("AcCur")).setValue(1);
            }
            rows.field(s("AcLDbtAm")).setValue(line.debit);
            rows.field(s("AcLCrdAm")).setValue(line.credit);
            rows.post();
        }
    }

    // Returns the serial of the saved header. If a rule refuses the entry, the exception passes
    // through and the header may still be in edit, so the caller has to cancel it.
    qint64 saveNew(const std::vector<Line> &typed)
    {
        startNew();
        type(typed);
        entry->save(*lines);
        return dm->AcDaly.field(s("Dl_SerNo")).asLongLong();
    }

    int lineCount(qint64 serial)
    {
        return value("SELECT count(*) FROM AcTran WHERE Tr_DlSerNo = :s", {{s("s"), serial}})
            .toInt();
    }

    std::unique_ptr<ManualEntry> entry;
    std::unique_ptr<KaedTemp> lines;
};

TEST_F(ManualEntryTest, AnEntryIsSavedOnlyWhenItBalancesAtTheLocalDecimals)
{
    // Both sides are compared as rounded to LocalDecimals. At two decimals 10.001 becomes 10.00
    // and balances, while 10.01 is one last unit too much.
    const struct
    {
        int decimals;
        double debit;
        double credit;
        bool saved;
    } cases[] = {
        {3, 10.001, 10.000, false},   // 10.00 = 10.00 at two decimals, not at three
        {3, 10.0004, 10.000, true},   // stored as 10.000 on both sides
        {2, 10.001, 10.000, true},
        {2, 10.01, 10.00, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " decimals, " << c.debit);
        dm->LocalDecimals = c.decimals;
        // Entries saved by earlier cases stay in the table, so the count is taken relative to this
        // one.
        const int before = count("AcDaly");
        startNew();
        type({{1101, c.debit, {}}, {4101, {}, c.credit}});
        bool saved = true;
        try {
            entry->save(*lines);
        } catch (const Platform::RuleError &error) {
            saved = false;
            EXPECT_EQ(error.userMessage(), s("مجموع المدين لا يساوي مجموع الدائن"));
            // The refused header is still being appended; it is dropped so that the next case
            // starts with a new one.
            dm->AcDaly.cancel();
        }
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(count("AcDaly"), before + (c.saved ? 1 : 0));
        // Shows that the rounded amounts are what is booked: an unrounded 10.0004 on 1101 would
        // not mirror the 10.000 on 4101. It holds over the saved cases together, since the
        // balances add up.
        EXPECT_DOUBLE_EQ(balance(1101), -balance(4101));
    }
}

// An entry whose amounts are all 0 once stored, or with an amount the books cannot hold, is
// refused with its message and writes nothing; the largest amount they hold is saved to its
// last unit.
TEST_F(ManualEntryTest, AnEntryOfNothingOrOfAmountsBeyondTheBooksIsRefused)
{
    dm->LocalDecimals = 3;
    const QString allZero = s("لا يمكن حفظ القيد: كل مبالغ أطرافه صفر");
    const QString notANumber = s("لا يمكن حفظ المبلغ: القيمة ليست رقماً");
    const QString beyond = s("لا يمكن حفظ المبلغ: أكبر مبلغ تحفظه الدفاتر 999,999,999,999.999");
    const double inf = std::numeric_limits<double>::infinity();
    // Except in the nan row, debit and credit are equal, so the balance check alone would let
    // these entries pass. 0.0000001 is above zero as typed but becomes 0.000 at three decimals, so
    // it counts as nothing.
    const struct
    {
        const char *name;
        QVariant debit;
        QVariant credit;
        const QString &message;
    } cases[] = {
        {"zeros", 0.0, 0.0, allZero},
        {"below the last unit", 0.0000001, 0.0000001, allZero},
        {"no amount on either line", QVariant(), QVariant(), allZero},
        {"inf", inf, inf, notANumber},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 0.0, notANumber},
        {"1e300", 1e300, 1e300, beyond},
        {"99999999999999999999", 99999999999999999999.0, 99999999999999999999.0, beyond},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count("AcDaly");
        const double balanceBefore = balance(1101);
        try {
            saveNew({{1101, c.debit, {}}, {4101, {}, c.credit}});
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), c.message);
        }
        // The exception can come while a row is being typed as well as from save(), so a line may
        // or may not be open here.
        if (lines->rows().isEditing())
            lines->rows().cancel();
        dm->AcDaly.cancel();
        EXPECT_EQ(count("AcDaly"), before);
        EXPECT_DOUBLE_EQ(balance(1101), balanceBefore);
    }
    const qint64 serial = saveNew({{1101, 999999999999.999, {}}, {4101, {}, 999999999999.999}});
    EXPECT_EQ(lineCount(serial), 2);
    // The amount has 15 significant digits, which a double can still carry, so the last thousandth
    // must come back unchanged.
    EXPECT_DOUBLE_EQ(value("SELECT Tr_Amnt1 FROM AcTran WHERE Tr_DlSerNo = :s AND Tr_Num = 1101",
                           {{s("s"), serial}}).toDouble(),
                     999999999999.999);
}

TEST_F(ManualEntryTest, EveryLineWithAnAccountIsSavedAndItsAccountsRebalanced)
{
    // Four rows are typed but three are saved, because the row without an account is passed over.
    // The debit of 100 equals the credits of 60 and 40.
    const qint64 serial = saveNew({{1101, 100, {}}, {0, {}, {}}, {4101, {}, 60}, {2101, {}, 40}});

    EXPECT_EQ(lineCount(serial), 3);
    EXPECT_EQ(dm->OpenKaedSerNo, serial);
    EXPECT_EQ(value("SELECT Dl_BType FROM AcDaly").toInt(), 250);
    EXPECT_EQ(value("SELECT Dl_rcrd FROM AcDaly").toInt(), 1);
    // A debit raises a balance and a credit lowers it, so the three balances add up to 0.
    EXPECT_DOUBLE_EQ(balance(1101), 100);
    EXPECT_DOUBLE_EQ(balance(4101), -60);
    EXPECT_DOUBLE_EQ(balance(2101), -40);

    // An entry with no line that has an account is not saved.
    startNew();
    type({{0, 5, {}}});
    EXPECT_THROW(entry->save(*lines), Platform::RuleError);
    dm->AcDaly.cancel();
    EXPECT_EQ(count("AcDaly"), 1);
}

TEST_F(ManualEntryTest, SavingAnEditedEntryReplacesItsLinesInOneTransaction)
{
    const qint64 serial = saveNew({{1101, 100, {}}, {4101, {}, 100}});

    // Edit: the cash line shrinks and a customer takes the rest.
    lines->build(serial);
    Platform::Dataset &rows = lines->rows();
    rows.first();
    rows.edit();
    rows.field(s("AcLDbtAm")).setValue(70);
    rows.post();
    // type() adds to the rows that build() loaded and does not clear them. The debits are now 70
    // and 30, which still match the credit of 100.
    type({{2101, 30, {}}});
    entry->save(*lines);
    // The header is kept with its serial and only its lines are replaced: two before, three now.
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_EQ(value("SELECT Dl_SerNo FROM AcDaly").toLongLong(), serial);
    EXPECT_EQ(value("SELECT Dl_rcrd FROM AcDaly").toInt(), 1);
    EXPECT_EQ(lineCount(serial), 3);
    EXPECT_DOUBLE_EQ(balance(1101), 70);
    EXPECT_DOUBLE_EQ(balance(2101), 30);
    EXPECT_DOUBLE_EQ(balance(4101), -100);

    // A save that fails on the way leaves the entry and the balances as they were.
    const auto rules = dm->facmast.beforePost;
    // Refuses the post of account 4101 and passes other accounts to the hook that was there
    // before. That hook is captured by reference, so it has to be put back before the local copy
    // goes out of scope.
    dm->facmast.beforePost = [&rules](Platform::Dataset &d) {
        if (d.field(QStringLiteral("MS_NUM")).asFloat() == 4101)
            throw Platform::RuleError(QStringLiteral("refused"));
        rules(d);
    };
    lines->build(serial);
    rows.last();
    rows.edit();
    rows.field(s("AcLCrdAm")).setValue(10);
    rows.post();
    type({{1101, {}, 90}});
    EXPECT_THROW(entry->save(*lines), Platform::RuleError);
    dm->facmast.beforePost = rules;
    // The edited list held four rows, so three lines here show that the stored set was not
    // replaced.
    EXPECT_EQ(lineCount(serial), 3);
    EXPECT_DOUBLE_EQ(value("SELECT total(Tr_Amnt1) FROM AcTran WHERE Tr_type = 2").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance(1101), 70);
    EXPECT_DOUBLE_EQ(balance(4101), -100);
}

TEST_F(ManualEntryTest, CancelRestoreAndEraseKeepTheBalancesRight)
{
    const qint64 serial = saveNew({{1101, 100, {}}, {4101, {}, 100}});

    // Cancelling only flags the header, which stays in the table, and takes the entry's amounts
    // out of the balances until it is restored.
    entry->setCancelled(true);
    EXPECT_TRUE(value("SELECT Deleted FROM AcDaly").toBool());
    EXPECT_DOUBLE_EQ(balance(1101), 0);
    EXPECT_DOUBLE_EQ(balance(4101), 0);

    entry->setCancelled(false);
    EXPECT_FALSE(value("SELECT Deleted FROM AcDaly").toBool());
    EXPECT_DOUBLE_EQ(balance(1101), 100);
    EXPECT_DOUBLE_EQ(balance(4101), -100);

    // The entry is in force again at this point, so erase() has to take its amounts out of the
    // balances itself, besides deleting the header and its lines.
    entry->erase();
    EXPECT_EQ(count("AcDaly"), 0);
    EXPECT_EQ(lineCount(serial), 0);
    EXPECT_DOUBLE_EQ(balance(1101), 0);
    EXPECT_DOUBLE_EQ(balance(4101), 0);

    // Erasing the entry of a sales bill from here releases the bill's link to it.
    const qint64 bill = addDocument(1, 7, QDate(2026, 3, 1), 2101);
    const qint64 billEntry = saveNew({{2101, 50, {}}, {4101, {}, 50}});
    // Turns the typed entry into a bill's entry by linking both ways: the header names the bill in
    // Dl_BlSerNo, and the bill names the entry in Bl_rcrd. There is one entry in the table, so no
    // WHERE is needed.
    db().execute(s("UPDATE AcDaly SET Dl_BType = 1, Dl_Bill = 7, Dl_BlSerNo = :b"),
                 {{s("b"), bill}});
    db().execute(s("UPDATE Fbills SET Bl_rcrd = :e"), {{s("e"), billEntry}});
    // The SQL went past the dataset, so the header is read again before the routines look at its
    // document fields.
    dm->AcDaly.requery();
    EXPECT_TRUE(entry->isDocumentEntry());
    entry->erase();
    // Left at the old serial, the bill would point to an entry that no longer exists.
    EXPECT_EQ(value("SELECT Bl_rcrd FROM Fbills").toInt(), 0);
    EXPECT_DOUBLE_EQ(balance(2101), 0);
}

// The entry a sales bill made is changed here only by a user who holds the sales bills' right
// as well as the journal entries': a clerk with the journal's right alone is refused by every
// routine, nothing written and the bill still posted; a clerk with both may cancel and restore
// it, and erasing stays the administrators'.
TEST_F(ManualEntryTest, ADocumentsEntryChangesOnlyForAUserWithTheDocumentsRightToo)
{
    const qint64 bill = addDocument(1, 7, QDate(2026, 3, 1), 2101);
    const qint64 serial = saveNew({{2101, 50, {}}, {4101, {}, 50}});
    db().execute(s("UPDATE AcDaly SET Dl_BType = 1, Dl_Bill = 7, Dl_BlSerNo = :b"),
                 {{s("b"), bill}});
    db().execute(s("UPDATE Fbills SET Bl_rcrd = :e"), {{s("e"), serial}});
    dm->AcDaly.requery();
    // User 7 may edit journal entries only. User 8 also has Edit on type 1, the document type just
    // written to the header.
    addUser("7", {{ManualEntry::EntryType, Right::Edit}});
    addUser("8", {{ManualEntry::EntryType, Right::Edit}, {1, Right::Edit}});
    // Checks the flag, the lines, the balance and the bill's link together, since a partly done
    // change could show in just one of them. It serves after each refusal and again after the
    // restore.
    const auto untouched = [&] {
        EXPECT_FALSE(value("SELECT Deleted FROM AcDaly").toBool());
        EXPECT_EQ(lineCount(serial), 2);
        EXPECT_DOUBLE_EQ(balance(2101), 50);
        EXPECT_EQ(value("SELECT Bl_rcrd FROM Fbills").toLongLong(), serial);
    };

    logInAs("7");
    const struct
    {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"cancel", [&] { entry->setCancelled(true); }},
        {"save a change", [&] {
             lines->build(serial);
             // The header is put in edit here, so a refused save can leave it open; the loop
             // cancels it before checking the tables.
             dm->AcDaly.edit();
             entry->save(*lines);
         }},
        {"erase", [&] { entry->erase(); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        try {
            change.change();
            ADD_FAILURE() << "not refused";
        } catch (const Platform::RuleError &error) {
            // The message is compared because other rules throw the same error type, and a refusal
            // for another reason must not pass as one about rights.
            EXPECT_EQ(error.userMessage(), noRightsMessage());
        }
        if (dm->AcDaly.isEditing())
            dm->AcDaly.cancel();
        untouched();
    }

    logInAs("8");
    entry->setCancelled(true);
    EXPECT_TRUE(value("SELECT Deleted FROM AcDaly").toBool());
    EXPECT_DOUBLE_EQ(balance(2101), 0);
    entry->setCancelled(false);
    // Restoring has to bring 2101 back from 0 to 50 and leave the bill linked, so the check for an
    // unchanged entry fits here too.
    untouched();
    // Edit on both types is enough to cancel and restore, but not to erase.
    EXPECT_THROW(entry->erase(), Platform::RuleError);
    untouched();
}
