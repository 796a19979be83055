#pragma once

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QLayout;
class QPushButton;
class QKeyEvent;

namespace Platform {

// The base of the program's windows: a right-to-left dialog with a name (objectName, which the
// form button engine compares), an integer tag telling it how it was opened, modal showing,
// and the keys every data-entry window shares.
//
// Keys, whichever control has the focus (unmodified keys only):
//   F6 BNew, F7 BEdit, F8 BSave, F9 BFind, F10 BPrint with isDirectPrint() true while its
//   handler runs, Delete BDel, Home BFirst, End BLast, Page Up BPrior, Page Down BNext.
//   Buttons are found by name without regard to case; a missing, disabled or hidden button
//   (on a page the window does not show) does nothing and the key goes on to the control. Before a button is clicked, what the user typed
//   into the focused data control is written.
//   Esc closes the window and Enter moves to the next control, passing the read-only boxes
//   that only show a value and the unchosen choices of a group (a push button takes Enter
//   itself, a multi-line box starts a new line; a check box or a choice is left by it). Enter
//   writes what was typed into a data control first: a value its field refuses keeps the
//   keyboard in that box, its text selected, to be corrected there; so does leaving the box by
//   Tab or a click for another control (DataControl::commitOnLeaving), but not for the
//   window's Cancel or Exit.
// Pages: Ctrl+PageDown and Ctrl+PageUp show the next and the previous page of the page control
// that holds the focus (or else of the window's first shown one), whatever control has the
// focus, grids included, and give the keyboard to the page's first control; so do Ctrl+Tab and
// Ctrl+Shift+Tab outside a grid. In a grid, whose cells Tab walks, Ctrl+Tab and Ctrl+Shift+Tab
// leave the grid for the next and the previous control, what was typed in its cell written.
// While a grid has the focus, Enter, Home, End, Page Up, Page Down and Delete are the grid's
// (a grid that only shows rows, whose Enter chooses no row, passes Enter on as a box that only
// shows a value does),
// and so is Esc in a grid that takes edits (it cancels the cell's edit or the new row), also
// while the window only browses it; in a grid that is only read (a list, a report) Esc closes
// the window, and Tab and Shift+Tab leave the grid for the next or previous control (the
// arrows walk its cells). giveWindowKeys (gridwindowkeys.h) gives a grid that takes edits the
// same Esc and Tab.
//
// A window (a search, a picker, a message) opened over this one while it is the active window
// hands the focus back when it closes: this window is activated again with the control that had
// the focus, so that the keys typed next reach it without a click. While an editable text box (line edit, date box, multi-line box) has the focus,
// Home, End and Delete are the box's, and Page Up and Page Down too for a multi-line box; a
// read-only box (browsing) leaves them to the window.
//
// Whatever size and place its code gave it, the window comes up whole on its screen: when it is
// shown, and when its controls come to need more room, it is made no larger than the screen
// (never below its least size) and moved inside it, its right-hand side kept in sight first.
class FormWindow : public QDialog
{
    Q_OBJECT

public:
    explicit FormWindow(QWidget *parent = nullptr);
    ~FormWindow() override;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Shows the window modally and returns its result (exec()).
    int showModal();

    // The button of that name (objectName, any letter case) among the window's children.
    QAbstractButton *findButton(const QString &name) const;
    // Clicks the named button after writing the focused control's pending input. Returns false
    // (and does nothing) when the window has no such button or it is disabled.
    bool clickButton(const QString &name);
    // True while the print button runs because of F10: print without preview.
    bool isDirectPrint() const { return m_directPrint; }

    // Writes what the user typed into the focused data control; false when the field refused
    // it (the message has been shown). Handlers of buttons that take no focus call it first.
    bool commitEdits();
    // Keeps the keyboard in `box` after what was typed there has been refused: the box takes
    // the focus back (a date or time box has already taken it) with its text selected, so that
    // what is typed next replaces it. Nothing when the box is not shown.
    static void keepKeyboardAfterRefusal(QWidget *box);
    // Sets the window's read-only state of every data control and grid of the window.
    void setDataControlsReadOnly(bool readOnly);
    // True while a field loses the focus otherwise than by the person leaving it for another
    // control of this window: the focus going to the window's Cancel (BCancel) or Exit (BClose)
    // button, so that a record being typed can always be abandoned; another window or a popup
    // opening over this one, or this window being closed or deactivated. A field's exit checks
    // do not run then. For the focus-out handlers of the fields.
    bool isFocusGoingToAbandon() const;

    // Lays `buttons` out in centred lines of about equal length, each no wider than `width`
    // (the client width every new window gets, less its margins): a long row of buttons wraps
    // instead of widening the window past the screen.
    static QLayout *buttonLines(const QList<QPushButton *> &buttons, int width = 740);

protected:
    // A push button named `name` (found by findButton) with its Arabic caption and hint, on
    // `parent` (the window when null), that Enter on another control never presses. It may
    // shrink to its caption's width when the window is narrow.
    QPushButton *addButton(const char *name, const char *caption, const char *hint = nullptr,
                           QWidget *parent = nullptr);

    bool event(QEvent *event) override;
    // The window's key preview: the input and focus events (keys, focus, clicks, resizes) of
    // the window's own controls and of the popups they open, before the controls see them,
    // from the moment the window is shown until it is hidden or destroyed; never the events of
    // other windows, nor of controls being made or torn down. This one takes the window's keys
    // (see the class comment); a window's own override handles its controls' events and passes
    // the rest on to it. Installing the window as a filter on a control adds nothing: the
    // control's events reach it here, once.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Moves on as QDialog does (Tab, and Enter through it) and leaves the text box reached with
    // its text selected, also when the box left showed a message on its way out: the window
    // then has the keyboard again only after the message has closed, without the selection the
    // move makes, and what is typed next would be added to the box's value.
    bool focusNextPrevChild(bool next) override;

private:
    class KeyPreview;

    // The application's events as the key preview sees them (eventFilter above).
    bool previewEvent(QObject *watched, QEvent *event);
    // Whether `object` is a control of this window or of a popup one of them opened.
    bool isOwnControl(const QObject *object) const;
    // Shrinks the window to its screen's free area (not below its least size) and moves it
    // inside; a maximised window is left as it is. Before the window is on the screen its
    // frame is taken as the usual one; once it is, as the frame it has (none on a bare X
    // server), and it is placed again then.
    void keepOnScreen();
    bool handleKey(QKeyEvent *event, QWidget *focus);
    // The page keys and Ctrl+Tab (see the class comment); true when taken.
    bool pageKey(QKeyEvent *event, QWidget *focus);
    bool ownsKey(int key, QWidget *focus) const;
    // Enter's move: on to the next control, past those that only show a value, the unchosen
    // choices of a group and the tabs of a page control.
    void enterOnward();
    // A window shown or hidden: one opened over this active window is remembered with the
    // control that had the focus, which gets it back when that window closes.
    void windowShownOrHidden(QWidget *window, bool shown);

    QPointer<QWidget> m_openedOver;       // the window opened over this one
    QPointer<QWidget> m_focusBeforeOpen;  // this window's control that had the focus then
    QPointer<QWidget> m_gridBeforeOpen;   // the grid holding it, if any
    KeyPreview *m_preview = nullptr;      // the window's filter on the application
    int m_tag = 0;
    bool m_previewOn = false;   // shown (and so built), not hidden or being destroyed
    bool m_directPrint = false;
    bool m_onScreen = false;   // mapped since it last showed: its frame is the one it has
};

} // namespace Platform
