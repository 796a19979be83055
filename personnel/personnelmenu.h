#pragma once

#include "admin/menuentry.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Personnel {

class PersonnelRights;

// The menu of the personnel main window as data: every menu, item, tool button and popup item
// with the window it opens and what it hands that window (its Tag, caption, the Tag of one of
// its components, the code table of the code-table window), in the order the window shows
// them. The window builds itself from the table and runs an entry by its name; an entry whose
// window is not part of the program is shown greyed.
//
// Entry names are the component names the window gives its menus and actions ("FileMenu",
// "WorkerFile", "LedgerButton").
const QList<Admin::MenuEntry> &personnelMenuEntries();

// The entry of that name, or nullptr.
const Admin::MenuEntry *findPersonnelMenuEntry(const QString &name);

// The Employees column that governs an entry, empty when none does. The items of a governed
// menu follow the menu; the menus of advances, loans, statistics and tools are governed by no
// column.
QString governingRight(const QString &name);

// The enabled state of the entries for the logged-in user's rights: an administrator uses
// every entry; any other user only the entries whose right (and whose menu's right) his
// Employees row grants, and the account statement only with his ledger row's preview right.
// An entry no rule touches is enabled.
class PersonnelMenuRights
{
public:
    explicit PersonnelMenuRights(const PersonnelRights &rights);

    bool isEnabled(const QString &name) const { return m_enabled.value(name, true); }

private:
    QHash<QString, bool> m_enabled;
};

} // namespace Personnel
