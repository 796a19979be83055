#pragma once

#include "personnel/personnelmenu.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <memory>

namespace Platform {
class ClockPanels;
}

class QAction;
class QLabel;
class QMenu;
class QToolButton;

// The personnel main window "شؤون الموظفين": the hub of the personnel and payroll program while
// a company is open. Its menus, tool buttons and popup menu are built from the personnel menu
// table (Personnel::personnelMenuEntries()) and open the windows registered for them (an entry
// whose window is not part of the program is greyed), within the logged-in user's personnel
// rights, which are read when the window is shown and fail closed. A clock keeps the status bar
// current. Esc and "القائمة الرئيسية" ask before leaving. Its menu is worked by keys
// (Platform::giveMenuBarKeys) and it has the keyboard again when a window it opened closes, one
// shown without waiting too (Platform::KeyboardReturn).
//
// Closing it first closes the windows it opened without blocking itself (the employee file,
// the assignments, the salary-month transfer, the currency prices) as each closes by itself,
// with its question about unsaved changes; when one stays open the main window stays too.
// Then every personnel dataset is closed, so the next opening starts afresh.
//
// The launcher and the accounting menu open it through Personnel::showPersonnelMain().
class TWmain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TWmain(QWidget *parent = nullptr);
    ~TWmain() override;

    // The chosen company's name, shown in the captions of the windows that carry it.
    QString CurGroupName;

    // Runs the entry of a menu item, tool button or popup item by name, as a click on it does;
    // a disabled entry does nothing. Errors are shown to the user.
    void runEntry(const QString &name);
    // Whether the entry can be used: the rights allow it, its window is part of the program
    // and, for an entry that follows another one, that one is usable too.
    bool isEntryEnabled(const QString &name) const;
    // Asks "هل تريد الخروج ؟" and closes on Yes.
    void askToLeave();

    QAction *action(const QString &name) const { return m_actions.value(name); }
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }
    QMenu *popupMenu() const { return m_popup; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildButtons(QWidget *strip);
    void buildStatusBar();
    void applyRights();
    void updateEnabledStates();
    void tick();
    bool closeOwnWindows();

    std::unique_ptr<Personnel::PersonnelMenuRights> m_rights;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QMenu *m_popup = nullptr;
    QLabel *m_folderLabel = nullptr;
    Platform::ClockPanels *m_clockPanels = nullptr;
    QLabel *m_userPanel = nullptr;
    QLabel *m_versionPanel = nullptr;
    QTimer m_clock;
    bool m_shown = false;
    bool m_closed = false;
};

// The single instance while the window is open.
extern TWmain *Wmain;
