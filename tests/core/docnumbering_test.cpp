/*
 * Tests how documents and journal entries get their numbers: the proposal made for a new row, the
 * check on a number the user types, the date warnings, and the final number settled when a
 * document is saved. The tests write counter rows and saved documents by SQL, open the document
 * dataset on a type, then call the numbering functions, which take the type but no data module and
 * so work on the current modules. A proposal reserves nothing. The number becomes final inside the
 * save transaction, where the document and its counter are written together, and the two-user
 * tests interleave two sets of modules on one company file to prove it.
 */
#include "businessfixture.h"

#include "platform/clock.h"

#include "core/companyopening.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/journalwriter.h"
#include "core/postings.h"

#include <functional>

using namespace Core;

// Helpers shared by the tests below and inherited by the two-user fixture. Documents added by SQL
// go in before openType, so that the dataset opened there reads them.
class DocNumberingTest : public BusinessTest
{
protected:
    // The document window of `type`: its documents, the type's options, a new row.
    void openType(int type, int side = 1)
    {
        // The dataset is closed while the filter changes, so the reopened rows are those of the
        // new type. DocType must be set before the options are refreshed: with no document in the
        // dataset, the type set by the caller is the one looked up.
        dm->fbills.close();
        dm->fbills.setFilter(QStringLiteral("Bl_type = %1").arg(type));
        dm->fbills.open();
        dm->DocType = type;
        dm->DocSide = side;
        ASSERT_TRUE(dm->RefreshCountersOptions());
    }

    // Inserts the row directly in the table, past the dataset, the proposal and the duplicate
    // check, so a test can hold any number and account it needs. Account 0 stands for a document
    // without one.
    void addSavedDocument(int type, double number, const char *date, double account = 0)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno) VALUES (:t, :n, :d, :a)"),
                     {{s("t"), type}, {s("n"), number}, {s("d"), s(date)}, {s("a"), account}});
    }
};

// Covers where the proposed number and date come from. The number is the counter's LNo + 1, or the
// highest saved number + 1 when SerNoMaxNext is set, or is left empty for the user to type. The
// date follows the last document, unless there is none yet or CurDate asks for today.
TEST_F(DocNumberingTest, NewDocumentsAreNumberedByTheirTypesPolicy)
{
    const QDate today = Platform::Clock::today();
    // An empty QVariant as the number means the field must stay null. In the case over sales and
    // asset sales, types 1 and 11 are searched together: 57 and 60 give 61, dated 9 April without
    // the time, while the 90 of type 3 is ignored. With LNo 0 the stored 1 January is not taken as
    // a last document's date, so today is expected; with LNo 8 the stored 2 February is kept.
    const struct { const char *name; int type; int side; const char *setup; QVariant number; QDate date; }
        cases[] = {
            {"counter", 1, 1, "UPDATE Counters SET LNo = 41, LDate = '2026-03-10' WHERE Counter_No = 1",
             42.0, QDate(2026, 3, 10)},
            {"asset sale from the sales counter", 11, 1,
             "UPDATE Counters SET LNo = 41, LDate = '2026-03-10' WHERE Counter_No = 1", 42.0,
             QDate(2026, 3, 10)},
            {"highest + 1 over sales and asset sales", 1, 1,
             "UPDATE Counters SET SerNoMaxNext = 1 WHERE Counter_No IN (1, 11);"
             "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date) VALUES (1, 57, '2026-04-01'),"
             " (11, 60, '2026-04-09 10:30:00'), (3, 90, '2026-05-01')",
             61.0, QDate(2026, 4, 9)},
            {"highest + 1 for an asset sale", 11, 1,
             "UPDATE Counters SET SerNoMaxNext = 1 WHERE Counter_No IN (1, 11);"
             "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date) VALUES (1, 57, '2026-04-01'),"
             " (11, 60, '2026-04-09')",
             61.0, QDate(2026, 4, 9)},
            {"highest + 1 of an empty type", 57, 1, "", 1.0, today},
            {"the counter's first document, in a file started on 1 January", 1, 1,
             "UPDATE Counters SET LNo = 0, LDate = '2026-01-01' WHERE Counter_No = 1", 1.0,
             today},
            {"the counter's first document, no date stored", 1, 1,
             "UPDATE Counters SET LNo = 0, LDate = NULL WHERE Counter_No = 1", 1.0, today},
            {"the first supplier's bill, in a file started on 1 January", 3, 2,
             "UPDATE Counters SET LNo = 0, LDate = '2026-01-01' WHERE Counter_No = 3", QVariant(),
             today},
            {"typed by the user", 3, 2, "UPDATE Counters SET LNo = 8, LDate = '2026-02-02' WHERE Counter_No = 3",
             QVariant(), QDate(2026, 2, 2)},
            {"today's date", 58, 1, "UPDATE Counters SET CurDate = 1 WHERE Counter_No = 58;"
             "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date) VALUES (58, 4, '2026-01-05')",
             5.0, today},
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The common reset runs before the case's own setup, so that the setup can override it.
        // LDate is not reset, which is why the cases that depend on it write it themselves.
        db().executeScript(s("DELETE FROM Fbills; UPDATE Counters SET LNo = 0, SerNoMaxNext = 0, "
                             "CurDate = 0 WHERE Counter_No IN (1, 3, 11, 58);"
                             "UPDATE Counters SET SerNoMaxNext = 1 WHERE Counter_No IN (57, 58);")
                           + s(c.setup));
        // Opened after the SQL, so that the type's options and documents are those of this case.
        // SetNewDocNumber fills the number, date and currency of the row being added, hence the
        // append before it.
        openType(c.type, c.side);
        dm->fbills.append();
        SetNewDocNumber(c.type);
        EXPECT_EQ(dm->fbills.field(s("Bl_num")).value(), c.number);
        EXPECT_EQ(dm->fbills.field(s("Bl_date")).asDate(), c.date);
        EXPECT_EQ(dm->fbills.field(s("Bl_cur")).asInt(), 1);
        dm->fbills.cancel();
    }
    // With no counter row the proposal reports the missing counter by its number and leaves the
    // document number null.
    db().execute(s("DELETE FROM Counters WHERE Counter_No = 50"));
    dm->fbills.append();
    SetNewDocNumber(50);
    EXPECT_EQ(m_messages.lastText(), s("خطأ قراءة العداد 50"));
    EXPECT_TRUE(dm->fbills.field(s("Bl_num")).isNull());
}

// Saves types 11, 1 and 11 in turn and expects 1, 2, 3: an asset sale takes its number from the
// sales counter and advances it, so LNo of counter 1 ends at 3.
TEST_F(DocNumberingTest, AssetSalesAndSalesBillsAdvanceOneCounter)
{
    for (const int type : {11, 1, 11}) {
        SCOPED_TRACE(type);
        openType(type);
        // SaveDocCounter advances the counter for new documents only, as the last check of this
        // test shows, so the mode must be on before the save.
        dm->NewRecordMode = true;
        dm->fbills.append();
        dm->fbills.field(s("Bl_type")).setValue(type);
        SetNewDocNumber(type);
        dm->fbills.post();
        Platform::TransactionGuard tx(db());   // saved as the save does it
        ApplyDocumentEdits();
        SaveDocCounter(type);
        tx.commit();
    }
    // The inner query fixes the order in which the documents were saved. The cast to integer keeps
    // a number stored as a float from reading 1.0 in the joined text.
    EXPECT_EQ(value("SELECT group_concat(CAST(Bl_num AS INTEGER)) FROM (SELECT Bl_num FROM Fbills ORDER BY Bl_SerNo)")
                  .toString(), s("1,2,3"));
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toInt(), 3);
    dm->NewRecordMode = false;   // an edited document leaves the counter alone
    SaveDocCounter(1);
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toInt(), 3);
}

// Policy 1 refuses a duplicate, 2 warns about it and 0 accepts it silently. When a saved document
// is edited, policy 2 becomes stricter for the same account and ignores other accounts.
TEST_F(DocNumberingTest, TypedNumbersAreCheckedByTheDuplicatePolicy)
{
    // Document 300 is the one edited below. It shares account 2101 with 100 but not with 200, so
    // under policy 2 changing it to 100 is refused while 200 counts as free.
    addSavedDocument(3, 100, "2026-02-01", 2101);
    addSavedDocument(3, 200, "2026-02-01", 2102);
    addSavedDocument(3, 300, "2026-02-02", 2101);
    addAccount(2101, "مورد");   // the account typed into a new document must exist
    openType(3);
    const QString refused = s("خطأ : الرقم مكرر");
    const QString warned = s("تحذير : الرقم مكرر");
    // Adding is a row still being entered, with account 2101. NewPosted keeps the new-record mode
    // on while the cursor stands on a row already posted. Editing is that same row with the mode
    // off.
    enum Mode { Adding, NewPosted, Editing };
    const struct { int policy; Mode mode; const char *number; DocNumberCheck result; QString message; }
        cases[] = {
            {1, Adding, "", DocNumberCheck::Refused, s("خطأ : يجب تسجيل الرقم")},
            {1, Adding, "555", DocNumberCheck::Free, {}},
            {1, Adding, "100", DocNumberCheck::Refused, refused},
            {2, Adding, "100", DocNumberCheck::Accepted, warned},
            {0, Adding, "100", DocNumberCheck::Accepted, {}},
            {2, NewPosted, "100", DocNumberCheck::Accepted, warned},
            {1, Editing, "100", DocNumberCheck::Refused, refused},
            {2, Editing, "100", DocNumberCheck::Refused, refused},    // same account
            {2, Editing, "200", DocNumberCheck::Free, {}},            // another account's
            {0, Editing, "100", DocNumberCheck::Accepted, {}},
            {1, Editing, "300", DocNumberCheck::Free, {}},            // its own number
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("policy %1 mode %2 number %3").arg(c.policy).arg(c.mode)
                         .arg(QLatin1String(c.number)).toStdString());
        // Cleared for each case, so that an empty expected message proves that this check said
        // nothing.
        m_messages.clear();
        dm->DuplPolicy = c.policy;
        dm->NewRecordMode = c.mode != Editing;
        // Editing and NewPosted work on document 300 itself, which also lets the last case show
        // that a document's own number is no duplicate. Adding moves on from it to a new row.
        ASSERT_TRUE(dm->fbills.locate(s("Bl_num"), 300.0));
        if (c.mode == Adding) {
            dm->fbills.append();
            dm->fbills.field(s("Bl_acno")).setValue(2101);
        }
        EXPECT_EQ(CheckDocNumber(s(c.number)), c.result);
        EXPECT_EQ(m_messages.lastText(), c.message);
        dm->fbills.cancel();
    }
}

TEST_F(DocNumberingTest, DatesOutsideTheYearOrInTheFutureAreWarnedAbout)
{
    const QDate today = Platform::Clock::today();
    // The year is laid around today, so the expected warnings do not depend on the day the test
    // runs.
    dm->FiscalBegin = today.addDays(-100);
    dm->FiscalEnd = today.addDays(100);
    const QString future = s("التاريخ أكبر من تاريخ اليوم");
    const QString beforeYear = s("التاريخ أقل من تاريخ بدء السنة المالية");
    const QString afterYear = s("التاريخ أكبر من تاريخ نهاية السنة المالية");
    // Both ends of the year belong to it: day -100 is its first day and gives no warning, -101
    // does. Day 101 is both in the future and past the year's end, so two warnings come, in that
    // order.
    const struct { int days; QStringList warnings; } cases[] = {
        {0, {}},
        {-100, {}},
        {1, {future}},
        {-101, {beforeYear}},
        {101, {future, afterYear}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        m_messages.clear();
        CheckDocDate(today.addDays(c.days));
        EXPECT_EQ(m_messages.shownTexts(), c.warnings);
    }
    // Month and day are written without leading zeros.
    EXPECT_EQ(DateToMdyText(QDate(2026, 3, 7)), s("3/7/2026"));
    EXPECT_EQ(DateToMdyText(QDate(2026, 11, 25)), s("11/25/2026"));
    EXPECT_EQ(TodayStamp(), today.toString(s("yyyyMMdd")));
}

// Two users of one company, each with his own data modules, saving at the same time.
class TwoUsersTest : public DocNumberingTest
{
protected:
    // Builds a second pair of modules and opens the same company file through it, so the two users
    // have separate datasets and connections over shared data. The global pointers are set to the
    // first user's modules at the end, so a test starts as that user.
    void SetUp() override
    {
        DocNumberingTest::SetUp();
        otherDm1f = std::make_unique<TDm1F>();
        otherDm1f->DataModuleCreate();
        otherDm1f->CurUserCode = s("1");
        other = std::make_unique<TDataModule1>(*otherDm1f);
        other->DataModuleCreate();
        other->CurUserCode = s("1");
        ASSERT_TRUE(CompanyOpening::openCompany(*otherDm1f, *other, root, s("1"), s("الشركة الأولى"),
                                                root));
        Dm1F = dm1f.get();
        DataModule1 = dm.get();
    }

    void TearDown() override
    {
        // The second TDataModule1 was built on otherDm1f, so it is destroyed first. The globals
        // then point at the first user's live modules before the base class tears down.
        other.reset();
        otherDm1f.reset();
        Dm1F = dm1f.get();
        DataModule1 = dm.get();
        DocNumberingTest::TearDown();
    }

    // Runs `work` as the second user.
    void asOther(const std::function<void()> &work)
    {
        // Both sets of pointers must change: the globals for the functions under test, and the
        // fixture's own dm and dm1f for helpers such as openType and save, which then act as the
        // second user unchanged.
        Dm1F = otherDm1f.get();
        DataModule1 = other.get();
        std::swap(dm, other);
        std::swap(dm1f, otherDm1f);
        work();
        std::swap(dm, other);
        std::swap(dm1f, otherDm1f);
        Dm1F = dm1f.get();
        DataModule1 = dm.get();
    }

    // Does what pressing New does. The number it leaves in the row is a proposal that another user
    // may be offered too.
    void startNew(int type)
    {
        openType(type);
        dm->NewRecordMode = true;
        dm->fbills.append();
        dm->fbills.field(s("Bl_type")).setValue(type);
        SetNewDocNumber(type);
    }

    // TakeDocNumber settles the number inside the transaction, before SaveDocCounter records it,
    // and may replace the proposal. The number is therefore read back from the row after the
    // commit.
    double save(int type)
    {
        Platform::TransactionGuard tx(db());
        ApplyDocumentEdits();
        TakeDocNumber(type);
        SaveDocCounter(type);
        tx.commit();
        return dm->fbills.field(s("Bl_num")).asFloat();
    }

    std::unique_ptr<TDm1F> otherDm1f;
    std::unique_ptr<TDataModule1> other;
};

TEST_F(TwoUsersTest, NumbersAreFinalInsideTheSaveTransaction)
{
    const struct { int type; const char *setup; double first; double second; } cases[] = {
        {1, "UPDATE Counters SET LNo = 41 WHERE Counter_No = 1", 42, 43},
        {57, "", 1, 2},   // highest + 1: the later document gives the number up
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        db().executeScript(s("DELETE FROM Fbills;") + s(c.setup));
        // Both press New before either leaves the number field (which posts the header).
        startNew(c.type);
        asOther([&] { startNew(c.type); });
        EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), c.first);
        dm->fbills.post();
        asOther([&] {
            EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), c.first);
            dm->fbills.post();
        });
        double second = 0;
        asOther([&] { second = save(c.type); });   // the second user saves first
        const double first = save(c.type);
        // The test fixes which two numbers are given, not who gets which. With LNo 41 both users
        // are offered 42, and after both saves the documents must hold 42 and 43.
        EXPECT_NE(first, second);
        EXPECT_EQ(std::min(first, second), c.first);
        EXPECT_EQ(std::max(first, second), c.second);
    }
    EXPECT_THROW(TakeDocNumber(1), Platform::DatabaseError);   // only inside a transaction

    // Entry numbers: both users see 1 at New; the second to post takes the next one.
    dm->AcDaly.open();
    dm->AcDaly.append();
    asOther([&] {
        dm->AcDaly.open();
        dm->AcDaly.append();
        EXPECT_EQ(dm->AcDaly.field(s("Dl_rcrd")).asInt(), 1);
        dm->AcDaly.post();
    });
    dm->AcDaly.post();
    EXPECT_EQ(value("SELECT group_concat(Dl_rcrd) FROM (SELECT Dl_rcrd FROM AcDaly ORDER BY Dl_SerNo)")
                  .toString(), s("1,2"));
}

// Two dispatches started together get one proposed number, for a document being typed holds
// none. The account check counts saved documents only: an account refused as a duplicate of a
// saved document's number and account is saved with its details once the document's final
// number is no duplicate, and the save is refused when it still is.
TEST_F(TwoUsersTest, TheAccountCheckCountsSavedDocumentsOnly)
{
    addAccount(1201, "زبون", 2);
    // The counter stands at 4, so the first proposal is 5. Dupl 0 does not switch off the check on
    // number and account together, which still refuses below.
    db().execute(s("UPDATE Counters SET LNo = 4, Dupl = 0 WHERE Counter_No = 21"));
    const QString duplicate = s(" خطأ : تكرار رقم الفاتورة لهذا الحساب");
    // Starts a document and posts its header, as leaving the number field does. Account 0 leaves
    // the account empty, to be entered later.
    auto start = [this](double account) {
        startNew(21);
        dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        if (account > 0)
            dm->fbills.field(s("Bl_acno")).setValue(account);
        dm->fbills.post();
    };
    // Runs the complete save and returns the final number, which can differ from the one proposed.
    auto saveDocument = [this] {
        TAcntKaed kaed;
        SaveDocument(kaed);
        return dm->fbills.field(s("Bl_num")).asFloat();
    };
    // Reads what was really saved rather than what the dataset shows. The column name is placed in
    // the text because SQL can bind values but not names.
    auto stored = [this](double number, const QString &column) {
        return db().scalar(QStringLiteral("SELECT \"%1\" FROM Fbills WHERE Bl_type = 21 "
                                          "AND Bl_num = :n").arg(column),
                           {{s("n"), number}});
    };

    // Both type the same account; neither is told of a duplicate, both are saved, numbered apart.
    start(1201);
    asOther([&] { start(1201); });
    EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), 5);
    double second = 0;
    asOther([&] { second = saveDocument(); });
    EXPECT_EQ(second, 5);
    EXPECT_EQ(saveDocument(), 6);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s(" | ")).toStdString();
    for (double number : {5.0, 6.0}) {
        EXPECT_EQ(stored(number, s("Bl_name")).toString(), s("زبون")) << number;
        EXPECT_EQ(stored(number, s("Bl_acno")).toDouble(), 1201) << number;
    }

    // The other saves 7 first; this one's proposal 7 with the same account is refused as a
    // duplicate (its details not taken), and saved as 8 with them.
    start(0);
    asOther([&] {
        start(1201);
        saveDocument();
    });
    m_messages.clear();
    dm->fbills.edit();
    dm->fbills.field(s("Bl_acno")).setValue(1201);
    dm->fbills.post();
    EXPECT_EQ(m_messages.shownTexts(), QStringList{duplicate});
    EXPECT_TRUE(dm->fbills.field(s("Bl_name")).isNull());
    // The other user's save used up 7, so this document moves to 8. No saved document has 8 with
    // account 1201, so the account is accepted now and its name and currency 2 are filled in.
    EXPECT_EQ(saveDocument(), 8);
    EXPECT_EQ(stored(8, s("Bl_name")).toString(), s("زبون"));
    EXPECT_EQ(stored(8, accountCurrencyColumn()).toInt(), 2);

    // A number typed by the user that another document holds with the account: refused at the
    // save too, nothing written.
    m_messages.clear();
    startNew(21);
    // Replaces the proposal with a number already saved for account 1201. The refusal comes as
    // soon as the account is set, before any post.
    dm->fbills.field(s("Bl_num")).setValue(8);
    dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
    dm->fbills.field(s("Bl_acno")).setValue(1201);
    EXPECT_EQ(m_messages.shownTexts(), QStringList{duplicate});
    try {
        saveDocument();
        ADD_FAILURE() << "saved without the account's details";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), duplicate);
    }
    // Documents 5, 6, 7 and 8 remain; the refused one left no row.
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 21").toInt(), 4);
}
