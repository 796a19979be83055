/*
 * Runs two linked queries over the stored monthly VAT figures, the month list and the kinds of one
 * month. The constructor sets both statements once; open() binds the year, reopens the month list,
 * totals the same months with a separate statement and then opens the kinds of the first row.
 * openKinds() can be called again for another month without touching the list or the sums.
 */
#include "vatyearreport.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Set as the beforeOpen hook of both datasets. Neither query has all of these columns, so a name
// that is not found is skipped.
void moneyFormats(Platform::Dataset &rows)
{
    for (const char *name : {"Vat_KabdAm", "Vat_PayedAm", "Vat_BalAm", "Vat_BasAm", "Vat_VatAm",
                             "Vat_BasAm2", "Vat_Total"})
        if (Platform::Field *field = rows.findField(s(name)))
            field->setDisplayFormat(s("###,###,##0.00"));
}

} // namespace

VatYearReport::VatYearReport(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_months(&dataModule.connection())
    , m_kinds(&dataModule.connection())
{
    m_months.setObjectName(s("QVatYear"));
    m_kinds.setObjectName(s("QVatMonDet"));
    m_months.beforeOpen = moneyFormats;
    m_kinds.beforeOpen = moneyFormats;
    // The :p9 = 9 branch switches the year condition off. A NULL amount counts as 0, so a month
    // without input tax has its output tax as balance.
    m_months.setSql(s("SELECT Vat_year, Vat_Month, ifnull(Vat_KabdAm, 0) AS Vat_KabdAm, "
                      "ifnull(Vat_PayedAm, 0) AS Vat_PayedAm, "
                      "ifnull(Vat_KabdAm, 0) - ifnull(Vat_PayedAm, 0) AS Vat_BalAm "
                      "FROM VatMaster WHERE (Vat_year = :p0) OR (:p9 = 9) "
                      "ORDER BY Vat_year, Vat_Month"));
    // The left join keeps a detail row whose type has no Counters row; its Desc is then NULL.
    m_kinds.setSql(s("SELECT d.Vat_year, d.Vat_Month, d.Vat_Type, c.DescList AS \"Desc\", "
                     "d.Vat_BasAm, d.Vat_VatAm, d.Vat_BasAm2, "
                     "ifnull(d.Vat_BasAm, 0) + ifnull(d.Vat_VatAm, 0) + ifnull(d.Vat_BasAm2, 0) "
                     "AS Vat_Total FROM VatDetail d "
                     "LEFT JOIN Counters c ON c.Counter_No = d.Vat_Type "
                     "WHERE d.Vat_year = :yy AND d.Vat_Month = :mm ORDER BY d.Vat_Type"));
}

VatYearReport::~VatYearReport()
{
    m_kinds.close();
    m_months.close();
}

VatYearReport::Sums VatYearReport::open(std::optional<int> year)
{
    // For 2026 this binds p0 = 2026 and p9 = 0; without a year p0 = 0 and p9 = 9, which lets every
    // row through.
    const Platform::Params params{{s("p0"), year.value_or(0)}, {s("p9"), year ? 0 : 9}};
    m_months.close();
    m_months.params() = params;
    m_months.open();
    m_sums = Sums();
    Platform::Statement sums(m_dataModule.connection(),
                             s("SELECT count(*), total(Vat_KabdAm), total(Vat_PayedAm) "
                               "FROM VatMaster WHERE (Vat_year = :p0) OR (:p9 = 9)"));
    sums.bind(params);
    // The count tells "no month" from months whose amounts add up to zero, since total() gives 0
    // in both cases.
    if (sums.next() && sums.value(0).toInt() > 0) {
        m_sums.any = true;
        m_sums.output = sums.value(1).toDouble();
        m_sums.input = sums.value(2).toDouble();
        m_sums.balance = m_sums.output - m_sums.input;
    }
    // Year 0 closes the kinds, so those of an earlier open() do not stay beside an empty list.
    if (m_months.isEmpty())
        openKinds(0, 0);
    else
        openKinds(m_months.field(s("Vat_year")).asInt(), m_months.field(s("Vat_Month")).asInt());
    return m_sums;
}

void VatYearReport::openKinds(int year, int month)
{
    m_kinds.close();
    if (year == 0)
        return;
    m_kinds.params() = Platform::Params{{s("yy"), year}, {s("mm"), month}};
    m_kinds.open();
}

} // namespace Reports
