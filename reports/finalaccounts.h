#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataModule1;
class TDmAc;

namespace Reports {

struct ChartAccount;

// The stock count and the final accounts of the fiscal year ("جرد المخزون", "التشغيل
// والمتاجرة", "الأرباح والخسائر", "الميزانية العمومية", "أقساط الإستهلاك", "مجمعات
// الإستهلاك"), each page built into its own per-user scratch table and shown through rows().
//
// The pages feed one another: the count values the closing stock of the trading page, the
// trading result and the depreciation enter profit and loss, the net result, the stock and the
// accumulated depreciation enter the balance sheet. A page never takes those figures from what
// another page stored before: it works them out first with the same options (the chart read
// once, the journal in one grouped pass, the document lines in one grouped pass), so the pages
// give the same figures whatever order they are built in.
//
//     Reports::FinalAccounts accounts(*DataModule1, *DmAc);
//     FinalAccounts::Options options;   // the period, currency and count choices
//     options.mode = 9; options.from = yearStart; options.to = yearEnd;
//     const FinalAccounts::Result sheet = accounts.build(FinalAccounts::BalanceSheet, options);
//     // accounts.rows(FinalAccounts::BalanceSheet) is open on the sheet's lines
//
// An account is listed in the section it has in the final accounts, its own or else its
// group's (Core::AccountSections), so the accounts a firm opens under the ready chart's groups
// are listed without a section of their own. A group's row shows the figures of the accounts
// below it in its section, and the totals count every account once.
//
// A build writes nothing to the chart or the items. It stores in the fixed accounts (Accnts,
// `dbbal` in local currency, `crbal` with a foreign currency) the results it worked out, as
// the page that owns each would: the count total in roles 12 and 13 (final quantities only,
// over every store and item whatever the store, item range and balance filter shown), the
// gross result in role 8, the net result in role 9, the period depreciation in role 16 and the
// accumulated depreciation in role 15, all in one transaction. Fixed accounts 25 and 26 move
// accounts between the debtors and creditors groups by the sign of their final balance inside
// the build only (`moveBySign`).
class FinalAccounts
{
public:
    enum Page { Count = 0, Trading = 1, ProfitLoss = 2, BalanceSheet = 3, Depreciation = 4,
                Accumulated = 5 };

    // Which quantity the count values.
    enum class CountMode { Final = 0, Dated = 1, Opening = 2 };

    struct CountOptions
    {
        CountMode mode = CountMode::Final;
        QDate date;                      // the dated count: movements up to this day
        int balanceFilter = 0;           // 0 all, 1 not zero, 2 above 0, 3 below 0, 4 zero
        int priceBasis = 0;              // the entries of "سعر الجرد", 0 to 8
        std::optional<double> itemType;  // one item type
        bool withoutAssets = false;      // every type but fixed assets (2)
        std::optional<double> itemFrom, itemTo;
        int store = 0;                   // 0 every store
    };

    struct Options
    {
        int mode = 9;                    // 9 stored balances, 1 up to `to`, 2 from..to
        QDate from, to;                  // the period; the fiscal year with mode 9
        bool foreign = false;            // amounts divided by `rate`
        double rate = 1;
        bool excludeZero = false;        // "إستبعاد الحسابات التي أرصدتها صفر"
        bool revenuesAndExpenses = false; // no trading page, profit and loss from section 3
        bool moveBySign = false;         // fixed accounts 25 and 26 (the final accounts window)
        bool oneColumn = false;          // the balance sheet's "ميزانية عمودية"
        CountOptions count;
    };

    // What a page shows besides its rows.
    struct Result
    {
        int rows = 0;
        // Count: the total; trading and profit and loss: the debit and credit columns (each
        // account once), profit (credit above debit) or loss; balance sheet: assets and
        // liabilities; depreciation: depreciation, opening and end balances; accumulated: cost,
        // period depreciation, accumulated depreciation and book value.
        double total = 0;
        double debit = 0, credit = 0;
        std::optional<double> profit, loss;
        double assets = 0, liabilities = 0;
        double depreciation = 0, opening = 0, end = 0;
        double cost = 0, accumulated = 0, bookValue = 0;
        // The count over every store and item stored in roles 12 and 13 (final quantities).
        std::optional<double> storedCount;
        // Messages for missing fixed accounts, shown on the page.
        QString note;
    };

    FinalAccounts(TDataModule1 &dataModule, TDmAc &engine);
    ~FinalAccounts();
    FinalAccounts(const FinalAccounts &) = delete;
    FinalAccounts &operator=(const FinalAccounts &) = delete;

    // Why `options` cannot be built, as the message to show (a foreign currency without a rate
    // above 0, a period the wrong way round, a dated count without its date, an item range the
    // wrong way round); nothing when they can.
    static std::optional<QString> refusal(const Options &options);

    // Builds `page` for `options` into its table, opens rows(page) on it and stores the results
    // it worked out. Throws RuleError for a refused choice, Platform::Abort when a depreciation
    // account names no asset (after the balance engine's message), DatabaseError for a failing
    // statement; nothing is stored then.
    Result build(Page page, const Options &options);
    // Every page in page order, each figure worked out once (the benchmark's "all pages").
    void buildAll(const Options &options);

    // "نقل الرصيد لبضاعة آخر المدة": the count total shown into roles 12 and 13 (those with an
    // account), in `dbbal` or, with a foreign currency, `crbal`. Returns whether anything was
    // written.
    bool transferToClosingStock(double total, bool foreign);
    // "نقل الرصيد لبضاعة اول المدة ": the count total rounded to 2 decimals into the opening
    // balance (MS_BBAL, or MS_BBAL2 with a foreign currency) of the account of role 6, which is
    // then re-balanced. False when role 6 has no account or the account is missing. Needs what
    // the account card needs for an opening balance: the Edit right on accounts and the right
    // to change accounts' opening balances (CanRebalAccounts); without them throws RuleError
    // ("ليس لديك صلاحية تعديل الرصيد الافتتاحي للحسابات") and writes nothing.
    bool transferToOpeningStock(double total, bool foreign);
    // The buttons of the count page on the count it shows (`count`, its last build), each
    // returning what to tell. A count that found no item moves nothing ("لا توجد أصناف في الجرد
    // لنقل رصيدها"). "نقل الرصيد لبضاعة آخر المدة" moves the total (transferToClosingStock):
    // "تم نقل الرصيد إلى ح/بضاعة آخر المدة", or, when neither role 12 nor 13 has an account,
    // "رقم ح/بضاعة آخر المدة غير مسجل" and where role 12 is set. "نقل الرصيد لبضاعة اول المدة "
    // moves it into the opening balance of role 6 (transferToOpeningStock): "تم نقل الرصيد إلى
    // ح/بضاعة اول المدة  ", or, with the role unset or its account not in the chart, "رقم
    // ح/بضاعة اول المدة غير مسجل" (with " في ملف الحسابات" for the latter) and where it is set.
    QString moveToClosingStock(const Result &count, bool foreign);
    QString moveToOpeningStock(const Result &count, bool foreign);
    // "تعديل": the opening quantity and count price of `item`, then the item re-balanced.
    // False when there is no such item. Needs what the item card needs: the Edit right on
    // items, and to change the opening quantity the right to change items' opening balances
    // (CanRebalItems: "ليس لديك صلاحية تعديل الرصيد الافتتاحي للأصناف"); refused with
    // RuleError, nothing written.
    bool saveItem(double item, const QVariant &opening, const QVariant &countPrice);
    // "حفظ": each listed accumulated-depreciation account's accumulated depreciation
    // -(accumulated + period) into MS_DEPTOT (MS_DEPTOT2 with a foreign currency). Returns the
    // number of accounts written. Needs the Edit right on accounts (RuleError otherwise).
    int saveAccumulated(bool foreign);

    // The move by balance sign between the debtors group (fixed account 25) and the creditors
    // group (26), on the chart as read: an account directly under the creditors with a final
    // balance above 0 goes under the debtors, one directly under the debtors with a final
    // balance below 0 under the creditors. Nothing unless both groups are above 0.
    static void moveBySign(std::vector<ChartAccount> &chart, double debtors, double creditors);

    Platform::Dataset &rows(Page page);
    QString tableName(Page page) const;
    // The export selection of a page's table under its Arabic titles.
    QString exportSql(Page page) const;
    const Options &lastOptions() const { return m_options; }

private:
    struct Context;
    struct AccountRow;
    struct CountRow;
    struct SectionTotal;
    // The figure a page shows for the account at a chart row in the place of its journal
    // figures (the trading result, the depreciation, the count...), or nothing.
    using Special = std::function<std::optional<double>(int)>;

    Result buildPage(Page page, Context &context);
    std::vector<CountRow> countRows(Context &context, const CountOptions &count);
    double storedCountTotal(Context &context);
    // The rows of the accounts listed in `sections` (each in the section it has, its own or its
    // group's), in account order. A row shows its figures with those of the accounts below it
    // in its section; an account with a `special` figure shows that figure, which stands for
    // it and for them. `totals` receives by section the debit and the credit balances with
    // every account counted once: its own figures, unless one that stands for it is above it.
    // A row whose figures are just what it counts is marked counted (InTotal).
    std::vector<AccountRow> sectionRows(Context &context, const QList<int> &sections,
                                        const Special &special,
                                        QHash<int, SectionTotal> &totals);
    std::vector<AccountRow> accountRows(Page page, Context &context, Result &result);
    // The result of the trading or the profit and loss page, worked out once per build.
    double accountsResult(Page page, Context &context);
    std::vector<AccountRow> depreciationRows(Context &context, Result &result);
    std::vector<AccountRow> accumulatedRows(Context &context, Result &result);
    // A figure the listing `rows` of another page keeps in `figure`: listed once per build.
    using PageRows = std::vector<AccountRow> (FinalAccounts::*)(Context &, Result &);
    double pageFigure(std::optional<double> &figure, PageRows rows, Context &context);
    Result buildCount(Context &context);
    Result buildAccountsPage(Page page, Context &context);
    Result buildSheet(Context &context);
    Result buildDepreciation(Context &context);
    Result buildAccumulated(Context &context);
    void writeAccounts(Page page, const std::vector<ChartAccount> &chart,
                       const std::vector<AccountRow> &rows);
    void writeCount(const std::vector<CountRow> &rows);
    // Fills the scratch table of `page` (made with `columns` when missing) with `lines`, the
    // values of `insertColumns` in their order, in one transaction; then opens rows(page).
    void writeTable(Page page, const char *columns, const char *insertColumns,
                    const std::vector<QVariantList> &lines);
    void store(Context &context, Page page);
    void openRows(Page page);

    TDataModule1 &m_dataModule;
    TDmAc &m_engine;
    Options m_options;
    std::unique_ptr<Platform::Dataset> m_rows[6];
};

} // namespace Reports
