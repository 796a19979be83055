#pragma once

// Every window a person opens from the program's menus: the accounting main menu's entries that
// open a window, the personnel main window's, and the launcher's programs (the two main windows
// themselves, the administration and housekeeping windows, the calculator and the calendar).
// The whole-program tests walk this one list: the fit of every window, its keys, the crash hunt.
//
//   for (const TestSupport::ProgramWindow &window : TestSupport::everyProgramWindow(*dm))
//       openAndCheck(window.name, window.open);
//
// Each `open` runs as the menu runs it: modally (it returns once the window has closed) or
// modeless; the test acts on the window it shows from a timer (whenModal, windowtesting.h).

#include "app/programwindows.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/tfirstform.h"
#include "personnel/personnelmenu.h"

#include <QList>
#include <QString>

#include <functional>

namespace TestSupport {

struct ProgramWindow
{
    enum class Source { AccountingMenu, PersonnelMenu, Launcher };

    Source source;
    QString name;                  // the menu entry's component name ("N8"), or the launcher
                                   // program's name ("groupOptions")
    QString caption;               // the menu entry's caption; the name for the launcher's
    std::function<void()> open;    // opens it as the menu or the launcher does
};

inline const char *sourceName(ProgramWindow::Source source)
{
    switch (source) {
    case ProgramWindow::Source::AccountingMenu:
        return "accounting";
    case ProgramWindow::Source::PersonnelMenu:
        return "personnel";
    case ProgramWindow::Source::Launcher:
        return "launcher";
    }
    return "";
}

// The entries of a menu table that open a window built into the program.
inline QList<Admin::MenuEntry> windowEntries(const QList<Admin::MenuEntry> &entries)
{
    QList<Admin::MenuEntry> opening;
    for (const Admin::MenuEntry &entry : entries)
        if (entry.action == Admin::MenuEntry::Action::OpenWindow
            && Admin::MenuWindows::contains(entry.window))
            opening.append(entry);
    return opening;
}

// The launcher's programs by name, each opened without an owner window. `withMainWindows`
// adds the accounting main menu and the personnel main window (windows that open the others).
inline QList<ProgramWindow> launcherWindows(bool withMainWindows)
{
    const Core::LauncherPrograms programs = launcherPrograms();
    const struct
    {
        const char *name;
        std::function<void()> program;
        bool mainWindow;
    } launched[] = {
        {"accountingMenu", programs.accountingMenu, true},
        {"personnelWindow", programs.personnelWindow, true},
        {"carsFile", programs.carsFile, false},
        {"taskNotebook", programs.taskNotebook, false},
        {"groupsFile", programs.groupsFile, false},
        {"groupOptions", programs.groupOptions, false},
        {"usersFile", programs.usersFile, false},
        {"userRights", programs.userRights, false},
        {"copyData", programs.copyData, false},
        {"newYear", programs.newYear, false},
        {"upgradeDatabase", programs.upgradeDatabase, false},
        {"importAttendance", programs.importAttendance, false},
        {"calculator", programs.calculator, false},
        {"calendar", programs.calendar, false},
    };
    QList<ProgramWindow> windows;
    for (const auto &program : launched)
        if (program.program && (withMainWindows || !program.mainWindow))
            windows.append({ProgramWindow::Source::Launcher, QString::fromLatin1(program.name),
                            QString::fromLatin1(program.name), program.program});
    return windows;
}

// Every window of the three sources, in menu order, on the company named `companyName`.
inline QList<ProgramWindow> everyProgramWindow(TDataModule1 &dataModule,
                                               const QString &companyName,
                                               bool withMainWindows = true)
{
    QList<ProgramWindow> windows;
    const auto addMenu = [&](ProgramWindow::Source source,
                             const QList<Admin::MenuEntry> &entries) {
        for (const Admin::MenuEntry &entry : windowEntries(entries))
            windows.append({source, entry.name, entry.caption.trimmed(),
                             [entry, companyName, &dataModule] {
                                 Admin::openMenuEntry(entry, nullptr, companyName, dataModule);
                             }});
    };
    addMenu(ProgramWindow::Source::AccountingMenu, Admin::menuEntries());
    addMenu(ProgramWindow::Source::PersonnelMenu, Personnel::personnelMenuEntries());
    windows.append(launcherWindows(withMainWindows));
    return windows;
}

} // namespace TestSupport
