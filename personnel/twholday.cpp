/*
 * Records employee leaves in two ways: one leave at a time, edited over the TWHOLDAY dataset, or
 * one leave for a whole filtered list of active employees. The tag picks the page when the window
 * is first shown, after the tables are opened. On the first page, leaving the number or the last
 * day runs checks from the event filter, and saving and deleting go through Personnel::LeaveEntry
 * before the shared button engine updates the form. On the second page, the filters run a query,
 * and saveForAll passes the listed numbers to the same entry class. Closing settles a pending
 * edit, then closes the tables.
 */
#include "twholday.h"

#include "personnel/employeerules.h"
#include "personnel/leaveentry.h"
#include "personnel/leaverules.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

Twholday *wholday = nullptr;

namespace {

// Captions and messages hold Arabic, so they must be decoded as UTF-8. The helper below is for
// plain Latin identifiers such as field and object names; Arabic passed to it would come out
// garbled.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// One list serves both the opening in showEvent and the closing in closeEvent, so a table added
// here is handled at both ends.
const QStringList &windowTables()
{
    static const QStringList tables{name("TWORKER"), name("TWHOLDAY"), name("Twhol_type"),
                                    name("Tworker_holday"), name("TWJOB"), name("TWPROJ"),
                                    name("Tratbconst")};
    return tables;
}

bool isFieldExit(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // Switching to another application or opening a drop-down takes the focus without the user
    // having finished the field. Counting these as exits would start the period checks while a
    // date is still being picked.
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

Twholday::Twholday(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(name("wholday"));
    setWindowTitle(text("تسجيل إجازة لموظف"));
    Platform::Dataset &leave = leaves();
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    layout->addWidget(PageControl1);

    // ---- first page: one leave of one employee
    auto *one = new QWidget(PageControl1);
    one->setObjectName(name("TabSheet1"));
    auto *oneLayout = new QVBoxLayout(one);
    auto *fields = new QGroupBox(text("تسجيل إجازة موظفين"), one);
    auto *grid = new QGridLayout(fields);
    oneLayout->addWidget(fields);
    int placed = 0;
    // Lays label and control pairs out two to a row, over four grid columns. The third control
    // (placed = 2) gets row 1, columns 0 and 1; the fourth (placed = 3) gets row 1, columns 2 and
    // 3. The order of the calls is therefore the order on screen.
    auto place = [&](const char *caption, QWidget *control) {
        grid->addWidget(new QLabel(text(caption), fields), placed / 2, (placed % 2) * 2);
        grid->addWidget(control, placed / 2, (placed % 2) * 2 + 1);
        ++placed;
    };
    auto edit = [&](const char *objectName, const char *field, bool readOnly) {
        auto *box = new Platform::DataEdit(fields);
        box->setObjectName(name(objectName));
        box->setDataField(&leave, name(field));
        box->setReadOnly(readOnly);
        return box;
    };
    DBEdit1 = edit("DBEdit1", "WH_NUM", false);
    DBEdit1->setMaxLength(9);
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    place("رقم الموظف", DBEdit1);
    auto *workerName = new Platform::DataLabel(fields);
    workerName->setObjectName(name("DBText1"));
    workerName->setDataField(&leave, name("worker_name"));
    place("اسم الموظف", workerName);
    DBLookupComboBox1 = new Platform::DataLookupComboBox(fields);
    DBLookupComboBox1->setObjectName(name("DBLookupComboBox1"));
    DBLookupComboBox1->setLookup(&DM_WORKERS->Twhol_type, name("wht_num"), name("wht_desc"));
    DBLookupComboBox1->setDataField(&leave, name("WH_TYPE"));
    place("نوع الإجازة", DBLookupComboBox1);
    place("رقم النوع", edit("DBEdit3", "WH_TYPE", true));
    pdate1 = new Platform::DataDatePicker(fields);
    pdate1->setObjectName(name("pdate1"));
    pdate1->setDataField(&leave, name("WH_BGDT"));
    place("تاريخ بداية الإجازة", pdate1);
    pdate2 = new Platform::DataDatePicker(fields);
    pdate2->setObjectName(name("pdate2"));
    pdate2->setDataField(&leave, name("WH_UPDT"));
    place("تاريخ نهاية الإجازة", pdate2);
    place("عدد أيام الإجازة", edit("DBEdit2", "WH_DAYS", true));
    DBEdit6 = edit("DBEdit6", "WH_NOTE", false);
    place("ملاحظات", DBEdit6);

    auto *balances = new QGroupBox(text("إجازات الموظف"), one);
    auto *balanceLayout = new QVBoxLayout(balances);
    balanceGrid = new Platform::DataGrid(balances);
    balanceGrid->setObjectName(name("DBGrid1"));
    balanceGrid->setDataset(&DM_WORKERS->Tworker_holday);
    balanceGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    const struct { const char *field; const char *title; } balanceColumns[] = {
        {"wt_wnum", "رقم الموظف"}, {"wt_num", "رقم النوع"}, {"holtype", "نوع الإجازة"},
        {"wt_count", "أيام الإجازة"}, {"wt_rem", "المستنفذ"}, {"baqee", "المتبقي"}};
    QStringList columns;
    for (const auto &column : balanceColumns)
        columns.append(name(column.field));
    balanceGrid->setColumns(columns);
    for (const auto &column : balanceColumns)
        balanceGrid->setColumnTitle(name(column.field), text(column.title));
    balanceGrid->setReadOnly(true);
    balanceLayout->addWidget(balanceGrid);
    oneLayout->addWidget(balances, 1);

    QList<QPushButton *> buttons;
    const struct { const char *name; const char *caption; } captions[] = {
        {"Bnew", "جديد"}, {"Bedit", "تعديل"}, {"Bsave", "حفظ"}, {"Bcancel", "تجاهل"},
        {"Bdel", "حذف"}, {"Bfirst", "الأول"}, {"Bprior", "السابق"}, {"Bnext", "التالي"},
        {"Blast", "الأخير"}, {"Bprint", "طباعة"}, {"Bfind", "بحث"}, {"Bclose", "خروج"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption, nullptr, one));
    oneLayout->addLayout(buttonLines(buttons));
    PageControl1->addWidget(one);

    // ---- second page: one leave for every employee of a list
    auto *all = new QWidget(PageControl1);
    all->setObjectName(name("TabSheet2"));
    auto *allLayout = new QVBoxLayout(all);
    auto *filters = new QGroupBox(text("تسجيل إجازة لكل الموظفين"), all);
    auto *filterGrid = new QGridLayout(filters);
    allLayout->addWidget(filters);
    ComboBox2 = new QComboBox(filters);
    ComboBox2->setObjectName(name("ComboBox2"));
    // The position in this list is used directly as the W_RATBTP value in runList: 0 for all, then
    // 1 to 3. Reordering the items would change what the filter selects.
    ComboBox2->addItems({text("كل أنواع الراتب"), text("شهري"), text("يومي"), text("ساعة/قطعة")});
    ComboBox3 = new QComboBox(filters);
    ComboBox3->setObjectName(name("ComboBox3"));
    ComboBox4 = new QComboBox(filters);
    ComboBox4->setObjectName(name("ComboBox4"));
    ComboBox1 = new QComboBox(filters);
    ComboBox1->setObjectName(name("ComboBox1"));
    wwDBDateTimePicker1 = new Platform::DataDatePicker(filters);
    wwDBDateTimePicker1->setObjectName(name("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(filters);
    wwDBDateTimePicker2->setObjectName(name("wwDBDateTimePicker2"));
    Edit2 = new QLineEdit(filters);
    Edit2->setObjectName(name("Edit2"));
    Edit2->setReadOnly(true);
    Edit3 = new QLineEdit(filters);
    Edit3->setObjectName(name("Edit3"));
    Edit3->setMaxLength(54);
    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(name("Edit1"));
    Edit1->setReadOnly(true);
    const struct { const char *caption; QWidget *control; } filterRows[] = {
        {"نوع الراتب", ComboBox2}, {"الوظيفة", ComboBox3}, {"المشروع / القسم", ComboBox4},
        {"نوع الإجازة", ComboBox1}, {"من تاريخ", wwDBDateTimePicker1},
        {"إلى تاريخ", wwDBDateTimePicker2}, {"عدد الأيام", Edit2}, {"ملاحظات", Edit3},
        {"عدد الموظفين", Edit1},
    };
    int filterPlaced = 0;
    for (const auto &row : filterRows) {
        filterGrid->addWidget(new QLabel(text(row.caption), filters), filterPlaced / 2,
                              (filterPlaced % 2) * 2);
        filterGrid->addWidget(row.control, filterPlaced / 2, (filterPlaced % 2) * 2 + 1);
        ++filterPlaced;
    }
    QHoldAll.setConnection(&DM_WORKERS->connection());
    // Each filter is a pair of parameters: the code to match and a switch that turns the filter
    // off when it is 9. For all jobs, runList sends Jb = 0 and Jb9 = 9, so the second half of the
    // OR is true for each row. For job code 5 it sends Jb = 5 and Jb9 = 0. A job whose own code is
    // 9 still filters properly, because the switch is a separate parameter. The left joins keep
    // employees who have no matching job or work place.
    QHoldAll.setSql(name(
        "SELECT WORKER.W_NUM, WORKER.W_NAME, WORKER.W_BGWRK, WORKER.W_RATBTP, WORKER.W_INTAX, "
        "WPROJ.desc11 AS ProjName, WJOB.desc11 AS JobName FROM WORKER "
        "LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL LEFT JOIN WJOB ON WJOB.code = WORKER.W_JOB "
        "WHERE (WORKER.W_FLAG = 1) AND ((WORKER.W_RATBTP = :Rtp) OR (:Rtp9 = 9)) "
        "AND ((WORKER.W_JOB = :Jb) OR (:Jb9 = 9)) AND ((WORKER.W_WRKPL = :prj) OR (:prj9 = 9)) "
        "ORDER BY WORKER.W_NUM"));
    QHoldAll.addCalculatedField(name("RatbType"), Platform::FieldType::Text, 12);
    // RatbTypeNames is read only for types 1 to 3; another value, or an empty one read as 0, shows
    // asterisks instead of indexing the names with it.
    QHoldAll.onCalcFields = [](Platform::Dataset &d) {
        const int type = d.field(name("W_RATBTP")).asInt();
        d.field(name("RatbType"))
            .setValue(type >= 1 && type <= 3 ? DM_WORKERS->RatbTypeNames[type] : text("*******"));
    };
    listGrid = new Platform::DataGrid(all);
    listGrid->setKeepsColumnsWholeUpToScreen(true);
    listGrid->setObjectName(name("DBGrid2"));
    listGrid->setDataset(&QHoldAll);
    const struct { const char *field; const char *title; int width; } listColumns[] = {
        {"W_NUM", "الرقم", 70}, {"W_NAME", "الاسم", 220}, {"W_BGWRK", "تاريخ التعيين", 110},
        {"JobName", "الوظيفة", 150}, {"ProjName", "مكان العمل", 150},
        {"RatbType", "نوع الراتب", 100}};
    QStringList shown;
    for (const auto &column : listColumns)
        shown.append(name(column.field));
    listGrid->setColumns(shown);
    for (const auto &column : listColumns) {
        listGrid->setColumnTitle(name(column.field), text(column.title));
        listGrid->setColumnWidth(name(column.field), column.width);
    }
    listGrid->setReadOnly(true);
    listGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    allLayout->addWidget(listGrid, 1);
    QPushButton *prepare =
        addButton("BitBtn1", "إجازة جديدة للجميع",
                  "تسجيل بيانات الإجازة لجميع الموظفين الواردين في التقرير", all);
    QPushButton *saveAll = addButton("BSaveAllHolidays", "حفظ الإجازة للجميع",
                                     "إبدأ حفظ بيانات الإجازة لجميع الواردين", all);
    QPushButton *closeAll = addButton("BitBtn2", "خروج", nullptr, all);
    allLayout->addLayout(buttonLines({prepare, saveAll, closeAll}));
    PageControl1->addWidget(all);

    // Buttons are looked up by name, so they must have been added before this is called. Each
    // handler runs inside runReportingErrors, which lets the click methods leave errors to it
    // instead of catching them themselves.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("Bnew", [this] { BnewClick(); });
    on("Bedit", [this] { BeditClick(); });
    on("Bsave", [this] { BsaveClick(); });
    on("Bcancel", [this] { run("BCancel"); });
    on("Bdel", [this] { BdelClick(); });
    on("Bprint", [this] { BprintClick(); });
    on("BitBtn1", [this] { prepareForAll(); });
    on("BSaveAllHolidays", [this] { saveForAll(); });
    Core::ConnectNavigationButtons(*this, leave);
    connect(findButton(name("Bclose")), &QAbstractButton::clicked, this, &QWidget::close);
    connect(closeAll, &QAbstractButton::clicked, this, &QWidget::close);
    // The balances follow the leave shown.
    connect(&leave, &Platform::Dataset::currentRowChanged, this, [this] {
        Platform::Dataset &d = leaves();
        if (!d.isActive() || d.isEmpty() || d.state() == Platform::DatasetState::Insert)
            return;
        if (DM_WORKERS->TWORKER.isActive() && !DM_WORKERS->TWORKER.isEditing())
            DM_WORKERS->TWORKER.locate(name("W_NUM"), d.field(name("WH_NUM")).asLongLong());
    });
    // The activated signal comes only from a choice by the user, so filling the lists in code does
    // not run the query once for each list; showEvent runs it once after fillLists.
    for (QComboBox *list : {ComboBox2, ComboBox3, ComboBox4})
        connect(list, &QComboBox::activated, this,
                [this] { Platform::runReportingErrors([this] { runList(); }); });
    // Enter in an empty number box opens the employee search. The conditions are tested in order,
    // so the search appears only when the box is empty and a leave is being edited, and the field
    // is set only when an employee was picked.
    connect(DBEdit1, &QLineEdit::returnPressed, this, [this] {
        if (DBEdit1->text().trimmed().isEmpty() && leaves().isEditing()
            && TWorkrSrchF::pick(2, this))
            leaves().field(name("WH_NUM")).setValue(DM_WORKERS->PickedWorkerNo);
    });
    // The leave inputs of the second page stay off until prepareForAll turns them on, so the list
    // can be browsed and filtered without a leave being saved by accident.
    setForAllEnabled(false);
    resize(900, 600);
    Core::MyOnFormCreate(this);
}

Twholday::~Twholday()
{
    // The global is cleared only if it still points here, since another instance may have taken it
    // over when it was shown.
    if (wholday == this)
        wholday = nullptr;
}

Platform::Dataset &Twholday::leaves() const
{
    return DM_WORKERS->TWHOLDAY;
}

// Passes the leave dataset, this window and the action's name to the shared button engine, the
// common route for new, save, cancel, delete and the first display.
void Twholday::run(const char *action)
{
    Core::FormButtonAction(leaves(), *this, name(action));
}

void Twholday::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window can receive several show events, for instance after being hidden and shown again.
    // The flag keeps the tables, the page and the current leave from being set up a second time.
    if (m_shown)
        return;
    m_shown = true;
    wholday = this;
    PageControl1->setCurrentIndex(tag() == 1 ? 1 : 0);
    Platform::runReportingErrors([this] {
        Core::OpenTablesByName(*DM_WORKERS, windowTables());
        // The payroll option is read once, here, and an empty Tratbconst counts as off. Both pages
        // save with this copy, so a change to the option while the window is open has no effect on
        // it. The shared flag in DM_WORKERS is set to match and goes back to false on closing.
        m_intoAttendance = DM_WORKERS->Tratbconst.isEmpty()
            ? false
            : DM_WORKERS->Tratbconst.field(name("RecordHolInDawam")).asBool();
        DM_WORKERS->RecordHolInDawam = m_intoAttendance;
        if (tag() == 1) {
            fillLists();
            runList();
            return;
        }
        run("Show");
        // The locate comes after the Show action so that the requested leave is the one left
        // current. The tag then returns to 0, the value for the ordinary first page.
        if (tag() == 2) {
            leaves().locate(name("WH_SerNo"), DM_WORKERS->OpenWorkerNo);
            setTag(0);
        }
    });
}

void Twholday::BnewClick()
{
    run("BNew");
    findButton(name("Bcancel"))->setEnabled(true);
    findButton(name("Bsave"))->setEnabled(true);
    DBEdit1->setFocus();
}

// An existing leave keeps its employee: the number box becomes read-only, which also makes
// numberLeft return at once, and typing starts at the first day.
void Twholday::BeditClick()
{
    if (leaves().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, name("BEdit"));
    DBEdit1->setReadOnly(true);
    pdate1->setFocus();
}

// Edits still held in the controls are committed first, and a failure there stops the save. The
// entry class must run before the BSave action, because it also handles the attendance days; if it
// throws, the form is not switched out of editing.
void Twholday::BsaveClick()
{
    if (!commitEdits())
        return;
    Personnel::LeaveEntry(*DM_WORKERS).saveLeave(m_intoAttendance);
    run("BSave");
    if (QAbstractButton *add = findButton(name("Bnew")); add && add->isEnabled())
        add->setFocus();
}

void Twholday::BdelClick()
{
    Platform::Dataset &leave = leaves();
    // A leave still being inserted is not stored yet, so deleting it just means cancelling, with
    // no question. For a stored leave the question has No as its default answer, so a stray Enter
    // deletes nothing.
    if (leave.state() == Platform::DatasetState::Insert) {
        run("BCancel");
        return;
    }
    if (leave.isEmpty())
        return;
    if (!Platform::messages().askYesNo(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف"),
                                       Platform::MessageService::Answer::No,
                                       Platform::MessageService::Icon::Stop))
        return;
    Personnel::LeaveEntry(*DM_WORKERS).deleteLeave();
    run("BDel");
}

// Returns true without checking when nothing is being edited or the number is locked. An empty box
// opens the employee search, unless WORKER has no rows at all, where only a message is shown
// because there would be nothing to pick.
bool Twholday::numberLeft()
{
    Platform::Dataset &leave = leaves();
    if (!leave.isEditing() || DBEdit1->isReadOnly())
        return true;
    QString typed = DBEdit1->text().trimmed();
    if (typed.isEmpty()) {
        if (DM_WORKERS->connection().scalar(name("SELECT 1 FROM WORKER LIMIT 1")).isNull()) {
            Platform::messages().showMessage(text("لايوجد عاملين أو موظفين مسجلين سابقاً"));
            return false;
        }
        if (!TWorkrSrchF::pick(2, this)) {
            DBEdit1->setFocus();
            return false;
        }
        typed = QString::number(DM_WORKERS->PickedWorkerNo);
    }
    const qint64 number = Personnel::EmployeeRules::numberFromText(typed);
    // The field is written only when the number differs, so passing through the box again does not
    // set it anew. The locate that follows both checks that the employee exists and makes him the
    // current row of TWORKER.
    if (leave.field(name("WH_NUM")).asLongLong() != number)
        leave.field(name("WH_NUM")).setValue(number);
    if (!DM_WORKERS->TWORKER.locate(name("W_NUM"), number)) {
        Platform::messages().showMessage(text("رقم الموظف غير مسجل"));
        DBEdit1->setFocus();
        return false;
    }
    return true;
}

// The checks run in a fixed order and fail in two ways. A first day refused by check_taeen, an
// employee refused by isactive_worker, or days already worked abandon the leave through BCancel. A
// missing number, a reversed period or a clash found by holcheck keeps it in editing and puts the
// focus where the correction is needed. After a BCancel the method must return at once, since the
// later steps read the leave being edited.
bool Twholday::lastDayLeft(Qt::FocusReason reason)
{
    Platform::Dataset &leave = leaves();
    if (!leave.isEditing())
        return true;
    const QDate first = pdate1->dateValue();
    const QDate last = pdate2->dateValue();
    // The pickers may hold dates the dataset has not received yet, so valid ones are copied over
    // before the checks; equal dates are left alone.
    if (first.isValid() && leave.field(name("WH_BGDT")).asDate() != first)
        leave.field(name("WH_BGDT")).setValue(first);
    if (last.isValid() && leave.field(name("WH_UPDT")).asDate() != last)
        leave.field(name("WH_UPDT")).setValue(last);
    leave.field(name("WH_DAYS")).setValue(Personnel::LeaveRules::dayCount(first, last));
    if (leave.field(name("WH_NUM")).isNull()) {
        Platform::messages().showMessage(text("يجب تسجيل رقم الموظف"));
        DBEdit1->setFocus();
        return false;
    }
    const QString number = QString::number(leave.field(name("WH_NUM")).asLongLong());
    if (first.isValid() && !DM_WORKERS->check_taeen(number, first)) {
        run("BCancel");
        return false;
    }
    if (!DM_WORKERS->isactive_worker(number)) {
        run("BCancel");
        return false;
    }
    // An incomplete period ends here without a message, after the employee has been checked,
    // because the comparisons below need both dates.
    if (!first.isValid() || !last.isValid())
        return false;
    if (first > last) {
        Platform::messages().showMessage(Personnel::LeaveRules::reversedPeriodMessage());
        pdate1->setFocus();
        return false;
    }
    const qint64 employee = leave.field(name("WH_NUM")).asLongLong();
    // When a stored leave is edited, its own key goes along so that the overlap check can tell it
    // from the employee's other leaves. A new leave has no key yet and passes 0.
    const qint64 own = leave.state() == Platform::DatasetState::Insert ? 0 : leave.currentKey();
    if (!Personnel::LeaveEntry::holcheck(employee, first, last, own)) {
        pdate1->setFocus();
        return false;
    }
    const int type = leave.field(name("WH_TYPE")).asInt();
    // Allowed days minus used days for this leave type, with nulls counted as 0. With 14 allowed
    // and 10 used, 4 remain: a leave of 4 days passes quietly and one of 5 brings the warning. An
    // employee with no row for the type gets a null result, which becomes 0, so a leave of one day
    // already warns.
    const int remaining = DM_WORKERS->connection()
                              .scalar(name("SELECT COALESCE(wt_count, 0) - COALESCE(wt_rem, 0) "
                                           "FROM worker_holday WHERE wt_wnum = :n AND wt_num = :t"),
                                      {{name("n"), employee}, {name("t"), type}})
                              .toInt();
    if (Personnel::LeaveRules::dayCount(first, last) > remaining) {
        Platform::MessageService::Message warning;
        // What the person reads next is where the allowed days are set.
        warning.text = text(" عدد الأيام الإجازة أكبر من الرصيد المتبقي له/ها ") + QLatin1Char('\n')
            + text("تحدد الأيام المسموحة لكل نوع إجازة في ملف الموظفين ← «الإجازات و دوام سابق» ← "
                   "«المسموح»");
        warning.title = text("الدفاتر");
        warning.buttons = Platform::MessageService::Buttons::Ok;
        warning.icon = Platform::MessageService::Icon::Warning;
        Platform::messages().ask(warning);
        // Exceeding the balance is only a warning: the focus moves on towards the note, and the
        // check for worked days below still runs.
        Platform::focusOnward(DBEdit6, reason);
    }
    if (Personnel::LeaveRules(DM_WORKERS->connection()).workedDays(employee, first, last) > 0) {
        Platform::messages().showMessage(Personnel::LeaveRules::attendanceClashMessage());
        run("BCancel");
        return false;
    }
    return true;
}

Platform::Report Twholday::leaveReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name("frWHoliday"));
    report.setDataset(name("frholday"), &leaves());
    return report;
}

// An empty table has no leave to print, and both the preview window and Dm1F must exist, as their
// pointers are used directly below.
void Twholday::BprintClick()
{
    if (leaves().isEmpty() || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = leaveReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
}

void Twholday::fillLists()
{
    Platform::Connection &db = DM_WORKERS->connection();
    // Keeps each list and its codes in step, so a position in the list finds its code at the same
    // position. The optional first entry stands for all and takes code 0; the leave type list has
    // none, because one type must be chosen.
    auto fill = [&db](QComboBox *list, QList<int> &codes, const QString &first,
                      const QString &sql) {
        list->clear();
        codes.clear();
        if (!first.isEmpty()) {
            list->addItem(first);
            codes.append(0);
        }
        Platform::Statement rows(db, sql);
        while (rows.next()) {
            list->addItem(rows.value(1).toString());
            codes.append(rows.value(0).toInt());
        }
    };
    fill(ComboBox1, m_typeNumbers, QString(),
         name("SELECT wht_num, wht_desc FROM whol_type ORDER BY wht_num"));
    fill(ComboBox3, m_jobCodes, text("كل الوظائف"),
         name("SELECT code, desc11 FROM WJOB ORDER BY code"));
    fill(ComboBox4, m_placeCodes, text("كل المشاريع والأقسام"),
         name("SELECT code, desc11 FROM WPROJ ORDER BY code"));
    ComboBox2->setCurrentIndex(0);
}

void Twholday::runList()
{
    const int salaryType = ComboBox2->currentIndex();
    const int job = ComboBox3->currentIndex();
    const int place = ComboBox4->currentIndex();
    // The query is closed before its parameters change and opened again so the new values take
    // effect. Position 0, or -1 for a list with no selection, counts as all.
    QHoldAll.close();
    QHoldAll.setParam(name("Rtp"), salaryType);
    QHoldAll.setParam(name("Rtp9"), salaryType <= 0 ? 9 : 0);
    QHoldAll.setParam(name("Jb"), job > 0 ? m_jobCodes.value(job) : 0);
    QHoldAll.setParam(name("Jb9"), job <= 0 ? 9 : 0);
    QHoldAll.setParam(name("prj"), place > 0 ? m_placeCodes.value(place) : 0);
    QHoldAll.setParam(name("prj9"), place <= 0 ? 9 : 0);
    QHoldAll.open();
    Edit1->setText(QString::number(QHoldAll.recordCount()));
}

void Twholday::setForAllEnabled(bool enabled)
{
    for (QWidget *input : std::initializer_list<QWidget *>{
             ComboBox1, wwDBDateTimePicker1, wwDBDateTimePicker2, Edit3})
        input->setEnabled(enabled);
    if (QAbstractButton *save = findButton(name("BSaveAllHolidays")))
        save->setEnabled(enabled);
}

void Twholday::prepareForAll()
{
    if (ComboBox1->count() == 0)
        fillLists();
    setForAllEnabled(true);
    ComboBox1->setCurrentIndex(0);
    wwDBDateTimePicker1->setDateValue(Platform::Clock::today());
    wwDBDateTimePicker2->setDateValue(Platform::Clock::today());
    // Setting the dates in code is not a field exit, so the day count has to be refreshed by hand.
    // The focus then goes to the salary type, as the choice of employees comes first.
    periodOfAllLeft();
    ComboBox2->setFocus();
}

// The count is only for display: saveForAll reads the two dates themselves. A missing or reversed
// period leaves the box empty.
void Twholday::periodOfAllLeft()
{
    const QDate first = wwDBDateTimePicker1->dateValue();
    const QDate last = wwDBDateTimePicker2->dateValue();
    if (first.isValid() && last.isValid() && first <= last)
        Edit2->setText(QString::number(Personnel::LeaveRules::dayCount(first, last)));
    else
        Edit2->clear();
}

// Takes the employees from the list as last run, so what the grid shows is what is sent. The
// result message gives the number saved, then one line for each refused employee with the reason.
// Line breaks inside a reason become slashes, so each refusal keeps to one line. Turning the
// inputs off at the end means that a second save needs prepareForAll again.
bool Twholday::saveForAll()
{
    Personnel::LeaveEntry::ForAll request;
    request.first = wwDBDateTimePicker1->dateValue();
    request.last = wwDBDateTimePicker2->dateValue();
    request.type = m_typeNumbers.value(ComboBox1->currentIndex());
    request.note = Edit3->text().trimmed();
    request.intoAttendance = m_intoAttendance;
    for (int row = 0; row < QHoldAll.recordCount(); ++row)
        request.numbers.append(QHoldAll.valueAt(row, QHoldAll.field(name("W_NUM")).index())
                                   .toLongLong());
    int saved = 0;
    const auto refused = Personnel::LeaveEntry(*DM_WORKERS).saveForAll(request, &saved);
    QString report = text("تم تسجيل الإجازة لعدد ") + QString::number(saved) + text(" موظف");
    if (!refused.isEmpty()) {
        report += QLatin1Char('\n') + text("لم تسجل الإجازة للموظفين التالية أرقامهم :");
        for (const auto &refusal : refused)
            report += QLatin1Char('\n') + QString::number(refusal.number) + text(" : ")
                + QString(refusal.message).replace(QLatin1Char('\n'), text(" / "));
    }
    Platform::messages().showMessage(report);
    setForAllEnabled(false);
    return true;
}

bool Twholday::eventFilter(QObject *watched, QEvent *event)
{
    if (isFieldExit(event) && isVisible() && !isFocusGoingToAbandon()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && (widget == DBEdit1 || widget == pdate2) && leaves().isActive()
            && leaves().isEditing()) {
            const bool number = widget == DBEdit1;
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // The checks can open message boxes, move the focus or cancel the leave, so they wait
            // until the current focus change is over. The focus reason is copied beforehand,
            // because the event no longer exists when the timer fires.
            QTimer::singleShot(0, this, [this, number, reason] {
                Platform::runReportingErrors([this, number, reason] {
                    if (number)
                        numberLeft();
                    else
                        lastDayLeft(reason);
                });
            });
        } else if (widget && (widget == wwDBDateTimePicker1 || widget == wwDBDateTimePicker2)) {
            QTimer::singleShot(0, this, [this] { periodOfAllLeft(); });
        } else if (widget == DBEdit6 && !DBEdit6->isReadOnly()) {
            // The note closes the leave's typing.
            Platform::leaveToButton(DBEdit6, static_cast<QFocusEvent *>(event)->reason(),
                                    findButton(name("Bsave")));
        }
    }
    // The event is passed on in each case; the filter only schedules extra work and does not
    // swallow the focus change.
    return Platform::FormWindow::eventFilter(watched, event);
}

// The cleanup runs once: m_closing is set only after it succeeds, and later close events go
// straight to the base class. If an error was reported, the event is ignored, so the window stays
// open and the next attempt runs the cleanup again. The pending edit is dealt with before the
// tables are closed, since it lives in one of them.
void Twholday::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            // A leave saves through its entry (attendance days, days used), never a bare post.
            if (leaves().isActive() && leaves().isEditing()) {
                if (Core::AskSaveChanges())
                    BsaveClick();
                else
                    leaves().cancel();
            }
            Core::CloseTablesByName(*DM_WORKERS, windowTables(), true);
            QHoldAll.close();
        });
        if (!done) {
            event->ignore();
            return;
        }
        m_closing = true;
        DM_WORKERS->RecordHolInDawam = false;
        if (wholday == this)
            wholday = nullptr;
    }
    Platform::FormWindow::closeEvent(event);
}
