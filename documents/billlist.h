#pragma once

#include "platform/dataset.h"
#include "platform/params.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TDataModule1;

namespace Documents {

// What the document list shows of one document type. Every value reaches the database as a
// bound parameter; a condition that is off adds nothing to the statement.
struct BillListFilter
{
    // The accounts box, in the order of its items.
    enum class Accounts { All, One, MembersOf, Range, Salesman, SecondAccount };
    // The currency box: every document in local amounts, foreign-currency documents only, the
    // documents of one currency.
    enum class Currency { AllLocal, ForeignOnly, One };
    enum class Vat { All, Taxable, Exempt };
    // The payment box: for bills (and customs declarations) cash bills / credit bills, for the
    // other types documents with a cash part / with cheques.
    enum class Payment { All, CashOrCashPart, CreditOrCheques };
    // Made from a source document (Bl_order) or not.
    enum class Source { All, FromSource, WithoutSource };
    enum class Cancelled { All, NotCancelled, CancelledOnly };

    int type = 0;                          // Bl_type, always applied
    std::optional<int> billClass;          // Bl_Class (0 for none): the restaurant's orders (3)
    Accounts accounts = Accounts::All;
    double account = 0;                    // the account, parent, range start or salesman
    double accountTo = 0;                  // the range's end
    Currency currency = Currency::AllLocal;
    int currencyCode = 1;                  // with Currency::One
    bool byDate = false;                   // Bl_date from `from` to `to`, whole days
    QDate from;
    QDate to;
    Vat vat = Vat::All;
    Payment payment = Payment::All;
    Source source = Source::All;
    std::optional<double> numberFrom;      // both given: Bl_num in the range
    std::optional<double> numberTo;
    std::optional<double> amountFrom;      // both given: the amount (amountColumn) in the range
    std::optional<double> amountTo;
    QString name;                          // Bl_name contains it ("%" and "_" match themselves)
    std::optional<QString> user;           // Bl_user
    std::optional<int> hall;               // Bl_HaleNo
    std::optional<double> waiter;          // Bl_AcNext
    std::optional<int> project;            // Bl_Project
    Cancelled cancelled = Cancelled::All;
    // The dispatch list (types of the dispatch window, 41 and 42): consumed by a successor
    // (BL_bill set) or not, the driver's name and the vehicle containing a text, the table.
    enum class Billed { All, BilledOnly, NotBilled };
    Billed billed = Billed::All;
    QString driver;                        // Bl_Driver contains it
    QString vehicle;                       // Bl_Car contains it
    std::optional<int> table;              // Bl_TableeNo
    // The rows also carry BL_bill, Bl_order, Bl_Driver, Bl_Car, Bl_dlvry, Bl_InvNo and
    // Bl_InvNo2 with the two store names InvNo1Desc and InvNo2Desc.
    bool dispatchColumns = false;
};

// A column the list grid shows: the field and its title.
struct BillListColumn
{
    QString field;
    QString title;
};

// Which columns, sums and boxes the list shows for a type (see BillList::layoutFor).
struct BillListLayout
{
    QList<BillListColumn> columns;
    bool localSums = true;             // the sums in local amounts (Tot2, Vam2, Pay2 ...)
    bool profit = false;               // the profit box (sales bills)
    bool voucherLike = false;          // vouchers, instalments, deposits, material issues
    QString netLabel;                  // Label1
    QString vatLabel;                  // Label5
    bool chequeSums = true;            // the cheque sums of the voucher types (DBEdit8, DBEdit9)
};

// The document list of one type ("فهرس الفواتير"): the documents that pass a BillListFilter
// (the columns the list shows and its commands read: serial, type, number, date, hall and
// table, account, name, the amounts in both currencies, VAT, month and year, second account,
// entry, cancelled and locked marks, user, profit, salesman, class), with their
// currency's short name (Cur_Short), project name (ProjName) and the first 100 characters of
// their notes (blnote), the sums of the same documents from one grouped query,
// and the list's commands: locking a document with its entries, marking the listed documents
// printed, the documents without journal entry, the search by product serial number.
//
// Only stored documents are listed: a document being typed is held in memory until it is saved
// (core/documentedits.h), so it is never in the list, its sums or the missing-entry boxes.
//
//     Documents::BillList list(*DataModule1);
//     list.filter.type = 1;
//     list.refresh();            // rows() on the documents, sums() on the same documents
class BillList
{
public:
    struct Sums
    {
        int count = 0;                 // cntr
        double net2 = 0;               // Tot2: Bl_ntotal2
        double vat2 = 0;               // Vam2: Bl_vatam2
        double pay2 = 0;               // Pay2: Bl_pay2
        double net = 0;                // Tot: Bl_ntotal
        double vat = 0;                // Vam: Bl_vatam
        double pay = 0;                // Pay: Bl_pay
        double total = 0;              // total: Bl_total
        double total2 = 0;             // total2: Bl_total2
        double profit = 0;             // Profit: Bl_offer
    };

    // The statement and bound values of a list.
    struct Built
    {
        QString sql;
        Platform::Params params;
    };

    explicit BillList(TDataModule1 &dataModule);
    BillList(const BillList &) = delete;
    BillList &operator=(const BillList &) = delete;

    // The rows (QBillList), open after refresh(). Ordered by date and number; `storedOrder`
    // orders them by serial instead (the list opened on one account from a document window).
    Platform::Dataset &rows() { return m_rows; }
    bool storedOrder = false;

    // Reruns the rows and the sums with `filter`. With DataModule1.RelocateList set, the list
    // then stands on the row after the document DataModule1.OpenBillSerNo (on it when it is the
    // last) and the flag is cleared. Throws DatabaseError.
    void refresh();
    // The sums of the documents refresh() listed.
    const Sums &sums() const { return m_sums; }

    // The statements of the rows, of their sums and of their serials for `filter`.
    static Built rowsStatement(const BillListFilter &filter, bool storedOrder = false);
    static Built sumsStatement(const BillListFilter &filter);
    static Built serialsStatement(const BillListFilter &filter, bool storedOrder = false);

    // The serials (Bl_SerNo) of the listed documents in the list's order.
    QList<qint64> listedSerials() const;

    // The amount column the amount box compares: Bl_pay (local) for cheque documents 47, 48,
    // vouchers 57, 58, instalments 67, 68 and deposits 111, Bl_pay2 for every other type.
    static QString amountColumn(int type);
    // Bills, asset bills and customs declarations (1 to 4, 11, 13, 130): the payment box picks
    // cash or credit bills; other types pick a cash part or cheques.
    static bool paysByCashOrCredit(int type);
    // Types listed like vouchers (47, 48, 57 to 59, 65 to 68, 111).
    static bool isVoucherLike(int type);
    // The columns, titles, sums and labels of `type`'s list: `localAmounts` when the currency
    // box lists every document in local amounts, `restaurantWork` for work type 3.
    static BillListLayout layoutFor(int type, bool localAmounts, bool restaurantWork,
                                    bool showProject);

    // The window that opens a document of `type` and class `billClass` (Bl_Class) by its
    // serial, and the caption it takes (empty: its own); empty class when the type has none.
    struct DocumentWindow
    {
        QString windowClass;
        QString caption;
    };
    static DocumentWindow windowFor(int type, int billClass);

    // The filter of DataModule1.fbills under which a document window walks the documents it
    // opens (windowFor): those of `type` and class `billClass` (Bl_Class) for the windows of
    // one class (fuel station 1, restaurant 3, point of sale 4), every document of `type` for
    // a negative class.
    static QString windowFilter(int type, int billClass);

    // The list layout that prints the list of `type` (BilListPrint, SndListprint,
    // DisntListPrint, Irslistprint for the dispatch list's types), empty when it prints none.
    static QString printLayout(int type);

    // The report of the listed documents in list layout `layout` (printLayout), the rows
    // being rows() (QBillList) and the sums its summary band adds; the window sets the
    // variables opdate, bgdate, endate, amntops, title, acnum and acdesc.
    Platform::Report printReport(const QString &layout);

    // Locks or unlocks document `serial` and its journal entries in one transaction; the list
    // then stands on the row after it (DataModule1.RelocateList), so that repeated presses walk
    // down the list. Administrators only: anyone else is refused with RuleError and nothing is
    // written.
    void setLocked(qint64 serial, bool locked);

    // Marks every listed document printed (Bl_flag 1: it prints as a copy from then on), by
    // serial, in one transaction. Returns how many were marked.
    int markListedPrinted();

    // The documents of the type without journal entry (Bl_rcrd 0 or empty) dated within the
    // fiscal year, whatever the filters (QBillList2); with `cashVouchers`, the type's vouchers
    // with a cash part and no cash entry (QSandList2). Read-only datasets, opened.
    void openMissingEntries(Platform::Dataset &documents, bool cashVouchers) const;

    // The document lines with product serial numbers of any type whose number contains `text`
    // (every one when empty), ordered by date and serial (QSerNo), opened on `rows`.
    void openSerialSearch(Platform::Dataset &rows, const QString &text) const;

    BillListFilter filter;

private:
    TDataModule1 &m_dataModule;
    Platform::Dataset m_rows;
    Sums m_sums;
};

} // namespace Documents
