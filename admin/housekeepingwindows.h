#pragma once

namespace Core {
struct LauncherPrograms;
}

namespace Admin {

// Gives the launcher its housekeeping windows: the vehicles file, the task notebook with its
// reminder check, copy and restore of the data files and the database upgrade.
void addHousekeepingPrograms(Core::LauncherPrograms &programs);

} // namespace Admin
