#include "documents/billlist.h"
#include "documents/billsave.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <QSet>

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

TEST_F(BillListTest, EachFilterOnAndOff)
{
    addCurrency(2, "دولار");
    addCurrency(3, "يورو");
    addAccount(1200, "الزبائن");
    db().execute(s("UPDATE Facmast SET MS_FLW = 1200 WHERE MS_NUM = :c"), {{s("c"), Customer}});
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (5, 'مشروع')"));

    const QDate march(2026, 3, 1);
    const qint64 a = insert(1, {{s("Bl_num"), 1}, {s("Bl_date"), march}, {s("Bl_acno"), Customer},
                                {s("Bl_name"), s("زبون 50%_خاص")}, {s("Bl_cur"), 1},
                                {s("Bl_vatpc"), 16}, {s("Bl_HPay"), 1}, {s("Bl_pay2"), 116},
                                {s("Bl_pay"), 116}, {s("Bl_user"), s("1")}, {s("Bl_Project"), 5},
                                {s("Bl_SaleMan"), Salesman}, {s("Bl_AcNext"), Cash},
                                {s("Bl_HaleNo"), 2}});
    const qint64 b = insert(1, {{s("Bl_num"), 2}, {s("Bl_date"), QDateTime(march.addDays(9),
                                                                           QTime(18, 30))},
                                {s("Bl_acno"), Supplier}, {s("Bl_name"), s("مورد 50 خاص")},
                                {s("Bl_cur"), 2}, {s("Bl_vatpc"), 0}, {s("Bl_HPay"), 0},
                                {s("Bl_pay2"), 300}, {s("Bl_pay"), 100}, {s("Bl_order"), 77},
                                {s("Bl_user"), s("2")}});
    const qint64 c = insert(1, {{s("Bl_num"), 3}, {s("Bl_date"), march.addMonths(1)},
                                {s("Bl_acno"), 123456789012.0}, {s("Bl_name"), s("حساب طويل")},
                                {s("Bl_cur"), 3}, {s("Bl_pay2"), 50}, {s("Bl_pay"), 10},
                                {s("Deleted"), 1}});
    insert(3, {{s("Bl_num"), 1}, {s("Bl_date"), march}, {s("Bl_acno"), Customer}});

    using Filter = Documents::BillListFilter;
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
             f.byDate = true; f.from = march; f.to = march.addDays(9); }, {a, b}},
        {"period off keeps every date", [&](Filter &f) {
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
             f.cancelled = Filter::Cancelled::NotCancelled; f.currency = Filter::Currency::ForeignOnly; },
         {b}},
    };
    Documents::BillList list(*dm);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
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
        const qint64 hit = insert(type, {{s("Bl_num"), 1}, {s("Bl_pay"), plain ? 150 : 9},
                                         {s("Bl_pay2"), plain ? 9 : 150}});
        insert(type, {{s("Bl_num"), 2}, {s("Bl_pay"), 9}, {s("Bl_pay2"), 9}});
        list.filter = Documents::BillListFilter();
        list.filter.type = type;
        list.filter.amountFrom = 100;
        list.filter.amountTo = 200;
        EXPECT_EQ(listed(list), QList<qint64>{hit});
    }
    EXPECT_EQ(Documents::BillList::amountColumn(57), s("Bl_pay"));
    EXPECT_EQ(Documents::BillList::amountColumn(55), s("Bl_pay2"));
}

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
    const qint64 sale = insert(1, {{s("Bl_num"), 7}, {s("Bl_flag"), 0}});
    Documents::BillList list(*dm);
    list.filter.type = 3;
    list.filter.accounts = Documents::BillListFilter::Accounts::One;
    list.filter.account = 2102;
    EXPECT_EQ(listed(list), QList<qint64>{second});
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

TEST_F(BillListTest, LockAndUnlockTheDocumentWithItsEntriesAdministratorsOnly)
{
    setFixed(1, Cash);
    dm->BrowseMode = false;
    const qint64 bill = saveBill(2);
    const qint64 next = saveBill(1);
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
    const qint64 stored = insert(1, {{s("Bl_num"), 1}, {s("Bl_date"), dm->FiscalBegin},
                                     {s("Bl_pay2"), 10}});
    startDocument(1, Customer);
    addLine(1, 10);
    setAmounts({{"Bl_pay", 10}});
    dm->fbills.post();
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

TEST_F(BillListTest, ColumnsAndWindowsByType)
{
    auto fields = [](int type, bool local) {
        QStringList names;
        for (const auto &column : Documents::BillList::layoutFor(type, local, false, false).columns)
            names.append(column.field);
        return names;
    };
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
