#pragma once

#include <QSet>
#include <QString>

#include <functional>

class TDataModule1;

namespace Platform {
class Field;
}

namespace Accounting {

// The book-keeping of cheque deposits (document type 111): received cheques held by a
// portfolio account (Bl_acno) are deposited into a bank collection account (Bl_AcNext). The
// deposit is the current row of DataModule1.fbills (filtered on the type); the user ticks
// candidates (candidatesSql) and save() gives each ticked cheque its entry (bank collection
// debited, portfolio credited, Dl_note2 111, Dl_ChckNo the cheque's serial), moves the cheque's
// holder to the bank and keeps a copy of it under the deposit (the original's serial in
// Ch_Note). Erasing the deposit gives the cheques back. Cheques of cancelled vouchers are never
// candidates. All of a save or an erase is one transaction; rights of type 111 are checked.
class ChequeDeposit
{
public:
    static constexpr int DocumentType = 111;

    explicit ChequeDeposit(TDataModule1 &dataModule);
    // Gives the documents their own account rule back when still open.
    ~ChequeDeposit();
    ChequeDeposit(const ChequeDeposit &) = delete;
    ChequeDeposit &operator=(const ChequeDeposit &) = delete;

    // Filters fbills on the type and loads its options; false when it has no Counters row.
    // While open, the portfolio Bl_acno takes any account of the chart (the cheques account is
    // a fixed account, which the documents' own rule refuses) with its name and currency.
    bool open();
    void close();
    // Fills the deposit New has just appended: number, date and, when fixed account 10
    // (cheques received) is set, the portfolio.
    void fillNewDocument();

    // Judges the bank collection account Bl_AcNext and takes its currency into Bl_AcnCur.
    enum class AccountCheck { Taken, Empty, Unknown };
    AccountCheck takeBankAccount();

    // The cheques a portfolio holds that may be deposited (parameter :bnk2, the portfolio):
    // lines of receipts (47, 57) not cancelled, due or returned, in due-date order; columns
    // Bl_SerNo, Bl_type, Bl_num, Bl_acno, Bl_date, Bl_name, Bl_Cur, CurDesc, CheckCase and every
    // column of Checks.
    QString candidatesSql() const;

    // The ticked cheques (by Ch_SerNo), their count and total (local amounts, rounded to 2
    // decimals). toggle() ticks or unticks one and writes the count (Bl_InvNo) and the total
    // (Bl_pay, Bl_pay2, Bl_total) into the deposit.
    void toggle(qint64 chequeSerial);
    bool isTicked(qint64 chequeSerial) const { return m_ticked.contains(chequeSerial); }
    int count() const { return int(m_ticked.size()); }
    double total() const { return m_total; }
    void clearTicks();

    // Saves the deposit with its ticked cheques (see the class comment) and forgets the ticks;
    // a new deposit takes its number and advances the type's counter. A cheque that is no
    // longer in the portfolio, due or returned is refused ("الشيك رقم ... لم يعد في الحافظة").
    // Throws RuleError; nothing is written then.
    void save();

    // Whether the current deposit keeps a copy of any cheque.
    bool hasCheques() const;

    // Erases the current deposit: each cheque goes back to the holder it had, then the deposit
    // goes with its entries and copies. Refused when a deposited cheque has moved on since
    // ("لا يمكن حذف الإيداع قبل إلغاء عمليات الشيكات المودعة").
    void erase();

private:
    void portfolioChanged(Platform::Field &field);
    double number(const char *column) const;
    void writeTotals();

    TDataModule1 &m_dataModule;
    std::function<void(Platform::Field &)> m_documentAccountRule;
    bool m_open = false;
    QSet<qint64> m_ticked;
    double m_total = 0;
};

} // namespace Accounting
