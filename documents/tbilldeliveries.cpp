/*
 * Lets the user pick source documents, or single lines of them, and passes the picks to the bill
 * being entered. offer() is the way in: it checks that the bill qualifies, opens m_picker on the
 * source documents of the bill's account and runs the window modally. m_picker owns both the two
 * datasets on show and the selection; buttons and the space key change it there, and the grids are
 * only repainted. Button3Click applies the selection and leaves the result in m_copied, which
 * offer() returns after the window closes.
 */
#include "tbilldeliveries.h"

#include "core/formsetup.h"
#include "core/tdatamodule1.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    // The captions are Arabic literals, so they must be decoded as UTF-8; a Latin-1 conversion
    // would garble them.
    return QString::fromUtf8(text);
}

using Platform::named;

const QColor Chosen(198, 239, 206);

} // namespace

// DataModule1 is dereferenced in the initialiser list, so it must exist before a window is built.
TBillDeliveries::TBillDeliveries(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_picker(*DataModule1)
{
    setObjectName(s("BillDeliveries"));
    setWindowTitle(s("الإرساليات"));
    buildControls();
    Core::MyOnFormCreate(this);
}

TBillDeliveries::~TBillDeliveries() = default;

void TBillDeliveries::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    wwDBGrid1 = named(new Platform::DataGrid(this), "wwDBGrid1");
    wwDBGrid1->setDataset(&m_picker.documents());
    wwDBGrid1->setReadOnly(true);
    // The styler asks m_picker for each cell by serial number and the grid keeps no marks of its
    // own, so a changed selection shows only after a repaint.
    wwDBGrid1->setCellStyler([this](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (m_picker.isDocumentSelected(cell.value(s("Bl_SerNo")).toLongLong()))
            style.background = Chosen;
    });
    wwDBGrid2 = named(new Platform::DataGrid(this), "wwDBGrid2");
    wwDBGrid2->setDataset(&m_picker.lines());
    wwDBGrid2->setReadOnly(true);
    wwDBGrid2->setCellStyler([this](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (m_picker.isLineSelected(cell.value(s("Or_SerNo")).toLongLong()))
            style.background = Chosen;
    });

    Button4 = addButton("Button4", "عودة Esc", " إلغاء كل الإختيارات والعودة");
    Button1 = addButton("Button1", "إختيار الكل", "اختيار كل الإرساليات");
    Button2 = addButton("Button2", "إلغاء كل الإختيار ", " إلغاء كل الإختيارات");
    Button3 = addButton("Button3", "موافق", "أضف أصناف الإرساليات المختارة إلى الفاتورة");
    Button5 = addButton("Button5", "إختيار الكل");
    Button6 = addButton("Button6", "إلغاء كل الإختيار ");
    auto *panel1 = new QHBoxLayout;
    for (QPushButton *button : {Button3, Button1, Button2, Button4})
        panel1->addWidget(button);
    panel1->addStretch(1);
    auto *panel2 = new QHBoxLayout;
    panel2->addWidget(Button5);
    panel2->addWidget(Button6);
    panel2->addStretch(1);

    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(panel1);
    layout->addWidget(wwDBGrid2, 2);
    layout->addLayout(panel2);

    // Takes the handler by copy into the returned lambda, because the parameter of run is gone by
    // the time a button is clicked.
    auto run = [this](const std::function<void()> &handler) {
        return [this, handler] {
            Platform::runReportingErrors(handler);
            refreshMarks();
        };
    };
    connect(Button1, &QPushButton::clicked, this, run([this] { m_picker.selectAll(); }));
    connect(Button2, &QPushButton::clicked, this, run([this] { m_picker.clearAll(); }));
    connect(Button5, &QPushButton::clicked, this, run([this] { m_picker.selectAllLines(); }));
    connect(Button6, &QPushButton::clicked, this, run([this] { m_picker.clearLines(); }));
    connect(Button3, &QPushButton::clicked, this, run([this] { Button3Click(); }));
    // Clears the selection and closes without calling apply(), so nothing is added.
    connect(Button4, &QPushButton::clicked, this, [this] {
        m_picker.clearAll();
        close();
    });
    resize(900, 600);
}

// Item views paint their cells on the viewport, so the update has to go there rather than to the
// grid itself.
void TBillDeliveries::refreshMarks()
{
    wwDBGrid1->viewport()->update();
    wwDBGrid2->viewport()->update();
}

// Space toggles the current row of the grid that has the key, and returning true keeps the grid
// from handling it too. With an empty dataset there is no row to read, so the key goes on to the
// base class.
bool TBillDeliveries::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        if (watched == wwDBGrid1 && !m_picker.documents().isEmpty()) {
            m_picker.toggleDocument(m_picker.documents().field(s("Bl_SerNo")).asLongLong());
            refreshMarks();
            return true;
        }
        if (watched == wwDBGrid2 && !m_picker.lines().isEmpty()) {
            m_picker.toggleLine(m_picker.lines().field(s("Or_SerNo")).asLongLong());
            refreshMarks();
            return true;
        }
    }
    // A watched object that is not a widget casts to null, for which isAncestorOf returns false,
    // so the key passes on.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isAncestorOf(
            qobject_cast<QWidget *>(watched))) {
        m_picker.clearAll();
        close();
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TBillDeliveries::Button3Click()
{
    if (m_picks)
        m_copied = m_picker.apply(*m_picks, m_notes);
    close();
}

int TBillDeliveries::offer(QWidget *caller, Documents::SourcePicks &picks, bool notes)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    if (!dm.NewRecordMode || !bill.isActive() || bill.isEmpty())
        return 0;
    const QVariant source = dm.connection().scalar(
        s("SELECT PrevType FROM Counters WHERE Counter_No = :t"), {{s("t"), dm.DocType}});
    if (!source.isValid() || source.isNull() || source.toInt() == 0)
        return 0;
    // Once for each account of the document: leaving the field again (or the focus coming
    // back to it when the picker closes) offers nothing new.
    const double account = bill.field(s("Bl_acno")).asFloat();
    // Only the last offer is remembered. On one bill, account 120 is offered once; changing to 130
    // offers again, and so does going back to 120.
    if (picks.offeredKey == bill.currentKey() && picks.offeredAccount == account)
        return 0;
    // Stored before the picker opens, so a cancelled window or an open() that returns false also
    // counts as offered.
    picks.offeredKey = bill.currentKey();
    picks.offeredAccount = account;
    // These two fields are shared through DataModule1 and are not reset here on return.
    dm.PrevDocType = source.toInt();
    dm.OpenBillSerNo = bill.field(s("Bl_SerNo")).asLongLong();
    TBillDeliveries window(caller);
    // The window lives on the stack and m_copied is read after it closes, so Qt must not delete it
    // on close.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    if (!window.m_picker.open(dm.PrevDocType, account, bill.field(s("Bl_date")).asDate(), picks))
        return 0;
    // Desc is quoted because it is an SQL keyword. Without a row for the type, the constructor's
    // title stays.
    const QVariant caption = dm.connection().scalar(
        s("SELECT \"Desc\" FROM Counters WHERE Counter_No = :t"), {{s("t"), dm.PrevDocType}});
    if (caption.isValid())
        window.setWindowTitle(caption.toString());
    window.wwDBGrid1->setColumns({s("Bl_num"), s("Bl_date"), s("Bl_SerNo")});
    window.wwDBGrid1->setColumnTitle(s("Bl_num"), s("الرقم"));
    window.wwDBGrid1->setColumnTitle(s("Bl_date"), s("التاريخ"));
    window.wwDBGrid1->setColumnTitle(s("Bl_SerNo"), s("مسلسل"));
    // Pairs each field with its title; the order of the rows is the order of the columns.
    const char *const columns[][2] = {
        {"Bl_num", "رقم المستند"}, {"Or_InvNum", "رقم الصنف"}, {"Or_desc", "اسم الصنف"},
        {"Or_qnt", "الكمية"}, {"Or_unit", "الوحدة"}, {"Or_prc", "السعر"},
        {"Or_Lenght", "طول"}, {"Or_Width", "عرض"}, {"Or_Height", "ارتفاع"},
        {"Or_Cntr", "عدد"}, {"Bl_SerNo", "مسلسل"}, {"Or_SerNo", "مسلسل الصنف"}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column[0]));
    window.wwDBGrid2->setColumns(fields);
    for (const auto &column : columns)
        window.wwDBGrid2->setColumnTitle(s(column[0]), s(column[1]));
    window.wwDBGrid2->setColumnWidth(s("Or_desc"), 200);
    // Must be set before showModal(), as Button3Click applies nothing while m_picks is null.
    window.m_picks = &picks;
    window.m_notes = notes;
    window.wwDBGrid1->setFocus();
    window.showModal();
    return window.m_copied;
}
