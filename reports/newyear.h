#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Platform {
class Connection;
}

namespace Reports {

// Filling a new fiscal year's company from the last year's one. Each fiscal year is a company
// of its own file: the transfers copy master files, open documents, balances, settings and
// personnel files from the source (old) file into the destination (new) file.
//
// A transfer runs on a connection of its own to the destination, with the source attached
// read-only, in one transaction: it is all done or not at all, and running it again gives the
// same destination. The source is never written. Rows are copied by column name; a source
// column the destination lacks is named in the result. A transfer that writes balances ends by
// re-balancing the destination's accounts and items from its own entries and lines.
//
// The window asks first: checkSides (refusals and the fiscal-year question), refusal (a
// transfer that would harm the destination), tablesToEmpty (what it deletes, to be confirmed)
// and makes a verified backup of the destination (backupDestination) before the first one.
namespace NewYear {

// One company of the transfer.
struct Company
{
    QString code;
    QString name;
    QString file;   // the company's database file
};

enum class Transfer {
    Accounts,          // the chart of accounts
    Items,             // items, stores and item-per-store rows
    Documents,         // open purchase-side bills and due cheques
    AccountBalances,   // opening balances of the accounts from the old year
    ItemBalances,      // opening quantities of the items from the old year
    SalesPercents,     // customers' sales percent
    Depreciation,      // accumulated depreciation as opening balance
    Currencies,        // CurTypes, and the rates (CurPrice) of the days the new year lacks
    ItemTypes,         // InvTypes
    UnitTypes,         // UnitsTypes
    FixedAccounts,     // Accnts and the per-currency fixed accounts
    Counters,          // document numbering and options
    Options,           // GroupOptions (the new year's dates and name kept)
    Manufacturing,     // MakerMast, MakerDetail
    SalePrices,        // SalePrice
    ClosingStock,      // old closing stock as the new opening stock
    ProfitAndLoss,     // old year's result into the profit-and-loss account
    Personnel,         // personnel and payroll files; the rates with the payroll constants
};

// The options of the pages; the defaults are the pages' initial state.
struct Options
{
    // Accounts.
    bool replaceAccounts = true;   // false: keep the destination's, add the missing ones
    enum class AccountBalancesMode { Zero, FinalAsOpening, AsTheyAre };
    AccountBalancesMode accountBalances = AccountBalancesMode::Zero;
    bool zeroTrading = true;         // section 1 in the final accounts (Core::AccountSections)
    bool zeroProfitAndLoss = true;   // sections 2 and 3
    bool zeroExpenses = true;        // Ms_Classif 4
    bool zeroTradingClass = true;    // Ms_Classif 8
    // Items.
    bool replaceItems = true;
    enum class ItemBalancesMode { Zero, FinalAsOpening, AsTheyAre };
    ItemBalancesMode itemBalances = ItemBalancesMode::Zero;
    // Open documents and cheques.
    bool purchaseBills = false;          // type 3
    bool purchaseReturns = false;        // type 4
    bool assetPurchases = false;         // type 13
    bool expenseBills = false;           // type 50
    bool chequesReceived = false;        // vouchers 57, 65, 67
    bool chequesPaid = false;            // vouchers 58, 66, 68
    // Account and item balances: the old final balances (true) or the old opening ones.
    bool accountFinalBalances = true;
    // By the section an account has in the final accounts (Core::AccountSections).
    bool skipTrading = true;             // section 1
    bool skipProfitAndLoss = true;       // section 2
    bool skipRevenuesExpenses = true;    // section 3
    bool itemFinalBalances = true;
    // Personnel.
    bool payrollConstants = true;
    bool employees = true;
    bool leave = true;
    bool attendance = true;
    bool salaries = true;
    bool permissionsAndPenalties = true;
    bool endOfService = true;
};

// A destination table a transfer empties, with the rows it holds now.
struct Emptying
{
    QString table;
    qint64 rows = 0;
};

// An opening balance of the destination that has no place in a new year: that of a trading,
// profit-and-loss or revenue-and-expense account (by the section it has in the final accounts),
// other than the opening stock and the account the old year's result is carried to.
struct MisplacedOpening
{
    double account = 0;
    QString name;
    double amount = 0;   // debit above 0
};

// The destination's opening balances (MS_BBAL of the accounts without sub-accounts, in the
// local currency), as its opening trial balance sums them, and what explains a difference.
struct Openings
{
    double debit = 0;
    double credit = 0;
    // The old year's result (what its final accounts kept with fixed role 9) is the opening
    // balance of its account in the destination; that account's number.
    bool resultCarried = false;
    double resultAccount = 0;
    // The old year's closing stock (fixed role 12) is the opening balance of the destination's
    // opening-stock account (fixed role 6), or there is none to carry.
    bool stockCarried = true;
    // While the openings are out of balance: the misplaced openings, the first 20 by account
    // number, and whether there are more.
    QList<MisplacedOpening> misplaced;
    bool moreMisplaced = false;
    // Debit less credit, to the local currency's cent: 0 when they balance.
    double difference() const;
};

// What a transfer did.
struct Result
{
    QList<QPair<QString, qint64>> rowsPerTable;   // rows written per table, in order
    QStringList missingColumns;                   // "table.column" of the source not copied
    QStringList messages;                         // the steps' captions, in order
    int skippedDocuments = 0;   // documents already in the destination (type, number, account)
    int renumbered = 0;         // documents, cheques or employees given a new serial
    // After a transfer that writes opening balances: the destination's openings as it left them.
    std::optional<Openings> openings;
};

// The Arabic name of a table the transfers write, as the window's captions name it (the table's
// own name for one they do not).
QString tableCaption(const QString &table);

// Thrown when the progress callback asked to stop; nothing was written.
struct Cancelled
{
};

// Told how far a transfer got (done of total steps); returns false to cancel.
using Progress = std::function<bool(int done, int total)>;

// The fiscal year of a company file (GroupOptions); invalid dates when it has none.
struct FiscalYear
{
    QDate begin;
    QDate end;
};
FiscalYear fiscalYearOf(const QString &file);

// The two companies the window proposes around company `known` (the one open in the program,
// or else the one the user opened last), among `companies` (the user's): when the fiscal year of
// one of them begins after known's ends, known is the old year and the nearest of them the new
// one; otherwise, when known's year begins after the year of one of them ends, known is the new
// year and the nearest of those the old one. Otherwise known is the old year and no new one is
// proposed. A company whose year is not set or whose file cannot be read is passed over.
struct ProposedSides
{
    Company source;
    Company destination;
};
ProposedSides proposedSides(const Company &known, const QList<Company> &companies);

// The two companies of a transfer and who runs it.
struct Sides
{
    Company source;
    Company destination;
    QString usersFile;   // the users database, which pairs users and companies
    QString userCode;
};

// What stands against transferring between two companies.
struct SidesCheck
{
    // Nothing may run: the two sides reach one file (same code, or the same file by another
    // code or folder), a file is missing, or the user may not open one of the companies.
    QString refusal;
    // To be asked first: the destination's year does not begin after the source's ends (the
    // question says where the new company's year is set).
    QString question;
};
SidesCheck checkSides(const Sides &sides);

// Whether user `userCode` may open company `companyCode` (the users database pairs them).
bool userMayOpen(Platform::Connection &usersDatabase, const QString &userCode,
                 const QString &companyCode);

// Why `transfer` with `options` must not run on these files (empty when it may): replacing the
// chart while the destination's entry lines or documents use accounts the source lacks; moving
// the accounts before the currency types their currencies need ("نقل ملف أنواع العملات (قبل
// نقل ملف الحسابات)"); carrying the old year's result while the old year has no profit-and-loss
// account of its final accounts (fixed role 9) holding it.
QString refusal(Transfer transfer, const Options &options, const QString &sourceFile,
                const QString &destinationFile);

// The destination tables that `transfer` with `options` empties and that hold rows now.
QList<Emptying> tablesToEmpty(Transfer transfer, const Options &options,
                              const QString &destinationFile);

// The sentence that announces `emptying` and asks whether to go on.
QString emptyingQuestion(const QList<Emptying> &emptying);

// Runs `transfer` from the source into the destination in one transaction on the destination,
// after checking the sides again (a refusal of checkSides or of refusal() is thrown as
// Platform::RuleError). Throws Cancelled when `progress` asks to stop and Platform::AppError
// on a failure; either way the destination is as it was.
Result run(Transfer transfer, const Options &options, const Sides &sides,
           const Progress &progress = {});

// The sentence that reports a finished transfer: its messages, what it left out of balance in
// the destination's openings and where the old year's result is carried from, and the rows per
// table (tables by their Arabic names).
QString resultText(const Result &result);

// What a transfer that left the destination's openings out of balance says: by how much, and
// what is still to be done: while the old year's result is not carried, that the button
// "إظهار أرباح وخسائر/إيرادات ومصروفات " carries it (and "نقل رصيد بضاعة آخر المدة لأول المدة"
// the closing stock, while that is not carried either); once it is, what is still wrong: the
// closing stock not carried, the misplaced openings and where to clear them, or else where to
// look for the difference. Empty when they balance.
QString openingsWarning(const Openings &openings);

// A verified copy of the destination taken with the online backup before the first transfer:
// <backup root>/<code>/<yyyymmdd>/<code>-<hhmmss>-new-year.mdb. Returns the copy's path, or
// nothing with `error` set.
std::optional<QString> backupDestination(const Company &destination, QString *error);

} // namespace NewYear
} // namespace Reports
