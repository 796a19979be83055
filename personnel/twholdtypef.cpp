/*
 * Edits one table through a set of bound fields and a read-only list, both on the dataset returned
 * by types(), so they follow the same current record. The constructor builds the controls and
 * wires the buttons; new, save, cancel and the refresh after a deletion pass through run() to the
 * shared form code, while edit, delete, print and rebalancing add steps of their own. The table is
 * opened on the first show and closed in closeEvent(), which then brings the leave balances up to
 * date. DM_WORKERS must exist before the window is constructed, because types() dereferences it at
 * once.
 */
#include "twholdtypef.h"

#include "personnel/leaverules.h"
#include "personnel/tdm_workers.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// One list serves both showEvent() and closeEvent(), so the window closes exactly the tables it
// opened.
const QStringList &windowTables()
{
    static const QStringList tables{name("Twhol_type")};
    return tables;
}

} // namespace

TWHoldTypeF::TWHoldTypeF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(name("WHoldTypeF"));
    setWindowTitle(text("أنواع الإجازات"));
    Platform::Dataset &type = types();
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGroupBox(this);
    fields->setObjectName(name("GroupBox1"));
    Fields = fields;
    auto *grid = new QGridLayout(fields);
    layout->addWidget(fields);
    int placed = 0;
    // Lays out two caption and control pairs to a row. The third control arrives with placed = 2
    // and takes row 1, columns 0 and 1; the fourth, with placed = 3, takes row 1, columns 2 and 3.
    auto place = [&](const char *caption, QWidget *control) {
        grid->addWidget(new QLabel(text(caption), fields), placed / 2, (placed % 2) * 2);
        grid->addWidget(control, placed / 2, (placed % 2) * 2 + 1);
        ++placed;
    };
    auto edit = [&](const char *objectName, const char *field) {
        auto *box = new Platform::DataEdit(fields);
        box->setObjectName(name(objectName));
        box->setDataField(&type, name(field));
        return box;
    };
    DBEdit1 = edit("DbEdit1", "wht_num");
    // Eight digits reach 99999999 at most, which still fits the int that BDelClick() reads back.
    DBEdit1->setMaxLength(8);
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    place("الرقم", DBEdit1);
    DBEdit2 = edit("DBEdit2", "wht_desc");
    place("اسم الإجازة", DBEdit2);
    auto *kind = new Platform::DataComboBox(fields);
    kind->setObjectName(name("wwDBComboBox1"));
    // Captions and stored values are matched by position: the first caption stores 1 and the
    // second 2. Reordering one list without the other would change the meaning of saved records.
    kind->setItems({text("مدفوعة"), text("غير مدفوعة")});
    kind->setItemValues({1, 2});
    kind->setDataField(&type, name("wht_type"));
    place("نوع الإجازة", kind);
    Platform::DataEdit *code = edit("DBEdit3", "wht_Code");
    code->setMaxLength(1);
    code->setLatinInput(true);
    code->setLatinCapsLock(true);
    place("الرمز", code);
    Platform::DataEdit *days = edit("DBEdit4", "wht_Days");
    Core::setNumberInput(days, Core::NumberInput::Whole);
    place("أيام إجازة في السنة", days);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(name("wwDBGrid1"));
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setDataset(&type);
    // The style's minimum would widen every column past the width it is given.
    wwDBGrid1->horizontalHeader()->setMinimumSectionSize(24);
    // The order of this table is the order of the columns. Titles and widths are set afterwards by
    // field name, so a column is added or moved here alone.
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"wht_num", "الرقم", 70},   {"wht_desc", "اسم الإجازة", 230},
        {"wht_Days", "أيام في السنة", 100}, {"wht_Code", "الرمز", 60},
        {"wht_type", "النوع", 60},  {"htype", "نوعها", 120}};
    QStringList shown;
    for (const auto &column : columns)
        shown.append(name(column.field));
    wwDBGrid1->setColumns(shown);
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(name(column.field), text(column.title));
        wwDBGrid1->setColumnWidth(name(column.field), column.width);
    }
    // Changes are made in the fields above, where the number is checked; the list only shows and
    // selects.
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    QList<QPushButton *> buttons;
    // The first string becomes the name that findButton() looks up, here and in the handlers, so
    // renaming a button means changing those lookups too.
    const struct { const char *name; const char *caption; } captions[] = {
        {"Bnew", "جديد F6"}, {"Bedit", "تعديل F7"}, {"Bsave", "حفظ F8"}, {"Bcancel", "تجاهل"},
        {"BDel", "حذف Del"}, {"Bfirst", "الأول"}, {"Bprior", "السابق"}, {"Bnext", "التالي"},
        {"Blast", "الأخير"}, {"Bprint", "طباعة F10"}, {"BitBtn1", "ترصيد الإجازات"},
        {"Bclose", "خروج Esc"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));
    // Wraps a handler so that an exception is reported to the user instead of escaping through
    // Qt's signal delivery, which does not support that.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("Bnew", [this] { BnewClick(); });
    on("Bedit", [this] { BeditClick(); });
    on("Bsave", [this] { BsaveClick(); });
    on("Bcancel", [this] { run("BCancel"); });
    on("BDel", [this] { BDelClick(); });
    on("Bprint", [this] { BprintClick(); });
    on("BitBtn1", [this] { rebalance(); });
    // The four movement buttons get no handler of their own; the shared helper is given the window
    // and the dataset for them.
    Core::ConnectNavigationButtons(*this, type);
    // Goes through close() so that closeEvent() does its work, as when the window is closed from
    // its title bar.
    connect(findButton(name("Bclose")), &QAbstractButton::clicked, this, &QWidget::close);
    resize(760, 520);
    Core::MyOnFormCreate(this);
}

TWHoldTypeF::~TWHoldTypeF() = default;

// Returns the data module's own dataset, not a copy: the window does not own it, and moving or
// editing here acts on the object other users of the module share.
Platform::Dataset &TWHoldTypeF::types() const
{
    return DM_WORKERS->Twhol_type;
}

void TWHoldTypeF::run(const char *action)
{
    Core::FormButtonAction(types(), *this, name(action));
}

// Show events come again whenever the window is hidden and shown. The flag is set before the table
// is opened, so a failed opening is reported once and not tried again on the next show.
void TWHoldTypeF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        Core::OpenTablesByName(*DM_WORKERS, windowTables());
        run("Show");
    });
}

void TWHoldTypeF::BnewClick()
{
    run("BNew");
    // Set after the shared action has run, so cancelling and saving are possible from the start of
    // a new record, whatever state that action left the buttons in.
    findButton(name("Bcancel"))->setEnabled(true);
    findButton(name("Bsave"))->setEnabled(true);
}

void TWHoldTypeF::BeditClick()
{
    // With no record there is nothing to edit, and the mode of the form stays as it was.
    if (types().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, name("BEdit"));
    // Editing starts at the name, not at the number that identifies the type.
    DBEdit2->setFocus();
}

void TWHoldTypeF::BsaveClick()
{
    // A refusal ends the save before the shared action runs.
    if (!commitEdits())
        return;
    run("BSave");
}

void TWHoldTypeF::BDelClick()
{
    Platform::Dataset &type = types();
    // A record still being inserted is not in the table yet, so deleting it means cancelling it,
    // without a question.
    if (type.state() == Platform::DatasetState::Insert) {
        run("BCancel");
        return;
    }
    if (type.isEmpty())
        return;
    const int number = type.field(name("wht_num")).asInt();
    // Checked before the question, so the user is not asked to confirm a deletion that would then
    // be refused.
    if (Personnel::LeaveRules(DM_WORKERS->connection()).typeInUse(number)) {
        Platform::messages().showMessage(Personnel::LeaveRules::typeInUseMessage());
        return;
    }
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        return;
    type.deleteRecord();
    run("BDel");
}

// Returns true when the number may stand, or when there is nothing to check because no edit is
// going on or the field is locked. On a refusal it shows a message and returns the focus to the
// number.
bool TWHoldTypeF::numberLeft()
{
    Platform::Dataset &type = types();
    if (!type.isEditing() || DBEdit1->isReadOnly())
        return true;
    const QString typed = DBEdit1->text().trimmed();
    bool ok = false;
    const qint64 number = Platform::typedWholeNumber(typed, &ok);
    if (!ok || number <= 0) {
        Platform::messages().showMessage(text("الرجاء إدخال قيمة صحيحة"));
        DBEdit1->setFocus();
        return false;
    }
    // A new record uses 0, which no accepted number can equal, so its number is looked up without
    // exception. When type 3 is edited, typing 3 skips the query, while typing 5 asks the table
    // and is refused if a row has it.
    const qint64 own = type.state() == Platform::DatasetState::Insert ? 0 : type.currentKey();
    if (number != own
        && DM_WORKERS->connection()
               .scalar(name("SELECT 1 FROM whol_type WHERE wht_num = :n"), {{name("n"), number}})
               .isValid()) {
        Platform::messages().showMessage(Personnel::LeaveRules::duplicateMessage());
        DBEdit1->setFocus();
        return false;
    }
    findButton(name("Bsave"))->setEnabled(true);
    return true;
}

// Recomputes in the database, then rereads the balances dataset if it is open, since its loaded
// rows would still show the old figures. A balance being edited is left alone so that the edit is
// not disturbed.
void TWHoldTypeF::rebalance()
{
    Personnel::LeaveRules(DM_WORKERS->connection()).WRebalHoliday();
    if (DM_WORKERS->Tworker_holday.isActive() && !DM_WORKERS->Tworker_holday.isEditing())
        DM_WORKERS->Tworker_holday.requery();
}

Platform::Report TWHoldTypeF::listReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name("frWhol_type"));
    report.setDataset(name("frDBwhol_type"), &types());
    return report;
}

void TWHoldTypeF::BprintClick()
{
    // Printing needs both the preview form, which does the printing, and the data module with the
    // company options; without either the click does nothing.
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = listReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
}

// Makes two independent checks when the focus leaves a field and still hands the event to the base
// class, so normal focus handling goes on.
bool TWHoldTypeF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit1 && event->type() == QEvent::FocusOut && isVisible()
        && !isFocusGoingToAbandon() && types().isActive() && types().isEditing()) {
        // Switching to another window or opening a popup does not count as leaving the number. The
        // check waits for the event loop, because showing a message or moving the focus inside a
        // focus event would interfere with the change under way; numberLeft() tests the editing
        // state again when it runs.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] {
                Platform::runReportingErrors([this] { numberLeft(); });
            });
    }
    // The fields left by the keyboard for a control outside them: on to Save.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Qt has already set the new focus widget when FocusOut arrives, so this compares the old
    // place with the new one. Moving between two fields of the group therefore does nothing.
    if (event->type() == QEvent::FocusOut && Fields->isAncestorOf(widget)
        && !Fields->isAncestorOf(QApplication::focusWidget()) && types().isActive()
        && types().isEditing())
        Platform::leaveToButton(widget, static_cast<QFocusEvent *>(event)->reason(),
                                findButton(name("Bsave")));
    return Platform::FormWindow::eventFilter(watched, event);
}

void TWHoldTypeF::closeEvent(QCloseEvent *event)
{
    // The closing work is done once. If it fails, the close is refused and the flag stays false,
    // so the next attempt starts from the beginning.
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            // The order matters: the types table is closed before the balances are touched, the
            // missing rows are added next, and the recalculation comes last so that it covers the
            // new rows as well.
            Core::CloseTablesByName(*DM_WORKERS, windowTables(), true);
            Platform::TransactionGuard transaction(DM_WORKERS->connection());
            Personnel::LeaveRules rules(DM_WORKERS->connection());
            rules.addMissingBalances();
            rules.WRebalHoliday();
            transaction.commit();
        });
        if (!done) {
            event->ignore();
            return;
        }
        m_closing = true;
        // Reread only after the commit, so an open balances dataset picks up the final figures.
        if (DM_WORKERS->Tworker_holday.isActive() && !DM_WORKERS->Tworker_holday.isEditing())
            DM_WORKERS->Tworker_holday.requery();
    }
    Platform::FormWindow::closeEvent(event);
}
