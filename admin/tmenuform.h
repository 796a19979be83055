#pragma once

#include "admin/menusecurity.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QTimer>

namespace Platform {
class ClockPanels;
}

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace Admin {
struct MenuEntry;
}

// The accounting main menu: the hub of the accounting program while one company is open. Its
// menus, strip of speed buttons, popup menu and keys are built from the menu table
// (Admin::menuEntries()) and open the windows registered for them, within the user's rights
// (Admin::MenuSecurity), which are applied when the menu is shown. Showing it also shows the
// alerts once when the company asks for them; a clock keeps the status bar current. Its menu is
// worked by keys (Platform::giveMenuBarKeys) and it has the keyboard again when a window it
// opened closes, a calculator too (Platform::KeyboardReturn). Closing it
// disconnects the company file and, with the company's automatic-backup option, leaves a
// checked dated copy of the file. The launcher opens it through Admin::showAccountingMenu().
class TMenuForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMenuForm(QWidget *parent = nullptr);
    ~TMenuForm() override;

    // The chosen company's name, written by the launcher before showing.
    QString CurGroupName;

    // Runs the entry of a menu item, speed button or popup item by component name, as a click
    // on it does; a disabled entry does nothing. Errors are shown to the user.
    void runEntry(const QString &name);
    // Whether the entry can be used: the rights allow it, its window is built and, for a
    // popup item that follows another item or button, that one is usable too.
    bool isEntryEnabled(const QString &name) const;
    const Admin::MenuRights &rights() const { return m_rights; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildStrip(QWidget *panel);
    void buildStatusBar();
    void applyRights();
    void updateEnabledStates();
    // Disables `menu` when none of its visible items (sub-menus included) can be used; returns
    // whether it stays usable.
    bool disableWhenEmpty(QMenu *menu);
    void centreStrip();
    void tick();
    void showAlertsOnce();
    void openPopupAt(const QPoint &point);
    void closeCompany();
    bool userFlag(const char *column) const;
    bool isAvailable(const Admin::MenuEntry &entry) const;

    Admin::MenuRights m_rights;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolButton *> m_buttons;
    QMenu *m_popup = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_strip = nullptr;
    QWidget *m_background = nullptr;
    QLabel *m_folderLabel = nullptr;
    Platform::ClockPanels *m_clockPanels = nullptr;
    QLabel *m_userPanel = nullptr;
    QLabel *m_versionPanel = nullptr;
    QTimer m_clock;
    bool m_shown = false;
    bool m_closed = false;
};

// The single instance while the menu is open.
extern TMenuForm *MenuForm;
