/*
 * Runs the modal window for a voucher that sets one fixed account in the header against many debit
 * or credit lines. The header is the current fbills row and the lines are in BlAcNext, both in the
 * shared DataModule1, which must exist before the window is built. m_entry handles the document as
 * a whole and m_lines the rules of the cells, while the window passes events to them and copies
 * their results back to the controls. showDocument leaves the wanted serial number in DataModule1,
 * FormShow opens the document, entering the grid stores the header and starts line entry, and
 * BsaveClick or closeDocument finishes the work.
 */
#include "tacbankkaedf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formlockrules.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Platform::boundEdit;

// The one instance of the window: showDocument builds it while this is null and shows the same one
// again otherwise.
TAcBankKaedF *AcBankKaedF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Handed to VoucherFrame by the constructor; TCurType is not in the list, so FormShow opens it
// separately.
const QStringList &windowTables()
{
    static const QStringList tables{s("fbills"), s("facmast"), s("counters"), s("TCurPrices"),
                                    s("accnts"), s("acdaly"), s("actran"), s("BlAcNext"),
                                    s("GrpOptions")};
    return tables;
}

} // namespace

TAcBankKaedF::TAcBankKaedF(QWidget *parent)
    : Accounting::VoucherFrame("AcBankKaedF", "القيود المتعددة", windowTables(),
                               DataModule1->fbills, parent)
    , m_entry(*DataModule1)
    , m_lines(*DataModule1)
{
    keepInstance(AcBankKaedF);
    buildControls();
    // Must follow buildControls, since it connects Button1, BShowKaed and wwDBGrid1, which are
    // created there.
    connectHandlers();
    finishCreation();
}

TAcBankKaedF::~TAcBankKaedF() = default;

void TAcBankKaedF::showDocument(QWidget *owner, qint64 serial, int tag)
{
    if (!AcBankKaedF)
        AcBankKaedF = new TAcBankKaedF(owner);
    // Both values must be set before showModal, because FormShow reads OpenBillSerNo while the
    // window opens. It looks the number up only for tags 2 and 3; with another tag the serial has
    // no effect there.
    DataModule1->OpenBillSerNo = serial;
    DataModule1->DocType = Accounting::MultipleEntry::DocumentType;
    AcBankKaedF->setTag(tag);
    AcBankKaedF->showModal();
}

// ---------------------------------------------------------------- controls

void TAcBankKaedF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    auto *layout = new QVBoxLayout(this);

    auto *headerBox = new QGroupBox(s("الحساب الثابت"), this);
    auto *header = new QGridLayout(headerBox);
    buildNumberAndDate(headerBox, "Bl_num", "Bl_date", Core::NumberInput::Decimal);
    auto *time = boundEdit(headerBox, "DBEdit2", document, s("Bl_Time"));
    time->setReadOnly(true);
    DBEdit3 = boundEdit(headerBox, "DBEdit3", document, s("Bl_acno"));
    Core::setNumberInput(DBEdit3, Core::NumberInput::Whole);
    DBEdit4 = boundEdit(headerBox, "DBEdit4", document, s("Bl_name"));
    // The name belongs to the account number in DBEdit3, so it is shown here but not typed.
    DBEdit4->setReadOnly(true);
    auto *currency = new Platform::DataLabel(headerBox);
    currency->setDataField(&document, s("BlAcCurDesc"));
    auto *balance = new Platform::DataLabel(headerBox);
    balance->setDataField(&document, s("Bl_total"));
    auto *balance2 = new Platform::DataLabel(headerBox);
    balance2->setDataField(&document, s("Bl_total2"));
    auto *serial = new Platform::DataLabel(headerBox);
    serial->setDataField(&document, s("Bl_SerNo"));
    serial->setStyleSheet(s("color: red; font-weight: bold;"));
    auto *user = new Platform::DataLabel(headerBox);
    user->setDataField(&document, s("Bl_user"));
    auto *created = new Platform::DataLabel(headerBox);
    created->setDataField(&document, s("CrDate"));
    auto *changed = new Platform::DataLabel(headerBox);
    changed->setDataField(&document, s("UpdDate"));
    layOutRow(header, 0, {"رقم المستند", DBEdit1, "التاريخ ", wwDBDateTimePicker1, "الوقت", time,
                          serial});
    layOutRow(header, 1, {"رقم الحساب", DBEdit3, {DBEdit4, 3}, "عملة الحساب", currency});
    // Who made the document and when, and when it was last changed, each with its caption,
    // beside the balances (a line of their own would take the height of the lines grid).
    layOutRow(header, 2, {"الرصيد ع.م", balance, "الرصيد ع.أ", balance2, "إنشاء", user, created,
                          "تعديل", changed});
    layout->addWidget(headerBox);

    auto *linesBox = new QGroupBox(s("أطراف مدينة أو دائنة"), this);
    auto *linesLayout = new QVBoxLayout(linesBox);
    wwDBGrid1 = new Platform::DataGrid(linesBox);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.BlAcNext);
    // applyColumns goes through this same list, so each column shown here also gets its read-only
    // state from m_lines.
    wwDBGrid1->setColumns(Accounting::MultipleEntryLines::columns());
    const struct { const char *field; const char *title; } titles[] = {
        {"Be_Next", "رقم الحساب"},   {"AcDesc", "اسم الحساب"},  {"Be_date", "التاريخ"},
        {"Be_Amnt1", "مدين  ع.م"},   {"Be_Amnt2", "دائن  ع.م"},  {"Be_acno", "رقم المستند"},
        {"Be_note", "البيان"},       {"NCurDesc", "عملة الحساب"}, {"Be_CurPrice", "سعر العملة"},
        {"Be_Amnt11", "مدين  ع.أ"},  {"Be_Amnt22", "دائن  ع.أ"}, {"Be_Rcrd", "رقم القيد"},
        {"Be_DlSerNo", "ر.م. يومية"},
    };
    for (const auto &title : titles)
        wwDBGrid1->setColumnTitle(s(title.field), s(title.title));
    wwDBGrid1->setColumnWidth(s("AcDesc"), 200);
    // An account's name of the fifty letters its column holds shows whole; the lines scroll
    // sideways to the columns after it.
    Platform::keepColumnWideForTexts(*wwDBGrid1, s("AcDesc"));
    wwDBGrid1->setColumnWidth(s("Be_note"), 180);
    wwDBGrid1->setColumnInputFilter(s("Be_Next"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    // Amounts and the currency price accept decimals, while the account number above accepts whole
    // numbers only.
    for (const char *amount : {"Be_Amnt1", "Be_Amnt2", "Be_CurPrice", "Be_Amnt11", "Be_Amnt22"})
        wwDBGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    linesLayout->addWidget(wwDBGrid1);
    layout->addWidget(linesBox, 1);

    auto *totals = new QHBoxLayout;
    auto *debit = new Platform::DataLabel(this);
    debit->setDataField(&document, s("Bl_pay"));
    auto *credit = new Platform::DataLabel(this);
    credit->setDataField(&document, s("Bl_pay2"));
    Label16 = new QLabel(this);
    Label16->setObjectName(s("Label16"));
    GroupBox3 = buildBalanceBox("GroupBox3");
    Button1 = addButton("Button1", "حذف قيد");
    // Deleting a line makes sense only during line entry, so gridEntered enables this button and
    // BsaveClick disables it again.
    Button1->setEnabled(false);
    // A click on the button then leaves the keyboard focus in the grid, so the user stays on the
    // line to be deleted.
    Button1->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(new QLabel(s("مجموع مدين"), this));
    totals->addWidget(debit);
    totals->addWidget(new QLabel(s("مجموع دائن"), this));
    totals->addWidget(credit);
    totals->addWidget(new QLabel(s("العدد"), this));
    totals->addWidget(Label16);
    totals->addStretch(1);
    totals->addWidget(GroupBox3);
    totals->addWidget(Button1);
    layout->addLayout(totals);

    // BShowKaed is created inside the callback, so this call has to come before layoutButtons,
    // which is given the pointer.
    addButtons(true, true, {"حذف Del", "حذف "}, {}, {}, [this] {
        BShowKaed = addButton("BShowKaed", "القيود F3", "عرض القيود");
    });
    layoutButtons(layout, {BShowKaed});
    resize(960, 560);
}

void TAcBankKaedF::connectHandlers()
{
    onClick(Button1, &TAcBankKaedF::Button1Click);
    onClickAction(BShowKaed, "BShowKaed");

    // The grid asks leaveColumn about the cell being left and acts on the LineExit it returns.
    setLineRule(wwDBGrid1, [this](const QString &fieldName) { return leaveColumn(fieldName); });
    // Moving between rows while only browsing must not start line entry, hence the check for
    // editing. Errors are reported here so that they do not travel through the signal.
    connect(&DataModule1->BlAcNext, &Platform::Dataset::currentRowChanged, this, [this] {
        if (isEditing())
            Platform::runReportingErrors([this] { lineEntered(); });
    });
    pickAccountOnDoubleClick(wwDBGrid1, DataModule1->BlAcNext, "Be_Next");
    appendPastLastRow(wwDBGrid1, DataModule1->BlAcNext, "Be_Next");
    // Entering the grid from another control; not the focus coming back from a cell editor
    // or a message box, which would put the cursor back on the first column.
    connect(wwDBGrid1, &Platform::DataGrid::entered, this,
            [this] { Platform::runReportingErrors([this] { gridEntered(); }); });
}

// The window sees every event of its controls through the application filter FormWindow
// installs.
bool TAcBankKaedF::eventFilter(QObject *watched, QEvent *event)
{
    // The checks on leaving a field run only while editing, so walking through a stored document
    // triggers none of them. Focus events are passed on to the base class because the controls
    // need them too; only the handled escape and the double click that opens the account picker
    // stop here.
    const QEvent::Type type = event->type();
    // Esc out of the lines to Save, a cell being typed checked and kept with its line.
    if (linesEscaped(wwDBGrid1, watched, event, [this] { linesEscape(); })) {
        return true;
    } else if (watched == DBEdit1 && type == QEvent::FocusOut && isEditing()) {
        runReporting([this] { numberLeft(); });
    } else if (watched == DBEdit3 && type == QEvent::FocusOut && isEditing()) {
        Platform::runReportingErrors([this] { DBEdit3Exit(); });
    } else if (watched == DBEdit3 && type == QEvent::MouseButtonDblClick && isEditing()) {
        runReporting([] { pickAccountInto("Bl_acno"); });
        return true;
    } else if (watched == wwDBDateTimePicker1 && type == QEvent::FocusOut && isEditing()) {
        runReporting([this] { dateLeft(); });
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TAcBankKaedF::linesEscape()
{
    // The line is posted before the focus moves. Save is enabled first because a disabled button
    // cannot take the focus.
    Platform::Dataset &line = DataModule1->BlAcNext;
    if (line.isEditing())
        line.post();
    Bsave->setEnabled(true);
    Bsave->setFocus();
}

void TAcBankKaedF::formButtonsUpdated(const QString &)
{
    // A locked document, or one dated in a closed period, keeps its lines and entries.
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    // Buttons are only switched off here, so for a document that may change the states set before
    // this call stand. With no open document there is nothing to check.
    if (document.isActive() && !document.isEmpty() && !Core::DocumentMayChange(dm)) {
        for (QPushButton *button : {BEdit, BDel, Button1})
            button->setEnabled(false);
    }
}

// ---------------------------------------------------------------- showing and closing

void TAcBankKaedF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    openTables({s("TCurType")});
    // The lines' amounts are shown as amounts while the window is open; other windows keep
    // other things in these columns (the fuel-station bill a quantity).
    const QString local = TDataModule1::amountFormat(dm.LocalDecimals);
    for (const char *name : {"Be_Amnt1", "Be_Amnt2", "Be_Amnt11", "Be_Amnt22"}) {
        Platform::Field &field = dm.BlAcNext.field(s(name));
        m_lineFormats.append(field.displayFormat());
        field.setDisplayFormat(local);
    }
    m_entry.open();
    setTypeCaption("");
    applyFormColors();
    Button1->setEnabled(false);
    // The buttons are set for showing first; the requested document is looked up after that, and
    // the line count comes last so that it belongs to the document finally shown.
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    if (tag() == 2 || tag() == 3)
        showFound(dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo),
                  QString::number(dm.OpenBillSerNo));
    showLineCount();
}

void TAcBankKaedF::closeDocument()
{
    TDataModule1 &dm = *DataModule1;
    // A new document never stored is dropped; otherwise its lines are stored as they are
    // typed, and their entries follow them before closing.
    if (dm.fbills.state() == Platform::DatasetState::Insert)
        dm.fbills.cancel();
    else if (isEditing() && dm.fbills.isActive() && !dm.fbills.isEmpty())
        BsaveClick();
    // Comes after the cancel or the save, both of which still work on the open document.
    m_entry.close();
    const char *const amounts[] = {"Be_Amnt1", "Be_Amnt2", "Be_Amnt11", "Be_Amnt22"};
    for (int i = 0; i < m_lineFormats.size(); ++i)
        dm.BlAcNext.field(s(amounts[i])).setDisplayFormat(m_lineFormats.at(i));
}

void TAcBankKaedF::tablesClosed()
{
    // gridEntered and lineEntered set this flag in the shared data module, so it must not stay set
    // once the window has let go of the tables.
    DataModule1->BlAcNextEditing = false;
}

// ---------------------------------------------------------------- the document

void TAcBankKaedF::BNewClick()
{
    // Without accounts nothing is started, and the document on show stays as it is.
    if (!accountsExist())
        return;
    takeType(Accounting::MultipleEntry::DocumentType);
    // The reset must come before applyColumns, which copies the read-only states from m_lines to
    // the grid. In the other order the grid would keep the states left by the last line visited.
    m_lines.resetColumns();
    applyColumns();
    Core::FormButtonAction(DataModule1->fbills, *this, s("BNew"));
    m_entry.fillNewDocument();
    DBEdit4->setReadOnly(true);
    showLineCount();
    DBEdit1->setFocus();
}

void TAcBankKaedF::BEditClick()
{
    startEdit(Accounting::MultipleEntry::DocumentType);
    // The account name stays closed in edit mode too; the user changes the account through its
    // number.
    DBEdit4->setReadOnly(true);
}

void TAcBankKaedF::BsaveClick()
{
    // A cell still being typed is not yet in the line, so it is committed first; otherwise the
    // save would miss it. closeDocument comes through here as well when the window is closed
    // during an edit.
    wwDBGrid1->commitEditor();
    Button1->setEnabled(false);
    m_entry.save();
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
    showLineCount();
}

void TAcBankKaedF::BDelClick()
{
    TDataModule1 &dm = *DataModule1;
    // Declining skips the deletion only. The button actions and the line count below run in both
    // cases, so the window returns to its showing state.
    if (confirmErase()) {
        dm.RefreshCountersOptions();
        m_entry.deleteDocument();
    }
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    showLineCount();
}

void TAcBankKaedF::Button1Click()
{
    Platform::Dataset &line = DataModule1->BlAcNext;
    // A first line still being typed counts as a line even though the table may hold no stored row
    // yet. Only when there is neither is the question skipped.
    if (!isEditing() || (line.isEmpty() && !line.isEditing()))
        return;
    if (!confirmErase())
        return;
    m_entry.deleteLine();
    showLineCount();
}

void TAcBankKaedF::DBEdit3Exit()
{
    using Check = Accounting::MultipleEntry::AccountCheck;
    // The typed number has to reach the field before it can be tested; if it is refused, none of
    // the checks below run.
    if (!DBEdit3->commit())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    // An empty or zero number opens the account picker. The check that follows uses whatever the
    // picker left, so closing it without a choice ends in the Empty message.
    if (document.field(s("Bl_acno")).asFloat() == 0)
        pickAccountInto("Bl_acno");
    const Check check = m_entry.takeCommonAccount();
    const char *error = check == Check::Empty ? "يجب تسجيل رقم الحساب"
        : check == Check::Unknown             ? "رقم الحساب غير مسجل"
        : check == Check::Duplicate           ? "تكرار .. رقم الفاتورة ورقم الحساب"
                                              : nullptr;
    // Each failed check shows its message and brings the focus back to the account number; a
    // passed check leaves the focus where the user went.
    if (error) {
        Platform::messages().critical(s(error), s("خطأ"));
        DBEdit3->setFocus();
    }
}

// ---------------------------------------------------------------- lines

void TAcBankKaedF::gridEntered()
{
    TDataModule1 &dm = *DataModule1;
    if (!isEditing() || wwDBGrid1->isReadOnly()) {
        Button1->setEnabled(false);
        return;
    }
    Platform::Dataset &document = dm.fbills;
    // The header is posted before any line is added, so the lines belong to a document that is
    // already stored.
    if (document.isEditing())
        document.post();
    dm.BlAcNextEditing = true;
    Button1->setEnabled(true);
    Platform::Dataset &line = dm.BlAcNext;
    // Only a document without lines gets a new one here; entering a grid that has lines adds
    // nothing.
    if (line.isEmpty() && !line.isEditing())
        line.append();
    wwDBGrid1->setCurrentField(s("Be_Next"));
    Bsave->setEnabled(true);
    // Called directly because entering the grid on the row that is already current does not change
    // the row, so the signal connected in connectHandlers would not fire.
    lineEntered();
}

void TAcBankKaedF::lineEntered()
{
    TDataModule1 &dm = *DataModule1;
    dm.BlAcNextEditing = true;
    // m_lines works out the state for the new line first, then applyColumns carries it to the
    // grid.
    m_lines.lineEntered();
    applyColumns();
    showAccountBalance();
}

Accounting::LineExit TAcBankKaedF::leaveColumn(const QString &fieldName)
{
    // While browsing, or with a read-only grid, the cursor moves freely and no rule is run.
    if (!isEditing() || wwDBGrid1->isReadOnly())
        return Accounting::LineExit::allow();
    // The rule may change the line and which columns are open, so columns, balance and count are
    // refreshed before the result goes back to the grid, also when leaving is refused.
    const Accounting::LineExit exit = m_lines.leave(fieldName);
    applyColumns();
    showAccountBalance();
    showLineCount();
    return exit;
}

void TAcBankKaedF::applyColumns()
{
    // Sets every column both ways, so a column closed for one line opens again for the next.
    for (const QString &column : Accounting::MultipleEntryLines::columns())
        wwDBGrid1->setColumnReadOnly(column, m_lines.isReadOnly(column));
}

void TAcBankKaedF::showAccountBalance()
{
    showLineAccountBalance(DataModule1->BlAcNext, "Be_Next");
}

void TAcBankKaedF::showLineCount()
{
    // While editing, the count comes from m_entry.sumLines(). Otherwise the number of loaded rows
    // is used, or 0 when BlAcNext is closed.
    const int lines = isEditing() ? m_entry.sumLines()
        : (DataModule1->BlAcNext.isActive() ? DataModule1->BlAcNext.recordCount() : 0);
    Label16->setText(QString::number(lines));
}

void TAcBankKaedF::documentMoved()
{
    // Label16 is a plain label with no field behind it, so it does not follow a change of document
    // by itself.
    showLineCount();
}

// ---------------------------------------------------------------- printing

void TAcBankKaedF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    // Nothing is printed until both the preview window and Dm1F exist.
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = m_entry.printReport();
    printReport(report, false);
    // Cleared after each printing, so a request for direct printing does not carry over to the
    // next one.
    dm.PrintDirect = false;
}
