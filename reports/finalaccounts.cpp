/*
 * Builds the six pages of the final accounts: stock count, trading, profit and loss, balance
 * sheet, depreciation and accumulated depreciation. Each build makes a Context that reads the
 * roles and the chart once and keeps every figure it works out, because the pages feed each other:
 * the count goes into trading, trading into profit and loss, and that into the balance sheet. A
 * page's rows are written to its own temporary table, which its dataset then opens. After the
 * pages, store() writes the figures found to the fixed accounts in Accnts. The remaining methods
 * are user actions that post a figure to the accounts or items, and the export queries over the
 * temporary tables.
 */
#include "finalaccounts.h"

#include "chartbalances.h"
#include "reportscratch.h"

#include "accounting/tdmac.h"
#include "core/accountsections.h"
#include "core/balances.h"
#include "core/datasettransaction.h"
#include "core/docrights.h"
#include "core/fixedaccounts.h"
#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Reports {

namespace {

// The rights codes of the item card and the account card, whose rights the count page's saves
// ask as those cards do.
constexpr int ItemsRights = 40;
constexpr int AccountsRights = 240;

// Decodes the literals as UTF-8, which the Arabic texts here need.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Indexed by the Page value in tableName(), so the order here must follow the pages' values.
const char *const Suffixes[] = {"Jarid", "Trade", "ProfLose", "Balance", "Deprctn", "AccumDepr"};

// The fixed-account roles the pages read.
enum Role {
    // These numbers are the `no` values of the Accnts rows. Some SQL below writes 6, 12 and 13 out
    // as literals, so a change here must be made there too.
    OpeningStock = 6, TradingRole = 8, ProfitLossRole = 9, ClosingStock = 12, StockCount = 13,
    AccumulatedRole = 15, InstalmentsRole = 16, Debtors = 25, Creditors = 26
};

// What the balance engine says of one depreciation account.
struct AssetDepreciation
{
    double amount = 0, opening = 0, balance = 0, rate = 0;
};

} // namespace

// One line of an accounts page. The four debit and credit fields carry different figures by page:
// the two depreciation pages put opening balances, costs and rates into them, and exportSql()
// gives each column its heading for the page.
struct FinalAccounts::AccountRow
{
    int index = -1;
    QString name;
    QVariant debitTotal, creditTotal, debitBalance, creditBalance;
    QVariant rate;              // MS_DBBAL of the accumulated page: the yearly rate
    bool counted = true;        // its figures are what it adds to the totals (InTotal)
    double balance = 0;         // signed
    int section = 0;            // the section it is listed in
};

// One item of the stock count. The QVariant fields keep a database null as null down to the
// temporary table, while the three doubles are worked out in countRows().
struct FinalAccounts::CountRow
{
    QVariant number, name, unit, opening, final, lastPurchase, countPrice, salePrice, typeName,
        makingCharge, lastIncoming, inQuantity, inAmount, minPrice, maxPrice, outQuantity;
    double quantity = 0, price = 0, total = 0;
};

// What a build works out once and shares between the pages it needs.
struct FinalAccounts::Context
{
    // Lives for one build() or buildAll() call, so nothing kept here can outlast a change of the
    // options or the journal.
    Context(TDataModule1 &dataModule, TDmAc &engine, const Options &options)
        : dataModule(dataModule), engine(engine), options(options)
    {
    }

    TDataModule1 &dataModule;
    TDmAc &engine;
    Options options;

    bool rolesRead = false;
    bool chartRead = false;
    std::vector<ChartAccount> chart;
    std::vector<AccountFigures> own;
    QHash<double, int> index;
    // By chart row: the section the account is listed in (0: none), the nearest account above
    // it listed in the same section (-1: none), and the rows from the top of the chart down.
    std::vector<int> sections;
    std::vector<int> owner;
    std::vector<int> downwards;
    QHash<int, double> roles;       // the account of each role (0: none)
    QSet<int> roleRows;             // the roles Accnts has a row for

    QHash<double, AssetDepreciation> instalments, accumulatedAccounts;
    // Each figure stays empty until some page needs it. store() writes only those that are set, so
    // building one page leaves the stored figures it never worked out as they were.
    std::optional<double> countTotal, tradingResult, depreciationTotal, netResult,
        accumulatedAmount;
    bool countEmpty = false;   // the whole count found no item: nothing to store

    Platform::Connection &company() { return dataModule.connection(); }
    int decimals() const { return dataModule.LocalDecimals; }
    double rate() const { return options.foreign ? options.rate : 1; }
    // A journal amount in the chosen currency.
    double shown(double value) const { return Platform::roundTo(value / rate(), decimals()); }

    void readRoles()
    {
        if (rolesRead)
            return;
        rolesRead = true;
        Platform::Statement accnts(company(), s("SELECT no, acno FROM Accnts"));
        while (accnts.next()) {
            const int role = accnts.value(0).toInt();
            roleRows.insert(role);
            // The account number is cut to its whole part. A null one becomes 0, and role() also
            // turns a negative or missing one into 0, so callers test for an account with `> 0`.
            roles.insert(role, std::trunc(accnts.value(1).toDouble()));
        }
    }

    void readChart()
    {
        if (chartRead)
            return;
        chartRead = true;
        // The order matters: moveBySign() needs the roles, and placeInSections() needs both the
        // index and the parents as they stand after the move.
        readRoles();
        chart = Reports::readChart(company());
        if (options.moveBySign)
            FinalAccounts::moveBySign(chart, role(Debtors), role(Creditors));
        for (int i = 0; i < int(chart.size()); ++i)
            index.insert(chart[size_t(i)].number, i);
        own = ownFigures(chart, options.mode, options.from, options.to);
        placeInSections();
    }

    // The section of every account: its own, else its group's, as the chart stands after the
    // move by balance sign. The profit and loss account counts in current liabilities and the
    // trading account in profit and loss, whatever their own sections, and so do the accounts
    // below them that have none.
    void placeInSections()
    {
        const double profitLoss = role(ProfitLossRole);
        const double trading = tradingAccount();
        std::vector<Core::AccountSections::PlacedAccount> placed;
        placed.reserve(chart.size());
        for (const ChartAccount &account : chart) {
            Core::AccountSections::PlacedAccount entry;
            entry.number = account.number;
            if (!isNull(account.parent))
                entry.parent = account.parent.toDouble();
            entry.own = account.section;
            // The two result accounts get a fixed section before the groups are resolved. The
            // trading account thus falls in profit and loss, which is what lets the profit and
            // loss page ask for the trading result without the trading page asking for itself.
            if (profitLoss > 0 && account.number == profitLoss)
                entry.own = 22;
            else if (trading > 0 && account.number == trading)
                entry.own = Core::AccountSections::ProfitAndLoss;
            placed.push_back(entry);
        }
        sections = Core::AccountSections::sectionsIn(placed);

        // Each account's depth below the top of the chart; the accounts of a circle of parents
        // (and those below one) all get the deepest level, so none of them is above another.
        constexpr int Circle = 64;
        const int count = int(chart.size());
        // A top account has level 0. The walk up stops at 64 steps, so a circle of parents ends
        // there instead of looping forever.
        std::vector<int> level(size_t(count), 0);
        for (int i = 0; i < count; ++i) {
            int depth = 0;
            for (int at = parentOf(i); at >= 0 && depth < Circle; at = parentOf(at))
                ++depth;
            level[size_t(i)] = depth;
        }
        owner.assign(size_t(count), -1);
        for (int i = 0; i < count; ++i) {
            if (sections[size_t(i)] == 0)
                continue;
            // Accounts of another section on the way up are passed over. With A in section 11, B
            // below it in 12 and C below B in 11, the owner of C is A.
            for (int at = parentOf(i), steps = 0; at >= 0 && steps < Circle;
                 at = parentOf(at), ++steps) {
                // Up a proper chain the level falls at every step. A level that does not fall
                // means a circle, where an owner could end up below itself, so the search stops
                // without one.
                if (level[size_t(at)] >= level[size_t(i)])
                    break;
                if (sections[size_t(at)] == sections[size_t(i)]) {
                    owner[size_t(i)] = at;
                    break;
                }
            }
        }
        downwards.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            downwards[size_t(i)] = i;
        // Sorting by level puts every owner before the accounts it owns. sectionRows() relies on
        // this twice: forwards to pass a mark down the chart, and backwards to add figures up it.
        std::stable_sort(downwards.begin(), downwards.end(),
                         [&level](int a, int b) { return level[size_t(a)] < level[size_t(b)]; });
    }

    // The chart row of the account `i` is placed under, -1 for none.
    int parentOf(int i) const
    {
        const QVariant &parent = chart[size_t(i)].parent;
        // A parent number that is not in the chart counts as no parent, so such an account stands
        // at the top.
        if (isNull(parent))
            return -1;
        const auto found = index.constFind(parent.toDouble());
        return found == index.cend() ? -1 : *found;
    }

    double role(int number) const { return std::max(0.0, roles.value(number)); }
    bool hasAccount(double number) const { return number > 0 && index.contains(number); }

    // The balance engine's depreciation of `account` over the period (mode 2: an instalment
    // account, 1: an accumulated-depreciation account), asked once per build.
    AssetDepreciation depreciation(double account, int mode)
    {
        // The modes keep separate caches, since the same account would give other figures in the
        // other mode.
        QHash<double, AssetDepreciation> &known = mode == 2 ? instalments : accumulatedAccounts;
        const auto found = known.constFind(account);
        if (found != known.cend())
            return *found;
        // The engine takes its modes from its own members and leaves the opening, balance and rate
        // in them. They are set just before the call and copied right after it, before the call
        // for the next account replaces them.
        engine.DeprMode = mode;
        engine.GroupParentMode = 1;
        AssetDepreciation result;
        result.amount = engine.DeprctnAmnt(options.to, options.to, options.from, account);
        result.opening = engine.AssetOpening;
        result.balance = engine.AssetBalance;
        result.rate = engine.DeprRate;
        engine.DeprAmount = result.amount;
        known.insert(account, result);
        return result;
    }

    // The result (debit less credit) of the trading or the profit and loss page, once known.
    std::optional<double> &accountsResult(Page page)
    {
        // Every page other than Trading shares netResult, so this is meant for the two accounts
        // pages only.
        return page == Trading ? tradingResult : netResult;
    }

    // The roles whose account is listed on a page in the place of its own section.
    double tradingAccount() const
    {
        // With revenues and expenses on one page there is no trading page. The 0 returned then
        // switches off each special case for the trading account, as those all test for `> 0`.
        return options.revenuesAndExpenses ? 0 : role(TradingRole);
    }
};

FinalAccounts::FinalAccounts(TDataModule1 &dataModule, TDmAc &engine)
    : m_dataModule(dataModule)
    , m_engine(engine)
{
    for (int page = 0; page < 6; ++page) {
        m_rows[page] = std::make_unique<Platform::Dataset>(&dataModule.connection());
        // One handler serves pages with different columns, so a column is formatted only where
        // findField() finds it.
        m_rows[page]->beforeOpen = [this](Platform::Dataset &rows) {
            for (const char *name :
                 {"DbtTot", "CrdTot", "DbtBal", "CrdBal", "DbBal", "CrBal", "SnfTot", "WTot"})
                if (Platform::Field *field = rows.findField(s(name)))
                    field->setDisplayFormat(s("###,###,##0.00"));
            // The count's unit prices as prices show, in the price decimals (0.245 at three).
            m_dataModule.showMoney(rows, {},
                                   {s("JPrice"), s("LPurPrice"), s("JrdPrice"), s("M_slpr1"),
                                    s("LPurBlPrc"), s("MinPrice"), s("MaxPrice"), s("Msnaeah")});
            // The count's quantities in three decimals, beside its amounts in two.
            for (const char *name : {"BBAL", "LBAL", "SnfBal", "WQnt", "SQnt"})
                if (Platform::Field *field = rows.findField(s(name)))
                    field->setDisplayFormat(s("###,###,##0.000"));
        };
    }
    // Takes the place of the common handler for this page, because its DbtBal column holds the
    // yearly rate and not an amount. The rate shows two to four decimals, such as 0.125.
    m_rows[Depreciation]->beforeOpen = [](Platform::Dataset &rows) {
        for (const char *name : {"DbtTot", "CrdTot", "CrdBal"})
            if (Platform::Field *field = rows.findField(s(name)))
                field->setDisplayFormat(s("###,###,##0.00"));
        if (Platform::Field *field = rows.findField(s("DbtBal")))
            field->setDisplayFormat(s("0.00##"));
    };
}

FinalAccounts::~FinalAccounts()
{
    for (auto &rows : m_rows)
        rows->close();
}

// Changes the parents in the given vector only, not in the database. Just the accounts directly
// below the two groups move, by their stored final balance: one under debtors at -500 goes under
// creditors, and one at 0 stays. Accounts below a moved one follow it, since their place is found
// through their parents.
void FinalAccounts::moveBySign(std::vector<ChartAccount> &chart, double debtors,
                               double creditors)
{
    if (!(debtors > 0) || !(creditors > 0))
        return;
    for (ChartAccount &account : chart) {
        if (isNull(account.parent))
            continue;
        const double parent = account.parent.toDouble();
        const double final = account.final.toDouble();
        if (parent == creditors && final > 0)
            account.parent = debtors;
        else if (parent == debtors && final < 0)
            account.parent = creditors;
    }
}

// Returns the message for the first rule broken, or nothing when the options can be used. The
// build methods call it before any table is written.
std::optional<QString> FinalAccounts::refusal(const Options &options)
{
    if (options.foreign && !(options.rate > 0))
        return s("أدخل سعر العملة أكبر من صفر");
    if (!options.from.isValid() || !options.to.isValid())
        return s("أدخل تاريخ بداية ونهاية الفترة");
    if (options.from > options.to)
        return s("تاريخ البداية بعد تاريخ النهاية");
    if (options.count.mode == CountMode::Dated && !options.count.date.isValid())
        return s("أدخل تاريخ الجرد");
    // Both ends or neither: countRows() reads itemTo as soon as itemFrom is set, so a lone start
    // would dereference an empty optional.
    if (options.count.itemFrom.has_value() != options.count.itemTo.has_value())
        return s("أدخل رقمي الأصناف من وإلى");
    if (options.count.itemFrom && *options.count.itemFrom > *options.count.itemTo)
        return s("رقم الصنف الأول أكبر من الثاني");
    return std::nullopt;
}

QString FinalAccounts::tableName(Page page) const
{
    return scratchTableName(m_dataModule, s(Suffixes[page]));
}

Platform::Dataset &FinalAccounts::rows(Page page)
{
    return *m_rows[page];
}

// Throws a RuleError for options that refusal() turns down. m_options changes only after the page
// is built, so after an exception it still holds the options of the last build that got that far.
FinalAccounts::Result FinalAccounts::build(Page page, const Options &options)
{
    if (const auto refused = refusal(options))
        throw Platform::RuleError(*refused);
    Context context(m_dataModule, m_engine, options);
    const Result result = buildPage(page, context);
    m_options = options;
    store(context, page);
    return result;
}

void FinalAccounts::buildAll(const Options &options)
{
    if (const auto refused = refusal(options))
        throw Platform::RuleError(*refused);
    // One context serves all the pages, so a figure that several need, such as the whole count or
    // an asset's depreciation, is worked out once and is the same on each.
    Context context(m_dataModule, m_engine, options);
    for (int page = 0; page < 6; ++page) {
        if (page == Trading && options.revenuesAndExpenses)
            continue;
        buildPage(Page(page), context);
    }
    m_options = options;
    // Stored once, after the last page, when the context holds the figures of them all.
    store(context, BalanceSheet);
}

FinalAccounts::Result FinalAccounts::buildPage(Page page, Context &context)
{
    switch (page) {
    case Count:
        return buildCount(context);
    case Trading:
    case ProfitLoss:
        return buildAccountsPage(page, context);
    case BalanceSheet:
        return buildSheet(context);
    case Depreciation:
        return buildDepreciation(context);
    case Accumulated:
        return buildAccumulated(context);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Stock count

namespace {

// The count's rows for `count`: every item (of one store) with its quantities and prices and
// the incoming and outgoing lines of documents that are not cancelled, in one statement.
QString countSql(const FinalAccounts::CountOptions &count)
{
    const bool dated = count.mode == FinalAccounts::CountMode::Dated;
    const bool oneStore = count.store > 0;
    // `moves` has one row per item. total() gives 0 where an item has no line of that kind, while
    // min() and max() give null. An item with no lines at all is kept by the LEFT JOIN further
    // down, with nulls for all of these.
    QString lines = s(
        "WITH moves AS (SELECT o.Or_InvNum AS item, "
        "total(CASE WHEN o.Or_Flag = 1 THEN o.Or_qnt END) AS WQnt, "
        "total(CASE WHEN o.Or_Flag = 1 THEN o.Or_total END) AS WTot, "
        "min(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc2 END) AS MinPrice, "
        "max(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc2 END) AS MaxPrice, "
        "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_qnt END) AS SQnt, "
        "max(CASE WHEN o.Or_Flag = 1 ");
    // In a dated count only documents of type 3 compete for the latest incoming price; the
    // quantities still take every incoming line. LastIn is compared as text, so the serials are
    // padded to 15 digits: without the zeros, serial 9 would beat serial 10. The price follows the
    // bar, where countRows() cuts it off.
    if (dated)
        lines += s("AND b.Bl_type = 3 ");
    // The latest incoming line: the document's date, time and serial, then the line's serial.
    lines += s("THEN ifnull(b.Bl_date, '') || ' ' || ifnull(b.Bl_Time, '') "
               "|| printf(' %015d %015d|', b.Bl_SerNo, o.Or_SerNo) || ifnull(o.Or_prc11, '') "
               "END) AS LastIn "
               "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
               "WHERE o.Or_Flag IN (1, 2) AND b.Deleted = 0 ");
    // The bound is the day after the count date and is itself left out, so a document on the count
    // date is included even if its stored date carries a time.
    if (dated)
        lines += s("AND b.Bl_date < :after ");
    if (oneStore)
        lines += s("AND o.Or_InvNo = :store ");
    lines += s("GROUP BY o.Or_InvNum) ");

    // For one store the balances come from INVMAST, and the inner join also limits the count to
    // items that have a row for that store.
    QString items = s("SELECT f.M_NUM, f.M_name, f.M_unit, ");
    items += oneStore ? s("i.INV_BBAL, i.INV_LBAL, ") : s("f.M_BBAL, f.M_LBAL, ");
    items += s("f.M_lprpr, f.M_slpr3, f.M_slpr1, t.Name, f.Msnaeah, m.LastIn, m.WQnt, m.WTot, "
               "m.MinPrice, m.MaxPrice, m.SQnt FROM Finmast f ");
    if (oneStore)
        items += s("JOIN INVMAST i ON i.INV_NUM = f.M_NUM AND i.INV_NO = :store ");
    items += s("LEFT JOIN InvTypes t ON t.Num = f.M_type "
               "LEFT JOIN moves m ON m.item = f.M_NUM WHERE f.M_NUM > 0 ");
    // A chosen type wins over leaving out assets. The ifnull() keeps items without a type: in SQL
    // a null compared with 2 is not true, and they would drop out.
    if (count.itemType)
        items += s("AND f.M_type = :type ");
    else if (count.withoutAssets)
        items += s("AND ifnull(f.M_type, -1) <> 2 ");
    if (count.itemFrom)
        items += s("AND f.M_NUM BETWEEN :itemFrom AND :itemTo ");
    return lines + items + s("ORDER BY f.M_NUM");
}

// The unit price of a count row by the price basis, in the chosen currency.
double countPrice(const FinalAccounts::CountOptions &count, double lastPurchase,
                  double countPriceValue, double lastIncoming, double salePrice, double minPrice,
                  double maxPrice, double inAmount, double inQuantity, bool foreign)
{
    // Each basis gives 0 when its price is missing or not positive, so such an item stays in the
    // count with no value.
    switch (count.priceBasis) {
    case 0:
        // Basis 0 goes by the lower of the last purchase price and the item's count price, taking
        // 0 as not recorded. With 10 and 12 the purchase side wins, with 10 and 8 the count price
        // 8 is returned. When the purchase side wins, the price returned depends on the currency
        // and the count mode.
        if (lastPurchase > 0 && (lastPurchase <= countPriceValue || countPriceValue == 0)) {
            if (foreign)
                return lastIncoming != 0 ? lastIncoming : lastPurchase;
            return count.mode == FinalAccounts::CountMode::Final ? lastPurchase : lastIncoming;
        }
        if (countPriceValue > 0 && (countPriceValue <= lastPurchase || lastPurchase == 0))
            return countPriceValue;
        return 0;
    case 1:
        return countPriceValue > 0 ? countPriceValue : 0;
    case 2:
        if (lastPurchase > 0 || lastIncoming > 0)
            return lastIncoming != 0 ? lastIncoming : lastPurchase;
        return 0;
    case 3:
        return salePrice > 0 ? salePrice : 0;
    case 4:
        return minPrice > 0 ? minPrice : 0;
    case 5:
        return maxPrice > 0 ? maxPrice : 0;
    case 6:
        // The average incoming price: 1000 for 40 units gives 25. The test on the quantity also
        // keeps the division away from zero.
        return inAmount > 0 && inQuantity > 0 ? inAmount / inQuantity : 0;
    default:
        return 0;
    }
}

// Filter 0, like any number not listed, lets every quantity through.
bool passesFilter(int filter, double quantity)
{
    switch (filter) {
    case 1: return quantity != 0;
    case 2: return quantity > 0;
    case 3: return quantity < 0;
    case 4: return quantity == 0;
    default: return true;
    }
}

} // namespace

std::vector<FinalAccounts::CountRow> FinalAccounts::countRows(Context &context,
                                                              const CountOptions &count)
{
    Platform::Statement statement(context.company(), countSql(count));
    Platform::Params params;
    // A parameter is set under the same condition under which countSql() writes its placeholder,
    // so the two must be changed together.
    if (count.mode == CountMode::Dated)
        params.set(s("after"), count.date.addDays(1));
    if (count.store > 0)
        params.set(s("store"), count.store);
    if (count.itemType)
        params.set(s("type"), *count.itemType);
    if (count.itemFrom) {
        params.set(s("itemFrom"), *count.itemFrom);
        params.set(s("itemTo"), *count.itemTo);
    }
    statement.bind(params);
    const double rate = context.rate();
    const bool foreign = context.options.foreign;
    std::vector<CountRow> rows;
    while (statement.next()) {
        CountRow row;
        row.number = statement.value(0);
        row.name = statement.value(1);
        row.unit = statement.value(2);
        row.opening = statement.value(3);
        row.final = statement.value(4);
        row.lastPurchase = statement.value(5);
        row.countPrice = statement.value(6);
        row.salePrice = statement.value(7);
        row.typeName = statement.value(8);
        row.makingCharge = statement.value(9);
        const QString last = statement.value(10).toString();
        // Takes the price after the last bar. A latest line without a price ends at the bar, and
        // lastIncoming then stays null, which counts as 0 in countPrice().
        const qsizetype bar = last.lastIndexOf(QLatin1Char('|'));
        if (bar >= 0 && bar + 1 < last.size())
            row.lastIncoming = last.mid(bar + 1).toDouble();
        row.inQuantity = statement.value(11);
        row.inAmount = statement.value(12);
        row.minPrice = statement.value(13);
        row.maxPrice = statement.value(14);
        row.outQuantity = statement.value(15);

        // Only the dated count uses the moves for its quantity: opening 10, 5 in and 3 out gives
        // 12. Rounding to three decimals removes binary remainders, since 0.1 + 0.2 - 0.3 is not
        // exactly 0 and would pass the filter for quantities other than zero.
        const double in = row.inQuantity.toDouble(), out = row.outQuantity.toDouble();
        switch (count.mode) {
        case CountMode::Final:
            row.quantity = row.final.toDouble();
            break;
        case CountMode::Opening:
            row.quantity = row.opening.toDouble();
            break;
        case CountMode::Dated:
            row.quantity = Platform::roundTo(row.opening.toDouble() + in - out, 3);
            break;
        }
        // The balance filter does not apply to an opening count, which lists every item.
        if (count.mode != CountMode::Opening && !passesFilter(count.balanceFilter, row.quantity))
            continue;
        const double price =
            countPrice(count, row.lastPurchase.toDouble(), row.countPrice.toDouble(),
                       row.lastIncoming.toDouble(), row.salePrice.toDouble(),
                       row.minPrice.toDouble(), row.maxPrice.toDouble(),
                       row.inAmount.toDouble(), in, foreign);
        row.price = price / rate;
        const double charge = row.makingCharge.toDouble() / rate;
        // The making charge is per unit: 4 units at 10 with a charge of 1.5 give 46. A negative
        // quantity is worth 0 rather than a negative amount, so an oversold item does not lower
        // the total of the others.
        row.total = std::max(0.0, Platform::roundTo(row.quantity * row.price
                                                        + charge * row.quantity, 2));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The total of the count without store, item range or balance filter, which is the figure the
// accounts take however narrow the page shown is. The mode, price basis and item type still apply.
// The query runs at most once per build.
double FinalAccounts::storedCountTotal(Context &context)
{
    if (!context.countTotal) {
        CountOptions whole = context.options.count;
        whole.store = 0;
        whole.itemFrom.reset();
        whole.itemTo.reset();
        whole.balanceFilter = 0;
        double total = 0;
        const std::vector<CountRow> rows = countRows(context, whole);
        for (const CountRow &row : rows)
            total += row.total;
        context.countTotal = Platform::roundTo(total, 2);
        context.countEmpty = rows.empty();
    }
    return *context.countTotal;
}

FinalAccounts::Result FinalAccounts::buildCount(Context &context)
{
    const CountOptions &count = context.options.count;
    const std::vector<CountRow> rows = countRows(context, count);
    Result result;
    double total = 0;
    for (const CountRow &row : rows)
        total += row.total;
    result.total = Platform::roundTo(total, 2);
    result.rows = int(rows.size());
    // An item type is not a narrowing here, because storedCountTotal() keeps it as well. When
    // nothing is narrowed the rows just read are the whole count, and their total is kept so that
    // no second query is needed.
    const bool narrowed = count.store > 0 || count.itemFrom || count.balanceFilter != 0;
    if (!narrowed) {
        context.countTotal = result.total;
        context.countEmpty = rows.empty();
    }
    // For a narrowed final count this reads all the items again, so the result holds both the
    // total shown and the one for the accounts.
    if (count.mode == CountMode::Final)
        result.storedCount = storedCountTotal(context);
    writeCount(rows);
    return result;
}

void FinalAccounts::writeCount(const std::vector<CountRow> &rows)
{
    std::vector<QVariantList> lines;
    lines.reserve(rows.size());
    // The values stand in the order of the column names passed to writeTable() below; a new column
    // has to go into both at the same position.
    for (const CountRow &row : rows)
        lines.push_back({row.number, row.name, row.unit, row.opening, row.final,
                         row.lastPurchase, row.countPrice, row.salePrice, row.typeName,
                         row.makingCharge, row.lastIncoming, row.inQuantity, row.inAmount,
                         row.minPrice, row.maxPrice, row.outQuantity, row.quantity, row.price,
                         row.total});
    writeTable(Count,
               "Num3 REAL, Name TEXT(50), Unit TEXT(15), BBAL REAL, LBAL REAL, "
               "LPurPrice REAL, JrdPrice REAL, M_slpr1 REAL, TName TEXT(50), "
               "Msnaeah REAL, LPurBlPrc REAL, WQnt REAL, WTot REAL, MinPrice REAL, "
               "MaxPrice REAL, SQnt REAL, SnfBal DOUBLE, JPrice DOUBLE, "
               "SnfTot DOUBLE, SerNo INTEGER PRIMARY KEY AUTOINCREMENT",
               "Num3, Name, Unit, BBAL, LBAL, LPurPrice, JrdPrice, M_slpr1, "
               "TName, Msnaeah, LPurBlPrc, WQnt, WTot, MinPrice, MaxPrice, SQnt, "
               "SnfBal, JPrice, SnfTot",
               lines);
}

// Replaces the content of the page's temporary table and opens its dataset again. The table is
// created once and emptied on later builds, so `columns` has an effect only the first time on a
// connection. Each entry of `lines` needs one value per name in `insertColumns`.
void FinalAccounts::writeTable(Page page, const char *columns, const char *insertColumns,
                               const std::vector<QVariantList> &lines)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(tableName(page));
    // The dataset is closed while its table is refilled. If a statement throws, openRows() is not
    // reached and the dataset stays closed.
    m_rows[page]->close();
    {
        Platform::TransactionGuard transaction(company);
        company.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + table + s(" (") + s(columns)
                        + s(")"));
        company.execute(s("DELETE FROM ") + table);
        const QString names = s(insertColumns);
        // One mark per name, counted by the commas: "a, b, c" has two commas and gets three marks.
        const QStringList marks(names.count(QLatin1Char(',')) + 1, s("?"));
        const QString insertSql = s("INSERT INTO ") + table + s(" (") + names + s(") VALUES (")
            + marks.join(s(", ")) + s(")");
        for (const QVariantList &values : lines) {
            Platform::Statement insert(company, insertSql);
            for (int i = 0; i < int(values.size()); ++i)
                insert.bindAt(i + 1, values[i]);
            insert.execute();
        }
        transaction.commit();
    }
    // Told after the commit and before the dataset opens, as the table may have just come into
    // being.
    company.schemaChanged();
    openRows(page);
}

// ---------------------------------------------------------------------------------------------
// Accounts pages

struct FinalAccounts::SectionTotal
{
    double debit = 0, credit = 0;   // the debit balances and the credit balances
};

// Lists the accounts of the given sections and sums each section. `special` is asked once for
// every listed account and may give a figure that replaces the journal's. The marks are then
// passed down the chart, the totals taken, the figures added up the chart, and the rows made last.
// `totals` is filled from all listed accounts, including those whose row is left out as zero.
std::vector<FinalAccounts::AccountRow>
FinalAccounts::sectionRows(Context &context, const QList<int> &sections, const Special &special,
                           QHash<int, SectionTotal> &totals)
{
    context.readChart();
    const size_t count = context.chart.size();
    // By chart row: whether the account is listed here; whether it stands for itself and the
    // accounts below it (a special figure in the place of its journal figures); whether a
    // listed account of its section is below it; whether one that stands for it is above it.
    std::vector<char> listed(count, 0), stands(count, 0), hasBelow(count, 0), covered(count, 0);
    // What its row shows: journal figures (local currency) and special figures (the currency
    // shown), its own and those of the accounts below it in its section.
    std::vector<AccountFigures> journal(count);
    std::vector<double> shownPart(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!sections.contains(context.sections[i]))
            continue;
        listed[i] = 1;
        if (const std::optional<double> figure = special(int(i))) {
            stands[i] = 1;
            // A special figure is already in the currency shown, so it is kept apart from the
            // journal figures, which shown() still has to convert.
            shownPart[i] = Platform::roundTo(*figure, context.decimals());
        } else {
            journal[i] = context.own[i];
        }
    }
    // An account below one that stands for it is counted by that one; every other listed
    // account adds its own figures to the totals once.
    for (int i : context.downwards) {
        const int above = context.owner[size_t(i)];
        if (!listed[size_t(i)] || above < 0)
            continue;
        hasBelow[size_t(above)] = 1;
        // The mark reaches down every level, because `downwards` handles an owner before what it
        // owns. With a special figure on a group, neither its children nor theirs add to the
        // totals again.
        covered[size_t(i)] = stands[size_t(above)] || covered[size_t(above)];
    }
    for (size_t i = 0; i < count; ++i) {
        if (!listed[i] || covered[i])
            continue;
        // Takes the account's own figure, not the sum with those below it, so a group and its
        // children each add their part once. Each part is rounded before it is added.
        const double part = stands[i] ? shownPart[i] : context.shown(context.own[i].final);
        SectionTotal &total = totals[context.sections[i]];
        // Debit and credit are both kept as positive sums: a part of -300 adds 300 to the credit
        // side.
        if (part >= 0)
            total.debit += part;
        else
            total.credit -= part;
    }
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        it->debit = Platform::roundTo(it->debit, context.decimals());
        it->credit = Platform::roundTo(it->credit, context.decimals());
    }
    // Each row shows its figures with those of the accounts below it of its section, from the
    // bottom of the chart up.
    for (auto it = context.downwards.crbegin(); it != context.downwards.crend(); ++it) {
        const size_t i = size_t(*it);
        const int above = context.owner[i];
        // An account that stands for those below it takes nothing from them, as its figure already
        // includes them.
        if (!listed[i] || above < 0 || stands[size_t(above)])
            continue;
        journal[size_t(above)] += journal[i];
        shownPart[size_t(above)] += shownPart[i];
    }

    std::vector<AccountRow> rows;
    for (size_t i = 0; i < count; ++i) {
        if (!listed[i])
            continue;
        AccountRow row;
        row.index = int(i);
        row.name = context.chart[i].name;
        row.section = context.sections[i];
        // A group's row shows more than it adds: with 100 of its own and 50 below, it shows 150
        // but adds 100. It is therefore marked as not counted, unless its figure is a special one.
        row.counted = !covered[i] && (stands[i] || !hasBelow[i]);
        // At a rate of 3.75, journal figures of 375 and a special figure of 20 below the same
        // group give 100 + 20 = 120.
        row.balance = Platform::roundTo(context.shown(journal[i].final) + shownPart[i],
                                        context.decimals());
        // The totals are complete by now, so leaving out a row does not change them. A group whose
        // children cancel out is dropped too, while the children keep their rows.
        if (context.options.excludeZero && row.balance == 0)
            continue;
        row.debitTotal = context.shown(journal[i].debit);
        row.creditTotal = context.shown(journal[i].credit);
        // A balance of 0 goes to the debit side. The other side stays null, not 0.
        if (row.balance >= 0)
            row.debitBalance = row.balance;
        else
            row.creditBalance = -row.balance;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FinalAccounts::AccountRow> FinalAccounts::accountRows(Page page, Context &context,
                                                                  Result &result)
{
    context.readChart();
    // The trading page has its own section; the other page reads the combined section or profit
    // and loss, depending on the option.
    const int section = page == Trading ? Core::AccountSections::Trading
        : context.options.revenuesAndExpenses ? Core::AccountSections::RevenuesAndExpenses
                                              : Core::AccountSections::ProfitAndLoss;
    const double trading = context.tradingAccount();
    const double closing = context.role(ClosingStock);
    const double instalments = context.role(InstalmentsRole);

    // The accounts whose balance is a figure the final accounts work out.
    auto special = [&](int i) -> std::optional<double> {
        const ChartAccount &account = context.chart[size_t(i)];
        // Checked first, so an account of kind 2 shows its own depreciation even if it is also one
        // of the fixed accounts below.
        if (account.kind == 2)
            return context.shown(context.depreciation(account.number, 2).amount);
        // Runs the trading page's rows if they are not known yet. The result is debit less credit,
        // so a gross profit arrives as a negative, credit balance.
        if (trading > 0 && account.number == trading)
            return accountsResult(Trading, context);
        // The group account takes the total of the whole depreciation page. Instalment accounts
        // below it in the same section are then covered by it and not counted twice.
        if (page == ProfitLoss && instalments > 0 && account.number == instalments)
            return pageFigure(context.depreciationTotal, &FinalAccounts::depreciationRows,
                              context);
        // Closing stock is a credit here, hence the minus; the balance sheet shows the same total
        // as a debit under its own fixed account.
        if (closing > 0 && account.number == closing)
            return -storedCountTotal(context);
        return std::nullopt;
    };
    QHash<int, SectionTotal> totals;
    std::vector<AccountRow> rows = sectionRows(context, {section}, special, totals);
    for (AccountRow &row : rows)
        if (trading > 0 && context.chart[size_t(row.index)].number == trading)
            row.name = row.balance < 0 ? s("مجمل ربح") : s("مجمل خسارة");
    result.debit = totals.value(section).debit;
    result.credit = totals.value(section).credit;
    // Credits of 1000 against debits of 700 give a profit of 300. Equal sides leave the profit
    // untouched and set the loss to 0.
    const double difference = Platform::roundTo(result.credit - result.debit, context.decimals());
    if (difference > 0)
        result.profit = difference;
    else
        result.loss = -difference;
    result.rows = int(rows.size());
    return rows;
}

// Debit less credit, so a profit is negative. The rows are thrown away here and only the result is
// kept; nothing is written to the page's table.
double FinalAccounts::accountsResult(Page page, Context &context)
{
    std::optional<double> &known = context.accountsResult(page);
    if (!known) {
        Result result;
        accountRows(page, context, result);
        known = result.debit - result.credit;
    }
    return *known;
}

// Works out a figure by running the rows of the page it belongs to. `rows` must be the method that
// sets this very `figure` in the context, since the value is read from there afterwards.
double FinalAccounts::pageFigure(std::optional<double> &figure, PageRows rows,
                                 Context &context)
{
    if (!figure) {
        Result result;
        (this->*rows)(context, result);
    }
    return *figure;
}

FinalAccounts::Result FinalAccounts::buildAccountsPage(Page page, Context &context)
{
    Result result;
    const std::vector<AccountRow> rows = accountRows(page, context, result);
    // Kept for the pages that follow and for store(), which would otherwise not know this page's
    // result.
    context.accountsResult(page) = result.debit - result.credit;
    // The fixed account the page's result goes to: unset, or not in the chart.
    struct ResultAccount
    {
        int role;
        const char *unset, *unread;
    };
    const ResultAccount account = page == Trading
        ? ResultAccount{TradingRole, "رقم ح/المتاجرة غير مسجل",
                        "خطأ قراءة ح/ المتاجرة من ملف الحسابات"}
        : ResultAccount{ProfitLossRole, "ح/ارباح وخسائر/الإيرادات والمصروفات غير مسجل",
                        "خطأ قراءة : ح/ارباح وخسائر/الإيرادات والمصروفات غير مسجل"};
    // A missing fixed account does not stop the page: the rows are written all the same, and the
    // note says whether the account is unset or not found in the chart, with its place on a line
    // of its own.
    const double number = context.role(account.role);
    if (!(number > 0))
        result.note = s(account.unset);
    else if (!context.hasAccount(number))
        result.note = s(account.unread);
    if (!result.note.isEmpty())
        result.note += QLatin1Char('\n') + Core::FixedAccountPlace(context.company(), account.role);
    writeAccounts(page, context.chart, rows);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Depreciation

std::vector<FinalAccounts::AccountRow> FinalAccounts::depreciationRows(Context &context,
                                                                       Result &result)
{
    context.readChart();
    std::vector<AccountRow> rows;
    double total = 0;
    for (int i = 0; i < int(context.chart.size()); ++i) {
        const ChartAccount &account = context.chart[size_t(i)];
        if (account.kind != 2)
            continue;
        const AssetDepreciation figures = context.depreciation(account.number, 2);
        const double amount = context.shown(figures.amount);
        const double opening = context.shown(figures.opening);
        const double end = context.shown(figures.balance);
        // Added before the zero rows are left out, though such a row has an amount of 0 and would
        // change nothing.
        total += amount;
        AccountRow row;
        row.index = i;
        row.name = account.name;
        // The shared columns are used in this page's own way: the period's amount in the debit
        // total, the yearly rate in the debit balance, the opening in the credit balance and the
        // end balance in the credit total. The constructor's formats and exportSql() depend on
        // this placing.
        row.debitTotal = amount;
        row.debitBalance = figures.rate;
        row.creditBalance = opening;
        row.creditTotal = end;
        if (context.options.excludeZero && amount == 0 && opening == 0 && end == 0)
            continue;
        result.depreciation += amount;
        result.opening += opening;
        result.end += end;
        rows.push_back(std::move(row));
    }
    // This is the figure pageFigure() reads for the profit and loss page, so it must be set on
    // every path through this method, including a chart without instalment accounts.
    context.depreciationTotal = Platform::roundTo(total, context.decimals());
    result.rows = int(rows.size());
    return rows;
}

FinalAccounts::Result FinalAccounts::buildDepreciation(Context &context)
{
    Result result;
    const std::vector<AccountRow> rows = depreciationRows(context, result);
    writeAccounts(Depreciation, context.chart, rows);
    return result;
}

// Lists the accounts of kind 1 with their cost, earlier depreciation, that of the period and the
// book value. Sets accumulatedAmount, from which the balance sheet takes its accumulated
// depreciation.
std::vector<FinalAccounts::AccountRow> FinalAccounts::accumulatedRows(Context &context,
                                                                      Result &result)
{
    context.readChart();
    const double general = context.role(AccumulatedRole);
    std::vector<AccountRow> rows;
    double period = 0, accumulated = 0;
    for (int i = 0; i < int(context.chart.size()); ++i) {
        const ChartAccount &account = context.chart[size_t(i)];
        if (account.kind != 1)
            continue;
        // With the fixed account set, only accounts directly below it are listed; without it,
        // every account of kind 1 is.
        if (general > 0 && (isNull(account.parent) || account.parent.toDouble() != general))
            continue;
        const AssetDepreciation figures = context.depreciation(account.number, 1);
        const double amount = context.shown(figures.amount);
        const double cost = context.shown(figures.balance);
        // These accounts carry credit balances, which are negative, so the sign is turned to show
        // a positive amount. In a foreign currency the stored opening balance is converted; in
        // local currency the stored final balance is used as it is.
        const double before = context.options.foreign
            ? -Platform::roundTo(account.opening.toDouble() / context.rate(), context.decimals())
            : -account.final.toDouble();
        // A cost of 10000 with 1500 for the period and 6000 before leaves 2500. Had 9000 been
        // written off before, the result would be -500 and the book value shows 0.
        const double book = std::max(0.0, Platform::roundTo(cost - (amount + before),
                                                             context.decimals()));
        period += amount;
        accumulated += before;
        AccountRow row;
        row.index = i;
        row.name = account.name;
        // This page too fills the shared columns its own way, and saveAccumulated() later reads
        // the credit balance (the period) and the debit total (before it) back from the table.
        row.creditBalance = amount;
        row.rate = figures.rate;
        row.debitBalance = cost;
        row.debitTotal = before;
        row.creditTotal = book;
        if (context.options.excludeZero && amount == 0 && cost == 0 && before == 0 && book == 0)
            continue;
        result.cost += cost;
        result.depreciation += amount;
        result.accumulated += before;
        result.bookValue += book;
        rows.push_back(std::move(row));
    }
    context.accumulatedAmount = Platform::roundTo(period + accumulated, context.decimals());
    result.rows = int(rows.size());
    return rows;
}

FinalAccounts::Result FinalAccounts::buildAccumulated(Context &context)
{
    Result result;
    const std::vector<AccountRow> rows = accumulatedRows(context, result);
    // Asks only whether Accnts has a row for the role, not whether an account is entered in it.
    // store() uses the same test for this figure.
    if (!context.roleRows.contains(AccumulatedRole))
        result.note = s("رقم ح/مجمعات الاهلاك غير مسجل") + QLatin1Char('\n')
            + Core::FixedAccountPlace(context.company(), AccumulatedRole);
    writeAccounts(Accumulated, context.chart, rows);
    return result;
}

// `chart` must be the one the rows were built from, since each row holds only an index into it.
void FinalAccounts::writeAccounts(Page page, const std::vector<ChartAccount> &chart,
                                  const std::vector<AccountRow> &rows)
{
    std::vector<QVariantList> lines;
    lines.reserve(rows.size());
    for (const AccountRow &row : rows) {
        const ChartAccount &account = chart[size_t(row.index)];
        // MS_DBBAL takes the yearly rate on the accumulated page and the stored debit elsewhere.
        // The columns of the table that are not in the insert list stay null.
        lines.push_back({account.number, row.name, account.parent, account.linked,
                         account.opening, account.final,
                         isNull(row.rate) ? account.debit : row.rate, account.credit,
                         account.kind, account.appropriation, account.appropriation2,
                         row.debitTotal, row.creditTotal, row.debitBalance, row.creditBalance,
                         row.counted ? 1 : 0});
    }
    writeTable(page,
               "MS_NUM REAL, MS_DESC TEXT(60), MS_FLW REAL, MS_BLNG REAL, "
               "MS_Bbal REAL, MS_Lbal REAL, MS_DBBAL REAL, MS_CRBAL REAL, "
               "MS_PRICE INTEGER, MS_DBAMNT REAL, MS_DBAMNT2 REAL, DbtTot DOUBLE, "
               "CrdTot DOUBLE, DbtBal DOUBLE, CrdBal DOUBLE, BDbBal DOUBLE, "
               "BCrBal DOUBLE, PCent DOUBLE, FarikAm DOUBLE, InTotal INTEGER, "
               "SerNo INTEGER PRIMARY KEY AUTOINCREMENT",
               "MS_NUM, MS_DESC, MS_FLW, MS_BLNG, MS_Bbal, MS_Lbal, MS_DBBAL, "
               "MS_CRBAL, MS_PRICE, MS_DBAMNT, MS_DBAMNT2, DbtTot, CrdTot, DbtBal, "
               "CrdBal, InTotal",
               lines);
}

// ---------------------------------------------------------------------------------------------
// Balance sheet

FinalAccounts::Result FinalAccounts::buildSheet(Context &context)
{
    context.readChart();
    const Options &options = context.options;
    const double profitLoss = context.role(ProfitLossRole);
    const double stock = context.role(StockCount);
    const double accumulated = context.role(AccumulatedRole);

    // Three accounts show worked-out figures instead of journal ones. Stock is a debit and
    // accumulated depreciation a credit. The net result comes as debit less credit, so a profit of
    // 300 arrives as -300 and shows as 300 among the liabilities, whose sign is turned below.
    auto special = [&](int i) -> std::optional<double> {
        const double number = context.chart[size_t(i)].number;
        if (stock > 0 && number == stock)
            return storedCountTotal(context);
        if (accumulated > 0 && number == accumulated)
            return -pageFigure(context.accumulatedAmount, &FinalAccounts::accumulatedRows,
                               context);
        if (profitLoss > 0 && number == profitLoss)
            return accountsResult(ProfitLoss, context);
        return std::nullopt;
    };
    QHash<int, SectionTotal> totals;
    const std::vector<AccountRow> accounts =
        sectionRows(context, {11, 12, 21, 22}, special, totals);

    struct Side
    {
        QVariant number, name, amount, kind;
    };
    struct Line
    {
        Side left, right;
    };
    const QHash<int, std::pair<const char *, const char *>> titles = {
        {11, {"الاصـــول الثــابتــــة", "مجموع الاصــول الثــابتـــة"}},
        {12, {"الاصـــول المتـداولــة", "مجموع الاصــول المتـداولــة"}},
        {21, {"الخصــــوم الثــابتــــة", "مجمــوع الخصــوم الثــابتــة"}},
        {22, {"الخصـــوم المتـداولــة", "مجمــوع الخصــوم المتــداولــة"}}};
    // The lines of one section: its header, its accounts and its total; returns the total.
    auto section = [&](int number, int sign, std::vector<Side> &sides) {
        // The kind marks the line: 11 for a section's header, 110 for its total, null for an
        // account. The grand totals carry 100 and 200.
        sides.push_back({QVariant(), s(titles[number].first), QVariant(), number});
        for (const AccountRow &row : accounts)
            if (row.section == number)
                sides.push_back({context.chart[size_t(row.index)].number, row.name,
                                 sign * row.balance, QVariant()});
        // The sum comes from the section totals and not from the rows above it, because a group's
        // row already includes the accounts below it and adding the rows would count those twice.
        const SectionTotal total = totals.value(number);
        const double sum = Platform::roundTo(sign * (total.debit - total.credit),
                                             context.decimals());
        sides.push_back({QVariant(), s(titles[number].second), sum, number * 10});
        return sum;
    };
    std::vector<Side> assets, liabilities;
    Result result;
    result.assets = section(11, 1, assets) + section(12, 1, assets);
    result.liabilities = section(21, -1, liabilities) + section(22, -1, liabilities);
    result.assets = Platform::roundTo(result.assets, context.decimals());
    result.liabilities = Platform::roundTo(result.liabilities, context.decimals());
    const Side totalAssets{QVariant(), s("مجمـــوع الاصـــــــول "), result.assets, 100};
    const Side totalLiabilities{QVariant(), s("مجمــــوع الخصـــوم "), result.liabilities, 200};

    std::vector<Line> lines;
    // In one column the liabilities follow the assets in the left half and the right half stays
    // empty.
    if (options.oneColumn) {
        for (const Side &side : assets)
            lines.push_back({side, {}});
        lines.push_back({totalAssets, {}});
        for (const Side &side : liabilities)
            lines.push_back({side, {}});
        lines.push_back({totalLiabilities, {}});
    } else {
        // Side by side, the shorter side is filled up with empty cells, so that both grand totals
        // stand on the same last line.
        const size_t height = std::max(assets.size(), liabilities.size());
        for (size_t i = 0; i < height; ++i)
            lines.push_back({i < assets.size() ? assets[i] : Side{},
                             i < liabilities.size() ? liabilities[i] : Side{}});
        lines.push_back({totalAssets, totalLiabilities});
    }

    std::vector<QVariantList> values;
    values.reserve(lines.size());
    for (const Line &line : lines)
        values.push_back({line.left.number, line.left.name, line.left.amount, line.left.kind,
                          line.right.number, line.right.name, line.right.amount,
                          line.right.kind});
    writeTable(BalanceSheet,
               "MsNum REAL, name1 TEXT(50), DbBal REAL, Flag1 INTEGER, "
               "MsNum2 REAL, name2 TEXT(50), CrBal REAL, Flag2 INTEGER, "
               "SerNo INTEGER PRIMARY KEY AUTOINCREMENT",
               "MsNum, name1, DbBal, Flag1, MsNum2, name2, CrBal, Flag2", values);
    result.rows = int(lines.size());
    return result;
}

// ---------------------------------------------------------------------------------------------
// Storing and user actions

void FinalAccounts::store(Context &context, Page page)
{
    Q_UNUSED(page);
    struct Amount
    {
        int role;
        double value;
    };
    std::vector<Amount> amounts;
    const Options &options = context.options;
    // Which figures are stored depends on what the context has worked out, not on the page. The
    // roles are read here because a build of the count alone never reads the chart.
    context.readRoles();
    // Only a count of the final balances that found at least one item is stored; it goes to both
    // stock accounts. An opening or dated count leaves their figures alone.
    if (context.countTotal && !context.countEmpty && options.count.mode == CountMode::Final)
        for (int role : {ClosingStock, StockCount})
            if (context.role(role) > 0)
                amounts.push_back({role, *context.countTotal});
    if (context.tradingResult && context.hasAccount(context.role(TradingRole)))
        amounts.push_back({TradingRole, *context.tradingResult});
    if (context.depreciationTotal && context.hasAccount(context.role(InstalmentsRole)))
        amounts.push_back({InstalmentsRole, *context.depreciationTotal});
    if (context.netResult && context.role(ProfitLossRole) > 0)
        amounts.push_back({ProfitLossRole, *context.netResult});
    if (context.accumulatedAmount && context.roleRows.contains(AccumulatedRole))
        amounts.push_back({AccumulatedRole, *context.accumulatedAmount});
    if (amounts.empty())
        return;
    Platform::Connection &company = m_dataModule.connection();
    // Accnts holds the two currencies side by side: the foreign figure in crbal, the local one in
    // dbbal. A build writes one and leaves the other.
    const QString column = options.foreign ? s("crbal") : s("dbbal");
    // All the figures go in one transaction, so the fixed accounts are not left with some from
    // this build and some from an earlier one.
    Platform::TransactionGuard transaction(company);
    for (const Amount &amount : amounts)
        company.execute(s("UPDATE Accnts SET ") + column + s(" = :value WHERE no = :role"),
                        {{s("value"), Platform::roundTo(amount.value, context.decimals())},
                         {s("role"), amount.role}});
    transaction.commit();
    // The update went past the dataset, so an open one is read again to show the new figures.
    if (m_dataModule.Accnts.isActive())
        m_dataModule.Accnts.requery();
}

bool FinalAccounts::transferToClosingStock(double total, bool foreign)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString column = foreign ? s("crbal") : s("dbbal");
    Platform::TransactionGuard transaction(company);
    // 12 and 13 are the ClosingStock and StockCount roles. Rows without an account are skipped; if
    // neither has one, nothing is written and the method returns false.
    const int written = company.execute(
        s("UPDATE Accnts SET ") + column
            + s(" = :total WHERE no IN (12, 13) AND ifnull(acno, 0) > 0"),
        {{s("total"), total}});
    transaction.commit();
    if (m_dataModule.Accnts.isActive())
        m_dataModule.Accnts.requery();
    return written > 0;
}

// Writes the count's total as the opening balance of the opening stock account. It asks for the
// right to edit accounts and the right to change opening balances before anything is read. Returns
// false, with nothing changed, when the account is unset or not in Facmast.
bool FinalAccounts::transferToOpeningStock(double total, bool foreign)
{
    Core::RequireDocAction(AccountsRights, Core::DocAction::Edit);
    if (!m_dataModule.CanRebalAccounts)
        throw Platform::RuleError(s("ليس لديك صلاحية تعديل الرصيد الافتتاحي للحسابات"));
    Platform::Connection &company = m_dataModule.connection();
    const double account = std::trunc(
        company.scalar(s("SELECT ifnull(acno, 0) FROM Accnts WHERE no = 6")).toDouble());
    if (!(account > 0))
        return false;
    Platform::Dataset &facmast = m_dataModule.facmast;
    Core::DatasetTransaction transaction(company, {&facmast});
    if (!facmast.isActive())
        facmast.open();
    if (!facmast.locate(s("MS_NUM"), account))
        return false;
    facmast.edit();
    facmast.field(foreign ? s("MS_BBAL2") : s("MS_BBAL")).setValue(Platform::roundTo(total, 2));
    facmast.post();
    // Done before the commit, so the new opening balance and the balances that follow from it are
    // saved together or not at all.
    Core::RecalcAccountBalance();
    transaction.commit();
    return true;
}

// Returns the message for the user in every case, success included. An empty count is turned away
// first, as it would overwrite the stored figure with 0.
QString FinalAccounts::moveToClosingStock(const Result &count, bool foreign)
{
    if (count.rows == 0)
        return s("لا توجد أصناف في الجرد لنقل رصيدها");
    if (!transferToClosingStock(count.total, foreign))
        return s("رقم ح/بضاعة آخر المدة غير مسجل") + QLatin1Char('\n')
            + Core::FixedAccountPlace(m_dataModule.connection(), ClosingStock);
    return s("تم نقل الرصيد إلى ح/بضاعة آخر المدة");
}

QString FinalAccounts::moveToOpeningStock(const Result &count, bool foreign)
{
    if (count.rows == 0)
        return s("لا توجد أصناف في الجرد لنقل رصيدها");
    Platform::Connection &company = m_dataModule.connection();
    // Tells the two failures apart: if an account number is entered, the transfer can only have
    // failed to find it in the chart, and the message adds that.
    const bool set =
        company.scalar(s("SELECT ifnull(acno, 0) FROM Accnts WHERE no = 6")).toDouble() >= 1;
    if (!transferToOpeningStock(count.total, foreign))
        return s("رقم ح/بضاعة اول المدة غير مسجل") + (set ? s(" في ملف الحسابات") : QString())
            + QLatin1Char('\n') + Core::FixedAccountPlace(company, OpeningStock);
    return s("تم نقل الرصيد إلى ح/بضاعة اول المدة  ");
}

// Saves the opening balance and count price of one item from the count page. Returns false when
// the item no longer exists.
bool FinalAccounts::saveItem(double item, const QVariant &opening, const QVariant &countPrice)
{
    Core::RequireDocAction(ItemsRights, Core::DocAction::Edit);
    Platform::Dataset &finmast = m_dataModule.finmast;
    Core::DatasetTransaction transaction(m_dataModule.connection(), {&finmast});
    if (!finmast.isActive())
        finmast.open();
    if (!finmast.locate(s("M_NUM"), item))
        return false;
    // The extra right is needed only if the opening balance really changes, so a user without it
    // can still save a count price. The test comes before edit(), so a refusal leaves the record
    // untouched.
    if (!m_dataModule.CanRebalItems && finmast.field(s("M_BBAL")).asFloat() != opening.toDouble())
        throw Platform::RuleError(s("ليس لديك صلاحية تعديل الرصيد الافتتاحي للأصناف"));
    finmast.edit();
    finmast.field(s("M_BBAL")).setValue(opening);
    finmast.field(s("M_slpr3")).setValue(countPrice);
    finmast.post();
    // The item balances are worked out again inside the same transaction, as they depend on the
    // opening balance just written.
    Core::RecalcItemBalance();
    transaction.commit();
    return true;
}

int FinalAccounts::saveAccumulated(bool foreign)
{
    Core::RequireDocAction(AccountsRights, Core::DocAction::Edit);
    Platform::Connection &company = m_dataModule.connection();
    const QString table = tableName(Accumulated);
    // The figures come from the table of the last accumulated page built, not from a new
    // calculation; without such a table nothing is saved.
    if (!company.hasTable(table))
        return 0;
    const QString column = foreign ? s("MS_DEPTOT2") : s("MS_DEPTOT");
    Platform::TransactionGuard transaction(company);
    // Stores the earlier and the period's depreciation as one credit: 6000 and 1500 become -7500.
    // The outer WHERE matters, because without it the subquery would give null for accounts not on
    // the page and wipe their stored value.
    const int written = company.execute(
        s("UPDATE Facmast SET ") + column + s(" = (SELECT -(ifnull(a.DbtTot, 0) + "
                                             "ifnull(a.CrdBal, 0)) FROM ")
            + Platform::quoteName(table) + s(" a WHERE a.MS_NUM = Facmast.MS_NUM) "
                                             "WHERE MS_NUM IN (SELECT MS_NUM FROM ")
            + Platform::quoteName(table) + s(")"));
    transaction.commit();
    if (m_dataModule.facmast.isActive())
        m_dataModule.facmast.requery();
    return written;
}

void FinalAccounts::openRows(Page page)
{
    Platform::Dataset &dataset = *m_rows[page];
    dataset.setTableName(tableName(page));
    // Ordering by SerNo brings the rows back in the order in which they were inserted.
    dataset.setIndexFieldNames(s("SerNo"));
    dataset.open();
}

// Each query reads the page's temporary table, so the page must have been built before the export
// runs. The headings differ between pages that share column names, because those columns hold
// different figures.
QString FinalAccounts::exportSql(Page page) const
{
    const QString table = Platform::quoteName(tableName(page));
    switch (page) {
    case Count:
        return s("SELECT CAST(Num3 AS INTEGER) AS 'رقم الصنف', Name AS 'اسم الصنف', "
                 "Unit AS 'الوحدة', BBAL AS 'رصيد بدء', LBAL AS 'الرصيد', JPrice AS 'سعر الجرد', "
                 "SnfTot AS 'مجموع الصنف', WQnt AS 'كمية وارد', SQnt AS 'كمية صادر', "
                 "LPurPrice AS 'آخر سعر شراء', JrdPrice AS 'سعر جرد الصنف' FROM ")
            + table + s(" ORDER BY SerNo");
    case Trading:
    case ProfitLoss:
        return s("SELECT ms_num AS 'رقم الحساب', ms_desc AS 'اسم الحساب', "
                 "DbtTot AS 'مجموع مدين', CrdTot AS 'مجموع دائن', DbtBal AS 'رصيد مدين', "
                 "CrdBal AS 'رصيد دائن' FROM ")
            + table + s(" ORDER BY SerNo");
    case BalanceSheet:
        // One number is given per line: the left account's, or the right one's where the left has
        // none.
        return s("SELECT ifnull(MsNum, MsNum2) AS msnum, name1, DbBal, name2, CrBal FROM ")
            + table + s(" ORDER BY SerNo");
    case Depreciation:
        return s("SELECT ms_num AS 'رقم الحساب', ms_desc AS 'اسم الحساب', "
                 "DbtBal AS 'الإهلاك السنوي', CrdBal AS 'الرصيد الافتتاحي', "
                 "CrdTot AS 'رصيد نهاية الفترة', DbtTot AS 'مبلغ الإهلاك عن الفترة' FROM ")
            + table + s(" ORDER BY SerNo");
    case Accumulated:
        return s("SELECT ms_num AS 'رقم الحساب', ms_desc AS 'اسم الحساب', "
                 "DbtBal AS 'التكلفة التاريخية', MS_DBBAL AS 'الإهلاك', "
                 "CrdBal AS 'إهلاك الفترة', DbtTot AS 'مجمع الإهلاك', "
                 "CrdTot AS 'القيمة الدفترية' FROM ")
            + table + s(" ORDER BY SerNo");
    }
    return QString();
}

} // namespace Reports
