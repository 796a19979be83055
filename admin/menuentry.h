#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <optional>

namespace Admin {

// One entry of the accounting main menu: a top-level menu, a submenu, an item, a speed button
// of the strip or an item of the popup menu, with what it hands over to the window it opens.
// The whole menu is the table menuEntries(); the menu window builds itself from it and runs
// an entry by its row, so the table is the one place that says what every entry does.
struct MenuEntry
{
    enum class Kind { Menu, Submenu, Item, Button, PopupItem };

    enum class Action {
        None,          // a menu, or an entry that does nothing
        OpenWindow,    // opens `window` prepared as the row says
        RunEntry,      // runs the entry of the item `runs`
        ShowPopup,     // opens the popup menu at `popupAt`
        CloseMenu,     // shows the launcher and closes the menu
    };

    // Who may use the entry at all, checked when it is used (besides the rights rules).
    enum class Requirement { None, Administrator, PayrollFlag };

    // A value written into the program state or into the opened window.
    struct HandOver
    {
        enum class Target { DataModule, Window };
        Target target;
        QString name;     // DataModule1 variable, or the window's property
        QVariant value;
    };

    // A change made to a named control of the opened window.
    struct ControlSetting
    {
        enum class Change {
            Show,
            Hide,
            ShowWithSubStores,   // visible exactly when the company uses sub-stores
            SetTitle,            // a group box's caption or a label's text
            ActivatePage,        // makes the named page the current one of its page control
            PageIndex,           // makes page `index` current in the named page control
            FirstEntry,          // a list box set to its first entry
            SetTag,              // the named component's "Tag" property set to `index`
        };
        QString control;
        Change change;
        QString text;
        int index = 0;
    };

    // A table the entry opens first; when `emptyMessage` is given and the table has no rows,
    // the message is shown and nothing else happens. A check with `question` asks the company
    // file instead (a statement that gives a row when there is something to work on), whatever
    // the datasets hold; no dataset is opened for it.
    struct TableCheck
    {
        QString table;          // dataset of the main data module
        QString emptyMessage;
        bool keepOpen = false;  // left open when the entry goes on; closed otherwise
        QString question;       // SELECT run on the company file; no row: `emptyMessage`
    };

    static constexpr int NotWritten = -1;

    Kind kind = Kind::Item;
    QString name;            // component name: "N8", "SpeedButton3", "BillsMenu"
    QString parent;          // the menu or submenu holding it; empty for buttons
    QString caption;         // item caption, or the hint of a speed button
    QString keyShown;        // key written beside the caption or on the button
    bool visible = true;

    Action action = Action::None;
    QString window;          // window class opened, as registered (Action::OpenWindow)
    QString runs;            // item whose entry runs (Action::RunEntry)
    QString gate;            // the entry runs only while this item or button is enabled
    Requirement requirement = Requirement::None;
    QPoint popupAt;          // Action::ShowPopup, in the menu window's coordinates

    int docType = NotWritten;
    int docSide = NotWritten;
    bool typeAfterCreation = false;
    std::optional<int> tag;
    // The caption given to the window: "{item}" stands for the entry's caption, "{company}"
    // for the company's name; empty when the caption is not written.
    QString windowCaption;
    bool modeless = false;
    bool newEachTime = false;

    QList<TableCheck> checks;
    QList<HandOver> handOver;
    QList<ControlSetting> controls;

    // The window caption with the entry's caption and the company's name put in.
    QString captionFor(const QString &companyName) const;
};

// Every entry of the accounting main menu, menu by menu in the order the window shows them,
// then the speed buttons from the right edge of the strip, then the popup items.
const QList<MenuEntry> &menuEntries();

// The entry of that component name, or nullptr.
const MenuEntry *findMenuEntry(const QString &name);

} // namespace Admin
