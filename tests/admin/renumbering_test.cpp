/*
 * Checks the tools that change account numbers, item numbers, document numbers and entry numbers
 * in a company's books. One test drives a change through the maintenance frame, with its backup,
 * question, progress and rollback; the others call the routines directly. The usual pattern is to
 * fill the books, record row counts or a fingerprint of the database, run the change, and compare.
 * Because a number is stored in many tables, the reference lists in the account and item tests are
 * what shows that no listed column was left behind.
 */
#include "admin/maintenancerun.h"
#include "admin/renumbering.h"
#include "tests/admin/maintenancefixture.h"

#include "admin/autobackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

using Admin::MaintenanceOutcome;

// Adds one counting helper to the maintenance fixture; documents, balances and fingerprints come
// from the base class.
class RenumberingTest : public MaintenanceTest
{
protected:
    // The rows of table.column holding `number` (with an extra condition when given).
    int rowsWith(const QString &table, const QString &column, double number,
                 const QString &condition = QString())
    {
        // Table, column and condition are joined into the text because SQL cannot bind
        // identifiers; only the number is a parameter. With a condition the query ends in "= :n
        // AND Bl_type = 200", for example.
        const QString sql = s("SELECT count(*) FROM ") + table + s(" WHERE ") + column
            + s(" = :n") + (condition.isEmpty() ? QString() : s(" AND ") + condition);
        return db().scalar(sql, {{s("n"), number}}).toInt();
    }
};

// Every run goes through the frame: administrators only, a checked copy first, one question,
// one transaction; stopping, a failure or a refusal leaves the books as they were.
TEST_F(RenumberingTest, TheFrameGuardsEveryRun)
{
    saveBill(1, Customer, QDate(2026, 3, 1));
    // One row describes one way a run can end. The first four fields after the name set up the
    // run; `result` and `shown` are what it must produce.
    struct Case
    {
        const char *name;
        bool administrator;
        // When true, the backup folder cannot be created, so the run must end before the question
        // is asked.
        bool brokenBackup;
        Platform::MessageService::Answer answer;
        int stopAt;      // the progress step answering "stop", -1 for none
        bool failing;    // the tool throws after its work
        MaintenanceOutcome::Result result;
        // The beginning of the last message shown. An empty text means that no message is checked,
        // as in the declined case.
        const char *shown;
    };
    using Answer = Platform::MessageService::Answer;
    // Each case differs from "done" in a single setting, so an unexpected result points to the one
    // guard that setting exercises.
    const Case cases[] = {
        {"done", true, false, Answer::Yes, -1, false, MaintenanceOutcome::Done,
         "تم تعديل"},
        {"not an administrator", false, false, Answer::Yes, -1, false,
         MaintenanceOutcome::Refused, "هذه العملية متاحة لمدير النظام فقط"},
        {"no backup", true, true, Answer::Yes, -1, false, MaintenanceOutcome::NoBackup,
         "تعذر أخذ نسخة احتياطية من البيانات، لم يتم تنفيذ العملية"},
        {"declined", true, false, Answer::No, -1, false, MaintenanceOutcome::Declined, ""},
        {"stopped", true, false, Answer::Yes, 10, false, MaintenanceOutcome::Cancelled,
         "تم إيقاف العملية ولم يتغير شيء من البيانات"},
        {"failed", true, false, Answer::Yes, -1, true, MaintenanceOutcome::Failed,
         "لم تتم العملية ولم يتغير شيء من البيانات"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Serves twice: the books must still match it after a run that did not finish, and the
        // backup copy must match it whenever one was taken.
        const QByteArray before = fingerprint(db());
        // Each case gets its own backup folder, named after the case, so that the blocking file of
        // one cannot disturb the copies of another.
        const QString root = m_folder.filePath(s("backups-") + s(c.name));
        if (c.brokenBackup) {
            QFile blocker(root);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where a folder should be
            // The root is set below a plain file, and a folder cannot be made there, so taking the
            // copy fails on purpose.
            Platform::Paths::setBackupRoot(root + s("/inside"));
        } else {
            Platform::Paths::setBackupRoot(root);
        }
        dm->IsAdmin = c.administrator;
        m_messages.clear();
        // The answer must be queued before the run, because the question is asked inside
        // RunMaintenanceTool.
        m_messages.queueAnswer(c.answer);
        // The frame gets a title, the work to do and a progress callback. The work returns the
        // text shown on success, which is why the "done" case expects a message beginning with it.
        const MaintenanceOutcome outcome = Admin::RunMaintenanceTool(
            s("تعديل رقم الحساب"),
            [&](const Admin::MaintenanceProgress &progress) -> QString {
                // The change is carried out before the intended error is thrown, so the failing
                // case has real modifications to roll back.
                const int rows = Admin::ChangeAccountNumber(Customer, 1299, progress);
                if (c.failing)
                    throw Platform::RuleError(s("خطأ مقصود"));
                return s("تم تعديل ") + QString::number(rows);
            },
            [&](int done, int) { return done != c.stopAt; });
        EXPECT_EQ(outcome.result, c.result);
        if (*c.shown) {
            EXPECT_TRUE(m_messages.lastText().startsWith(s(c.shown))) << messagesShown().toStdString();
        }
        const bool done = c.result == MaintenanceOutcome::Done;
        // Exactly one of the two numbers may exist afterwards: 1299 when the run was done, the old
        // number in every other case.
        EXPECT_EQ(Admin::AccountName(1299).has_value(), done);
        EXPECT_EQ(Admin::AccountName(Customer).has_value(), !done);
        if (!done) {
            EXPECT_EQ(fingerprint(db()), before);
        }
        // A copy is taken before the question and is sound: it holds the books as before.
        const bool copied = c.administrator && !c.brokenBackup;
        // Declined, stopped and failed runs have a copy too, because it is taken before the
        // question. Only the missing right and the broken folder prevent it.
        EXPECT_EQ(!outcome.backupPath.isEmpty(), copied);
        if (copied) {
            EXPECT_TRUE(m_messages.shown().first().text.contains(
                QDir::toNativeSeparators(outcome.backupPath)));
            // The copy is opened as a database of its own, which shows that it can be read without
            // the live one. The integrity check of SQLite answers "ok" when it finds nothing
            // wrong.
            Platform::Connection copy;
            copy.open(outcome.backupPath);
            EXPECT_EQ(copy.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
            EXPECT_EQ(fingerprint(copy), before);
        }
        // The change is undone by a direct call. Without it the next case would find no account
        // under the number Customer.
        if (done)
            Admin::ChangeAccountNumber(1299, Customer);   // back, for the next case
    }
    expectBooksAgree();
}

// The routines check the right themselves, whoever calls them.
TEST_F(RenumberingTest, TheRoutinesRefuseAUserWhoIsNoAdministrator)
{
    // These calls do not pass through the frame, so a refusal can only come from the routines
    // themselves.
    dm->IsAdmin = false;
    EXPECT_THROW(Admin::ChangeAccountNumber(Customer, 1299), Platform::RuleError);
    EXPECT_THROW(Admin::ChangeItemNumber(10, 11), Platform::RuleError);
    EXPECT_THROW(Admin::RenumberEntries(1), Platform::RuleError);
    EXPECT_THROW(Admin::RenumberDocuments(1, 1, {}), Platform::RuleError);
    // The account is still found under its old number, so the refused change did not move it.
    EXPECT_TRUE(Admin::AccountName(Customer).has_value());
}

// An account number changes everywhere the account is named; its balances and statement stay.
TEST_F(RenumberingTest, AnAccountNumberIsCarriedToEveryReference)
{
    const qint64 bill = saveBill(1, Customer, QDate(2026, 3, 1));
    saveBill(2, Customer, QDate(2026, 3, 2));
    const qint64 issue = addDocument(59, 1, QDate(2026, 3, 3), Supplier);
    // Values for the statements below: the account number to be changed, the saved sale and the
    // payment document.
    const Platform::Params o{{s("o"), Customer}, {s("b"), bill}, {s("i"), issue}};
    // Puts the account number into the reference columns that saving a bill does not fill. Others,
    // such as AcTran.Tr_Num, already hold it from the bills saved above. A column added to the
    // reference list needs a row here or from those bills, or the check for a count above zero
    // fails.
    for (const char *sql : {
             "UPDATE Facmast SET MS_FLW = :o, MS_BLNG = :o, MS_MASAC = :o, MS_PROJ = :o, "
             "SalesMan = :o WHERE MS_NUM = 2101",
             "UPDATE Fbills SET Bl_AcNext = :o, Bl_CashAc = :o, Bl_SaleMan = :o "
             "WHERE Bl_SerNo = :b",
             "INSERT INTO Fborder (Or_BlSerNo, Or_offer) VALUES (:i, :o)",
             "INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_acno) VALUES (:b, :o, :o)",
             "UPDATE Accnts SET Acno = :o WHERE no = 1",
             "INSERT INTO Checks (Ch_BlSerNo, Ch_AcNum, Ch_Bank, Ch_Bank2) VALUES (:b, :o, :o, :o)",
             "INSERT INTO SalePrice (AcNum, InNum) VALUES (:o, 10)",
             "INSERT INTO AcMCon (AcNum, Num) VALUES (:o, 1)",
             "INSERT OR REPLACE INTO CashAccnts (CurCode, AccNum) VALUES (1, :o)",
             "INSERT OR REPLACE INTO BanksAc (CurCode, AccNum) VALUES (1, :o)",
             "INSERT OR REPLACE INTO ChecksBnkIn (CurCode, AccNum) VALUES (1, :o)",
             "INSERT OR REPLACE INTO ChecksInAc (CurCode, AccNum) VALUES (1, :o)",
             "INSERT OR REPLACE INTO ChecksOutAc (CurCode, AccNum) VALUES (1, :o)",
             "UPDATE Finmast SET M_SALEAC = :o, M_PUREAC = :o, M_SARTAC = :o, M_PURTAC = :o "
             "WHERE M_NUM = 20",
             "UPDATE TabtAccnts SET Cash = :o, Vat = :o",
             // A manufacturing operation keeps an item number in Bl_acno.
             "INSERT INTO Fbills (Bl_type, Bl_num, Bl_acno, Deleted) VALUES (200, 1, :o, 0)"}) {
        Platform::Statement statement(db(), s(sql));
        Platform::Params params;
        // Only the parameters a statement mentions are set. The insert into AcMCon names just :o,
        // so b and i are left out for it.
        for (const QString &name : {s("o"), s("b"), s("i")})
            if (s(sql).contains(QLatin1Char(':') + name))
                params.set(name, o.value(name));
        statement.bind(params);
        statement.execute();
    }
    // One place where the number is stored, with an extra condition for a column whose meaning
    // depends on the type of the row.
    struct Reference
    {
        const char *table;
        const char *column;
        const char *condition;
    };
    // Bl_acno is limited to types other than 200, because an operation of type 200 keeps an item
    // number there. That number may equal the account number by chance and must stay.
    const Reference references[] = {
        {"Facmast", "MS_NUM", ""},       {"Facmast", "MS_FLW", ""},
        {"Facmast", "MS_BLNG", ""},      {"Facmast", "MS_MASAC", ""},
        {"Facmast", "MS_PROJ", ""},      {"Facmast", "SalesMan", ""},
        {"AcTran", "Tr_Num", ""},        {"Fbills", "Bl_acno", "Bl_type <> 200"},
        {"Fbills", "Bl_AcNext", ""},     {"Fbills", "Bl_CashAc", ""},
        {"Fbills", "Bl_SaleMan", ""},    {"Fborder", "Or_offer", ""},
        {"FbExAcNext", "Be_Next", ""},   {"FbExAcNext", "Be_acno", ""},
        {"Accnts", "Acno", ""},          {"Checks", "Ch_AcNum", ""},
        {"Checks", "Ch_Bank", ""},       {"Checks", "Ch_Bank2", ""},
        {"SalePrice", "AcNum", ""},      {"AcMCon", "AcNum", ""},
        {"CashAccnts", "AccNum", ""},    {"BanksAc", "AccNum", ""},
        {"ChecksBnkIn", "AccNum", ""},   {"ChecksInAc", "AccNum", ""},
        {"ChecksOutAc", "AccNum", ""},   {"Finmast", "M_SALEAC", ""},
        {"Finmast", "M_PUREAC", ""},     {"Finmast", "M_SARTAC", ""},
        {"Finmast", "M_PURTAC", ""},     {"TabtAccnts", "Cash", ""},
        {"TabtAccnts", "Vat", ""},
    };
    // The counts are taken while the old number is in use and kept in the order of the list, so
    // index i means the same column before and after.
    std::vector<int> before;
    for (const Reference &r : references)
        before.push_back(rowsWith(s(r.table), s(r.column), Customer, s(r.condition)));
    // Statement and figures are kept for the old number and later compared with those of the new
    // one, which shows that the history moved along unchanged.
    const QString statementBefore = statement(Customer);
    const QString figuresBefore = figures(Customer);
    // Counts the type 200 rows that merely hold the same number as an item; the change must pass
    // them by.
    const int untouched = rowsWith(s("Fbills"), s("Bl_acno"), Customer, s("Bl_type = 200"));

    EXPECT_GT(Admin::ChangeAccountNumber(Customer, 1299), 0);

    for (size_t i = 0; i < std::size(references); ++i) {
        const Reference &r = references[i];
        SCOPED_TRACE(std::string(r.table) + "." + r.column);
        // Guards the test itself: with no row before the change, the two checks below would pass
        // without proving anything.
        EXPECT_GT(before[i], 0);
        EXPECT_EQ(rowsWith(s(r.table), s(r.column), Customer, s(r.condition)), 0);
        // The new number must hold exactly as many rows as the old one did. This works because
        // 1299 is not in use before the change.
        EXPECT_EQ(rowsWith(s(r.table), s(r.column), 1299, s(r.condition)), before[i]);
    }
    EXPECT_EQ(rowsWith(s("Fbills"), s("Bl_acno"), Customer, s("Bl_type = 200")), untouched);
    EXPECT_EQ(statement(1299), statementBefore);
    EXPECT_EQ(figures(1299), figuresBefore);
    expectBooksAgree();
}

// Goes through refusals for accounts and items: a new number already taken, an old number that
// does not exist, and a new number of zero.
TEST_F(RenumberingTest, NumbersThatCannotChangeAreRefusedAndChangeNothing)
{
    saveBill(1, Customer, QDate(2026, 3, 1));
    struct Case
    {
        // Chooses the routine: true changes an account number, false an item number.
        bool accounts;
        double oldNumber;
        double newNumber;
        const char *message;
    };
    const Case cases[] = {
        {true, Customer, Supplier, "رقم الحساب الجديد مسجل"},
        {true, 9999, 1299, "رقم الحساب غير مسجل .. نقر مزدوج للبحث"},
        {true, Customer, 0, "رقم غير صحيح"},
        {false, 10, 20, "رقم الصنف الجديد مسجل"},
        {false, 99, 30, "رقم الصنف غير مسجل .. نقر مزدوج للبحث"},
    };
    // One fingerprint serves the whole loop, since no case is allowed to change the books.
    const QByteArray before = fingerprint(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The error is caught by hand because its text is compared too; an expectation that
        // something is thrown would not tell one refusal from another.
        try {
            if (c.accounts)
                Admin::ChangeAccountNumber(c.oldNumber, c.newNumber);
            else
                Admin::ChangeItemNumber(c.oldNumber, c.newNumber);
            // Reached only when the routine returned without an error, which would let an
            // impossible number through.
            ADD_FAILURE() << "not refused";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(c.message));
        }
        EXPECT_EQ(fingerprint(db()), before);
    }
}

// An item number changes in its lines, stock, prices, formulas and operations; its stock stays.
TEST_F(RenumberingTest, AnItemNumberIsCarriedToEveryReference)
{
    const qint64 bill = saveBill(1, Customer, QDate(2026, 3, 1), 0, 3);
    // Fills the columns that may name item 10. It appears in MakerDetail both as the product made
    // and as the component used, since MK_SANF and MK_KHAM are separate references that must both
    // follow.
    for (const char *sql : {
             "INSERT OR REPLACE INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) VALUES (1, 10, 20)",
             "INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt) VALUES (10, '2027-01-01', 1)",
             "INSERT INTO SalePrice (AcNum, InNum) VALUES (1201, 10)",
             "INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (10, 1)",
             "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (10, 1, 20, 1)",
             "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (20, 1, 10, 1)",
             "INSERT INTO Fbills (Bl_type, Bl_num, Bl_acno, Bl_MNum, Deleted) "
             "VALUES (200, 1, 10, 10, 0)",
             "INSERT INTO FbExAcNext (Be_BlSerNo, InVNum) VALUES (1, 10)",
             "UPDATE TabtInvnt SET InNum = 10 WHERE No = 2",
             "UPDATE Finmast SET M_FLW = 10 WHERE M_NUM = 20"})
        db().execute(s(sql));
    struct Reference
    {
        const char *table;
        const char *column;
        const char *condition;
    };
    // Here Bl_acno and Bl_MNum are checked for type 200 only, the mirror of the account test: in
    // those rows Bl_acno holds an item and not an account.
    const Reference references[] = {
        {"Finmast", "M_NUM", ""},         {"Finmast", "M_FLW", ""},
        {"Fborder", "Or_InvNum", ""},     {"INVMAST", "INV_NUM", ""},
        {"INVExpDate", "INV_NUM", ""},    {"SalePrice", "InNum", ""},
        {"MakerMast", "MK_SANF", ""},     {"MakerDetail", "MK_SANF", ""},
        {"MakerDetail", "MK_KHAM", ""},   {"Fbills", "Bl_acno", "Bl_type = 200"},
        {"Fbills", "Bl_MNum", "Bl_type = 200"}, {"FbExAcNext", "InVNum", ""},
        {"TabtInvnt", "InNum", ""},
    };
    std::vector<int> before;
    for (const Reference &r : references)
        before.push_back(rowsWith(s(r.table), s(r.column), 10, s(r.condition)));
    // Taken under the old number; after the change the same stock must be found under 11.
    const double stockBefore = stock(10);

    EXPECT_GT(Admin::ChangeItemNumber(10, 11), 0);

    for (size_t i = 0; i < std::size(references); ++i) {
        const Reference &r = references[i];
        SCOPED_TRACE(std::string(r.table) + "." + r.column);
        // As with the accounts, a reference without rows before the change would make the next two
        // checks meaningless.
        EXPECT_GT(before[i], 0);
        EXPECT_EQ(rowsWith(s(r.table), s(r.column), 10, s(r.condition)), 0);
        EXPECT_EQ(rowsWith(s(r.table), s(r.column), 11, s(r.condition)), before[i]);
    }
    EXPECT_DOUBLE_EQ(stock(11), stockBefore);
    // Follows one known line, that of the saved bill, in addition to the counts over whole tables.
    EXPECT_EQ(value("SELECT Or_InvNum FROM Fborder WHERE Or_BlSerNo = :b", {{s("b"), bill}})
                  .toDouble(), 11);
}

// Documents of a type numbered again from a start number, in the order the grid shows them.
TEST_F(RenumberingTest, DocumentsAreNumberedInTheOrderShownAndTheirEntriesFollow)
{
    // Numbers and expectations are both given in date order, whatever order the grid shows, so a
    // row can be read from left to right.
    struct Case
    {
        const char *name;
        int type;
        std::vector<double> numbers;   // in date order
        bool newestFirst;              // the grid sorted by date descending
        // The number given to the first document shown; the following ones count up from it.
        qint64 start;
        std::vector<double> expected;  // in date order
    };
    // In the first case the bills 5, 3, 7 become 3, 4, 5. In the third the newest of 1, 2, 3 is
    // shown first and gets 1, so in date order the result is 3, 2, 1. The second case has its
    // numbers already and must change nothing, although the bills of the first case hold 3, 4, 5
    // too.
    const Case cases[] = {
        {"5, 3, 7 from 3", 1, {5, 3, 7}, false, 3, {3, 4, 5}},
        {"from the first number", 1, {3, 4, 5}, false, 3, {3, 4, 5}},
        {"newest first", 2, {1, 2, 3}, true, 1, {3, 2, 1}},
        {"sales dispatches", 20, {10, 11}, false, 1, {1, 2}},
    };
    // The day runs on across the cases, so the eleven documents get different dates, 1 to 11
    // April.
    int day = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> serials;
        for (double number : c.numbers) {
            const QDate date(2026, 4, day++);
            // Type 20 is added directly and has no entry here, which is why its entry numbers are
            // not compared below.
            serials.append(c.type == 20 ? addDocument(20, number, date, Customer)
                                        : saveBill(c.type, Customer, date, number));
        }
        const QByteArray before = fingerprint(db());
        // The routine numbers documents in the order of this list, which stands for the rows of
        // the grid; `serials` itself stays in date order for the checks.
        QList<qint64> shown = serials;
        if (c.newestFirst)
            std::reverse(shown.begin(), shown.end());
        const Admin::DocumentRenumbering done = Admin::RenumberDocuments(c.type, c.start, shown);
        EXPECT_TRUE(done.errors.isEmpty());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(numberOf(serials[int(i)]), c.expected[i]) << i;
            if (c.type != 20) {
                EXPECT_EQ(entryNumbers(serials[int(i)]), QString::number(c.expected[i])) << i;
            }
        }
        // When the numbers are already right, the run reports no changed document and leaves the
        // database identical.
        if (c.numbers == c.expected) {
            EXPECT_EQ(done.documents, 0);
            EXPECT_EQ(fingerprint(db()), before);
        }
        // After a change the counter of the type must equal its highest number in use, 5 after the
        // first case, so that the next new document continues from there.
        if (done.documents > 0) {
            EXPECT_EQ(
                value("SELECT LNo FROM Counters WHERE Counter_No = :t", {{s("t"), c.type}})
                    .toDouble(),
                value("SELECT max(Bl_num) FROM Fbills WHERE Bl_type = :t", {{s("t"), c.type}})
                    .toDouble());
        }
    }
    expectBooksAgree();
}

// A voucher's cheque operations follow it; another type's voucher of the same number keeps
// its own.
TEST_F(RenumberingTest, AVoucherTakesItsOwnChequeOperationsOnly)
{
    // Receipt and payment share the number 5 on purpose; only the type and the voucher behind the
    // cheque tell their operations apart.
    const qint64 receipt = saveReceipt(5, {50}, QDate(2026, 3, 1));
    const qint64 cheque = value("SELECT Ch_SerNo FROM Checks WHERE Ch_BlSerNo = :v",
                                {{s("v"), receipt}}).toLongLong();
    // Cashing the cheque makes a second entry, which carries the voucher's number.
    Core::PostChequeEntry(cheque, Core::ChequeCash, Bank, QDate(2026, 3, 5));
    // A payment voucher numbered 5 too, with an operation on its own cheque.
    const qint64 payment = addDocument(58, 5, QDate(2026, 3, 2), Supplier);
    db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_Bank, "
                   "Ch_Bank2) VALUES (:p, 9, 30, 30, :c, :c)"),
                 {{s("p"), payment}, {s("c"), ChequesPayable}});
    const qint64 paid = value("SELECT Ch_SerNo FROM Checks WHERE Ch_BlSerNo = :p",
                              {{s("p"), payment}}).toLongLong();
    Core::PostChequeEntry(paid, Core::ChequeCash, Bank, QDate(2026, 3, 6));
    // The receipt has two entries, its own and the cheque's. The payment has one, because it was
    // added directly without an entry and only its cheque was posted.
    ASSERT_EQ(entryNumbers(receipt), s("5,5"));
    ASSERT_EQ(entryNumbers(payment), s("5"));

    // Only the receipt is passed, with 3 as the start, so both of its entries must read 3 while
    // the payment keeps 5.
    Admin::RenumberDocuments(57, 3, {receipt});

    EXPECT_EQ(numberOf(receipt), 3);
    EXPECT_EQ(entryNumbers(receipt), s("3,3"));
    EXPECT_EQ(entryNumbers(payment), s("5"));
    EXPECT_EQ(numberOf(payment), 5);
}

TEST_F(RenumberingTest, ADocumentNoLongerFoundIsReportedAndTheWalkGoesOn)
{
    const qint64 first = saveBill(1, Customer, QDate(2026, 3, 1), 7);
    const qint64 second = saveBill(1, Customer, QDate(2026, 3, 2), 9);
    // The serial 999 belongs to no document and stands between two real ones, to show that the
    // walk neither stops nor undoes the first.
    const Admin::DocumentRenumbering done = Admin::RenumberDocuments(1, 1, {first, 999, second});
    EXPECT_EQ(done.errors, QStringList{s("خطأ : لم أجد الرقم 999")});
    EXPECT_EQ(numberOf(first), 1);
    // The missing document uses up its number: the first bill gets 1, number 2 falls to 999, and
    // the second bill gets 3.
    EXPECT_EQ(numberOf(second), 3);
    // A start number of 0 is refused as a whole, unlike a missing document, which is only
    // reported.
    EXPECT_THROW(Admin::RenumberDocuments(1, 0, {first}), Platform::RuleError);
}

// Entries are numbered by date, document number and serial, whatever order they were made in;
// the accounts' last entry numbers and the next entry's number follow.
TEST_F(RenumberingTest, EntriesAreNumberedInDateOrder)
{
    // This must run before the first bill is saved, while the journal is still empty.
    try {
        Admin::RenumberEntries(1);
        ADD_FAILURE() << "a journal without entries is refused";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("لا توجد قيود لإعادة الترقيم"));
    }
    // The bills are saved out of date order, so their entries are made as 1 for 3 March, 2 for 1
    // March and 3 for 2 March.
    const qint64 late = saveBill(1, Customer, QDate(2026, 3, 3));
    const qint64 early = saveBill(1, Customer, QDate(2026, 3, 1));
    const qint64 middle = saveBill(1, Customer, QDate(2026, 3, 2));
    auto entryOf = [&](qint64 serial) {
        return value("SELECT Dl_rcrd FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), serial}})
            .toLongLong();
    };
    ASSERT_EQ(entryOf(late), 1);
    // The account's last entry is the one with the latest date, not the highest number: it is 1
    // here, although entries 2 and 3 were made later.
    ASSERT_EQ(accountColumn(Customer, "MS_LRCRD"), 1);

    // Returns how many entries were numbered. Starting from 100, the three dates get 100, 101 and
    // 102.
    EXPECT_EQ(Admin::RenumberEntries(100), 3);

    EXPECT_EQ(entryOf(early), 100);
    EXPECT_EQ(entryOf(middle), 101);
    EXPECT_EQ(entryOf(late), 102);
    EXPECT_EQ(accountColumn(Customer, "MS_LRCRD"), 102);
    // A bill saved afterwards continues at 103, so the counter for new entries moved along with
    // the renumbering.
    const qint64 next = saveBill(1, Customer, QDate(2026, 3, 4));
    EXPECT_EQ(entryOf(next), 103);
    expectBooksAgree();
}
