/*
 * Shows a filterable list of the documents whose type is in DataModule1.DocType, and opens,
 * converts, locks and prints them. The filter boxes write their choices into m_list.filter, DoSQL
 * re-reads the rows and lays out the grid again, and rowChanged then sets the buttons and account
 * boxes from the current row. FormShow starts the cycle: it fills the hall and project boxes and
 * resets the filter before its first DoSQL. DocType in DataModule1 is shared with the document
 * windows, so convertRow, which changes it for a moment, has to put it back before the list is
 * read again.
 */
#include "tirslistf.h"

#include "documents/dispatchsave.h"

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
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TIrsListf *IrsListf = nullptr;

namespace {

using Documents::BillList;
using Documents::BillListFilter;

// The captions are Arabic literals, so their bytes are read as UTF-8; a Latin-1 conversion would
// garble them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// Account numbers are held as doubles. The fixed format without decimals keeps a long one
// readable: 1234567 gives "1234567", where the default format of QString::number would give
// "1.23457e+06".
QString accountText(double account)
{
    return QString::number(account, 'f', 0);
}

// Types 30 and 31 move goods between two stores. applyLayout gives them the store columns, and
// rowChanged leaves the account boxes alone for them.
bool isTransfer(int type)
{
    return type == 30 || type == 31;
}

} // namespace

// buildControls has to come before connectHandlers, which uses the pointers it sets.
TIrsListf::TIrsListf(QWidget *parent)
    : Documents::DocumentListWindow("IrsListf", "فهرس الارساليات", Core::FormList::Dispatches,
                                    parent)
{
    m_tracksDateFilter = true;
    IrsListf = this;
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

// Clears the global only while it still points here, so that destroying an old window does not
// drop the pointer to a newer one.
TIrsListf::~TIrsListf()
{
    if (IrsListf == this)
        IrsListf = nullptr;
}

// ---------------------------------------------------------------- controls

void TIrsListf::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;

    boxes->addWidget(buildDatesBox(), 1);

    auto *accounts = new QGroupBox(s("الحسابات"), this);
    accounts->setObjectName(s("GroupBoxAccounts"));
    auto *accountsGrid = new QGridLayout(accounts);
    // The position of an entry is its meaning: accountsModeChanged, EdAcNumExit and Edit5Exit test
    // the index, with 0 for all, 1 one account, 2 the members of an account, 3 a range and 4 a
    // salesman. Reordering the texts would change what they filter.
    ComboBox5 = named(new QComboBox(accounts), "ComboBox5");
    for (const char *item : {"كل الحسابات", "تحديد حساب", "حسابات تتبع حساب",
                             "حسابات من رقم إلى رقم", "تحديد حسابات مندوب مبيعات"})
        ComboBox5->addItem(s(item));
    EdAcNum = named(new QLineEdit(accounts), "EdAcNum");
    EdAcDesc = named(new QLineEdit(accounts), "EdAcDesc");
    EdAcDesc->setReadOnly(true);
    EdAcDesc->setFocusPolicy(Qt::NoFocus);
    Edit5 = named(new QLineEdit(accounts), "Edit5");
    accountsGrid->addWidget(ComboBox5, 0, 0, 1, 2);
    accountsGrid->addWidget(EdAcNum, 1, 0);
    accountsGrid->addWidget(Edit5, 1, 1);
    accountsGrid->addWidget(EdAcDesc, 2, 0, 1, 2);
    boxes->addWidget(accounts, 2);

    auto *texts = new QGroupBox(s("اسم الحساب/السائق/السيارة"), this);
    auto *textsGrid = new QGridLayout(texts);
    // DoSQL and gridKey rely on this order: 1 is the account name, 2 the driver and 3 the vehicle.
    ComboBox6 = named(new QComboBox(texts), "ComboBox6");
    for (const char *item : {"الكل بدون تحديد", "تحديد اسم الحساب", "تحديد اسم السائق",
                             "تحديد رقم السيارة"})
        ComboBox6->addItem(s(item));
    Edit4 = named(new QLineEdit(texts), "Edit4");
    textsGrid->addWidget(ComboBox6, 0, 0);
    textsGrid->addWidget(Edit4, 1, 0);
    boxes->addWidget(texts, 1);

    auto *numbers = new QGroupBox(s("رقم الارسالية"), this);
    auto *numbersGrid = new QGridLayout(numbers);
    ComboBox7 = named(new QComboBox(numbers), "ComboBox7");
    ComboBox7->addItem(s("الكل"));
    ComboBox7->addItem(s("تحديد"));
    EdFrom = named(new QLineEdit(numbers), "EdFrom");
    EdTo = named(new QLineEdit(numbers), "EdTo");
    numbersGrid->addWidget(ComboBox7, 0, 0, 1, 2);
    numbersGrid->addWidget(new QLabel(s("من"), numbers), 1, 0);
    numbersGrid->addWidget(EdFrom, 1, 1);
    numbersGrid->addWidget(new QLabel(s("إلى"), numbers), 2, 0);
    numbersGrid->addWidget(EdTo, 2, 1);
    boxes->addWidget(numbers, 1);

    GroupBoxHall = new QGroupBox(s("الصالة والطاولة"), this);
    GroupBoxHall->setObjectName(s("GroupBoxHall"));
    auto *hallGrid = new QGridLayout(GroupBoxHall);
    ComboBox1 = named(new QComboBox(GroupBoxHall), "ComboBox1");
    Edit1 = named(new QLineEdit(GroupBoxHall), "Edit1");
    hallGrid->addWidget(ComboBox1, 0, 0);
    hallGrid->addWidget(Edit1, 1, 0);
    boxes->addWidget(GroupBoxHall, 1);
    layout->addLayout(boxes);

    auto *combos = new QHBoxLayout;
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox4 = named(new QComboBox(this), "ComboBox4");
    ComboBox9 = named(new QComboBox(this), "ComboBox9");
    // In this and the next two lists the index is cast straight to an enum of BillListFilter in
    // comboChanged, so the entries have to stay in the order of the enum's values.
    for (const char *item : {"بناء على طلبية او بدون", "بناء على طلبية فقط", "ليست بناء على طلبية"})
        ComboBox2->addItem(s(item));
    for (const char *item : {"صدر بها فاتورة أو لا", "صدر بها فاتورة فقط", "لم يصدر بها فاتورة فقط"})
        ComboBox4->addItem(s(item));
    for (const char *item : {"الكل الملغاة وغير الملغاة", "غير الملغاة فقط", "الملغاة فقط"})
        ComboBox9->addItem(s(item));
    // Sizing by a minimum of 14 characters keeps a long project name from widening the whole
    // window.
    for (QComboBox *box : {ComboBox3, ComboBox2, ComboBox4, ComboBox9}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(14);
        combos->addWidget(box, 1);
    }
    layout->addLayout(combos);

    wwDBGrid1 = named(new Platform::DataGrid(this), "wwDBGrid1");
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setDataset(&m_list.rows());
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    GroupBox13 = new QGroupBox(s("إرساليات ليس لها قيود"), this);
    GroupBox13->setObjectName(s("GroupBox13"));
    auto *missing = new QVBoxLayout(GroupBox13);
    wwDBGrid3 = named(new Platform::DataGrid(GroupBox13), "wwDBGrid3");
    wwDBGrid3->setDataset(&m_missing);
    wwDBGrid3->setReadOnly(true);
    wwDBGrid3->setMaximumHeight(110);
    missing->addWidget(wwDBGrid3);
    GroupBox13->setVisible(false);
    layout->addWidget(GroupBox13);

    auto *footer = new QHBoxLayout;
    Count = named(new QLineEdit(this), "Count");
    DBEdit1 = named(new QLineEdit(this), "DBEdit1");
    for (QLineEdit *edit : {Count, DBEdit1}) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignCenter);
    }
    Count->setMaximumWidth(80);
    DBEdit1->setMaximumWidth(150);
    Button2 = addButton("Button2", "حذف طلبيات الفترة المحددة");
    BPrint = addButton("BPrint", "طباعة");
    Button3 = addButton("Button3", "تحويل");
    BLock = addButton("BLock", "إقفال", "إقفال وعدم السماح بالإلغاء أو التعديل");
    BClose = addButton("BClose", "Esc", "خروج");
    // Both buttons start hidden and disabled. FormShow decides whether Button2 is visible and
    // applyLayout whether Button3 is; rowChanged enables them.
    Button2->setVisible(false);
    Button2->setEnabled(false);
    Button3->setVisible(false);
    Button3->setEnabled(false);
    footer->addWidget(new QLabel(s("العدد"), this));
    footer->addWidget(Count);
    footer->addWidget(new QLabel(s("المجموع"), this));
    footer->addWidget(DBEdit1);
    footer->addStretch(1);
    for (QPushButton *button : {Button2, BPrint, Button3, BLock, BClose})
        footer->addWidget(button);
    layout->addLayout(footer);

    // Edit4 is left out because it takes names and vehicle numbers as free text.
    for (QLineEdit *number : {EdAcNum, Edit5, EdFrom, EdTo, Edit1})
        Core::setNumberInput(number, Core::NumberInput::Decimal);
    for (QLineEdit *box : {EdAcNum, Edit5, EdFrom, EdTo, Edit1, Edit4})
        box->setMinimumWidth(70);
    resize(1200, 720);
}

// The boxes are connected through activated, clicked and textEdited, which Qt emits for the user's
// actions and not for setCurrentIndex, setChecked or setText. Code here can therefore set a
// control without starting a query, and has to call the handler or DoSQL itself when it wants one,
// as EdAcNumExit and gridKey do.
void TIrsListf::connectHandlers()
{
    connect(ComboBox5, &QComboBox::activated, this, [this] { run([this] { accountsModeChanged(); }); });
    connect(ComboBox6, &QComboBox::activated, this, [this] { run([this] { textModeChanged(); }); });
    connect(ComboBox7, &QComboBox::activated, this, [this] { run([this] { numbersChanged(); }); });
    connect(RbDateAll, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(false); }); });
    connect(RbDateSp, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(true); }); });
    connect(Edit4, &QLineEdit::textEdited, this, [this] { run([this] { DoSQL(); }); });
    for (QComboBox *box : {ComboBox1, ComboBox3, ComboBox2, ComboBox4, ComboBox9})
        connect(box, &QComboBox::activated, this, [this] { run([this] { comboChanged(); }); });
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { BPrintClick(); }); });
    connect(BLock, &QPushButton::clicked, this, [this] { run([this] { BLockClick(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { run([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { run([this] { convertRow(); }); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { run([this] { openRow(); }); });
    // The main list is first moved to the same Bl_SerNo, since openRow takes no argument. When the
    // current filter leaves that document out, locate fails and nothing opens.
    connect(wwDBGrid3, &QAbstractItemView::doubleClicked, this, [this] {
        run([this] {
            if (!m_missing.isActive() || m_missing.isEmpty())
                return;
            if (m_list.rows().locate(s("Bl_SerNo"), m_missing.field(s("Bl_SerNo")).value()))
                openRow();
        });
    });
    // Both signals are needed: one reports a move within the rows, the other that the rows
    // themselves were replaced.
    connect(&m_list.rows(), &Platform::Dataset::currentRowChanged, this, [this] { rowChanged(); });
    connect(&m_list.rows(), &Platform::Dataset::rowsReset, this, [this] { rowChanged(); });
    wwDBGrid1->setSortHandler([](Platform::DataGrid &grid, const QString &fieldName) {
        Platform::DataGrid::sortByField(grid, fieldName);
    });
}

// Leaving a box is what applies its value, so FocusOut is mapped to the exit handlers and then
// passed on, letting the widget still do its own work. The event stops here in two cases: a grid
// key that gridKey has used, and typing into a box that is chosen from its list.
bool TIrsListf::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == wwDBGrid1 && type == QEvent::KeyPress) {
        if (gridKey(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (type == QEvent::FocusOut) {
        if (watched == EdAcNum)
            run([this] { EdAcNumExit(); });
        else if (watched == Edit5)
            run([this] { Edit5Exit(); });
        else if (watched == wwDBDateTimePicker2)
            run([this] { toDateLeft(); });
        else if (watched == EdTo)
            run([this] { EdToExit(); });
        else if (watched == Edit1)
            run([this] { comboChanged(); });
    } else if (isTypingIntoBox(watched, event)) {
        // The boxes are chosen from their lists; typed characters do nothing.
        return true;
    } else if (type == QEvent::MouseButtonDblClick && (watched == EdAcNum || watched == Edit5)) {
        Core::PickAccountIntoEdit(*this, watched->objectName());
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and closing

void TIrsListf::FormShow()
{
    // The global is set again on showing because windowClosed clears it, and a window can be shown
    // again after that.
    IrsListf = this;
    TDataModule1 &dm = *DataModule1;
    showCounter(false);
    // comboChanged returns at once while this is set, so half-filled boxes do not reach the
    // filter.
    m_filling = true;
    ComboBox1->clear();
    ComboBox1->addItem(s("كل الصالات"));
    ComboBox3->clear();
    ComboBox3->addItem(s("كل المشاريع"));
    // The name becomes the text and Num the item data. comboChanged filters by the data, so a hall
    // with Num 7 in third place filters by 7 and not by its position. The first entry added above
    // has no data and stands for no filter.
    for (const auto &[box, sql] : {std::pair{ComboBox1, "SELECT Num, Name FROM Hales ORDER BY Num"},
                                   std::pair{ComboBox3, "SELECT Num, Name FROM Projects ORDER BY Num"}}) {
        Platform::Statement rows(dm.connection(), s(sql));
        while (rows.next())
            box->addItem(rows.value(1).toString(), rows.value(0));
    }
    m_filling = false;
    const QVariant account = property("Account");
    // A preset account counts only with tag 2 and a valid Account property; 0 means there is none.
    m_presetAccount = tag() == 2 && account.isValid() ? account.toDouble() : 0;
    resetFilters();
    // The texts are set after resetFilters, which for a preset account sets the filter and the
    // mode but leaves these two boxes as they were.
    if (m_presetAccount != 0) {
        EdAcNum->setText(accountText(m_presetAccount));
        EdAcDesc->setText(property("AccountName").toString());
    }
    // Deleting the orders of a period is offered for type 20 in work type 3, the one applyLayout
    // treats as a restaurant.
    Button2->setVisible(dm.DocType == 20 && dm.WorkType == 3);
    publishList();
    DoSQL();
}

// Builds a fresh filter and assigns it whole at the end, so nothing remains from an earlier
// showing, and sets the controls to match it. It runs no query; FormShow calls DoSQL afterwards.
void TIrsListf::resetFilters()
{
    TDataModule1 &dm = *DataModule1;
    BillListFilter filter;
    filter.type = dm.DocType;
    filter.dispatchColumns = true;
    // The restaurant's orders list shows its orders alone, never a sales dispatch.
    if (const QVariant billClass = property("BillClass"); billClass.isValid())
        filter.billClass = billClass.toInt();
    if (m_presetAccount != 0) {
        filter.accounts = BillListFilter::Accounts::One;
        filter.account = m_presetAccount;
        ComboBox5->setCurrentIndex(1);
        EdAcNum->setEnabled(true);
    } else {
        ComboBox5->setCurrentIndex(0);
        EdAcNum->clear();
        EdAcDesc->clear();
        EdAcNum->setEnabled(false);
    }
    Edit5->clear();
    Edit5->setEnabled(false);
    for (QComboBox *box : {ComboBox6, ComboBox7, ComboBox1, ComboBox3, ComboBox2, ComboBox4, ComboBox9})
        box->setCurrentIndex(0);
    for (QLineEdit *edit : {Edit4, EdFrom, EdTo, Edit1}) {
        edit->clear();
        edit->setEnabled(false);
    }
    const Core::Period period = Core::DocumentListPeriod(dm);
    wwDBDateTimePicker1->setDateValue(period.start);
    wwDBDateTimePicker2->setDateValue(period.end);
    RbDateSp->setChecked(true);
    // DateFilter goes together with filter.byDate: 0 here with a period, 9 in dateChosen when all
    // dates are listed. A change to one needs the other.
    dm.DateFilter = 0;
    filter.byDate = true;
    filter.from = period.start;
    filter.to = period.end;
    m_list.filter = filter;
    m_list.storedOrder = tag() == 2;
}

// Gives up the global on closing, without waiting for the destructor, and with the same guard.
void TIrsListf::windowClosed()
{
    if (IrsListf == this)
        IrsListf = nullptr;
}

// ---------------------------------------------------------------- the list

void TIrsListf::DoSQL()
{
    // The type is taken from DataModule1 on each run, so DocType has to hold this list's type
    // whenever this is called.
    TDataModule1 &dm = *DataModule1;
    BillListFilter &filter = m_list.filter;
    filter.type = dm.DocType;
    filter.dispatchColumns = true;
    // One text box serves three fields. With mode 2 and "ab" typed, driver becomes "ab" while name
    // and vehicle become empty, so a text from an earlier mode does not go on filtering.
    const int mode = ComboBox6->currentIndex();
    const QString typed = mode > 0 ? Edit4->text() : QString();
    filter.name = mode == 1 ? typed : QString();
    filter.driver = mode == 2 ? typed : QString();
    filter.vehicle = mode == 3 ? typed : QString();
    // An empty table box means no table filter, and a fraction is cut off: 12.7 filters by table
    // 12.
    const std::optional<double> table = numberOf(Edit1);
    filter.table = table ? std::optional<int>(int(*table)) : std::nullopt;
    m_list.refresh();
    // Comes after the refresh because it looks up Bl_total among the rows that were read in order
    // to set its format.
    applyLayout();
    Count->setText(QString::number(m_list.sums().count));
    DBEdit1->setText(Platform::formatNumber(m_list.sums().total, s("##,###,###,##0.00")));
    // Sales dispatches posted to retail sales: those without entry.
    GroupBox13->setVisible(false);
    // The box was hidden just above, so one shown by an earlier run disappears when this run finds
    // nothing.
    if (filter.type == 20 && dm.PostDispatchRetail) {
        m_list.openMissingEntries(m_missing, false);
        if (!m_missing.isEmpty()) {
            setMissingColumns(wwDBGrid3, {{"Bl_num", "الرقم"}, {"Bl_date", "التاريخ"},
                                          {"Bl_rcrd", "قيد محاسبي"}, {"Bl_acno", "رقم الحساب"},
                                          {"Bl_name", "اسم الحساب"}, {"Bl_total", "الاجمالي"}});
            GroupBox13->setVisible(true);
        }
    }
    // While a text filter is active the focus stays put. DoSQL runs at each character typed in
    // Edit4, and moving to the grid would take the cursor away in the middle of a word.
    if (typed.isEmpty())
        focusGridAfterRerun();
    rowChanged();
}

// Starts from the full list of columns, drops those that do not suit the work type and document
// type, and passes the rest to the grid in the same order.
void TIrsListf::applyLayout()
{
    TDataModule1 &dm = *DataModule1;
    const int type = m_list.filter.type;
    const bool restaurant = dm.WorkType == 3;
    QList<std::pair<QString, QString>> columns = {
        {s("Bl_num"), s("الرقم")},          {s("Bl_acno"), s("رقم الحساب")},
        {s("Bl_date"), s("التاريخ")},       {s("Bl_name"), s("اسم الحساب")},
        {s("Deleted"), s("لاغية")},         {s("Locked"), s("مغلق")},
        {s("Bl_InvNo2"), s("رقم")},         {s("InvNo2Desc"), s("اسم المخزن")},
        {s("Bl_InvNo"), s("رقم")},          {s("InvNo1Desc"), s("اسم المخزن")},
        {s("Bl_total"), s("الاجمالي")},     {s("Cur_Short"), s("العملة")},
        {s("BL_bill"), s("ر.م الفاتورة")},  {s("Bl_Driver"), s("السائق")},
        {s("Bl_Car"), s("السيارة")},        {s("Bl_HaleNo"), s("الصالة")},
        {s("Bl_TableeNo"), s("الطاولة")},   {s("blnote"), s("ملاحظات")},
        {s("ProjName"), s("اسم المشروع")},  {s("Bl_SerNo"), s("مسلسل")}};
    QStringList removed;
    if (!restaurant) {
        removed << s("Bl_HaleNo") << s("Bl_TableeNo");
        if (isTransfer(type))
            removed << s("Bl_acno") << s("Bl_name") << s("BL_bill");
    } else {
        removed << s("Bl_Car") << s("Bl_Driver");
    }
    if (!dm.ShowProject)
        removed << s("ProjName");
    // BL_bill is the number of the document made from the row, so its title follows the type: an
    // invoice for 20 to 23, a dispatch for 60 and 61, an order for 62 and 63.
    QString billTitle = s("ر.م الفاتورة");
    // Returns, 22 and 23, share the title and caption set below for 20 and 21, but their button
    // stays hidden.
    Button3->setVisible(type == 20 || type == 21 || (type >= 60 && type <= 63));
    if (type >= 20 && type <= 23) {
        billTitle = s("رقم الفاتورة");
        Button3->setText(s("تحويل الإرسالية إلى فاتورة"));
    } else if (type == 30) {
        // Positions 7 and 9 are InvNo2Desc and InvNo1Desc in the list above; a column inserted
        // before them would shift these titles. For type 30 InvNo2Desc is the issuing store and
        // InvNo1Desc the receiving one, and for type 31 the two are exchanged.
        columns[9].second = s("اسم مخزن الوارد");
        columns[7].second = s("اسم مخزن الصادر");
    } else if (type == 31) {
        columns[9].second = s("اسم مخزن الصادر");
        columns[7].second = s("اسم مخزن الوارد");
    } else if (type == 60 || type == 61) {
        billTitle = s("رقم الارسالية");
        Button3->setText(s("تحويل طلبية إلى إرسالية"));
    } else if (type == 62 || type == 63) {
        billTitle = s("رقم الطلبية");
        Button3->setText(s("تحويل عرض سعر إلى طلبية"));
    }
    if (!isTransfer(type))
        removed << s("Bl_InvNo") << s("InvNo1Desc") << s("Bl_InvNo2") << s("InvNo2Desc");
    QStringList fields;
    for (const auto &[field, title] : std::as_const(columns))
        if (!removed.contains(field))
            fields << field;
    wwDBGrid1->setColumns(fields);
    for (const auto &[field, title] : std::as_const(columns))
        wwDBGrid1->setColumnTitle(field, field == s("BL_bill") ? billTitle : title);
    // Widths by what the columns hold, so that every column shows on a 1280 px screen.
    static const std::pair<const char *, int> widths[] = {
        {"Bl_num", 70},      {"Bl_acno", 90},     {"Bl_name", 170},     {"Deleted", 45},
        {"Locked", 45},      {"Bl_InvNo2", 60},   {"InvNo2Desc", 150},  {"Bl_InvNo", 60},
        {"InvNo1Desc", 150}, {"Bl_total", 110},   {"Cur_Short", 55},    {"BL_bill", 90},
        {"Bl_Driver", 110},  {"Bl_Car", 80},      {"Bl_HaleNo", 60},    {"Bl_TableeNo", 60},
        {"blnote", 130},     {"ProjName", 110},   {"Bl_SerNo", 60}};
    for (const auto &[field, width] : widths)
        wwDBGrid1->setColumnWidth(QString::fromLatin1(field), width);
    GroupBoxHall->setVisible(restaurant);
    if (Platform::Field *total = m_list.rows().findField(s("Bl_total")))
        total->setDisplayFormat(s("##,###,###,##0.00"));
}

// ---------------------------------------------------------------- filters

void TIrsListf::accountsModeChanged()
{
    // The account filter is dropped at once, but the query runs here just for the first entry. For
    // the other modes it waits until EdAcNum is left; a DoSQL started by another box meanwhile
    // covers all accounts.
    BillListFilter &filter = m_list.filter;
    filter.accounts = BillListFilter::Accounts::All;
    filter.account = 0;
    m_presetAccount = 0;
    Edit5->clear();
    Edit5->setEnabled(false);
    if (ComboBox5->currentIndex() == 0) {
        EdAcNum->clear();
        EdAcDesc->clear();
        EdAcNum->setEnabled(false);
        DoSQL();
        return;
    }
    EdAcNum->setEnabled(true);
    EdAcNum->setFocus();
}

// Applies the first account when its box is left. An empty box opens the account picker, and if it
// is still empty the mode goes back to all accounts. An unregistered number gives a message and
// returns the focus, with the filter unchanged.
void TIrsListf::EdAcNumExit()
{
    const int index = ComboBox5->currentIndex();
    if (index == 0 || !EdAcNum->isEnabled())
        return;
    if (EdAcNum->text().trimmed().isEmpty()) {
        Core::PickAccountIntoEdit(*this, s("EdAcNum"));
        if (EdAcNum->text().trimmed().isEmpty()) {
            // setCurrentIndex does not emit activated, so the handler is called by hand.
            ComboBox5->setCurrentIndex(0);
            accountsModeChanged();
            return;
        }
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"),
        {{s("a"), Platform::typedNumber(EdAcNum->text())}});
    if (!name.isValid()) {
        Platform::messages().showMessage(s("خطأ : رقم الحساب غير مسجل نقر مزدوج للبحث"));
        EdAcNum->setFocus();
        return;
    }
    EdAcDesc->setText(name.toString());
    BillListFilter &filter = m_list.filter;
    filter.account = Platform::typedNumber(EdAcNum->text());
    switch (index) {
    case 1: filter.accounts = BillListFilter::Accounts::One; break;
    case 2: filter.accounts = BillListFilter::Accounts::MembersOf; break;
    // A range needs its other end. The first account is already in the filter, but the mode and
    // the query are left to Edit5Exit: 100 here and 199 there give Range with account 100 and
    // accountTo 199.
    case 3:
        Edit5->setEnabled(true);
        Edit5->setFocus();
        return;
    default: filter.accounts = BillListFilter::Accounts::Salesman; break;
    }
    DoSQL();
}

// Completes the range begun in EdAcNumExit, with the same steps for an empty or unregistered
// number. Both ends are read from their boxes again, so the filter holds what is on the screen.
void TIrsListf::Edit5Exit()
{
    if (ComboBox5->currentIndex() != 3 || !Edit5->isEnabled())
        return;
    if (Edit5->text().trimmed().isEmpty()) {
        Core::PickAccountIntoEdit(*this, s("Edit5"));
        if (Edit5->text().trimmed().isEmpty()) {
            ComboBox5->setCurrentIndex(0);
            accountsModeChanged();
            return;
        }
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"),
        {{s("a"), Platform::typedNumber(Edit5->text())}});
    if (!name.isValid()) {
        Platform::messages().showMessage(s("خطأ : رقم الحساب غير مسجل نقر مزدوج للبحث"));
        Edit5->setFocus();
        return;
    }
    m_list.filter.accounts = BillListFilter::Accounts::Range;
    m_list.filter.account = Platform::typedNumber(EdAcNum->text());
    m_list.filter.accountTo = Platform::typedNumber(Edit5->text());
    DoSQL();
}

// Choosing a field clears the text and moves to the box; the query waits for the first character
// typed. Going back to the first entry runs it at once, which removes the text filter.
void TIrsListf::textModeChanged()
{
    Edit4->clear();
    if (ComboBox6->currentIndex() == 0) {
        Edit4->setEnabled(false);
        DoSQL();
        return;
    }
    Edit4->setEnabled(true);
    Edit4->setFocus();
}

// Choosing a number range just opens the two boxes. It is applied when EdTo is left, through
// EdToExit, and dropped by clearNumberRange on going back to all.
void TIrsListf::numbersChanged()
{
    const bool specific = ComboBox7->currentIndex() == 1;
    EdFrom->setEnabled(specific);
    EdTo->setEnabled(specific);
    if (specific) {
        EdFrom->setFocus();
        return;
    }
    clearNumberRange();
}

void TIrsListf::EdToExit()
{
    if (ComboBox7->currentIndex() == 1)
        numberRangeLeft();
}

// Listing all dates takes effect at once. Choosing a period only fills in the fiscal year and
// moves to the first date; the filter keeps its former state until the second date is left, which
// eventFilter passes to toDateLeft.
void TIrsListf::dateChosen(bool specific)
{
    TDataModule1 &dm = *DataModule1;
    wwDBDateTimePicker1->setEnabled(specific);
    wwDBDateTimePicker2->setEnabled(specific);
    if (!specific) {
        dm.DateFilter = 9;
        m_list.filter.byDate = false;
        Button2->setEnabled(false);
        DoSQL();
        return;
    }
    wwDBDateTimePicker1->setDateValue(dm.FiscalBegin);
    wwDBDateTimePicker2->setDateValue(dm.FiscalEnd);
    wwDBDateTimePicker1->setFocus();
}

// Reads the five boxes again whichever of them changed, so one handler serves them all, and the
// leaving of Edit1 too.
void TIrsListf::comboChanged()
{
    if (m_filling)
        return;
    BillListFilter &filter = m_list.filter;
    // The first entry, and a box with nothing selected (index -1), give an invalid value, which
    // becomes no filter.
    auto chosen = [](QComboBox *box) {
        return box->currentIndex() > 0 ? box->currentData() : QVariant();
    };
    const QVariant hall = chosen(ComboBox1);
    filter.hall = hall.isValid() ? std::optional<int>(hall.toInt()) : std::nullopt;
    // A table is asked for within a hall, so without one its box is disabled and emptied;
    // otherwise DoSQL would go on filtering by the old number.
    Edit1->setEnabled(hall.isValid());
    if (!hall.isValid())
        Edit1->clear();
    const QVariant project = chosen(ComboBox3);
    filter.project = project.isValid() ? std::optional<int>(project.toInt()) : std::nullopt;
    // qMax turns -1, no selection, into the first value of the enum. The third entry of ComboBox9,
    // index 2, becomes Cancelled(2).
    filter.source = BillListFilter::Source(qMax(0, ComboBox2->currentIndex()));
    filter.billed = BillListFilter::Billed(qMax(0, ComboBox4->currentIndex()));
    filter.cancelled = BillListFilter::Cancelled(qMax(0, ComboBox9->currentIndex()));
    DoSQL();
}

// Lets the user filter by typing in the grid. With the cursor on Bl_Car, "a" selects mode 3 and
// filters vehicles by "a", and a following "b" extends it to "ab". On a column other than the
// three, the chosen mode stays, or becomes the account name if there was none. Returns false for
// keys the grid should handle itself.
bool TIrsListf::gridKey(QKeyEvent *event)
{
    if (openOrCloseKey(event))
        return true;
    const int key = event->key();
    // Backspace removes the whole text filter, not its last character.
    if (key == Qt::Key_Backspace) {
        ComboBox6->setCurrentIndex(0);
        run([this] { textModeChanged(); });
        return true;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return false;
    // The text mode follows the grid's column: name, driver or vehicle.
    const QString column = wwDBGrid1->currentFieldName();
    if (column.compare(s("Bl_name"), Qt::CaseInsensitive) == 0)
        ComboBox6->setCurrentIndex(1);
    else if (column.compare(s("Bl_Driver"), Qt::CaseInsensitive) == 0)
        ComboBox6->setCurrentIndex(2);
    else if (column.compare(s("Bl_Car"), Qt::CaseInsensitive) == 0)
        ComboBox6->setCurrentIndex(3);
    else if (ComboBox6->currentIndex() == 0)
        ComboBox6->setCurrentIndex(1);
    Edit4->setEnabled(true);
    // setText does not emit textEdited, so the query is run by hand below.
    Edit4->setText(Edit4->text() + typed);
    run([this] { DoSQL(); });
    // Keeps the focus on the grid so that the next character comes through here too.
    wwDBGrid1->setFocus();
    return true;
}

// Sets whatever depends on the current row. It runs on moves, on re-reads and at the end of DoSQL,
// so it has to cope with an empty or closed list.
void TIrsListf::rowChanged()
{
    Platform::Dataset &rows = m_list.rows();
    const bool row = rows.isActive() && !rows.isEmpty();
    BLock->setText(Core::LockButtonCaption(row && rows.field(s("Locked")).asBool()));
    // A row that already has a follow-on number in BL_bill cannot be converted again, and a list
    // shown with a tag other than 0 offers no conversion.
    Button3->setEnabled(row && rows.field(s("BL_bill")).asFloat() <= 0 && tag() == 0);
    Button2->setEnabled(RbDateSp->isChecked() && DataModule1->IsAdmin);
    // With an account mode chosen, the boxes hold what the user typed as the filter, and writing
    // the row's account there would overwrite it.
    if (isTransfer(m_list.filter.type) || ComboBox5->currentIndex() != 0)
        return;
    // With every account listed the boxes name the current row's account, and stay empty for
    // a row without one (or no row), so that they never read as a filter.
    const double account = row ? rows.field(s("Bl_acno")).asFloat() : 0;
    EdAcNum->setText(account > 0 ? accountText(account) : QString());
    EdAcDesc->setText(account > 0 ? rows.field(s("Bl_name")).asString() : QString());
}

// ---------------------------------------------------------------- rows

bool TIrsListf::convertRow()
{
    // Refuses an empty list, a row already converted and a type without a target. Otherwise it
    // describes the source row in DataModule1, where the opened window reads it, and returns
    // whether that window was shown.
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &rows = m_list.rows();
    if (!rows.isActive() || rows.isEmpty() || rows.field(s("BL_bill")).asFloat() > 0)
        return false;
    const int rowType = rows.field(s("Bl_type")).asInt();
    const int target = Documents::ConversionTarget(rowType);
    if (target == 0)
        return false;
    const qint64 serial = rows.field(s("Bl_SerNo")).asLongLong();
    dm.ListRowDocType = rowType;
    dm.OpenBillNum = rows.field(s("Bl_num")).asFloat();
    dm.OpenBillSerNo = serial;
    // With tag 9 below, this serial tells the document window which source to mark once the new
    // document is saved.
    dm.LinkSerNo = serial;
    dm.DocType = target;
    dm.DocSide = 1;
    // Targets 1 and 3 open in Tbillform and the others in TIrsFrm.
    const bool shown = Admin::openRegisteredWindow(
        target == 1 || target == 3 ? s("Tbillform") : s("TIrsFrm"), this, 9);
    // Must come before DoSQL, which takes the list's type from DocType; with the target left there
    // the list would switch to the other kind of document.
    dm.DocType = dm.ListRowDocType;
    // The shared document rows are re-read only when nobody is editing them and no typed values
    // are held for saving.
    if (dm.fbills.isActive() && !dm.fbills.isEditing() && !dm.fbills.hasHeldEdits())
        dm.fbills.requery();
    DoSQL();
    // Back to the source row.
    rows.locate(s("Bl_SerNo"), serial);
    // Points the shared serial at the source row again, in step with the row just located.
    dm.OpenBillSerNo = serial;
    return shown;
}

// ---------------------------------------------------------------- commands

void TIrsListf::BPrintClick()
{
    // Without a title, or while the preview window or Dm1F does not exist, nothing is printed.
    const int type = m_list.filter.type;
    const std::optional<QString> title = listTitle();
    if (!title || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = m_list.printReport(BillList::printLayout(type));
    report.setVariable(s("title"), *title);
    // The same titles as applyLayout gives the BL_bill column for orders and quotations; the
    // remaining types print the invoice title.
    QString billTitle = s("رقم الفاتورة");
    if (type == 60 || type == 61)
        billTitle = s("رقم الارسالية");
    else if (type == 62 || type == 63)
        billTitle = s("رقم الطلبية");
    report.setVariable(s("billtitle"), billTitle);
    setPeriodVariables(report);
    // The current row is remembered and restored around the printing, so the user comes back to
    // the same document.
    const Platform::Bookmark position = m_list.rows().bookmark();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
    m_list.rows().gotoBookmark(position);
}

// Refreshes the count alone; the total in DBEdit1 is written by DoSQL.
void TIrsListf::sumsChanged()
{
    Count->setText(QString::number(m_list.sums().count));
}

// The deletion is given just the two dates in the pickers, so the account, text, hall and other
// filters on the screen do not narrow it. Without a chosen period it does nothing, and the user
// has to confirm first.
void TIrsListf::Button2Click()
{
    if (!RbDateSp->isChecked())
        return;
    if (!Platform::messages().confirm(s("هل تريد حذف هذه السجلات"), s("تأكيد الحذف")))
        return;
    Documents::DeleteRestaurantOrders(wwDBDateTimePicker1->dateValue(),
                                      wwDBDateTimePicker2->dateValue());
    DoSQL();
}
