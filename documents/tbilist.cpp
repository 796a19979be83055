/*
 * Shows the bills or vouchers of one document type as a filtered list, with their sums and notices
 * of documents that have no accounting entry. The filter widgets write into m_list.filter, and
 * DoSQL then reruns the query and refreshes the columns, the sums and the current row's details,
 * in that order. FormShow prepares the filters from scratch, unless showAccountBills has just set
 * them for one account. The document type comes from the shared DataModule1->DocType on every run,
 * so code that opens other windows puts it back before the list is queried again. The functions at
 * the end let other windows open the list for an account or print the documents it holds.
 */
#include "tbilist.h"

#include "documents/billprint.h"
#include "documents/tbillform.h"

#include "admin/menuwindows.h"
#include "core/docrights.h"
#include "core/fixedaccounts.h"
#include "core/formhelpers.h"
#include "core/formlockrules.h"
#include "core/formlists.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

// The list window in use, or nullptr. The constructor and FormShow set it; closing or destroying a
// window clears it only when it still points to that same window.
Tbilist *bilist = nullptr;

namespace {

using Documents::BillList;
using Documents::BillListFilter;

// Turns a UTF-8 literal into a QString; the Arabic captions need this, and field names and SQL
// take the same route.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// The widest a column of the list grows to show its rows' texts (the account's name).
constexpr int ListTextsWidest = 200;

// Writes an account number in full, without decimals. Qt's default format keeps six significant
// digits, so 1234567 would come out as 1.23457e+06 and could not be looked up again.
QString accountText(double account)
{
    return QString::number(account, 'f', 0);
}

} // namespace

// The order matters: connectHandlers dereferences the widgets that buildControls makes, and
// MyOnFormCreate gets the window once both are done.
Tbilist::Tbilist(QWidget *parent)
    : Documents::DocumentListWindow("bilist", "فهرس الفواتير", Core::FormList::Bills, parent)
{
    bilist = this;
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

Tbilist::~Tbilist()
{
    // A newer window may already have taken the pointer, and then it must keep it.
    if (bilist == this)
        bilist = nullptr;
}

// ---------------------------------------------------------------- controls

void Tbilist::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;

    auto *accounts = new QGroupBox(s("الحسابات"), this);
    auto *accountsGrid = new QGridLayout(accounts);
    ComboBox10 = named(new QComboBox(accounts), "ComboBox10");
    // The order of these items is a contract with EdAcNumExit, which switches on the index: 0
    // every account, 1 one account, 2 the accounts under one, 3 a range, 4 a salesman's accounts,
    // and 5, its default case, the second account.
    for (const char *item : {"كل الحسابات", "تحديد حساب", "حسابات تتبع حساب",
                             "حسابات من رقم إلى رقم", "تحديد حسابات مندوب مبيعات",
                             "الصندوق تحديد حساب"})
        ComboBox10->addItem(s(item));
    EdAcNum = named(new QLineEdit(accounts), "EdAcNum");
    Edit1 = named(new QLineEdit(accounts), "Edit1");
    Edit7 = named(new QLineEdit(accounts), "Edit7");
    // Edit1 only displays the name of the account found, so it can be neither typed into nor
    // reached with Tab.
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    // Each filter box takes two lines, so that the list keeps its rows with the notices shown.
    accountsGrid->addWidget(ComboBox10, 0, 0);
    accountsGrid->addWidget(EdAcNum, 0, 1);
    accountsGrid->addWidget(Edit7, 0, 2);
    accountsGrid->addWidget(Edit1, 1, 0, 1, 3);
    boxes->addWidget(accounts, 2);

    boxes->addWidget(buildDatesBox(), 1);

    auto *numbers = new QGroupBox(s("الرقم "), this);
    auto *numbersGrid = new QGridLayout(numbers);
    // Radio buttons exclude each other within one parent, so each "all / specific" pair needs its
    // own group box.
    RbNumAll = named(new QRadioButton(s("الكل"), numbers), "RbNumAll");
    RbNumSp = named(new QRadioButton(s("تحديد"), numbers), "RbNumSp");
    RbNumAll->setChecked(true);
    EdFrom = named(new QLineEdit(numbers), "EdFrom");
    EdTo = named(new QLineEdit(numbers), "EdTo");
    numbersGrid->addWidget(RbNumAll, 0, 0, 1, 2);
    numbersGrid->addWidget(RbNumSp, 0, 2, 1, 2);
    numbersGrid->addWidget(new QLabel(s("من"), numbers), 1, 0);
    numbersGrid->addWidget(EdFrom, 1, 1);
    numbersGrid->addWidget(new QLabel(s("إلى"), numbers), 1, 2);
    numbersGrid->addWidget(EdTo, 1, 3);
    boxes->addWidget(numbers, 1);

    auto *names = new QGroupBox(s("البحث باسم الحساب"), this);
    auto *namesGrid = new QGridLayout(names);
    RadioButton1 = named(new QRadioButton(s("الكل"), names), "RadioButton1");
    RadioButton2 = named(new QRadioButton(s("تحديد"), names), "RadioButton2");
    RadioButton1->setChecked(true);
    Edit4 = named(new QLineEdit(names), "Edit4");
    namesGrid->addWidget(RadioButton1, 0, 0);
    namesGrid->addWidget(RadioButton2, 0, 1);
    namesGrid->addWidget(Edit4, 1, 0, 1, 2);
    boxes->addWidget(names, 1);

    auto *amounts = new QGroupBox(s("المبلغ"), this);
    auto *amountsGrid = new QGridLayout(amounts);
    RadioButton3 = named(new QRadioButton(s("الكل"), amounts), "RadioButton3");
    RadioButton4 = named(new QRadioButton(s("تحديد"), amounts), "RadioButton4");
    RadioButton3->setChecked(true);
    Edit2 = named(new QLineEdit(amounts), "Edit2");
    Edit3 = named(new QLineEdit(amounts), "Edit3");
    amountsGrid->addWidget(RadioButton3, 0, 0, 1, 2);
    amountsGrid->addWidget(RadioButton4, 0, 2, 1, 2);
    amountsGrid->addWidget(new QLabel(s("من"), amounts), 1, 0);
    amountsGrid->addWidget(Edit2, 1, 1);
    amountsGrid->addWidget(new QLabel(s("إلى"), amounts), 1, 2);
    amountsGrid->addWidget(Edit3, 1, 3);
    boxes->addWidget(amounts, 1);
    layout->addLayout(boxes);

    auto *combos = new QGridLayout;
    // Made in the order they are laid out, which Tab follows.
    CBSelCur = named(new QComboBox(this), "CBSelCur");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    ComboBox4 = named(new QComboBox(this), "ComboBox4");
    ComboBox5 = named(new QComboBox(this), "ComboBox5");
    ComboBox6 = named(new QComboBox(this), "ComboBox6");
    ComboBox9 = named(new QComboBox(this), "ComboBox9");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox7 = named(new QComboBox(this), "ComboBox7");
    // In these four boxes the item index is cast straight to the filter's enum in comboChanged, so
    // items may not be reordered or inserted without changing the enum too.
    for (const char *item : {"طريقة الدفع - الكل", "الدفع النقدي فقط", "الدفع الآجل فقط"})
        ComboBox4->addItem(s(item));
    for (const char *item : {"الكل (ارسالية او بدون)", "بناء على إرسالية فقط",
                             "بدون إرسالية فقط"})
        ComboBox5->addItem(s(item));
    for (const char *item : {"الكل (الضريبية والمعفاة)", "الضريبية فقط", "المعفاة فقط"})
        ComboBox6->addItem(s(item));
    for (const char *item : {"الكل الملغاة وغير الملغاة", "غير الملغاة فقط", "الملغاة فقط"})
        ComboBox9->addItem(s(item));
    const QList<QComboBox *> comboList = {CBSelCur, ComboBox1, ComboBox3, ComboBox4, ComboBox5,
                                          ComboBox6, ComboBox9, ComboBox2, ComboBox7};
    int place = 0;
    // Five boxes to a row: the eighth, ComboBox2, has place 7 and lands in row 7 / 5 = 1, column 7
    // % 5 = 2.
    for (QComboBox *box : comboList) {
        // The width follows a fixed 12 characters instead of the longest item, so a long user or
        // project name can't widen the window.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
        combos->addWidget(box, place / 5, place % 5);
        ++place;
    }
    layout->addLayout(combos);

    wwDBGrid1 = named(new Platform::DataGrid(this), "wwDBGrid1");
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    // The notes, last, take the width the other columns leave.
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The rows need no numbers of their own: their room goes to the columns.
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setDataset(&m_list.rows());
    wwDBGrid1->setReadOnly(true);
    // The tests go from strongest to weakest: a selected cell keeps its selection colours, a
    // cancelled document is grey even when it is on the cash account, and only then do cash
    // account rows turn blue. The test for 0 keeps rows without an account from matching when no
    // cash account is set.
    wwDBGrid1->setCellStyler([this](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (cell.selected)
            return;
        if (cell.value(s("Deleted")).toBool()) {
            style.background = QColor(228, 228, 228);
            style.font.setPointSize(9);
        } else if (m_cashAccount != 0 && cell.value(s("Bl_acno")).toDouble() == m_cashAccount) {
            style.background = Qt::blue;
            style.foreground = Qt::white;
            style.font.setBold(true);
            style.font.setPointSize(9);
        }
    });
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    // The product number search has its own grid and box, hidden until BSerNoClick swaps them with
    // the main list.
    wwDBGrid4 = named(new Platform::DataGrid(this), "wwDBGrid4");
    wwDBGrid4->setDataset(&m_serials);
    wwDBGrid4->setReadOnly(true);
    wwDBGrid4->setVisible(false);
    Edit5 = named(new QLineEdit(this), "Edit5");
    Edit5->setVisible(false);
    layout->addWidget(Edit5);
    layout->addWidget(wwDBGrid4, 1);

    auto *missing = new QHBoxLayout;
    GroupBox8 = named(new QGroupBox(s("فواتير ليس لها قيود محاسبية"), this), "GroupBox8");
    wwDBGrid2 = named(new Platform::DataGrid(GroupBox8), "wwDBGrid2");
    wwDBGrid2->setDataset(&m_missing);
    (new QVBoxLayout(GroupBox8))->addWidget(wwDBGrid2);
    GroupBox13 = named(new QGroupBox(s("سندات نقدية ليس لها قيود محاسبية"), this), "GroupBox13");
    wwDBGrid3 = named(new Platform::DataGrid(GroupBox13), "wwDBGrid3");
    wwDBGrid3->setDataset(&m_missingCash);
    (new QVBoxLayout(GroupBox13))->addWidget(wwDBGrid3);
    for (Platform::DataGrid *grid : {wwDBGrid2, wwDBGrid3}) {
        grid->setReadOnly(true);
        // Its columns whole as far as the screen lets the window be wide.
        grid->setKeepsColumnsWholeUpToScreen(true);
        // A notice beside the sums: its titles and a row, scrolling; the list keeps its rows.
        grid->setLeastVisibleRows(1);
        // The header's height can change with its titles, so the greatest height is taken again
        // from the minimum size each time. This keeps a notice at its least height instead of
        // growing into the list's room.
        connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, grid, [grid] {
            grid->setMaximumHeight(grid->minimumSizeHint().height());
        });
    }
    // Both notices stay hidden until applyLayout finds documents to put in them.
    GroupBox8->setVisible(false);
    GroupBox13->setVisible(false);
    missing->addWidget(GroupBox8);
    missing->addWidget(GroupBox13);

    // Kept in a member because applyLayout moves the captions within this grid whenever the
    // currency or document type changes.
    auto *sums = m_sums = new QGridLayout;
    DBEdit1 = named(new QLineEdit(this), "DBEdit1");
    DBEdit2 = named(new QLineEdit(this), "DBEdit2");
    DBEdit3 = named(new QLineEdit(this), "DBEdit3");
    DBEdit4 = named(new QLineEdit(this), "DBEdit4");
    DBEdit5 = named(new QLineEdit(this), "DBEdit5");
    DBEdit6 = named(new QLineEdit(this), "DBEdit6");
    DBEdit7 = named(new QLineEdit(this), "DBEdit7");
    DBEdit8 = named(new QLineEdit(this), "DBEdit8");
    DBEdit9 = named(new QLineEdit(this), "DBEdit9");
    GroupBox19 = named(new QGroupBox(s("مجموع أرباح الفواتير"), this), "GroupBox19");
    DBEdit10 = named(new QLineEdit(GroupBox19), "DBEdit10");
    (new QHBoxLayout(GroupBox19))->addWidget(DBEdit10);
    // The sums are results written by sumsChanged, so they are read-only and skipped by Tab.
    for (QLineEdit *sum : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8,
                           DBEdit9, DBEdit10}) {
        sum->setReadOnly(true);
        sum->setFocusPolicy(Qt::NoFocus);
        sum->setMinimumWidth(80);
    }
    Label1 = named(new QLabel(s("مجموع قبل ض.م"), this), "Label1");
    Label5 = named(new QLabel(s("مجموع ض.م"), this), "Label5");
    // Boxes stand in row 1 and captions in row 0. The net, VAT and grand total each have two
    // neighbouring boxes, one per currency, of which applyLayout shows one; the spans of two
    // columns here last only until it places the captions.
    sums->addWidget(new QLabel(s("العدد"), this), 0, 0);
    sums->addWidget(DBEdit1, 1, 0);
    sums->addWidget(Label1, 0, 1, 1, 2);
    sums->addWidget(DBEdit2, 1, 1);
    sums->addWidget(DBEdit5, 1, 2);
    sums->addWidget(Label5, 0, 3, 1, 2);
    sums->addWidget(DBEdit3, 1, 3);
    sums->addWidget(DBEdit6, 1, 4);
    m_totalCaption = new QLabel(s("مجموع الكلي"), this);
    sums->addWidget(m_totalCaption, 0, 5, 1, 2);
    sums->addWidget(DBEdit4, 1, 5);
    sums->addWidget(DBEdit7, 1, 6);
    sums->addWidget(DBEdit8, 1, 7);
    sums->addWidget(DBEdit9, 1, 8);
    sums->addWidget(GroupBox19, 0, 9, 2, 1);
    // The empty row 2 takes any spare height, so the boxes stay directly under their captions when
    // a notice beside them is taller.
    sums->setRowStretch(2, 1);
    // The notices of documents without entries stand beside the sums, not over the list's rows.
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(sums);
    bottom->addLayout(missing, 1);
    layout->addLayout(bottom);

    BPrint = addButton("BPrint", "طباعة ");
    Button1 = addButton("Button1", "تحويل أصل إلى صورة");
    Button2 = addButton("Button2", "طباعة القائمة المحددة");
    BLock = addButton("BLock", "إقفال", "إقفال وعدم السماح بالإلغاء أو التعديل");
    BSerNo = addButton("BSerNo", "البحث عن رقم المنتج");
    SpeedButton1 = addButton("SpeedButton1", "إكسل", "تصدير البيانات إلى إكسل");
    BClose = addButton("BClose", "Esc");
    layout->addLayout(buttonLines({BPrint, Button1, Button2, BLock, BSerNo, SpeedButton1, BClose},
                                  1200));

    // Account and document numbers are whole, amounts may have decimals, and the name box Edit4 is
    // left free for any text.
    for (QLineEdit *number : {EdAcNum, Edit7, EdFrom, EdTo})
        Core::setNumberInput(number, Core::NumberInput::Whole);
    for (QLineEdit *number : {Edit2, Edit3})
        Core::setNumberInput(number, Core::NumberInput::Decimal);
    for (QLineEdit *box : {EdAcNum, Edit7, EdFrom, EdTo, Edit2, Edit3, Edit4})
        box->setMinimumWidth(70);
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1280, 740);
}

void Tbilist::connectHandlers()
{
    // The signals used for the filters, activated, clicked and textEdited, answer the user and not
    // setCurrentIndex, setChecked or setText. The code can therefore set several widgets without a
    // query for each one, but must call the handler or DoSQL itself when it wants the effect.
    connect(ComboBox10, &QComboBox::activated, this, [this] { run([this] { ComboBox10Change(); }); });
    connect(RbDateAll, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(false); }); });
    connect(RbDateSp, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(true); }); });
    connect(RbNumAll, &QRadioButton::clicked, this, [this] { run([this] { numberChosen(false); }); });
    connect(RbNumSp, &QRadioButton::clicked, this, [this] { run([this] { numberChosen(true); }); });
    connect(RadioButton1, &QRadioButton::clicked, this,
            [this] { run([this] { nameChosen(false); }); });
    connect(RadioButton2, &QRadioButton::clicked, this,
            [this] { run([this] { nameChosen(true); }); });
    connect(RadioButton3, &QRadioButton::clicked, this,
            [this] { run([this] { amountChosen(false); }); });
    connect(RadioButton4, &QRadioButton::clicked, this,
            [this] { run([this] { amountChosen(true); }); });
    // The list is queried again at every typed character; DoSQL reads the name from the box
    // itself.
    connect(Edit4, &QLineEdit::textEdited, this, [this] { run([this] { DoSQL(); }); });
    for (QComboBox *box : {CBSelCur, ComboBox1, ComboBox2, ComboBox7, ComboBox3, ComboBox4,
                           ComboBox5, ComboBox6, ComboBox9})
        connect(box, &QComboBox::activated, this, [this] { run([this] { comboChanged(); }); });
    connect(Edit5, &QLineEdit::textEdited, this, [this] {
        run([this] { m_list.openSerialSearch(m_serials, Edit5->text()); });
    });
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { BPrintClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { run([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { run([this] { Button2Click(); }); });
    connect(BLock, &QPushButton::clicked, this, [this] { run([this] { BLockClick(); }); });
    connect(BSerNo, &QPushButton::clicked, this, [this] { run([this] { BSerNoClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { run([this] { exportList(); }); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { run([this] { openRow(); }); });
    connect(wwDBGrid4, &QAbstractItemView::doubleClicked, this, [this] {
        run([this] {
            // The serial row's own document.
            if (!m_serials.isActive() || m_serials.isEmpty())
                return;
            // The product row only gives the document's serial. The document is then looked up in
            // the main list and opened from there, so one that the current filters leave out does
            // not open.
            DataModule1->OpenBillSerNo = m_serials.field(s("Bl_SerNo")).asLongLong();
            if (m_list.rows().locate(s("Bl_SerNo"), DataModule1->OpenBillSerNo))
                openRow();
        });
    });
    for (Platform::DataGrid *grid : {wwDBGrid2, wwDBGrid3})
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid] { run([this, grid] { openMissingRow(grid); }); });
    // Both signals are needed: one tells of a move to another row, the other of reloaded rows,
    // where the row under the cursor may be a different document.
    connect(&m_list.rows(), &Platform::Dataset::currentRowChanged, this, [this] { rowChanged(); });
    connect(&m_list.rows(), &Platform::Dataset::rowsReset, this, [this] { rowChanged(); });
    wwDBGrid1->setSortHandler([](Platform::DataGrid &grid, const QString &fieldName) {
        Platform::DataGrid::sortByField(grid, fieldName);
    });
}

bool Tbilist::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the event. Grid keys, leaving a box, typing into the choice boxes
    // and double clicks on the account boxes are handled here; whatever isn't swallowed goes on to
    // the base class.
    const QEvent::Type type = event->type();
    if ((watched == wwDBGrid1 || watched == wwDBGrid2 || watched == wwDBGrid3
         || watched == wwDBGrid4)
        && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // In the main list gridKey decides first, and a key it declines still reaches the grid for
        // normal movement.
        if (watched == wwDBGrid1 && gridKey(key))
            return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && watched != wwDBGrid1) {
            // Enter re-emits the double click, so the handler in connectHandlers serves both the
            // keyboard and the mouse.
            if (watched == wwDBGrid4)
                Q_EMIT wwDBGrid4->doubleClicked(wwDBGrid4->currentIndex());
            else
                run([this, watched] { openMissingRow(static_cast<Platform::DataGrid *>(watched)); });
            return true;
        }
    } else if (type == QEvent::FocusOut) {
        // Filters made of two boxes are applied on leaving the second one. Leaving EdFrom or Edit2
        // does nothing, so a half-entered range does not start a query.
        if (watched == EdAcNum)
            run([this] { EdAcNumExit(); });
        else if (watched == Edit7)
            run([this] { Edit7Exit(); });
        else if (watched == wwDBDateTimePicker2)
            run([this] { toDateLeft(); });
        else if (watched == EdTo)
            run([this] { EdToExit(); });
        else if (watched == Edit3)
            run([this] { Edit3Exit(); });
    } else if (isTypingIntoBox(watched, event)) {
        // The boxes are chosen from their lists; typed characters do nothing.
        return true;
    } else if (type == QEvent::MouseButtonDblClick && (watched == EdAcNum || watched == Edit7)) {
        // The picker is told the box by its object name, so the names given in buildControls have
        // to stay as they are.
        Core::PickAccountIntoEdit(*this, watched->objectName());
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and closing

void Tbilist::FormShow()
{
    bilist = this;
    TDataModule1 &dm = *DataModule1;
    showCounter(true);
    // Read before the list is filled, because the cell styler compares every row with it.
    m_cashAccount = Core::FixedAccount(1);
    BSerNo->setVisible(dm.ShowSerNo);
    // Must come before resetFilters: refilling clears the boxes, and resetFilters then puts them
    // on their first entry.
    fillBoxes();
    // The filters are kept only when showAccountBills has prepared them and the tag is still 2. In
    // every other case they start afresh, with the account preset if the opener passed one in the
    // Account property, as findDocuments does.
    if (!m_prepared || tag() != 2) {
        const QVariant account = property("Account");
        m_presetAccount = tag() == 2 && account.isValid() ? account.toDouble() : 0;
        resetFilters();
        if (m_presetAccount != 0) {
            // resetFilters chooses the one-account mode but leaves the boxes' text to its caller.
            // The name comes from the opener, so no lookup is needed here.
            EdAcNum->setText(accountText(m_presetAccount));
            Edit1->setText(property("AccountName").toString());
        }
    }
    // The preparation counts for one showing; the next one resets the filters.
    m_prepared = false;
    publishList();
    DoSQL();
}

void Tbilist::fillBoxes()
{
    TDataModule1 &dm = *DataModule1;
    // comboChanged returns at once while this is set, so half-filled boxes can't be read into the
    // filter.
    m_filling = true;
    // Clears a box and fills it with a first entry meaning "all", which carries no data, followed
    // by the query's rows with the code as item data and the name as text.
    auto fill = [](QComboBox *box, const QString &first, Platform::Connection &db,
                   const QString &sql) {
        box->clear();
        box->addItem(first);
        Platform::Statement rows(db, sql);
        while (rows.next())
            box->addItem(rows.value(1).toString(), rows.value(0));
    };
    // Two fixed entries come before the currencies, so the first currency has index 2;
    // comboChanged counts on that.
    CBSelCur->clear();
    CBSelCur->addItem(s("الكل بالعملة المحلية"));
    CBSelCur->addItem(s("العملة الأجنبية فقط"));
    {
        Platform::Statement rows(dm.connection(),
                                 s("SELECT Cur_Code, Cur_Desc FROM CurTypes ORDER BY Cur_Code"));
        while (rows.next())
            CBSelCur->addItem(rows.value(1).toString(), rows.value(0));
    }
    // The users are read through Dm1F's connection. Without it the box stays unfilled, and
    // comboChanged takes a box with no selection as "all".
    if (Dm1F)
        fill(ComboBox1, s("كل المستخدمين"), Dm1F->ADOGroupsUsers,
             s("SELECT Code, Name FROM Users ORDER BY Code"));
    fill(ComboBox3, s("كل المشاريع"), dm.connection(),
         s("SELECT Num, Name FROM Projects ORDER BY Num"));
    // Waiters and halls are loaded only for work type 3. For other types the boxes keep just their
    // "all" entry and are disabled, so they can't narrow the list.
    const bool restaurant = dm.WorkType == 3;
    ComboBox2->clear();
    ComboBox2->addItem(s("كل الجرسونات"));
    ComboBox7->clear();
    ComboBox7->addItem(s("كل الصالات"));
    if (restaurant) {
        fill(ComboBox2, s("كل الجرسونات"), dm.connection(), s("SELECT Num, Name FROM Nadel"));
        fill(ComboBox7, s("كل الصالات"), dm.connection(), s("SELECT Num, Name FROM Hales"));
    }
    ComboBox2->setEnabled(restaurant);
    ComboBox7->setEnabled(restaurant);
    m_filling = false;
}

void Tbilist::resetFilters()
{
    TDataModule1 &dm = *DataModule1;
    // The new filter starts from its defaults and replaces the old one as a whole at the end, so
    // nothing of an earlier search survives. The widgets are set to match it along the way. No
    // query runs here; the callers do that.
    BillListFilter filter;
    filter.type = dm.DocType;
    if (m_presetAccount != 0) {
        filter.accounts = BillListFilter::Accounts::One;
        filter.account = m_presetAccount;
        // Index 1 is the one-account mode, matching Accounts::One above.
        ComboBox10->setCurrentIndex(1);
        EdAcNum->setEnabled(true);
    } else {
        ComboBox10->setCurrentIndex(0);
        EdAcNum->clear();
        Edit1->clear();
        EdAcNum->setEnabled(false);
    }
    Edit7->clear();
    Edit7->setEnabled(false);
    for (QComboBox *box : {CBSelCur, ComboBox1, ComboBox2, ComboBox7, ComboBox3, ComboBox4,
                           ComboBox5, ComboBox6, ComboBox9})
        box->setCurrentIndex(0);
    // The list always starts limited to a period, so the dates are put into both the pickers and
    // the filter.
    const Core::Period period = Core::DocumentListPeriod(dm);
    wwDBDateTimePicker1->setDateValue(period.start);
    wwDBDateTimePicker2->setDateValue(period.end);
    RbDateSp->setChecked(true);
    filter.byDate = true;
    filter.from = period.start;
    filter.to = period.end;
    RbNumAll->setChecked(true);
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    // These boxes open up only when their "specific" button is chosen. Clearing Edit4 matters
    // most, since DoSQL searches by its text even when the "all" button is checked.
    for (QLineEdit *edit : {EdFrom, EdTo, Edit2, Edit3, Edit4}) {
        edit->clear();
        edit->setEnabled(false);
    }
    m_list.filter = filter;
    // From a document window the list keeps the table's stored order.
    m_list.storedOrder = tag() == 2;
}

void Tbilist::showAccountBills(double account, const QDate &from, const QDate &to, bool allDates)
{
    // Prepares the list for one account, also when the window isn't shown yet. The type is taken
    // from DataModule1->DocType in resetFilters, so the caller must have set that first.
    setTag(2);
    setProperty("Tag", 2);
    // Must be set before resetFilters, which reads it to choose between one account and all.
    m_presetAccount = account;
    resetFilters();
    EdAcNum->setText(accountText(account));
    // The dates go in after resetFilters, which would otherwise overwrite them with the default
    // period.
    m_list.filter.byDate = !allDates;
    m_list.filter.from = from;
    m_list.filter.to = to;
    RbDateAll->setChecked(allDates);
    RbDateSp->setChecked(!allDates);
    if (!allDates) {
        wwDBDateTimePicker1->setDateValue(from);
        wwDBDateTimePicker2->setDateValue(to);
    }
    // Tells the next FormShow to leave these filters alone.
    m_prepared = true;
    // Only the rows are loaded; the columns and sums follow when the window is shown. Registering
    // the rows lets printListedBills find them through FormLists without the window being visible.
    m_list.refresh();
    Core::FormLists::setList(Core::FormList::Bills, &m_list.rows());
}

void Tbilist::windowClosed()
{
    // As in the destructor, a pointer that now belongs to another window is left alone.
    if (bilist == this)
        bilist = nullptr;
}

// ---------------------------------------------------------------- the list

void Tbilist::DoSQL()
{
    // Every filter change ends here. The rows are refreshed first because applyLayout measures its
    // columns on them and sumsChanged shows the sums that belong to them.
    TDataModule1 &dm = *DataModule1;
    BillListFilter &filter = m_list.filter;
    // Taken anew on each run, so whoever changes the shared DocType in between changes what this
    // list shows.
    filter.type = dm.DocType;
    // Text in the box counts even with "all" checked, which is why nameChosen clears it when the
    // search is dropped.
    filter.name = RadioButton2->isChecked() || !Edit4->text().isEmpty() ? Edit4->text()
                                                                         : QString();
    m_list.refresh();
    applyLayout();
    sumsChanged();
    // During a name search the focus stays where it is, so the user can go on typing between
    // queries.
    if (filter.name.isEmpty())
        focusGridAfterRerun();
    rowChanged();
}

void Tbilist::applyLayout()
{
    TDataModule1 &dm = *DataModule1;
    const int type = m_list.filter.type;
    // Only "all in local currency" shows local amounts. "Foreign only" and a single chosen
    // currency both show the document currency's columns.
    const bool local = CBSelCur->currentIndex() <= 0;
    const Documents::BillListLayout layout =
        BillList::layoutFor(type, local, dm.WorkType == 3, dm.ShowProject);
    QStringList fields;
    for (const Documents::BillListColumn &column : layout.columns)
        fields.append(column.field);
    wwDBGrid1->setColumns(fields);
    for (const Documents::BillListColumn &column : layout.columns)
        wwDBGrid1->setColumnTitle(column.field, column.title);
    GroupBox19->setVisible(layout.profit);
    if (!layout.netLabel.isEmpty())
        Label1->setText(layout.netLabel);
    if (!layout.vatLabel.isEmpty())
        Label5->setText(layout.vatLabel);
    Label1->setVisible(!layout.netLabel.isEmpty());
    Label5->setVisible(!layout.vatLabel.isEmpty());
    // Vouchers use the pairs of boxes the other way round. With local currency chosen, a bill
    // shows its grand total in DBEdit4, filled from pay2, while a voucher shows it in DBEdit7,
    // filled from pay. DBEdit8 and DBEdit9 serve only the vouchers' cheque sums.
    if (layout.voucherLike) {
        // Vouchers: the plain columns hold the local amounts.
        DBEdit8->setVisible(local && layout.chequeSums);
        DBEdit6->setVisible(local && layout.chequeSums);
        DBEdit7->setVisible(local);
        DBEdit9->setVisible(!local && layout.chequeSums);
        DBEdit3->setVisible(!local && layout.chequeSums);
        DBEdit4->setVisible(!local);
        for (QLineEdit *hidden : {DBEdit2, DBEdit5})
            hidden->setVisible(false);
        // Only the wording of entry 2 changes; its index, which comboChanged puts into the filter,
        // stays the same. The other branch restores the text, since the same window can show
        // another type later.
        ComboBox4->setItemText(2, s("الشيكات فقط"));
    } else {
        for (QLineEdit *edit : {DBEdit2, DBEdit3, DBEdit4})
            edit->setVisible(local);
        for (QLineEdit *edit : {DBEdit5, DBEdit6, DBEdit7})
            edit->setVisible(!local);
        DBEdit8->setVisible(false);
        DBEdit9->setVisible(false);
        ComboBox4->setItemText(2, s("الدفع الآجل فقط"));
    }

    // Each caption over the one of its sum's two boxes (one per currency) that is shown; the
    // vouchers' cheque sums are the last two boxes.
    const struct { QLabel *caption; QLineEdit *one; QLineEdit *other; } captions[] = {
        {Label1, layout.voucherLike ? DBEdit8 : DBEdit2, layout.voucherLike ? DBEdit9 : DBEdit5},
        {Label5, DBEdit3, DBEdit6},
        {m_totalCaption, DBEdit4, DBEdit7}};
    // isVisibleTo is used because this may run before the window is on screen, when isVisible
    // would be false for every box. For a bill in local currency DBEdit2 is shown, so Label1 goes
    // to column 1; in the document currency it is DBEdit5, and Label1 goes to column 2.
    for (const auto &sum : captions) {
        QLineEdit *shown = sum.one->isVisibleTo(this) ? sum.one : sum.other;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_sums->getItemPosition(m_sums->indexOf(shown), &row, &column, &rowSpan, &columnSpan);
        // The caption is taken out before it is added again, so that it leaves its old cell and
        // span behind.
        m_sums->removeWidget(sum.caption);
        m_sums->addWidget(sum.caption, 0, column);
    }

    // The boxes of documents without entry, whatever the filters.
    GroupBox8->setVisible(false);
    // Both notices are hidden first, so one left from another document type can't remain when its
    // branch is not taken.
    GroupBox13->setVisible(false);
    if (!layout.voucherLike) {
        m_list.openMissingEntries(m_missing, false);
        if (!m_missing.isEmpty()) {
            // Pairs of field and title kept together; the columns must be set from the fields
            // first, and the titles are then given to them by field name.
            const char *const columns[][2] = {
                {"Bl_num", "الرقم"}, {"Bl_date", "التاريخ"}, {"Bl_rcrd", "قيد محاسبي"},
                {"Bl_acno", "رقم الحساب"}, {"Bl_name", "اسم الحساب"},
                {"Bl_ntotal2", "مبلغ قبل ض.م"}, {"Bl_vatam2", "مبلغ ض.م"},
                {"Bl_pay2", "الاجمالي"}, {"Cur_Short", "العملة"}, {"Bl_Month", "شهر ض.م"},
                {"Bl_Year", "سنة"}};
            QStringList missingFields;
            for (const auto &column : columns)
                missingFields.append(s(column[0]));
            wwDBGrid2->setColumns(missingFields);
            for (const auto &column : columns)
                wwDBGrid2->setColumnTitle(s(column[0]), s(column[1]));
            GroupBox8->setVisible(true);
        }
    } else if (!(type >= 65 && type <= 68)) {
        // The flag true asks for the cash vouchers' missing entries, false for the bills'. Voucher
        // types 65 to 68 skip this check and show neither notice.
        m_list.openMissingEntries(m_missingCash, true);
        if (!m_missingCash.isEmpty()) {
            wwDBGrid3->setColumns({s("Bl_num"), s("Bl_date"), s("Bl_rcrd"), s("Bl_acno"),
                                   s("Bl_name"), s("Bl_vatam")});
            const char *const titles[] = {"الرقم", "التاريخ", "قيد النقدي", "رقم الحساب",
                                          "اسم الحساب", "نقدا ع.م"};
            // The titles are matched to the fields by position, so this field list, the titles and
            // the columns above must be kept in step. Bl_vatam is titled as the cash amount here.
            int i = 0;
            for (const char *field : {"Bl_num", "Bl_date", "Bl_rcrd", "Bl_acno", "Bl_name",
                                      "Bl_vatam"})
                wwDBGrid3->setColumnTitle(s(field), s(titles[i++]));
            GroupBox13->setVisible(true);
        }
    }
    // Each column as wide as its rows' texts and its title, so that every column shows on a
    // 1280-pixel screen; the notes, last, take the room left, down to their title. When that
    // is not enough, a title wider than its figures takes two lines, unless a box of documents
    // without entry takes that line's height under the list. The account's name takes up to
    // 200 pixels; a longer name or note shows whole as its cell's tooltip.
    const bool noticeShown = GroupBox8->isVisibleTo(this) || GroupBox13->isVisibleTo(this);
    // A box of documents without entry holds more columns than the room beside the sums: the
    // window then keeps the screen's width, over which the box scrolls sideways.
    if (const QScreen *place = screen(); noticeShown && place)
        setMinimumWidth(place->availableGeometry().width() - Platform::windowFrameWidth(*this));
    else
        setMinimumWidth(0);
    // Comes last, because the widths depend on the loaded rows, the chosen columns and titles, and
    // on whether a notice is shown.
    Platform::fitColumnsToRowsAndTitles(*wwDBGrid1, ListTextsWidest,
                                        noticeShown ? 0 : wwDBGrid1->columnsRoomOnScreen());
}

void Tbilist::sumsChanged()
{
    // Fills all the boxes, shown or not, so applyLayout only has to decide which are visible.
    // Values ending in 2 get the local currency format and the others the document currency's
    // format.
    const BillList::Sums &sums = m_list.sums();
    TDataModule1 &dm = *DataModule1;
    const QString local = dm.localAmountFormat();
    const QString document = dm.defaultCurrencyFormat();
    auto show = [](QLineEdit *edit, double value, const QString &format) {
        edit->setText(Platform::formatNumber(value, format));
    };
    DBEdit1->setText(QString::number(sums.count));
    show(DBEdit2, sums.net2, local);
    show(DBEdit3, sums.vat2, local);
    show(DBEdit4, sums.pay2, local);
    show(DBEdit5, sums.net, document);
    show(DBEdit6, sums.vat, document);
    show(DBEdit7, sums.pay, document);
    show(DBEdit8, sums.total, document);
    show(DBEdit9, sums.total2, local);
    show(DBEdit10, sums.profit, document);
}

// ---------------------------------------------------------------- filters

void Tbilist::ComboBox10Change()
{
    // A new choice drops the old account filter at once. Only "all accounts" queries immediately;
    // the other modes wait for an account, and EdAcNumExit finishes the job when the box is left.
    BillListFilter &filter = m_list.filter;
    filter.accounts = BillListFilter::Accounts::All;
    filter.account = 0;
    m_presetAccount = 0;
    Edit7->clear();
    Edit7->setEnabled(false);
    if (ComboBox10->currentIndex() == 0) {
        EdAcNum->clear();
        Edit1->clear();
        EdAcNum->setEnabled(false);
        DoSQL();
        return;
    }
    EdAcNum->setEnabled(true);
    EdAcNum->setFocus();
}

std::optional<QString> Tbilist::accountName(const QString &number) const
{
    // No value means either that the text is not a number or that no such account is registered;
    // callers treat both as an unknown account.
    bool ok = false;
    const double account = Platform::typedNumber(number, &ok);
    if (!ok)
        return std::nullopt;
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"), {{s("a"), account}});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

void Tbilist::EdAcNumExit()
{
    const int index = ComboBox10->currentIndex();
    // With all accounts listed, rowChanged writes the current row's account into this box. Without
    // this test, leaving the box would be handled as though that account had been entered as a
    // filter.
    if (index == 0 || !EdAcNum->isEnabled())
        return;
    if (EdAcNum->text().trimmed().isEmpty()) {
        // An empty box opens the picker. If nothing is picked, the choice falls back to all
        // accounts, and ComboBox10Change is called directly because setCurrentIndex does not raise
        // the activated signal.
        Core::PickAccountIntoEdit(*this, s("EdAcNum"));
        if (EdAcNum->text().trimmed().isEmpty()) {
            ComboBox10->setCurrentIndex(0);
            ComboBox10Change();
            return;
        }
    }
    const std::optional<QString> name = accountName(EdAcNum->text());
    if (!name) {
        Platform::messages().showMessage(s("خطأ : رقم الحساب غير مسجل نقر مزدوج للبحث"));
        // The user is sent back to the box and the filter keeps its state until the number is
        // valid.
        EdAcNum->setFocus();
        return;
    }
    Edit1->setText(*name);
    BillListFilter &filter = m_list.filter;
    filter.account = Platform::typedNumber(EdAcNum->text());
    switch (index) {
    case 1: filter.accounts = BillListFilter::Accounts::One; break;
    case 2: filter.accounts = BillListFilter::Accounts::MembersOf; break;
    case 3:
        // A range needs its end too. The mode isn't set and no query runs until Edit7Exit has
        // checked the second number.
        Edit7->setEnabled(true);
        Edit7->setFocus();
        return;
    case 4: filter.accounts = BillListFilter::Accounts::Salesman; break;
    default: filter.accounts = BillListFilter::Accounts::SecondAccount; break;
    }
    DoSQL();
}

void Tbilist::Edit7Exit()
{
    // Only the range mode uses this box, so leaving it in any other mode changes nothing.
    if (ComboBox10->currentIndex() != 3 || !Edit7->isEnabled())
        return;
    if (Edit7->text().trimmed().isEmpty()) {
        Core::PickAccountIntoEdit(*this, s("Edit7"));
        if (Edit7->text().trimmed().isEmpty()) {
            ComboBox10->setCurrentIndex(0);
            ComboBox10Change();
            return;
        }
    }
    const std::optional<QString> name = accountName(Edit7->text());
    if (!name) {
        Platform::messages().showMessage(s("خطأ : رقم الحساب غير مسجل نقر مزدوج للبحث"));
        Edit7->setFocus();
        return;
    }
    // From here on the name shown is that of the range's last account, replacing the first one's.
    Edit1->setText(*name);
    m_list.filter.accounts = BillListFilter::Accounts::Range;
    // Both ends are read again from the boxes, so the range matches what the user sees.
    m_list.filter.account = Platform::typedNumber(EdAcNum->text());
    m_list.filter.accountTo = Platform::typedNumber(Edit7->text());
    DoSQL();
}

void Tbilist::dateChosen(bool specific)
{
    wwDBDateTimePicker1->setEnabled(specific);
    wwDBDateTimePicker2->setEnabled(specific);
    // "All dates" takes effect at once. A specific period starts from the fiscal year's limits and
    // is only prepared here: no query runs until the user leaves the second date.
    if (!specific) {
        m_list.filter.byDate = false;
        DoSQL();
        return;
    }
    wwDBDateTimePicker1->setDateValue(DataModule1->FiscalBegin);
    wwDBDateTimePicker2->setDateValue(DataModule1->FiscalEnd);
    wwDBDateTimePicker1->setFocus();
}

void Tbilist::numberChosen(bool specific)
{
    EdFrom->setEnabled(specific);
    EdTo->setEnabled(specific);
    // Choosing a specific range only opens the boxes; the range is applied by EdToExit.
    if (specific) {
        EdFrom->setFocus();
        return;
    }
    clearNumberRange();
}

void Tbilist::EdToExit()
{
    // With "all" checked the box is not a filter, so leaving it must not start one.
    if (RbNumSp->isChecked())
        numberRangeLeft();
}

void Tbilist::nameChosen(bool specific)
{
    Edit4->setEnabled(specific);
    if (specific) {
        Edit4->setFocus();
        return;
    }
    // Emptying the box is what ends the search, since DoSQL goes by its text; unchecking the
    // button would not be enough.
    Edit4->clear();
    DoSQL();
}

void Tbilist::amountChosen(bool specific)
{
    Edit2->setEnabled(specific);
    Edit3->setEnabled(specific);
    if (specific) {
        Edit2->setFocus();
        return;
    }
    Edit2->clear();
    Edit3->clear();
    // The limits are optional values, and resetting them removes the condition, whereas a 0 would
    // be a real limit.
    m_list.filter.amountFrom.reset();
    m_list.filter.amountTo.reset();
    DoSQL();
}

void Tbilist::Edit3Exit()
{
    // Leaving the box while "all" is checked must not bring an amount filter back.
    if (!RadioButton4->isChecked())
        return;
    // One empty amount acts as "all".
    m_list.filter.amountFrom = numberOf(Edit2);
    m_list.filter.amountTo = numberOf(Edit3);
    DoSQL();
}

void Tbilist::comboChanged()
{
    if (m_filling)
        return;
    // One handler serves all nine boxes and reads every one of them again, so the filter always
    // matches what they show.
    BillListFilter &filter = m_list.filter;
    // Index 0, or -1 for no selection, means all in local currency, 1 means foreign only, and from
    // 2 on the item's data is the currency code.
    const int currency = CBSelCur->currentIndex();
    filter.currency = currency <= 0   ? BillListFilter::Currency::AllLocal
                      : currency == 1 ? BillListFilter::Currency::ForeignOnly
                                      : BillListFilter::Currency::One;
    filter.currencyCode = currency >= 2 ? CBSelCur->currentData().toInt() : 1;
    // Gives the item's code, or an invalid value for the first entry and for an empty box; each
    // caller turns the invalid value into "no condition".
    auto chosen = [](QComboBox *box) {
        return box->currentIndex() > 0 ? box->currentData() : QVariant();
    };
    const QVariant user = chosen(ComboBox1);
    filter.user = user.isValid() ? std::optional<QString>(user.toString()) : std::nullopt;
    const QVariant waiter = chosen(ComboBox2);
    filter.waiter = waiter.isValid() ? std::optional<double>(waiter.toDouble()) : std::nullopt;
    const QVariant hall = chosen(ComboBox7);
    filter.hall = hall.isValid() ? std::optional<int>(hall.toInt()) : std::nullopt;
    const QVariant project = chosen(ComboBox3);
    filter.project = project.isValid() ? std::optional<int>(project.toInt()) : std::nullopt;
    // The index becomes the enum value directly. qMax turns the -1 of a box without a selection
    // into 0, the "all" value.
    filter.payment = BillListFilter::Payment(qMax(0, ComboBox4->currentIndex()));
    filter.source = BillListFilter::Source(qMax(0, ComboBox5->currentIndex()));
    filter.vat = BillListFilter::Vat(qMax(0, ComboBox6->currentIndex()));
    filter.cancelled = BillListFilter::Cancelled(qMax(0, ComboBox9->currentIndex()));
    DoSQL();
}

bool Tbilist::gridKey(QKeyEvent *event)
{
    // True means the key is used up. The keys for opening and closing are tried first, so they
    // never end up as search text.
    if (openOrCloseKey(event))
        return true;
    const int key = event->key();
    if (key == Qt::Key_F2) {
        run([this] { openStatement(); });
        return true;
    }
    // Backspace drops the whole name search, not just its last letter. nameChosen is called
    // directly because setChecked does not raise clicked.
    if (key == Qt::Key_Backspace) {
        RadioButton1->setChecked(true);
        run([this] { nameChosen(false); });
        return true;
    }
    const QString typed = event->text();
    // Keys without printable text, such as the arrows, and Ctrl combinations are left to the grid.
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return false;
    // Typing in the list searches by name: "a" and then "b" leaves "ab" in Edit4. The query is
    // started by hand because setText does not raise textEdited.
    RadioButton2->setChecked(true);
    Edit4->setEnabled(true);
    Edit4->setText(Edit4->text() + typed);
    run([this] { DoSQL(); });
    // DoSQL leaves the focus alone while a name is set, so the grid takes it here and the next key
    // continues the search.
    wwDBGrid1->setFocus();
    return true;
}

void Tbilist::rowChanged()
{
    Platform::Dataset &rows = m_list.rows();
    // The row is read only when this holds, so a closed or empty list gives the unlocked caption
    // and empty account boxes.
    const bool row = rows.isActive() && !rows.isEmpty();
    BLock->setText(Core::LockButtonCaption(row && rows.field(s("Locked")).asBool()));
    // In the other modes the boxes hold the user's filter, which moving through the rows must not
    // overwrite.
    if (ComboBox10->currentIndex() != 0)
        return;
    // With every account listed the boxes name the current row's account, and stay empty for
    // a row without one (or no row), so that they never read as a filter.
    const double account = row ? rows.field(s("Bl_acno")).asFloat() : 0;
    // One lookup runs for each row change; a row with no positive account number skips it.
    const std::optional<QString> name =
        account > 0 ? accountName(accountText(account)) : std::nullopt;
    EdAcNum->setText(name ? accountText(account) : QString());
    Edit1->setText(name.value_or(QString()));
}

// ---------------------------------------------------------------- opening rows

void Tbilist::openMissingRow(Platform::DataGrid *grid)
{
    Platform::Dataset *missing = grid->dataset();
    if (!missing || !missing->isActive() || missing->isEmpty())
        return;
    // Set before the rights check and the opening, so that both work with the type this list
    // shows.
    DataModule1->DocType = m_list.filter.type;
    if (!Core::HasDocRights())
        return;
    // The document is opened from its row in the main list, so one that the filters exclude stays
    // closed.
    if (m_list.rows().locate(s("Bl_SerNo"), missing->field(s("Bl_SerNo")).value()))
        openRow();
}

void Tbilist::openStatement()
{
    Platform::Dataset &rows = m_list.rows();
    if (!rows.isActive() || rows.isEmpty())
        return;
    const double account = rows.field(s("Bl_acno")).asFloat();
    // The account is put in the shared CardNum as well as in the window's own Account property
    // before the statement opens.
    DataModule1->CardNum = account;
    Admin::openRegisteredWindow(s("TRAcLedger"), this, 0, QString(),
                                {{s("Account"), account}});
}

// ---------------------------------------------------------------- commands

void Tbilist::BPrintClick()
{
    // Without a title nothing is printed; the same goes for a document type that has no print
    // layout.
    const std::optional<QString> title = listTitle();
    if (!title)
        return;
    const QString layout = BillList::printLayout(m_list.filter.type);
    if (layout.isEmpty() || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = m_list.printReport(layout);
    setPeriodVariables(report);
    const int currency = CBSelCur->currentIndex();
    // The report's code isn't the box's index: all local gives 0, foreign only (index 1) gives 2,
    // and a single currency (index 2 and up) gives 1.
    report.setVariable(s("amntops"), currency <= 0 ? 0 : (currency == 1 ? 2 : 1));
    report.setVariable(s("title"), *title);
    // Only the one-account mode names an account on the report. With all accounts listed the boxes
    // hold the current row's account, which would be a false heading.
    const bool oneAccount = ComboBox10->currentIndex() == 1;
    report.setVariable(s("acnum"), oneAccount ? EdAcNum->text() : QString());
    report.setVariable(s("acdesc"), oneAccount ? Edit1->text() : QString());
    // The user's row is remembered and restored around the printing, which works on the list's own
    // rows.
    const Platform::Bookmark position = m_list.rows().bookmark();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
    m_list.rows().gotoBookmark(position);
}

void Tbilist::Button1Click()
{
    // The marking covers every listed document, not just the current row. The query is not rerun,
    // so the filters and layout stay as they are.
    m_list.markListedPrinted();
    sumsChanged();
}

void Tbilist::Button2Click()
{
    // The default answer is No, since a yes prints every document in the list.
    if (!Platform::messages().askYesNo(s("سيتم طباعة أصل / صورة لكل القائمة المحددة "),
                                       s("تأكيد الطباعة"), Platform::MessageService::Answer::No,
                                       Platform::MessageService::Icon::Warning))
        return;
    const int type = m_list.filter.type;
    QString window;
    // Types 1 to 4, 11 and 13 print through the bill window, 57 and 58 through the voucher window.
    // Any other type, 12 for example, leaves the name empty and prints nothing.
    if ((type >= 1 && type <= 4) || type == 11 || type == 13)
        window = s("Tbillform");
    else if (type == 57 || type == 58)
        window = s("TSndfrm");
    if (window.isEmpty())
        return;
    TDataModule1 &dm = *DataModule1;
    dm.DocType = type;
    // The voucher window prints the serials it is handed; the bill window reads the list.
    QVariantList serials;
    for (qint64 serial : m_list.listedSerials())
        serials.append(serial);
    Admin::openRegisteredWindow(window, this, 7, QString(), {{s("PrintSerials"), serials}});
    // Set again because the opened window may have changed it, and DoSQL below takes the list's
    // type from it.
    dm.DocType = type;
    // Taken before the rerun, so that the user gets back to the same row afterwards.
    const Platform::Bookmark position = m_list.rows().bookmark();
    DoSQL();
    m_list.rows().gotoBookmark(position);
}

void Tbilist::BSerNoClick()
{
    // The visibility of the search grid is the only record of the mode, so the same button enters
    // and leaves the search.
    const bool entering = !wwDBGrid4->isVisible();
    BSerNo->setText(entering ? s("خروج من البحث عن رقم المنتج") : s("البحث عن رقم المنتج"));
    wwDBGrid1->setVisible(!entering);
    wwDBGrid4->setVisible(entering);
    Edit5->setVisible(entering);
    if (entering) {
        // Starts with whatever text is left in the box from the last search, and before the
        // columns are chosen.
        m_list.openSerialSearch(m_serials, Edit5->text());
        wwDBGrid4->setColumns({s("Ord_Number"), s("CDesc"), s("Bl_num"), s("Bl_date"),
                               s("Bl_acno"), s("Bl_name"), s("Or_InvNum"), s("Or_desc"),
                               s("Bl_SerNo"), s("Or_SerNo"), s("Bl_type")});
        const char *const titles[][2] = {
            {"Ord_Number", "رقم المنتج"}, {"CDesc", "نوع المستند"}, {"Bl_num", "رقم المستند"},
            {"Bl_date", "التاريخ"}, {"Bl_acno", "رقم الحساب"}, {"Bl_name", "اسم الحساب"},
            {"Or_InvNum", "رقم الصنف"}, {"Or_desc", "اسم الصنف"}, {"Bl_SerNo", "م.المستند"},
            {"Or_SerNo", "م.الصنف"}, {"Bl_type", "رمز"}};
        for (const auto &title : titles)
            wwDBGrid4->setColumnTitle(s(title[0]), s(title[1]));
        Edit5->setFocus();
    } else {
        // Closing the rows also makes the grid's double click handler return early.
        m_serials.close();
        wwDBGrid1->setFocus();
    }
}

void Tbilist::exportList()
{
    // The export window is made at first use and kept for later exports.
    if (!ExportF)
        ExportF = new TExportF;
    // The bill window's caption when one is open, else the list's own.
    const QString caption = billform ? billform->windowTitle() : windowTitle();
    ExportF->setWindowTitle(s("تصدير ") + caption);
    // The same filter and order as the list, but read into a separate dataset, so exporting does
    // not move the list's current row.
    const BillList::Built built = BillList::rowsStatement(m_list.filter, m_list.storedOrder);
    Platform::Dataset rows(&DataModule1->connection());
    rows.setSql(built.sql);
    rows.params() = built.params;
    rows.open();
    ExportF->ExportDataSet = &rows;
    ExportF->exec();
    // The dataset is local to this method. exec blocks until the window closes, so it lives long
    // enough, but the pointer must be cleared before the dataset goes.
    ExportF->ExportDataSet = nullptr;
}

namespace Documents {

void ShowAccountBills(double account, const QDate &from, const QDate &to, bool allDates)
{
    // A window made here has no parent and is not shown by this function; it only gets its
    // filters, loads its rows and publishes them.
    if (!bilist)
        bilist = new Tbilist;
    bilist->showAccountBills(account, from, to, allDates);
}

bool findDocuments(QWidget *owner)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    // Returns false, opening nothing, when there is no current bill or the bill has no account to
    // search for.
    if (!bill.isActive() || bill.isEmpty())
        return false;
    const double account = bill.field(s("Bl_acno")).asFloat();
    if (account == 0)
        return false;
    const QVariant name = dm.connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"), {{s("a"), account}});
    // Opening the list may change the shared type, so it is saved here and restored for the window
    // that asked.
    const int type = dm.DocType;
    // The 2 and the two values are what FormShow looks for to start with this one account instead
    // of all.
    const bool shown = Admin::openRegisteredWindow(
        s("Tbilist"), owner, 2, QString(),
        {{s("Account"), account}, {s("AccountName"), name.toString()}});
    dm.DocType = type;
    return shown;
}

int printListedBills(Core::FormList listed, const std::function<void()> &print)
{
    Platform::Dataset *list = Core::FormLists::list(listed);
    // The list is found through the registry, so it works for any registered list that has a
    // Bl_SerNo field. Returns 0 when there is none or printing isn't possible.
    if (!list || !list->isActive() || !FrmPreview || !Dm1F)
        return 0;
    QList<qint64> serials;
    // All serials are collected before the first print, so nothing that printing does to the list
    // can affect which documents are taken. The list's current row is then restored.
    const Platform::Bookmark position = list->bookmark();
    for (list->first(); !list->eof(); list->next())
        serials.append(list->field(s("Bl_SerNo")).asLongLong());
    list->gotoBookmark(position);
    TDataModule1 &dm = *DataModule1;
    dm.PrintDirect = true;
    // The caller's print function is used if one is given; otherwise each document is printed with
    // the standard bill report, directly and without a preview.
    const int printed = printBillsBySerial(serials, print ? print : [] {
        Platform::Report report = billReport();
        FrmPreview->printReport(report, Dm1F->TGroupOptions, true);
    });
    // Direct printing is switched off after the run, whatever it was set to before.
    dm.PrintDirect = false;
    return printed;
}

} // namespace Documents
