#pragma once

#include "businessfixture.h"

#include "core/docnumbering.h"
#include "core/documentlinks.h"
#include "core/journalwriter.h"
#include "core/postings.h"

#include <utility>
#include <vector>

// An entry line as the tests expect it: account, side (1 debit, 2 credit), local amount.
struct Line
{
    double account;
    int side;
    double amount;
};

// A company with a customer, a supplier, a cash box, cheque and bank accounts, sales, returns,
// purchase, retail, service, VAT, discount, expense and commission accounts, and two items
// with 20 in stock each: item 10 booked to its own sales account and to the purchases account,
// item 20 to none. Documents are started and saved as their windows do it; line amounts are
// typed whole, as the line rules leave them.
class PostingTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        addAccount(Cash, "الصندوق");
        addAccount(Customer, "زبون");
        addAccount(Supplier, "مورد");
        addAccount(Cheques, "شيكات برسم التحصيل");
        addAccount(ChequesPayable, "شيكات برسم الدفع");
        addAccount(Bank, "البنك");
        addAccount(Sales, "المبيعات");
        addAccount(ItemSales, "مبيعات الصنف");
        addAccount(Returns, "مردودات المبيعات");
        addAccount(Purchases, "المشتريات");
        addAccount(PurchaseReturns, "مردودات المشتريات");
        addAccount(Retail, "مبيعات التجزئة");
        addAccount(Service, "خدمة المطعم");
        addAccount(Vat, "ضريبة القيمة المضافة");
        addAccount(Discount, "خصم مسموح به");
        addAccount(Earned, "خصم مكتسب");
        addAccount(Expense, "مصروفات");
        addAccount(Commission, "عمولات التسويق");
        addAccount(Salesman, "مندوب المبيعات");
        setFixed(2, Sales);
        setFixed(3, Returns);
        setFixed(4, Purchases);
        setFixed(5, PurchaseReturns);
        setFixed(7, Vat);
        setFixed(18, Retail);
        setFixed(19, Service);
        setFixed(20, Discount);
        setFixed(21, Earned);
        setFixed(22, Commission);
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, M_SALEAC, "
                       "M_PUREAC) VALUES (10, 'صنف', 0, 20, 20, :a, :p), "
                       "(20, 'صنف بلا حساب', 0, 20, 20, NULL, NULL)"),
                     {{s("a"), ItemSales}, {s("p"), Purchases}});
    }

    void setFixed(int role, double account)
    {
        db().execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                     {{s("a"), account}, {s("r"), role}});
    }

    // A new document as its window starts it: numbered, dated, its header posted (without an
    // account when `account` is 0).
    void startDocument(int type, double account, int currency = 1, double rate = 1)
    {
        dm->DocType = type;
        dm->DocSide = 1;
        Platform::Dataset &bills = dm->fbills;
        if (!bills.isActive())
            bills.open();
        bills.append();
        bills.field(s("Bl_type")).setValue(type);
        Core::SetNewDocNumber(type);
        bills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        bills.field(s("Bl_cur")).setValue(currency);
        bills.field(s("Bl_CurPrice")).setValue(rate);
        if (account > 0)
            bills.field(s("Bl_acno")).setValue(account);
        bills.post();
        dm->NewRecordMode = true;
        if (!dm->fborder.isActive())
            dm->fborder.open();
        if (!dm->Checks.isActive())
            dm->Checks.open();
        if (!dm->BlAcNext.isActive())
            dm->BlAcNext.open();
    }

    // A line of `item`: `quantity` at `price` in the document's currency, its local total at
    // `rate`, moving stock by `flag` (1 in, 2 out, 0 none) in `store`.
    void addLine(double quantity, double price, int flag = 2, double item = 10, double rate = 1,
                 int store = 1)
    {
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(item);
        lines.field(s("Or_InvNo")).setValue(store);
        lines.field(s("Or_Flag")).setValue(flag);
        lines.field(s("Or_qnt")).setValue(quantity);
        lines.field(s("Or_prc")).setValue(price);
        lines.field(s("Or_total")).setValue(quantity * price);
        lines.field(s("Or_total2")).setValue(quantity * price * rate);
        lines.post();
    }

    // An extra account line (expense-bill line): `amount` in local currency.
    void addExtraLine(double account, double amount, const char *note = "")
    {
        Platform::Dataset &extra = dm->BlAcNext;
        extra.append();
        extra.field(s("Be_Next")).setValue(account);
        extra.field(s("Be_Amnt1")).setValue(amount);
        extra.field(s("Be_Amnt2")).setValue(amount);
        extra.field(s("Be_note")).setValue(s(note));
        extra.post();
    }

    // A cheque of the current voucher, booked to `account`.
    void addCheque(double number, double amount, double account)
    {
        Platform::Dataset &cheques = dm->Checks;
        cheques.append();
        cheques.field(s("Ch_Num")).setValue(number);
        cheques.field(s("Ch_Bank")).setValue(account);
        cheques.field(s("Ch_Bank2")).setValue(account);
        cheques.field(s("Ch_Amnt1")).setValue(amount);
        cheques.field(s("Ch_Amnt2")).setValue(amount);
        cheques.post();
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

    // A header column of the current document.
    void setColumn(const char *name, const QVariant &value)
    {
        Platform::Dataset &bills = dm->fbills;
        bills.edit();
        bills.field(s(name)).setValue(value);
    }

    void save()
    {
        Core::TAcntKaed kaed;
        Core::SaveDocument(kaed);
    }

    qint64 current() { return dm->fbills.field(s("Bl_SerNo")).asLongLong(); }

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

    // Every entry balances and every stored balance agrees with the valid entries; every item's
    // stock agrees with the lines of valid documents.
    void expectBooksAgree()
    {
        EXPECT_EQ(value("SELECT count(*) FROM (SELECT Tr_DlSerNo FROM AcTran GROUP BY Tr_DlSerNo "
                        "HAVING round(total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 ELSE -Tr_Amnt1 END), "
                        "2) <> 0)").toInt(), 0);
        EXPECT_EQ(value("SELECT count(*) FROM Facmast f WHERE round(ifnull(f.MS_LBAL, 0) - "
                        "ifnull(f.MS_BBAL, 0) - (SELECT total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 "
                        "ELSE -Tr_Amnt1 END) FROM AcTran WHERE Tr_Num = f.MS_NUM "
                        "AND Tr_Deleted = 0), 2) <> 0").toInt(), 0);
        EXPECT_EQ(value("SELECT count(*) FROM Finmast f WHERE round(ifnull(f.M_LBAL, 0) - "
                        "ifnull(f.M_BBAL, 0) - (SELECT total(CASE o.Or_Flag WHEN 1 THEN "
                        "ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0) WHEN 2 THEN "
                        "-(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)) ELSE 0 END) FROM Fborder o "
                        "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE o.Or_InvNum = f.M_NUM "
                        "AND b.Deleted = 0), 3) <> 0").toInt(), 0);
    }

    double balance(double account) { return accountColumn(account, "MS_LBAL"); }
    double stock(double item = 10)
    {
        return value("SELECT M_LBAL FROM Finmast WHERE M_NUM = :i", {{s("i"), item}}).toDouble();
    }

    QString messagesShown() const { return m_messages.shownTexts().join(s(" | ")); }

    static constexpr double Cash = 1101, Customer = 1201, Supplier = 2101, Cheques = 1301,
                            ChequesPayable = 2301, Bank = 1401, Sales = 4101, ItemSales = 4102,
                            Returns = 4201, Purchases = 5201, PurchaseReturns = 5301,
                            Retail = 4301, Service = 4401, Vat = 2201, Discount = 5101,
                            Earned = 4501, Expense = 5501, Commission = 5601, Salesman = 2401;
};
