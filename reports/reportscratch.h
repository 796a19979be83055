#pragma once

#include <QString>

class TDataModule1;

namespace Reports {

// The name of a report's scratch table: the logged-in user's code followed by the report's own
// suffix, so that two reports open at once (the group totals and a statement below them, the
// trial balance and a statement opened from it) never share rows. The tables are temporary
// tables of the company connection: other users and other programs never see them.
QString scratchTableName(const TDataModule1 &dataModule, const QString &suffix);

} // namespace Reports
