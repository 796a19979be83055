/*
 * Connects the administration windows to their two callers. The accounting menu gets factories
 * registered by class name, while the launcher gets callbacks stored in its LauncherPrograms. The
 * callbacks run their windows through one modal helper, and nothing opens while the data modules
 * it needs are null.
 */
#include "adminwindows.h"

#include "admin/menuwindows.h"
#include "admin/tfindetf.h"
#include "admin/tgroupoptnsf.h"
#include "admin/tgroupsf.h"
#include "admin/toperations.h"
#include "admin/tusersf.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfirstform.h"

namespace Admin {

namespace {

// A new window over the launcher, shown modally and freed when it closes.
template <class Window, class... Modules>
void showOverLauncher(const QString &caption, Modules &...modules)
{
    if (!Dm1F || !DataModule1)
        return;
    // The modules come first and the launcher last, as the window's owner, so each window class
    // used here needs a constructor in that order.
    Window window(modules..., FirstForm);
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.exec();
}

} // namespace

void registerAdministrationWindows()
{
    // This one name stands for both registrations, since they are made together below.
    if (MenuWindows::contains(QStringLiteral("TGroupOptnsf")))
        return;
    MenuWindow options;
    options.instance = [](QWidget *owner, bool) -> QWidget * {
        if (!Dm1F || !DataModule1)
            return nullptr;
        auto *window = new TGroupOptnsf(*Dm1F, *DataModule1, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
    MenuWindows::add(QStringLiteral("TGroupOptnsf"), options);
    // The maintenance tools, one page per item of the tools menu.
    MenuWindows::add(QStringLiteral("TOperations"),
                     MenuWindow::singleInstance<TOperations>(Operations));
}

void addAdministrationPrograms(Core::LauncherPrograms &programs)
{
    programs.groupsFile = [] {
        // Tested here as well as in the helper, because the pointers are dereferenced to make the
        // call.
        if (Dm1F && DataModule1)
            showOverLauncher<TGroupsf>(QString(), *Dm1F, *DataModule1);
    };
    programs.groupOptions = [] {
        if (!Dm1F || !DataModule1)
            return;
        // The launcher's current company goes first; Dm1F's name serves only when there is no
        // launcher form.
        const QString name = FirstForm ? FirstForm->CurGroupName : Dm1F->CurGroupName;
        showOverLauncher<TGroupOptnsf>(QString::fromUtf8("خصائص المجموعة :") + name, *Dm1F,
                                       *DataModule1);
    };
    programs.usersFile = [] {
        if (Dm1F)
            showOverLauncher<TUsersF>(QString(), *Dm1F);
    };
    programs.userRights = [] {
        if (Dm1F && DataModule1)
            showOverLauncher<TFinDetF>(QString(), *Dm1F, *DataModule1);
    };
}

} // namespace Admin
