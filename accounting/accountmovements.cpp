/*
 * Composes the SQL for one side of an account's movements and hands it to two datasets, one for
 * the lines and one for the sums. The lines, their count and the sums filter on the same side and
 * account, so a condition changed in one must change in all three. The account stays open as :p in
 * both datasets.
 */
#include "accountmovements.h"

#include "platform/dataset.h"

namespace Accounting {

void AccountMovements::prepare(Platform::Dataset &lines, Platform::Dataset &sums, Side side)
{
    const QString type = QString::number(int(side));
    // One line's entry column, read for the lines a grid shows only.
    auto entry = [](const char *column) {
        // A subselect, unlike an inner join, keeps a line whose entry row is absent, with null in
        // these columns.
        return QStringLiteral("(SELECT %1 FROM AcDaly WHERE AcDaly.Dl_SerNo = AcTran.Tr_DlSerNo) AS %1")
            .arg(QLatin1String(column));
    };
    lines.setSql(QStringLiteral("SELECT Tr_Amnt1, Tr_Amnt2, Tr_Date AS Dl_Date, ") + entry("Dl_Bill")
                 + QStringLiteral(", ") + entry("Dl_rcrd") + QStringLiteral(", ") + entry("Dl_BType")
                 + QStringLiteral(", ") + entry("Dl_note1")
                 + QStringLiteral(", Tr_DlSerNo AS Dl_SerNo, ") + entry("Dl_BlSerNo")
                 + QStringLiteral(" FROM AcTran WHERE Tr_type = ") + type
                 + QStringLiteral(" AND Tr_Num = :p ORDER BY Tr_Date, Tr_SerNo"));
    lines.setCountSql(QStringLiteral("SELECT count(*) FROM AcTran WHERE Tr_type = ") + type
                      + QStringLiteral(" AND Tr_Num = :p"));
    lines.setPageLongResults(true);
    sums.setSql(QStringLiteral("SELECT sum(Tr_Amnt1) AS Amnt1, sum(Tr_Amnt2) AS Amnt2, "
                               "count(*) AS Cntr FROM AcTran WHERE Tr_type = ")
                + type + QStringLiteral(" AND Tr_Num = :p"));
}

} // namespace Accounting
