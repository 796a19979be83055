#pragma once

#include "platform/connection.h"

#include <QDate>
#include <QString>

#include <optional>

class TDataModule1;

namespace Platform {
class Dataset;
class Report;
} // namespace Platform

namespace Accounting {

// What the cheque register lists: the lines (Checks) of the vouchers of one type that are not
// cancelled, narrowed by the user's filters. Every filter is off until set.
struct ChequeFilter
{
    enum class Currency { All, ForeignOnly, One };
    enum class DateKind { None, Issue, Due, Operation };
    enum class AccountKind { None, Voucher, Booked, Holder };
    enum class AmountKind { None, Local, Foreign };

    int type = 57;                     // 57, 58, 65, 66, 67 or 68
    std::optional<int> state;          // Ch_Flag 0 to 4
    Currency currency = Currency::All;
    int currencyCode = 1;              // with Currency::One
    DateKind dateKind = DateKind::None;
    QDate from;
    QDate to;
    AccountKind accountKind = AccountKind::None;
    double account = 0;
    std::optional<std::pair<double, double>> numbers;   // Ch_Num range
    AmountKind amountKind = AmountKind::None;
    double lowAmount = 0;
    double highAmount = 0;
    QString name;                      // part of Bl_name
    QString note;                      // part of Ch_Note
};

// The cheque register's book-keeping: the list of cheques, bills of exchange or instalments of
// a voucher type with its count and sums, which operations a line offers, and the operations
// themselves (cash, return, endorse, settle, pay an instalment) and their cancellation. The
// operations check the logged-in user's rights for the voucher type (adding for an operation,
// editing for a cancel), the fiscal-year start and the no-update date, and the locked and
// cancelled marks of the voucher and of the entries they touch; a refusal is a RuleError and
// writes nothing.
class ChequeRegister
{
public:
    explicit ChequeRegister(TDataModule1 &dataModule);

    // The second type a register lists beside its own: 47 beside receipts (57), else 48.
    static int secondType(int type) { return type == 57 ? 47 : 48; }
    static bool isInstalmentType(int type) { return type == 67 || type == 68; }

    // The list's SQL (every condition present, each switched by its parameter) ordered by
    // `order` (" order by Checks.Ch_EsDate " by default), and its parameters for `filter`.
    // Columns: Bl_type, Bl_num, Bl_acno, Bl_name, bl_note, Bl_date, Bl_Year, Bl_Cur, every
    // column of Checks, Cur_Short, Bl_CurPrice, the account currency, Bl_AcCurPr and CheckCase
    // (the state's name).
    QString listSql(const QString &order = QString()) const;
    Platform::Params params(const ChequeFilter &filter) const;
    // What the list exports to Excel under the same conditions (params()): the voucher's type,
    // number, account, name, date, currency and instalment count, the line's number, amounts,
    // currency, dates, accounts, state and note, and the voucher's note.
    QString exportSql() const;

    struct Sums
    {
        int count = 0;
        double local = 0;
        double foreign = 0;
    };
    // The number of lines the filter keeps and the sums of their amounts (one grouped query).
    Sums sums(const ChequeFilter &filter) const;

    // The buttons a line offers, from its state and the user's rights for the type (`mayAdd`
    // the operations, `mayEdit` the cancel). Settling a due line is not offered; an instalment
    // offers only its payment (cash) while due.
    struct Offered
    {
        bool cash = false;
        bool giveBack = false;   // return
        bool endorse = false;
        bool settle = false;
        bool cancel = false;
    };
    static Offered offered(int state, bool instalment, bool mayAdd, bool mayEdit);
    // The same for the logged-in user's own rights row of `type` (Core::DocRightsOf).
    static Offered offeredToUser(int type, int state);

    // Runs `operation` (1 cash or pay an instalment, 2 return, 3 endorse, 4 settle) on line
    // `chequeSerial` with `account` (0 for settle) on `date` through Core::PostChequeEntry, after
    // the checks of the class comment and the operation's own refusals ("ح/الجاري غير مسجل",
    // "المبلغ غير مسجل", "ح/التحصيل أو الدفع غير مسجل"); a line that does not offer the
    // operation in its state is refused too.
    void operate(qint64 chequeSerial, int operation, double account, const QDate &date);

    // Cancels the operations of line `chequeSerial`: its live operation and deposit entries
    // (Dl_note2 111 to 114) are marked cancelled, an instalment's payment voucher with them,
    // the copy a deposit keeps of the line is taken off that deposit, and the line is due again
    // with its booked account as holder; the accounts touched are re-balanced. Returns the
    // number of entries cancelled (the line is reset even when there is none).
    int cancelOperations(qint64 chequeSerial);

    // The print of the list `list` (a dataset over listSql) on the template ChkListPrint:
    // variables RepTitle (the register's caption), CurName (the currency's name) and Curncy (0
    // for local amounts, otherwise the amounts in the vouchers' currency). Throws ReportError
    // when the template cannot be read.
    Platform::Report printReport(Platform::Dataset &list, const QString &title, int currency,
                                 const QString &currencyName) const;

private:
    struct Line;
    Line readLine(qint64 chequeSerial) const;
    void checkDate(const QDate &date) const;

    TDataModule1 &m_dataModule;
};

} // namespace Accounting
