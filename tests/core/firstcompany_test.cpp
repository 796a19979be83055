#include "postingfixture.h"

#include "core/accountsections.h"
#include "core/databasefiles.h"
#include "core/fixedaccounts.h"
#include "platform/connection.h"

#include <iterator>

// The company the program makes on its first run: the ready chart of accounts with the fixed
// accounts its documents post to, so that a newcomer's first bills and vouchers save and post
// balanced entries without any set-up. Only an item is added, as a newcomer adds one in the
// items window: without accounts of its own, so that the fixed accounts take its lines.
class FirstCompanyTest : public PostingTest
{
protected:
    FirstCompanyTest() { firstCompany = Core::FirstCompany::ReadyChart; }

    void SetUp() override
    {
        // The company as the first run left it, without the accounts PostingTest adds.
        BusinessTest::SetUp();
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL) "
                       "VALUES (10, 'صنف تجريبي', 0, 0, 0)"));
    }

    // Accounts of the ready chart.
    static constexpr double CashBox = 120101, Customers = 120301, ChequesIn = 120401,
                            Suppliers = 220101, VatAccount = 2203, SalesAccount = 4101,
                            SalesReturns = 4102, PurchasesAccount = 5101,
                            PurchaseReturnsAccount = 5102, DiscountAllowed = 5301;
};

TEST_F(FirstCompanyTest, TheReadyChartAndItsFixedAccounts)
{
    Platform::Connection templates(s("templates"));
    templates.openReadOnly(
        Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::TemplatesFile));
    const int ready = templates.scalar(s("SELECT count(*) FROM AcMastTabt")).toInt();
    EXPECT_GT(ready, 0);
    EXPECT_EQ(value("SELECT count(*) FROM Facmast").toInt(), ready);
    // Every role the ready chart has an account for, with the account of the chart whose name
    // says what the role is for.
    const struct { int role; double account; const char *name; } roles[] = {
        {1, CashBox, "الصندوق الرئيسي"},
        {2, SalesAccount, "المبيعات"},
        {3, SalesReturns, "مردودات المبيعات"},
        {4, PurchasesAccount, "المشتريات"},
        {5, PurchaseReturnsAccount, "مردودات المشتريات"},
        {6, 5103, "بضاعة أول المدة"},
        {7, VatAccount, "ضريبة القيمة المضافة"},
        {8, 3401, "المتاجرة"},
        {9, 3402, "الأرباح والخسائر"},
        {10, ChequesIn, "حافظة الشيكات الواردة"},
        {11, 220201, "شيكات الدفع"},
        {12, 5104, "بضاعة آخر المدة"},
        {13, 1205, "المخزون"},
        {14, 2204, "ضريبة الدخل المقتطعة"},
        {15, 13, "مجمع الإهلاك"},
        {16, 5401, "أقساط الإهلاك"},
        {18, 120102, "صندوق نقاط البيع"},
        {19, 4202, "إيرادات خدمة المطعم"},
        {20, DiscountAllowed, "الخصم المسموح به"},
        {21, 4201, "الخصم المكتسب"},
        {22, 5302, "عمولات مندوبي المبيعات"},
        {23, 120403, "كمبيالات برسم القبض"},
        {24, 220202, "كمبيالات برسم الدفع"},
    };
    for (const auto &r : roles) {
        SCOPED_TRACE(r.role);
        EXPECT_EQ(Core::FixedAccount(r.role), r.account);
        EXPECT_EQ(value("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a", {{s("a"), r.account}})
                      .toString(),
                  s(r.name));
        // A leaf of the chart: entries may post to it.
        EXPECT_EQ(value("SELECT count(*) FROM Facmast WHERE MS_FLW = :a", {{s("a"), r.account}})
                      .toInt(),
                  0);
    }
    // The roles the ready chart has no fitting account for stay unset: the debtors and
    // creditors groups, the counter accounts of notes.
    for (int role : {25, 26, 51, 52, 53, 54}) {
        SCOPED_TRACE(role);
        EXPECT_EQ(Core::FixedAccount(role), 0);
    }
    EXPECT_EQ(value("SELECT count(*) FROM Accnts WHERE acno > 0").toInt(), int(std::size(roles)));
    // The final accounts' sections of the roles they read.
    const struct { double account; int section; } sections[] = {
        {5103, 1}, {5104, 1}, {3401, 2}, {3402, 22}, {1205, 12}, {13, 11}, {5401, 2}};
    for (const auto &a : sections)
        EXPECT_EQ(value("SELECT MS_TYPE FROM Facmast WHERE MS_NUM = :a", {{s("a"), a.account}})
                      .toInt(),
                  a.section) << a.account;
    // Every account entries post to has a section of its own, its group's where the group has
    // one: the expenses and other revenues are profit and loss, the salaries among them.
    const QHash<double, int> inherited = Core::AccountSections::sectionsOf(db());
    Platform::Statement leaves(db(), s("SELECT MS_NUM, MS_FLW, ifnull(MS_TYPE, 0) FROM Facmast f "
                                       "WHERE NOT EXISTS (SELECT 1 FROM Facmast c "
                                       "WHERE c.MS_FLW = f.MS_NUM)"));
    int count = 0;
    while (leaves.next()) {
        ++count;
        const double account = leaves.value(0).toDouble();
        const int own = leaves.value(2).toInt();
        EXPECT_NE(own, 0) << account;
        if (inherited.contains(leaves.value(1).toDouble())) {
            EXPECT_EQ(own, inherited.value(leaves.value(1).toDouble())) << account;
        }
    }
    EXPECT_GT(count, 40);
    for (double account : {5201.0, 5207.0, 5304.0, 4201.0, 4203.0})
        EXPECT_EQ(value("SELECT MS_TYPE FROM Facmast WHERE MS_NUM = :a", {{s("a"), account}})
                      .toInt(),
                  2) << account;
}

// Ready for a till: the sales bills and their returns show the barcode column, and the item
// group the point of sale lists is there, as the point of sale reads it.
TEST_F(FirstCompanyTest, ReadyForTheTill)
{
    EXPECT_EQ(value("SELECT group_concat(Counter_No) FROM (SELECT Counter_No FROM Counters "
                    "WHERE ShowOrgnNo ORDER BY Counter_No)").toString(),
              s("1,2"));
    EXPECT_EQ(value("SELECT M_name FROM Finmast WHERE M_NUM = :g AND ifnull(M_FLW, 0) = 0 "
                    "AND M_ShowInMenu",
                    {{s("g"), Core::DatabaseFiles::ReadyItemGroup}})
                  .toString(),
              s(Core::DatabaseFiles::ReadyItemGroupName));
}

TEST_F(FirstCompanyTest, FirstDocumentsSaveAndPostBalancedEntries)
{
    struct Case
    {
        const char *name;
        int type;
        double account;
        std::vector<Line> lines;
    };
    // Two of the item at 50 with VAT 16.
    const Case cases[] = {
        {"a cash sale", 1, CashBox,
         {{VatAccount, 2, 16}, {SalesAccount, 2, 100}, {CashBox, 1, 116}}},
        {"a sale to a customer", 1, Customers,
         {{VatAccount, 2, 16}, {SalesAccount, 2, 100}, {Customers, 1, 116}}},
        {"a sales return", 2, Customers,
         {{VatAccount, 1, 16}, {SalesReturns, 1, 100}, {Customers, 2, 116}}},
        {"a purchase", 3, Suppliers,
         {{VatAccount, 1, 16}, {PurchasesAccount, 1, 100}, {Suppliers, 2, 116}}},
        {"a purchase return", 4, Suppliers,
         {{VatAccount, 2, 16}, {PurchaseReturnsAccount, 2, 100}, {Suppliers, 1, 116}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.type, c.account);
        addLine(2, 50, c.type == 1 || c.type == 4 ? 2 : 1);
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatpc", 16}, {"Bl_vatam", 16},
                    {"Bl_pay", 116}});
        save();
        expectLines(current(), c.lines);
    }

    // A receipt: cash into the cash box, a discount allowed and a cheque into the cheques
    // received, as the voucher window fills them from the fixed accounts.
    dm->DiscountAccount = qint64(Core::FixedAccount(20));
    startDocument(57, Customers);
    setAmounts({{"Bl_vatam", 100}, {"Bl_redam", 10}, {"Bl_total", 50}});
    dm->fbills.field(s("Bl_AcNext")).setValue(Core::GetCashAccount());
    dm->fbills.post();
    addCheque(1, 50, Core::GetChequeAccount());
    save();
    expectLines(current(), {{DiscountAllowed, 1, 10}, {CashBox, 1, 100}, {Customers, 2, 10},
                            {Customers, 2, 50}, {Customers, 2, 100}, {ChequesIn, 1, 50}});
    expectBooksAgree();
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}
