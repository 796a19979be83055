/*
 * Turns the documents in Fbills into a month's VAT figures and keeps them in VatDetail (by kind)
 * and VatMaster (by month). Computing runs in a fixed order: the master row is ensured, sales
 * documents are stamped, the kind's sums are stored, and the master is added up from the stored
 * sums. The totals, the payments and the latest month are read from those two tables, so they show
 * the last computation, while the lists, their sums and the undeclared count query Fbills
 * directly. Declaring a purchase document changes its stamp and recomputes its kind in the same
 * transaction. All statements share the data module's connection, and the table of kinds decides
 * which document types belong together and whether date or declaration places them in a month.
 */
#include "vatreturn.h"

#include "core/docrights.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QDate>

namespace Reports {

namespace {

// Decodes as UTF-8 because the captions and messages are Arabic literals; SQL text goes through
// the same helper.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// "Bl_type IN (:t0, :t1 ...)" with the kind's types bound.
QString typeCondition(const VatReturn::Kind &kind, Platform::Params &params)
{
    // The placeholders are numbered by position, so kind 3 gives "Fbills.Bl_type IN (:t0, :t1,
    // :t2)" with 3, 53 and 130 bound. The names t0, t1 and so on are therefore taken in any
    // statement using this condition, and a second call on the same params would overwrite the
    // first one's values.
    QStringList names;
    for (int i = 0; i < kind.types.size(); ++i) {
        const QString name = s("t") + QString::number(i);
        params.set(name, kind.types.at(i));
        names.append(s(":") + name);
    }
    return s("Fbills.Bl_type IN (") + names.join(s(", ")) + s(")");
}

// The month's dates: from its first day to before the next month's first day.
void bindMonth(int year, int month, Platform::Params &params)
{
    // The upper bound is exclusive, which spares working out the month's length and carries over
    // the year: December 2026 binds 2026-12-01 and 2027-01-01.
    const QDate first(year, month, 1);
    params.set(s("bgdt"), first);
    params.set(s("afterdt"), first.addMonths(1));
}

// Plain equality, so a document whose stamp is NULL never matches. The statement using it must
// have :yr and :mn bound.
const QString DeclaredHere = s("(Fbills.Bl_Year = :yr AND Fbills.Bl_Month = :mn)");
// NULL and 0 both mean undeclared: toggleDeclaration writes 0 when it withdraws a document, so
// testing for NULL alone would lose the withdrawn ones.
const QString Undeclared = s("(ifnull(Fbills.Bl_Month, 0) = 0 AND ifnull(Fbills.Bl_Year, 0) = 0)");

// Runs as the beforeOpen hook of both lists, so the formats are applied again each time openLists
// replaces the SQL. A column the dataset lacks is skipped.
void setFormats(Platform::Dataset &rows)
{
    for (const char *name : {"BaseAm", "Bl_vatam2", "Bl_pay2"})
        if (Platform::Field *field = rows.findField(s(name)))
            field->setDisplayFormat(s("###,###,##0.00"));
    if (Platform::Field *field = rows.findField(s("Bl_date")))
        field->setDisplayFormat(s("dd/MM/yyyy"));
}

} // namespace

// The first type of each kind equals its code; the others, such as 51 for kind 1, are counted with
// it. The order here is the order of Totals::kinds. This table is not the only place that names
// the codes: computeMonth, storeMaster and payments list them too, so a new kind has to be
// considered in each.
const QList<VatReturn::Kind> &VatReturn::kinds()
{
    static const QList<Kind> all = {
        {1, {1, 51}, true, s("فواتير المبيعات")},
        {2, {2, 52}, true, s("مردودات المبيعات")},
        {3, {3, 53, 130}, false, s("فواتير المشتريات")},
        {4, {4, 54}, false, s("مردودات المشتريات")},
        {50, {50}, false, s("فواتير المصروفات")},
        {11, {11}, true, s("مبيعات الاصول")},
        {13, {13}, false, s("مشتريات الاصول")},
    };
    return all;
}

// The pointer leads into the static table and stays valid for the life of the program; an unknown
// code gives null, which callers taking a code from outside check first.
const VatReturn::Kind *VatReturn::kind(int code)
{
    for (const Kind &kind : kinds())
        if (kind.code == code)
            return &kind;
    return nullptr;
}

// A kind without a stored row gives all zeros, so a caller can't tell it from one computed as
// zero.
VatReturn::KindTotals VatReturn::Totals::of(int code) const
{
    for (const auto &[kind, figures] : kinds)
        if (kind == code)
            return figures;
    return {};
}

// Keeps a reference to the data module and opens both lists on its connection, so the module must
// outlive this object.
VatReturn::VatReturn(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_taxed(&dataModule.connection())
    , m_zeroRated(&dataModule.connection())
{
    m_taxed.setObjectName(s("QVatSale"));
    m_zeroRated.setObjectName(s("QVatSale2"));
    m_taxed.beforeOpen = setFormats;
    m_zeroRated.beforeOpen = setFormats;
}

VatReturn::~VatReturn()
{
    m_taxed.close();
    m_zeroRated.close();
}

void VatReturn::computeMonth(int year, int month)
{
    Platform::TransactionGuard transaction(m_dataModule.connection());
    ensureMaster(year, month);
    // The right is checked just before each kind is written, so a refusal at a later kind comes
    // after earlier ones were stored; leaving without commit undoes those too. Each pass rewrites
    // the master's sums, and the last pass leaves them covering every kind. The result of kind()
    // is used unchecked because all seven codes are in the table.
    for (int code : {2, 11, 3, 4, 50, 13, 1}) {
        Core::RequireDocAction(code, Core::DocAction::Edit);
        storeKind(year, month, *kind(code));
    }
    transaction.commit();
}

// Also called by toggleDeclaration while its own transaction is open, so the guard here may be
// nested inside an outer one. An unknown code returns before anything is written.
void VatReturn::computeKind(int year, int month, int code)
{
    const Kind *found = kind(code);
    if (!found)
        return;
    Core::RequireDocAction(code, Core::DocAction::Edit);
    Platform::TransactionGuard transaction(m_dataModule.connection());
    ensureMaster(year, month);
    storeKind(year, month, *found);
    transaction.commit();
}

void VatReturn::storeKind(int year, int month, const Kind &kind)
{
    Platform::Connection &company = m_dataModule.connection();
    if (kind.sales) {
        // Every document of the kind dated in the month, whatever its VAT, takes the month.
        Platform::Params params{{s("mn"), month}, {s("yr"), year}};
        bindMonth(year, month, params);
        // IS NOT compares NULL as an ordinary value, so unstamped documents are caught as well,
        // while rows already carrying this month are not written again. With <> a document whose
        // stamp is NULL would be passed over.
        company.execute(s("UPDATE Fbills SET Bl_Month = :mn, Bl_Year = :yr WHERE ")
                            + typeCondition(kind, params)
                            + s(" AND Fbills.Deleted = 0 AND Fbills.Bl_date >= :bgdt "
                                "AND Fbills.Bl_date < :afterdt "
                                "AND (Fbills.Bl_Month IS NOT :mn OR Fbills.Bl_Year IS NOT :yr)"),
                        params);
    }
    // The detail row has to be stored first, since storeMaster adds up VatDetail and not the
    // documents.
    storeSums(year, month, kind);
    storeMaster(year, month);
}

// storeMaster only updates, so without this row the month's totals would be lost silently. An
// existing row keeps its amounts until then.
void VatReturn::ensureMaster(int year, int month)
{
    m_dataModule.connection().execute(
        s("INSERT INTO VatMaster (Vat_year, Vat_Month, Vat_KabdAm, Vat_PayedAm) "
          "SELECT :yr, :mn, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM VatMaster "
          "WHERE Vat_year = :yr AND Vat_Month = :mn)"),
        {{s("yr"), year}, {s("mn"), month}});
}

QString VatReturn::kindSumsSql(const Kind &kind, int year, int month, Platform::Params &params)
{
    params.set(s("mn"), month);
    params.set(s("yr"), year);
    // Sales sums go by date and do not depend on the stamps; purchase sums go by the stamp alone.
    // Bl_Expnc3 enters the taxed base on the sales side only. A document whose Bl_vatam2 is NULL
    // meets neither the > 0 nor the <= 0 test and so adds to no sum.
    if (kind.sales) {
        bindMonth(year, month, params);
        return s("SELECT total(CASE WHEN Bl_vatam2 > 0 THEN Bl_ntotal2 + ifnull(Bl_Expnc3, 0) "
                 "END), total(CASE WHEN Bl_vatam2 > 0 THEN Bl_vatam2 END), "
                 "total(CASE WHEN Bl_vatam2 <= 0 THEN Bl_pay2 END) FROM Fbills WHERE ")
            + typeCondition(kind, params)
            + s(" AND Fbills.Deleted = 0 AND Fbills.Bl_date >= :bgdt "
                "AND Fbills.Bl_date < :afterdt");
    }
    return s("SELECT total(CASE WHEN Bl_vatam2 > 0 THEN Bl_ntotal2 END), "
             "total(CASE WHEN Bl_vatam2 > 0 THEN Bl_vatam2 END), "
             "total(CASE WHEN Bl_vatam2 <= 0 THEN Bl_pay2 END) FROM Fbills WHERE ")
        + typeCondition(kind, params) + s(" AND Fbills.Deleted = 0 AND ") + DeclaredHere;
}

// total() gives 0 when no document matches, so a kind without documents still gets a row of zeros,
// replacing figures from an earlier computation. The sums are rounded, not the single documents:
// 100.4 + 100.4 is stored as 201, not 200. ON CONFLICT relies on a unique key over year, month and
// type.
void VatReturn::storeSums(int year, int month, const Kind &kind)
{
    Platform::Connection &company = m_dataModule.connection();
    Platform::Params params;
    const QString sql = kindSumsSql(kind, year, month, params);
    Platform::Statement sums(company, sql);
    sums.bind(params);
    double base = 0, vat = 0, zero = 0;
    if (sums.next()) {
        base = sums.value(0).toDouble();
        vat = sums.value(1).toDouble();
        zero = sums.value(2).toDouble();
    }
    company.execute(
        s("INSERT INTO VatDetail (Vat_year, Vat_Month, Vat_Type, Vat_BasAm, Vat_VatAm, Vat_BasAm2) "
          "VALUES (:yr, :mn, :kind, :base, :vat, :zero) "
          "ON CONFLICT (Vat_year, Vat_Month, Vat_Type) DO UPDATE SET Vat_BasAm = :base, "
          "Vat_VatAm = :vat, Vat_BasAm2 = :zero"),
        {{s("yr"), year}, {s("mn"), month}, {s("kind"), kind.code},
         {s("base"), Platform::roundTo(base, 0)}, {s("vat"), Platform::roundTo(vat, 0)},
         {s("zero"), Platform::roundTo(zero, 0)}});
}

// Output is kinds 1 and 11 less returns 2; input is every other type less returns 4. With VAT of
// 150, 15 and 30 for kinds 1, 11 and 2, output is 135; with 90, 10, 5 and 15 for kinds 3, 50, 13
// and 4, input is 90. A type not named here falls into the input through the ELSE, so a further
// sales kind must be added to both IN lists.
void VatReturn::storeMaster(int year, int month)
{
    m_dataModule.connection().execute(
        s("UPDATE VatMaster SET "
          "Vat_KabdAm = (SELECT total(CASE WHEN Vat_Type IN (1, 11) THEN Vat_VatAm "
          "WHEN Vat_Type = 2 THEN -Vat_VatAm ELSE 0 END) FROM VatDetail d "
          "WHERE d.Vat_year = :yr AND d.Vat_Month = :mn), "
          "Vat_PayedAm = (SELECT total(CASE WHEN Vat_Type = 4 THEN -Vat_VatAm "
          "WHEN Vat_Type IN (1, 2, 11) THEN 0 ELSE Vat_VatAm END) FROM VatDetail d "
          "WHERE d.Vat_year = :yr AND d.Vat_Month = :mn) "
          "WHERE Vat_year = :yr AND Vat_Month = :mn"),
        {{s("yr"), year}, {s("mn"), month}});
}

void VatReturn::openLists(int year, int month, int code, bool declaredOnly)
{
    // Closed before the code is looked up, so an unknown code leaves both lists closed instead of
    // showing the previous kind's rows.
    m_taxed.close();
    m_zeroRated.close();
    const Kind *found = kind(code);
    if (!found)
        return;
    for (const bool taxed : {true, false}) {
        Platform::Dataset &list = taxed ? m_taxed : m_zeroRated;
        Platform::Params params{{s("mn"), month}, {s("yr"), year}};
        // The zero-rated list leaves out Bl_Expnc3 even on the sales side.
        const QString base = taxed && found->sales
            ? s("Fbills.Bl_ntotal2 + ifnull(Fbills.Bl_Expnc3, 0)") : s("Fbills.Bl_ntotal2");
        // The columns the page shows and the declaration reads: the sales side names each
        // document's type, the purchase side shows its month stamp.
        QString sql = s("SELECT Fbills.Bl_SerNo, Fbills.Bl_num, Fbills.Bl_date, Fbills.Bl_acno, "
                        "Fbills.Bl_name, Fbills.Bl_taxno, ")
            + (found->sales ? s("Counters.DescList AS Desclist, ") : QString()) + base
            + s(" AS BaseAm, Fbills.Bl_vatpc, Fbills.Bl_vatam2, Fbills.Bl_pay2")
            + (found->sales ? s(" FROM Fbills LEFT JOIN Counters ON Counters.Counter_No = "
                                "Fbills.Bl_type WHERE ")
                            : s(", Fbills.Bl_Month, Fbills.Bl_Year FROM Fbills WHERE "))
            + (taxed ? s("Fbills.Bl_vatam2 > 0") : s("Fbills.Bl_vatam2 <= 0")) + s(" AND ")
            + typeCondition(*found, params) + s(" AND Fbills.Deleted = 0");
        bindMonth(year, month, params);
        // The undeclared part has no lower date bound: the March list also offers an undeclared
        // bill dated in January, so that late documents can still be claimed. The parentheses
        // around the OR keep the type, Deleted and date conditions applying to both halves.
        if (found->sales)
            sql += s(" AND Fbills.Bl_date >= :bgdt AND Fbills.Bl_date < :afterdt");
        else if (declaredOnly)
            sql += s(" AND ") + DeclaredHere;
        else
            sql += s(" AND Fbills.Bl_date < :afterdt AND (") + Undeclared + s(" OR ")
                + DeclaredHere + s(")");
        sql += s(" ORDER BY Fbills.Bl_date, Fbills.Bl_num");
        list.setSql(sql);
        list.params() = params;
        list.open();
    }
}

// For a purchase kind the sums can be smaller than the list on screen, because undeclared rows are
// listed but not added. The amounts are not rounded here, so they may differ slightly from the
// whole units that totals() returns.
VatReturn::ListSums VatReturn::listSums(int year, int month, int code) const
{
    const Kind *found = kind(code);
    if (!found)
        return {};
    Platform::Params params{{s("mn"), month}, {s("yr"), year}};
    QString sql = s("SELECT total(Bl_ntotal2") + (found->sales ? s(" + ifnull(Bl_Expnc3, 0)")
                                                               : QString())
        + s("), total(Bl_vatam2), total(Bl_pay2) FROM Fbills WHERE Bl_vatam2 > 0 AND ")
        + typeCondition(*found, params) + s(" AND Fbills.Deleted = 0 AND ");
    if (found->sales) {
        bindMonth(year, month, params);
        sql += s("Fbills.Bl_date >= :bgdt AND Fbills.Bl_date < :afterdt");
    } else {
        sql += DeclaredHere;
    }
    Platform::Statement sums(m_dataModule.connection(), sql);
    sums.bind(params);
    ListSums result;
    if (sums.next()) {
        result.base = sums.value(0).toDouble();
        result.vat = sums.value(1).toDouble();
        result.total = sums.value(2).toDouble();
    }
    return result;
}

int VatReturn::toggleDeclaration(int year, int month, qint64 serial, int listedMonth)
{
    Platform::Connection &company = m_dataModule.connection();
    Platform::TransactionGuard transaction(company);
    Platform::Statement row(company, s("SELECT Bl_type, ifnull(Bl_Month, 0), ifnull(Bl_Year, 0) "
                                       "FROM Fbills WHERE Bl_SerNo = :n AND Deleted = 0"));
    row.bind({{s("n"), serial}});
    // These checks throw before anything is written; the list was read earlier, outside this
    // transaction, so the row may have been cancelled or stamped differently since.
    if (!row.next())
        throw Platform::StaleRowError(s("لم يعد المستند في القائمة، أعيدت قراءتها"));
    const int type = row.value(0).toInt();
    const int stored = row.value(1).toInt();
    if (stored != listedMonth)
        throw Platform::StaleRowError(s("قام مستخدم آخر بتغيير إدراج المستند، أعيدت قراءة القائمة"));
    const Kind *owner = nullptr;
    // Only purchase kinds are searched, because a sales stamp comes from the document's date; a
    // type 1 document is refused. For a type 53 document the owner is kind 3, so the user needs
    // the edit right for 53 here and for 3 in computeKind.
    for (const Kind &candidate : kinds())
        if (!candidate.sales && candidate.types.contains(type))
            owner = &candidate;
    if (!owner)
        throw Platform::RuleError(s("المستند ليس من مستندات المدفوعات"));
    Core::RequireDocAction(type, Core::DocAction::Edit);
    // A toggle: with month 3, an undeclared document gets 3 and the year, and a declared one gets
    // 0 and 0.
    const int newMonth = stored != 0 ? 0 : month;
    const int newYear = stored != 0 ? 0 : year;
    // Written only while the stamp is still the one just read.
    const int changed = company.execute(
        s("UPDATE Fbills SET Bl_Month = :nm, Bl_Year = :ny WHERE Bl_SerNo = :n "
          "AND ifnull(Bl_Month, 0) = :om AND ifnull(Bl_Year, 0) = :oy"),
        {{s("nm"), newMonth}, {s("ny"), newYear}, {s("n"), serial}, {s("om"), stored},
         {s("oy"), row.value(2).toInt()}});
    // The WHERE repeats the values read above, with NULL taken as 0 on both sides, so no row
    // changes if the stamp moved in between. The exception then leaves the transaction
    // uncommitted.
    if (changed != 1)
        throw Platform::StaleRowError(s("لم يعد المستند في القائمة، أعيدت قراءتها"));
    // Must follow the update, as the sums select purchase documents by the new stamp.
    computeKind(year, month, owner->code);
    transaction.commit();
    return newMonth;
}

// A month never computed returns stored = false, zero amounts and "0.0". Using the master example
// of 135 and 90, the balance is 45 and the percentage "33.333".
VatReturn::Totals VatReturn::totals(int year, int month) const
{
    Totals result;
    Platform::Connection &company = m_dataModule.connection();
    Platform::Statement master(company, s("SELECT ifnull(Vat_KabdAm, 0), ifnull(Vat_PayedAm, 0) "
                                          "FROM VatMaster WHERE Vat_year = :yr AND Vat_Month = :mn"));
    master.bind({{s("yr"), year}, {s("mn"), month}});
    if (master.next()) {
        result.stored = true;
        result.output = master.value(0).toDouble();
        result.input = master.value(1).toDouble();
    }
    result.balance = result.output - result.input;
    result.percentage = percentageText(result.output, result.input);
    Platform::Statement details(company, s("SELECT Vat_Type, ifnull(Vat_BasAm, 0), "
                                           "ifnull(Vat_VatAm, 0), ifnull(Vat_BasAm2, 0) "
                                           "FROM VatDetail WHERE Vat_year = :yr AND Vat_Month = :mn"));
    details.bind({{s("yr"), year}, {s("mn"), month}});
    QList<std::pair<int, KindTotals>> stored;
    while (details.next()) {
        KindTotals figures;
        figures.base = Platform::roundTo(details.value(1).toDouble(), 0);
        figures.vat = Platform::roundTo(details.value(2).toDouble(), 0);
        figures.total = Platform::roundTo(figures.base + figures.vat, 0);
        figures.zeroRated = Platform::roundTo(details.value(3).toDouble(), 0);
        stored.append({details.value(0).toInt(), figures});
    }
    // Puts the rows, read in no set order, into page order; a stored type that is not in the table
    // is dropped.
    for (const Kind &kind : kinds())
        for (const auto &row : stored)
            if (row.first == kind.code)
                result.kinds.append(row);
    return result;
}

std::optional<std::pair<int, int>> VatReturn::latestMonth() const
{
    Platform::Statement last(m_dataModule.connection(),
                             s("SELECT Vat_year, Vat_Month FROM VatMaster "
                               "ORDER BY Vat_year DESC, Vat_Month DESC LIMIT 1"));
    if (!last.next())
        return std::nullopt;
    return std::pair{last.value(0).toInt(), last.value(1).toInt()};
}

QString VatReturn::percentageText(double output, double input)
{
    // The second test is not covered by the first: output 0 with input -10, when returns exceed
    // purchases, would otherwise divide by zero.
    if (input >= output || output <= 0)
        return s("0.0");
    return QString::asprintf("%6.3f", (output - input) / output * 100);
}

int VatReturn::undeclaredPurchases(int year, int month) const
{
    QList<int> types;
    for (const Kind &kind : kinds())
        if (!kind.sales)
            types += kind.types;
    // A temporary kind joining the types of all purchase kinds, returns included, so that one
    // condition covers them; its code 0 is never stored. Only the month's end bounds the dates, so
    // documents left over from earlier months count too.
    const Kind purchases{0, types, false, QString()};
    Platform::Params params;
    const QString condition = typeCondition(purchases, params);
    bindMonth(year, month, params);
    Platform::Statement count(m_dataModule.connection(),
                              s("SELECT count(*) FROM Fbills WHERE Fbills.Bl_vatam2 > 0 AND ")
                                  + condition + s(" AND Fbills.Deleted = 0 AND Fbills.Bl_date < "
                                                  ":afterdt AND ")
                                  + Undeclared);
    count.bind(params);
    return count.next() ? count.value(0).toInt() : 0;
}

// Reads the stored whole-unit sums, so it gives 0 for a month not computed. Returns (kind 4) are
// not deducted and zero-rated totals are not included.
double VatReturn::payments(int year, int month) const
{
    return m_dataModule.connection()
        .scalar(s("SELECT total(ifnull(Vat_BasAm, 0) + ifnull(Vat_VatAm, 0)) FROM VatDetail "
                  "WHERE Vat_year = :yr AND Vat_Month = :mn AND Vat_Type IN (3, 13, 50)"),
                {{s("yr"), year}, {s("mn"), month}})
        .toDouble();
}

std::optional<VatReturn::Receipts> VatReturn::receipts(double payments, int administrative,
                                                       int profit)
{
    // Together the percentages must stay below 100, or the divisor below would be zero or
    // negative.
    if (administrative < 0 || profit < 0 || administrative + profit >= 100)
        return std::nullopt;
    const double a = administrative / 100.0;
    const double p = profit / 100.0;
    Receipts result;
    // Chosen so that payments, expenses and profit add up to the receipts: payments of 8500 with
    // 10 and 5 percent give 8500 / 0.85 = 10000, expenses 1000 and profit 500.
    result.receipts = payments / (1 - (a + p));
    result.expenses = result.receipts * a;
    result.profit = result.receipts * p;
    return result;
}

// Twelve is a minimum width: a longer amount is written in full and pushes the column out of line.
QString VatReturn::amountText(double amount)
{
    return QString::asprintf("%12.2f", amount);
}

} // namespace Reports
