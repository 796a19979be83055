/*
 * Lets the user tick the cheques a portfolio holds and deposit them in a bank collection account.
 * The header controls write into the current fbills row, and the upper grid's query reads the
 * portfolio account back from that row. The ticks live in m_deposit, which also saves and erases
 * the deposit. Leaving the bank account or entering the upper grid runs the query again, so the
 * list follows the header. The query gets its SQL in FormShow, before the first showCandidates()
 * fills its parameters and opens it.
 */
#include "tchk2bankf.h"

#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/tdatamodule1.h"

#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using Platform::boundEdit;
using Platform::boundLabel;

TChk2BankF *Chk2BankF = nullptr;

namespace {

// Decodes a literal as UTF-8, which the Arabic captions need; ASCII field names come out
// unchanged.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The width the buttons' lines take at most in the side column.
constexpr int SideWidth = 230;

// A free function with a static list, because the base class constructor takes the names before
// any member of the window exists.
const QStringList &windowTables()
{
    static const QStringList tables{s("fbills"), s("facmast"), s("checks"), s("counters"),
                                    s("accnts"), s("acdaly"), s("actran"), s("TCurPrices"),
                                    s("TCurType")};
    return tables;
}

} // namespace

// DataModule1 must exist before the window does: the base and both members dereference it in the
// initializer list. buildControls() comes before connectHandlers(), which uses the upper grid's
// pointer.
TChk2BankF::TChk2BankF(QWidget *parent)
    : Accounting::VoucherFrame("Chk2BankF", "إيداع شيكات التحصيل في حساب تحصيل البنك",
                               windowTables(), DataModule1->fbills, parent)
    , m_deposit(*DataModule1)
    , m_candidates(std::make_unique<Platform::Dataset>(&DataModule1->connection()))
{
    keepInstance(Chk2BankF);
    // Set once here, before any open, so each close and open in showCandidates() passes through
    // it.
    m_candidates->beforeOpen = [](Platform::Dataset &list) {
        DataModule1->showChequeAmounts(list);
    };
    buildControls();
    connectHandlers();
    finishCreation();
}

// Defined here, where Platform::Dataset is a complete type; unique_ptr needs that to destroy
// m_candidates.
TChk2BankF::~TChk2BankF() = default;

// The lower grid gets its dataset here, while the upper one waits for FormShow, where its query
// receives its SQL.
void TChk2BankF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    // fbills belongs to the data module and outlives the window, so on a second opening the field
    // may already be there; the findField() test keeps it from being added twice. The value of
    // Bl_AcNext is looked up in MS_NUM and the row's MS_DESC is shown.
    if (!document.findField(s("BlAcNextDesc")))
        document.addLookupField(s("BlAcNextDesc"), s("Bl_AcNext"), &dm.facmast, s("MS_NUM"),
                                s("MS_DESC"));
    // The currency names beside the deposit's currency and its two accounts.
    if (!document.findField(s("BlAcCurDesc")))
        document.addLookupField(s("BlAcCurDesc"), Core::accountCurrencyColumn(), &dm.TCurType,
                                s("Cur_Code"), s("Cur_Desc"));
    // Bl_AcnCur is matched with Cur_Code, and the Cur_Desc found is what the bank account's
    // currency box shows.
    if (!document.findField(s("BlAcnCurDesc")))
        document.addLookupField(s("BlAcnCurDesc"), s("Bl_AcnCur"), &dm.TCurType, s("Cur_Code"),
                                s("Cur_Desc"));
    // The header and the buttons in a column at the side, the two cheque lists one above the
    // other beside them: each list as wide as its columns and tall enough for its rows on an
    // 800-pixel screen.
    auto *layout = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    auto *header = new QGroupBox(this);
    header->setObjectName(s("GroupBox1"));
    auto *grid = new QGridLayout(header);
    buildNumberAndDate(header, "Bl_num", "Bl_date", Core::NumberInput::Whole);
    auto *time = boundEdit(header, "wwDBDateTimePicker2", document, s("Bl_Time"));
    // The time is shown but not typed: read-only, and without focus so that Tab passes over it.
    time->setReadOnly(true);
    time->setFocusPolicy(Qt::NoFocus);
    DBLCurrency = new Platform::DataLookupComboBox(header);
    DBLCurrency->setObjectName(s("DBLCurrency"));
    // The list shows Cur_Desc but the row stores the matching Cur_Code in Bl_cur.
    DBLCurrency->setLookup(&dm.TCurType, s("Cur_Code"), s("Cur_Desc"));
    DBLCurrency->setDataField(&document, s("Bl_cur"));
    DBEAcNum = boundEdit(header, "DBEAcNum", document, "Bl_acno");
    DBeAcnext = boundEdit(header, "DBeAcnext", document, "Bl_AcNext");
    // Account numbers are whole, and the handlers below take a value of 0 as no account named.
    Core::setNumberInput(DBEAcNum, Core::NumberInput::Whole);
    Core::setNumberInput(DBeAcnext, Core::NumberInput::Whole);
    auto *portfolioName = boundLabel(header, document, "Bl_name", "DBText1");
    auto *bankName = boundLabel(header, document, "BlAcNextDesc", "DBText2");
    auto *portfolioCurrency = boundLabel(header, document, "BlAcCurDesc", "DBText3");
    auto *bankCurrency = boundLabel(header, document, "BlAcnCurDesc", "DBText4");
    DBEdit2 = boundLabel(header, document, "Bl_InvNo", "DBEdit2");
    DbeTotal = boundLabel(header, document, "Bl_pay2", "DbeTotal");
    // The count and the total stand beside their captions, not at the far end of their cells
    // where a figure would read as the next caption's.
    for (QLabel *figure : {static_cast<QLabel *>(DBEdit2), static_cast<QLabel *>(DbeTotal)})
        figure->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    // Each account's name on the line under its number, its currency at the end of that line.
    auto nameAndCurrency = [header](QLabel *name, QLabel *currency) {
        auto *line = new QWidget(header);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        name->setParent(line);
        currency->setParent(line);
        // The currency in a box of its own, as wide as a currency's name, apart from the
        // account's name.
        currency->setFrameShape(QFrame::StyledPanel);
        // A minimum, not a fixed width: if the sample text measures 70 pixels the box is at least
        // 82 wide, and a longer currency name can still widen it.
        currency->setMinimumWidth(currency->fontMetrics().horizontalAdvance(s("عملة محلية")) + 12);
        // The stretch gives the spare width to the account's name, which pushes the currency box
        // to the end of the line.
        row->addWidget(name, 1);
        row->addWidget(currency);
        return line;
    };
    layOutRow(grid, 0, {"رقم السند", DBEdit1});
    layOutRow(grid, 1, {"التاريخ", wwDBDateTimePicker1});
    layOutRow(grid, 2, {"الوقت", time});
    layOutRow(grid, 3, {"العملة", DBLCurrency});
    layOutRow(grid, 4, {"ح/الحافظة", DBEAcNum});
    layOutRow(grid, 5, {{nameAndCurrency(portfolioName, portfolioCurrency), 2}});
    layOutRow(grid, 6, {"ح/تحصيل البنك", DBeAcnext});
    layOutRow(grid, 7, {{nameAndCurrency(bankName, bankCurrency), 2}});
    layOutRow(grid, 8, {"العدد", DBEdit2});
    layOutRow(grid, 9, {"مجموع المبالغ", DbeTotal});
    side->addWidget(header);
    // Takes up the column's spare height, so the header keeps its natural height at the top.
    side->addStretch(1);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    wwDBGrid2 = new Platform::DataGrid(this);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setReadOnly(true);
    wwDBGrid2->setDataset(&dm.Checks);
    wwDBGrid2->setColumns({s("Ch_Num"), s("Ch_EsDate"), s("Ch_Amnt1"), s("Ch_Amnt2"),
                           s("Ch_Bank2"), s("Ch_Bank"), s("Ch_Note")});
    // Holds one entry for each column named in setColumns() above; a column added there needs its
    // title and width here. The widths add up to 676 pixels.
    const struct { const char *field; const char *title; int width; } copies[] = {
        {"Ch_Num", "رقم الشيك", 80},        {"Ch_EsDate", "تاريخ الحق", 96},
        {"Ch_Amnt1", "المبلغ ع.م", 90},      {"Ch_Amnt2", "المبلغ ع.أ", 90},
        {"Ch_Bank2", "ح/التحصيل", 80},      {"Ch_Bank", "رقم التحصيل/الدفع", 120},
        {"Ch_Note", "ملاحظات", 120}};
    for (const auto &copy : copies) {
        wwDBGrid2->setColumnTitle(s(copy.field), s(copy.title));
        wwDBGrid2->setColumnWidth(s(copy.field), copy.width);
    }

    auto *lists = new QVBoxLayout;
    // Both lists go through the same loop, so they get the same row minimum and an equal stretch,
    // and share the height evenly.
    const std::pair<const char *, Platform::DataGrid *> titled[] = {
        {"الشيكات في الحافظة", wwDBGrid1}, {"الشيكات المودعة", wwDBGrid2}};
    for (const auto &[title, list] : titled) {
        list->setKeepsColumnsWhole(true);
        list->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        lists->addWidget(new QLabel(s(title), this));
        lists->addWidget(list, 1);
    }
    layout->addLayout(side);
    layout->addLayout(lists, 1);

    addButtons(false, false, {"حذف Del", "حذف الإيداع"});
    layoutButtons(side, {}, SideWidth);
    // Compact panels leave the lists their rows on an 800-pixel screen.
    Platform::compactLayouts(this);
}

void TChk2BankF::connectHandlers()
{
    // Handlers run inside runReportingErrors() because an exception must not travel through Qt's
    // signal delivery. The keys that tick a cheque are caught in eventFilter() instead.
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { toggleCurrent(); }); });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this,
            [this] { Platform::runReportingErrors([this] { candidatesEntered(); }); });
    // Asked for the grid's cells as they are painted, so a changed tick needs only a repaint, not
    // a new query. Ch_SerNo is not among the shown columns, yet the query has to return it for
    // this test and for toggleCurrent().
    wwDBGrid1->setCellStyler([this](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (m_deposit.isTicked(cell.value(s("Ch_SerNo")).toLongLong())) {
            style.background = QColor(190, 225, 190);
            style.font.setBold(true);
        }
    });
}

bool TChk2BankF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Swallowed even when toggleCurrent() has nothing to do, so the grid never acts on these
        // keys itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Platform::runReportingErrors([this] { toggleCurrent(); });
            return true;
        }
    }
    // Fields are checked on exit only while a deposit is being typed, and not when the focus goes
    // to a control that abandons it. The event is not consumed: it still reaches the base filter
    // at the end.
    if (isEditing() && !isFocusGoingToAbandon() && event->type() == QEvent::FocusOut) {
        if (watched == DBEdit1)
            runReporting([this] { numberLeft(); });
        else if (watched == DBEAcNum)
            Platform::runReportingErrors([this] {
                // Text the field does not accept ends the exit here, with no chooser and no post.
                if (!DBEAcNum->commit())
                    return;
                // Read after commit(), so this is the value just typed; 0 opens the account
                // chooser.
                if (DataModule1->fbills.field(s("Bl_acno")).asFloat() == 0)
                    pickAccountInto("Bl_acno", 5);
                // Puts the account into the row. The cheques are not read here; entering the upper
                // grid does that.
                if (DataModule1->fbills.isEditing())
                    DataModule1->fbills.post();
            });
        else if (watched == DBeAcnext)
            Platform::runReportingErrors([this] { bankLeft(); });
    }
    // A double-click opens the chooser even when an account is already named, unlike leaving the
    // field, which opens it only for 0. Returning true keeps the click from the edit itself.
    if (isEditing() && event->type() == QEvent::MouseButtonDblClick
        && (watched == DBEAcNum || watched == DBeAcnext)) {
        const char *field = watched == DBEAcNum ? "Bl_acno" : "Bl_AcNext";
        runReporting([field] { pickAccountInto(field, 5); });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and closing

void TChk2BankF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    // The tables come first, as the deposit and the search by number below both work on them.
    openTables();
    // On failure the query gets no SQL and stays closed, and toggleCurrent() then returns at its
    // isActive() test.
    if (!m_deposit.open())
        return;
    applyFormColors();
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    // The type is part of the key because fbills also holds other vouchers. With OpenRecNo 25 the
    // row of this document type numbered 25 is sought, and the text prepared for a miss is "Error
    // 25".
    if (tag() == 2)
        showFound(dm.fbills.locate(s("Bl_type;Bl_num"),
                                   {Accounting::ChequeDeposit::DocumentType, dm.OpenRecNo}),
                  s("Error ") + QString::number(dm.OpenRecNo));
    // Must precede showCandidates(), which opens the query; the SQL has to use the parameter names
    // bnk2, st0 and st2 set there.
    m_candidates->setSql(m_deposit.candidatesSql());
    wwDBGrid1->setDataset(m_candidates.get());
    showCandidates();
    wwDBGrid1->setColumns({s("Ch_Num"), s("Ch_EsDate"), s("Ch_Amnt1"), s("CurDesc"),
                           s("Ch_Amnt2"), s("Bl_date"), s("Ch_Bank2"), s("CheckCase"),
                           s("Bl_acno"), s("Bl_name")});
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Ch_Num", "رقم الشيك", 80},   {"Ch_EsDate", "تاريخ الحق", 96},
        {"Ch_Amnt1", "المبلغ ع.م", 90}, {"CurDesc", "عملة", 50},
        {"Ch_Amnt2", "المبلغ ع.أ", 90}, {"Bl_date", "بتاريخ", 96},
        {"Ch_Bank2", "ح/التحصيل", 80}, {"CheckCase", "الحالة", 70},
        {"Bl_acno", "رقم الحساب", 80},  {"Bl_name", "اسم الحساب", 230}};
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*wwDBGrid1, s("Bl_name"));
}

void TChk2BankF::closeDocument()
{
    DBEAcNum->setReadOnly(true);
    // A deposit being typed never reached the file: without saved cheques it is given up with
    // what was ticked.
    if (!DataModule1->BrowseMode || Core::HasDocumentEdits()) {
        if (!m_deposit.hasCheques())
            Platform::messages().showMessage(s("لا توجد شيكات مسجلة"));
        // Typed values are dropped before the query and the deposit are closed, so no edit is
        // pending when they close.
        Core::DropDocumentEdits();
    }
    m_candidates->close();
    m_deposit.close();
}

// ---------------------------------------------------------------- the deposit

void TChk2BankF::showCandidates()
{
    TDataModule1 &dm = *DataModule1;
    // Without a current row the portfolio is 0, and the query still runs with that number.
    const double portfolio =
        Platform::hasCurrentRow(dm.fbills) ? dm.fbills.field(s("Bl_acno")).asFloat() : 0;
    // Posts the header first, so the row holds what was typed before the list is read.
    if (isEditing() && dm.fbills.isEditing())
        dm.fbills.post();
    // New parameter values take effect only when the query is opened again.
    m_candidates->close();
    m_candidates->params() = {{s("bnk2"), portfolio},
                              {s("st0"), dm.ChequeStateNames[0]},
                              {s("st2"), dm.ChequeStateNames[2]}};
    m_candidates->open();
    // BsaveClick() disables Save before it saves; reading the list while a deposit is still being
    // typed makes the button available again.
    if (isEditing())
        Bsave->setEnabled(true);
}

void TChk2BankF::candidatesEntered()
{
    // The cheques are ticked once both accounts are named: until then the keyboard goes back to
    // the portfolio.
    Platform::Dataset &document = DataModule1->fbills;
    // With a portfolio of 1205 and a bank account still 0 this is false, and the focus goes back
    // below.
    const bool named = Platform::hasCurrentRow(document)
        && document.field(s("Bl_acno")).asFloat() != 0
        && document.field(s("Bl_AcNext")).asFloat() != 0;
    // Applies only to a deposit being typed; when browsing, entering the grid reads the list
    // whatever the accounts are.
    if (isEditing() && !named) {
        DBEAcNum->setFocus(Qt::OtherFocusReason);
        return;
    }
    showCandidates();
}

void TChk2BankF::toggleCurrent()
{
    // Ticks change only while a deposit is being typed, and a closed or empty list has no current
    // row to take Ch_SerNo from.
    if (!isEditing() || !m_candidates->isActive() || m_candidates->isEmpty())
        return;
    // Ticks are kept by serial number, not by row position, so they survive a new reading of the
    // list.
    m_deposit.toggle(m_candidates->field(s("Ch_SerNo")).asLongLong());
    // No data changed, so the grid has to be told to paint the row's new colour.
    wwDBGrid1->viewport()->update();
}

void TChk2BankF::BNewClick()
{
    if (!startNewDocument(Accounting::ChequeDeposit::DocumentType))
        return;
    // Comes before showCandidates(), because it proposes the portfolio account that the query
    // reads.
    m_deposit.fillNewDocument();
    showCandidates();
    DBEdit1->setFocus();
}

void TChk2BankF::BsaveClick()
{
    // Moves text still sitting in a field into the row, since Save can be reached without leaving
    // that field.
    commitEdits();
    // Disabled before the work starts, so a second click cannot begin another save.
    Bsave->setEnabled(false);
    m_deposit.save();
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
    // The saved cheques have moved to the bank, so the portfolio's list is read again.
    showCandidates();
}

void TChk2BankF::BDelClick()
{
    // The list is read again only after a real erase, which gives cheques back to the portfolio.
    if (eraseConfirmed())
        showCandidates();
}

void TChk2BankF::eraseDocument()
{
    m_deposit.erase();
}

void TChk2BankF::bankLeft()
{
    if (!DBeAcnext->commit())
        return;
    // The chooser can be left without a choice, so the account is judged afterwards by
    // takeBankAccount(), not here.
    if (DataModule1->fbills.field(s("Bl_AcNext")).asFloat() == 0)
        pickAccountInto("Bl_AcNext", 5);
    using Check = Accounting::ChequeDeposit::AccountCheck;
    const Check check = m_deposit.takeBankAccount();
    // An unknown number returns the focus to the field, and an accepted one reads the list again;
    // any other result changes nothing.
    if (check == Check::Unknown) {
        Platform::messages().critical(s("رقم الحساب غير مسجل"), s("خطأ"));
        DBeAcnext->setFocus();
    } else if (check == Check::Taken) {
        showCandidates();
    }
}
