/*
 * Runs the standard record buttons of the windows. FormButtonAction first posts or gives up edits,
 * then lets UpdateFormButtons set the buttons from the state of the data and SetFormEditMode set
 * the look of the controls, then does the action's own step; window rules, the window's own hook
 * and the document rights come last, and the rights only switch buttons off. Windows and controls
 * are known by object name. A window with Tag 2 walks an open list, and its table follows by key.
 * Whether a record is browsed, edited or new is kept in the shared DataModule1.
 */
#include "formbuttonengine.h"

#include "docrights.h"
#include "documentedits.h"
#include "formengineclient.h"
#include "formlists.h"
#include "formlockrules.h"
#include "tdatamodule1.h"

#include "platform/dataset.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataimage.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <initializer_list>
#include <optional>

namespace Core {

namespace {

using Platform::Dataset;
using Platform::FormWindow;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Holds the callback behind BShowKaed, made at the first call and shared by all windows. It is
// empty until setBillShowKaed fills it, so it must be tested before it is called.
std::function<void()> &billShowKaed()
{
    static std::function<void()> showEntry;
    return showEntry;
}

// Ignoring case matters here: the code itself writes both "BSave" and "Bsave", and both "DbEdit1"
// and "DBEdit1", for the same control.
bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (same(name, candidate))
            return true;
    return false;
}

bool windowIs(const FormWindow &window, std::initializer_list<const char *> names)
{
    return isOneOf(window.objectName(), names);
}

// The windows whose BCancel restores a cancelled document or entry (in the others it abandons
// pending changes).
constexpr std::initializer_list<const char *> restoringWindows = {
    "billform", "IsharF", "BayanF", "RestSaleBilF", "SaleBilF", "IrsFrm", "Sndfrm", "KistSandF",
    "ExpBillFrm", "AcKaedF"};

bool isNavigation(const QString &action)
{
    return isOneOf(action, {"BFirst", "BPrior", "BNext", "BLast"});
}

// The window's control of that name (without regard to case), or nullptr.
QWidget *control(const FormWindow &window, const QString &name)
{
    // The search goes through all levels of children and the first match wins. The loop is needed
    // because Qt's own search by name distinguishes case.
    const auto widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    return nullptr;
}

QWidget *control(const FormWindow &window, const char *name)
{
    return control(window, QLatin1String(name));
}

template <class Widget>
Widget *controlAs(const FormWindow &window, const char *name)
{
    // A missing control and one of another kind both give nullptr, so one test covers both.
    return qobject_cast<Widget *>(control(window, name));
}

void enable(const FormWindow &window, const char *button, bool enabled)
{
    // A button the window lacks is passed over, which lets the callers name the full set of
    // buttons for every window.
    if (QAbstractButton *found = window.findButton(QLatin1String(button)))
        found->setEnabled(enabled);
}

void enable(const FormWindow &window, std::initializer_list<const char *> buttons, bool enabled)
{
    for (const char *button : buttons)
        enable(window, button, enabled);
}

void enableControl(const FormWindow &window, const char *name, bool enabled)
{
    if (QWidget *widget = control(window, name))
        widget->setEnabled(enabled);
}

void show(const FormWindow &window, const char *name, bool visible)
{
    if (QWidget *widget = control(window, name))
        widget->setVisible(visible);
}

bool isEnabledButton(const FormWindow &window, const char *button)
{
    const QAbstractButton *found = window.findButton(QLatin1String(button));
    return found && found->isEnabled();
}

void focusButton(const FormWindow &window, const char *button)
{
    if (QAbstractButton *found = window.findButton(QLatin1String(button)))
        found->setFocus();
}

// Makes one named control read-only (tooltip-background colour) or editable (white) by its own
// setting, which outlasts the browse and edit looks.
void setControlReadOnly(QWidget *widget, bool readOnly)
{
    if (!widget)
        return;
    // Bound controls and grids keep this setting apart from setWindowReadOnly, which applyLook
    // uses. That is why a field locked here stays locked when the window goes into its edit look.
    if (auto *bound = dynamic_cast<Platform::DataControl *>(widget)) {
        bound->setReadOnly(readOnly);
    } else if (auto *grid = qobject_cast<Platform::DataGrid *>(widget)) {
        grid->setReadOnly(readOnly);
    } else {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setReadOnly(readOnly);
        Platform::applyReadOnlyLook(widget, readOnly);
    }
}

bool hasRow(Dataset &dataset)
{
    return dataset.isActive() && !dataset.isEmpty();
}

// The current document's column, or nothing when there is no current document.
std::optional<QVariant> documentValue(const char *column)
{
    // An empty optional means that there is no current document, while a NULL column gives an
    // optional holding a null value. Once one column has been found, others of the same row may be
    // dereferenced without a new test.
    if (!DataModule1 || !hasRow(DataModule1->fbills))
        return std::nullopt;
    return DataModule1->fbills.field(QLatin1String(column)).value();
}

// The list the window walks under Tag 2, and how its rows find the window's table.
struct ListLink
{
    FormList list;
    Dataset *table;
    const char *tableKey;
    const char *listKey;
};

std::optional<ListLink> listLinkOf(const FormWindow &window)
{
    TDataModule1 *dm = DataModule1;
    if (!dm)
        return std::nullopt;
    // RestSaleBilF serves two kinds of document, so its list depends on DocType: 1 walks the
    // bills, 20 the dispatches, and with another type it walks no list.
    if (windowIs(window, {"billform", "ExpBillFrm", "IsharF", "BayanF", "SaleBilF", "Sndfrm"})
        || (windowIs(window, {"RestSaleBilF"}) && dm->DocType == 1))
        return ListLink{FormList::Bills, &dm->fbills, "Bl_SerNo", "Bl_SerNo"};
    if (windowIs(window, {"IrsFrm"}) || (windowIs(window, {"RestSaleBilF"}) && dm->DocType == 20))
        return ListLink{FormList::Dispatches, &dm->fbills, "Bl_SerNo", "Bl_SerNo"};
    if (windowIs(window, {"AcmastForm"}))
        return ListLink{FormList::Accounts, &dm->facmast, "ms_num", "MS_NUM"};
    if (windowIs(window, {"InMstform"}))
        return ListLink{FormList::Items, &dm->finmast, "m_num", "M_NUM"};
    if (windowIs(window, {"AcKaedF"}))
        return ListLink{FormList::Entries, &dm->AcDaly, "Dl_SerNo", "Dl_SerNo"};
    return std::nullopt;
}

// The open list the window walks, or nullptr when it walks none (not Tag 2, no list shown).
Dataset *walkedList(const FormWindow &window)
{
    if (window.tag() != 2)
        return nullptr;
    const std::optional<ListLink> link = listLinkOf(window);
    if (!link)
        return nullptr;
    // A list that was never shown or has been closed counts as none; the caller then moves the
    // window's own dataset.
    Dataset *list = FormLists::list(link->list);
    return list && list->isActive() ? list : nullptr;
}

void setNavigationButtons(const FormWindow &window, Dataset &dataset)
{
    const bool rows = hasRow(dataset);
    // Record numbers start at 1. Of 5 rows, row 1 leaves only BNext and BLast enabled, row 3 all
    // four and row 5 only BFirst and BPrior; no row, or a single one, disables all four.
    const bool atFirst = !rows || dataset.recNo() <= 1;
    const bool atLast = !rows || dataset.recNo() >= dataset.recordCount();
    enable(window, {"BFirst", "BPrior"}, !atFirst);
    enable(window, {"BNext", "BLast"}, !atLast);
}

void applyLock(const FormWindow &window, bool mayChange, bool cancelled)
{
    // Replaces what UpdateFormButtons set from the data alone. With the right to change, BCancel
    // is enabled just for a cancelled record, where it restores, and BEdit and BDel just for one
    // that is not. BErase keeps its state then; without the right it goes off with the others.
    if (mayChange) {
        enable(window, {"BEdit", "BDel"}, !cancelled);
        enable(window, "BCancel", cancelled);
    } else {
        enable(window, {"BEdit", "BCancel", "BDel", "BErase"}, false);
    }
}

// The original/copy mark of a document, and " ملغاة " for a cancelled one.
void showCopyMark(const FormWindow &window)
{
    auto *mark = controlAs<QLabel>(window, "LCopyOriginal");
    const std::optional<QVariant> flag = documentValue("Bl_flag");
    if (!mark || !flag)
        return;
    // A flag of 0 shows the original mark, 1 or more the copy mark, and a cancelled document
    // overrides both. Deleted can be read without a test because the flag has just proved that
    // there is a document.
    mark->setText(flag->toInt() < 1 ? s(" أصـــل ") : s(" صــورة "));
    if (documentValue("Deleted")->toBool())
        mark->setText(s(" ملغاة "));
}

// A new document has not been stored, let alone printed or cancelled: the mark of the document
// shown before it goes until the new one is saved and shown.
void clearCopyMark(const FormWindow &window)
{
    auto *mark = controlAs<QLabel>(window, "LCopyOriginal");
    if (!mark)
        return;
    if (windowIs(window, {"AcKaedF", "MakerOperF"}))
        mark->hide();   // their mark is a fixed "cancelled" shown or hidden
    else
        mark->clear();
}

// The labels of the document windows, while browsing.
void showDocumentLabels(const FormWindow &window)
{
    // Needs DataModule1, which applyWindowRules has tested before calling.
    TDataModule1 &dm = *DataModule1;
    showCopyMark(window);
    show(window, "Panel4", false);
    enableControl(window, "Button1", false);
    if (auto *lines = controlAs<QLabel>(window, "Label270"))
        lines->setText(QString::number(DocumentLineCount()));
    // With SumOrdQnt on and a WorkType other than 7, DBText10 and DBText12 show while DBText13 and
    // DBText14 hide. With WorkType 7 and SumOrdQnt off, DBText10 hides and the other three show.
    // When neither applies, the four keep the state they had.
    if ((windowIs(window, {"billform", "IrsFrm"}) && dm.SumOrdQnt) || dm.WorkType == 7) {
        if (windowIs(window, {"billform", "IrsFrm"}))
            dm.OpenQSumOrdQnt();
        show(window, "DBText10", dm.SumOrdQnt);
        show(window, "DBText12", dm.WorkType == 7 || dm.SumOrdQnt);
        show(window, "DBText13", dm.WorkType == 7);
        show(window, "DBText14", dm.WorkType == 7);
    }
    // Hidden first, so that the panel of the document shown before does not stay; it returns when
    // the document's account differs from BillCashAccount. RestSaleBilF overrides this below: type
    // 20 hides the panel, type 1 shows it.
    show(window, "GBCashPay", false);
    const std::optional<QVariant> account = documentValue("Bl_acno");
    if (dm.BilPayAmnt && account && account->toDouble() != dm.BillCashAccount)
        show(window, "GBCashPay", true);
    if (!windowIs(window, {"RestSaleBilF"}) || !account)
        return;
    const int type = documentValue("Bl_type")->toInt();
    if (type == 20) {
        show(window, "GBCashPay", false);
        // A document with a bill number is closed to everyone: BL_bill 512 locks it even for an
        // administrator. With BL_bill 0 and Bl_flag 1 only other users are locked out. This has to
        // run after UpdateFormButtons, which enables both buttons.
        const double billed = documentValue("BL_bill")->toDouble();
        if (billed > 0 || (!dm.IsAdmin && documentValue("Bl_flag")->toInt() > 0))
            enable(window, {"BEdit", "BDel"}, false);
        if (auto *label = controlAs<QLabel>(window, "Label600"))
            label->setText(documentValue("BL_bill")->toString());
    } else if (type == 1) {
        show(window, "GBCashPay", true);
        if (auto *payment = controlAs<QComboBox>(window, "ComboBox1"))
            payment->setCurrentIndex(documentValue("Bl_HPay")->toInt());
        show(window, "Label600", false);
    }
}

// Steps of FormButtonAction that belong to particular windows.
void applyWindowRules(const FormWindow &window)
{
    TDataModule1 *dm = DataModule1;
    if (!dm)
        return;
    if (windowIs(window, {"AcKaedF"}) && hasRow(dm->AcDaly))
        show(window, "LCopyOriginal", dm->AcDaly.field(s("Deleted")).asBool());
    if (windowIs(window, {"MakerOperF"}) && documentValue("Deleted"))
        show(window, "LCopyOriginal", documentValue("Deleted")->toBool());
    if (windowIs(window, {"Sndfrm", "KistSandF"}))
        showCopyMark(window);
    // An enabled BNew serves as the sign that the window is browsing, since New and Edit both
    // switch it off.
    if (windowIs(window,
                 {"billform", "IrsFrm", "BayanF", "ExpBillFrm", "RestSaleBilF", "SaleBilF"})
        && isEnabledButton(window, "BNew"))
        showDocumentLabels(window);
    if (windowIs(window, {"INVBRNCH"}) && hasRow(dm->Kitchens))
        if (auto *printer = controlAs<QComboBox>(window, "ComboBox1"))
            printer->setCurrentText(dm->Kitchens.field(s("PrinterName")).asString());
}

// Inner parts of composite controls (the line edit of a combo or date box, a grid's cell
// editor, the scroll buttons of a tab bar) follow their control and are not set on their own.
bool isInsideControl(const QWidget *widget, const QWidget *window)
{
    // Climbs from the parent up to the window and stops at the first composite control. The line
    // edit inside a combo box is found this way and skipped; otherwise applyLook would treat it as
    // a field of its own and set it read-only apart from its combo box.
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox *>(parent)
            || qobject_cast<const QAbstractSpinBox *>(parent)
            || qobject_cast<const QAbstractItemView *>(parent)
            || qobject_cast<const QTabBar *>(parent)
            || dynamic_cast<const Platform::DataControl *>(parent))
            return true;
    }
    return false;
}

// The browse or edit look of one control, by its kind.
void applyLook(QWidget *widget, bool browse)
{
    // The order of the tests counts: bound controls and grids must be caught before the general Qt
    // classes, which a control may also belong to. Plain push buttons, labels and check boxes
    // match no branch and keep their state, so the action buttons are left to the enable calls.
    if (auto *bound = dynamic_cast<Platform::DataControl *>(widget)) {
        if (qobject_cast<Platform::DataLabel *>(widget))
            return;
        widget->setEnabled(!browse);
        if (!qobject_cast<Platform::DataImage *>(widget))
            bound->setWindowReadOnly(browse);
    } else if (auto *grid = qobject_cast<Platform::DataGrid *>(widget)) {
        // A grid stays enabled while browsing, because a disabled one could not be scrolled or
        // have a row selected; only its editing is blocked.
        grid->setEnabled(true);
        grid->setWindowReadOnly(browse);
    } else if (qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QComboBox *>(widget)) {
        widget->setEnabled(!browse);
        Platform::applyReadOnlyLook(widget, browse);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setEnabled(!browse);
        edit->setReadOnly(browse);
        Platform::applyReadOnlyLook(edit, browse);
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(widget)) {
        date->setEnabled(!browse);
        date->setReadOnly(browse);
        Platform::applyReadOnlyLook(date, browse);
    } else if (qobject_cast<QToolButton *>(widget) || qobject_cast<QRadioButton *>(widget)) {
        widget->setEnabled(!browse);
    }
}

void setBrowsing(bool browsing, bool adding)
{
    if (!DataModule1)
        return;
    // The two flags make three states: true and false is browsing, false and false is editing a
    // stored record, false and true is entering a new one.
    DataModule1->BrowseMode = browsing;
    DataModule1->NewRecordMode = adding;
}

void setDocChanged()
{
    if (DataModule1)
        DataModule1->DocChanged = true;
}

void moveBy(Dataset &dataset, const QString &action)
{
    if (same(action, "BFirst"))
        dataset.first();
    else if (same(action, "BPrior"))
        dataset.prior();
    else if (same(action, "BNext"))
        dataset.next();
    else if (same(action, "BLast"))
        dataset.last();
}

FormEngineClient *clientOf(FormWindow &window)
{
    // A window need not implement the interface; nullptr then means that its hooks are skipped.
    return dynamic_cast<FormEngineClient *>(&window);
}

// A focused control that an action disables hands the focus on along the chain, where it would
// rest on the next enabled control: after a save, Delete, or a button of the window's own (a
// picture's file dialog) that the next Enter would press. The focus never lands on such a
// button by itself: New takes it when enabled, else Close.
void keepFocusOffDelete(const FormWindow &window, const QWidget *before)
{
    QWidget *now = QApplication::focusWidget();
    if (!now || now == before)
        return;
    const bool onDelete = now == window.findButton(QStringLiteral("BDel"))
        || now == window.findButton(QStringLiteral("BErase"));
    // A button that got the focus counts as slipped onto only when the old control can no longer
    // hold it. If the old control is still enabled and visible, the focus was moved on purpose and
    // stays, except on BDel or BErase.
    const bool beforeLost = !before || !before->isEnabled() || !before->isVisible();
    const bool slippedOntoButton = beforeLost && qobject_cast<QAbstractButton *>(now)
        && now != window.findButton(QStringLiteral("BNew"))
        && now != window.findButton(QStringLiteral("BClose"));
    if (!onDelete && !slippedOntoButton)
        return;
    if (isEnabledButton(window, "BNew"))
        focusButton(window, "BNew");
    else if (isEnabledButton(window, "BClose"))
        focusButton(window, "BClose");
}

} // namespace

void FormButtonAction(Dataset &dataset, FormWindow &window, const QString &action)
{
    // A QPointer, because a handler run by the action may destroy the focused control; it then
    // reads as null, which keepFocusOffDelete takes as lost focus.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    // The check sits in a destructor so that it runs on every way out: the early returns, the
    // normal end and an exception from the dataset or the rights.
    const struct FocusGuard
    {
        FormWindow &window;
        const QPointer<QWidget> &before;
        ~FocusGuard() { keepFocusOffDelete(window, before.data()); }
    } focusGuard{window, focusBefore};
    // A save or cancel that the dataset refuses must leave the edit look as it was.
    if (same(action, "BSave")) {
        // Post comes before the browse state and the button update, so an exception from it leaves
        // BrowseMode and the buttons untouched. With nothing being edited, BSave only returns to
        // browsing.
        if (dataset.isEditing())
            dataset.post();
        setBrowsing(true, false);
    } else if (same(action, "BCancel")) {
        // A dataset that holds its edits (a document) gives back its stored rows and its
        // details'.
        if (dataset.holdsEdits())
            dataset.dropHeldEdits();
        else if (dataset.isEditing())
            dataset.cancel();
    }
    // False means that a move found changes which could not be saved. Stopping here keeps the
    // window on the record that holds them.
    if (!UpdateFormButtons(dataset, window, action))
        return;

    // UpdateFormButtons has just set the browse state, so New turns it round. The modes are set
    // before append, so that code run by the append already finds NewRecordMode true. The branch
    // returns early: window rules, formActionDone and the rights check do not run for New.
    if (same(action, "BNew")) {
        enable(window, {"BFirst", "BNext", "BPrior", "BLast", "BEdit", "BNew", "BPrint", "BSave",
                        "BDel", "BErase", "BShowKaed"}, false);
        enable(window, "BClose", true);
        SetFormEditMode(window, false, action);
        setBrowsing(false, true);
        setDocChanged();
        clearCopyMark(window);
        dataset.append();
        if (!windowIs(window, {"wdawam", "INVBRNCH", "Groupsf", "wratbcalc"})) {
            // DbEdit1 is locked by its own setting, which the edit look does not lift, so it is
            // opened here explicitly; the next UpdateFormButtons locks it again.
            if (QWidget *number = control(window, "DbEdit1")) {
                setControlReadOnly(number, false);
                number->setFocus();
            }
        }
        return;
    }

    if (isNavigation(action)) {
        // When no list is walked the dataset itself moves, and the buttons must be set again
        // because the first update saw the old position. Next from row 1 of 3 would otherwise
        // leave BPrior disabled on row 2. A client's formButtonsUpdated therefore runs twice for
        // one move.
        if (!SyncFormWithList(window, action)) {
            moveBy(dataset, action);
            UpdateFormButtons(dataset, window, action);
        }
    } else if (same(action, "Show")) {
        // A window with Tag 0 opens on the last record; with another tag it stays on the record
        // already chosen.
        if (window.tag() == 0 && hasRow(dataset))
            dataset.last();
        UpdateFormButtons(dataset, window, action);
        setBrowsing(true, false);
        enable(window, "BClose", true);
        focusButton(window, "BClose");
    } else if (same(action, "BDel")) {
        setDocChanged();
        if (isEnabledButton(window, "BClose"))
            focusButton(window, "BClose");
    } else if (same(action, "BShowKaed")) {
        if (DataModule1 && !DataModule1->BillShowKaed().isEmpty() && billShowKaed())
            billShowKaed()();
    } else if (!isOneOf(action, {"BEdit", "BSave", "BCancel"})) {
        if (!hasRow(dataset))
            enable(window, "BNew", true);
    }

    applyWindowRules(window);
    if (FormEngineClient *client = clientOf(window))
        client->formActionDone(action);
    // DocType 0 means that no document type is in force, and no rights are applied. This step
    // comes last so that nothing after it enables a button the rights switched off.
    if (DataModule1 && DataModule1->DocType != 0) {
        // Restoring a cancelled document or entry is a change like cancelling it.
        const bool restoring = windowIs(window, restoringWindows);
        DocRights rights;
        try {
            rights = ApplyDocRights([&window](const QString &button) {
                if (QAbstractButton *found = window.findButton(button))
                    found->setEnabled(false);
            });
        } catch (...) {
            // If the rights cannot be found out, restoring is switched off before the exception
            // goes on, so that the failure does not leave BCancel usable.
            if (restoring)
                enable(window, "BCancel", false);
            throw;
        }
        if (!rights.canEdit && restoring)
            enable(window, "BCancel", false);
    }
}

bool UpdateFormButtons(Dataset &dataset, FormWindow &window, const QString &action)
{
    // Moving to another record saves pending changes first, through the window's own save
    // handler with its checks; the handler runs even while the button shows disabled (the
    // changes were made by the window's code while browsing).
    if (isNavigation(action) && dataset.isEditing()) {
        // The save handler may destroy the button, hence the QPointer and the second test after
        // the click. The old enabled state is put back only when the save failed; after a
        // successful save the code below sets BSave afresh.
        if (QPointer<QAbstractButton> save = window.findButton(s("Bsave"))) {
            const bool wasEnabled = save->isEnabled();
            save->setEnabled(true);
            window.clickButton(s("Bsave"));
            if (dataset.isEditing()) {
                if (save)
                    save->setEnabled(wasEnabled);
                return false;
            }
        }
    }

    TDataModule1 *dm = DataModule1;
    Dataset *list = walkedList(window);
    // While a list is walked, its position decides which moves are possible, not the position in
    // the window's table.
    setNavigationButtons(window, list ? *list : dataset);
    const bool rows = hasRow(dataset);
    enable(window, {"BEdit", "BPrint", "BDel"}, rows);
    enable(window, "BErase", rows && dm && dm->IsAdmin);
    enable(window, {"BNew", "BClose", "BShowKaed"}, true);
    enable(window, {"BSave", "BCancel"}, dataset.isEditing());
    setControlReadOnly(control(window, "DbEdit1"), true);
    // The look set here is the browse one whatever the action is. The edit look takes a later call
    // of SetFormEditMode with `browse` false, as the BNew branch of FormButtonAction makes.
    SetFormEditMode(window, true, action);

    if (dm && windowIs(window, {"billform", "IsharF", "BayanF", "RestSaleBilF", "SaleBilF",
                                "IrsFrm", "Sndfrm", "KistSandF", "ExpBillFrm"})) {
        // Without a current document the optional is empty, and the record counts as not
        // cancelled.
        const std::optional<QVariant> cancelled = documentValue("Deleted");
        applyLock(window, DocumentMayChange(*dm), cancelled && cancelled->toBool());
    }
    if (dm && windowIs(window, {"AcKaedF"})) {
        const bool cancelled = hasRow(dm->AcDaly) && dm->AcDaly.field(s("Deleted")).asBool();
        applyLock(window, EntryMayChange(*dm), cancelled);
    }
    if (windowIs(window, {"IsharF"})) {
        for (const char *name : {"Label12", "Label14"})
            if (QWidget *label = control(window, name); label && label->isEnabled())
                label->setVisible(false);
    }
    if (windowIs(window, {"wratbcalc"}) && hasRow(dataset)
        && dataset.findField(s("WR_RCRD1")) && dataset.findField(s("WR_RCRD2"))) {
        // The row is free only while both numbers are 0: 0 and 0 allow editing and deleting, 0 and
        // 418 disable both buttons and the two fields. The fields are looked up first because the
        // dataset may come without them.
        const bool free = dataset.field(s("WR_RCRD1")).asInt() == 0
            && dataset.field(s("WR_RCRD2")).asInt() == 0;
        enable(window, {"BDel", "BEdit"}, free);
        enableControl(window, "DBEdit11", free);
        enableControl(window, "DBEdit17", free);
    }
    // Called after the rules above, so what the window sets for itself here is not overwritten by
    // them.
    if (FormEngineClient *client = clientOf(window))
        client->formButtonsUpdated(action);
    return true;
}

void SetFormEditMode(FormWindow &window, bool browse, const QString &action)
{
    TDataModule1 *dm = DataModule1;
    // The exchange-prices window rules its edit look itself.
    if (windowIs(window, {"Curpricef"})) {
        // The early return skips the button handling for BEdit, BNew and BFind as well; with
        // `browse` false nothing at all is changed for this window.
        if (browse) {
            enableControl(window, "DBLookupComboBox1", false);
            enableControl(window, "DBEdit1", false);
            if (QWidget *number = control(window, "DBEdit1"))
                Platform::applyReadOnlyLook(number, false);
        }
        return;
    }
    if (windowIs(window, {"billform", "VatKaedF", "OldPurcExpF", "BayanF", "KistSandF",
                          "RestSaleBilF", "PetrSaleBilF"})) {
        // Bl_IncVat is used directly as the index in the combo box. Without a current document the
        // box keeps its choice.
        const std::optional<QVariant> vat = documentValue("Bl_IncVat");
        if (auto *combo = controlAs<QComboBox>(window, "CBIncVat"); combo && vat)
            combo->setCurrentIndex(vat->toInt());
    }

    const auto widgets = window.findChildren<QWidget *>();
    // findChildren also returns the controls of dialogs that belong to this window; comparing
    // window() leaves those alone.
    for (QWidget *widget : widgets)
        if (widget->window() == &window && !isInsideControl(widget, &window))
            applyLook(widget, browse);

    // Done after the loop over the controls, whose look must not undo these buttons.
    if (same(action, "BEdit")) {
        enable(window, {"BSave", "BCancel"}, true);
        enable(window, {"BEdit", "BNew", "BFind", "BPrint", "BFirst", "BPrior", "BLast", "BNext",
                        "BDel", "BErase"}, false);
        setBrowsing(false, false);
        setDocChanged();
    }
    if (!same(action, "BNew")) {
        // The field stays locked while a stored record is edited; New alone leaves it to its
        // caller to open.
        setControlReadOnly(control(window, "DbEdit1"), true);
        enable(window, "BFind", true);
    }
    if (isOneOf(action, {"BNew", "BEdit"}))
        enable(window, "BFind", false);

    if (!dm)
        return;
    if (windowIs(window, {"IrsFrm"})) {
        if (const std::optional<QVariant> type = documentValue("Bl_type")) {
            const bool transfer = type->toInt() == 30 || type->toInt() == 31;
            if (!transfer && documentValue("BL_bill")->toDouble() != 0)
                enable(window, {"BDel", "BEdit"}, false);
            auto *store = controlAs<QLabel>(window, "Label13");
            if (store && dm->UseSubStores && transfer) {
                // A transfer without such an account runs no query and gets an empty label, so the
                // name of the transfer shown before does not remain.
                const QVariant account = *documentValue("Bl_AcNext");
                const QVariant name = account.isNull() || account.toString().isEmpty()
                    ? QVariant()
                    : dm->connection().scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
                                              {{s("n"), account}});
                store->setText(name.toString());
            }
        }
    }
    if (windowIs(window, {"InMstform"})) {
        // With sub-stores the two fields are locked and the grid is left alone; without them it is
        // the other way round. Both use the control's own setting, so the lock holds in the edit
        // look too, and neither branch lifts the other's lock.
        if (dm->UseSubStores) {
            setControlReadOnly(control(window, "Dbedit7"), true);
            setControlReadOnly(control(window, "Dbedit8"), true);
        } else {
            setControlReadOnly(control(window, "WwDbGrid3"), true);
        }
    }
    if (windowIs(window, {"SalePriceF"})) {
        setControlReadOnly(control(window, "dbedit7"), true);
        setControlReadOnly(control(window, "dbedit8"), true);
    }
    if (windowIs(window, {"VatKaedF"})) {
        for (const char *name : {"edit1", "DBEdit11", "DBEdit12", "DBEdit13", "DBEdit14",
                                 "DBEdit15", "DBEdit16"}) {
            if (QWidget *total = control(window, name)) {
                // Must follow the loop over the controls: the browse look has disabled these
                // fields, and enabling them again lets them show in their own colours instead of
                // greyed.
                total->setEnabled(true);
                total->setStyleSheet(s("background-color: black; color: yellow;"));
            }
        }
    }
}

bool SyncFormWithList(FormWindow &window, const QString &action)
{
    Dataset *list = walkedList(window);
    if (!list)
        return false;
    // The dereference holds because walkedList returns a list only when listLinkOf gave a link.
    const ListLink link = *listLinkOf(window);
    NavigateFormList(window, action, *list);
    // The list moves first and the table follows by key: a bills list now on Bl_SerNo 1042 places
    // fbills on 1042. An empty list leaves the table where it was, yet the result is still true,
    // so FormButtonAction does not move the dataset itself.
    if (hasRow(*list)) {
        if (!link.table->isActive())
            link.table->open();
        link.table->locate(QLatin1String(link.tableKey),
                           list->field(QLatin1String(link.listKey)).value());
    }
    UpdateFormButtons(*link.table, window, action);
    return true;
}

void NavigateFormList(FormWindow &window, const QString &action, Dataset &list)
{
    // Works on the list it is given, without asking for the window's Tag, and sets the four move
    // buttons from that list.
    moveBy(list, action);
    setNavigationButtons(window, list);
}

void setBillShowKaed(std::function<void()> showEntry)
{
    // Replaces the earlier callback; an empty function makes BShowKaed do nothing.
    billShowKaed() = std::move(showEntry);
}

void ConnectNavigationButtons(Platform::FormWindow &window, Platform::Dataset &dataset)
{
    for (const char *action : {"BFirst", "BPrior", "BNext", "BLast"}) {
        QAbstractButton *button = window.findButton(QLatin1String(action));
        if (!button)
            continue;
        // The window is the context object, so the connection ends with it; the dataset is held by
        // reference and must live as long. The name may be captured as a view because it points to
        // a string literal. Errors are reported inside, since an exception must not leave a Qt
        // slot.
        QObject::connect(button, &QAbstractButton::clicked, &window,
                         [&window, &dataset, name = QLatin1String(action)] {
                             Platform::runReportingErrors([&window, &dataset, name] {
                                 FormButtonAction(dataset, window, name);
                             });
                         });
    }
}

void ConnectCancelButton(Platform::FormWindow &window, Platform::Dataset &dataset)
{
    QAbstractButton *cancel = window.findButton(s("BCancel"));
    if (!cancel)
        return;
    // BCancel follows the dataset, so it also becomes enabled when an edit begins without one of
    // the buttons.
    QObject::connect(&dataset, &Dataset::stateChanged, cancel,
                     [cancel, &dataset] { cancel->setEnabled(dataset.isEditing()); });
    QObject::connect(cancel, &QAbstractButton::clicked, &window, [&window, &dataset] {
        Platform::runReportingErrors([&window, &dataset] {
            FormButtonAction(dataset, window, s("BCancel"));
            // FormButtonAction does not reset the browse state for BCancel, so it is done here,
            // and only after it returned: an exception from the cancel skips this line and the
            // edit state remains.
            setBrowsing(true, false);
        });
    });
}

} // namespace Core
