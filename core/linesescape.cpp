/*
 * Handles Esc for a lines grid: the guards let other events pass, and a refused cell or a reported
 * error still consumes the key without running `step`.
 */
#include "linesescape.h"

#include "formhelpers.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

namespace Core {

bool LinesEscaped(Platform::DataGrid *grid, bool editing, QObject *watched, QEvent *event,
                  const std::function<void()> &step)
{
    if (!editing || grid->isReadOnly() || !IsEscapeInGrid(grid, watched, event))
        return false;
    Platform::runReportingErrors([&] {
        if (grid->commitTypedCell())
            step();
    });
    return true;
}

} // namespace Core
