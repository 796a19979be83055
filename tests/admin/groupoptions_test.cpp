/*
 * Exercises the editor of a company's options against a real company database, plus the two static
 * rules that need no database. The fixture opens a company and builds the editor on the program's
 * data modules. A test then usually changes fields between the editor's open() and close(), and
 * reads the result back with SQL on the company's own connection. What the program itself holds in
 * dm is a separate copy, which is refreshed when the company is opened again.
 */
#include "admin/groupoptions.h"

#include "core/companyopening.h"
#include "core/installationsecret.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "tests/support/companytest.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using Admin::GroupOptionsEditor;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Company 1 of a first run, open in the program.
class GroupOptionsTest : public TestSupport::CompanyTest
{
protected:
    // The order matters: the company has to be open before the editor is built, because the editor
    // is constructed from dm1f and dm.
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(open());
        editor = std::make_unique<GroupOptionsEditor>(*dm1f, *dm);
    }
    // The editor was built on the data modules, so it is destroyed before the base class tears its
    // fixture down.
    void TearDown() override
    {
        editor.reset();
        CompanyTest::TearDown();
    }
    Platform::Connection &company() { return dm1f->ADOAccnt; }
    // Reads the stored value past the editor, so a test sees what reached the table and not what a
    // field still holds. The column name is pasted into the SQL, so pass only literals.
    QVariant option(const char *column)
    {
        return company().scalar(s("SELECT ") + s(column) + s(" FROM GroupOptions"));
    }

    std::unique_ptr<GroupOptionsEditor> editor;
};

TEST_F(GroupOptionsTest, EveryCurrencyGetsItsDefaultAccountRowsOnce)
{
    // Currency 7 starts with a row in CashAccnts alone. Opening the editor must add its row to the
    // other four tables and leave this one as it is.
    company().executeScript(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (7, 'يورو');"
                              "INSERT INTO CashAccnts (CurCode, AccNum) VALUES (7, 1101);"));
    const int currencies = company().scalar(s("SELECT COUNT(*) FROM CurTypes")).toInt();
    // The second round would double the rows if opening did not take account of those already
    // there.
    for (int opening = 0; opening < 2; ++opening) {
        editor->open();
        editor->close();
    }
    for (const char *table : {"CashAccnts", "ChecksInAc", "ChecksOutAc", "BanksAc", "ChecksBnkIn"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(company().scalar(s("SELECT COUNT(*) FROM ") + s(table)).toInt(), currencies);
    }
    EXPECT_EQ(company().scalar(s("SELECT AccNum FROM CashAccnts WHERE CurCode = 7")).toInt(), 1101);
    // An added row carries no account: the count above shows that the row exists, and its AccNum
    // is NULL.
    EXPECT_TRUE(company().scalar(s("SELECT AccNum FROM BanksAc WHERE CurCode = 7")).isNull());
}

TEST_F(GroupOptionsTest, AnEmptyWorkTypeAndGatewayAreStoredAsZeroAtOnce)
{
    company().execute(s("UPDATE GroupOptions SET WorkType = NULL, SmsCompany = NULL"));
    editor->open();
    // Read before close(), so the zeros must have been written by open() itself.
    EXPECT_EQ(option("WorkType"), QVariant(0));
    EXPECT_EQ(option("SmsCompany"), QVariant(0));
    EXPECT_TRUE(editor->options().isEditing());
    editor->close();
}

TEST_F(GroupOptionsTest, PriceDecimalsOutsideTwoToFiveBecomeTwo)
{
    editor->open();
    // 1 and 6 lie just outside the range and an empty value counts as outside too; the limits 2
    // and 5 are kept without a message.
    const struct { QVariant typed; int kept; bool warned; } cases[] = {
        {1, 2, true}, {6, 2, true}, {QVariant(), 2, true}, {2, 2, false}, {5, 5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toString().toStdString());
        m_messages.clear();
        editor->options().field(s("Fractions")).setValue(c.typed);
        // setValue() takes the number unchecked; checkDecimals() replaces a bad one with 2, shows
        // the message and returns false.
        EXPECT_EQ(editor->checkDecimals(), !c.warned);
        EXPECT_EQ(editor->options().field(s("Fractions")).asInt(), c.kept);
        EXPECT_EQ(m_messages.shownTexts(),
                  c.warned ? QStringList{s("يجب ادخال رقم من 2 إلى 5")} : QStringList{});
    }
    editor->close();
}

TEST_F(GroupOptionsTest, ChangedOptionsReachTheProgramAtTheNextCompanySelection)
{
    const QString companyFile = company().path();
    editor->open();
    editor->options().field(s("Fractions")).setValue(4);
    // AmntInWords is the column that comes back as dm->UseSubStores below, whatever its name
    // suggests.
    editor->options().field(s("AmntInWords")).setValue(true);
    editor->setWorkType(3);
    editor->close();
    // The company stays open on the same file; the program keeps the old copies for now.
    EXPECT_TRUE(company().isOpen());
    // Closing the editor must leave the program's connection writable and on the same file.
    EXPECT_FALSE(company().isReadOnly());
    EXPECT_EQ(company().path(), companyFile);
    EXPECT_EQ(dm->PriceDecimals, 2);
    EXPECT_EQ(dm->WorkType, 0);
    EXPECT_FALSE(dm->UseSubStores);
    // Opening the company again is what loads the new values: decimals go from 2 to 4 and the work
    // type from 0 to 3.
    ASSERT_TRUE(open());
    EXPECT_EQ(dm->PriceDecimals, 4);
    EXPECT_EQ(dm->WorkType, 3);
    EXPECT_TRUE(dm->UseSubStores);
}

TEST_F(GroupOptionsTest, TheSmsPasswordIsNeverStoredInClear)
{
    editor->open();
    EXPECT_EQ(editor->smsPassword(), QString());
    editor->setSmsPassword(s("gw-pass 9"));
    editor->close();
    const QString stored = option("SmsUserPW").toString();
    EXPECT_TRUE(Core::InstallationSecret::isSealed(stored));
    EXPECT_FALSE(stored.contains(s("gw-pass")));
    editor->open();
    EXPECT_EQ(editor->smsPassword(), s("gw-pass 9"));
    editor->close();
    // An opening and closing without a change must leave the sealed text identical.
    EXPECT_EQ(option("SmsUserPW").toString(), stored);   // untouched, not sealed again

    // One stored in clear before is sealed at the next closing.
    company().execute(s("UPDATE GroupOptions SET SmsUserPW = 'old-one'"));
    editor->open();
    EXPECT_EQ(editor->smsPassword(), s("old-one"));
    editor->close();
    EXPECT_TRUE(Core::InstallationSecret::isSealed(option("SmsUserPW").toString()));
    EXPECT_EQ(Core::InstallationSecret::open(option("SmsUserPW").toString()), s("old-one"));
}

TEST_F(GroupOptionsTest, ATypesColoursAreStoredAsTextAndResetTogether)
{
    editor->open();
    // The colour calls name no type: they act on the current row of counters(), so the row has to
    // be located first.
    ASSERT_TRUE(editor->counters().locate(s("Counter_No"), 57));
    editor->setColor(1, s("clYellow"));
    editor->setColor(2, s("$0080FF40"));
    // The colours are set in the row being edited; they are posted before the table is queried.
    editor->counters().post();
    EXPECT_EQ(company().scalar(s("SELECT Color2 FROM Counters WHERE Counter_No = 57")),
              QVariant(s("$0080FF40")));
    // No post() follows here: the reset must reach the table by itself, for both colours.
    editor->resetColors();
    EXPECT_TRUE(company().scalar(s("SELECT Color1 FROM Counters WHERE Counter_No = 57")).isNull());
    EXPECT_TRUE(company().scalar(s("SELECT Color2 FROM Counters WHERE Counter_No = 57")).isNull());
    editor->close();
}

TEST(GroupOptionsRulesTest, EachTypeShowsItsOwnBoxes)
{
    // The braces fill TypeBoxes in its declaration order, so reordering its members shifts these
    // values. In these rows the third value equals posts, and the fourth is true for a dupl of 1
    // or 2 and false for 3 or 5.
    const struct { int type; bool posts; int dupl; GroupOptionsEditor::TypeBoxes expected; }
        cases[] = {
            {1, true, 1, {true, true, true, true, false, true}},
            {6, false, 1, {true, true, false, true, false, false}},
            {20, false, 1, {false, true, false, true, false, true}},
            {33, false, 3, {false, true, false, false, false, true}},
            {41, false, 1, {false, true, false, true, false, false}},
            {57, true, 1, {false, false, true, true, true, false}},
            {63, false, 1, {false, true, false, true, false, true}},
            {130, true, 2, {true, true, true, true, false, false}},
            {140, false, 5, {false, false, false, false, false, false}},
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const auto got = GroupOptionsEditor::typeBoxes(c.type, c.posts, c.dupl);
        EXPECT_EQ(got.vat, c.expected.vat);
        EXPECT_EQ(got.lineOptions, c.expected.lineOptions);
        EXPECT_EQ(got.entry, c.expected.entry);
        EXPECT_EQ(got.paperAndBalance, c.expected.paperAndBalance);
        EXPECT_EQ(got.discountAmount, c.expected.discountAmount);
        EXPECT_EQ(got.defaultSalePrice, c.expected.defaultSalePrice);
    }
    // Type 21 shows that both flags count: with neither set it gets its own A4 picture, with both
    // the A5 one that type 13 also uses. Type 57 has no picture, hence the empty name.
    const struct { int type; bool a5; bool noPrices; const char *picture; } samples[] = {
        {1, false, false, "BillA4NoDisc.jpg"}, {13, true, false, "BillA5Bonus.jpg"},
        {20, false, true, "IrsaliahA4NoPrc.jpg"}, {21, false, false, "IrsaliahA4QntPrc.jpg"},
        {21, true, true, "BillA5Bonus.jpg"}, {30, true, false, "PriceOfferA5.jpg"},
        {30, false, false, "PriceOfferA4.jpg"}, {57, false, false, ""},
    };
    for (const auto &c : samples) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(QFileInfo(GroupOptionsEditor::samplePicture(c.type, c.a5, c.noPrices))
                      .fileName(),
                  s(c.picture));
    }
}
