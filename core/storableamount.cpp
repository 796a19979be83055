/*
 * Decides whether an amount still fits the precision of a double at a given number of decimals,
 * and throws a RuleError when it does not. Both row checks pass their values to
 * RequireStorableAmount, which relies on IsStorableAmount for the verdict and on
 * LargestStorableAmount for the bound it shows. Decimals outside 0 to 6 are cut to that range
 * throughout.
 */
#include "storableamount.h"

#include "tdatamodule1.h"

#include "platform/datasetrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace Core {

namespace {

// 10^(15 - decimals): the first amount no longer held to its last unit, once rounded (worked
// out once for each of the 0 to 6 places).
double firstBeyond(int decimals)
{
    // Entry 2 is 10^13 and entry 3 is 10^12; the static is filled on the first call only.
    static const auto bounds = [] {
        std::array<double, 7> powers{};
        for (int places = 0; places <= 6; ++places)
            powers[std::size_t(places)] = std::pow(10.0, 15 - places);
        return powers;
    }();
    return bounds[std::size_t(std::clamp(decimals, 0, 6))];
}

void requireStorableValue(const QVariant &value, int decimals)
{
    if (value.isNull() || !value.isValid())
        return;
    RequireStorableAmount(value.toDouble(), decimals);
}

} // namespace

double LargestStorableAmount(int decimals)
{
    const int places = std::clamp(decimals, 0, 6);
    // With 2 places: 10^13 - 0.01 = 9,999,999,999,999.99.
    return firstBeyond(places) - std::pow(10.0, -places);
}

bool IsStorableAmount(double amount, int decimals)
{
    // A whole unit below the bound, no rounding reaches it (a NaN fails the comparison).
    if (std::abs(amount) <= firstBeyond(decimals) - 1)
        return true;
    // Infinities and NaN stop here, before any rounding.
    if (!std::isfinite(amount) || std::abs(amount) >= firstBeyond(decimals))
        return false;
    // Only amounts less than one unit under the bound get here, where rounding can still carry
    // them over it: with 3 decimals 999,999,999,999.9996 rounds to 10^12 and is refused, while
    // 999,999,999,999.999 stays below and passes.
    return std::abs(Platform::roundTo(amount, std::clamp(decimals, 0, 6))) < firstBeyond(decimals);
}

void RequireStorableAmount(double amount, int decimals)
{
    if (IsStorableAmount(amount, decimals))
        return;
    const int places = std::clamp(decimals, 0, 6);
    if (!std::isfinite(amount))
        throw Platform::RuleError(QString::fromUtf8("لا يمكن حفظ المبلغ: القيمة ليست رقماً"),
                                  QStringLiteral("an amount is not a finite number"));
    const QString bound = QLocale(QLocale::English).toString(LargestStorableAmount(places), 'f',
                                                             places);
    // The technical text gives the amount with 17 significant digits, enough to identify the exact
    // double.
    throw Platform::RuleError(QString::fromUtf8("لا يمكن حفظ المبلغ: أكبر مبلغ تحفظه الدفاتر ")
                                  + bound,
                              QStringLiteral("amount %1 is beyond %2")
                                  .arg(QString::number(amount, 'g', 17), bound));
}

void RequireStorableAmounts(Platform::Dataset &row, int decimals)
{
    const int count = row.fieldCount();
    for (int i = 0; i < count; ++i) {
        Platform::Field &field = row.fieldAt(i);
        // Fields of other kinds or types are skipped, so only Float data fields can refuse the
        // row.
        if (field.kind() == Platform::FieldKind::Data && field.type() == Platform::FieldType::Float)
            requireStorableValue(field.value(), decimals);
    }
}

void RequireStorableAmounts(const Platform::DatasetRow &row, int decimals)
{
    const int count = row.columnCount();
    for (int i = 0; i < count; ++i) {
        if (row.isAmountAt(i)) {
            RequireStorableAmount(row.asFloatAt(i), decimals);
            continue;
        }
        const QVariant &value = row.valueAt(i);
        // Outside the amount columns the value's own type decides: a non-null double is checked,
        // while integers and texts pass untouched.
        if (value.typeId() == QMetaType::Double && !value.isNull())
            RequireStorableAmount(*static_cast<const double *>(value.constData()), decimals);
    }
}

int AmountDecimals()
{
    return DataModule1 ? DataModule1->LocalDecimals : 3;
}

} // namespace Core
