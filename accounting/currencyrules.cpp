/*
 * Decides what may be done with a currency and its exchange rates, asking the database through the
 * data module's connection. Deletion walks a list of probe queries and stops at the first that
 * finds a row; a typed rate code is parsed first and then looked up. A prompted rate goes through
 * the shared TCurPrices dataset instead of SQL, so its cursor and edit state are shared with other
 * users of that dataset. The object keeps nothing but a reference to the data module, which must
 * outlive it.
 */
#include "currencyrules.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"
#include "platform/typednumber.h"

#include <QTime>

namespace Accounting {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What uses a currency, in the order the refusals are given, each with its message.
const struct
{
    // Takes the currency code as :p0. Whether a row comes back is what counts, not its value.
    const char *sql;
    const char *message;
} CurrencyUses[] = {
    {"SELECT 1 FROM AcTran WHERE Tr_Cur = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد قيود مسجلة عليها"},
    {"SELECT 1 FROM AcDaly WHERE Dl_Cur = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد قيود مسجلة عليها"},
    {"SELECT 1 FROM Fbills WHERE Bl_cur = :p0 OR \"Bl_ِِAcCur\" = :p0 OR Bl_AcnCur = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد مستندات مسجلة عليها"},
    {"SELECT 1 FROM FbExAcNext WHERE Be_Cur = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد مستندات مسجلة عليها"},
    {"SELECT 1 FROM Facmast WHERE MS_CUR = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد حسابات مسجلة عليها"},
    {"SELECT 1 FROM Finmast WHERE M_CUR = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد أصناف مسجلة عليها"},
    {"SELECT 1 FROM CurPrice WHERE Cur_Code = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. توجد أسعار مسجلة لها"},
    {"SELECT 1 FROM GroupOptions WHERE DefCurrency = :p0 LIMIT 1",
     "لا يمكن حذف العملة .. هي العملة الافتراضية في خيارات الشركة"},
};

// Default accounts kept per currency.
const char *const PerCurrencyTables[] = {"CashAccnts", "ChecksInAc", "ChecksOutAc", "BanksAc",
                                         "ChecksBnkIn"};

} // namespace

CurrencyRules::CurrencyRules(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
}

Platform::Connection &CurrencyRules::connection() const
{
    return m_dataModule.connection();
}

QString CurrencyRules::deleteRefusal(int code) const
{
    if (code == 1)
        return text("لا يمكن حذف العملة المحلية");
    // One parameter set serves every probe below, so a new query must also name its parameter :p0.
    const Platform::Params currency{{text("p0"), code}};
    for (const auto &use : CurrencyUses)
        if (connection().scalar(text(use.sql), currency).isValid())
            return text(use.message);
    // These tables are probed only where they exist, since a query on a missing table would fail.
    // A row whose AccNum is null or 0 holds no account and does not block the deletion.
    for (const char *table : PerCurrencyTables) {
        if (connection().hasTable(text(table))
            && connection()
                   .scalar(text("SELECT 1 FROM ") + text(table)
                               + text(" WHERE CurCode = :p0 AND ifnull(AccNum, 0) <> 0 LIMIT 1"),
                           currency)
                   .isValid())
            return text("لا يمكن حذف العملة .. توجد حسابات ثابتة مرتبطة بها");
    }
    return {};
}

bool CurrencyRules::exists(int code) const
{
    return connection()
        .scalar(text("SELECT 1 FROM CurTypes WHERE CurTypes.Cur_Code = :p0"), {{text("p0"), code}})
        .isValid();
}

// Code 1 is answered without a lookup. Typing " 3 " is trimmed and parsed to 3, giving Foreign
// when CurTypes holds 3 and Unknown otherwise; text that is not an integer is Unknown too.
CurrencyRules::RateCode CurrencyRules::rateCode(const QString &typed) const
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return RateCode::Empty;
    bool ok = false;
    const int code = Platform::typedInt(trimmed, &ok);
    if (ok && code == 1)
        return RateCode::Local;
    return ok && exists(code) ? RateCode::Foreign : RateCode::Unknown;
}

std::optional<int> CurrencyRules::localDecimals() const
{
    const QVariant decimals =
        connection().scalar(text("SELECT Cur_Frctn FROM CurTypes WHERE Cur_Code = 1"));
    // A missing row, a null and a blank text all count as no setting. Without this test toInt()
    // would turn them into 0, which is a valid number of decimals.
    if (!decimals.isValid() || decimals.isNull() || decimals.toString().trimmed().isEmpty())
        return std::nullopt;
    return decimals.toInt();
}

bool CurrencyRules::applyLocalDecimals()
{
    const std::optional<int> decimals = localDecimals();
    // LocalDecimals keeps its former value when the currency row has no decimals.
    if (!decimals)
        return false;
    m_dataModule.LocalDecimals = *decimals;
    return true;
}

void CurrencyRules::appendPromptedRate(int currency, const QDate &date, double price)
{
    // Written as a negation so that NaN is refused as well, and placed before the dataset is
    // opened or put into append mode.
    if (!(price > 0))
        throw Platform::RuleError(text("يجب إدخال سعر العملة"));
    Platform::Dataset &prices = m_dataModule.TCurPrices;
    if (!prices.isActive())
        prices.open();
    prices.append();
    try {
        prices.field(text("Cur_Code")).setValue(currency);
        prices.field(text("Cur_Date")).setValue(date);
        prices.field(text("Cur_time")).setValue(QTime(12, 0));
        prices.field(text("Cur_Price")).setValue(price);
        prices.post();
    } catch (...) {
        // A failing setValue or post can leave the shared dataset on a half-filled new row.
        // Cancelling drops that row before the error goes on to the caller.
        if (prices.isEditing())
            prices.cancel();
        throw;
    }
}

// Each filter is ORed with its switch, so all five parameters are bound even when a filter is off.
// With dateSwitch 0 and from and to both on 5 March, that day's rates are listed, as BETWEEN
// includes both ends. The inner join leaves out rates whose currency is not in CurTypes.
void CurrencyRules::preparePricesQuery(Platform::Dataset &query, const PriceFilter &filter)
{
    // Dates are compared by their day, so that a rate stored with a time of day is still found.
    query.setSql(text("SELECT CurPrice.Cur_Code, Cur_Desc, Cur_Date, Cur_time, Cur_Price "
                      "FROM CurTypes INNER JOIN CurPrice ON CurTypes.Cur_Code = CurPrice.Cur_Code "
                      "WHERE ((date(Cur_Date) between :Fdt and :Tdt) or (:Adt = 9)) "
                      "and ((CurPrice.Cur_Code = :Cur1) or (:Cur9 = 9)) "
                      "order by Cur_Date, CurPrice.Cur_Code, Cur_time"));
    query.setParam(text("Fdt"), Platform::SqlValue::dateText(filter.from));
    query.setParam(text("Tdt"), Platform::SqlValue::dateText(filter.to));
    query.setParam(text("Adt"), filter.dateSwitch);
    query.setParam(text("Cur1"), filter.currency);
    query.setParam(text("Cur9"), filter.currencySwitch);
}

// Zero and negative numbers give nothing, just like unreadable text, which matches what
// appendPromptedRate refuses.
std::optional<double> CurrencyRules::parsePrice(const QString &typed)
{
    bool ok = false;
    const double price = Platform::typedNumber(typed, &ok);
    return ok && price > 0 ? std::optional<double>(price) : std::nullopt;
}

} // namespace Accounting
