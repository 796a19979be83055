/*
 * Connects the journal windows to the accounting menu by class name, and the document windows'
 * entry button to the entry window.
 */
#include "journalwindows.h"

#include "tacbankkaedf.h"
#include "tackaedf.h"
#include "tackaedlistf.h"

#include "admin/menuwindows.h"
#include "core/formbuttonengine.h"
#include "core/tdatamodule1.h"

#include <QApplication>

namespace Accounting {

namespace {

// A name already registered is skipped, which makes repeated registration harmless. The window
// pointer is taken by reference, so the menu works with the caller's own variable.
template <class Window>
void add(const char *windowClass, Window *&instance)
{
    const QString name = QString::fromLatin1(windowClass);
    if (Admin::MenuWindows::contains(name))
        return;
    Admin::MenuWindow window = Admin::MenuWindow::singleInstance<Window>(instance);
    window.prepare = [](QWidget *shown, const Admin::MenuEntry &entry) {
        // An entry without a tag passes 0.
        if (auto *form = qobject_cast<Platform::FormWindow *>(shown))
            form->setTag(entry.tag.value_or(0));
    };
    Admin::MenuWindows::add(name, std::move(window));
}

} // namespace

void registerJournalWindows()
{
    add("TAcKaedF", AcKaedF);
    add("TAcBankKaedF", AcBankKaedF);
    add("TAcKaedListF", AcKaedListF);
    // A document's entries (its "BShowKaed" button) are shown in the entry window, on the
    // first of them.
    Core::setBillShowKaed([] {
        // Checked at each click, since the data module and the serial can change after
        // registration.
        if (DataModule1 && DataModule1->OpenKaedSerNo > 0)
            TAcKaedF::showEntry(QApplication::activeWindow(), DataModule1->OpenKaedSerNo, 3);
    });
}

} // namespace Accounting
