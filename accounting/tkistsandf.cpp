/*
 * Runs the window of an instalment voucher: a header bound to fbills, its instalments from Checks
 * in the grid, and their sums in two read-only boxes. The controls work on the shared datasets,
 * while m_document opens, schedules, sums, saves and erases the voucher. Focus drives the entry:
 * leaving the account posts the header, entering the grid posts it again and builds the schedule,
 * and leaving an amount column renews the sums. The focus and column handlers act only while the
 * form is in edit mode, so browsing a voucher triggers none of these steps.
 */
#include "tkistsandf.h"

#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/tdatamodule1.h"

#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Platform::boundEdit;

TKistSandF *KistSandF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A local static, so the list already exists when the base class constructor asks for it and is
// built once however many windows are made.
const QStringList &windowTables()
{
    static const QStringList tables{s("fbills"), s("facmast"), s("checks"), s("counters"),
                                    s("accnts"), s("acdaly"), s("actran"), s("TCurPrices"),
                                    s("TCurType")};
    return tables;
}

} // namespace

// DataModule1 must exist before this window does, since the initialisers dereference it. The
// controls are built before the handlers are connected, because connectHandlers uses their
// pointers, and finishCreation comes last, when both are in place.
TKistSandF::TKistSandF(QWidget *parent)
    : Accounting::VoucherFrame("KistSandF", "السندات ", windowTables(), DataModule1->fbills,
                               parent)
    , m_document(*DataModule1)
{
    keepInstance(KistSandF);
    buildControls();
    connectHandlers();
    finishCreation();
}

TKistSandF::~TKistSandF() = default;

void TKistSandF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    auto *layout = new QVBoxLayout(this);
    auto *header = new QGroupBox(this);
    header->setObjectName(s("GroupBox3"));
    auto *grid = new QGridLayout(header);
    buildNumberAndDate(header, "Bl_num", "Bl_date", Core::NumberInput::Whole);
    DBEAcNum = boundEdit(header, "DBEAcNum", document, "Bl_acno");
    Core::setNumberInput(DBEAcNum, Core::NumberInput::Whole);
    DbeName = boundEdit(header, "DbeName", document, "Bl_name");
    DBLBoxCurn = new Platform::DataLookupComboBox(header);
    DBLBoxCurn->setObjectName(s("DBLBoxCurn"));
    // The list shows the currency's description, while Bl_cur receives its code.
    DBLBoxCurn->setLookup(&dm.TCurType, s("Cur_Code"), s("Cur_Desc"));
    DBLBoxCurn->setDataField(&document, s("Bl_cur"));
    DBEBlCurPrc = boundEdit(header, "DBEBlCurPrc", document, "Bl_CurPrice");
    DBEdit2 = boundEdit(header, "DBEdit2", document, "Bl_vatam");
    DBEdit3 = boundEdit(header, "DBEdit3", document, "Bl_vatam2");
    for (Platform::DataEdit *edit : {DBEBlCurPrc, DBEdit2, DBEdit3})
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    DBEdit4 = boundEdit(header, "DBEdit4", document, "Bl_Year");
    Core::setNumberInput(DBEdit4, Core::NumberInput::Whole);
    CBIncVat = new QComboBox(header);
    CBIncVat->setObjectName(s("CBIncVat"));
    // The order of these items is data: the handler in connectHandlers stores the chosen index in
    // Bl_IncVat, so 0 is monthly, 1 weekly, 2 every two weeks, 3 every ten days and 4 other.
    // Inserting or moving an item would change the meaning of vouchers already stored.
    CBIncVat->addItems({s("أقساط شهرية"), s("أقساط إسبوعية"), s("أقساط كل إسبوعين"),
                        s("أقساط كل 10 أيام"), s("أقساط أخرى")});
    LCopyOriginal = copyOriginalLabel(header);

    layOutRow(grid, 0, {"رقم السند", DBEdit1, "التاريخ", wwDBDateTimePicker1, {LCopyOriginal, 2}});
    layOutRow(grid, 1, {"رقم الحساب", DBEAcNum, {DbeName, 4}});
    layOutRow(grid, 2, {"العملة", DBLBoxCurn, "سعر العملة", DBEBlCurPrc});
    layOutRow(grid, 3, {"مبلغ التقسيط", "عملة محلية", DBEdit2, "عملة أجنبية", DBEdit3});
    layOutRow(grid, 4, {"عدد الأقساط", DBEdit4, {CBIncVat, 2}});
    layout->addWidget(header);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.Checks);
    wwDBGrid1->setColumns({s("Ch_Num"), s("Ch_Amnt1"), s("Ch_Amnt2"), s("Ch_EsDate"),
                           s("Ch_Note")});
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Ch_Num", "رقم القسط", 80},          {"Ch_Amnt1", "المبلغ ع.م", 110},
        {"Ch_Amnt2", "المبلغ ع.أ", 110},       {"Ch_EsDate", "تاريخ الاستحقاق", 110},
        {"Ch_Note", "ملاحظات", 300}};
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    wwDBGrid1->setColumnInputFilter(s("Ch_Num"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(wwDBGrid1, 1);

    auto *lower = new QHBoxLayout;
    DBMemo1 = new Platform::DataMemo(this);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&document, s("Bl_note"));
    DBMemo1->setMaximumHeight(52);
    lower->addWidget(new QLabel(s("ملاحظات"), this));
    lower->addWidget(DBMemo1, 2);
    // The sums of the instalments, worked out by the window: shown in boxes, never typed.
    const struct { const char *caption; const char *name; const char *field; } totals[] = {
        {"مجموع عملة محلية", "DBEdit10", "Bl_pay"}, {"مجموع عملة اجنبية", "DBEdit11", "Bl_pay2"}};
    for (const auto &total : totals) {
        Platform::DataEdit *box = boundEdit(this, s(total.name), document, s(total.field));
        box->setReadOnly(true);
        // Click focus keeps the sums out of the Tab order, while their text can still be selected
        // and copied.
        box->setFocusPolicy(Qt::ClickFocus);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(s("9,999,999,999.99")));
        lower->addWidget(new QLabel(s(total.caption), this));
        lower->addWidget(box);
    }
    layout->addLayout(lower);

    addButtons(true, true, {"إلغاء Del", "إلغاء السند"}, {"تجاهل", "تجاهل "},
               {"حذف", "حذف السند نهائيا"});
    Button1 = addButton("Button1", "حذف قسط");
    Button1->setEnabled(false);
    // Without focus of its own, the button leaves the focus in the grid when clicked, so no
    // focus-out handling runs before the instalment is deleted.
    Button1->setFocusPolicy(Qt::NoFocus);
    layoutButtons(layout, {Button1});
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(900, 600);
}

void TKistSandF::connectHandlers()
{
    onClick(Button1, &TKistSandF::Button1Click);
    // activated comes only from a choice by the user. The setCurrentIndex call in BNewClick does
    // not emit it and so writes nothing to Bl_IncVat.
    connect(CBIncVat, &QComboBox::activated, this, [this](int index) {
        if (!isEditing())
            return;
        Platform::runReportingErrors([index] {
            // accountLeft and gridEntered post the header while the form is still in edit mode, so
            // the dataset may have to be put back into editing before the field can be written.
            Platform::Dataset &document = DataModule1->fbills;
            if (!document.isEditing())
                document.edit();
            document.field(s("Bl_IncVat")).setValue(index);
        });
    });
    setColumnRule(wwDBGrid1, [this](const QString &fieldName) { return leaveColumn(fieldName); });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this,
            [this] { Platform::runReportingErrors([this] { gridEntered(); }); });
}

bool TKistSandF::eventFilter(QObject *watched, QEvent *event)
{
    // Tried before the edit mode check, so these keys also work while a voucher is only being
    // viewed.
    if (ledgerKey(event))
        return true;
    // When the focus is going to a control that abandons the work, the checks below are skipped;
    // otherwise the user would be held back by a message about a field that is about to be
    // dropped.
    if (!isEditing() || isFocusGoingToAbandon())
        return Platform::FormWindow::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Esc leaves the instalments, a cell being typed too, for the notes.
    if (linesEscaped(wwDBGrid1, watched, event, [this] {
            // The line is stored before the sums are worked out, so an amount just typed is
            // counted. The notes are made writable before they take the focus.
            storeChequeLine();
            m_document.sumTotals();
            DBMemo1->setReadOnly(false);
            DBMemo1->setFocus();
        }))
        return true;
    if (type == QEvent::FocusIn && watched == DBMemo1) {
        // Deleting an instalment makes no sense from the notes; gridEntered enables the button
        // again.
        Button1->setEnabled(false);
    } else if (type == QEvent::FocusOut && watched == DBMemo1) {
        leaveToSave(DBMemo1, static_cast<QFocusEvent *>(event)->reason());
    } else if (type == QEvent::FocusIn && watched == DBEBlCurPrc) {
        documentRateEntered(DBEBlCurPrc, !DBLBoxCurn->isReadOnly());
    } else if (type == QEvent::FocusOut) {
        if (watched == DBEdit1)
            runReporting([this] { numberLeft(); });
        else if (watched == DBEBlCurPrc)
            runReporting([this] { documentRateLeft(DBEBlCurPrc); });
        else if (watched == wwDBDateTimePicker1)
            runReporting([this] { dateLeft(); });
        else if (watched == DBEAcNum)
            runReporting([this] { accountLeft(); });
        else if (watched == DBEdit4)
            runReporting([this] {
                // commit() brings the typed text into Bl_Year before the field is tested. A count
                // of 0 or -3 shows the message and returns the focus to the box; when the commit
                // itself fails, the test is skipped.
                if (DBEdit4->commit() && DataModule1->fbills.field(s("Bl_Year")).asInt() <= 0) {
                    Platform::messages().showMessage(s("يجب تحديد عدد الأقساط"));
                    DBEdit4->setFocus();
                }
            });
    } else if (type == QEvent::MouseButtonDblClick && watched == DBEAcNum) {
        // The choice between 3 for document type 68 and 2 for other types must match the one in
        // accountLeft, or an account picked here could be refused on leaving the box. Returning
        // true keeps the double click from also selecting text in the box.
        runReporting([this] { pickAccountInto("Bl_acno", m_document.type() == 68 ? 3 : 2); });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TKistSandF::formButtonsUpdated(const QString &)
{
    Button1->setEnabled(isEditing());
}

// ---------------------------------------------------------------- showing and closing

void TKistSandF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    openTables();
    // When the document cannot be opened, the rest is skipped, so the caption and the buttons are
    // not set up for it.
    if (!m_document.open(dm.DocType))
        return;
    applyFormColors();
    setTypeCaption("تسجيل : ");
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    // These tags open the window on an existing voucher. With OpenBillSerNo 57 the row whose
    // Bl_SerNo is 57 is looked up, and the text for a failed search ends in 57.
    if (tag() == 2 || tag() == 3 || tag() == 4)
        showFound(dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo),
                  s(" خطأ : لم أجد السجل") + QString::number(dm.OpenBillSerNo));
}

void TKistSandF::closeDocument()
{
    DBEAcNum->setReadOnly(true);
    Platform::Dataset &document = DataModule1->fbills;
    // The header may already have been posted by accountLeft without the voucher being saved, so a
    // row with a provisional key counts as new even when NewRecordMode is off.
    const bool adding = DataModule1->NewRecordMode
        || (Platform::hasCurrentRow(document)
            && Platform::Dataset::isProvisionalKey(document.currentKey()));
    if (adding && Platform::hasCurrentRow(document)) {
        // Bl_pay is tested below, so it is first brought up to date with the instalments.
        m_document.sumTotals();
        // The messages only explain why the voucher is lost. A new one with an account and a sum
        // above zero gets no message, yet its pending edits are dropped below all the same.
        if (document.field(s("Bl_acno")).asFloat() <= 0)
            Platform::messages().showMessage(s("رقم الحساب غير مسجل سيتم إلغاء السند"));
        else if (document.field(s("Bl_pay")).asFloat() == 0)
            Platform::messages().showMessage(s("مبلغ السند صفر لا يمكن التسجيل سيتم إلغائة"));
    }
    // A document still being typed is not saved on closing.
    Core::DropDocumentEdits();
    m_document.close();
}

// ---------------------------------------------------------------- the document

void TKistSandF::BNewClick()
{
    // The new voucher takes the type of the one now open. If the start is refused, the fields and
    // the focus stay as they are.
    if (!startNewDocument(m_document.type()))
        return;
    m_document.fillNewDocument();
    CBIncVat->setCurrentIndex(0);
    Button1->setEnabled(true);
    DBEdit1->setFocus();
}

void TKistSandF::BEditClick()
{
    takeType(m_document.type());
    // Checked before the form enters edit mode, so a voucher with paid or returned instalments
    // stays in view.
    if (m_document.hasPaidInstalments()) {
        Platform::messages().showMessage(
            s("لا يمكن تعديل السند قبل إلغاء عمليات الصرف والارجاع التي تمت على الأقساط"));
        return;
    }
    Core::SetFormEditMode(*this, false, s("BEdit"));
    Button1->setEnabled(true);
    DBEAcNum->setFocus();
}

void TKistSandF::BsaveClick()
{
    // A value still being typed in a cell or a header box is not in the datasets yet; both commits
    // must come before save() or it would be left out.
    wwDBGrid1->commitEditor();
    commitEdits();
    m_document.save();
    // Reached only when save() returns normally; an exception from it would leave the buttons in
    // their editing state.
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TKistSandF::markCancelled(bool cancelled)
{
    m_document.cancel(cancelled);
}

void TKistSandF::eraseDocument()
{
    m_document.erase();
}

void TKistSandF::BPrintClick()
{
    if (!mayPrint(false))
        return;
    DataModule1->RefreshCountersOptions();
    Platform::Report report = m_document.printReport();
    printDocument(report);
}

void TKistSandF::Button1Click()
{
    // The sums are renewed only when a line was really removed.
    if (deleteChequeLine())
        m_document.sumTotals();
}

void TKistSandF::accountLeft()
{
    if (!accountTaken(DBEAcNum, m_document.type() == 68 ? 3 : 2))
        return;
    Platform::Dataset &document = DataModule1->fbills;
    // Only a new voucher takes over the account's balance; changing the account of an existing one
    // leaves that part alone.
    if (DataModule1->NewRecordMode)
        m_document.takeAccountBalance();
    // After this post the dataset is no longer in editing, so later code that writes a header
    // field has to call edit() first.
    if (document.isEditing())
        document.post();
    Bsave->setEnabled(true);
}

void TKistSandF::gridEntered()
{
    // Instalments need a header that is ready, so without it the schedule is not built and the
    // delete button is not enabled here.
    if (!isEditing() || !headerReadyForLines(DBEAcNum, DBEBlCurPrc))
        return;
    Platform::Dataset &document = DataModule1->fbills;
    Button1->setEnabled(true);
    if (document.isEditing())
        document.post();
    // Runs at each entry into the grid with a ready header, not only the first, and after the
    // post, so that it works from the header as it now stands.
    m_document.buildSchedule();
    Bsave->setEnabled(true);
}

Platform::ColumnExit TKistSandF::leaveColumn(const QString &fieldName)
{
    if (!isEditing() || !Platform::hasCurrentRow(DataModule1->Checks))
        return Platform::ColumnExit::allow();
    // An empty optional means that the shared checks have no objection; a value is handed on as it
    // is, and the sums are then not touched.
    if (const std::optional<Platform::ColumnExit> refused = chequeColumnLeft(fieldName))
        return *refused;
    // Only the two amount columns feed the sums, so leaving the number, the due date or the notes
    // does not work them out again.
    if (fieldName.compare(s("Ch_Amnt1"), Qt::CaseInsensitive) == 0
        || fieldName.compare(s("Ch_Amnt2"), Qt::CaseInsensitive) == 0)
        m_document.sumTotals();
    return Platform::ColumnExit::allow();
}
