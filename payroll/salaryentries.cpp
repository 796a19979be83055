/*
 * Turns stored salary rows of WRATB into journal entries and back: an accrual (type 251), then a
 * payment (type 252), and the cancelling of either. A row is read into a SalaryRow, checked,
 * turned into signed Line values, given sides by EntryBuilder and written, and the entry's serial
 * is then stored in the row's WR_RCRD1 or WR_RCRD2. Those two serials carry the state: a payment
 * needs a posted accrual, and an accrual can be cancelled only once its payment is. Posting and
 * cancelling run inside transactions over the salary rows and the journal. The batch posts many
 * accruals in one go, sharing its look-ups through batchLookups, and reports rows it refuses
 * instead of throwing for them.
 */
#include "salaryentries.h"

#include "incometax.h"

#include "core/currencyrates.h"
#include "core/datasettransaction.h"
#include "core/fixedaccounts.h"
#include "core/journalwriter.h"
#include "core/tdatamodule1.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/storednumber.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The amounts of a salary row its entries use, by column (the order of EntryAmounts).
enum EntryAmount { WR_PAYAM, WR_PAYAM2, WR_TAXAM, WR_TAXAM2, WR_SALAM, WR_SALAM2, WR_GARAM,
                   WR_GARAM2, WR_LATAM, WR_LATAM2, WR_TASAM, WR_TASAM2 };

// Keep this in step with the enum above: the position here is both the index into
// SalaryRow::amounts and the offset of the column in rowSql. A name added in one place only would
// shift the amounts without any error.
const char *const EntryAmounts[] = {"WR_PAYAM", "WR_PAYAM2", "WR_TAXAM", "WR_TAXAM2",
                                    "WR_SALAM", "WR_SALAM2", "WR_GARAM", "WR_GARAM2",
                                    "WR_LATAM", "WR_LATAM2", "WR_TASAM", "WR_TASAM2"};

// The stored salary row with what its entries need of the employee.
struct SalaryRow
{
    qint64 key = 0;
    qint64 number = 0;
    QString name;
    int month = 0;
    int year = 0;
    int rowClass = 0;
    QDate firstDay;
    QDate lastDay;
    QString workPlace;
    // Kept as text, because accrualLines has to tell a number from an empty or unreadable entry.
    QString loanAccount;
    std::array<double, std::size(EntryAmounts)> amounts{};
    // The serial of the accrual entry in AcDaly; 0 while none is posted.
    qint64 accrual = 0;
    // The serial of the payment entry, 0 likewise.
    qint64 payment = 0;

    double operator[](EntryAmount amount) const { return amounts[size_t(amount)]; }
};

// The statement of readRow, of the rows whose keys are `keys` (a list of bound parameters);
// the key last.
QString rowSql(const QString &keys)
{
    QString columns;
    for (const char *name : EntryAmounts)
        columns += s(", COALESCE(R.") + s(name) + s(", 0)");
    // The columns are read by position in rowFrom: 0 to 10 are fixed, the 12 amounts take 11 to 22
    // and the key is 23. The LEFT JOIN keeps a row whose employee is no longer in WORKER; its name
    // then comes from the row itself.
    return s("SELECT R.WR_NUM, COALESCE(W.W_NAME, R.Wr_NAME), R.WR_MON, R.WR_YEAR, "
             "COALESCE(R.WR_Class, 0), R.WR_BgDate, R.WR_UpDate, W.W_WRKPL, W.W_SOLAC, "
             "COALESCE(R.WR_RCRD1, 0), COALESCE(R.WR_RCRD2, 0)")
        + columns
        + s(", R.WR_SERNO FROM WRATB R LEFT JOIN WORKER W ON W.W_NUM = R.WR_NUM "
            "WHERE R.WR_SERNO IN (") + keys + s(")");
}

// Declared ahead because both readers below use it.
SalaryRow rowFrom(const Platform::Statement &statement);

// Both readers end here for a key without a row, so a deleted row is reported to the user in the
// same words everywhere.
void requireRow(bool found)
{
    if (!found)
        throw Platform::RuleError(s("الراتب غير موجود، ربما حذفه مستخدم آخر"));
}

SalaryRow readRow(Platform::Connection &db, qint64 key)
{
    // Built once and kept, as the text doesn't depend on the key.
    static const QString sql = rowSql(s("?1"));
    Platform::Statement statement(db, sql);
    statement.bindAt(1, key);
    requireRow(statement.next());
    return rowFrom(statement);
}

// The rows and accounts a batch reads are read a few hundred at a time: always as many a
// statement (the last one repeated), so that one statement is prepared.
constexpr size_t ReadWidth = 500;

// "?1, ..., ?500".
QString readList()
{
    // The parameters are numbered, so bindReadList can bind them by position.
    QString list;
    for (size_t i = 0; i < ReadWidth; ++i)
        list += (i > 0 ? s(", ?") : s("?")) + QString::number(i + 1);
    return list;
}

// Binds `items` from `at` on to the list of readList.
template <class Item>
void bindReadList(Platform::Statement &statement, const std::vector<Item> &items, size_t at)
{
    // With 1203 items and `at` 1000, count is 203: parameters 1 to 203 take items 1000 to 1202,
    // and 204 to 500 repeat item 1202, which changes nothing in an IN list. `at` must be below
    // items.size(), or count - 1 would wrap round.
    const size_t count = std::min(ReadWidth, items.size() - at);
    for (size_t i = 0; i < ReadWidth; ++i)
        statement.bindAt(int(i) + 1, items[at + std::min(i, count - 1)]);
}

// readRow of each of `keys`, in their order, read a few hundred at once.
std::vector<SalaryRow> readRows(Platform::Connection &db, const std::vector<qint64> &keys)
{
    constexpr size_t Width = ReadWidth;
    static const QString sql = rowSql(readList());
    std::vector<SalaryRow> rows;
    rows.reserve(keys.size());
    for (size_t at = 0; at < keys.size(); at += Width) {
        const size_t count = std::min(Width, keys.size() - at);
        // An IN list promises no order of results, so the rows are gathered by key first and then
        // picked in the order asked for.
        QHash<qint64, SalaryRow> read;
        Platform::Statement statement(db, sql);
        bindReadList(statement, keys, at);
        while (statement.next()) {
            SalaryRow row = rowFrom(statement);
            read.insert(row.key, std::move(row));
        }
        // Only the first `count` keys are walked, leaving out the repeated padding. One missing
        // key throws for the whole call, and a key asked for twice gives its row twice.
        for (size_t i = 0; i < count; ++i) {
            const auto found = read.constFind(keys[at + i]);
            requireRow(found != read.cend());
            rows.push_back(found.value());
        }
    }
    return rows;
}

// The row at `statement`'s current result (rowSql).
SalaryRow rowFrom(const Platform::Statement &statement)
{
    SalaryRow row;
    // The key follows the amounts, so its position moves with the length of EntryAmounts.
    row.key = statement.value(11 + int(std::size(EntryAmounts))).toLongLong();
    row.number = statement.value(0).toLongLong();
    row.name = statement.value(1).toString();
    row.month = statement.value(2).toInt();
    row.year = statement.value(3).toInt();
    row.rowClass = statement.value(4).toInt();
    row.firstDay = statement.value(5).toDate();
    row.lastDay = statement.value(6).toDate();
    // Trimmed so that a code of blanks counts as empty in accrualLines and padding doesn't spoil
    // the look-up in WPROJ.
    row.workPlace = statement.value(7).toString().trimmed();
    row.loanAccount = statement.value(8).toString().trimmed();
    row.accrual = statement.value(9).toLongLong();
    row.payment = statement.value(10).toLongLong();
    // The amounts as numbers straight from SQLite (an empty one is 0, as value() reads it).
    for (size_t i = 0; i < row.amounts.size(); ++i)
        row.amounts[i] = Platform::numberAt(statement, 11 + int(i)).value_or(0.0);
    return row;
}

// The posting and cancelling functions call this first, before a transaction is opened.
// proposedPayment, which only reads, does not.
void requireEntriesRight(TDM_WORKERS &workers)
{
    Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Esthkak"));
}

// Gives the global main data module as a reference and throws when it isn't there, so callers
// needn't test the pointer.
TDataModule1 &journal()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("no main data module"));
    return *DataModule1;
}

// What a batch of entries reads once: the chart's currencies, the work places' accounts and the
// income-tax account (the tax settings are held too). Only while a batch holds its transaction.
struct BatchLookups
{
    // An account the chart lacks is held as nullopt, so that its absence is remembered too and not
    // read again.
    QHash<double, std::optional<int>> currencies;
    // By work place code; an invalid value stands for a code that has no place.
    QHash<QString, QVariant> projects;
    // The optional tells whether the account was read at all; the value inside may still be an
    // invalid QVariant.
    std::optional<QVariant> taxAccount;
};
// Points at a local of postSalaryAccruals while a batch runs and is null otherwise, in which case
// the look-ups below go to the database each time.
BatchLookups *batchLookups = nullptr;

// The currency of an account of the chart, or nothing when the chart lacks it.
std::optional<int> accountCurrency(Platform::Connection &db, double account)
{
    // 0 stands for "no account" in accrualLines, so it is answered as missing without a query.
    if (account == 0)
        return std::nullopt;
    if (batchLookups && batchLookups->currencies.contains(account))
        return batchLookups->currencies.value(account);
    Platform::Statement read(db, s("SELECT COALESCE(MS_CUR, 1) FROM Facmast WHERE MS_NUM = ?1"));
    read.bindAt(1, account);
    // A currency that is null, 0 or negative counts as 1, the local currency; only a missing
    // account gives nullopt.
    const std::optional<int> found =
        read.next() ? std::optional<int>(std::max(1, read.value(0).toInt())) : std::nullopt;
    if (batchLookups)
        batchLookups->currencies.insert(account, found);
    return found;
}

// accountCurrency of each of `accounts` (none 0), read a few hundred at once into the batch's
// look-ups.
void readCurrencies(Platform::Connection &db, const std::vector<double> &accounts)
{
    // Fills the look-ups that accountCurrency asks first, so batchLookups must be set before the
    // call.
    static const QString sql =
        s("SELECT MS_NUM, COALESCE(MS_CUR, 1) FROM Facmast WHERE MS_NUM IN (") + readList()
        + QLatin1Char(')');
    for (size_t at = 0; at < accounts.size(); at += ReadWidth) {
        Platform::Statement read(db, sql);
        bindReadList(read, accounts, at);
        // Every account of this group starts as missing, and those the query returns are
        // overwritten below. Without this step accountCurrency would query each missing one again.
        for (size_t i = at; i < std::min(accounts.size(), at + ReadWidth); ++i)
            batchLookups->currencies.insert(accounts[i], std::nullopt);   // unless read below
        while (read.next())
            batchLookups->currencies.insert(read.value(0).toDouble(),
                                            std::max(1, read.value(1).toInt()));
    }
}

// The salary account of work place `code` (invalid when there is no such place).
QVariant projectAccount(Platform::Connection &db, const QString &code)
{
    // Tested with contains(), because an invalid value is a valid answer here: the place is known
    // not to exist.
    if (batchLookups && batchLookups->projects.contains(code))
        return batchLookups->projects.value(code);
    // A place without an account gives a valid 0, unlike a place that doesn't exist. accrualLines
    // refuses both, but with different messages.
    const QVariant account = db.scalar(s("SELECT COALESCE(acnum, 0) FROM WPROJ WHERE code = :c"),
                                       {{s("c"), code}});
    if (batchLookups)
        batchLookups->projects.insert(code, account);
    return account;
}

QVariant incomeTaxAccount(Platform::Connection &db)
{
    if (batchLookups && batchLookups->taxAccount)
        return *batchLookups->taxAccount;
    // Row 14 of Accnts holds the account; accrualLines names the same number to FixedAccountPlace
    // when it tells the user where to correct it.
    const QVariant account = db.scalar(s("SELECT acno FROM Accnts WHERE no = 14"));
    if (batchLookups)
        batchLookups->taxAccount = account;
    return account;
}



// Rows of class 1 cover a period of their own and are dated on its last day; the others are dated
// on the last day of their month, so month 2 of 2024 gives 29 February. A month outside 1 to 12
// gives a null date.
QDate entryDate(const SalaryRow &row)
{
    if (row.rowClass == 1)
        return row.lastDay;
    const QDate first(row.year, row.month, 1);
    return first.isValid() ? QDate(row.year, row.month, first.daysInMonth()) : QDate();
}

// One line of an entry before its side is known: a signed amount on its natural side.
struct Line
{
    double account = 0;
    // 1 is the debit side, 2 the credit side. A negative `local` moves the line to the other one
    // in EntryBuilder::fill.
    int side = 1;
    double local = 0;
    double second = 0;   // the amount in the income-tax currency
    // 1 is the local currency, which carries no foreign amount.
    int currency = 1;
};

// Turns signed lines into the sided, positive amounts of a TAcntKaed for one entry date. The
// decimals and the income-tax currency are read once, on construction, and the date decides which
// exchange rate applies.
class EntryBuilder
{
public:
    EntryBuilder(TDM_WORKERS &workers, const QDate &date)
        : m_db(workers.connection())
        , m_date(date)
        , m_decimals(journal().LocalDecimals)
        , m_second(TaxSettings::read(m_db).currency)
    {
    }

    double round(double amount) const { return Platform::roundTo(amount, m_decimals); }

    // A line's foreign amount in the account's currency; throws when a rate is missing.
    double foreign(const Line &line)
    {
        if (line.currency <= 1)
            return 0;
        // In the income-tax currency the amount stored with the row is taken as it is, so the
        // entry agrees with the row and needs no rate.
        if (line.currency == m_second)
            return std::abs(line.second);
        const double rate = Core::GetCurrencyRate(line.currency, m_date);
        // Written as a negation so that a rate that is not a number is refused along with 0 and
        // negative ones, before it is divided by.
        if (!(rate > 0))
            throw Platform::RuleError(s("يجب أدخال سعر العملة") + QLatin1Char(' ')
                                      + QString::number(line.currency));
        // A local 1500 at a rate of 3.75 gives 400.00. The sign is dropped because fill puts it
        // into the side.
        return std::abs(Platform::roundTo(line.local / rate, 2));
    }

    // Fills `kaed` from `lines`: negative amounts on the other side, lines of 0 dropped.
    void fill(Core::TAcntKaed &kaed, const std::vector<Line> &lines)
    {
        Core::ClearKaed(kaed, false);
        int index = 0;
        for (const Line &line : lines) {
            // The rounded local amount alone decides: a line that rounds to 0 is dropped even if
            // it has a second amount. It is dropped before foreign() is called, so it can't fail
            // for want of a rate.
            if (round(line.local) == 0)
                continue;
            // Counts the kept lines only, so the arrays have no gap where a line was dropped.
            const size_t i = size_t(index++);
            kaed.KdAcNum[i] = line.account;
            kaed.KdAmnt1[i] = std::abs(round(line.local));
            kaed.KdAmnt2[i] = foreign(line);
            // 3 - side swaps 1 and 2: a credit of -250 (side 2) becomes a debit of 250 (side 1).
            kaed.KdSide[i] = line.local < 0 ? 3 - line.side : line.side;
            kaed.KdLnCur[i] = line.currency;
        }
        // Reached when every line was dropped. The single posting relies on this check, while the
        // batch tests for it beforehand.
        if (index == 0)
            throw Platform::RuleError(s("لا يمكن تسجيل قيد بمبلغ صفر"));
    }

private:
    Platform::Connection &m_db;
    QDate m_date;
    int m_decimals;
    int m_second;
};

// Appends the entry header and writes the lines; returns the serial.
qint64 writeEntry(Core::TAcntKaed &kaed, int type, const QDate &date, const QString &text,
                  int currency, qint64 employee)
{
    TDataModule1 &dm = journal();
    Platform::Dataset &header = dm.AcDaly;
    if (!header.isActive())
        header.open();
    header.append();
    header.field(s("Dl_Date")).setValue(date);
    header.field(s("Dl_Time")).setValue(Platform::Clock::timeNow());
    // The header keeps the first 50 characters; the full text goes to the lines through KdNote1.
    header.field(s("Dl_note1")).setValue(text.left(50));
    header.field(s("Dl_BType")).setValue(type);
    header.field(s("Dl_Cur")).setValue(currency);
    header.field(s("Dl_Bill")).setValue(employee);
    header.post();
    // Read after post(), as this code doesn't set the number itself. The lines carry it in
    // KdDlSerNo, so the header has to be written before them.
    const qint64 serial = header.field(s("Dl_SerNo")).asLongLong();
    kaed.KdType = type;
    kaed.KdDate = date.startOfDay();
    kaed.KdNote1 = text;
    kaed.KdCur = currency;
    kaed.KdDlSerNo = serial;
    Core::WriteKaedLines(kaed);
    return serial;
}

// The accrual's lines of `row`, or the refusals.
std::vector<Line> accrualLines(TDM_WORKERS &workers, const SalaryRow &row, QStringList &refusals)
{
    // Problems are collected instead of thrown one at a time, so that the user sees all of them at
    // once. The caller must look at `refusals` before using the result, which is empty when there
    // are any.
    Platform::Connection &db = workers.connection();
    const int decimals = journal().LocalDecimals;
    auto r = [decimals](double amount) { return Platform::roundTo(amount, decimals); };

    // Stays 0 when the work place is empty or unknown; accountCurrency then finds nothing, and the
    // message about the project's account is added as well.
    double project = 0;
    if (row.workPlace.isEmpty()) {
        refusals << s("لم يتم تحديد مكان العمل للموظف");
    } else {
        const QVariant account = projectAccount(db, row.workPlace);
        if (!account.isValid())
            refusals << s("تحديد القسم والمشروع للموظف غير صحيح");
        else
            project = account.toDouble();
    }
    double loan = 0;
    // Either amount is enough to require the loans account; a row without an instalment can be
    // posted with none registered.
    if (row[WR_GARAM2] > 0 || row[WR_GARAM] > 0) {
        bool isNumber = false;
        loan = row.loanAccount.toLongLong(&isNumber);
        if (!isNumber)
            loan = 0;
        // The instalment repays what was lent through the employee's own loans account: with
        // none named there is no account that holds the loan, so nothing is credited.
        if (loan == 0)
            refusals << s("ح/قرض الموظف غير مسجل") + QLatin1Char('\n')
                    + s("سجل حساب القرض في ملف الموظف: صفحة «أخرى»، خانة «حساب القروض»");
    }
    // The employee's number is also the number of the employee's account in the chart.
    const double employeeAccount = double(row.number);
    const std::optional<int> projectCurrency = accountCurrency(db, project);
    if (!projectCurrency)
        refusals << s("ح/رواتب المشروع غير مسجل") + QLatin1Char('\n') + QString::number(project, 'f', 0)
                + QLatin1Char('\n')
                + s("يصحح رقم الحساب في «الثوابت» ← «المشاريع و الأقسام»، أو يفتح الحساب في برنامج "
                    "الدفاتر: «المحاسبة» ← «تسجيل الحسابات»");
    const std::optional<int> employeeCurrency = accountCurrency(db, employeeAccount);
    if (!employeeCurrency)
        refusals << s("ح/راتب الموظف غير مسجل في ملف الحسابات") + QLatin1Char('\n')
                + s("يفتح حسابه برقمه ") + QString::number(row.number)
                + s(" في برنامج الدفاتر: «المحاسبة» ← «تسجيل الحسابات»");
    // Looked up only when a loans account was named, since a missing one has already been refused
    // above.
    std::optional<int> loanCurrency;
    if (loan != 0) {
        loanCurrency = accountCurrency(db, loan);
        if (!loanCurrency)
            refusals << s("ح/قرض الموظف غير مسجل في ملف الحسابات") + QLatin1Char('\n')
                    + s("يفتح الحساب ") + QString::number(loan, 'f', 0)
                    + s(" في برنامج الدفاتر: «المحاسبة» ← «تسجيل الحسابات»، أو يصحح في ملف الموظف: "
                        "صفحة «أخرى»، خانة «حساب القروض»");
    }
    double taxAccount = 0;
    std::optional<int> taxCurrency;
    // The tax account is looked up only when the tax rounds to something, so a missing one doesn't
    // stop rows without tax.
    if (r(row[WR_TAXAM]) != 0) {
        taxAccount = incomeTaxAccount(db).toDouble();
        taxCurrency = accountCurrency(db, taxAccount);
        if (!taxCurrency)
            refusals << s("ح/استقطاع ضريبة الدخل غير مسجل في ملف الحسابات") + QLatin1Char('\n')
                    + Core::FixedAccountPlace(db, 14);
    }
    // The currencies are dereferenced below without a test; this return is what guarantees that
    // they are there.
    if (!refusals.isEmpty())
        return {};

    std::vector<Line> lines;
    // With WR_SALAM 1000, WR_PAYAM 200 and WR_LATAM 50 the employee is credited 1150. If the
    // amounts taken away are larger, the line is negative and fill makes it a debit.
    Line employee{employeeAccount, 2, r(row[WR_SALAM] + row[WR_PAYAM] - row[WR_LATAM]),
                  row[WR_SALAM2] + row[WR_PAYAM2] - row[WR_LATAM2], *employeeCurrency};
    lines.push_back(employee);
    if (loan != 0)
        lines.push_back({loan, 2, r(row[WR_GARAM]), row[WR_GARAM2], *loanCurrency});
    if (taxCurrency)
        lines.push_back({taxAccount, 2, r(row[WR_TAXAM]), row[WR_TAXAM2], *taxCurrency});
    // The debit is the sum of the rounded credits and not a figure of its own, so the entry
    // balances: 1150 for the employee, 100 for the loan and 30 of tax give a debit of 1280.
    Line debit{project, 1, 0, 0, *projectCurrency};
    for (const Line &credit : lines) {
        debit.local += credit.local;
        debit.second += credit.second;
    }
    // The parts are rounded already; this removes the small binary remainder that adding them can
    // leave.
    debit.local = r(debit.local);
    debit.second = Platform::roundTo(debit.second, 2);
    // The debit goes first because writeAccrual takes the currency of the whole entry from
    // lines.front().
    lines.insert(lines.begin(), debit);
    return lines;
}

// Class 1 rows show their first and last day, the others the month and year, as in "3/2024" and
// two spaces before the name. `beforeName` is used only with the dates.
QString periodText(const SalaryRow &row, const char *words, const char *beforeName)
{
    if (row.rowClass == 1)
        return s(words) + row.firstDay.toString(s("dd/MM/yyyy")) + s(" - ")
            + row.lastDay.toString(s("dd/MM/yyyy")) + s(beforeName) + row.name;
    return s(words) + QString::number(row.month) + QLatin1Char('/') + QString::number(row.year)
        + s("  ") + row.name;
}

// What a batch of accruals writes through: its entries, and the statement that marks the rows
// (prepared for the first row and run again for the others).
struct AccrualWrites
{
    // Collects the accounts of the entries, writes them and re-balances at the end;
    // postSalaryAccruals calls expect, write and finish in that order.
    Core::EntryBatch entries;
    std::optional<Platform::Statement> mark;
};

// Posts the accrual of a checked row; the caller holds the transaction. In a batch, the entry
// goes through it (the same header and lines, the accounts re-balanced when it finishes).
qint64 writeAccrual(TDM_WORKERS &workers, const SalaryRow &row, const std::vector<Line> &lines,
                    AccrualWrites *batch = nullptr)
{
    // `lines` must be the non-empty result of accrualLines for this same row, as its first line is
    // read below.
    const QDate date = entryDate(row);
    EntryBuilder builder(workers, date);
    Core::TAcntKaed kaed;
    builder.fill(kaed, lines);
    const QString text = periodText(row, "استحقاق راتب ", " - ");
    qint64 serial = 0;
    if (batch) {
        kaed.KdType = 251;
        kaed.KdNote1 = text;
        kaed.KdCur = lines.front().currency;
        serial = batch->entries.write(kaed, date, row.number);
    } else {
        serial = writeEntry(kaed, 251, date, text, lines.front().currency, row.number);
    }
    // The condition on WR_RCRD1 lets the row be marked only while it has no accrual. If another
    // user posted one in the meantime, no row changes and the throw below keeps the caller from
    // committing the entry just written.
    static const QString marking = s("UPDATE WRATB SET WR_RCRD1 = ?1 WHERE WR_SERNO = ?2 "
                                     "AND COALESCE(WR_RCRD1, 0) = 0");
    std::optional<Platform::Statement> single;
    // In a batch this refers to the statement kept there, otherwise to the local one, which lasts
    // for this call.
    std::optional<Platform::Statement> &held = batch ? batch->mark : single;
    // A statement that has run must be reset before it can be bound again.
    if (held)
        held->reset();
    else
        held.emplace(workers.connection(), marking);
    Platform::Statement &mark = *held;
    mark.bindAt(1, serial);
    mark.bindAt(2, row.key);
    if (mark.execute() != 1)
        throw Platform::RuleError(s("تم تسجيل قيد هذا الراتب من مستخدم آخر"));
    journal().DocType = 251;
    return serial;
}

// Called after the transactions have ended, so the rows shown carry the new serials. A dataset
// being edited is left alone, as reading it again would disturb the edit.
void refreshSalaryRows(TDM_WORKERS &workers)
{
    if (workers.TWRATB.isActive() && !workers.TWRATB.isEditing())
        workers.TWRATB.requery();
}

} // namespace

qint64 postSalaryAccrual(TDM_WORKERS &workers, qint64 rowKey)
{
    requireEntriesRight(workers);
    Platform::Connection &db = workers.connection();
    qint64 serial = 0;
    {
        // The inner block ends both transactions before the rows are refreshed. Any throw inside
        // leaves it before either commit.
        Core::DatasetTransaction tx(db, {&workers.TWRATB});
        auto journalTx = Core::journalTransaction();
        // Read inside the transaction, so that the checks work on the row as it is now and not as
        // the screen last showed it.
        const SalaryRow row = readRow(db, rowKey);
        if (row.accrual > 0)
            throw Platform::RuleError(s("تم تسجيل قيد استحقاق لهذا الراتب"));
        QStringList refusals;
        const std::vector<Line> lines = accrualLines(workers, row, refusals);
        if (!refusals.isEmpty())
            throw Platform::RuleError(refusals.join(QLatin1Char('\n')));
        serial = writeAccrual(workers, row, lines);
        journalTx.commit();
        tx.commit();
    }
    refreshSalaryRows(workers);
    return serial;
}

// An amount already stored by a payment is proposed again, otherwise WR_PAYAM and its second
// amount. Cancelling a payment leaves WR_TASAM in place, so the earlier amount comes back as the
// proposal.
PaymentProposal proposedPayment(TDM_WORKERS &workers, qint64 rowKey)
{
    const SalaryRow row = readRow(workers.connection(), rowKey);
    if (row[WR_TASAM] > 0)
        return {row[WR_TASAM], row[WR_TASAM2]};
    return {row[WR_PAYAM], row[WR_PAYAM2]};
}

qint64 postSalaryPayment(TDM_WORKERS &workers, qint64 rowKey, const QDate &date, double local,
                         double foreignAmount, double payingAccount)
{
    requireEntriesRight(workers);
    Platform::Connection &db = workers.connection();
    if (!date.isValid())
        throw Platform::RuleError(s("يجب تسجيل تاريخ التسديد"));
    qint64 serial = 0;
    {
        Core::DatasetTransaction tx(db, {&workers.TWRATB});
        auto journalTx = Core::journalTransaction();
        const SalaryRow row = readRow(db, rowKey);
        if (row.payment > 0)
            throw Platform::RuleError(s("تم تسجيل قيد تسديد لهذا الراتب"));
        // The payment debits the employee's account, which the accrual credited, so the accrual
        // has to be there first.
        if (row.accrual <= 0)
            throw Platform::RuleError(s("يجب تسجيل قيد الاستحقاق قبل التسديد"));
        QStringList refusals;
        // Both accounts are checked before anything is thrown, so that one message names both when
        // both are missing.
        const std::optional<int> employeeCurrency = accountCurrency(db, double(row.number));
        if (!employeeCurrency)
            refusals << s("ح/الموظف غير مسجل");
        const std::optional<int> payingCurrency = accountCurrency(db, payingAccount);
        if (!payingCurrency)
            refusals << s("ح/التسديد غير مسجل");
        if (!refusals.isEmpty())
            throw Platform::RuleError(refusals.join(QLatin1Char('\n')));
        EntryBuilder builder(workers, date);
        const double amount = builder.round(local);
        // A negative amount must stop here: fill would accept it and swap the two sides, recording
        // the payment backwards.
        if (amount <= 0)
            throw Platform::RuleError(s("لا يمكن تسجيل قيد بمبلغ صفر"));
        Core::TAcntKaed kaed;
        // The employee is debited and the paying account credited with the same local amount.
        // `foreignAmount` is used for a line only if its account is in the income-tax currency;
        // other foreign accounts go by the rate of `date`.
        builder.fill(kaed, {{double(row.number), 1, amount, foreignAmount, *employeeCurrency},
                            {payingAccount, 2, amount, foreignAmount, *payingCurrency}});
        serial = writeEntry(kaed, 252, date, periodText(row, "تسديد راتب ", "  "),
                            *employeeCurrency, row.number);
        // Stores the rounded amount that was posted, not the one passed in, and marks the row only
        // while it has no payment, as in writeAccrual.
        const int changed = db.execute(
            s("UPDATE WRATB SET WR_RCRD2 = :e, WR_TASAM = :l, WR_TASAM2 = :f "
              "WHERE WR_SERNO = :k AND COALESCE(WR_RCRD2, 0) = 0"),
            {{s("e"), serial}, {s("l"), amount}, {s("f"), foreignAmount}, {s("k"), row.key}});
        if (changed != 1)
            throw Platform::RuleError(s("تم تسجيل قيد هذا الراتب من مستخدم آخر"));
        journalTx.commit();
        tx.commit();
    }
    refreshSalaryRows(workers);
    return serial;
}

qint64 cancelSalaryEntry(TDM_WORKERS &workers, qint64 rowKey, EntryKind kind)
{
    requireEntriesRight(workers);
    Platform::Connection &db = workers.connection();
    const bool accrual = kind == EntryKind::Accrual;
    qint64 serial = 0;
    bool found = false;
    {
        Core::DatasetTransaction tx(db, {&workers.TWRATB});
        auto journalTx = Core::journalTransaction();
        const SalaryRow row = readRow(db, rowKey);
        serial = accrual ? row.accrual : row.payment;
        // Nothing to cancel: leaves with 0, without a message or a refresh.
        if (serial <= 0)
            return 0;
        if (accrual && row.payment > 0)
            throw Platform::RuleError(s("لا يمكن إلغاء قيد الاستحقاق قبل إلغاء قيد التسديد"));
        // The type is matched as well as the serial, so an entry of another kind that bears this
        // number is not deleted.
        found = db.scalar(s("SELECT 1 FROM AcDaly WHERE Dl_SerNo = :e AND Dl_BType = :t"),
                          {{s("e"), serial}, {s("t"), accrual ? 251 : 252}})
                    .isValid();
        if (found) {
            // The accounts are gathered before the entry is marked deleted, each once, and
            // re-balanced after it, when its amounts should no longer count.
            std::vector<double> accounts;
            Platform::Statement lines(db, s("SELECT DISTINCT Tr_Num FROM AcTran "
                                            "WHERE Tr_DlSerNo = :e"));
            lines.bind({{s("e"), serial}});
            while (lines.next())
                accounts.push_back(lines.value(0).toDouble());
            Core::MarkKaedDeleted(serial, true);
            Core::RebalanceAccounts(accounts);
        }
        // Done even when the entry wasn't found, so that a row pointing at a lost entry is freed
        // and can be posted again. The message below then reports the missing entry.
        db.execute(accrual ? s("UPDATE WRATB SET WR_RCRD1 = 0 WHERE WR_SERNO = :k")
                           : s("UPDATE WRATB SET WR_RCRD2 = 0 WHERE WR_SERNO = :k"),
                   {{s("k"), rowKey}});
        journalTx.commit();
        tx.commit();
    }
    refreshSalaryRows(workers);
    if (found)
        Platform::messages().showMessage(
            s(accrual ? "تم إلغاء قيد الاستحقاق" : "تم إلغاء قيد التسديد") + QLatin1Char('\n')
            + QString::number(serial));
    else
        Platform::messages().showMessage(s("خطا: لم أجد القيد") + QLatin1Char('\n')
                                         + QString::number(serial));
    return serial;
}

// Rows that can't be posted are listed in `refused` and the others still go through, but a throw,
// such as for a deleted row or a missing rate, ends the whole batch. Name each key once: a
// repeated one reads as unposted both times, and its second marking changes no row and throws.
AccrualBatch postSalaryAccruals(TDM_WORKERS &workers, const std::vector<qint64> &rowKeys)
{
    requireEntriesRight(workers);
    Platform::Connection &db = workers.connection();
    AccrualBatch batch;
    {
        // One transaction over the salary rows and the journal's datasets: no savepoint under
        // the batch's writes.
        TDataModule1 &dm = journal();
        Core::DatasetTransaction tx(db, {&workers.TWRATB, &dm.fbills, &dm.AcDaly, &dm.facmast,
                                         &dm.Actran, &dm.KaedLines});
        std::optional<Core::DatasetTransaction> journalTx;
        // Needed only when the journal has a connection of its own; on a shared one, `tx` already
        // covers its datasets.
        if (&dm.connection() != &db)
            journalTx.emplace(dm.connection(),
                              std::initializer_list<Platform::Dataset *>{
                                  &dm.fbills, &dm.AcDaly, &dm.facmast, &dm.Actran, &dm.KaedLines});
        BatchLookups lookups;
        batchLookups = &lookups;
        // Held for the whole batch because an EntryBuilder, which reads the tax settings, is made
        // twice for each entry.
        const HeldTaxSettings taxSettings(db);
        // Declared after `lookups`, so on leaving the block it clears the pointer before the
        // object it points to is gone.
        const auto forget = qScopeGuard([] { batchLookups = nullptr; });
        std::vector<std::pair<SalaryRow, std::vector<Line>>> ready;
        const std::vector<SalaryRow> rows = readRows(db, rowKeys);
        // The employees' own accounts, one each, looked up together.
        std::vector<double> employees;
        // Posted rows need no look-up, and 0 is left out because readCurrencies expects real
        // account numbers.
        for (const SalaryRow &row : rows)
            if (row.accrual <= 0 && row.number != 0)
                employees.push_back(double(row.number));
        readCurrencies(db, employees);
        for (const SalaryRow &row : rows) {
            // A row posted earlier is only counted here, where postSalaryAccrual would throw.
            if (row.accrual > 0) {
                ++batch.alreadyPosted;
                continue;
            }
            QStringList refusals;
            std::vector<Line> lines = accrualLines(workers, row, refusals);
            if (refusals.isEmpty()) {
                // Adds absolute amounts, as signed ones could cancel out: lines of 500 and -500
                // make a real entry. A row of zeros is refused here because in fill it would throw
                // and end the batch.
                double total = 0;
                for (const Line &line : lines)
                    total += std::abs(line.local);
                if (total == 0)
                    refusals << s("لا يمكن تسجيل قيد بمبلغ صفر");
            }
            if (!refusals.isEmpty())
                batch.refused << QString::number(row.number) + QLatin1Char(' ') + row.name
                        + s(" : ") + refusals.join(s(" ، ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
            else
                ready.emplace_back(row, std::move(lines));
        }
        AccrualWrites writes;
        // Every entry's accounts told to the batch first: their state is read together.
        for (const auto &[row, lines] : ready) {
            Core::TAcntKaed kaed;
            // Fills each entry once just to learn its accounts; writeAccrual fills it again. A
            // missing exchange rate therefore throws here, before the first entry is written.
            EntryBuilder(workers, entryDate(row)).fill(kaed, lines);
            writes.entries.expect(kaed);
        }
        for (const auto &[row, lines] : ready) {
            writeAccrual(workers, row, lines, &writes);
            ++batch.posted;
        }
        // Must come before the commits, so that the balances are stored together with the entries
        // they follow from.
        writes.entries.finish();
        if (journalTx)
            journalTx->commit();
        tx.commit();
    }
    refreshSalaryRows(workers);
    return batch;
}

} // namespace Payroll
