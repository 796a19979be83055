/*
 * Drives Documents::BillList as a list window would: a test sets `filter`, refreshes, and then
 * reads the same result through rows(), sums() and listedSerials(). insert() writes bare Fbills
 * rows by SQL, enough for filters, sums and paging; where ledger entries matter, saveBill() sends
 * a typed bill through the real save. Actions such as setLocked() and markListedPrinted() are
 * checked by reading the stored tables back. listed() refreshes before it walks the rows, so its
 * answer reflects the filter set just before the call.
 */
#include "documents/billlist.h"
#include "documents/billsave.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <vector>

// The document list: its filters, its sums, locking, marking printed and the missing-entry
// boxes, over documents written straight into the file.
class BillListTest : public PostingTest
{
protected:
    using Columns = std::map<QString, QVariant>;

    // A stored document of `type` with `columns` (the rest left empty); returns its serial.
    qint64 insert(int type, const Columns &columns)
    {
        // Three columns get a default that a caller may override: for Deleted = 1 the name is
        // already in the list, so it is not added twice to the INSERT and its bound value alone
        // changes from 0 to 1.
        QStringList names{s("Bl_type"), s("Deleted"), s("Locked")};
        QStringList marks{s(":Bl_type"), s(":Deleted"), s(":Locked")};
        Platform::Params params{{s("Bl_type"), type}, {s("Deleted"), 0}, {s("Locked"), 0}};
        for (const auto &[name, value] : columns) {
            if (!names.contains(name)) {
                names.append(name);
                marks.append(QLatin1Char(':') + name);
            }
            params.set(name, value);
        }
        // Names are joined into the statement while the values are bound, so dates, numbers and
        // Arabic text go in as QVariants without quoting.
        db().execute(s("INSERT INTO Fbills (") + names.join(s(", ")) + s(") VALUES (")
                         + marks.join(s(", ")) + s(")"),
                     params);
        return db().scalar(s("SELECT max(Bl_SerNo) FROM Fbills")).toLongLong();
    }

    // A sales bill to the customer with one line of `quantity` at 10, saved as the bill window
    // saves it.
    qint64 saveBill(double quantity)
    {
        dm->BrowseMode = false;
        startDocument(1, Customer);
        Documents::LoadBillAccounts();
        addLine(quantity, 10);
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        return current();
    }

    QList<qint64> listed(Documents::BillList &list)
    {
        list.refresh();
        QList<qint64> serials;
        Platform::Dataset &rows = list.rows();
        for (rows.first(); !rows.eof(); rows.next())
            serials.append(rows.field(s("Bl_SerNo")).asLongLong());
        return serials;
    }
};

// Documents a, b and c are of one type and differ in the columns the filters look at, so each case
// has a known answer. The expected order is by date: 1 March, 10 March, 1 April.
TEST_F(BillListTest, EachFilterOnAndOff)
{
    addCurrency(2, "دولار");
    addCurrency(3, "يورو");
    addAccount(1200, "الزبائن");
    // Hangs the customer's account under 1200, which the case for members of a parent needs.
    db().execute(s("UPDATE Facmast SET MS_FLW = 1200 WHERE MS_NUM = :c"), {{s("c"), Customer}});
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (5, 'مشروع')"));

    const QDate march(2026, 3, 1);
    // The name holds % and _ as plain text. Read as a wildcard, 50% would find b too; taken
    // literally it finds a alone, as does %_.
    const qint64 a = insert(1, {{s("Bl_num"), 1}, {s("Bl_date"), march}, {s("Bl_acno"), Customer},
                                {s("Bl_name"), s("زبون 50%_خاص")}, {s("Bl_cur"), 1},
                                {s("Bl_vatpc"), 16}, {s("Bl_HPay"), 1}, {s("Bl_pay2"), 116},
                                {s("Bl_pay"), 116}, {s("Bl_user"), s("1")}, {s("Bl_Project"), 5},
                                {s("Bl_SaleMan"), Salesman}, {s("Bl_AcNext"), Cash},
                                {s("Bl_HaleNo"), 2}});
    // Stored at 18:30 on 10 March, the last day of the period case, and with different amounts in
    // Bl_pay2 and Bl_pay.
    const qint64 b = insert(1, {{s("Bl_num"), 2}, {s("Bl_date"), QDateTime(march.addDays(9),
                                                                           QTime(18, 30))},
                                {s("Bl_acno"), Supplier}, {s("Bl_name"), s("مورد 50 خاص")},
                                {s("Bl_cur"), 2}, {s("Bl_vatpc"), 0}, {s("Bl_HPay"), 0},
                                {s("Bl_pay2"), 300}, {s("Bl_pay"), 100}, {s("Bl_order"), 77},
                                {s("Bl_user"), s("2")}});
    // The account number needs more than 32 bits. VAT percent, Bl_HPay and Bl_order are left
    // empty, and the cases count such a document as exempt, on credit and without a source.
    const qint64 c = insert(1, {{s("Bl_num"), 3}, {s("Bl_date"), march.addMonths(1)},
                                {s("Bl_acno"), 123456789012.0}, {s("Bl_name"), s("حساب طويل")},
                                {s("Bl_cur"), 3}, {s("Bl_pay2"), 50}, {s("Bl_pay"), 10},
                                {s("Deleted"), 1}});
    // A purchase with the number, date and account of a: it must stay out of every result because
    // its type differs.
    insert(3, {{s("Bl_num"), 1}, {s("Bl_date"), march}, {s("Bl_acno"), Customer}});

    using Filter = Documents::BillListFilter;
    // One filter setting and the serials it should list. `set` gets a filter that already has its
    // type and is otherwise at its defaults.
    struct Case
    {
        const char *name;
        std::function<void(Filter &)> set;
        QList<qint64> expected;
    };
    const std::vector<Case> cases = {
        {"all of the type", [](Filter &) {}, {a, b, c}},
        {"one account", [](Filter &f) { f.accounts = Filter::Accounts::One; f.account = Customer; },
         {a}},
        {"an account of twelve digits",
         [](Filter &f) { f.accounts = Filter::Accounts::One; f.account = 123456789012.0; }, {c}},
        {"members of a parent",
         [](Filter &f) { f.accounts = Filter::Accounts::MembersOf; f.account = 1200; }, {a}},
        {"account range", [](Filter &f) {
             f.accounts = Filter::Accounts::Range; f.account = 2000; f.accountTo = 3000; }, {b}},
        {"salesman", [](Filter &f) {
             f.accounts = Filter::Accounts::Salesman; f.account = Salesman; }, {a}},
        {"second account", [](Filter &f) {
             f.accounts = Filter::Accounts::SecondAccount; f.account = Cash; }, {a}},
        {"foreign only", [](Filter &f) { f.currency = Filter::Currency::ForeignOnly; }, {b, c}},
        {"one currency", [](Filter &f) {
             f.currency = Filter::Currency::One; f.currencyCode = 3; }, {c}},
        {"period, whole last day", [&](Filter &f) {
             // The period ends on 10 March without a time, and b at 18:30 that day is still in.
             f.byDate = true; f.from = march; f.to = march.addDays(9); }, {a, b}},
        {"period off keeps every date", [&](Filter &f) {
             // byDate alone switches the period on: with these limits in force a single document,
             // a, would remain.
             f.byDate = false; f.from = march; f.to = march; }, {a, b, c}},
        {"taxable", [](Filter &f) { f.vat = Filter::Vat::Taxable; }, {a}},
        {"exempt", [](Filter &f) { f.vat = Filter::Vat::Exempt; }, {b, c}},
        {"cash bills", [](Filter &f) { f.payment = Filter::Payment::CashOrCashPart; }, {a}},
        {"credit bills", [](Filter &f) { f.payment = Filter::Payment::CreditOrCheques; }, {b, c}},
        {"from a source", [](Filter &f) { f.source = Filter::Source::FromSource; }, {b}},
        {"without a source", [](Filter &f) { f.source = Filter::Source::WithoutSource; }, {a, c}},
        {"number range", [](Filter &f) { f.numberFrom = 2; f.numberTo = 3; }, {b, c}},
        {"one number only is off", [](Filter &f) { f.numberFrom = 2; }, {a, b, c}},
        {"amount on the local payable", [](Filter &f) {
             // a matches with 116 in Bl_pay2. b has 300 there and 100 in Bl_pay, so it would slip
             // in if Bl_pay were compared.
             f.amountFrom = 100; f.amountTo = 200; }, {a}},
        {"name text", [](Filter &f) { f.name = s("50"); }, {a, b}},
        {"percent matches itself", [](Filter &f) { f.name = s("50%"); }, {a}},
        {"underscore matches itself", [](Filter &f) { f.name = s("%_"); }, {a}},
        {"user", [](Filter &f) { f.user = s("2"); }, {b}},
        {"hall", [](Filter &f) { f.hall = 2; }, {a}},
        {"waiter", [](Filter &f) { f.waiter = Cash; }, {a}},
        {"project", [](Filter &f) { f.project = 5; }, {a}},
        {"not cancelled", [](Filter &f) { f.cancelled = Filter::Cancelled::NotCancelled; },
         {a, b}},
        {"cancelled only", [](Filter &f) { f.cancelled = Filter::Cancelled::CancelledOnly; },
         {c}},
        {"two filters together", [&](Filter &f) {
             // Filters combine with AND: not cancelled gives a and b, foreign gives b and c, both
             // together give b.
             f.cancelled = Filter::Cancelled::NotCancelled; f.currency = Filter::Currency::ForeignOnly; },
         {b}},
    };
    Documents::BillList list(*dm);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // One list serves all cases, so the filter is replaced each time and no setting carries
        // over from the case before.
        list.filter = Filter();
        list.filter.type = 1;
        test.set(list.filter);
        EXPECT_EQ(listed(list), test.expected);
        // The sums are those of the listed rows.
        double pay2 = 0;
        double pay = 0;
        Platform::Dataset &rows = list.rows();
        for (rows.first(); !rows.eof(); rows.next()) {
            pay2 += rows.field(s("Bl_pay2")).asFloat();
            pay += rows.field(s("Bl_pay")).asFloat();
        }
        // The count agrees with the number of rows because a, b and c all have a Bl_num; a
        // document without one would be listed but not counted.
        EXPECT_EQ(list.sums().count, test.expected.size());
        EXPECT_DOUBLE_EQ(list.sums().pay2, pay2);
        EXPECT_DOUBLE_EQ(list.sums().pay, pay);
        EXPECT_EQ(list.listedSerials(), test.expected);
    }
}

// The amount box compares the local amount of every type: Bl_pay where vouchers, cheque
// documents, instalments and deposits keep it, Bl_pay2 for the others.
TEST_F(BillListTest, AmountBoxWorksForEveryType)
{
    const std::vector<int> types = {1, 2, 3, 4, 11, 13, 47, 48, 50, 51, 55, 56, 57, 58, 59, 65,
                                    66, 67, 68, 111, 130};
    Documents::BillList list(*dm);
    for (int type : types) {
        SCOPED_TRACE(type);
        const bool plain = Documents::BillList::amountColumn(type) == s("Bl_pay");
        // The hit holds 150 in the type's own amount column and 9 in the other, so a filter on the
        // wrong column would miss it.
        const qint64 hit = insert(type, {{s("Bl_num"), 1}, {s("Bl_pay"), plain ? 150 : 9},
                                         {s("Bl_pay2"), plain ? 9 : 150}});
        insert(type, {{s("Bl_num"), 2}, {s("Bl_pay"), 9}, {s("Bl_pay2"), 9}});
        list.filter = Documents::BillListFilter();
        list.filter.type = type;
        list.filter.amountFrom = 100;
        list.filter.amountTo = 200;
        EXPECT_EQ(listed(list), QList<qint64>{hit});
    }
    // The loop asks amountColumn() for its own expectation, so one type of each kind is fixed here
    // by name.
    EXPECT_EQ(Documents::BillList::amountColumn(57), s("Bl_pay"));
    EXPECT_EQ(Documents::BillList::amountColumn(55), s("Bl_pay2"));
}

// For type 57 the box reads other columns than for a sales bill: an amount in Bl_vatam makes a
// document a cash one and an amount in Bl_total one with cheques, while Bl_HPay is left empty in
// both.
TEST_F(BillListTest, PaymentBoxMeansCashPartAndChequesForVouchers)
{
    const qint64 cash = insert(57, {{s("Bl_num"), 1}, {s("Bl_vatam"), 10}});
    const qint64 cheques = insert(57, {{s("Bl_num"), 2}, {s("Bl_total"), 10}});
    Documents::BillList list(*dm);
    list.filter.type = 57;
    list.filter.payment = Documents::BillListFilter::Payment::CashOrCashPart;
    EXPECT_EQ(listed(list), QList<qint64>{cash});
    list.filter.payment = Documents::BillListFilter::Payment::CreditOrCheques;
    EXPECT_EQ(listed(list), QList<qint64>{cheques});
}

// Two purchase bills numbered 7 from two suppliers: each is its own row, marked printed by its
// serial, and only the listed one when the list is narrowed.
TEST_F(BillListTest, OriginalToCopyMarksOnlyTheListedDocumentsBySerial)
{
    addAccount(2102, "مورد ثان");
    const qint64 first = insert(3, {{s("Bl_num"), 7}, {s("Bl_acno"), Supplier}, {s("Bl_flag"), 0}});
    const qint64 second = insert(3, {{s("Bl_num"), 7}, {s("Bl_acno"), 2102}, {s("Bl_flag"), 0}});
    // Same number again, in another type: marking by number would reach this row too.
    const qint64 sale = insert(1, {{s("Bl_num"), 7}, {s("Bl_flag"), 0}});
    Documents::BillList list(*dm);
    list.filter.type = 3;
    list.filter.accounts = Documents::BillListFilter::Accounts::One;
    list.filter.account = 2102;
    EXPECT_EQ(listed(list), QList<qint64>{second});
    // Returns how many documents it marked. The narrowed list holds one, and the three flags below
    // show that the other two rows were left alone.
    EXPECT_EQ(list.markListedPrinted(), 1);
    auto flag = [&](qint64 serial) {
        return value("SELECT ifnull(Bl_flag, 0) FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
            .toInt();
    };
    EXPECT_EQ(flag(first), 0);
    EXPECT_EQ(flag(second), 1);
    EXPECT_EQ(flag(sale), 0);

    list.filter.accounts = Documents::BillListFilter::Accounts::All;
    EXPECT_EQ(listed(list), (QList<qint64>{first, second}));
    EXPECT_EQ(list.listedSerials(), (QList<qint64>{first, second}));
}

// The bills go through the real save because setLocked() must also reach their entries in AcDaly,
// which insert() does not write. Locking and unlocking both change the document's Locked and its
// entries' Dl_Locked.
TEST_F(BillListTest, LockAndUnlockTheDocumentWithItsEntriesAdministratorsOnly)
{
    setFixed(1, Cash);
    dm->BrowseMode = false;
    const qint64 bill = saveBill(2);
    const qint64 next = saveBill(1);
    // Without entries the count of locked ones would be 0 whatever setLocked() did, so their
    // presence is established first.
    ASSERT_GT(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), bill}}).toInt(),
              0);

    Documents::BillList list(*dm);
    list.filter.type = 1;
    list.refresh();
    auto lockedEntries = [&](qint64 serial) {
        return value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s AND Dl_Locked <> 0",
                     {{s("s"), serial}}).toInt();
    };
    auto locked = [&](qint64 serial) {
        return value("SELECT Locked FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}}).toBool();
    };

    list.setLocked(bill, true);
    EXPECT_TRUE(locked(bill));
    EXPECT_GT(lockedEntries(bill), 0);
    EXPECT_FALSE(locked(next));
    // The list stands on the row after the one just locked.
    EXPECT_EQ(list.rows().field(s("Bl_SerNo")).asLongLong(), next);

    // User 7 has Right::All for 1 and is refused all the same, since unlocking asks for an
    // administrator; the lock must outlast the failed call.
    addUser("7", {{1, Right::All}});
    logInAs("7");
    EXPECT_THROW(list.setLocked(bill, false), Platform::RuleError);
    EXPECT_TRUE(locked(bill));
    logInAs("1");
    list.setLocked(bill, false);
    EXPECT_FALSE(locked(bill));
    EXPECT_EQ(lockedEntries(bill), 0);
}

// A bill being typed is held in memory: not in the list, its sums or the missing-entry box.
TEST_F(BillListTest, DocumentsBeingAddedNeverShow)
{
    // Inserted without ledger entries, so it is the one document the missing-entry box should find
    // at the end.
    const qint64 stored = insert(1, {{s("Bl_num"), 1}, {s("Bl_date"), dm->FiscalBegin},
                                     {s("Bl_pay2"), 10}});
    startDocument(1, Customer);
    addLine(1, 10);
    setAmounts({{"Bl_pay", 10}});
    dm->fbills.post();
    // Makes sure a bill really is pending here; without it the counts of 1 below would hold for
    // the wrong reason.
    ASSERT_TRUE(Core::HasDocumentEdits());

    Documents::BillList list(*dm);
    list.filter.type = 1;
    EXPECT_EQ(listed(list), QList<qint64>{stored});
    EXPECT_EQ(list.sums().count, 1);
    EXPECT_DOUBLE_EQ(list.sums().pay2, 10);
    Platform::Dataset missing;
    list.openMissingEntries(missing, false);
    EXPECT_EQ(missing.recordCount(), 1);
    Core::DropDocumentEdits();
}

// A list too long for a grid to hold whole is counted by its sums' statement and read a page at
// a time, each page after (before) the last (first) row of the page beside it, never by
// skipping rows from the start: equal dates and numbers, empty numbers, dates and names, the
// serial order, a title click either way give the rows of one plain statement walked either
// way, jumped about and located; the sums come from one pass.
TEST_F(BillListTest, ALongListShownByAGridIsPagedByTheLastRowsKey)
{
    const QDate first(2026, 2, 1);
    {
        // One transaction for the 1500 inserts, which SQLite would otherwise commit one at a time.
        Platform::TransactionGuard tx(db());
        for (int i = 0; i < 1500; ++i) {
            Columns columns{{s("Bl_pay2"), i % 9}};
            if (i % 17 != 0)   // some without a date: first in the date order
                columns[s("Bl_date")] = first.addDays(i % 5);
            if (i % 13 != 0)   // some without a number, many with the same
                columns[s("Bl_num")] = i % 40;
            if (i % 11 != 0)
                columns[s("Bl_name")] = s("زبون %1").arg(i % 23);
            // Every seventh document goes to type 3. That is 215 of 1500 and leaves 1285 sales,
            // more than the 1200 asserted further down.
            insert(i % 7 == 0 ? 3 : 1, columns);
        }
        tx.commit();
    }
    // Receives the text of each statement SQLite starts, so the test can see how the list read its
    // pages and not just what it returned.
    QStringList statements;
    sqlite3_trace_v2(
        db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            // The expanded text has the bound values filled in, so an offset shows as its number.
            // SQLite allocates the string and may return null when out of memory; sqlite3_free()
            // takes null as well.
            char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            if (text)
                static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
            sqlite3_free(text);
            return 0;
        },
        &statements);
    // The callback holds a pointer to `statements`. Declared after it, the guard runs before it is
    // destroyed, also when an ASSERT leaves the test early.
    const auto untrace = qScopeGuard([this] { sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr); });
    // The reference answer: one unpaged statement with the expected ORDER BY, run on the same
    // stored rows.
    auto plain = [this](const char *order) {
        QList<qint64> serials;
        Platform::Statement statement(db(), s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 1 "
                                              "ORDER BY ") + s(order));
        while (statement.next())
            serials.append(statement.value(0).toLongLong());
        return serials;
    };
    // The serial closes each order and makes it total. With at most 40 numbers and 5 days many
    // rows tie, and a page that continues after the last row's key needs that tie-break to know
    // where it is.
    const struct
    {
        bool storedOrder;
        const char *click;   // the grid's sort after a title click
        // SQLite sorts empty values first and so puts them last under DESC, where continuing after
        // an empty name or date is a case of its own.
        const char *order;
    } cases[] = {
        {false, "", "Bl_date, Bl_num, Bl_SerNo"},
        {true, "", "Bl_SerNo"},
        {false, "Bl_name DESC", "Bl_name DESC, Bl_SerNo"},
        {false, "Bl_num", "Bl_num, Bl_SerNo"},
        {false, "Bl_date DESC", "Bl_date DESC, Bl_SerNo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        Documents::BillList list(*dm);
        list.rows().setPageLongResults(true);   // as the grid's model sets it
        list.filter.type = 1;
        list.storedOrder = c.storedOrder;
        list.refresh();
        list.rows().setIndexFieldNames(s(c.click));
        // Emptied after the sort is set, so the checks below see the statements of the last
        // refresh and of the reading that follows, not those of opening the list.
        statements.clear();
        list.refresh();
        Platform::Dataset &rows = list.rows();
        const QList<qint64> expected = plain(c.order);
        ASSERT_GT(expected.size(), 1200);
        EXPECT_EQ(rows.recordCount(), expected.size());
        // (The count box counts the numbered documents.)
        EXPECT_EQ(list.sums().count, db().scalar(s("SELECT count(Bl_num) FROM Fbills "
                                                   "WHERE Bl_type = 1")).toInt());
        // The sums counted the rows: nothing else counts them, nor reads more than a screen.
        EXPECT_TRUE(statements.filter(s("count(*) FROM (")).isEmpty())
            << qPrintable(statements.join(QLatin1Char('\n')));
        const int serial = rows.field(s("Bl_SerNo")).index();
        QList<qint64> screen;
        for (int row = 0; row < 30; ++row)
            screen.append(rows.valueAt(row, serial).toLongLong());
        EXPECT_EQ(screen, expected.mid(0, 30));

        QList<qint64> forward;
        for (rows.first(); !rows.eof(); rows.next())
            forward.append(rows.field(s("Bl_SerNo")).asLongLong());
        EXPECT_EQ(forward, expected);
        // Down and then up through the whole list crosses each page boundary from both sides;
        // prepend() turns the upward walk back into list order.
        QList<qint64> backward;
        for (rows.last(); !rows.bof(); rows.prior())
            backward.prepend(rows.field(s("Bl_SerNo")).asLongLong());
        EXPECT_EQ(backward, expected);
        // No page skipped rows to get where it starts.
        for (const QString &read : std::as_const(statements))
            EXPECT_FALSE(read.contains(s(" OFFSET ")) && !read.endsWith(s(" OFFSET 0")))
                << qPrintable(read);
        // Jumps in no order, up to the last row. They come after the look at the trace, which
        // therefore says nothing about how a jump is read.
        for (const int row : {700, 3, int(expected.size()) - 1, 1000, 0})
            EXPECT_EQ(rows.valueAt(row, serial).toLongLong(), expected[row]) << row;
        ASSERT_TRUE(rows.locate(s("Bl_SerNo"), expected[900]));
        // recNo() counts from 1, so index 900 is record 901.
        EXPECT_EQ(rows.recNo(), 901);
    }
}

// Another workstation adds and deletes documents while the list is shown: the rows read on
// from where the grid stands follow from the last row read, so that none is shown twice and
// none skipped, the added one in its place; the list keeps the count it was refreshed with
// until it is refreshed again.
TEST_F(BillListTest, DocumentsAddedAndDeletedBetweenPagesAreNeitherRepeatedNorSkipped)
{
    const QDate first(2026, 2, 1);
    QList<qint64> stored;
    {
        Platform::TransactionGuard tx(db());
        // Twelve days with numbers 0 to 99 each, inserted in list order: stored[i] is also row i,
        // and stored[350] is number 50 on the fourth day.
        for (int i = 0; i < 1200; ++i)
            stored.append(insert(1, {{s("Bl_date"), first.addDays(i / 100)},
                                     {s("Bl_num"), i % 100}}));
        tx.commit();
    }
    Documents::BillList list(*dm);
    list.rows().setPageLongResults(true);
    list.filter.type = 1;
    list.refresh();
    Platform::Dataset &rows = list.rows();
    ASSERT_EQ(rows.recordCount(), 1200);
    QList<qint64> walked;
    // The step after the fortieth row has already happened when the loop ends, so the loop below
    // goes on from row 41 without a first().
    for (rows.first(); walked.size() < 40; rows.next())
        walked.append(rows.field(s("Bl_SerNo")).asLongLong());
    // After the first page: one added on the second day, one of the fourth day deleted.
    const qint64 added = insert(1, {{s("Bl_date"), first.addDays(1)}, {s("Bl_num"), 50.5}});
    db().execute(s("DELETE FROM Fbills WHERE Bl_SerNo = :s"), {{s("s"), stored[350]}});
    for (; !rows.eof(); rows.next())
        walked.append(rows.field(s("Bl_SerNo")).asLongLong());
    QList<qint64> expected = stored;
    // Removing first keeps index 350 valid. The added 50.5 on the second day follows stored[150],
    // number 50 of that day, and so takes index 151.
    expected.removeAt(350);
    expected.insert(151, added);
    EXPECT_EQ(walked.mid(0, 1200), expected.mid(0, 1200));
    list.refresh();
    EXPECT_EQ(rows.recordCount(), 1200);
    EXPECT_EQ(list.sums().count, 1200);
}

TEST_F(BillListTest, ColumnsAndWindowsByType)
{
    auto fields = [](int type, bool local) {
        QStringList names;
        for (const auto &column : Documents::BillList::layoutFor(type, local, false, false).columns)
            names.append(column.field);
        return names;
    };
    // Sales show Bl_pay2 as the local amount and Bl_pay otherwise, while vouchers show Bl_pay for
    // the local one, the same split as in amountColumn().
    const QStringList sales = fields(1, true);
    EXPECT_TRUE(sales.contains(s("Bl_pay2")));
    EXPECT_FALSE(sales.contains(s("Bl_pay")));
    EXPECT_TRUE(sales.contains(s("Bl_offer")));
    EXPECT_FALSE(fields(3, true).contains(s("Bl_offer")));
    EXPECT_TRUE(fields(1, false).contains(s("Bl_pay")));
    EXPECT_TRUE(fields(57, true).contains(s("Bl_pay")));
    EXPECT_FALSE(fields(57, true).contains(s("Bl_pay2")));
    EXPECT_FALSE(fields(59, true).contains(s("Bl_acno")));
    EXPECT_TRUE(Documents::BillList::layoutFor(1, true, false, false).profit);

    using Window = Documents::BillList::DocumentWindow;
    // Type, bill class and the expected window. For bills the class decides as well: type 1 opens
    // one window with class 0 and another with class 4.
    const std::vector<std::tuple<int, int, const char *>> windows = {
        {1, 0, "Tbillform"}, {3, 3, "TRestSaleBilF"}, {1, 4, "TSaleBilF"}, {2, 1, "TPetrSaleBilF"},
        {50, 0, "TExpBillFrm"}, {55, 0, "TIsharF"}, {65, 0, "TSndfrm"}, {66, 0, "TSndfrm"},
        {59, 0, "TSarfItemsF"}, {67, 0, "TKistSandF"}, {111, 0, "TChk2BankF"},
        {130, 0, "TBayanF"}, {47, 0, ""}, {48, 0, ""}};
    for (const auto &[type, billClass, window] : windows) {
        SCOPED_TRACE(type);
        const Window found = Documents::BillList::windowFor(type, billClass);
        EXPECT_EQ(found.windowClass, s(window));
    }
    EXPECT_EQ(Documents::BillList::windowFor(1, 3).caption, s("فاتورة بيع مطعم"));
    EXPECT_EQ(Documents::BillList::printLayout(1), s("BilListPrint"));
    EXPECT_EQ(Documents::BillList::printLayout(57), s("SndListprint"));
    EXPECT_EQ(Documents::BillList::printLayout(55), s("DisntListPrint"));
    EXPECT_EQ(Documents::BillList::printLayout(59), QString());
}

// The product serial search lists document lines of any type by the product number they carry,
// its "_" matching itself; an empty text lists every one.
TEST_F(BillListTest, FindsDocumentLinesByProductSerialNumber)
{
    const qint64 sale = insert(1, {{s("Bl_num"), 4}, {s("Bl_date"), QDate(2026, 3, 1)}});
    const qint64 dispatch = insert(20, {{s("Bl_num"), 9}, {s("Bl_date"), QDate(2026, 3, 2)}});
    int number = 0;
    // As a wildcard the _ in 100_ would also match the 9 of SN-1009; taken literally it finds the
    // sale's line alone.
    for (const auto &[document, product] : {std::pair{sale, "SN-100_A"}, {dispatch, "SN-1009"}}) {
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt) VALUES (:b, 10, 1)"),
                     {{s("b"), document}});
        // FBordSNo refers to the line, not the document, so the new line's serial is read back
        // before the product number is stored.
        const qint64 line = value("SELECT max(Or_SerNo) FROM Fborder").toLongLong();
        db().execute(s("INSERT INTO FBordSNo (Ord_SerNo, Ord_Number) VALUES (:l, :n)"),
                     {{s("l"), line}, {s("n"), s(product)}});
        ++number;
    }
    Documents::BillList list(*dm);
    Platform::Dataset found;
    list.openSerialSearch(found, s("100_"));
    ASSERT_EQ(found.recordCount(), 1);
    EXPECT_EQ(found.field(s("Bl_SerNo")).asLongLong(), sale);
    // The second search reuses `found` and replaces its rows; `number` is the count of lines
    // stored, 2.
    list.openSerialSearch(found, QString());
    EXPECT_EQ(found.recordCount(), number);
}
