/*
 * Builds the window from a Design and keeps it working on one dataset of the personnel data
 * module. The first show opens the tables and closing commits pending edits before it closes them.
 * Buttons run handlers that ask CodeFileRules where a rule applies and then pass the action's name
 * to the form button engine. Leaving a field is noticed in eventFilter, which sees the focus
 * events and calls numberLeft or nameLeft.
 */
#include "codefilewindow.h"

#include "personnel/tdm_workers.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/sendkeyboardback.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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

} // namespace

CodeFileWindow::CodeFileWindow(const Design &design, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_design(design)
{
    setObjectName(name(design.objectName));
    setWindowTitle(text(design.caption));

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGroupBox(this);
    m_fieldsLayout = new QGridLayout(fields);
    layout->addWidget(fields);
    // Two fields share a grid row, each with a label cell and an edit cell. The third field
    // (m_placed 2) goes to row 1, columns 0 and 1; the fourth goes to row 1, columns 2 and 3.
    for (const Column &column : std::as_const(m_design.fields)) {
        auto *edit = new Platform::DataEdit(fields);
        edit->setObjectName(m_edits.isEmpty() ? name("DbEdit1")
                                              : QStringLiteral("DBEdit%1").arg(m_edits.size() + 1));
        edit->setDataField(&table(), name(column.field));
        const int row = m_placed / 2;
        const int at = (m_placed % 2) * 2;
        m_fieldsLayout->addWidget(new QLabel(text(column.caption), fields), row, at);
        m_fieldsLayout->addWidget(edit, row, at + 1);
        ++m_placed;
        m_edits.append(edit);
    }
    // A Design must list at least two fields: value() gives null for a missing one, while the
    // number's box is used at once and the name's box in BEditClick.
    DbEdit1 = m_edits.value(0);
    DBEdit2 = m_edits.value(1);
    // Nine digits end at 999999999, which still fits a 32-bit integer.
    DbEdit1->setMaxLength(9);
    Core::setNumberInput(DbEdit1, Core::NumberInput::Whole);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&table());
    QStringList columns;
    for (const Column &column : std::as_const(m_design.listColumns)) {
        columns.append(name(column.field));
        DBGrid1->setColumnTitle(name(column.field), text(column.caption));
    }
    DBGrid1->setColumns(columns);
    for (const Column &column : std::as_const(m_design.listColumns))
        if (column.width > 0)
            DBGrid1->setColumnWidth(name(column.field), column.width);
    DBGrid1->setReadOnly(true);
    DBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"}, {"BCancel", "تجاهل "},
        {"BDel", "حذف"}, {"bfirst", "الأول"}, {"BPrior", "السابق"}, {"BNext", "التالي"},
        {"BLast", "الأخير"}, {"BPrint", "طباعة"}, {"BClose", "خروج"},
    };
    for (const auto &button : captions)
        buttons->addWidget(addButton(button.name, button.caption));

    // Buttons are found by name, so the loop above must have added them first. Each handler runs
    // inside runReportingErrors because an exception must not leave a Qt slot.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("BNew", [this] { BNewClick(); });
    on("BEdit", [this] { BEditClick(); });
    on("Bsave", [this] { BSaveClick(); });
    on("BDel", [this] { BDelClick(); });
    on("BPrint", [this] { BPrintClick(); });
    on("BCancel", [this] { run("BCancel"); });
    Core::ConnectNavigationButtons(*this, table());
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    resize(760, 480);
    Core::MyOnFormCreate(this);
}

CodeFileWindow::~CodeFileWindow() = default;

// The result of the lookup is dereferenced at once, so the Design must name a dataset that the
// data module has.
Platform::Dataset &CodeFileWindow::table() const
{
    return *DM_WORKERS->findDataset(name(m_design.dataset));
}

// Compares column names without regard to case and gives null when no edit box shows the column;
// callers have to test for it.
Platform::DataEdit *CodeFileWindow::fieldEdit(const char *field) const
{
    for (Platform::DataEdit *edit : m_edits)
        if (edit->fieldName().compare(name(field), Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}

// Continues the count of the constructor's loop, so the control takes the next free pair of cells:
// after three fields, row 1, columns 2 and 3. The box becomes the control's parent and so deletes
// it.
void CodeFileWindow::addControl(const char *caption, QWidget *control)
{
    QWidget *box = m_fieldsLayout->parentWidget();
    control->setParent(box);
    const int row = m_placed / 2;
    const int at = (m_placed % 2) * 2;
    m_fieldsLayout->addWidget(new QLabel(text(caption), box), row, at);
    m_fieldsLayout->addWidget(control, row, at + 1);
    ++m_placed;
}

void CodeFileWindow::run(const char *action)
{
    Core::FormButtonAction(table(), *this, name(action));
}

void CodeFileWindow::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the tables are opened, so a later show event, after hiding for example, neither
    // opens them again nor retries an opening that failed.
    m_shown = true;
    Platform::runReportingErrors([this] {
        Core::OpenTablesByName(*DM_WORKERS, m_design.tables);
        run("Show");
    });
}

void CodeFileWindow::BNewClick()
{
    run("BNew");
    findButton(name("BCancel"))->setEnabled(true);
    // Lifts the lock a preceding BEditClick may have left, since a new row needs its number typed.
    DbEdit1->setReadOnly(false);
    DbEdit1->setFocus();
}

void CodeFileWindow::BEditClick()
{
    if (table().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, name("BEdit"));
    // A saved number never changes.
    DbEdit1->setReadOnly(true);
    DBEdit2->setFocus();
}

// The edits are committed first because the rules read the dataset's row, not the boxes. A refusal
// returns before the engine runs, so the row stays in editing with the focus back on the number.
void CodeFileWindow::BSaveClick()
{
    if (!commitEdits())
        return;
    if (table().isEditing()) {
        const Personnel::CodeFileRules rules(m_design.kind, DM_WORKERS->connection());
        if (const auto refusal = rules.saveRefusal(table())) {
            Platform::messages().showMessage(*refusal);
            Platform::sendKeyboardBack(DbEdit1);
            return;
        }
    }
    run("BSave");
    // Reached only after the engine's save returned; a refusal or an exception leaves the number
    // locked as it was.
    DbEdit1->setReadOnly(false);
}

void CodeFileWindow::BDelClick()
{
    Platform::Dataset &rows = table();
    // A row still being inserted has nothing stored to delete, so deleting it means cancelling it,
    // without a question.
    if (rows.state() == Platform::DatasetState::Insert) {
        run("BCancel");
        return;
    }
    if (rows.isEmpty())
        return;
    // The rules are asked before the user is, so that nobody confirms a deletion that is then
    // refused.
    const Personnel::CodeFileRules rules(m_design.kind, DM_WORKERS->connection());
    const QString refusal = rules.deleteRefusal(rows.field(name("code")).asLongLong());
    if (!refusal.isEmpty()) {
        Platform::messages().showMessage(refusal);
        return;
    }
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        return;
    rows.deleteRecord();
    run("BDel");
}

Platform::Report CodeFileWindow::listReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name(m_design.reportTemplate));
    report.setDataset(name(m_design.reportDataset), &table());
    return report;
}

void CodeFileWindow::BPrintClick()
{
    const bool direct = isDirectPrint();
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = listReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
}

bool CodeFileWindow::numberLeft()
{
    // An empty number takes no row: the keyboard goes on, and Save refuses the row until the
    // number is typed.
    const QString typed = DbEdit1->text().trimmed();
    // No own key is passed: eventFilter calls this only while a row is being inserted, so a stored
    // row with the number is another one.
    const Personnel::CodeFileRules rules(m_design.kind, DM_WORKERS->connection());
    if (!typed.isEmpty() && rules.numberTaken(Platform::typedWholeNumber(typed))) {
        Platform::messages().showMessage(text("تكرار .. الرقم مسجل"));
        Platform::sendKeyboardBack(DbEdit1);
        return false;
    }
    findButton(name("Bsave"))->setEnabled(true);
    return true;
}

bool CodeFileWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the fields' exits run here.
    // The list is only browsed: Esc in it closes the window, as everywhere else.
    if (Core::IsEscapeInList(DBGrid1, watched, event)) {
        close();
        return true;
    }
    // The focus moves that sendKeyboardBack makes itself are passed over, or a refusal would start
    // the same check again.
    if (event->type() == QEvent::FocusOut && isVisible() && !Platform::isSendingKeyboardBack()
        && !isFocusGoingToAbandon()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another application or opening a popup also takes the focus, but the user
        // has not left the field.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (left && table().isActive()) {
            Platform::runReportingErrors([&] {
                if (watched == DbEdit1 && table().state() == Platform::DatasetState::Insert)
                    numberLeft();
                else if (watched == DBEdit2 && table().isEditing())
                    nameLeft(reason);
            });
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Abort, thrown when the edits cannot be committed, makes runReportingErrors return false, as a
// failure in closing the tables does; the event is then ignored and the window stays open.
// m_closing is set only after success, so a further close event does not close the tables twice.
void CodeFileWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            if (!commitEdits())
                throw Platform::Abort();
            Core::CloseTablesByName(*DM_WORKERS, m_design.tables, true);
        });
        if (!done) {
            event->ignore();
            return;
        }
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}
