/*
 * Narrows, locks and opens the documents of a list window. The period and number-range handlers
 * copy valid input into m_list.filter and then call DoSQL, so the filter, not the boxes, holds the
 * conditions last accepted. Opening a row passes the document through DataModule1's shared fields,
 * which is why their values are set and put back in a fixed order. The rows can be published in
 * Core::FormLists under m_kind, and are withdrawn when the window closes or is destroyed.
 */
#include "documentlistwindow.h"

#include "admin/menuwindows.h"
#include "core/docrights.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace Documents {

namespace {

// The Arabic literals are UTF-8 bytes, so they must be decoded as such; a Latin-1 conversion would
// garble the captions.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

DocumentListWindow::DocumentListWindow(const char *name, const char *caption,
                                       Core::FormList kind, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_list(*DataModule1)
    , m_kind(kind)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    // Kept so that showCounter can tell whether the opener has since given the window another
    // title.
    m_designedCaption = s(caption);
    setWindowTitle(m_designedCaption);
}

// Covers a window destroyed without being closed. The comparison leaves the entry alone when
// another window has published its own rows under the same kind.
DocumentListWindow::~DocumentListWindow()
{
    if (Core::FormLists::list(m_kind) == &m_list.rows())
        Core::FormLists::setList(m_kind, nullptr);
}

QGroupBox *DocumentListWindow::buildDatesBox()
{
    auto *dates = new QGroupBox(s("التاريخ"), this);
    auto *grid = new QGridLayout(dates);
    RbDateAll = new QRadioButton(s("الكل"), dates);
    RbDateAll->setObjectName(s("RbDateAll"));
    RbDateSp = new QRadioButton(s("تحديد"), dates);
    RbDateSp->setObjectName(s("RbDateSp"));
    // Radio buttons with one parent exclude each other, so checking this one also keeps RbDateAll
    // off.
    RbDateSp->setChecked(true);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(dates);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(dates);
    wwDBDateTimePicker2->setObjectName(s("wwDBDateTimePicker2"));
    // The two dates side by side: the box takes two lines and the list keeps its rows.
    grid->addWidget(RbDateAll, 0, 0);
    grid->addWidget(RbDateSp, 0, 1);
    grid->addWidget(wwDBDateTimePicker1, 1, 0);
    grid->addWidget(wwDBDateTimePicker2, 1, 1);
    return dates;
}

void DocumentListWindow::setMissingColumns(
    Platform::DataGrid *grid, std::initializer_list<std::pair<const char *, const char *>> columns)
{
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.first));
    grid->setColumns(fields);
    for (const auto &column : columns)
        grid->setColumnTitle(s(column.first), s(column.second));
}

// Text that does not parse gives nullopt rather than 0, so callers can tell an unusable box from a
// typed zero.
std::optional<double> DocumentListWindow::numberOf(const QLineEdit *edit)
{
    bool ok = false;
    const double number = Platform::typedNumber(edit->text(), &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void DocumentListWindow::run(const std::function<void()> &handler)
{
    Platform::runReportingErrors(handler);
}

// ---------------------------------------------------------------- filters

void DocumentListWindow::toDateLeft()
{
    if (!RbDateSp->isChecked())
        return;
    const QDate from = wwDBDateTimePicker1->dateValue();
    const QDate to = wwDBDateTimePicker2->dateValue();
    // Both ends are needed: with one date missing the earlier filter stays and nothing is reread.
    if (!from.isValid() || !to.isValid())
        return;
    if (m_tracksDateFilter)
        DataModule1->DateFilter = 0;
    m_list.filter.byDate = true;
    m_list.filter.from = from;
    m_list.filter.to = to;
    DoSQL();
}

void DocumentListWindow::clearNumberRange()
{
    EdFrom->clear();
    EdTo->clear();
    // The filter's ends are reset along with the boxes, because numberRangeLeft ignores empty
    // boxes and would leave the old range in force.
    m_list.filter.numberFrom.reset();
    m_list.filter.numberTo.reset();
    DoSQL();
}

void DocumentListWindow::numberRangeLeft()
{
    const std::optional<double> from = numberOf(EdFrom);
    const std::optional<double> to = numberOf(EdTo);
    if (!from || !to)
        return;
    m_list.filter.numberFrom = from;
    m_list.filter.numberTo = to;
    DoSQL();
}

// ---------------------------------------------------------------- commands

std::optional<QString> DocumentListWindow::listTitle()
{
    const QVariant title = DataModule1->connection().scalar(
        s("SELECT DescList FROM Counters WHERE Counter_No = :t"), {{s("t"), m_list.filter.type}});
    // Here the window is already closing when nullopt is returned, so the caller must stop instead
    // of carrying on with the list.
    if (!title.isValid()) {
        Platform::messages().critical(s("لم أستطيع قراءة عداد الفاتورة"), s("خطأ فني 1001"));
        close();
        return std::nullopt;
    }
    return title.toString();
}

void DocumentListWindow::showCounter(bool billColumns)
{
    TDataModule1 &dm = *DataModule1;
    if (dm.ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    Platform::Statement counter(dm.connection(),
                                s("SELECT DescList, ListPer, ShowProject, ShowSalesMan, ShowSerNo "
                                  "FROM Counters WHERE Counter_No = :t"));
    counter.bind({{s("t"), dm.DocType}});
    // Without a counter row the caption and the type's options keep their previous values.
    if (counter.next()) {
        // A dispatch list keeps the caption of the menu item that opened it, which names what
        // it shows (the restaurant's orders are sales dispatches too); the bills list, and a
        // list opened otherwise, names the type's documents.
        if (m_caption.isEmpty())
            m_caption = !billColumns && windowTitle() != m_designedCaption
                ? windowTitle()
                : s("تقرير ") + counter.value(0).toString();
        // m_caption is stored without the group suffix and filled only once. Were it taken from
        // windowTitle() on each call, "X [ G ]" would become "X [ G ] [ G ]" the second time.
        setWindowTitle(m_caption + s(" [ ") + dm.CurGroupName + s(" ]"));
        dm.ListPeriodMode = counter.value(1).toInt();
        dm.ShowProject = counter.value(2).toBool();
        if (billColumns) {
            dm.ShowSalesMan = counter.value(3).toBool();
            dm.ShowSerNo = counter.value(4).toBool();
        }
    }
    dm.RelocateList = false;
    BLock->setVisible(dm.IsAdmin);
}

void DocumentListWindow::setPeriodVariables(Platform::Report &report)
{
    // Both dates are passed even when all dates are chosen; opdate tells the report whether the
    // period applies.
    report.setVariable(s("opdate"), RbDateSp->isChecked());
    report.setVariable(s("bgdate"), wwDBDateTimePicker1->dateValue().toString(s("dd/MM/yyyy")));
    report.setVariable(s("endate"), wwDBDateTimePicker2->dateValue().toString(s("dd/MM/yyyy")));
}

void DocumentListWindow::BLockClick()
{
    Platform::Dataset &rows = m_list.rows();
    if (!rows.isActive() || rows.isEmpty())
        return;
    // Toggles the mark: a locked row is unlocked and an unlocked one locked. The hooks below run
    // after the change, so they can work from the new state.
    m_list.setLocked(rows.field(s("Bl_SerNo")).asLongLong(), !rows.field(s("Locked")).asBool());
    sumsChanged();
    rowChanged();
}

void DocumentListWindow::openRow()
{
    if (tag() != 0)
        return;
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &rows = m_list.rows();
    const int listType = m_list.filter.type;
    // Set before the rights check and left at the list's type even when the check refuses.
    dm.DocType = listType;
    if (!Core::HasDocRights())
        return;
    if (!rows.isActive() || rows.isEmpty())
        return;
    // The row's serial names its document: two documents of one number are two rows.
    const qint64 serial = rows.field(s("Bl_SerNo")).asLongLong();
    dm.OpenBillSerNo = serial;
    dm.OpenBillNum = rows.field(s("Bl_num")).asFloat();
    dm.CardNum = rows.field(s("Bl_acno")).asFloat();
    dm.OpenRecNo = rows.field(s("Bl_rcrd")).asLongLong();
    const int type = rows.field(s("Bl_type")).asInt();
    const BillList::DocumentWindow window =
        BillList::windowFor(type, rows.field(s("Bl_Class")).asInt());
    if (!window.windowClass.isEmpty()) {
        // For this type OpenRecNo carries the document's number instead of Bl_rcrd, with any
        // fraction cut off: 25.0 becomes 25.
        if (type == 111)
            dm.OpenRecNo = qint64(dm.OpenBillNum);
        // DocType holds the row's own type, which may differ from the list's, only for this call.
        // It is then put back, and the serial is set again in case the opened window changed it.
        dm.DocType = type;
        Admin::openRegisteredWindow(window.windowClass, this, 2, window.caption);
        dm.DocType = listType;
        dm.OpenBillSerNo = serial;
    }
    // Runs even when no window matches the row. Rereading can move the current row, so the serial
    // saved earlier finds it again; if it has left the list, the last row is taken.
    DoSQL();
    if (!rows.locate(s("Bl_SerNo"), serial) && !rows.isEmpty())
        rows.last();
}

// True means the key was used and the caller should not pass it on. Both Return and the keypad's
// Enter open the row.
bool DocumentListWindow::openOrCloseKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        run([this] { openRow(); });
        return true;
    }
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

bool DocumentListWindow::isTypingIntoBox(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::KeyPress || !qobject_cast<QComboBox *>(watched)
        || !isAncestorOf(static_cast<QWidget *>(watched)))
        return false;
    const QString typed = static_cast<QKeyEvent *>(event)->text();
    // Arrow keys give no text and Backspace gives a control character, so neither counts as
    // typing; a letter, digit or space does.
    return !typed.isEmpty() && typed.at(0).isPrint();
}

void DocumentListWindow::focusGridAfterRerun()
{
    Platform::focusGridAfterRerun(wwDBGrid1);
}

// ---------------------------------------------------------------- showing and closing

void DocumentListWindow::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow runs, so a further show event, even one arriving during it or after it
    // failed, does not start it again.
    m_shown = true;
    run([this] { FormShow(); });
}

void DocumentListWindow::publishList()
{
    Core::FormLists::setList(m_kind, &m_list.rows());
}

void DocumentListWindow::closeEvent(QCloseEvent *event)
{
    // Withdrawn before the rows are closed, so nobody finds a closed dataset through the registry;
    // windowClosed then runs with the rows already closed.
    if (Core::FormLists::list(m_kind) == &m_list.rows())
        Core::FormLists::setList(m_kind, nullptr);
    m_list.rows().close();
    windowClosed();
    Platform::FormWindow::closeEvent(event);
}

} // namespace Documents
