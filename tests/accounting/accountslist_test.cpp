/*
 * Runs the accounts list, its window and its printed reports over five accounts. AccountsList
 * takes its choices from two places, its own filter and the flags and values in dm, and refresh()
 * reads the rows into dm->QAcMastL, the one dataset that the grid, the reports and listed() share.
 * A test that drives the list directly therefore calls reset(), makes its choices, calls refresh()
 * and only then reads rows. The balances stored with the accounts differ from what the journal
 * entries add up to, so the expected figures tell which of the two was used.
 */
#include "journalfixture.h"

#include "accounting/accountslist.h"
#include "accounting/tacmastlist.h"
#include "core/companyopening.h"
#include "core/tfrmpreview.h"
#include "core/reportoptions.h"
#include "platform/clock.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/printedasshown.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <functional>
#include <set>

namespace {

// Empty when the variable is not set, and then the window test saves no picture.
QString screenshotFolder()
{
    return qEnvironmentVariable("DAFATIR_SCREENSHOTS");
}

// The width `list` needs to show `text` whole.
int widthFor(QComboBox *list, const QString &text)
{
    // The style is asked for the size of a whole combo box around the text, so the frame and the
    // arrow are counted in, which the width of the text alone would leave out.
    QStyleOptionComboBox option;
    option.initFrom(list);
    const QSize size(list->fontMetrics().horizontalAdvance(text), list->fontMetrics().height());
    return list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, list).width();
}

} // namespace

// The accounts list over a small chart: 1 (group) with children 11 and 12, 12 with child 121,
// in local currency and in dollars, with classes, sections (121 without one: its group's) and
// stored balances.
class AccountsListTest : public JournalTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first and its accounts are then deleted, so the five below are the
        // whole chart and an expected set can name every row.
        JournalTest::SetUp();
        db().execute(s("DELETE FROM Facmast"));
        const struct
        {
            double number, parent;
            const char *name;
            int currency, section, classif, region, priceLevel;
            double stored;
            const char *lastMoved;
        } accounts[] = {
            {1, 0, "الأصول", 1, 1, 0, 0, 0, 0, nullptr},
            {11, 1, "الصندوق_الرئيسي", 1, 1, 2, 5, 0, 300, "2026-02-01"},
            {12, 1, "المدينون", 1, 2, 0, 5, 3, -50, "2026-03-15"},
            {121, 12, "زبون بالدولار", 2, 0, 2, 6, 3, 0, "2025-12-31"},   // 12's section
            {13, 1, nullptr, 1, 1, 0, 0, 0, 10, nullptr},
        };
        // The stored balance goes to MS_LBAL and the last movement to MS_LDATE, while the opening
        // balance MS_BBAL is 0 throughout. A nullptr becomes an empty QVariant and so NULL: 13 has
        // neither name nor date.
        for (const auto &a : accounts)
            db().execute(s("INSERT INTO Facmast (MS_NUM, MS_FLW, MS_DESC, MS_CUR, MS_TYPE, "
                           "Ms_Classif, Ms_Location, Ms_SPrice, MS_BBAL, MS_LBAL, MS_LDATE) "
                           "VALUES (:n, :p, :d, :c, :t, :cl, :r, :sp, 0, :l, :ld)"),
                         {{s("n"), a.number}, {s("p"), a.parent},
                          {s("d"), a.name ? QVariant(s(a.name)) : QVariant()},
                          {s("c"), a.currency}, {s("t"), a.section}, {s("cl"), a.classif},
                          {s("r"), a.region}, {s("sp"), a.priceLevel}, {s("l"), a.stored},
                          {s("ld"), a.lastMoved ? QVariant(s(a.lastMoved)) : QVariant()}});
    }

    // Walks the shared dataset to its end, so a test has to locate a row again before reading its
    // fields. A set has no order, so the comparison tells which accounts are listed, not how they
    // are sorted.
    std::set<double> listed()
    {
        std::set<double> numbers;
        Platform::Dataset &rows = dm->QAcMastL;
        for (rows.first(); !rows.eof(); rows.next())
            numbers.insert(rows.field(s("MS_NUM")).asFloat());
        return numbers;
    }
};

TEST_F(AccountsListTest, FiltersChooseTheAccounts)
{
    using Filter = Accounting::AccountsListFilter;
    using Accounting::AccountsList;
    struct Case
    {
        const char *name;
        // Makes the choices of one case, in the list's filter or in dm. It has to run between
        // reset() and refresh().
        std::function<void(AccountsList &)> set;
        std::set<double> expected;
    } cases[] = {
        {"all, also the account without a name", [](AccountsList &) {}, {1, 11, 12, 121, 13}},
        {"direct children of 1 only",
         [this](AccountsList &) {
             // A flag of 0 turns its filter on. 121 hangs under 12 and not directly under 1, so it
             // stays out.
             dm->AcListFilterFlags[Accounting::ParentSwitch] = 0;
             dm->AcListFilterValues[0] = 1;
         },
         {11, 12, 13}},
        {"number range",
         [this](AccountsList &) {
             // The range takes two values, the first and last number, both included: 11 and 13 are
             // listed, 1 and 121 lie outside.
             dm->AcListFilterFlags[Accounting::RangeSwitch] = 0;
             dm->AcListFilterValues[1] = 11;
             dm->AcListFilterValues[2] = 13;
         },
         {11, 12, 13}},
        {"stored balance not zero",
         [](AccountsList &l) { l.filter.balance = Filter::Balance::NotZero; }, {11, 12, 13}},
        {"stored balance above zero",
         [](AccountsList &l) { l.filter.balance = Filter::Balance::Debit; }, {11, 13}},
        {"stored balance below zero",
         [](AccountsList &l) { l.filter.balance = Filter::Balance::Credit; }, {12}},
        {"stored balance between",
         [](AccountsList &l) {
             // Both ends belong to the range: 13 is listed with exactly 10. The stored balances of
             // 1 and 121 are 0 and of 12 is -50, all within; the 300 of 11 is not.
             l.filter.balance = Filter::Balance::Between;
             l.filter.balanceFrom = -100;
             l.filter.balanceTo = 10;
         },
         {1, 12, 121, 13}},
        {"section", [](AccountsList &l) { l.filter.section = 2; }, {12, 121}},
        {"foreign currency accounts",
         [](AccountsList &l) { l.filter.currency = Filter::Currency::Foreign; }, {121}},
        {"one currency",
         [](AccountsList &l) {
             l.filter.currency = Filter::Currency::One;
             l.filter.currencyCode = 1;
         },
         {1, 11, 12, 13}},
        {"part of the name",
         [](AccountsList &l) {
             // The name counts only with byName set. The text may stand anywhere in the name: here
             // it is in the middle of the name of 12.
             l.filter.byName = true;
             l.filter.name = s("دين");
         },
         {12}},
        {"a typed wildcard is a character",
         [](AccountsList &l) {
             // As a wildcard the underscore would match each of the four accounts that have a
             // name. As a character it is found only in that of 11.
             l.filter.byName = true;
             l.filter.name = s("_");
         },
         {11}},
        {"last movement period",
         [this](AccountsList &l) {
             // 0 turns the period on. Its bounds are the very dates of 11 and 12, so both days are
             // included. 121 moved earlier, and 1 and 13 have no date.
             dm->DateFilter = 0;
             l.filter.movedFrom = QDate(2026, 2, 1);
             l.filter.movedTo = QDate(2026, 3, 15);
         },
         {11, 12}},
        {"classification",
         [this](AccountsList &) {
             // 0 limits the list to the classification in AcSearchClassif, where the 9 set in the
             // loop leaves every account in.
             dm->AcSearchClassif = 2;
             dm->AcSearchClassifAll = 0;
         },
         {11, 121}},
        {"region",
         [this](AccountsList &) {
             dm->AcListFilterFlags[Accounting::Region1Switch] = 0;
             // The number range uses two values, so a switch after it finds its own value one
             // place further than its flag.
             dm->AcListFilterValues[Accounting::Region1Switch + 1] = 5;
         },
         {11, 12}},
        {"region and price level",
         [this](AccountsList &) {
             // Filters add up: region 5 alone gives 11 and 12, price level 3 alone gives 12 and
             // 121, and only 12 meets both.
             dm->AcListFilterFlags[Accounting::Region1Switch] = 0;
             dm->AcListFilterValues[Accounting::Region1Switch + 1] = 5;
             dm->AcListFilterFlags[Accounting::PriceLevelSwitch] = 0;
             dm->AcListFilterValues[Accounting::PriceLevelSwitch + 1] = 3;
         },
         {12}},
    };
    Accounting::AccountsList list(*dm);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One list serves every case, so the choices of the case before must go first, or they
        // would narrow this one too.
        list.reset();
        // Set before c.set(), so that the classification case can replace it with 0 and the cases
        // after it start from 9 again.
        dm->AcSearchClassifAll = 9;
        c.set(list);
        list.refresh();
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(AccountsListTest, BalancesFromTheEntriesAndTotalsFromTheStoredFigures)
{
    db().execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd) VALUES (1, '2026-04-01', 1)"));
    // Type 1 counts as debit and type 2 as credit, which makes a balance negative: the 20 in
    // Tr_Amnt2 of account 121 comes back as -20 in MS_LBAL2.
    db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) VALUES "
                   "(1, 11, 1, 70, 70), (1, 121, 2, 30, 20), (1, 12, 2, 40, 40)"));
    Accounting::AccountsList list(*dm);
    list.reset();
    dm->AcSearchClassifAll = 9;
    list.refresh();
    Platform::Dataset &rows = dm->QAcMastL;
    ASSERT_TRUE(rows.locate(s("MS_NUM"), 11));
    // The row shows 70, the sum of the entries, although 300 is stored in the column of the same
    // name.
    EXPECT_DOUBLE_EQ(rows.field(s("MS_LBAL")).asFloat(), 70);
    EXPECT_DOUBLE_EQ(rows.field(s("LDbtBal")).asFloat(), 70);
    ASSERT_TRUE(rows.locate(s("MS_NUM"), 121));
    EXPECT_DOUBLE_EQ(rows.field(s("MS_LBAL2")).asFloat(), -20);
    EXPECT_DOUBLE_EQ(rows.field(s("LCrdBal2")).asFloat(), -20);
    ASSERT_TRUE(rows.locate(s("MS_NUM"), 1));
    // An account with children is shown between plus signs; the stored name has none.
    EXPECT_EQ(rows.field(s("MS_DESC")).asString(), s("+++ الأصول +++"));

    // The totals add the stored balances, as the balance filters read them.
    const Accounting::AccountsList::Totals totals = list.totals(false);
    // 300 of account 11 and 10 of account 13 make 310, and the -50 of account 12 is the only
    // credit. From the entries the debit would have been 70.
    EXPECT_DOUBLE_EQ(totals.finalDebit, 310);
    EXPECT_DOUBLE_EQ(totals.finalCredit, -50);
}

// The figures of every row follow their fields when the list is read again on a text that
// places its columns elsewhere, and again when it comes back to its own.
TEST_F(AccountsListTest, FiguresFollowTheirFieldsWhereverTheTextPlacesThem)
{
    db().execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd) VALUES (1, '2026-04-01', 1)"));
    db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) VALUES "
                   "(1, 11, 1, 70, 70), (1, 121, 2, 30, 20)"));
    Accounting::AccountsList list(*dm);
    list.reset();
    dm->AcSearchClassifAll = 9;
    Platform::Dataset &rows = dm->QAcMastL;
    // Wraps the list's own text and puts two columns in front, so every column after them moves
    // two places. A position remembered from the reading before would now give another column's
    // figure.
    const QString shifted = s("SELECT 0 AS Shifted, MS_BBAL AS Opening, * FROM (")
        + TDataModule1::AccountsListSql() + s(") ORDER BY MS_NUM");
    // The order of the three readings matters: the second shows that positions are found anew
    // after a change of text, the third that they also return.
    for (const char *read : {"its own text", "a text placing its columns elsewhere",
                             "its own text again"}) {
        SCOPED_TRACE(read);
        if (QString::fromUtf8(read).contains(s("elsewhere"))) {
            // The dataset is filled here without the list, so what is checked below comes from the
            // dataset's own handling of its fields and not from refresh().
            rows.close();
            rows.setSql(shifted);
            rows.open();
        } else {
            list.refresh();
        }
        ASSERT_TRUE(rows.locate(s("MS_NUM"), 11));
        EXPECT_DOUBLE_EQ(rows.field(s("MS_LBAL")).asFloat(), 70);
        EXPECT_DOUBLE_EQ(rows.field(s("LDbtBal")).asFloat(), 70);
        // The date of the entry, not the stored 2026-02-01, so this figure too must be found under
        // its field in each reading.
        EXPECT_EQ(rows.field(s("MS_LDATE")).asDate(), QDate(2026, 4, 1));
        EXPECT_EQ(rows.field(s("MS_DESC")).asString(), s("الصندوق_الرئيسي"));
        ASSERT_TRUE(rows.locate(s("MS_NUM"), 121));
        EXPECT_DOUBLE_EQ(rows.field(s("MS_LBAL2")).asFloat(), -20);
        EXPECT_DOUBLE_EQ(rows.field(s("LCrdBal2")).asFloat(), -20);
        ASSERT_TRUE(rows.locate(s("MS_NUM"), 1));
        EXPECT_EQ(rows.field(s("MS_DESC")).asString(), s("+++ الأصول +++"));
        EXPECT_EQ(rows.field(s("ms_mobile")).asString(), s("+++++"));
    }
}

// The last movement is the latest date of the account's lines not cancelled, else the stored
// one; Days counts from it to today on every row, and both stay empty without either.
TEST_F(AccountsListTest, LastMovementAndDaysOnEveryRow)
{
    db().execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd, Deleted) VALUES "
                   "(1, '2026-04-01', 1, 0), (2, '2026-05-20', 2, 1)"));
    // 11 has a line in each entry and 121 only in the valid one, while 12 and 13 have none, so
    // each source of the date is met.
    db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) VALUES "
                   "(1, 11, 1, 70, 70), (2, 11, 1, 5, 5), (1, 121, 2, 70, 70)"));
    Accounting::AccountsList list(*dm);
    list.reset();
    dm->AcSearchClassifAll = 9;
    list.refresh();
    // Days changes with the day the test runs, so the expected count is worked out from the
    // program's clock instead of being written down.
    const QDate today = Platform::Clock::today();
    const struct
    {
        double account;
        QDate lastMoved;
    } cases[] = {
        {11, QDate(2026, 4, 1)},     // the cancelled entry of a later date does not count
        {121, QDate(2026, 4, 1)},    // lines newer than the stored date
        {12, QDate(2026, 3, 15)},    // no lines: the stored date
        {13, QDate()},               // neither
    };
    Platform::Dataset &rows = dm->QAcMastL;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(rows.locate(s("MS_NUM"), c.account));
        // A row without a date must read as the invalid QDate() that 13 expects; the check of Days
        // below then asks for an empty field, as a 0 would mean moved today.
        EXPECT_EQ(rows.field(s("MS_LDATE")).asDate(), c.lastMoved);
        if (c.lastMoved.isValid())
            EXPECT_EQ(rows.field(s("Days")).asInt(), c.lastMoved.daysTo(today));
        else
            EXPECT_TRUE(rows.field(s("Days")).isNull());
    }
    ASSERT_TRUE(rows.locate(s("MS_NUM"), 1));
    EXPECT_EQ(rows.field(s("ms_mobile")).asString(), s("+++++"));
}

// Every choice the window names reads whole in its list when shown there, among them the foreign
// accounts ("كل حسابات العملة الأجنية"), longer than the first choices of the lists.
TEST_F(AccountsListTest, TheWindowsOwnChoicesReadWhole)
{
    auto *window = new TAcmastlist;
    window->setTag(0);
    window->show();
    // The lists get their real widths only when the window is laid out and shown, so measuring has
    // to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The first two lists are checked to their end. Of the others only the leading choices are:
    // two in CbCurrency and one each in CbSection and ComboBox333.
    const struct
    {
        QComboBox *list;
        int last;   // the last of the window's own choices, from the first
    } lists[] = {
        {window->CbScope, window->CbScope->count() - 1},
        {window->CbBalance, window->CbBalance->count() - 1},
        {window->CbCurrency, 1},
        {window->CbSection, 0},
        {window->ComboBox333, 0},
    };
    for (const auto &[list, last] : lists) {
        for (int item = 0; item <= last; ++item) {
            SCOPED_TRACE(list->itemText(item).toStdString());
            // Chosen first, so that a list which changes its width with the choice is measured as
            // the user would see it.
            list->setCurrentIndex(item);
            EXPECT_GE(list->width(), widthFor(list, list->itemText(item)));
        }
    }
    window->close();
}

TEST_F(AccountsListTest, WindowListsRebalancesAndPrints)
{
    db().execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd) VALUES (1, '2026-04-01', 1)"));
    // These entries give 11 a balance of 70 and 12 one of -70, against 300 and -50 stored, so the
    // re-balance below has something to change in both.
    db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) VALUES "
                   "(1, 11, 1, 70, 70), (1, 12, 2, 70, 70)"));
    auto *window = new TAcmastlist;
    window->setTag(0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EQ(m_messages.shownTexts().join(s("\n")).toStdString(), "");
    EXPECT_EQ(window->EdCount->text(), s("5"));

    // Choosing "رصيد الحساب أقل من صفر" lists by the stored balance.
    window->CbBalance->setCurrentIndex(3);
    // Qt emits activated() only when the user chooses, not on setCurrentIndex(), so the test emits
    // it to make the window list again.
    emit window->CbBalance->activated(3);
    EXPECT_EQ(listed(), (std::set<double>{12}));

    // The re-balance writes every account, also those the list does not show, and shows its
    // progress to the end.
    int highest = 0;
    // The highest value is noted while the work runs, because the bar is hidden at the end and its
    // last value need not remain. It must reach 5, the number of accounts, although only 12 is
    // listed at that moment.
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged,
                     [&highest](int value) { highest = std::max(highest, value); });
    QTest::mouseClick(window->BRebal, Qt::LeftButton);
    EXPECT_EQ(highest, 5);
    // Read from the table itself: 11 is hidden by the filter and still goes from 300 to 70, and 12
    // goes from -50 to -70.
    EXPECT_DOUBLE_EQ(accountColumn(11, "MS_LBAL"), 70);
    EXPECT_DOUBLE_EQ(accountColumn(12, "MS_LBAL"), -70);
    // The choice made before the re-balance still holds after it.
    EXPECT_EQ(listed(), (std::set<double>{12}));
    EXPECT_TRUE(window->BRebal->isEnabled());
    EXPECT_EQ(window->BRebal->text(), s("ترصيد "));
    EXPECT_FALSE(window->ProgressBar1->isVisible());

    window->CbBalance->setCurrentIndex(0);
    emit window->CbBalance->activated(0);
    if (!screenshotFolder().isEmpty())
        window->grab().save(QDir(screenshotFolder()).filePath(s("accounts-list.png")));

    // Every report of the print menu prepares over the list.
    const char *const reports[] = {
        "frAcMastList",   "AccBBalncPrint",     "AccBBal2AllCur",        "AccBBal2OneCur",
        "AccEBalncPrint", "AccEBalncCurPrint",  "AccEBalncPrintDate",    "AccBegBalAll",
        "AccLastBalAll",  "frAcBegLastBal",     "frAcBegLastBal2AllCur", "frAcBegLastBal2OneCur"};
    for (const char *name : reports) {
        SCOPED_TRACE(name);
        // The reports are built here without the print menu, so the test itself hands over what
        // the window otherwise would: the dataset under the name the templates use, the variables
        // and the print options. The text "x" only has to be there; its content is not checked.
        Platform::Report report = Platform::Report::fromTemplate(QString::fromLatin1(name));
        report.setDataset(s("FrDbQAcMastL"), &dm->QAcMastL);
        for (const char *variable : {"RepTitle", "CurOp", "FlwNum", "FlwDesc", "FlwLabel"})
            report.setVariable(QString::fromLatin1(variable), s("x"));
        report.setVariable(s("FlwOp"), false);
        Core::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report.prepare();
        EXPECT_GE(pages.pageCount(), 1);
        // A page could also come out with headings alone, so the name of account 12 must be
        // printed too.
        EXPECT_TRUE(pages.text().contains(s("المدينون")));
    }
    window->close();
}

// In a company opened as the program opens it, the list shows its balances and its totals to
// the last decimal of the local currency (two, or three as a dinar firm's), and its print of the
// final balances reads them as the window shows them.
TEST_F(AccountsListTest, BalancesShowAndPrintInTheCompanysDecimals)
{
    db().execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd) VALUES (1, '2026-04-01', 1)"));
    db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) VALUES "
                   "(1, 11, 1, 70.126, 70.126), (1, 12, 2, 70.126, 70.126)"));
    // Gives the stored figure a third decimal as well, so that the totals and not only the row
    // depend on the rounding.
    db().execute(s("UPDATE Facmast SET MS_LBAL = 300.126 WHERE MS_NUM = 11"));
    const struct
    {
        int decimals;
        // The balance comes from the entry, 70.126, which two decimals round to 70.13. The debit
        // total comes from the stored figures, 300.126 + 10 = 310.126, shown as 310.13. The credit
        // is the stored -50, filled up with zeros.
        const char *balance, *totalDebit, *totalCredit;
    } companies[] = {{2, "70.13", "310.13", "-50.00"}, {3, "70.126", "310.126", "-50.000"}};
    for (const auto &company : companies) {
        SCOPED_TRACE(company.decimals);
        db().execute(s("UPDATE CurTypes SET Cur_Frctn = :d WHERE Cur_Code = 1"),
                     {{s("d"), company.decimals}});
        // Takes the decimals over from the currency row into dm, so it follows the update and
        // comes before the window is made.
        Core::CompanyOpening::loadCompanyOptions(*dm1f, *dm);
        ASSERT_EQ(dm->LocalDecimals, company.decimals);
        auto *window = new TAcmastlist;
        // Each round makes a new window under its own decimals, and the one before is deleted once
        // it is closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setTag(0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Platform::DataGrid *grid = window->wwDBGrid1;
        ASSERT_TRUE(dm->QAcMastL.locate(s("MS_NUM"), 11));
        // recNo() counts from 1 and the rows of the model from 0, hence the minus one. The column
        // is looked up by its field, so the order of the grid's columns does not matter.
        const QModelIndex cell = grid->model()->index(dm->QAcMastL.recNo() - 1,
                                                      grid->columnOfField(s("LDbtBal")));
        EXPECT_EQ(cell.data().toString(), s(company.balance));
        EXPECT_EQ(window->EdLDbt->text(), s(company.totalDebit));
        EXPECT_EQ(window->EdLCrd->text(), s(company.totalCredit));

        Platform::Report report = Platform::Report::fromTemplate(s("AccLastBalAll"));
        report.setDataset(s("FrDbQAcMastL"), &dm->QAcMastL);
        for (const char *variable : {"RepTitle", "CurOp", "FlwNum", "FlwDesc", "FlwLabel"})
            report.setVariable(QString::fromLatin1(variable), s("x"));
        report.setVariable(s("FlwOp"), false);
        Core::set_report_optn(report, dm1f->TGroupOptions);
        // The text is taken from the cell and not from the table of cases, so the print is held
        // against what the window really shows.
        TestSupport::expectPrintedAsShown(report.prepare().page(0),
                                          {{cell.data().toString(), grid}});
        window->close();
    }
}
