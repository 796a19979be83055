/*
 * Rebuilds the tax_calc table from a salary range. The inputs are checked and the tax settings
 * read before the transaction opens, so a refusal happens while the old lines are still in place.
 * Each salary then becomes one inserted row, with every family situation worked out from the same
 * settings.
 */
#include "taxtable.h"

#include "incometax.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <cmath>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

int generateTaxTable(Platform::Connection &connection, double first, double last, int step,
                     const std::function<void(double salary)> &progress)
{
    if (step < 1)
        throw Platform::RuleError(s("يجب أن تكون زيادة الراتب 1 أو أكثر"));
    if (!std::isfinite(first) || !std::isfinite(last))
        throw Platform::RuleError(s("الرجاء إدخال قيمة صحيحة"));
    if (last < first)
        throw Platform::RuleError(s("يجب أن يكون  المبلغ أكبر من مبلغ البداية"));
    // Counted as a double: a range of billions of lines must not wrap round in an int.
    const double lines = Platform::roundTo((last - first) / step, 0) + 1;
    // With step 5, salaries 1000 to 1012 give 12 / 5 = 2.4, rounded to 2, so 3 lines ending at
    // 1010; up to 1013 gives 2.6, rounded to 3, so 4 lines ending at 1015, past the last salary.
    if (lines > maxTaxTableLines)
        throw Platform::RuleError(
            s("لا يتسع جدول الضريبة لأكثر من %1 سطر، والرواتب المدخلة تعطي %2 سطراً: ضيّق مدى "
              "الرواتب أو كبّر زيادة الراتب")
                .arg(maxTaxTableLines)
                .arg(QString::number(lines, 'f', 0)));
    const TaxSettings settings = TaxSettings::read(connection);
    const int steps = int(lines) - 1;

    Platform::TransactionGuard tx(connection);
    connection.execute(s("DELETE FROM tax_calc"));
    const QString insert =
        s("INSERT INTO tax_calc (ratb, single, mar, mar1, mar2, mar3, mar4, mar5, mar6, mar7, "
          "mar8, mar9, mar10) VALUES (:ratb, :single, :mar, :mar1, :mar2, :mar3, :mar4, :mar5, "
          ":mar6, :mar7, :mar8, :mar9, :mar10)");
    // Each salary is computed from the index rather than by repeated addition, so rounding errors
    // do not build up.
    for (int i = 0; i <= steps; ++i) {
        const double salary = first + double(i) * step;
        TaxPayer payer;
        Platform::Params line{{s("ratb"), salary},
                              {s("single"), monthlyIncomeTax(settings, payer, salary)}};
        payer.wives = 1;
        line.set(s("mar"), monthlyIncomeTax(settings, payer, salary));
        for (int children = 1; children <= 10; ++children) {
            payer.children = children;
            line.set(s("mar") + QString::number(children),
                     monthlyIncomeTax(settings, payer, salary));
        }
        connection.execute(insert, line);
        // This runs inside the open transaction: an exception thrown by the callback leaves before
        // the commit.
        if (progress)
            progress(salary);
    }
    tx.commit();
    return steps + 1;
}

} // namespace Payroll
