#include "housekeepingwindows.h"

#include "tcarsf.h"
#include "tcopydataf.h"
#include "tfrmmain.h"
#include "tupgraddbf.h"

#include "core/tfirstform.h"
#include "platform/widgets/singleinstance.h"

namespace Admin {

void addHousekeepingPrograms(Core::LauncherPrograms &programs)
{
    programs.carsFile = [] { Platform::SingleInstance<TCarsF>::open(FirstForm)->showModal(); };
    programs.taskNotebook = [] { openTaskNotebook(); };
    programs.taskReminders = [] { checkTaskReminders(); };
    programs.copyData = [] {
        // A new window each time, shown without waiting; it frees itself when closed.
        auto *window = new TCopyDataF(QString(), QString(), FirstForm);
        window->show();
    };
    programs.upgradeDatabase = [] {
        Platform::SingleInstance<TUpgradDbF>::open(FirstForm)->exec();
    };
}

} // namespace Admin
