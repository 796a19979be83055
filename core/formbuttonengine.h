#pragma once

#include <QString>

#include <functional>

namespace Platform {
class Dataset;
class FormWindow;
} // namespace Platform

// The form button engine: the one row of buttons every data-entry window has (BNew, BEdit,
// BSave, BCancel, BDel, BErase, BFirst, BPrior, BNext, BLast, BPrint, BShowKaed, BFind, BClose,
// found by name without regard to case) and the browse, adding and editing states behind them.
//
// A window's button handlers do the window's own part (checks, posting, deleting) and then
// hand the action's name to FormButtonAction, which moves, appends, posts or cancels the
// window's dataset, recomputes the buttons, switches the data controls between the browse look
// (disabled or read-only, tooltip-background colour) and the edit look (white), keeps
// DataModule1's BrowseMode, NewRecordMode and DocChanged, and applies the rules of the windows
// it knows by their name (objectName, without regard to case): the locked-period rules of the
// document and journal-entry windows, the original/copy/cancelled mark, line counts, the list
// walk of a window opened from its list (Tag 2, through FormLists) and the user's rights for
// the current document type (docrights.h: BNew off without the add right; BEdit, BDel and, in
// the document and journal-entry windows, BCancel (restore) off without the edit right).
// Windows with rules of their own implement FormEngineClient.
//
//     connect(BSave, &QPushButton::clicked, this, [this] {
//         Platform::runReportingErrors([this] {
//             checkDocument();                       // the window's own part
//             Core::FormButtonAction(DataModule1->fbills, *this, QStringLiteral("BSave"));
//         });
//     });
//     connect(BEdit, &QPushButton::clicked, this, [this] {
//         Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
//     });
//
// Errors of the dataset (a post refused by a rule, a database error) reach the calling
// handler; a refused post leaves the window as it was, in edit state.
namespace Core {

// Runs `action` on `dataset` for `window`:
//   "BNew"    adding: navigation, BEdit, BNew, BPrint, BSave, BDel, BErase and BShowKaed off,
//             BClose on, edit look, a row appended and DbEdit1 editable with the focus (not in
//             wdawam, INVBRNCH, Groupsf, wratbcalc). The window enables BSave itself when the
//             new row may be saved. Nothing else runs after "BNew".
//   "BFirst", "BPrior", "BNext", "BLast"
//             moves, after saving pending changes through the window's Bsave button (the move
//             does not happen when the row is still unsaved afterwards); under Tag 2 the list
//             the window was opened from moves and the window follows it.
//   "BEdit"   recomputes the buttons (windows enter editing with SetFormEditMode).
//   "BSave"   posts pending changes, then browsing.
//   "Show"    from the show handler: on the last row under Tag 0, browsing, BClose focused.
//   "BCancel" cancels pending changes; a dataset that holds its edits (a document, see
//             core/documentedits.h) forgets them and shows its stored rows again.
//   "BDel"    after the window deleted or cancelled the row: DocChanged, BClose focused.
//   "BShowKaed" shows the journal entries of the current document: TDataModule1::BillShowKaed
//             finds them (AcDaly and OpenKaedSerNo on the first), then the viewer set with
//             setBillShowKaed shows them; a document without entries shows nothing.
//   any other name recomputes the buttons, BNew on when the dataset is empty.
void FormButtonAction(Platform::Dataset &dataset, Platform::FormWindow &window,
                      const QString &action);

// Recomputes the buttons from the dataset's position, rows and pending changes (navigation by
// the list's position under Tag 2), makes DbEdit1 read-only, gives the window the browse look
// and applies the lock rules: a document or journal entry that may not change (formlockrules.h)
// has BEdit, BCancel, BDel and BErase off; one that may has BEdit and BDel when it is not
// cancelled and BCancel (restore) when it is. BErase is only ever on for an administrator
// (DataModule1->IsAdmin, the logged-in user). For a navigation action it first saves pending
// changes by clicking the window's Bsave button; returns false when the row is still unsaved
// afterwards (the save handler refused), and then changes nothing.
bool UpdateFormButtons(Platform::Dataset &dataset, Platform::FormWindow &window,
                       const QString &action);

// Gives the window's controls the browse look (`browse` true: data controls, plain edits,
// combo boxes and date boxes disabled and read-only in the tooltip-background colour; data
// grids stay enabled but read-only) or the edit look (enabled, editable, white). Push buttons,
// check boxes that are not bound, labels and panels are left alone. With "BEdit" it also
// enters editing: BSave and BCancel on; BEdit, BNew, BFind, BPrint, navigation, BDel and
// BErase off; BrowseMode and NewRecordMode 0, DocChanged 1.
void SetFormEditMode(Platform::FormWindow &window, bool browse, const QString &action);

// Moves the list the window was opened from (FormLists) by a navigation action and puts the
// window's table on the list's row: documents by their serial Bl_SerNo, accounts by MS_NUM,
// items by M_NUM, journal entries by their serial Dl_SerNo (two entries may share a number);
// then recomputes the buttons for that row.
// Returns false, doing nothing, when the window walks no list or its list is not open.
bool SyncFormWithList(Platform::FormWindow &window, const QString &action);

// Moves `list` by a navigation action and sets BFirst and BPrior (on unless at the first row)
// and BNext and BLast (on unless at the last row) by its position.
void NavigateFormList(Platform::FormWindow &window, const QString &action,
                      Platform::Dataset &list);

// Connects the window's BFirst, BPrior, BNext and BLast buttons (found by name without regard
// to case; a missing one is skipped) to FormButtonAction on `dataset` with their action, errors
// shown through the message service.
void ConnectNavigationButtons(Platform::FormWindow &window, Platform::Dataset &dataset);

// The cancel button of a card whose record can be abandoned as soon as it is started (the
// account and item cards): the window's BCancel (found by name without regard to case) is
// enabled exactly while `dataset` is being added to or changed, a new record before its number
// has been left as well as one that could be saved; its click runs FormButtonAction "BCancel"
// (the new row dropped, the changes given back) and leaves the program browsing (BrowseMode on,
// NewRecordMode off), errors shown through the message service. Nothing when the window has no
// BCancel.
void ConnectCancelButton(Platform::FormWindow &window, Platform::Dataset &dataset);

// What "BShowKaed" runs once TDataModule1::BillShowKaed has found the current document's
// entries: shows them, set once by the module that provides the viewer.
void setBillShowKaed(std::function<void()> showEntry);

} // namespace Core
