#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/passwordhash.h"
#include "core/priceformat.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "tests/support/companytest.h"

#include <QDir>
#include <QFile>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// A data root prepared as on a first run, with the data modules loaded on it.
using DataModulesTest = TestSupport::CompanyTest;

TEST_F(DataModulesTest, FirstRunGivesAnAdministratorAndACompanyHeMayOpen)
{
    EXPECT_FALSE(Core::prepareFirstRun(root, Core::FirstCompany::Empty));   // only once
    Connection &users = dm1f->ADOGroupsUsers;
    EXPECT_TRUE(Core::PasswordHash::verify(
        users.scalar(s("SELECT PassW FROM Users WHERE Code = '1'")).toString(), s("1234")));
    EXPECT_EQ(users.scalar(s("SELECT GCode FROM GroupsUsers WHERE UCode = '1'")).toString(), s("1"));
    // At start the company connection is on the empty reference company, read-only, and the
    // payroll connection follows it.
    EXPECT_TRUE(dm1f->ADOAccnt.isReadOnly());
    EXPECT_EQ(dm1f->ADOPAYROLL.path(), dm1f->ADOAccnt.path());
    ASSERT_TRUE(open());
    EXPECT_EQ(dm1f->ADOAccnt.path(), Core::CompanyOpening::companyFilePath(root, s("1")));
    EXPECT_EQ(dm1f->ADOPAYROLL.path(), dm1f->ADOAccnt.path());
    EXPECT_FALSE(dm1f->ADOAccnt.isReadOnly());
    EXPECT_EQ(users.scalar(s("SELECT lgroup FROM Users WHERE Code = '1'")).toString(), s("1"));
    EXPECT_EQ(dm->CurGroupName, s("الشركة الأولى"));
    EXPECT_TRUE(dm->IsAdmin);
}

TEST_F(DataModulesTest, VehiclesTableIsCreatedOnlyWhenMissing)
{
    dm1f->ADOGroupsUsers.execute(s("DROP TABLE Cars"));
    dm1f->DataModuleCreate();
    EXPECT_TRUE(dm1f->ADOGroupsUsers.tables().contains(s("Cars")));
    dm1f->DataModuleCreate();   // a second start finds it and does nothing
    dm1f->Cars.open();
    dm1f->Cars.append();
    EXPECT_EQ(dm1f->Cars.field(s("SerNo")).asInt(), 1);
    dm1f->Cars.post();
    dm1f->Cars.append();
    EXPECT_EQ(dm1f->Cars.field(s("SerNo")).asInt(), 2);
    dm1f->Cars.cancel();
}

TEST_F(DataModulesTest, EveryDatasetOfTheMainModuleOpensOnACompanyFile)
{
    ASSERT_TRUE(open());
    for (Dataset *dataset : dm->datasets()) {
        if (dataset->tableName() == s("WBANK"))   // a personnel table, added with personnel
            continue;
        SCOPED_TRACE(dataset->objectName().toStdString());
        dataset->setParam(s("p0"), 0);
        dataset->setParam(s("BlSerNo"), 0);
        EXPECT_NO_THROW(dataset->open());
    }
    for (Dataset *dataset : dm1f->datasets()) {
        SCOPED_TRACE(dataset->objectName().toStdString());
        for (const char *name : {"p0", "PU", "Pn1", "pn9", "xxxx"})
            dataset->setParam(s(name), 0);
        EXPECT_NO_THROW(dataset->open());
    }
    EXPECT_EQ(dm->facmast.field(s("MS_LBAL")).displayFormat(), s("##,###,###,##0.00"));
}

TEST_F(DataModulesTest, AMissingCompanyFileOpensNothing)
{
    const QString before = dm1f->ADOAccnt.path();
    EXPECT_FALSE(open("77"));
    EXPECT_EQ(m_messages.lastText(),
              s("تأكد من وجود بيانات مسبقة عن هذه المجموعة") + QLatin1Char('\n')
                  + QDir(root).filePath(s("77.mdb")));
    EXPECT_EQ(dm1f->ADOAccnt.path(), before);
    EXPECT_TRUE(dm->CurGroupName.isEmpty());
}

TEST_F(DataModulesTest, OpeningCopiesTheOptionsWithTheirRules)
{
    {
        Connection company(s("setup"));
        company.open(Core::CompanyOpening::companyFilePath(root, s("1")));
        company.executeScript(s(
            "UPDATE GroupOptions SET WorkType = 5, Fractions = 4, RepFirstPageHd = 1, "
            "NoUpdateBefore = '2026-03-01', DefCurrency = 2, AmntInWords = 1;"
            "INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Frctn) VALUES (2, 'دينار', 3);"
            "UPDATE Accnts SET acno = 0 WHERE no = 18;"));
    }
    ASSERT_TRUE(open());
    EXPECT_EQ(dm->WorkType, 5);
    EXPECT_TRUE(dm->SnfUseSize && dm->SnfHeight && dm->SnfCntr);   // gold and jewellery
    EXPECT_EQ(dm->PriceDecimals, 4);
    EXPECT_EQ(dm->DefCurDecimals, 3);
    EXPECT_EQ(dm->LocalDecimals, 2);
    // Every layout prints money by name in these decimals: local amounts in the local
    // currency's, the foreign currency's in its own, prices in the price decimals.
    EXPECT_EQ(Platform::Report::resolvedFormat(s("localamount")), s("##,###,###,##0.00"));
    EXPECT_EQ(Platform::Report::resolvedFormat(s("currencyamount")), s("##,###,###,##0.000"));
    EXPECT_EQ(Platform::Report::resolvedFormat(s("price")), s("##,###,###,##0.0000##"));
    EXPECT_TRUE(dm->UseSubStores);
    EXPECT_EQ(dm->NoUpdateBefore, QDate(2026, 3, 1));
    // The first company was made this year, whose books it keeps.
    const int year = Platform::Clock::today().year();
    EXPECT_EQ(dm->FiscalBegin, QDate(year, 1, 1));
    EXPECT_EQ(dm->FiscalEnd, QDate(year, 12, 31));
    // No retail-sales account: the option is cleared, in the company file too.
    EXPECT_FALSE(dm->PostDispatchRetail);
    EXPECT_EQ(dm1f->ADOAccnt.scalar(s("SELECT RepFirstPageHd FROM GroupOptions")).toInt(), 0);
}

// The local currency reads in Arabic: a new company's and, once opened, that of a file made
// when it was abbreviated in Latin letters; a short name the company chose is its own.
TEST_F(DataModulesTest, TheLocalCurrencyIsAbbreviatedInArabic)
{
    const struct { const char *stored; const char *read; } cases[] = {
        {nullptr, "ع.م"}, {"LC", "ع.م"}, {"JOD", "JOD"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "new");
        if (c.stored) {
            Connection company(s("setup"));
            company.open(Core::CompanyOpening::companyFilePath(root, s("1")));
            company.execute(s("UPDATE CurTypes SET Cur_Short = :short WHERE Cur_Code = 1"),
                            {{s("short"), s(c.stored)}});
        }
        ASSERT_TRUE(open());
        EXPECT_EQ(dm1f->ADOAccnt.scalar(s("SELECT Cur_Short FROM CurTypes WHERE Cur_Code = 1"))
                      .toString(),
                  s(c.read));
        dm1f->ADOAccnt.close();
    }
}

// Prices show in the company's price decimals, and a price kept finer shows the digits it
// keeps (six decimals at most), so that no window or print shows a price other than it is kept.
TEST_F(DataModulesTest, APriceShowsItsPriceDecimalsAndTheDigitsItKeeps)
{
    ASSERT_TRUE(open());
    const struct
    {
        int priceDecimals;
        double stored;
        const char *shown;
    } cases[] = {
        {2, 1234.567, "1,234.567"}, {2, 0.375, "0.375"},   {2, 12.5, "12.50"},
        {2, 3, "3.00"},             {2, -2561.285, "-2,561.285"},
        {3, 12.5, "12.500"},        {3, 0.375, "0.375"},   {5, 0.1234567, "0.123457"},
        {0, 0.375, "0.375"},   // outside two to five: two
    };
    const int kept = dm->PriceDecimals;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.priceDecimals) + " " + c.shown);
        dm->PriceDecimals = c.priceDecimals;
        const QString format = Core::keptPriceFormat(dm->shownPriceDecimals());
        EXPECT_EQ(Field::displayTextOf(c.stored, FieldType::Float, format), s(c.shown));
        EXPECT_EQ(typedDecimals(format), dm->shownPriceDecimals());
    }
    dm->PriceDecimals = kept;
}

TEST_F(DataModulesTest, DocumentTypeOptionsComeFromTheTypesRow)
{
    ASSERT_TRUE(open());
    dm->ADOQuery1.close();
    dm1f->ADOAccnt.execute(s("UPDATE Counters SET Color1 = 'clYellow', Color2 = '', A5Paper = 1 WHERE Counter_No = 57"));
    dm->fbills.open();   // empty: the type the caller set stays
    dm->DocType = 57;
    std::optional<TDataModule1::FormColors> colors;
    ASSERT_TRUE(dm->RefreshCountersOptions(&colors));
    EXPECT_EQ(dm->DocType, 57);
    EXPECT_TRUE(dm->A5Paper);
    EXPECT_FALSE(colors.has_value());   // one colour only leaves the window as it is
    dm->DocType = 99;                   // no such type
    EXPECT_FALSE(dm->RefreshCountersOptions());
    EXPECT_FALSE(dm->A5Paper);
}

TEST_F(DataModulesTest, WindowsAreSizedByTheScreenWidth)
{
    const struct { int width; bool alwaysMax; TDataModule1::FormPlacement expected; } cases[] = {
        {799, false, TDataModule1::FormPlacement::Designed},
        {800, false, TDataModule1::FormPlacement::Maximised},
        {801, false, TDataModule1::FormPlacement::Centred800},
        {1024, false, TDataModule1::FormPlacement::Centred800},
        {1024, true, TDataModule1::FormPlacement::Maximised},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        dm->ScreenWidth = c.width;
        dm->AlwaysMaxScrn = c.alwaysMax;
        EXPECT_EQ(dm->MyOnFormCreatePlacement(), c.expected);
    }
}

TEST_F(DataModulesTest, OptionAndCounterRowsKeepTheirLimits)
{
    ASSERT_TRUE(open());
    Dataset &options = dm1f->TGroupOptions;
    for (int fractions : {1, 6, 3}) {
        options.open();
        options.edit();
        options.field(s("Fractions")).setValue(fractions);
        options.post();
        EXPECT_EQ(options.field(s("Fractions")).asInt(), fractions == 3 ? 3 : 2);
    }
    Dataset &counters = dm1f->Tcounters;
    counters.open();
    ASSERT_TRUE(counters.locate(s("Counter_No"), 1));
    counters.edit();
    counters.field(s("VatPc")).setValue(150);
    EXPECT_EQ(counters.field(s("VatPc")).asInt(), 0);
    counters.field(s("LNo")).setValue(12345678901.0);
    EXPECT_EQ(m_messages.lastText(), s("رقم المستند يجب أن لا يزيد عن 10 أرقام"));
    EXPECT_EQ(counters.field(s("LNo")).asFloat(), 12345678901.0);
    counters.field(s("LDate")).setValue(QDateTime(QDate(2026, 5, 1), QTime(13, 30)));
    counters.post();
    EXPECT_EQ(dm1f->ADOAccnt.scalar(s("SELECT LDate FROM Counters WHERE Counter_No = 1")).toString(),
              s("2026-05-01"));
}

TEST_F(DataModulesTest, AmountsInWordsTakeTheCurrencysNames)
{
    ASSERT_TRUE(open());
    dm1f->ADOAccnt.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short, Cur_Frctn, Cur_FrDesc) "
                             "VALUES (3, 'دينار', 'JD', 3, 'فلس')"));
    const QString words = dm->ArabicTafqeet(1.5, 3);
    EXPECT_TRUE(words.contains(s("دينار")));
    EXPECT_TRUE(words.contains(s("500")));
    EXPECT_TRUE(words.contains(s("فلس")));
    EXPECT_TRUE(dm->ArabicTafqeet(-1, 3).isEmpty());
    EXPECT_FALSE(m_messages.shown().isEmpty());
}
