#include "businessfixture.h"

#include "core/docnumbering.h"
#include "core/documentlinks.h"
#include "core/journalwriter.h"
#include "core/postings.h"

#include <vector>

using namespace Core;

namespace {

struct Line
{
    double account;
    int side;
    double amount;
};

} // namespace

// A company with a customer, a cash box, a cheques account, a bank, sales, VAT and discount
// accounts, and one item booked to its own sales account.
class PostingTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        addAccount(Cash, "الصندوق");
        addAccount(Customer, "زبون");
        addAccount(Cheques, "شيكات برسم التحصيل");
        addAccount(Bank, "البنك");
        addAccount(Sales, "المبيعات");
        addAccount(ItemSales, "مبيعات الصنف");
        addAccount(Vat, "ضريبة القيمة المضافة");
        addAccount(Discount, "خصم مسموح به");
        setFixed(2, Sales);
        setFixed(7, Vat);
        setFixed(20, Discount);
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_SALEAC) "
                       "VALUES (10, 'صنف', 0, 20, :a)"), {{s("a"), ItemSales}});
    }

    void setFixed(int role, double account)
    {
        db().execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                     {{s("a"), account}, {s("r"), role}});
    }

    // A new document as its window starts it: numbered, dated, its header posted.
    void startDocument(int type, double account)
    {
        dm->DocType = type;
        dm->DocSide = 1;
        Platform::Dataset &bills = dm->fbills;
        if (!bills.isActive())
            bills.open();
        bills.append();
        bills.field(s("Bl_type")).setValue(type);
        SetNewDocNumber(type);
        bills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        bills.field(s("Bl_acno")).setValue(account);
        bills.field(s("Bl_cur")).setValue(1);
        bills.field(s("Bl_CurPrice")).setValue(1);
        bills.post();
        dm->NewRecordMode = true;
        if (!dm->fborder.isActive())
            dm->fborder.open();
        if (!dm->Checks.isActive())
            dm->Checks.open();
    }

    void addLine(double quantity, double price)
    {
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(10);
        lines.field(s("Or_InvNo")).setValue(1);
        lines.field(s("Or_Flag")).setValue(2);
        lines.field(s("Or_qnt")).setValue(quantity);
        lines.field(s("Or_prc")).setValue(price);
        lines.field(s("Or_total")).setValue(quantity * price);
        lines.field(s("Or_total2")).setValue(quantity * price);
        lines.post();
    }

    // The header amounts, the same in document and local currency.
    void setAmounts(const std::vector<std::pair<const char *, double>> &amounts)
    {
        Platform::Dataset &bills = dm->fbills;
        bills.edit();
        for (const auto &[name, amount] : amounts) {
            bills.field(s(name)).setValue(amount);
            const QString pair = s(name) + QLatin1Char('2');
            if (bills.findField(pair))
                bills.field(pair).setValue(amount);
        }
    }

    void save()
    {
        TAcntKaed kaed;
        SaveDocument(kaed);
    }

    // The lines of the document's valid entries, ordered by account and side.
    std::vector<Line> entryLines(qint64 document)
    {
        std::vector<Line> lines;
        Platform::Statement statement(db(), s("SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1 FROM AcTran t "
                                              "JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                                              "WHERE d.Dl_BlSerNo = :s AND d.Deleted = 0 "
                                              "ORDER BY t.Tr_Num, t.Tr_type, t.Tr_Amnt1"));
        statement.bind({{s("s"), document}});
        while (statement.next())
            lines.push_back({statement.value(0).toDouble(), statement.value(1).toInt(),
                             statement.value(2).toDouble()});
        return lines;
    }

    void expectLines(qint64 document, const std::vector<Line> &expected)
    {
        const std::vector<Line> lines = entryLines(document);
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].account, expected[i].account);
            EXPECT_EQ(lines[i].side, expected[i].side);
            EXPECT_DOUBLE_EQ(lines[i].amount, expected[i].amount);
        }
    }

    // Every entry balances and every stored balance agrees with the valid entries.
    void expectBooksAgree()
    {
        EXPECT_EQ(value("SELECT count(*) FROM (SELECT Tr_DlSerNo FROM AcTran GROUP BY Tr_DlSerNo "
                        "HAVING round(total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 ELSE -Tr_Amnt1 END), "
                        "2) <> 0)").toInt(), 0);
        EXPECT_EQ(value("SELECT count(*) FROM Facmast f WHERE round(ifnull(f.MS_LBAL, 0) - "
                        "ifnull(f.MS_BBAL, 0) - (SELECT total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 "
                        "ELSE -Tr_Amnt1 END) FROM AcTran WHERE Tr_Num = f.MS_NUM "
                        "AND Tr_Deleted = 0), 2) <> 0").toInt(), 0);
    }

    double balance(double account) { return accountColumn(account, "MS_LBAL"); }
    double stock() { return value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 10").toDouble(); }

    static constexpr double Cash = 1101, Customer = 1201, Cheques = 1301, Bank = 1401,
                            Sales = 4101, ItemSales = 4102, Vat = 2201, Discount = 5101;
};

TEST_F(PostingTest, ASaleBillIsPostedRepostedCancelledRestoredAndErased)
{
    startDocument(1, Customer);
    addLine(2, 50);
    addLine(1, 30);
    // 130 of lines less a discount of 10, VAT 18.
    setAmounts({{"Bl_total", 130}, {"Bl_redam", 10}, {"Bl_ntotal", 120}, {"Bl_vatam", 18},
                {"Bl_pay", 138}});
    save();
    const qint64 bill = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    expectLines(bill, {{Customer, 1, 138}, {Vat, 2, 18}, {ItemSales, 2, 130}, {Discount, 1, 10}});
    EXPECT_DOUBLE_EQ(balance(Customer), 138);
    EXPECT_DOUBLE_EQ(balance(ItemSales), -130);
    EXPECT_DOUBLE_EQ(stock(), 17);
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble(),
              dm->fbills.field(s("Bl_num")).asFloat());
    expectBooksAgree();

    // Re-posted without VAT: one entry, the VAT account back to 0.
    setAmounts({{"Bl_vatam", 0}, {"Bl_pay", 120}});
    save();
    EXPECT_EQ(count("AcDaly"), 1);
    expectLines(bill, {{Customer, 1, 120}, {ItemSales, 2, 130}, {Discount, 1, 10}});
    EXPECT_DOUBLE_EQ(balance(Vat), 0);

    dm->BillMarkDeleted(true);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    EXPECT_DOUBLE_EQ(balance(ItemSales), 0);
    EXPECT_DOUBLE_EQ(stock(), 20);
    expectBooksAgree();
    dm->BillMarkDeleted(false);
    EXPECT_DOUBLE_EQ(balance(Customer), 120);
    EXPECT_DOUBLE_EQ(stock(), 17);
    expectBooksAgree();

    EraseDocument();
    for (const char *table : {"Fbills", "Fborder", "AcDaly", "AcTran"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    EXPECT_DOUBLE_EQ(balance(Discount), 0);
    EXPECT_DOUBLE_EQ(stock(), 20);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.shownTexts().join(s(" | ")).toStdString();
}

TEST_F(PostingTest, ASaveThatCannotBalanceIsRefusedAndWritesNothing)
{
    struct Case
    {
        const char *name;
        int role;   // the fixed account taken away
        std::vector<std::pair<const char *, double>> amounts;
        const char *message;
    };
    const Case cases[] = {
        {"no VAT account", 7,
         {{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", 15}, {"Bl_pay", 115}},
         "خطأ : لم يحدد الحساب الثابت رقم 7"},
        {"no discount account", 20,
         {{"Bl_total", 100}, {"Bl_ntotal", 90}, {"Bl_redam", 10}, {"Bl_pay", 90}},
         "خطأ : لم أجد ح/الخصم "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setFixed(c.role, 0);
        startDocument(1, Customer);
        addLine(1, 100);
        setAmounts(c.amounts);
        const double counter = value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble();
        try {
            save();
            ADD_FAILURE() << "the save was not refused";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(c.message));
        }
        EXPECT_EQ(count("AcDaly"), 0);
        EXPECT_EQ(count("AcTran"), 0);
        EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toDouble(), counter);
        EXPECT_TRUE(value("SELECT max(Bl_rcrd) FROM Fbills").isNull());
        EXPECT_DOUBLE_EQ(balance(Customer), 0);
        setFixed(c.role, c.role == 7 ? Vat : Discount);
        dm->fbills.cancel();
        EraseDocument();
    }
}

TEST_F(PostingTest, AVoucherWithCashAndChequesAndAnOperationOnACheque)
{
    dm->DiscountAccount = qint64(Discount);
    startDocument(57, Customer);
    setAmounts({{"Bl_vatam", 100}, {"Bl_redam", 10}, {"Bl_total", 90}});
    dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
    dm->fbills.post();
    for (double amount : {50.0, 40.0}) {
        dm->Checks.append();
        dm->Checks.field(s("Ch_Num")).setValue(amount);
        dm->Checks.field(s("Ch_Bank")).setValue(Cheques);
        dm->Checks.field(s("Ch_Bank2")).setValue(Cheques);
        dm->Checks.field(s("Ch_Amnt1")).setValue(amount);
        dm->Checks.field(s("Ch_Amnt2")).setValue(amount);
        dm->Checks.post();
    }
    save();
    const qint64 voucher = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    expectLines(voucher, {{Cash, 1, 100}, {Customer, 2, 10}, {Customer, 2, 90}, {Customer, 2, 100},
                          {Cheques, 1, 90}, {Discount, 1, 10}});
    EXPECT_DOUBLE_EQ(balance(Customer), -200);

    const qint64 cheque = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Amnt1 = 50").toLongLong();
    PostChequeEntry(cheque, ChequeCash, Bank, QDate(2026, 4, 1));
    EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toInt(), 1);
    EXPECT_EQ(value("SELECT Ch_Bank2 FROM Checks WHERE Ch_SerNo = :c", {{s("c"), cheque}}).toDouble(),
              Bank);
    EXPECT_EQ(value("SELECT Dl_note2 FROM AcDaly WHERE Dl_ChckNo = :c", {{s("c"), cheque}}).toInt(),
              112);
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly WHERE Dl_ChckNo = :c", {{s("c"), cheque}}).toString(),
              s("صرف شيك 50 زبون"));
    EXPECT_DOUBLE_EQ(balance(Bank), 50);
    EXPECT_DOUBLE_EQ(balance(Cheques), 40);

    // Re-posting the voucher keeps the operation's entry.
    dm->NewRecordMode = false;
    save();
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 2);
    EXPECT_DOUBLE_EQ(balance(Bank), 50);
    expectBooksAgree();

    // Settling posts nothing.
    const qint64 other = value("SELECT Ch_SerNo FROM Checks WHERE Ch_Amnt1 = 40").toLongLong();
    PostChequeEntry(other, ChequeSettle, Customer, QDate(2026, 4, 2));
    EXPECT_EQ(count("AcDaly"), 2);
    EXPECT_EQ(value("SELECT Ch_Flag FROM Checks WHERE Ch_SerNo = :c", {{s("c"), other}}).toInt(), 4);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.shownTexts().join(s(" | ")).toStdString();
}

TEST_F(PostingTest, ASaleOfAnAutomaticProductKeepsOneManufacturingOperationPerLine)
{
    db().executeScript(s(
        "INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL) VALUES (11, 'أ', 0, 100), "
        "(12, 'ب', 0, 100);"
        "INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (10, 1, 1);"
        "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (10, 1, 11, 0.5), "
        "(10, 1, 12, 2);"));
    startDocument(1, Customer);
    addLine(10, 10);
    dm->fborder.edit();
    dm->fborder.field(s("Or_qnt2")).setValue(2);
    dm->fborder.post();
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    save();
    const char *operationLines = "SELECT group_concat(Or_InvNum || ':' || Or_qnt || ':' || Or_Flag, "
                                 "' ') FROM (SELECT o.* FROM Fborder o JOIN Fbills b ON "
                                 "b.Bl_SerNo = o.Or_BlSerNo WHERE b.Bl_type = 200 ORDER BY o.Or_SerNo)";
    EXPECT_EQ(value(operationLines).toString(), s("10.0:12.0:1 11.0:6.0:2 12.0:24.0:2"));
    const QVariant number = value("SELECT Bl_num FROM Fbills WHERE Bl_type = 200");
    EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 11").toDouble(), 94);

    dm->NewRecordMode = false;
    dm->fborder.edit();
    dm->fborder.field(s("Or_qnt")).setValue(6);
    dm->fborder.post();
    save();
    EXPECT_EQ(value(operationLines).toString(), s("10.0:8.0:1 11.0:4.0:2 12.0:16.0:2"));
    EXPECT_EQ(value("SELECT Bl_num FROM Fbills WHERE Bl_type = 200"), number);

    dm->fborder.deleteRecord();
    save();
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 200").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 12").toDouble(), 100);
}

TEST_F(PostingTest, TheCashPartOfABillBecomesAVoucherThatFollowsTheBill)
{
    dm->BillHPay = true;
    startDocument(1, Customer);
    addLine(2, 50);
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}, {"Bl_CashAm", 40}});
    dm->fbills.field(s("Bl_CashAc")).setValue(Cash);
    save();
    const qint64 bill = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    const qint64 voucher = dm->fbills.field(s("BL_bill")).asLongLong();
    EXPECT_EQ(value("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}).toInt(), 57);
    expectLines(voucher, {{Cash, 1, 40}, {Customer, 2, 40}});
    EXPECT_DOUBLE_EQ(balance(Customer), 60);
    EXPECT_DOUBLE_EQ(balance(Cash), 40);

    dm->BillMarkDeleted(true);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Deleted = 0").toInt(), 0);
    EXPECT_DOUBLE_EQ(balance(Cash), 0);
    EXPECT_DOUBLE_EQ(balance(Customer), 0);
    dm->BillMarkDeleted(false);
    EXPECT_DOUBLE_EQ(balance(Cash), 40);
    expectBooksAgree();

    // No cash any more: the voucher and its entry go.
    dm->NewRecordMode = false;
    setAmounts({{"Bl_CashAm", 0}});
    save();
    EXPECT_EQ(dm->fbills.field(s("Bl_SerNo")).asLongLong(), bill);
    EXPECT_TRUE(dm->fbills.field(s("BL_bill")).isNull());
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_DOUBLE_EQ(balance(Cash), 0);
    EXPECT_DOUBLE_EQ(balance(Customer), 100);
    expectBooksAgree();
}

TEST_F(PostingTest, SalesBillsAreRoundedToWholePayableAmounts)
{
    dm->RoundSalePayment = true;
    const struct { int type; double pay; double vat; double pay2; double net; double vatam; }
        cases[] = {
            {1, 100.5, 0, 100, 100, 0},       // ties to even
            {1, 101.5, 0, 102, 102, 0},
            {1, 115.4, 15, 115, 100, 15},    // the difference goes to the net and the VAT
            {1, 1, 0, 1, 1, 0},              // 1 or less is not rounded
            {3, 100.5, 0, 100.5, 100.5, 0},  // purchases never are
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 pay %2").arg(c.type).arg(c.pay).toStdString());
        startDocument(c.type, Customer);
        setAmounts({{"Bl_ntotal", c.pay}, {"Bl_pay", c.pay}});
        dm->fbills.field(s("Bl_vatpc")).setValue(c.vat);
        dm->fbills.post();
        for (const char *column : {"Bl_pay", "Bl_pay2"})
            EXPECT_DOUBLE_EQ(dm->fbills.field(s(column)).asFloat(), c.pay2) << column;
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_ntotal2")).asFloat(), c.net);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_vatam")).asFloat(), c.vatam);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_StillAm")).asFloat(), c.pay2);
    }
}

TEST_F(PostingTest, EachDocumentTypeGetsItsBalancedEntry)
{
    constexpr double Returns = 4201, Purchases = 5201, PurchaseReturns = 5301, Counter = Bank;
    addAccount(Returns, "مردودات المبيعات");
    addAccount(Purchases, "المشتريات");
    addAccount(PurchaseReturns, "مردودات المشتريات");
    setFixed(3, Returns);
    setFixed(4, Purchases);
    setFixed(5, PurchaseReturns);
    const struct { int type; double vat; std::vector<Line> lines; } cases[] = {
        {2, 10, {{Customer, 2, 110}, {Vat, 1, 10}, {Returns, 1, 100}}},
        {3, 10, {{Customer, 2, 110}, {Vat, 1, 10}, {Purchases, 1, 100}}},
        {4, 10, {{Customer, 1, 110}, {Vat, 2, 10}, {PurchaseReturns, 2, 100}}},
        {20, 10, {{Customer, 1, 110}, {Vat, 2, 10}, {Sales, 2, 100}}},
        {51, 10, {{Customer, 1, 110}, {Counter, 2, 100}, {Vat, 2, 10}}},
        {52, 10, {{Customer, 2, 110}, {Counter, 1, 100}, {Vat, 1, 10}}},
        {55, 0, {{Customer, 2, 100}, {Counter, 1, 100}}},
        {56, 0, {{Customer, 1, 100}, {Counter, 2, 100}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        startDocument(c.type, Customer);
        setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_vatam", c.vat},
                    {"Bl_pay", 100 + c.vat}});
        dm->fbills.field(s("Bl_AcNext")).setValue(Counter);
        save();
        expectLines(dm->fbills.field(s("Bl_SerNo")).asLongLong(), c.lines);
        expectBooksAgree();
        EraseDocument();
    }
    EXPECT_EQ(count("AcTran"), 0);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.shownTexts().join(s(" | ")).toStdString();
}

TEST_F(PostingTest, PayingAnInstalmentMakesItsVoucherAndLinksTheEntryToIt)
{
    dm->DocType = 67;
    const qint64 instalments = addDocument(67, 12, QDate(2026, 1, 1), Customer);
    db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_Flag) "
                   "VALUES (:b, 3, 30, 30, 0)"), {{s("b"), instalments}});
    const qint64 cheque = value("SELECT max(Ch_SerNo) FROM Checks").toLongLong();
    PostChequeEntry(cheque, ChequeCash, Cash, QDate(2026, 5, 1));
    const qint64 voucher = dm->OpenBillSerNo;
    EXPECT_EQ(value("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}).toInt(),
              57);
    EXPECT_EQ(value("SELECT Bl_note FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}),
              s("تسديد قسط 3 سند 12"));
    EXPECT_EQ(value("SELECT Bl_rcrd FROM Fbills WHERE Bl_SerNo = :v", {{s("v"), voucher}}),
              value("SELECT Dl_SerNo FROM AcDaly"));
    expectLines(voucher, {{Cash, 1, 30}, {Customer, 2, 30}});
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), s("تسديد قسط 3 سند 12"));
    EXPECT_DOUBLE_EQ(balance(Customer), -30);
    expectBooksAgree();
}
