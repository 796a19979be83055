/*
 * Hangs the checks of the tax brackets, the exemptions and the working-time constants on the hooks
 * of their datasets, and words the question asked before the tax currency changes. The hooks run
 * later, as a row is added, typed in, posted or deleted, and they keep a reference to the module,
 * which must therefore outlive their use. A check refuses by throwing out of its hook. The bracket
 * checks compare the row being posted with the rows stored in WTAX, so they see a neighbouring
 * bracket only as it was last saved.
 */
#include "payrollsettings.h"

#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The key by which a check leaves the row itself out of its queries. A row not stored yet gives
// -1: a null bound to "SerNo <> :k" would make the comparison null in SQL, so that no row would
// match and a repeated serial would pass.
qint64 ownKey(Platform::Dataset &d, const char *keyColumn)
{
    const Platform::Field &key = d.field(s(keyColumn));
    return key.isNull() || d.state() == Platform::DatasetState::Insert ? -1 : key.asLongLong();
}

// Stops at the first field below zero. The message is the same whichever field it was, so it has
// to suit the whole list.
void refuseNegative(Platform::Dataset &d, std::initializer_list<const char *> names,
                    const QString &message)
{
    for (const char *name : names)
        if (d.field(s(name)).asFloat() < 0)
            throw Platform::RuleError(message);
}

// A table of one row: no second row, no delete.
void keepOneRow(Platform::Dataset &d, TDM_WORKERS &workers, const QString &table)
{
    // Counts the rows stored in the table itself, not those the dataset has loaded. The table name
    // is captured by value because the hook runs long after this function has returned.
    d.beforeInsert = [&workers, table](Platform::Dataset &) {
        if (workers.connection().scalar(s("SELECT count(*) FROM \"") + table + s("\"")).toInt() > 0)
            throw Platform::RuleError(s("خطأ : هذه الإعدادات سجل واحد، لا يمكن إضافة سجل آخر"));
    };
    d.beforeDelete = [](Platform::Dataset &) {
        throw Platform::RuleError(s("خطأ : لا يمكن حذف سجل الإعدادات"));
    };
}

// The tax a bracket keeps, its display column T_PAY: the rate rounded to a whole number, of the
// bound; a bound of 0 leaves the column as it is.
void showBracketTax(Platform::Dataset &d)
{
    // With a bound of 1000 and a rate of 12.4 the rate rounds to 12 and T_PAY becomes 12 / 100 ×
    // 1000 = 120.
    const double bound = d.field(s("T_SALA")).asFloat();
    if (bound != 0)
        d.field(s("T_PAY")).setValue(Platform::roundTo(d.field(s("T_NESB")).asFloat(), 0) / 100
                                     * bound);
}

void checkBracket(Platform::Dataset &d, Platform::Connection &connection)
{
    // Both nulls are refused before anything is read as a number, so that the comparisons below
    // work on values really typed.
    if (d.field(s("T_SERL")).isNull())
        throw Platform::RuleError(s("يجب تسجيل رقم الشريحة"));
    if (d.field(s("T_SALA")).isNull())
        throw Platform::RuleError(s("يجب تسجيل مبلغ الشريحة"));
    const qint64 self = ownKey(d, "SerNo");
    const int serial = d.field(s("T_SERL")).asInt();
    const double bound = d.field(s("T_SALA")).asFloat();
    const double rate = d.field(s("T_NESB")).asFloat();
    // Leaving out the row's own key lets a stored bracket be saved again under its own serial. The
    // query selects a constant, so a valid result means that another row was found.
    if (connection.scalar(s("SELECT 1 FROM WTAX WHERE T_SERL = :n AND SerNo <> :k"),
                          {{s("n"), serial}, {s("k"), self}}).isValid())
        throw Platform::RuleError(s("رقم الشريحة مكرر"));
    if (bound < 0)
        throw Platform::RuleError(s("يجب ألا يكون مبلغ الشريحة سالباً"));
    if (rate < 0 || rate > 100)
        throw Platform::RuleError(s("يجب أن تكون نسبة الضريبة بين 0 و 100"));
    // The neighbours are found by serial, and gaps in the numbering do not matter. With bracket 1
    // at 1000 and bracket 3 at 5000, bracket 2 may hold 1001 or 4999, but neither 1000 nor 5000,
    // since an equal bound is refused too.
    const Platform::Params around{{s("n"), serial}, {s("k"), self}};
    const QVariant below = connection.scalar(
        s("SELECT max(T_SALA) FROM WTAX WHERE T_SERL < :n AND SerNo <> :k"), around);
    const QVariant above = connection.scalar(
        s("SELECT min(T_SALA) FROM WTAX WHERE T_SERL > :n AND SerNo <> :k"), around);
    // max and min over no rows give null, so the first bracket has no lower neighbour to pass and
    // the last one no upper limit.
    if ((!below.isNull() && below.isValid() && below.toDouble() >= bound)
        || (!above.isNull() && above.isValid() && above.toDouble() <= bound))
        throw Platform::RuleError(s("يجب أن يكون مبلغ الشريحة أكبر من مبلغ الشريحة التي "
                                    "قبلها وأقل من مبلغ الشريحة التي بعدها"));

    showBracketTax(d);
    // Only the nearest lower serial is read, because its T_PAY2 already carries the sum of those
    // before it. If it holds T_PAY 100 and T_PAY2 50, this row gets 150.
    Platform::Statement previous(connection,
                                 s("SELECT T_PAY, T_PAY2 FROM WTAX WHERE T_SERL < :n "
                                   "AND SerNo <> :k ORDER BY T_SERL DESC LIMIT 1"));
    previous.bind(around);
    d.field(s("T_PAY2")).setValue(previous.next()
                                      ? previous.value(0).toDouble() + previous.value(1).toDouble()
                                      : 0.0);
}

} // namespace

void bindSettingsRules(TDM_WORKERS &workers)
{
    workers.TWTAX.onNewRecord = [&workers](Platform::Dataset &d) {
        // COALESCE turns the null maximum of an empty table into 0, so the first bracket gets
        // serial 1.
        d.field(s("T_SERL")).setValue(
            workers.connection().scalar(s("SELECT COALESCE(max(T_SERL), 0) + 1 FROM WTAX")));
    };
    workers.TWTAX.beforePost = [&workers](Platform::Dataset &d) {
        checkBracket(d, workers.connection());
    };
    // The fields exist once the table is open.
    workers.TWTAX.afterOpen = [](Platform::Dataset &d) {
        // T_PAY is not among the watched fields, so writing it from the handler does not call the
        // handler again.
        for (const char *typed : {"T_SALA", "T_NESB"})
            d.field(s(typed)).onChange = [](Platform::Field &field) {
                showBracketTax(field.dataset());
            };
    };

    keepOneRow(workers.TWTAX2, workers, s("WTAX2"));
    workers.TWTAX2.beforePost = [&workers](Platform::Dataset &d) {
        refuseNegative(d, {"REDPC", "WIFE", "KIDS", "relative_pay", "UNIV", "rent", "house_buy",
                           "medical_pay", "max_dis"},
                       s("يجب ألا يكون مبلغ الإعفاء سالباً"));
        // Both ends are allowed: 0 and 100 pass.
        const double general = d.field(s("GlobalPc")).asFloat();
        if (general < 0 || general > 100)
            throw Platform::RuleError(s("يجب أن تكون نسبة إعفاء الضريبة بين 0 و 100"));
        const Platform::Field &currency = d.field(s("cur_code"));
        // The null test comes first, so the currency is looked up only when one is chosen; a code
        // with no row in CurTypes is refused with the same message.
        if (currency.isNull()
            || !workers.connection()
                    .scalar(s("SELECT 1 FROM CurTypes WHERE Cur_Code = :c"),
                            {{s("c"), currency.asInt()}})
                    .isValid())
            throw Platform::RuleError(s("يجب تحديد نوع عملة ضريبة الدخل"));
    };

    keepOneRow(workers.Tratbconst, workers, s("ratbconst"));
    workers.Tratbconst.beforePost = [](Platform::Dataset &d) {
        refuseNegative(d, {"BLateMinutes", "LBeforeMinutes", "AllDayMinutes"},
                       s("يجب ألا تكون الدقائق سالبة"));
        // The limits take in the longest month and a leap year, and 0 passes in both fields.
        const int perMonth = d.field(s("dayofmonth")).asInt();
        const int perYear = d.field(s("dayofyear")).asInt();
        if (perMonth < 0 || perMonth > 31)
            throw Platform::RuleError(s("يجب أن تكون أيام العمل في الشهر بين 0 و 31"));
        if (perYear < 0 || perYear > 366)
            throw Platform::RuleError(s("يجب أن تكون أيام العمل في السنة بين 0 و 366"));
    };
}

std::optional<QString> taxCurrencyChangeQuestion(Platform::Connection &connection, int from,
                                                 int to)
{
    // An unchanged currency is settled before any query is run.
    if (from == to)
        return std::nullopt;
    // One row from either table is enough, hence LIMIT 1 over the union. COALESCE is needed on
    // each amount: a single null would make the whole sum null, and exemptions that are filled in
    // would go unnoticed.
    const bool typed =
        connection.scalar(s("SELECT 1 FROM WTAX WHERE T_SALA > 0 UNION ALL SELECT 1 FROM WTAX2 "
                            "WHERE COALESCE(REDPC, 0) + COALESCE(WIFE, 0) + COALESCE(KIDS, 0) "
                            "+ COALESCE(relative_pay, 0) + COALESCE(UNIV, 0) + COALESCE(rent, 0) "
                            "+ COALESCE(house_buy, 0) + COALESCE(medical_pay, 0) "
                            "+ COALESCE(max_dis, 0) > 0 LIMIT 1"))
            .isValid();
    if (!typed)
        return std::nullopt;
    const auto name = [&connection](int currency) {
        return connection
            .scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"), {{s("c"), currency}})
            .toString();
    };
    // A currency code that CurTypes does not hold leaves its name empty between the quotation
    // marks, and the question is still asked.
    return s("مبالغ شرائح ضريبة الدخل والإعفاءات مسجلة بعملة «") + name(from)
        + s("»، ولا تحول إلى «") + name(to)
        + s("» بتغيير العملة: تبقى الأرقام كما هي وتقرأ بالعملة الجديدة.\n"
            "هل تريد تغيير عملة ضريبة الدخل ؟");
}

} // namespace Payroll
