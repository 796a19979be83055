/*
 * Tests what happens when the user leaves a column of a journal line: whether the exit is allowed,
 * which message and focus come back, which cells are rewritten and which columns are locked. Each
 * case types a row into the temporary lines, calls leave() once and compares the returned exit and
 * the same row, which is still open. The account search is a shared hook, so it is set for each
 * case and removed in TearDown. A second test covers a currency whose rate has to be asked for.
 */
#include "journalfixture.h"

#include "accounting/kaedlinerules.h"
#include "accounting/kaedtemp.h"
#include "core/searchwindows.h"

#include <utility>
#include <vector>

using Accounting::KaedLineRules;
using Accounting::KaedTemp;
using Accounting::LineExit;

namespace {

using Values = std::vector<std::pair<const char *, QVariant>>;

// One exit from one column. Only the cells and columns listed are checked, so an empty list makes
// no claim about the rest of the row. An exit that is not allowed is not always an error: with an
// empty message it only sends the focus to another column.
struct ExitCase
{
    const char *name;
    Values typed;                 // the row as the user left it
    const char *leaving;
    bool allowed;
    const char *message;          // "" when none is shown
    const char *focus;            // "" when the exit is allowed
    Values expected;              // an invalid QVariant: the cell is empty
    QStringList readOnly;
    QStringList writable;
    double picked = 0;            // the account the search picks, 0 when it picks none
};

} // namespace

class KaedLineRulesTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        // The lines are built on dm, which comes from the base fixture, so the base SetUp has to
        // run first.
        lines = std::make_unique<KaedTemp>(*dm);
        lines->create();
    }

    void TearDown() override
    {
        // A search set by a case captures this and is stored outside the fixture; left in place,
        // it could be called after the fixture is gone.
        Core::SearchWindows::setAccountSearch({});
        lines.reset();
        JournalTest::TearDown();
    }

    std::unique_ptr<KaedTemp> lines;
};

TEST_F(KaedLineRulesTest, LeavingAColumnChecksTheLineAndKeepsItsAmountsInStep)
{
    const QStringList foreignAmounts{s("AcCurPrc"), s("AcFDbtAm"), s("AcFCrdAm")};
    // The rate is local units for one foreign unit: at 1.5 a local 150 gives 100 foreign, and a
    // foreign 100 gives 150 local. When the rate itself changes, the local amount stands and the
    // foreign one follows, so 150 at rate 2 gives 75.
    const ExitCase cases[] = {
        {"an empty account and no search", {}, "AcNum", false, "يجب تسجيل رقم الحساب", "AcNum",
         {}, {}, {}},
        {"an account the chart lacks", {{"AcNum", 999}}, "AcNum", false, "رقم الحساب غير مسجل",
         "AcNum", {}, {}, {}},
        {"the search fills an empty account", {}, "AcNum", false, "", "AcLDbtAm",
         {{"AcNum", 2101}, {"AcCur", 1}}, {}, {}, 2101},
        {"a local account clears the foreign columns and lands on the debit",
         {{"AcNum", 1101}, {"AcCurPrc", 3}, {"AcFDbtAm", 5}}, "AcNum", false, "", "AcLDbtAm",
         {{"AcCur", 1}, {"AcCurPrc", {}}, {"AcFDbtAm", {}}},
         foreignAmounts + QStringList{s("AcCur"), s("CurDesc")}, {s("AcLDbtAm"), s("AcLCrdAm")}},
        {"a foreign account takes the day's rate", {{"AcNum", 1201}}, "AcNum", false, "",
         "AcLDbtAm", {{"AcCur", 2}, {"AcCurPrc", 1.5}}, {s("AcCur")},
         {s("AcCurPrc"), s("AcFDbtAm")}},
        {"a local debit gives the foreign debit",
         {{"AcNum", 1201}, {"AcCur", 2}, {"AcCurPrc", 1.5}, {"AcLDbtAm", 150}}, "AcLDbtAm", true,
         "", "", {{"AcFDbtAm", 100}}, {s("AcLCrdAm"), s("AcFCrdAm")}, {s("AcCurPrc")}},
        {"a debit beside a credit",
         {{"AcNum", 1101}, {"AcCur", 1}, {"AcLDbtAm", 10}, {"AcLCrdAm", 5}}, "AcLDbtAm", false,
         "المبلغ إما مدين أو دائن ولا يجوز مدين ودائن معا", "AcLDbtAm", {}, {}, {}},
        {"a credit beside a debit on a local line",
         {{"AcNum", 1101}, {"AcCur", 1}, {"AcLDbtAm", 10}, {"AcLCrdAm", 5}}, "AcLCrdAm", false,
         "المبلغ إما مدين أو دائن ولا يجوز مدين ودائن معا", "AcLCrdAm", {}, {}, {}},
        {"a local credit gives the foreign credit",
         {{"AcNum", 1201}, {"AcCur", 2}, {"AcCurPrc", 1.5}, {"AcLCrdAm", 30}}, "AcLCrdAm", true, "",
         "", {{"AcFCrdAm", 20}, {"AcFDbtAm", {}}}, {s("AcLDbtAm"), s("AcFDbtAm")}, {s("AcFCrdAm")}},
        {"a foreign credit typed first gives the local credit",
         {{"AcNum", 1201}, {"AcCur", 2}, {"AcCurPrc", 1.5}, {"AcFCrdAm", 100}}, "AcFCrdAm", true,
         "", "", {{"AcLCrdAm", 150}}, {}, {}},
        {"both foreign amounts", {{"AcNum", 1201}, {"AcCur", 2}, {"AcCurPrc", 1.5},
                                  {"AcFDbtAm", 1}, {"AcFCrdAm", 2}},
         "AcFDbtAm", false, "المبلغ إما مدين أو دائن ولا يجوز مدين ودائن معا", "AcFDbtAm", {}, {},
         {}},
        {"a changed rate converts the local amount again",
         {{"AcNum", 1201}, {"AcCur", 2}, {"AcCurPrc", 2}, {"AcLDbtAm", 150}, {"AcFDbtAm", 100}},
         "AcCurPrc", true, "", "", {{"AcFDbtAm", 75}}, {}, {s("AcCurPrc")}},
    };
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.name);
        lines->clear();
        m_messages.clear();
        // Without this, the account picked in an earlier case would still answer in the later
        // ones.
        Core::SearchWindows::setAccountSearch({});
        if (c.picked != 0) {
            const double picked = c.picked;
            // Plays the user's choice. The result goes back through dm, as the current facmast
            // record and the SearchPicked flag, not as a return value.
            Core::SearchWindows::setAccountSearch([this, picked] {
                dm->facmast.locate(s("MS_NUM"), picked);
                dm->SearchPicked = true;
            });
        }
        Platform::Dataset &row = lines->rows();
        // The row is appended but not posted, so leave() works on a record in edit, and cancel()
        // at the end of the case drops it.
        row.append();
        for (const auto &[field, value] : c.typed)
            row.field(s(field)).setValue(value);
        KaedLineRules rules(*lines, *dm);

        const LineExit exit = rules.leave(s(c.leaving));

        EXPECT_EQ(exit.allowed, c.allowed);
        EXPECT_EQ(exit.message, s(c.message));
        EXPECT_EQ(exit.focusField, s(c.focus));
        for (const auto &[field, value] : c.expected) {
            SCOPED_TRACE(field);
            const QVariant now = row.field(s(field)).value();
            // An empty cell has to be null; a 0 in a cleared foreign column would fail.
            if (value.isValid())
                EXPECT_DOUBLE_EQ(now.toDouble(), value.toDouble());
            else
                EXPECT_TRUE(now.isNull()) << now.toString().toStdString();
        }
        // Asked after leave(), since the locks follow the row: AcFCrdAm is locked beside a local
        // debit but open beside a local credit.
        for (const QString &column : c.readOnly)
            EXPECT_TRUE(rules.isReadOnly(column)) << column.toStdString();
        for (const QString &column : c.writable)
            EXPECT_FALSE(rules.isReadOnly(column)) << column.toStdString();
        row.cancel();
    }
    // The foreign accounts above have a rate for the day or one already in the row, so nobody is
    // asked.
    EXPECT_EQ(rates.asked, 0);
}

TEST_F(KaedLineRulesTest, AForeignAccountWithoutADayRateAsksForItAndKeepsIt)
{
    // Account 3201 is in currency 3, which has no rate for the day, so leave() must ask for one.
    addAccount(3201, "حساب باليورو", 3);
    addCurrency(3, "يورو");
    rates.answer = 4.2;
    Platform::Dataset &row = lines->rows();
    row.append();
    row.field(s("AcNum")).setValue(3201);
    KaedLineRules rules(*lines, *dm);

    rules.leave(s("AcNum"));

    EXPECT_EQ(rates.asked, 1);
    EXPECT_DOUBLE_EQ(row.field(s("AcCurPrc")).asFloat(), 4.2);
    // The answer is written to the rate table as well as to the row that needed it.
    EXPECT_DOUBLE_EQ(value("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = 3").toDouble(), 4.2);
}
