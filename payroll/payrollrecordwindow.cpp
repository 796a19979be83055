/*
 * Builds and runs a record window from a Design: boxes for the fields, a read-only list and a line
 * of buttons, bound to one dataset of DM_WORKERS. The constructor only creates and connects the
 * controls; the first showEvent opens the tables, sets the formats and runs the "Show" action, and
 * closeEvent closes the tables again. Between the two, the click handlers pass most of their work
 * through run to Core::FormButtonAction, adding their own checks, focus moves and questions around
 * it.
 */
#include "payrollrecordwindow.h"

#include "payrollwindows.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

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

PayrollRecordWindow::PayrollRecordWindow(const Design &design, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_design(design)
{
    setObjectName(name(design.objectName));
    setWindowTitle(text(design.caption));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGroupBox(this);
    auto *grid = new QGridLayout(fields);
    layout->addWidget(fields);
    // Counts the fields placed so far; it gives the grid position and marks the first control.
    int placed = 0;
    for (const Column &column : std::as_const(m_design.fields)) {
        QWidget *control = nullptr;
        if (column.input == Input::Date) {
            auto *picker = new Platform::DataDatePicker(fields);
            picker->setDataField(&table(), name(column.field));
            control = picker;
        } else if (column.input == Input::Shown) {
            // A value shown in a box of its own, as the boxes typed into, so that it stands
            // beside its caption.
            auto *label = new Platform::DataLabel(fields);
            label->setDataField(&table(), name(column.field));
            label->setFrameShape(QFrame::StyledPanel);
            label->setMinimumWidth(m_design.shownWidth);
            control = label;
        } else {
            auto *edit = new Platform::DataEdit(fields);
            edit->setDataField(&table(), name(column.field));
            if (column.input == Input::Whole)
                Core::setNumberInput(edit, Core::NumberInput::Whole);
            else if (column.input == Input::Amount)
                Core::setNumberInput(edit, Core::NumberInput::Decimal);
            control = edit;
        }
        // The first control is named DbEdit1 whatever its field, so it cannot be found by object
        // name under the field's name. m_controls is keyed by field for that reason and covers the
        // first one too.
        control->setObjectName(placed == 0 ? name("DbEdit1") : name(column.field));
        // At least 1, because the next two lines divide by it. With 3 fields a line, the fifth
        // field (placed = 4) goes to row 1, its caption in column 2 and its control in column 3.
        const int perLine = std::max(1, m_design.fieldsPerLine);
        const int row = placed / perLine;
        const int at = (placed % perLine) * 2;
        grid->addWidget(new QLabel(text(column.caption), fields), row, at);
        grid->addWidget(control, row, at + 1);
        m_controls.insert(name(column.field), control);
        ++placed;
    }

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&table());
    // The style's minimum would widen every column past the width it is given.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(24);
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
    DBGrid1->setSortHandler([](Platform::DataGrid &list, const QString &field) {
        DM_WORKERS->WwDbgridSort(*list.dataset(), field);
    });
    // A Design without a row count, or with one of 0 or less, gets the grid's own least number.
    DBGrid1->setLeastVisibleRows(m_design.listRows > 0 ? m_design.listRows
                                                       : Platform::DataGrid::LeastListRows);
    layout->addWidget(DBGrid1, 1);

    QList<QPushButton *> buttons;
    // The order here is the order of the buttons in the window. The names are what findButton is
    // given further down, so a renamed button needs its lookups changed too.
    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"}, {"BCancel", "تجاهل "},
        {"BDel", "حذف"}, {"bfirst", "الأول"}, {"BPrior", "السابق"}, {"BNext", "التالي"},
        {"BLast", "الأخير"}, {"BClose", "خروج"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    QLayout *lines = buttonLines(buttons);
    // buttonLines returns a layout of layouts; the first inner one is kept as the button line.
    m_buttonLine = qobject_cast<QBoxLayout *>(lines->itemAt(0)->layout());
    layout->addLayout(lines);

    // Handlers run inside runReportingErrors because a post or delete can throw, for example a
    // RuleError from a beforePost rule, and an exception must not leave a Qt slot. The handler is
    // captured by value, since this lambda and its arguments are gone when the click comes.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("BNew", [this] { BNewClick(); });
    on("BEdit", [this] { BEditClick(); });
    on("Bsave", [this] { BSaveClick(); });
    on("BDel", [this] { BDelClick(); });
    on("BCancel", [this] { run("BCancel"); });
    Core::ConnectNavigationButtons(*this, table());
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    resize(784, 540);
    // Comes last, when the controls and buttons exist and have their names.
    Core::MyOnFormCreate(this);
}

PayrollRecordWindow::~PayrollRecordWindow() = default;

// The Design must name a dataset that DM_WORKERS has, as the result is dereferenced directly. It
// is looked up at each call, so no pointer is stored in the window.
Platform::Dataset &PayrollRecordWindow::table() const
{
    return *DM_WORKERS->findDataset(name(m_design.dataset));
}

void PayrollRecordWindow::run(const char *action)
{
    Core::FormButtonAction(table(), *this, name(action));
}

// The control of the second field of the Design, not the first. The result is null when no control
// is stored under that field, which BEditClick allows for.
QWidget *PayrollRecordWindow::editFocus() const
{
    return m_controls.value(name(m_design.fields.value(1).field));
}

bool PayrollRecordWindow::isEmployee(qint64 number)
{
    return DM_WORKERS->connection()
        .scalar(text("SELECT 1 FROM WORKER WHERE W_NUM = :n"), {{text("n"), number}})
        .isValid();
}

// Tells a real move out of a field from a focus loss caused by switching windows or opening a
// popup, after which the user usually comes back to the same field. The cast relies on the type
// test before it.
bool PayrollRecordWindow::isFieldExit(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// A cancelled search returns before the row is touched. The row is put into edit mode only once an
// employee has been picked, and a row already being edited keeps its state.
void PayrollRecordWindow::pickEmployeeInto(const char *field)
{
    if (!TWorkrSrchF::pick(2, this))
        return;
    Platform::Dataset &rows = table();
    if (!rows.isEditing())
        rows.edit();
    rows.field(name(field)).setValue(DM_WORKERS->PickedWorkerNo);
}

void PayrollRecordWindow::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the work starts, so later show events, such as after the window was hidden, do
    // not open the tables again, even if the first attempt failed.
    m_shown = true;
    Platform::runReportingErrors([this] {
        // The tables are opened before the formats are set on their fields, and "Show" runs once
        // both are in place.
        Core::OpenTablesByName(*DM_WORKERS, m_design.tables);
        for (const Column &column : std::as_const(m_design.listColumns))
            if (column.input == Input::Amount)
                table().field(name(column.field))
                    .setDisplayFormat(QStringLiteral("###,###,##0.00"));
        run("Show");
    });
    // Follows the opening of the tables because the widths are measured on the rows shown.
    keepListColumnsWhole();
}

// Only widens columns: one of 60 whose title needs 82 becomes 82, while one of 120 stays. The grid
// then gets a minimum width that shows the columns without sideways scrolling, as far as the
// screen allows.
void PayrollRecordWindow::keepListColumnsWhole()
{
    // A column narrower than its title or the rows it shows takes the width they need.
    QHeaderView *titles = DBGrid1->horizontalHeader();
    for (const Column &column : std::as_const(m_design.listColumns)) {
        const int index = DBGrid1->columnOfField(name(column.field));
        if (index < 0)
            continue;
        // The cast is needed because QTableView makes sizeHintForColumn protected while
        // QAbstractItemView has it public. The call is virtual, so the table's own measure is
        // still used.
        const int needed = std::max(titles->sectionSizeHint(index),
                                    static_cast<const QAbstractItemView *>(DBGrid1)
                                        ->sizeHintForColumn(index));
        if (DBGrid1->columnWidth(index) < needed)
            DBGrid1->setColumnWidth(name(column.field), needed);
    }
    const QHeaderView *rowTitles = DBGrid1->verticalHeader();
    // The header may not have been laid out to its final width yet, so the larger of its present
    // width and its size hint counts.
    const int rowTitlesWidth =
        rowTitles->isHidden() ? 0 : std::max(rowTitles->width(), rowTitles->sizeHint().width());
    // Room for the vertical scroll bar is included even while it is hidden, so that its appearance
    // does not cut into the last column.
    const int columns = titles->length() + rowTitlesWidth
        + 2 * DBGrid1->frameWidth() + DBGrid1->verticalScrollBar()->sizeHint().width();
    // The room of the screen less the window's margins and the usual borders of its frame.
    const QMargins margins = layout()->contentsMargins();
    const int room = screen()->availableGeometry().width() - margins.left() - margins.right() - 16;
    // Columns needing 900 in a room of 1300 give 900; columns needing 1500 give 1300, and the list
    // scrolls sideways.
    DBGrid1->setMinimumWidth(std::min(columns, room));
}

void PayrollRecordWindow::BNewClick()
{
    // If the action throws, the two lines below are skipped and the buttons stay as they were.
    run("BNew");
    findButton(name("BCancel"))->setEnabled(true);
    findButton(name("Bsave"))->setEnabled(true);
}

void PayrollRecordWindow::BEditClick()
{
    if (table().isEmpty())
        return;
    // Switches the form to editing; this method does not itself call edit() on the dataset.
    Core::SetFormEditMode(*this, false, name("BEdit"));
    if (QWidget *focus = editFocus())
        focus->setFocus();
    afterEditClick();
}

void PayrollRecordWindow::BSaveClick()
{
    // A refused commit ends here, before the save action, and the focus does not move to BNew.
    if (!commitEdits())
        return;
    run("BSave");
    // Lets the next record be started from the keyboard. A disabled button cannot take the focus,
    // hence the test.
    if (QAbstractButton *add = findButton(name("BNew")); add && add->isEnabled())
        add->setFocus();
}

void PayrollRecordWindow::BDelClick()
{
    Platform::Dataset &rows = table();
    // A row still being inserted is not stored yet, so deleting it means cancelling it, and no
    // question is asked.
    if (rows.state() == Platform::DatasetState::Insert) {
        run("BCancel");
        return;
    }
    if (rows.isEmpty())
        return;
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف"),
                                       Platform::MessageService::Answer::No,
                                       Platform::MessageService::Icon::Stop))
        return;
    // The record is removed here, before the action runs. If the deletion throws, "BDel" is not
    // run.
    rows.deleteRecord();
    run("BDel");
}

void PayrollRecordWindow::closeEvent(QCloseEvent *event)
{
    // Once a close has gone through, a further close event skips the checks and goes straight to
    // the base class.
    if (!m_closing) {
        if (!Payroll::closeWindowTables(*this, m_design.tables)) {
            // When closeWindowTables returns false, the window stays open and m_closing stays
            // false, so the next attempt asks again.
            event->ignore();
            return;
        }
        // Names without a dataset are passed over, and a dataset still being edited is left open.
        for (const QString &dataset : std::as_const(m_design.tables))
            if (Platform::Dataset *opened = DM_WORKERS->findDataset(dataset);
                opened && !opened->isEditing())
                opened->close();
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}
