/*
 * Runs the window where an expense bill is typed: the header in the current row of fbills, and its
 * expense accounts and amounts as lines in BlAcNext. Both datasets belong to the data module, so
 * the bound boxes, the line grid and the calculations in Documents work on the same rows. The base
 * window calls the hooks for showing, starting, saving, closing and printing a document. Leaving a
 * box or column commits what was typed, then recomputes the bill's amounts or the lines' sum.
 * Pending grid text has to be committed before any total, save or close reads the lines.
 */
#include "texpbillfrm.h"

#include "documents/amounttotals.h"
#include "documents/documentprint.h"
#include "documents/expensebill.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Set each time a document is shown and cleared by the destructor, so it can be null and has to be
// tested before use.
TExpBillFrm *ExpBillFrm = nullptr;

namespace {

// The literals hold Arabic captions as well as field names, so they are decoded as UTF-8; a
// Latin-1 conversion would garble the captions.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList windowTables()
{
    return {s("fbills"), s("facmast"), s("counters"), s("TCurPrices"), s("accnts"), s("acdaly"),
            s("actran"), s("BlAcNext")};
}

// The line grid's columns with their titles and widths in characters.
struct Column
{
    const char *field;
    const char *title;
    int width;
};
// The order here is the order of the columns on screen, because the constructor passes the fields
// to setColumns as they stand.
const Column Columns[] = {
    {"Be_Next", "ح/المصروف", 9},   {"AcDesc", "اسم الحساب", 40},  {"Be_Amnt1", "المبلغ ", 10},
    {"CurDesc", "عملة الحساب", 12}, {"Be_Amnt2", "المبلغ  ع.م", 10}, {"InVQnt", "الكمية", 8},
    {"Be_note", "البيان", 40}};

} // namespace

TExpBillFrm::TExpBillFrm(QWidget *parent)
    : Documents::DocumentWindow("ExpBillFrm", "فواتير المصروفات", windowTables(), parent)
{
    TDataModule1 &dm = *DataModule1;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    buildHeader(layout, "رقم", "DBEdit11", "DBEdit10");

    auto *middle = new QHBoxLayout;
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(s("GroupBox1"));
    auto *amounts = new QGridLayout(GroupBox1);
    amounts->setVerticalSpacing(2);
    DBEdit2 = boundEdit(GroupBox1, "DBEdit2", "Bl_ntotal");
    DBEdit5 = boundEdit(GroupBox1, "DBEdit5", "Bl_vatpc");
    DBEdit3 = computedEdit(GroupBox1, "DBEdit3", "Bl_vatam");
    DBEdit4 = boundEdit(GroupBox1, "DBEdit4", "Bl_pay");
    const std::pair<const char *, Platform::DataEdit *> rows[] = {
        {"المبلغ قبل الضريبة ", DBEdit2}, {"نسبة الضريبة %", DBEdit5},
        {"مبلغ الضريبة", DBEdit3}, {"الاجمالي ", DBEdit4}};
    // Two lines each, the boxes leave the height to the lines.
    int place = 0;
    // Places fill downwards, then across, each pair taking a caption column and a box column.
    // Place 1 (VAT percent) gives row 1, columns 0 and 1; place 2 (VAT amount) gives row 0 and 2 /
    // 2 * 2 = 2, so columns 2 and 3.
    for (const auto &[caption, edit] : rows) {
        amounts->addWidget(new QLabel(s(caption), GroupBox1), place % 2, place / 2 * 2);
        amounts->addWidget(edit, place % 2, place / 2 * 2 + 1);
        ++place;
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    }
    middle->addWidget(GroupBox1);

    GBCashPay = new QGroupBox(s("التسديد النقدي"), this);
    GBCashPay->setObjectName(s("GBCashPay"));
    auto *cash = new QGridLayout(GBCashPay);
    cash->setVerticalSpacing(2);
    DBEdit13 = boundEdit(GBCashPay, "DBEdit13", "Bl_CashAc");
    Core::setNumberInput(DBEdit13, Core::NumberInput::Whole);
    DBEdit13->setToolTip(s("انقر مرتين للبحث"));
    DBEdit15 = boundEdit(GBCashPay, "DBEdit15", "Bl_CashAm");
    Core::setNumberInput(DBEdit15, Core::NumberInput::Decimal);
    cash->addWidget(new QLabel(s("ح/الصندوق"), GBCashPay), 0, 0);
    cash->addWidget(DBEdit13, 0, 1);
    auto *cashName = boundLabel(GBCashPay, "CashAcDesc");
    cashName->setMinimumWidth(150);
    // The name spans columns 2 and 3 because the row below uses them for the voucher caption and
    // its number.
    cash->addWidget(cashName, 0, 2, 1, 2);
    cash->addWidget(new QLabel(s("المبلغ"), GBCashPay), 1, 0);
    cash->addWidget(DBEdit15, 1, 1);
    cash->addWidget(new QLabel(s("ر.م السند"), GBCashPay), 1, 2);
    cash->addWidget(boundLabel(GBCashPay, "BL_bill"), 1, 3);
    middle->addWidget(GBCashPay);

    GroupBox4 = new QGroupBox(s("رصيد الحساب"), this);
    GroupBox4->setObjectName(s("GroupBox4"));
    auto *balance = new QGridLayout(GroupBox4);
    auto figure = [this]() {
        auto *label = new QLabel(GroupBox4);
        label->setStyleSheet(s("color: navy; font-weight: bold;"));
        label->setMinimumWidth(90);
        return label;
    };
    LBalance = figure();
    LCurrency = figure();
    LBalance2 = figure();
    LSum = figure();
    balance->addWidget(new QLabel(s("عملة محلية"), GroupBox4), 0, 0);
    balance->addWidget(LBalance, 0, 1);
    balance->addWidget(LCurrency, 0, 2);
    balance->addWidget(LBalance2, 0, 3);
    balance->addWidget(new QLabel(s("مجموع المصاريف"), GroupBox4), 1, 0);
    balance->addWidget(LSum, 1, 1);
    middle->addWidget(GroupBox4);

    auto *notes = new QGroupBox(s("ملاحظات"), this);
    auto *notesGrid = new QGridLayout(notes);
    DBMemo1 = new Platform::DataMemo(notes);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&dm.fbills, s("Bl_note"));
    notesGrid->addWidget(DBMemo1, 0, 0);
    middle->addWidget(notes, 1);
    layout->addLayout(middle);

    wwDBGrid1 = new Platform::DataGrid(this);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.BlAcNext);
    wwDBGrid1->horizontalHeader()->setMinimumSectionSize(30);
    QStringList fields;
    for (const Column &column : Columns)
        fields << s(column.field);
    wwDBGrid1->setColumns(fields);
    const QFontMetrics metrics(font());
    // Widths follow the window's font: with a digit 7 pixels wide, a width of 10 gives 7 * 10 + 12
    // = 82 pixels.
    for (const Column &column : Columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field),
                                  metrics.horizontalAdvance(QLatin1Char('0')) * column.width + 12);
    }
    // The account's name, its currency and the local amount are shown but not typed; the user
    // enters the account, amount, quantity and note.
    for (const char *readOnly : {"AcDesc", "CurDesc", "Be_Amnt2"})
        wwDBGrid1->setColumnReadOnly(s(readOnly));
    wwDBGrid1->setColumnInputFilter(s("Be_Next"), Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"Be_Amnt1", "InVQnt"})
        wwDBGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    auto *strip = new QHBoxLayout;
    const struct { const char *caption; const char *field; } facts[] = {
        {"رقم المستخدم", "Bl_user"}, {"ر.قيد", "Bl_rcrd"}, {"إنشاء", "CrDate"},
        {"تعديل", "UpdDate"}, {"ر.م", "Bl_SerNo"}};
    for (const auto &fact : facts) {
        strip->addWidget(new QLabel(s(fact.caption), this));
        Platform::DataLabel *value = boundLabel(this, fact.field);
        // At least the room of a short number; the stamps keep the width of their date and time.
        value->setMinimumWidth(std::max(value->minimumWidth(), 60));
        strip->addWidget(value);
    }
    strip->addStretch(1);
    Button1 = addButton("Button1", "حذف حساب");
    Button1->setEnabled(false);
    // Without a focus policy a click leaves the keyboard in the grid, so the current line stays
    // the one to delete and the click does not count as leaving the lines.
    Button1->setFocusPolicy(Qt::NoFocus);
    strip->addWidget(Button1);
    layout->addLayout(strip);
    buildButtons(layout);

    // An error inside leaveColumn is reported here and not passed on to the grid, which then
    // receives a default ColumnExit.
    wwDBGrid1->setColumnExitRule([this](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        return exit;
    });
    // Going past the last line starts a new one and puts the cursor on its account, the first
    // value leaveColumn asks for.
    connect(wwDBGrid1, &Platform::DataGrid::pastLastRow, this, [this] {
        Platform::runReportingErrors([this] {
            DataModule1->BlAcNext.append();
            wwDBGrid1->setCurrentField(s("Be_Next"));
        });
    });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this, [this] {
        Platform::runReportingErrors([this] { gridEntered(); });
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            Platform::Dataset &lines = DataModule1->BlAcNext;
            // An empty list that is being edited holds a first line not yet stored, and that line
            // can still be deleted.
            if (!isEditing() || (lines.isEmpty() && !lines.isEditing()))
                return;
            lines.deleteRecord();
            showSum();
        });
    });
    // The signal covers the whole application, so focusMoved sorts out the moves that concern this
    // window. Passing this as context ends the connection when the window is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        Platform::runReportingErrors([this, from, to] { focusMoved(from, to); });
    });
    resize(1200, 700);
}

TExpBillFrm::~TExpBillFrm()
{
    // Another window may have been shown since and taken the pointer, so it is cleared only when
    // it still points here.
    if (ExpBillFrm == this)
        ExpBillFrm = nullptr;
}

void TExpBillFrm::documentShown()
{
    ExpBillFrm = this;
    GBCashPay->setVisible(DataModule1->BilPayAmnt);
    // The balance box stays hidden until showAccountBalance has an account to show, and the delete
    // button stays disabled until gridEntered enables it.
    GroupBox4->setVisible(false);
    Button1->setEnabled(false);
}

void TExpBillFrm::documentStarted()
{
    TDataModule1 &dm = *DataModule1;
    GBCashPay->setVisible(dm.BilPayAmnt);
    // A new bill starts with the VAT percent of the counter whose number is the document type; the
    // user can still change it in DBEdit5.
    dm.fbills.field(s("Bl_vatpc"))
        .setValue(dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("VatPc")));
}

void TExpBillFrm::saveDocument(Core::TAcntKaed &kaed)
{
    // Text still in the cell editor is not yet in BlAcNext; without this commit the save would
    // miss the last value typed.
    wwDBGrid1->commitEditor();
    Button1->setEnabled(false);
    Documents::SaveExpenseBill(kaed);
    showSum();
}

Documents::BillCloseResult TExpBillFrm::closeDocument(Core::TAcntKaed &kaed)
{
    // As in saving, the open cell is committed first so that closing works on the lines as they
    // appear on screen.
    wwDBGrid1->commitEditor();
    return Documents::CloseExpenseBill(kaed);
}

void TExpBillFrm::printDocument()
{
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = Documents::expenseBillReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, DataModule1->PrintDirect);
}

// Returns true when the field is handled here and false for other fields. The amounts are
// recomputed only when commit succeeds, and AmountTyped tells the calculation which side the user
// gave: Net for the amount before tax or the percent, Total for the payable.
bool TExpBillFrm::fieldLeft(QObject *watched)
{
    if (watched == DBEdit5 || watched == DBEdit2) {
        if (static_cast<Platform::DataEdit *>(watched)->commit())
            Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
    } else if (watched == DBEdit4) {
        if (DBEdit4->commit()) {
            editDocument();
            Documents::ApplyAmountTotals(Documents::AmountTyped::Total);
        }
    } else if (watched == DBEdit13) {
        DBEdit13Exit();
    } else if (watched == DBEdit15) {
        // DBEdit13Exit makes this box read-only when there is no valid cash account; it is then
        // passed over without a commit.
        if (!DBEdit15->isReadOnly() && DBEdit15->commit())
            leaveToSave(DBEdit15);
    } else if (watched == wwDBGrid1 && !wwDBGrid1->isAncestorOf(QApplication::focusWidget())) {
        // Moving into a cell editor, which is a child of the grid, is not leaving the lines; this
        // runs once the focus is outside the grid's children.
        gridLeft();
    } else {
        return false;
    }
    return true;
}

bool TExpBillFrm::fieldDoubleClicked(QObject *watched)
{
    if (watched == DBEdit13) {
        // The classification is set before the search opens: 1 for the cash account here, 4 for an
        // expense account in pickExpenseAccount.
        DataModule1->AcSearchClassif = 1;
        Core::PickAccountIntoBill(s("Bl_CashAc"));
        return true;
    }
    // The double click arrives from a child of the grid, such as its viewport or a cell editor,
    // hence the ancestor test. Columns other than the account keep their usual double click.
    if (wwDBGrid1->isAncestorOf(qobject_cast<QWidget *>(watched))
        && wwDBGrid1->currentFieldName().compare(s("Be_Next"), Qt::CaseInsensitive) == 0) {
        pickExpenseAccount();
        return true;
    }
    return false;
}

// Plain F2 is consumed even when the bill has no account yet; with a modifier it goes on to the
// base window like other keys.
void TExpBillFrm::keyPressEvent(QKeyEvent *event)
{
    // F2: the statement of the bill's account.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        Platform::runReportingErrors([this] {
            const double account = DataModule1->fbills.field(s("Bl_acno")).asFloat();
            if (account <= 0)
                return;
            DataModule1->CardNum = account;
            Admin::openRegisteredWindow(s("TRAcLedger"), this, 0, QString(),
                                        {{s("Account"), account}});
        });
        return;
    }
    Documents::DocumentWindow::keyPressEvent(event);
}

bool TExpBillFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in the lines is taken before the base window's filter sees the event.
    if (linesEscaped(wwDBGrid1, watched, event, [this] { linesEscape(); }))
        return true;
    return Documents::DocumentWindow::eventFilter(watched, event);
}

// Esc in the lines: the line typed is stored, the last line dropped when it has no account,
// and the keyboard goes to Save.
void TExpBillFrm::linesEscape()
{
    Platform::Dataset &lines = DataModule1->BlAcNext;
    // Reads whichever row is current at the call: first the line being added, later the last line.
    auto hasAccount = [&lines] { return lines.field(s("Be_Next")).asFloat() > 0; };
    // A line being added without its account is the one dropped.
    if (lines.state() == Platform::DatasetState::Insert && !hasAccount())
        lines.cancel();
    // Cancelling may leave no lines at all, so the last one is examined only when there is a
    // current row. With two stored lines and a blank new one, the blank is cancelled, last() lands
    // on the second, and it stays because it has an account.
    if (Platform::hasCurrentRow(lines)) {
        lines.last();
        if (!hasAccount())
            lines.deleteRecord();
    }
    showSum();
    if (Bsave->isEnabled())
        Bsave->setFocus();
}

void TExpBillFrm::pickExpenseAccount()
{
    TDataModule1 &dm = *DataModule1;
    dm.AcSearchClassif = 4;
    // A search closed without a choice returns before a line is opened, so the lines stay as they
    // were.
    if (!Core::SearchWindows::pickAccount())
        return;
    Platform::Dataset &lines = dm.BlAcNext;
    if (lines.isEmpty() && !lines.isEditing())
        lines.append();
    else if (!lines.isEditing())
        lines.edit();
    // The search leaves the chosen account as the current row of facmast. The line was put into
    // insert or edit state above so that the field can be written.
    lines.field(s("Be_Next")).setValue(dm.facmast.field(s("MS_NUM")).value());
}

Platform::ColumnExit TExpBillFrm::leaveColumn(const QString &fieldName)
{
    // While the bill is just being viewed, the cursor moves freely and nothing is checked or
    // filled in.
    if (!isEditing() || wwDBGrid1->isReadOnly())
        return Platform::ColumnExit::allow();
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &lines = dm.BlAcNext;
    if (fieldName.compare(s("Be_Next"), Qt::CaseInsensitive) == 0) {
        // A missing account opens the search at once. The field is read again afterwards, since
        // the search may have filled it; if it is still zero, the column refuses to be left.
        if (lines.field(s("Be_Next")).asFloat() <= 0)
            pickExpenseAccount();
        const double account = lines.field(s("Be_Next")).asFloat();
        if (account <= 0)
            return Platform::ColumnExit::refuse(s("يجب إدخال رقم ح/المصروف") + QLatin1Char('\n')
                                                + s(" نقر مزدوج للبحث"));
        // A number that was entered can still be turned down by the rules for expense accounts;
        // the balance is shown after it passes.
        if (const std::optional<QString> refusal = Documents::ExpenseAccountRefusal(account))
            return Platform::ColumnExit::refuse(*refusal, s("Be_Next"));
        showAccountBalance(account);
    }
    if (lines.isEditing() || !lines.isEmpty()) {
        // This runs on leaving any column, not just the account. Without a proposed value the
        // line's amount stays as typed.
        if (const std::optional<double> rest = Documents::ProposedExpenseAmount()) {
            if (!lines.isEditing())
                lines.edit();
            lines.field(s("Be_Amnt1")).setValue(*rest);
        }
    }
    showSum();
    return Platform::ColumnExit::allow();
}

void TExpBillFrm::gridEntered()
{
    if (!isEditing())
        return;
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    // The header is stored before work on the lines starts.
    if (bill.isEditing())
        bill.post();
    Button1->setEnabled(true);
    Bsave->setEnabled(true);
    // The default cash account is proposed when the bill has none, a default is set and cash
    // payment is in use; an account already chosen is kept. The header was posted above, so it is
    // reopened for the change and posted again.
    if (bill.field(s("Bl_CashAc")).asFloat() == 0 && dm.BillCashAccount != 0 && dm.BilPayAmnt) {
        editDocument();
        bill.field(s("Bl_CashAc")).setValue(dm.BillCashAccount);
        bill.post();
    }
    // An empty bill gets its first line at once. The editing test prevents a second append when
    // entering the grid again while that line is still unsaved.
    if (dm.BlAcNext.isEmpty() && !dm.BlAcNext.isEditing())
        dm.BlAcNext.append();
}

void TExpBillFrm::gridLeft()
{
    if (!isEditing())
        return;
    // The order matters: the open cell reaches the lines first, then the totals are computed, then
    // the sum is shown and compared. A difference from the bill's amount brings a message but does
    // not hold the user in the grid.
    wwDBGrid1->commitEditor();
    Bsave->setEnabled(true);
    Documents::ExpTotals();
    showSum();
    if (!Documents::ExpenseLinesMatch())
        Platform::messages().showMessage(s("مجموع مبالغ المصاريف لا يساوي مبلغ الفاتورة"));
}

void TExpBillFrm::showAccountBalance(double account)
{
    TDataModule1 &dm = *DataModule1;
    // The left join keeps the account's row even when its currency has no entry in CurTypes; the
    // currency name is then empty.
    Platform::Statement row(dm.connection(), s("SELECT f.MS_LBAL, f.MS_LBAL2, f.MS_CUR, "
                                               "c.Cur_Short FROM Facmast f LEFT JOIN CurTypes c "
                                               "ON c.Cur_Code = f.MS_CUR WHERE f.MS_NUM = :a"));
    row.bind({{s("a"), account}});
    // An unknown account leaves the balance box as it was.
    if (!row.next())
        return;
    const int decimals = dm.LocalDecimals;
    GroupBox4->setVisible(true);
    Core::showAmount(LBalance, row.value(0).toDouble(), decimals);
    // Currency codes from 2 up count as foreign. With code 1 the local balance stands alone and
    // the second figure is cleared; with code 3 the currency's short name and MS_LBAL2 appear too.
    // A null code reads as 0, hence local.
    const bool foreign = row.value(2).toInt() >= 2;
    LCurrency->setText(foreign ? row.value(3).toString() : QString());
    if (foreign)
        Core::showAmount(LBalance2, row.value(1).toDouble(), decimals);
    else
        LBalance2->clear();
}

void TExpBillFrm::showSum()
{
    const Documents::ExpenseSums sums = Documents::SumExpAmnts();
    Core::showAmount(LSum, sums.amount, DataModule1->LocalDecimals);
}

void TExpBillFrm::DBEdit13Exit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DBEdit13->commit())
        return;
    Platform::Dataset &bill = dm.fbills;
    const double account = bill.field(s("Bl_CashAc")).asFloat();
    // The account has to be non-zero and present in Facmast; the query is skipped for zero.
    const bool known = account != 0
        && dm.connection().scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                                  {{s("a"), account}}).isValid();
    // A known account unlocks the cash amount and moves the keyboard there.
    if (known) {
        DBEdit15->setReadOnly(false);
        DBEdit15->setFocus();
        return;
    }
    // Without a known account both the account and the amount go to zero, so no cash amount
    // remains without an account to carry it. The amount box is locked and the keyboard goes on
    // towards Save.
    editDocument();
    bill.field(s("Bl_CashAc")).setValue(0);
    bill.field(s("Bl_CashAm")).setValue(0);
    DBEdit15->setReadOnly(true);
    leaveToSave(DBEdit13);
}

// Either widget is null when the focus enters or leaves the application, and those moves are
// ignored, as are moves involving another window or made while a field is already being left.
void TExpBillFrm::focusMoved(QWidget *from, QWidget *to)
{
    // Leaving the amounts box recomputes the local copies.
    if (!from || !to || from->window() != this || to->window() != this || m_leavingField
        || !isEditing())
        return;
    // Going to the lines is excepted because gridLeft computes the totals when they are left. The
    // grid is also compared directly, since isAncestorOf does not count a widget as its own
    // ancestor.
    if (GroupBox1->isAncestorOf(from) && !GroupBox1->isAncestorOf(to)
        && !wwDBGrid1->isAncestorOf(to) && to != wwDBGrid1)
        Documents::ExpTotals();
}
