/*
 * Lists the documents of one type from Fbills under a filter, with their sums, and holds the
 * per-type choices of columns, window and print layout. conditions() turns the filter into one
 * WHERE text with its parameters, shared by the rows, the sums, the serials and the marking as
 * printed, so these agree on which documents are listed. refresh() runs the sums first because
 * their row count feeds the paged rows dataset. Actions that change documents write in a
 * transaction, bring the shared datasets up to date where no edit is open, and then call
 * refresh().
 */
#include "billlist.h"

#include "documentrules_p.h"

#include "core/docrights.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/likepattern.h"

namespace Documents {

using Rules::text;

namespace {

// The WHERE clause of a list over Fbills as "b".
QString conditions(const BillListFilter &f, Platform::Params &params)
{
    // The type condition is always present, so the result is never empty and callers can put WHERE
    // before it unchecked. Values are bound and not joined into the text; each parameter is set
    // only along with the condition that names it.
    QStringList where{text("b.Bl_type = :type")};
    params.set(text("type"), f.type);
    // Documents with a null class count as class 0, so asking for class 0 finds them too.
    if (f.billClass) {
        where.append(text("ifnull(b.Bl_Class, 0) = :billClass"));
        params.set(text("billClass"), *f.billClass);
    }

    // The choices other than All share the parameter :account, which is bound once after the
    // switch; Range adds its upper end itself. A new choice has to use :account in its condition
    // or be left out of that binding.
    switch (f.accounts) {
    case BillListFilter::Accounts::All:
        break;
    case BillListFilter::Accounts::One:
        where.append(text("b.Bl_acno = :account"));
        break;
    case BillListFilter::Accounts::MembersOf:
        where.append(text("b.Bl_acno IN (SELECT MS_NUM FROM Facmast WHERE MS_FLW = :account)"));
        break;
    case BillListFilter::Accounts::Range:
        where.append(text("b.Bl_acno BETWEEN :account AND :accountTo"));
        params.set(text("accountTo"), f.accountTo);
        break;
    case BillListFilter::Accounts::Salesman:
        where.append(text("b.Bl_SaleMan = :account"));
        break;
    case BillListFilter::Accounts::SecondAccount:
        where.append(text("b.Bl_AcNext = :account"));
        break;
    }
    if (f.accounts != BillListFilter::Accounts::All)
        params.set(text("account"), f.account);

    if (f.currency == BillListFilter::Currency::ForeignOnly) {
        where.append(text("b.Bl_cur <> 1"));
    } else if (f.currency == BillListFilter::Currency::One) {
        where.append(text("b.Bl_cur = :currency"));
        params.set(text("currency"), f.currencyCode);
    }

    // A range with an invalid end is ignored as a whole. From 1 to 31 January becomes "from 1
    // January, before 1 February", so a document stored as 31 January 17:30 is listed.
    if (f.byDate && f.from.isValid() && f.to.isValid()) {
        // Whole days, whatever time of day a stored date carries.
        where.append(text("b.Bl_date >= :dateFrom AND b.Bl_date < :dateAfter"));
        params.set(text("dateFrom"), f.from);
        params.set(text("dateAfter"), f.to.addDays(1));
    }

    if (f.vat == BillListFilter::Vat::Taxable)
        where.append(text("b.Bl_vatpc > 0"));
    else if (f.vat == BillListFilter::Vat::Exempt)
        where.append(text("ifnull(b.Bl_vatpc, 0) = 0"));

    // Two ways to tell payments apart. Types for which paysByCashOrCredit() is true carry a flag
    // in Bl_HPay. The others are judged by their amounts, Bl_vatam on the first choice and
    // Bl_total on the second, so a document with both amounts appears under either choice.
    if (f.payment != BillListFilter::Payment::All) {
        const bool first = f.payment == BillListFilter::Payment::CashOrCashPart;
        if (BillList::paysByCashOrCredit(f.type))
            where.append(first ? text("b.Bl_HPay = 1") : text("ifnull(b.Bl_HPay, 0) <> 1"));
        else
            where.append(first ? text("ifnull(b.Bl_vatam, 0) <> 0")
                               : text("ifnull(b.Bl_total, 0) <> 0"));
    }

    // A null Bl_order reads as 0, which means no source document.
    if (f.source == BillListFilter::Source::FromSource)
        where.append(text("ifnull(b.Bl_order, 0) <> 0"));
    else if (f.source == BillListFilter::Source::WithoutSource)
        where.append(text("ifnull(b.Bl_order, 0) = 0"));

    // Both ends must be given, and both are included; a single end puts no condition on the list.
    // The amount range below works the same way.
    if (f.numberFrom && f.numberTo) {
        where.append(text("b.Bl_num BETWEEN :numberFrom AND :numberTo"));
        params.set(text("numberFrom"), *f.numberFrom);
        params.set(text("numberTo"), *f.numberTo);
    }
    if (f.amountFrom && f.amountTo) {
        where.append(text("b.") + BillList::amountColumn(f.type)
                     + text(" BETWEEN :amountFrom AND :amountTo"));
        params.set(text("amountFrom"), *f.amountFrom);
        params.set(text("amountTo"), *f.amountTo);
    }
    // The pattern from containing() and the Escape text after the condition belong together. The
    // driver and vehicle filters repeat the pair.
    if (!f.name.isEmpty()) {
        where.append(text("b.Bl_name LIKE :name") + Platform::LikePattern::Escape);
        params.set(text("name"), Platform::LikePattern::containing(f.name));
    }
    if (f.user) {
        where.append(text("b.Bl_user = :user"));
        params.set(text("user"), *f.user);
    }
    if (f.hall) {
        where.append(text("b.Bl_HaleNo = :hall"));
        params.set(text("hall"), *f.hall);
    }
    // Tests the same column as Accounts::SecondAccount but under its own parameter, so the two can
    // be set together and a document must then meet both.
    if (f.waiter) {
        where.append(text("b.Bl_AcNext = :waiter"));
        params.set(text("waiter"), *f.waiter);
    }
    if (f.project) {
        where.append(text("b.Bl_Project = :project"));
        params.set(text("project"), *f.project);
    }
    // A null BL_bill counts as not billed.
    if (f.billed == BillListFilter::Billed::BilledOnly)
        where.append(text("ifnull(b.BL_bill, 0) <> 0"));
    else if (f.billed == BillListFilter::Billed::NotBilled)
        where.append(text("ifnull(b.BL_bill, 0) = 0"));
    if (!f.driver.isEmpty()) {
        where.append(text("b.Bl_Driver LIKE :driver") + Platform::LikePattern::Escape);
        params.set(text("driver"), Platform::LikePattern::containing(f.driver));
    }
    if (!f.vehicle.isEmpty()) {
        where.append(text("b.Bl_Car LIKE :vehicle") + Platform::LikePattern::Escape);
        params.set(text("vehicle"), Platform::LikePattern::containing(f.vehicle));
    }
    if (f.table) {
        where.append(text("b.Bl_TableeNo = :tableNo"));
        params.set(text("tableNo"), *f.table);
    }
    // With neither of these two choices no condition is added, and cancelled documents are listed
    // beside the others.
    if (f.cancelled == BillListFilter::Cancelled::NotCancelled)
        where.append(text("b.Deleted = 0"));
    else if (f.cancelled == BillListFilter::Cancelled::CancelledOnly)
        where.append(text("b.Deleted <> 0"));
    return where.join(text(" AND "));
}

QString orderClause(bool storedOrder)
{
    // The serial ends the sort, so two documents with the same date and number still have a fixed
    // order. Paging needs that, as a page resumes after a given row. The key list given to
    // setTextOrder() in refresh() must name the same columns in the same order.
    return storedOrder ? text(" ORDER BY b.Bl_SerNo")
                       : text(" ORDER BY b.Bl_date, b.Bl_num, b.Bl_SerNo");
}

// A grid reads a list longer than this a page at a time.
constexpr int LongListRows = 256;

// Both ends belong to the range.
bool inRange(int type, int low, int high)
{
    return type >= low && type <= high;
}

void setFormats(Platform::Dataset &rows, const TDataModule1 &dm)
{
    // Columns ending in 2 take the local amount format, the others the format of the default
    // currency. A column the statement did not select is skipped, which lets one function serve
    // datasets with different columns.
    const QString local = dm.localAmountFormat();
    const QString document = dm.defaultCurrencyFormat();
    for (const char *name : {"Bl_total2", "Bl_ntotal2", "Bl_vatam2", "Bl_pay2"})
        if (Platform::Field *field = rows.findField(text(name)))
            field->setDisplayFormat(local);
    for (const char *name : {"Bl_ntotal", "Bl_total", "Bl_vatam", "Bl_pay", "Bl_offer"})
        if (Platform::Field *field = rows.findField(text(name)))
            field->setDisplayFormat(document);
}

} // namespace

BillList::BillList(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(text("QBillList"));
    // Runs at each opening, so formats changed in the data module since the last one are picked
    // up.
    m_rows.beforeOpen = [this](Platform::Dataset &rows) { setFormats(rows, m_dataModule); };
}

namespace {

// The rows' statement in its parts: the columns and the joins, the conditions, the order.
struct RowsParts
{
    // The parts stay separate because a page's statement puts its own condition between `select`
    // and `where`.
    QString select;
    QString where;
    QString order;
    Platform::Params params;
};

RowsParts rowsParts(const BillListFilter &filter, bool storedOrder)
{
    // The joins are outer ones, so a document whose currency, project or store has no matching row
    // stays in the list with that name empty. The dispatch columns and the INVENTORY joins must
    // switch together, since i1 and i2 exist only with the joins. The note is cut to its first 100
    // characters.
    RowsParts parts;
    // The columns the grid, the sums, the commands and the windows walking the list read.
    parts.select = text("SELECT b.Bl_SerNo, b.Bl_type, b.Bl_num, b.Bl_date, b.Bl_HaleNo, "
                        "b.Bl_TableeNo, b.Bl_acno, b.Bl_name, b.Bl_ntotal2, b.Bl_vatam2, "
                        "b.Bl_total2, b.Bl_pay2, b.Bl_vatpc, b.Bl_ntotal, b.Bl_vatam, "
                        "b.Bl_total, b.Bl_pay, c.Cur_Short, b.Bl_Month, b.Bl_Year, b.Bl_AcNext, "
                        "b.Bl_rcrd, b.Deleted, b.Locked, b.Bl_user, b.Bl_offer, "
                        "p.Name AS ProjName, b.Bl_SaleMan, b.Bl_Class, "
                        "substr(b.Bl_note, 1, 100) AS blnote")
        + (filter.dispatchColumns
               ? text(", b.BL_bill, b.Bl_order, b.Bl_Driver, b.Bl_Car, b.Bl_dlvry, b.Bl_InvNo, "
                      "b.Bl_InvNo2, i1.INVN_DESC AS InvNo1Desc, i2.INVN_DESC AS InvNo2Desc ")
               : text(" "))
        + text("FROM Fbills AS b "
               "LEFT JOIN CurTypes AS c ON c.Cur_Code = b.Bl_cur "
               "LEFT JOIN Projects AS p ON p.Num = b.Bl_Project ")
        + (filter.dispatchColumns
               ? text("LEFT JOIN INVENTORY AS i1 ON i1.INVN_NO = b.Bl_InvNo "
                      "LEFT JOIN INVENTORY AS i2 ON i2.INVN_NO = b.Bl_InvNo2 ")
               : QString());
    parts.where = conditions(filter, parts.params);
    parts.order = orderClause(storedOrder);
    return parts;
}

} // namespace

BillList::Built BillList::rowsStatement(const BillListFilter &filter, bool storedOrder)
{
    RowsParts parts = rowsParts(filter, storedOrder);
    // `parts.params` holds the values for the names in `parts.where`, so text and parameters leave
    // together and must be used together.
    return {parts.select + text("WHERE ") + parts.where + parts.order, std::move(parts.params)};
}

BillList::Built BillList::sumsStatement(const BillListFilter &filter)
{
    // refresh() reads these columns by position, so a change of order here needs the same change
    // there. SQLite's total() gives 0 and not null when nothing matches. The first count skips
    // documents without a number, while the last counts the rows themselves and is the one used
    // for paging.
    Built built;
    built.sql = text("SELECT count(b.Bl_num), total(b.Bl_ntotal2), total(b.Bl_vatam2), "
                     "total(b.Bl_pay2), total(b.Bl_ntotal), total(b.Bl_vatam), total(b.Bl_pay), "
                     "total(b.Bl_total), total(b.Bl_total2), total(b.Bl_offer), count(*) "
                     "FROM Fbills AS b WHERE ")
        + conditions(filter, built.params);
    return built;
}

BillList::Built BillList::serialsStatement(const BillListFilter &filter, bool storedOrder)
{
    // Has the conditions and the order of the rows' statement but needs none of its joins.
    Built built;
    built.sql = text("SELECT b.Bl_SerNo FROM Fbills AS b WHERE ")
        + conditions(filter, built.params) + orderClause(storedOrder);
    return built;
}

void BillList::refresh()
{
    // The sums and the count of the rows from one grouped pass over the documents; the rows
    // are then counted by it and, when a grid shows them and they are many, read a screen at a
    // time in the list's order, each page after the last row of the page before it (its date,
    // number and serial) rather than by its place from the start.
    const Built sum = sumsStatement(filter);
    Platform::Statement statement(m_dataModule.connection(), sum.sql);
    statement.bind(sum.params);
    // Cleared before reading, so no figure of an earlier filter can remain.
    m_sums = Sums();
    qint64 rows = 0;
    if (statement.next()) {
        m_sums.count = statement.value(0).toInt();
        m_sums.net2 = statement.value(1).toDouble();
        m_sums.vat2 = statement.value(2).toDouble();
        m_sums.pay2 = statement.value(3).toDouble();
        m_sums.net = statement.value(4).toDouble();
        m_sums.vat = statement.value(5).toDouble();
        m_sums.pay = statement.value(6).toDouble();
        m_sums.total = statement.value(7).toDouble();
        m_sums.total2 = statement.value(8).toDouble();
        m_sums.profit = statement.value(9).toDouble();
        rows = statement.value(10).toLongLong();
    }
    // The sums query is finished before the dataset opens on the same connection.
    statement.reset();

    RowsParts parts = rowsParts(filter, storedOrder);
    const QString sql = parts.select + text("WHERE ") + parts.where + parts.order;
    m_rows.close();
    // The same text keeps the fields it defined (and their formats) from the last run.
    if (m_rows.sql() != sql) {
        // This block depends on the statement text alone. A filter that differs only in its values
        // gives the same text and skips it; changing the order or adding a condition changes the
        // text and sets up count, key, order and paging afresh.
        m_rows.setSql(sql);
        // The count was already made with the sums, so the dataset's count statement just hands
        // back that number.
        m_rows.setCountSql(text("SELECT :listedRows"));
        m_rows.setUniqueKeyFields(text("Bl_SerNo"));
        m_rows.setTextOrder(storedOrder ? text("Bl_SerNo") : text("Bl_date;Bl_num;Bl_SerNo"));
        // A page: the list's text with the condition of the rows after (before) a row put
        // first among its conditions, so that SQLite starts from the date index there.
        m_rows.setPageText(
            [select = parts.select, where = parts.where](const QString &condition) -> QString {
                // The parentheses keep an OR inside the page condition from mixing with the AND
                // that follows. `select` and `where` are captured as copies, so the function stays
                // usable after refresh() returns.
                return select + text("WHERE (") + condition + text(") AND ") + where;
            },
            true);
        m_rows.setLongResultRows(LongListRows);
    }
    // Replaces the whole parameter set, so listedRows must be set after it and not before.
    m_rows.params() = std::move(parts.params);
    m_rows.setParam(text("listedRows"), rows);
    m_rows.open();

    if (m_dataModule.RelocateList) {
        // Goes to the document in OpenBillSerNo and then one row on, unless it is the last: from
        // row 4 of 10 to row 5, from row 10 it stays. The request is dropped afterwards even when
        // the document is not in the list, so it serves one refresh.
        if (m_rows.locate(text("Bl_SerNo"), m_dataModule.OpenBillSerNo)
            && m_rows.recNo() < m_rows.recordCount())
            m_rows.next();
        m_dataModule.RelocateList = false;
    }
}

QList<qint64> BillList::listedSerials() const
{
    // Asks the file again instead of walking m_rows, so the cursor does not move and no pages are
    // loaded. It follows the filter as it is set now, which may differ from the rows shown if
    // refresh() has not run since.
    const Built serials = serialsStatement(filter, storedOrder);
    Platform::Statement statement(m_dataModule.connection(), serials.sql);
    statement.bind(serials.params);
    QList<qint64> result;
    while (statement.next())
        result.append(statement.value(0).toLongLong());
    return result;
}

QString BillList::amountColumn(int type)
{
    // The column an amount range is compared with. Its result is joined into SQL text, so it must
    // stay a fixed column name.
    switch (type) {
    case 47: case 48: case 57: case 58: case 67: case 68: case 111:
        return text("Bl_pay");
    default:
        return text("Bl_pay2");
    }
}

bool BillList::paysByCashOrCredit(int type)
{
    // Decides which columns the payment filter reads in conditions().
    return inRange(type, 1, 4) || type == 11 || type == 13 || type == 130;
}

bool BillList::isVoucherLike(int type)
{
    return type == 47 || type == 48 || inRange(type, 57, 59) || inRange(type, 65, 68)
        || type == 111;
}

// Starts from the full column list, collects the names to drop, and filters once at the end. A
// name dropped by one rule therefore cannot be brought back by a later one, and naming it twice
// does no harm. Retitling and labels do depend on order: the later block wins. Types in neither
// the bill group nor the voucher group, such as 20, keep both sets of amount columns.
BillListLayout BillList::layoutFor(int type, bool localAmounts, bool restaurantWork,
                                   bool showProject)
{
    // The order here is the order of the columns in the grid.
    static const char *const all[][2] = {
        {"Bl_num", "الرقم"}, {"Bl_date", "التاريخ"}, {"Bl_HaleNo", "الصالة"},
        {"Bl_TableeNo", "الطاولة"}, {"Bl_acno", "رقم الحساب"}, {"Bl_name", "اسم الحساب"},
        {"Bl_ntotal2", "مبلغ قبل ض.م"}, {"Bl_vatam2", "مبلغ ض.م"},
        {"Bl_total2", "مبلغ شيكات ع.أ"}, {"Bl_pay2", "الاجمالي"}, {"Bl_vatpc", "ض.م %"},
        {"Bl_ntotal", "مبلغ قبل ض.م"}, {"Bl_vatam", "مبلغ ض.م"}, {"Bl_total", "مبلغ شيكات ع.م"},
        {"Bl_pay", "الاجمالي"}, {"Cur_Short", "العملة"}, {"Bl_Month", "شهر ض.م"},
        {"Bl_Year", "سنة"}, {"Bl_AcNext", "ح/الصندوق"}, {"Bl_rcrd", "قيد محاسبي"},
        {"Deleted", "لاغية"}, {"Locked", "مغلق"}, {"Bl_user", "رقم المستخدم"},
        {"Bl_offer", "ارباح المبيعات"}, {"ProjName", "اسم المشروع"},
        {"Bl_SaleMan", "مندوب المبيعات"}, {"Bl_SerNo", "مسلسل"}, {"blnote", "ملاحظات"}};

    BillListLayout layout;
    for (const auto &column : all)
        layout.columns.append({text(column[0]), text(column[1])});
    QStringList removed;
    // Changes a title in place and does nothing for an unknown field. A retitled column can still
    // be dropped at the end.
    auto retitle = [&layout](const char *field, const char *title) {
        for (BillListColumn &column : layout.columns)
            if (column.field.compare(text(field), Qt::CaseInsensitive) == 0)
                column.title = text(title);
    };

    // Only type 1 shows the profit, which is kept in Bl_offer.
    layout.profit = type == 1;
    if (type != 1)
        removed << text("Bl_offer");
    if (!showProject)
        removed << text("ProjName");
    if (type == 47 || type == 48 || inRange(type, 55, 59) || inRange(type, 65, 68)
        || type == 111)
        removed << text("Bl_vatpc");

    const bool discountVoucher = type == 55 || type == 56;
    // These types show one set of amounts: the columns ending in 2 with `localAmounts`, the plain
    // ones without. A discount voucher (55 or 56) is left with a single amount, Bl_pay2 or Bl_pay,
    // under the title for the discount.
    if (inRange(type, 1, 4) || type == 11 || type == 13 || inRange(type, 50, 56) || type == 59
        || type == 130) {
        // The hall and table columns survive for type 1 in restaurant work and are dropped for the
        // other types of this group.
        if (!(type == 1 && restaurantWork))
            removed << text("Bl_HaleNo") << text("Bl_TableeNo");
        removed << text("Bl_AcNext") << text("Bl_total") << text("Bl_total2");
        if (discountVoucher) {
            removed << text("Bl_Year") << text("Bl_Month");
            retitle("Bl_pay", "مبلغ الخصم");
            retitle("Bl_pay2", "مبلغ الخصم");
        }
        layout.netLabel = text("مجموع قبل ض.م");
        layout.vatLabel = text("مجموع ض.م");
        layout.chequeSums = false;
        if (localAmounts) {
            removed << text("Bl_ntotal") << text("Bl_vatam") << text("Bl_pay");
            if (discountVoucher)
                removed << text("Bl_ntotal2") << text("Bl_vatam2");
        } else {
            removed << text("Bl_ntotal2") << text("Bl_vatam2") << text("Bl_pay2");
            if (discountVoucher)
                removed << text("Bl_ntotal") << text("Bl_vatam");
        }
        layout.localSums = localAmounts;
    }
    if (type == 59)
        removed << text("Bl_acno") << text("Bl_name") << text("Cur_Short") << text("Bl_SaleMan");
    // Must follow the block above, because type 59 goes through both and takes the labels set
    // here. Between them the two blocks drop its amount columns whichever way `localAmounts` is
    // set: one removes one set, the other removes the opposite set.
    if (isVoucherLike(type)) {
        layout.voucherLike = true;
        retitle("Bl_vatam", "نقدا");
        retitle("Bl_vatam2", "نقدا");
        layout.vatLabel = text("مجموع نقدي");
        layout.netLabel = text("مجموع شيكات");
        layout.chequeSums = true;
        removed << text("Bl_HaleNo") << text("Bl_TableeNo") << text("Bl_ntotal")
                << text("Bl_ntotal2") << text("Bl_Month");
        if (!inRange(type, 65, 68))
            removed << text("Bl_Year");
        // Vouchers keep their local amounts in the plain columns.
        if (localAmounts)
            removed << text("Bl_total2") << text("Bl_vatam2") << text("Bl_pay2");
        else
            removed << text("Bl_total") << text("Bl_vatam") << text("Bl_pay");
        layout.localSums = localAmounts;
        // These types show no sum labels. For 67 and 68 the Bl_Year column is kept and titled as
        // the number of instalments; 65 and 66 lose it.
        if (inRange(type, 65, 68)) {
            layout.chequeSums = false;
            layout.vatLabel.clear();
            layout.netLabel.clear();
            if (type >= 67)
                retitle("Bl_Year", "عدد الأقساط");
            else
                removed << text("Bl_Year");
            removed << text("Bl_total") << text("Bl_vatam") << text("Bl_AcNext")
                    << text("Bl_rcrd") << text("Bl_vatam2");
        }
    }

    // Copies the surviving columns in their original order.
    QList<BillListColumn> kept;
    for (const BillListColumn &column : layout.columns)
        if (!removed.contains(column.field, Qt::CaseInsensitive))
            kept.append(column);
    layout.columns = kept;
    return layout;
}

BillList::DocumentWindow BillList::windowFor(int type, int billClass)
{
    // The class chooses the window for these types; a class without a case of its own falls to the
    // general bill window. The second value is a title, empty where none is given.
    if (inRange(type, 1, 4) || type == 11 || type == 13) {
        switch (billClass) {
        case 1: return {text("TPetrSaleBilF"), text("فاتورة بيع محروقات")};
        case 3: return {text("TRestSaleBilF"), text("فاتورة بيع مطعم")};
        case 4: return {text("TSaleBilF"), text("فاتورة نقطة بيع")};
        default: return {text("Tbillform"), QString()};
        }
    }
    if (type == 50)
        return {text("TExpBillFrm"), QString()};
    if (inRange(type, 51, 56))
        return {text("TIsharF"), QString()};
    if (type == 57 || type == 58 || type == 65 || type == 66)
        return {text("TSndfrm"), QString()};
    if (type == 59)
        return {text("TSarfItemsF"), QString()};
    if (type == 67 || type == 68)
        return {text("TKistSandF"), QString()};
    if (type == 111)
        return {text("TChk2BankF"), QString()};
    if (type == 130)
        return {text("TBayanF"), QString()};
    // Has to stand before the range test below, which also takes in type 20 and would open the
    // general window for a restaurant order.
    if (type == 20 && billClass == 3)
        return {text("TRestSaleBilF"), text("طلبية مطعم")};
    if (inRange(type, 20, 23) || inRange(type, 30, 32) || inRange(type, 60, 63))
        return {text("TIrsFrm"), QString()};
    if (type == 41 || type == 42)
        return {text("TInvtranKdF"), QString()};
    // A type without a window, such as 47, gives an empty result, which the caller has to expect.
    return {};
}

QString BillList::windowFilter(int type, int billClass)
{
    // A negative class means no class was asked for. Type 1 with class 3 gives "bl_type = 1 and
    // bl_class = 3"; type 1 with class -1 gives "bl_type=1".
    if (billClass < 0)
        return QStringLiteral("bl_type=%1").arg(type);
    return QStringLiteral("bl_type = %1 and bl_class = %2").arg(type).arg(billClass);
}

QString BillList::printLayout(int type)
{
    if (type == 47 || type == 48 || type == 57 || type == 58)
        return text("SndListprint");
    if (inRange(type, 1, 4) || type == 11 || type == 13 || inRange(type, 50, 54) || type == 130)
        return text("BilListPrint");
    if (type == 55 || type == 56)
        return text("DisntListPrint");
    if (inRange(type, 20, 23) || inRange(type, 30, 32) || inRange(type, 60, 63) || type == 41
        || type == 42)
        return text("Irslistprint");
    // Types without a list layout, 59 and 65 to 68 among them, give an empty name.
    return QString();
}

Platform::Report BillList::printReport(const QString &layout)
{
    Platform::Report report = Platform::Report::fromTemplate(layout);
    // The report gets the address of m_rows and not a copy, so this BillList must live as long as
    // the report is in use. The dataset name is the one the constructor gives m_rows.
    report.setDataset(text("QBillList"), &m_rows);
    return report;
}

void BillList::setLocked(qint64 serial, bool locked)
{
    // With no document selected there is nothing to lock, so this ends quietly before the rights
    // check can raise an error.
    if (serial <= 0)
        return;
    // Erasing for good is the administrators' right alone; locking is theirs too.
    if (!Core::MayDoDocAction(filter.type, Core::DocAction::Erase))
        throw Platform::RuleError(text("ليس لديك صلاحيات التعامل مع المستند")
                                      + QLatin1Char('\n') + text("راجع الصلاحيات من مدير النظام"),
                                  text("locking needs an administrator"));
    Platform::Connection &db = m_dataModule.connection();
    const Platform::Params params{{text("locked"), locked}, {text("serial"), serial}};
    {
        // The document and its entries in AcDaly are changed in one transaction, so the two cannot
        // end up with different lock states.
        Platform::TransactionGuard tx(db);
        db.execute(text("UPDATE AcDaly SET Dl_Locked = :locked WHERE Dl_BlSerNo = :serial"),
                   params);
        db.execute(text("UPDATE Fbills SET Locked = :locked WHERE Bl_SerNo = :serial"), params);
        tx.commit();
    }
    // The shared datasets are read again to show the new state. One that is being edited or holds
    // edits is passed over so that the user's work is not disturbed; it shows the old state until
    // it is next read.
    for (Platform::Dataset *shared : {&m_dataModule.AcDaly, &m_dataModule.fbills})
        if (shared->isActive() && !shared->isEditing() && !shared->hasHeldEdits())
            shared->requery();
    // Makes refresh() return to this document and step on to the row after it, if there is one.
    m_dataModule.OpenBillSerNo = serial;
    m_dataModule.RelocateList = true;
    refresh();
}

int BillList::markListedPrinted()
{
    Platform::Params params;
    const QString where = conditions(filter, params);
    Platform::Connection &db = m_dataModule.connection();
    Platform::TransactionGuard tx(db);
    // Counted in the same transaction and with the same conditions as the update, so the number
    // returned is the number of documents marked. Those already marked are counted too.
    const int marked = db.scalar(text("SELECT count(*) FROM Fbills AS b WHERE ") + where, params)
                           .toInt();
    // The conditions name their columns through the alias b, hence the inner SELECT that defines
    // it. The update covers the whole filtered list, not just the pages the grid has loaded.
    db.execute(text("UPDATE Fbills SET Bl_flag = 1 WHERE Bl_SerNo IN "
                    "(SELECT b.Bl_SerNo FROM Fbills AS b WHERE ")
                   + where + text(")"),
               params);
    tx.commit();
    if (m_dataModule.fbills.isActive() && !m_dataModule.fbills.isEditing()
        && !m_dataModule.fbills.hasHeldEdits())
        m_dataModule.fbills.requery();
    // Taken before refresh(), which closes and reopens the rows, and used afterwards to put the
    // user back on the same row.
    const Platform::Bookmark position = m_rows.bookmark();
    refresh();
    if (position.isValid())
        m_rows.gotoBookmark(position);
    return marked;
}

void BillList::openMissingEntries(Platform::Dataset &documents, bool cashVouchers) const
{
    // Uses only the type from the filter; the dates are the fiscal year of the data module, with
    // its last day included in full. A document is listed when its Bl_rcrd is null or 0.
    documents.close();
    documents.setConnection(&m_dataModule.connection());
    QString sql = text("SELECT b.*, c.Cur_Short FROM Fbills AS b "
                       "LEFT JOIN CurTypes AS c ON c.Cur_Code = b.Bl_cur "
                       "WHERE b.Bl_type = :type AND ifnull(b.Bl_rcrd, 0) = 0 "
                       "AND b.Bl_date >= :dateFrom AND b.Bl_date < :dateAfter");
    // Narrows the list to documents with an amount above 0 in Bl_vatam, the column layoutFor()
    // titles as cash for vouchers.
    if (cashVouchers)
        sql += text(" AND b.Bl_vatam > 0");
    documents.setSql(sql + text(" ORDER BY b.Bl_date, b.Bl_num, b.Bl_SerNo"));
    documents.params().clear();
    documents.setParam(text("type"), filter.type);
    documents.setParam(text("dateFrom"), m_dataModule.FiscalBegin);
    documents.setParam(text("dateAfter"), m_dataModule.FiscalEnd.addDays(1));
    // The function stored in the caller's dataset keeps a pointer to this BillList, so the dataset
    // must not be opened again after the list is gone.
    documents.beforeOpen = [this](Platform::Dataset &rows) { setFormats(rows, m_dataModule); };
    documents.open();
}

void BillList::openSerialSearch(Platform::Dataset &rows, const QString &number) const
{
    rows.close();
    rows.setConnection(&m_dataModule.connection());
    // Searches across document types and ignores the list's filter. The inner joins leave out
    // lines without a row in FBordSNo, and a line with several such rows appears once for each.
    // "Desc" is quoted because it is an SQL keyword.
    QString sql = text("SELECT b.Bl_SerNo, b.Bl_type, k.\"Desc\" AS CDesc, b.Bl_num, b.Bl_date, "
                       "b.Bl_acno, b.Bl_name, o.Or_SerNo, o.Or_InvNum, o.Or_desc, s.Ord_Number "
                       "FROM Fbills AS b JOIN Fborder AS o ON o.Or_BlSerNo = b.Bl_SerNo "
                       "JOIN FBordSNo AS s ON s.Ord_SerNo = o.Or_SerNo "
                       "LEFT JOIN Counters AS k ON k.Counter_No = b.Bl_type");
    // Cleared first, so that a search without a number does not keep the :number of the search
    // before it.
    rows.params().clear();
    // An empty number adds no condition, so all recorded numbers are listed; otherwise a part of
    // the number is enough to find it.
    if (!number.isEmpty()) {
        sql += text(" WHERE s.Ord_Number LIKE :number") + Platform::LikePattern::Escape;
        rows.setParam(text("number"), Platform::LikePattern::containing(number));
    }
    rows.setSql(sql + text(" ORDER BY b.Bl_date, b.Bl_SerNo"));
    rows.open();
}

} // namespace Documents
