/*
 * Damages a healthy test company on purpose and checks that three maintenance routines repair it:
 * reposting documents without an entry, rebuilding automatic manufacturing operations and
 * rebuilding transfers between stores. Each larger test first saves documents through the
 * fixture's normal save path, notes what was posted, and then removes rows with direct SQL. The
 * routine under test runs next, and its counters are checked together with the rows it left
 * behind. The helpers share the fixture's data module and database, so the order of saving,
 * damaging and rebuilding inside a test matters.
 */
#include "admin/rebuilding.h"
#include "tests/admin/maintenancefixture.h"

#include "core/balances.h"
#include "core/documentlinks.h"

// Adds to the maintenance fixture the helpers that make the damage and read it back: a lost entry,
// a product with a formula, transfers, and the operations that belong to a sale.
class RebuildingTest : public MaintenanceTest
{
protected:
    // The documents without an entry of the fiscal year, as the page lists them.
    QList<qint64> withoutEntry()
    {
        // Serials are returned in the order the query gives them, so a test can check the sorting
        // of the page as well as its contents.
        QList<qint64> serials;
        Platform::Statement list(db(), Admin::DocumentsWithoutEntrySql());
        // Dt1 and Dt2 are the first day of 2026 and the first day of 2027. A bill dated 31
        // December 2025 therefore falls before the range.
        list.bind({{s("Dt1"), QDate(2026, 1, 1)}, {s("Dt2"), QDate(2027, 1, 1)}});
        // The serial is read by position, column 5 counted from zero. Changing the column order of
        // the query breaks this helper without a compile error.
        while (list.next())
            serials.append(list.value(5).toLongLong());
        return serials;
    }

    // Removes the lines of document `serial`'s entries, as a lost posting leaves it.
    void loseEntry(qint64 serial)
    {
        // Only the AcTran lines go; the AcDaly head stays. A document thus counts as having no
        // entry even though its head row still exists.
        db().execute(s("DELETE FROM AcTran WHERE Tr_DlSerNo IN (SELECT Dl_SerNo FROM AcDaly "
                       "WHERE Dl_BlSerNo = :s)"), {{s("s"), serial}});
        // The delete bypasses posting, so the balances are computed again; otherwise they would
        // still include the lines just removed.
        Core::RebalanceAllAccounts();
    }

    // Runs a counting query. Queries that do not mention :s leave `serial` at 0, which then plays
    // no part in the result.
    int countWhere(const char *sql, qint64 serial = 0)
    {
        return value(sql, {{s("s"), serial}}).toInt();
    }

    // Product 30 is made automatically from 2 of item 20 for each one sold.
    void addFormula()
    {
        // The formula is split in two: a head row in MakerMast and a component row in MakerDetail,
        // tied by MK_SANF and MK_TYPE. With a share of 2, a sale of 3 of product 30 calls for 6 of
        // item 20.
        db().executeScript(s(
            "INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL) VALUES "
            "(30, 'منتج', 0, 0, 0);"
            "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (30, 1, 1);"
            "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (30, 1, 20, 2);"));
    }

    // Saves a fully paid sale of product 30 at a price of 10 and returns its serial. A quantity of
    // 2 gives a total, a net total and a payment of 20 each.
    qint64 saveSale(double quantity, const QDate &date)
    {
        dm->BrowseMode = false;
        startDocument(1, Customer);
        setColumn("Bl_date", date);
        // The header is posted before the line is added, because lines refer to their document
        // through Or_BlSerNo.
        dm->fbills.post();
        addLine(quantity, 10, 2, 30);
        setAmounts({{"Bl_total", quantity * 10}, {"Bl_ntotal", quantity * 10},
                    {"Bl_pay", quantity * 10}});
        save();
        return current();
    }

    // The automatic operations of sale `serial`, as "serial:lines" texts.
    QStringList operationsOf(qint64 serial)
    {
        // An operation belongs to a sale when it has type 200 and its Bl_expnc4 holds the sale's
        // serial. The text includes the operation's own serial, so comparing two results tells an
        // operation rebuilt in place from one deleted and made anew.
        QStringList operations;
        Platform::Statement list(db(), s("SELECT b.Bl_SerNo, (SELECT count(*) FROM Fborder o "
                                         "WHERE o.Or_BlSerNo = b.Bl_SerNo) FROM Fbills b "
                                         "WHERE b.Bl_type = 200 AND b.Bl_expnc4 = :s "
                                         "ORDER BY b.Bl_SerNo"));
        list.bind({{s("s"), serial}});
        while (list.next())
            operations << list.value(0).toString() + QLatin1Char(':') + list.value(1).toString();
        return operations;
    }

    // Types 30 and 31 are given mirrored stores: type 30 has 2 in Bl_InvNo and 1 in Bl_InvNo2,
    // type 31 the reverse. The line carries the same store as Bl_InvNo. A quantity of 5 gives a
    // total of 50.
    qint64 saveTransfer(int type, double quantity)
    {
        dm->BrowseMode = false;
        startDocument(type, 0);
        setColumn("Bl_InvNo", type == 30 ? 2 : 1);
        setColumn("Bl_InvNo2", type == 30 ? 1 : 2);
        setColumn("Bl_total", quantity * 10);
        dm->fbills.post();
        addLine(quantity, 10, type == 30 ? 2 : 1);
        save();
        return current();
    }
};

// The list shows the documents whose entry lost its lines, of the fiscal year, not cancelled;
// reposting saves each through its own save, says nothing while it runs and lists refusals.
TEST_F(RebuildingTest, DocumentsWithoutEntryAreListedAndReposted)
{
    const qint64 sale = saveBill(1, Customer, QDate(2026, 3, 1));
    const qint64 purchase = saveBill(3, Supplier, QDate(2026, 3, 2));
    const qint64 receipt = saveReceipt(1, {50}, QDate(2026, 3, 3));
    EXPECT_TRUE(withoutEntry().isEmpty());   // a posted company lists nothing

    // The lines are kept before the loss, so that the reposted entries can be compared with the
    // originals and not merely counted.
    const std::vector<Line> saleLines = entryLines(sale);
    const std::vector<Line> receiptLines = entryLines(receipt);
    loseEntry(sale);
    loseEntry(receipt);
    const qint64 early = saveBill(1, Customer, QDate(2025, 12, 31));
    loseEntry(early);                         // before the fiscal year: never listed
    const qint64 cancelled = saveBill(1, Customer, QDate(2026, 3, 4));
    Core::MarkDocumentDeleted(cancelled, true);
    loseEntry(cancelled);                     // cancelled: not listed
    // Type 20 gets Accnt = 1 before its dispatch is added, and the dispatch is then expected among
    // the documents without an entry.
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    const qint64 dispatch = addDocument(20, 1, QDate(2026, 3, 5), Customer);
    // Account 0 makes this bill one that its own save must refuse, which supplies the single
    // refusal expected below.
    const qint64 noAccount = addDocument(1, 90, QDate(2026, 3, 6), 0);
    const QList<qint64> listed = withoutEntry();
    // The order is not that of creation: the receipt was saved before noAccount but comes last.
    // The expected list runs by type, 1, 1, 20 and then 57.
    EXPECT_EQ(listed, (QList<qint64>{sale, noAccount, dispatch, receipt}));
    EXPECT_FALSE(listed.contains(purchase));

    // Cleared here so that a message left from preparing the documents is not taken for one shown
    // by the reposting.
    m_messages.clear();
    const Admin::Reposting done = Admin::RepostDocuments(listed);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << messagesShown().toStdString();
    // The four listed documents split into 2 reposted, 1 passed over and 1 refused, so none drops
    // out of the counts.
    EXPECT_EQ(done.reposted, 2);
    EXPECT_EQ(done.passedOver, 1);
    ASSERT_EQ(done.refusals.size(), 1);
    EXPECT_TRUE(done.refusals.first().contains(s("يجب تسجيل رقم الحساب")));
    expectLines(sale, saleLines);
    expectLines(receipt, receiptLines);
    // A type without a save here stays listed, with the refused bill.
    EXPECT_EQ(withoutEntry(), (QList<qint64>{noAccount, dispatch}));
    EXPECT_FALSE(withoutEntry().contains(early));
    expectBooksAgree();
}

// Runs the rebuild twice on the same books, first keeping the existing operations and then
// deleting them, so the second half depends on the state the first one leaves.
TEST_F(RebuildingTest, ManufacturingIsRebuiltForTheChosenSales)
{
    addFormula();
    const qint64 first = saveSale(2, QDate(2026, 3, 1));
    const qint64 second = saveSale(3, QDate(2026, 3, 2));
    const qint64 cancelled = saveSale(1, QDate(2026, 3, 3));
    Core::MarkDocumentDeleted(cancelled, true);
    // An operation entered by hand.
    db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_MNum, Bl_CurPrice, Deleted) "
                   "VALUES (200, 50, '2026-03-04', 30, 0, 0)"));
    // Taken before any rebuild; it is the reference for both the "in place" check and the "made
    // anew" check.
    const QStringList secondBefore = operationsOf(second);
    ASSERT_EQ(secondBefore.size(), 1);
    ASSERT_EQ(operationsOf(first).size(), 1);
    // The first sale's operation was lost.
    db().execute(s("DELETE FROM Fborder WHERE Or_BlSerNo IN (SELECT Bl_SerNo FROM Fbills "
                   "WHERE Bl_type = 200 AND Bl_expnc4 = :s)"), {{s("s"), first}});
    db().execute(s("DELETE FROM Fbills WHERE Bl_type = 200 AND Bl_expnc4 = :s"),
                 {{s("s"), first}});

    // Without the box: each source's own operations are made again, in place.
    Admin::ManufacturingRebuild done = Admin::RebuildAutoManufacturing(1, false);
    // Three sales were saved, but the cancelled one is not a source, which leaves 2.
    EXPECT_EQ(done.sources, 2);
    EXPECT_EQ(operationsOf(first).size(), 1);
    EXPECT_EQ(operationsOf(second), secondBefore);
    // The operation typed by hand is told apart by Bl_CurPrice = 0. A count of 1 also shows that
    // the automatic ones carry another value there.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_type = 200 AND Bl_CurPrice = 0"), 1);
    expectBooksAgree();

    // With the box: the automatic operations go first; the one entered by hand stays, the
    // cancelled sale gets none.
    done = Admin::RebuildAutoManufacturing(1, true);
    // Three go although only two sales are sources: the operations of the first and second sale,
    // and the one the cancelled sale still had from its own save.
    EXPECT_EQ(done.deleted, 3);
    EXPECT_EQ(done.operations, 2);
    EXPECT_EQ(operationsOf(cancelled), QStringList());
    EXPECT_EQ(operationsOf(second).size(), 1);
    // The second sale has one operation as before, but its text differs because the operation was
    // deleted and created again.
    EXPECT_NE(operationsOf(second), secondBefore);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_type = 200 AND Bl_CurPrice = 0"), 1);
    // Each sale line points to its operation.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fborder o WHERE o.Or_BlSerNo = :s AND "
                         "o.Or_dlvry = (SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 200 "
                         "AND Bl_expnc4 = :s)", second), 1);
    // Deleting operations must take their lines along; a line whose document is gone would be
    // counted here.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fborder WHERE Or_BlSerNo NOT IN "
                         "(SELECT Bl_SerNo FROM Fbills)"), 0);
    expectBooksAgree();
}

// Covers the three situations a rebuild meets: an outgoing transfer whose twin is lost, an
// incoming one saved by hand with its twin, and an incoming one that no other transfer names.
TEST_F(RebuildingTest, TransfersGetTheirTwinsAgainAndIncomingOnesByHandSurvive)
{
    dm->UseSubStores = true;
    // Item 10 needs a stock row in both stores, since the transfers below move it between store 1
    // and store 2.
    db().execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
                   "VALUES (10, 1, 20, 20), (10, 2, 0, 0)"));
    const qint64 outgoing = saveTransfer(30, 5);
    const qint64 incoming = saveTransfer(31, 2);
    // Saving a transfer stores its twin's serial in Bl_dlvry. It is remembered here because the
    // rebuild replaces this twin.
    const qint64 incomingTwin = value("SELECT Bl_dlvry FROM Fbills WHERE Bl_SerNo = :s",
                                      {{s("s"), incoming}}).toLongLong();
    // An incoming transfer no outgoing one names.
    const qint64 orphan = addDocument(31, 77, QDate(2026, 3, 9), 0);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_Flag, Or_InvNo) "
                   "VALUES (:s, 10, 1, 1, 1)"), {{s("s"), orphan}});
    // The outgoing transfer's twin was lost.
    const qint64 lost = value("SELECT Bl_dlvry FROM Fbills WHERE Bl_SerNo = :s",
                              {{s("s"), outgoing}}).toLongLong();
    db().execute(s("DELETE FROM Fborder WHERE Or_BlSerNo = :s"), {{s("s"), lost}});
    db().execute(s("DELETE FROM Fbills WHERE Bl_SerNo = :s"), {{s("s"), lost}});
    m_messages.clear();

    const Admin::TransferRebuild done = Admin::RebuildTransfers();

    EXPECT_TRUE(m_messages.shown().isEmpty()) << messagesShown().toStdString();
    // The two are the outgoing transfer and the incoming one saved by hand. The orphan is reported
    // in keptIncoming instead, with a text that begins with its number 77.
    EXPECT_EQ(done.rebuilt, 2);
    ASSERT_EQ(done.keptIncoming.size(), 1);
    EXPECT_TRUE(done.keptIncoming.first().startsWith(s("77 ")));
    // Bl_dlvry is read again because the outgoing transfer must now name a new twin in place of
    // the lost one.
    const qint64 twin = value("SELECT Bl_dlvry FROM Fbills WHERE Bl_SerNo = :s",
                              {{s("s"), outgoing}}).toLongLong();
    EXPECT_EQ(value("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), twin}}).toInt(),
              31);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s", twin), 1);
    // The incoming transfer typed by hand is still there, its twin made again.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", incoming), 1);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s", incoming), 1);
    // The old twin is gone, and the next check finds exactly one transfer of type 30 that names
    // the incoming one in its place.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", incomingTwin), 0);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_type = 30 AND Bl_dlvry = :s",
                         incoming), 1);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", orphan), 1);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fborder WHERE Or_BlSerNo NOT IN "
                         "(SELECT Bl_SerNo FROM Fbills)"), 0);
    // The outgoing transfer and its twin, the incoming one and its twin, and the orphan make 2 + 2
    // + 1 = 5. A higher count would mean that an old twin was left behind.
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_type IN (30, 31)"), 5);
}

// With nothing to rebuild from, the routine must not clear incoming transfers as if they were
// stale twins; the lone one is kept and reported.
TEST_F(RebuildingTest, ACompanyWithoutTransfersKeepsItsIncomingOnes)
{
    const qint64 orphan = addDocument(31, 5, QDate(2026, 3, 9), 0);
    const Admin::TransferRebuild done = Admin::RebuildTransfers();
    EXPECT_EQ(done.rebuilt, 0);
    EXPECT_EQ(done.keptIncoming.size(), 1);
    EXPECT_EQ(countWhere("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", orphan), 1);
}
