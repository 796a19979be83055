/*
 * Shows a filterable list of cheques, instalments or bills of exchange, and lets the user cash,
 * return, endorse, settle or cancel the current one. Changes in the filter boxes lead to runQuery,
 * which reads the boxes into m_filter, reopens m_list with the parameters m_register builds from
 * it, refreshes the sums and re-evaluates the buttons. An operation takes two steps:
 * startOperation prepares the second page of PageControl1, and goAhead hands the entered account
 * and date to m_register. FormShow has to run first, because it takes the document type from the
 * shared DataModule1 and gives the grid its dataset and columns. The serial number in Ch_SerNo
 * identifies a cheque across requeries, so the cursor can return to it.
 */
#include "tchecklistf.h"

#include "tsndfrm.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/postings.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"

#include "admin/menuwindows.h"

#include "platform/clock.h"
#include "platform/checkednumber.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Global pointer to the register window, handed to keepInstance by the constructor.
TCheckListf *CheckListf = nullptr;

namespace {

// The literals passed here include Arabic text, so they are decoded as UTF-8. The object names in
// the helpers below are plain ASCII and go through fromLatin1.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One list serves both opening (FormShow, openVoucher) and closing (closeEvent), so a table added
// here is handled in all three places.
const QStringList &windowTables()
{
    static const QStringList tables{s("facmast"), s("fbills"), s("checks"), s("counters"),
                                    s("accnts"), s("acdaly"), s("actran"), s("TCurPrices")};
    return tables;
}

// A read-only box (a name shown beside its account, the count and the sums) is never typed
// into: Tab passes it by.
QLineEdit *lineEdit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    if (readOnly)
        edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

// Starts at today's date from Platform::Clock, so a date range that has just been enabled already
// holds valid dates.
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *date = new Platform::DataDatePicker(parent);
    date->setObjectName(QString::fromLatin1(name));
    date->setDate(Platform::Clock::today());
    return date;
}

} // namespace

// Both m_register and m_list are built from DataModule1, so the data module must exist before this
// window is created. The controls are built before the handlers are connected, so filling the
// combo boxes, which changes their index from -1 to 0, starts no query.
TCheckListf::TCheckListf(QWidget *parent)
    : Accounting::ListFrame(parent, "CheckListf")
    , m_register(*DataModule1)
    , m_list(std::make_unique<Platform::Dataset>(&DataModule1->connection()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    keepInstance(CheckListf);
    // Set before the first open, so that the opens in applyType and in runQuery both pass through
    // it.
    m_list->beforeOpen = [](Platform::Dataset &list) {
        DataModule1->showChequeAmounts(list);
    };
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

// Defined here, where dataset.h is included, because deleting the Dataset held by m_list needs its
// complete type.
TCheckListf::~TCheckListf() = default;

int TCheckListf::type() const
{
    return m_filter.type;
}

// ---------------------------------------------------------------- controls

QWidget *TCheckListf::buildFilters()
{
    auto *page = new QGroupBox(this);
    page->setObjectName(s("TabSheet1"));
    auto *grid = new QGridLayout(page);
    const TDataModule1 &dm = *DataModule1;
    QStringList states{s("كل حالات الشيك")};
    for (const QString &name : dm.ChequeStateNames)
        states.append(name);
    // The entry for all states sits at index 0, so readFilters takes the state as index minus 1:
    // the fourth entry, index 3, filters on state 2. The names in ChequeStateNames must therefore
    // stay in the order of the state numbers.
    CbCase = comboBox(page, "CbCase", states);
    // Two fixed entries come first; FormShow appends the currencies from index 2 on, with Cur_Code
    // as the item data. readFilters and BPrintClick depend on these positions.
    CBSelCur = comboBox(page, "CBSelCur", {s("الكل بالعملة المحلية"), s("العملة الأجنبية فقط")});
    // readFilters casts the index straight to ChequeFilter::DateKind, so the order of these
    // entries must match that enum. The same holds for ComboBox2 with AccountKind and ComboBox3
    // with AmountKind.
    ComboBox1 = comboBox(page, "ComboBox1", {s("الكل بدون تحديد تاريخ"), s("تحديد تاريخ الإصدار"),
                                             s("تحديد تاريخ الحق"), s("تحديد تاريخ صرف/إرجاع")});
    wwDBDateTimePicker1 = dateEdit(page, "wwDBDateTimePicker1");
    wwDBDateTimePicker2 = dateEdit(page, "wwDBDateTimePicker2");
    ComboBox2 = comboBox(page, "ComboBox2", {s("كل الحسابات بدون تحديد"), s("تحديد حساب الشيك"),
                                             s("تحديد حساب التحصيل/الدفع"),
                                             s("تحديد حساب الصرف/الإرجاع")});
    EdAcNum = lineEdit(page, "EdAcNum");
    Core::setNumberInput(EdAcNum, Core::NumberInput::Whole);
    Edit1 = lineEdit(page, "Edit1", true);
    RbChNumAll = new QRadioButton(s("الكل"), page);
    RbChNumAll->setObjectName(s("RbChNumAll"));
    RbChNumAll->setChecked(true);
    RbChNumSp = new QRadioButton(s("تحديد"), page);
    RbChNumSp->setObjectName(s("RbChNumSp"));
    Edit3 = lineEdit(page, "Edit3");
    Edit4 = lineEdit(page, "Edit4");
    ComboBox3 = comboBox(page, "ComboBox3", {s("كل مبالغ الشيكات"), s("تحديد المبلغ عملة محلية"),
                                             s("تحديد المبلغ عملة أجنبية")});
    Edit2 = lineEdit(page, "Edit2");
    Edit5 = lineEdit(page, "Edit5");
    for (QLineEdit *edit : {Edit3, Edit4, Edit2, Edit5})
        Core::setNumberInput(edit, Core::NumberInput::Whole);
    Edit11 = lineEdit(page, "Edit11");
    Edit16 = lineEdit(page, "Edit16");
    auto label = [page](const char *text) { return new QLabel(s(text), page); };

    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(4);
    // Three rows: state, currency, name and note; the dates and the account; the number and
    // amount ranges.
    grid->addWidget(label("الحالة"), 0, 0);
    grid->addWidget(CbCase, 0, 1);
    grid->addWidget(label("العملة"), 0, 2);
    grid->addWidget(CBSelCur, 0, 3);
    grid->addWidget(label("الاسم"), 0, 4);
    grid->addWidget(Edit11, 0, 5);
    grid->addWidget(label("ملاحظات"), 0, 6);
    grid->addWidget(Edit16, 0, 7);
    grid->addWidget(ComboBox1, 1, 0, 1, 2);
    grid->addWidget(wwDBDateTimePicker1, 1, 2);
    grid->addWidget(wwDBDateTimePicker2, 1, 3);
    grid->addWidget(ComboBox2, 1, 4, 1, 2);
    grid->addWidget(EdAcNum, 1, 6);
    grid->addWidget(Edit1, 1, 7);
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(label("رقم الشيك"));
    numbers->addWidget(RbChNumAll);
    numbers->addWidget(RbChNumSp);
    grid->addLayout(numbers, 2, 0, 1, 2);
    grid->addWidget(Edit3, 2, 2);
    grid->addWidget(Edit4, 2, 3);
    grid->addWidget(ComboBox3, 2, 4, 1, 2);
    grid->addWidget(Edit2, 2, 6);
    grid->addWidget(Edit5, 2, 7);
    for (QWidget *narrow : std::initializer_list<QWidget *>{
             wwDBDateTimePicker1, wwDBDateTimePicker2, EdAcNum, Edit3, Edit4, Edit2, Edit5})
        narrow->setMaximumWidth(110);
    return page;
}

QWidget *TCheckListf::buildOperationPage()
{
    auto *page = new QGroupBox(s("صرف وارجاع الشيكات"), this);
    page->setObjectName(s("TabSheet4"));
    auto *grid = new QGridLayout(page);
    GBSarf = new QLabel(page);
    GBSarf->setObjectName(s("GBSarf"));
    GBSarf->setStyleSheet(s("font-weight: bold;"));
    Label1 = new QLabel(s("رقم ح/البنك"), page);
    Label1->setObjectName(s("Label1"));
    Edit8 = lineEdit(page, "Edit8");
    Core::setNumberInput(Edit8, Core::NumberInput::Whole);
    Edit9 = lineEdit(page, "Edit9", true);
    DTPSarf = dateEdit(page, "DTPSarf");
    BGoAhead = addButton("BGoAhead", "موافق", nullptr, page);
    BReturn = addButton("BReturn", "خروج", nullptr, page);
    grid->addWidget(GBSarf, 0, 0, 1, 4);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit8, 1, 1);
    grid->addWidget(Edit9, 1, 2, 1, 2);
    grid->addWidget(new QLabel(s("التاريخ"), page), 2, 0);
    grid->addWidget(DTPSarf, 2, 1);
    grid->addWidget(BGoAhead, 2, 2);
    grid->addWidget(BReturn, 2, 3);
    grid->setRowStretch(3, 1);
    return page;
}

// The filter page must be added first and the operation page second: startOperation switches to
// index 1, while FormShow, goAhead and BReturn go back to index 0. The grid and the buttons lie
// outside the stack and stay visible on both pages.
void TCheckListf::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    PageControl1->addWidget(buildFilters());
    PageControl1->addWidget(buildOperationPage());
    layout->addWidget(PageControl1);

    wwDBGrid1 = addListGrid(layout);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);

    Edit10 = lineEdit(this, "Edit10", true);
    DBEdit1 = lineEdit(this, "DBEdit1", true);
    GroupBox12 = new QWidget(this);
    GroupBox12->setObjectName(s("GroupBox12"));
    auto *foreign = new QHBoxLayout(GroupBox12);
    foreign->setContentsMargins(0, 0, 0, 0);
    DBEdit2 = lineEdit(GroupBox12, "DBEdit2", true);
    foreign->addWidget(new QLabel(s("مجموع المبالغ ع.أ"), GroupBox12));
    foreign->addWidget(DBEdit2);
    // Hidden until readFilters finds a single currency chosen.
    GroupBox12->setVisible(false);
    // GroupBox12 is given no title because it holds its own label, so hiding the box hides the
    // caption together with the amount.
    addTotalsRow(layout,
                 {{"العدد", Edit10}, {"مجموع المبالغ ع.م", DBEdit1}, {nullptr, GroupBox12}});

    BSarf = addButton("BSarf", "صرف");
    BBack = addButton("BBack", "ارجاع");
    BTjeer = addButton("BTjeer", "تجيير");
    BTasded = addButton("BTasded", "تسديد", "تم تسديد الشيك من قبل الحساب");
    Button1 = addButton("Button1", "إلغاء: صرف/إرجاع/تجيير");
    Button2 = addButton("Button2", "مراجعة القيود");
    BPrint = addButton("BPrint", "طباعة F10");
    SpeedButton1 = addButton("SpeedButton1", "إكسل", "تصدير البيانات إلى إكسل");
    BClose = addCloseButton("خروج Esc");
    // These wait for a row: updateButtons enables them according to the type and the state of the
    // current cheque.
    for (QPushButton *button : {BSarf, BBack, BTjeer, BTasded, Button1})
        button->setEnabled(false);
    layout->addLayout(buttonLines({BSarf, BBack, BTjeer, BTasded, Button1, Button2, BPrint,
                                   SpeedButton1, BClose}));
    resize(1100, 680);
}

void TCheckListf::connectHandlers()
{
    // Shared reaction to a filter change. It does nothing before the form is shown or while
    // m_reading is set, so changes the code itself makes to the boxes start no nested query.
    // Passing the current serial keeps the cursor on the same cheque if it still matches.
    auto rerun = [this] {
        if (!m_reading && isFormShown())
            Platform::runReportingErrors([this] { runQuery(currentSerial()); });
    };
    for (QComboBox *combo : {CbCase, CBSelCur, ComboBox1, ComboBox2, ComboBox3})
        connect(combo, &QComboBox::currentIndexChanged, this, rerun);
    for (QDateEdit *date : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        connect(date, &QDateEdit::dateChanged, this, rerun);
    // The number boxes requery when editing is finished, since a half-typed number would be looked
    // up or compared as it stands. The name and note boxes below requery on each edit by the user.
    for (QLineEdit *edit : {EdAcNum, Edit3, Edit4, Edit2, Edit5})
        connect(edit, &QLineEdit::editingFinished, this, rerun);
    for (QLineEdit *edit : {Edit11, Edit16})
        connect(edit, &QLineEdit::textEdited, this, rerun);
    // The two radio buttons share a parent and exclude each other, so this one toggles whichever
    // of them is clicked. Connecting RbChNumSp as well would run the query twice per click.
    connect(RbChNumAll, &QRadioButton::toggled, this, rerun);

    const struct { QPushButton *button; int operation; } operations[] = {
        {BSarf, Core::ChequeCash}, {BBack, Core::ChequeReturn}, {BTjeer, Core::ChequeEndorse},
        {BTasded, Core::ChequeSettle}};
    for (const auto &operation : operations) {
        // Copied into an int for the lambda to capture by value: the operations array is local and
        // is gone by the time a button is clicked.
        const int number = operation.operation;
        connect(operation.button, &QPushButton::clicked, this, [this, number] {
            Platform::runReportingErrors([this, number] { startOperation(number); });
        });
    }
    connect(BGoAhead, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { goAhead(); }); });
    // Leaves the operation page without calling m_register, so the cheque stays as it was.
    connect(BReturn, &QPushButton::clicked, this, [this] {
        PageControl1->setCurrentIndex(0);
        wwDBGrid1->setFocus();
    });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { cancelOperations(); }); });
    connect(BPrint, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BPrintClick(); }); });
    // The entries of the current cheque's operations, in the journal report.
    connect(Button2, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            const qint64 serial = currentSerial();
            if (serial > 0)
                Admin::openRegisteredWindow(s("TRAcDaly"), this, 6, QString(),
                                            {{s("ChequeSerNo"), serial}});
        });
    });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { exportList(); }); });
    // Moving to another row may change which operations are on offer, so the buttons follow the
    // cursor.
    connect(m_list.get(), &Platform::Dataset::currentRowChanged, this, [this] { updateButtons(); });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { openVoucher(); }); });
    connect(Edit8, &QLineEdit::editingFinished, this,
            [this] { Platform::runReportingErrors([this] { operationAccountLeft(); }); });

    // Row colours by state; a deposited cheque (holder changed) stands out while due.
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        const int state = cell.value(s("Ch_Flag")).toInt();
        QColor background;
        if (state == 2)
            background = QColor(255, 183, 111);
        else if (state == 3)
            background = QColor(201, 222, 237);
        else if (state == 4)
            background = QColor(255, 179, 217);
        else if (state == 0
                 && cell.value(s("Ch_Bank")).toDouble() != cell.value(s("Ch_Bank2")).toDouble())
            background = QColor(244, 249, 153);
        if (background.isValid() && !cell.selected)
            style.background = background;
        if (state >= 2)
            style.foreground = cell.selected ? style.foreground : QColor(Qt::black);
    });
}

bool TCheckListf::eventFilter(QObject *watched, QEvent *event)
{
    // Keys on the grid are taken here before the grid handles them. Enter opens the voucher, text
    // on the name or note column edits the matching filter box, and anything else falls through to
    // the base class.
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Platform::runReportingErrors([this] { openVoucher(); });
            return true;
        }
        // Typing on the name or note column narrows the list by what is typed; Backspace
        // clears that filter.
        // An empty list has no current cell: the column typed on last still counts.
        QString column = wwDBGrid1->currentFieldName();
        if (column.isEmpty())
            column = m_typingColumn;
        QLineEdit *box = column.compare(s("Bl_name"), Qt::CaseInsensitive) == 0 ? Edit11
            : column.compare(s("Ch_Note"), Qt::CaseInsensitive) == 0          ? Edit16
                                                                               : nullptr;
        const QString typed = key->text();
        // Ctrl and Alt combinations are left out so that shortcuts do not end up in the filter
        // text.
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (box && (key->key() == Qt::Key_Backspace || printable)) {
            // With "ab" in the box, typing "c" gives "abc", and Backspace empties the box rather
            // than removing one letter. setText does not emit textEdited, so the handler on the
            // box stays silent and the query has to be run explicitly below.
            box->setText(key->key() == Qt::Key_Backspace ? QString() : box->text() + typed);
            // Remembered because the next letter may leave the list empty. Backspace would then
            // find no current column, and the filter could not be cleared from the grid.
            m_typingColumn = column;
            Platform::runReportingErrors([this, column] {
                runQuery(currentSerial());
                // runQuery reopens the dataset, so the column is selected again to let the next
                // key go to the same filter.
                wwDBGrid1->setCurrentField(column);
            });
            return true;
        }
    }
    if (watched == Edit8 && event->type() == QEvent::MouseButtonDblClick) {
        Platform::runReportingErrors([this] {
            if (Core::SearchWindows::pickAccount()) {
                // Format 'f' with no decimals writes out the whole account number. The default
                // format keeps six significant digits and would turn 1234567 into 1.23457e+06.
                Edit8->setText(QString::number(
                    DataModule1->facmast.field(s("MS_NUM")).asFloat(), 'f', 0));
                // setText does not emit editingFinished, so the name beside the account is looked
                // up directly.
                operationAccountLeft();
            }
        });
        return true;
    }
    if (watched == EdAcNum && event->type() == QEvent::MouseButtonDblClick) {
        Platform::runReportingErrors([this] {
            if (Core::SearchWindows::pickAccount()) {
                EdAcNum->setText(QString::number(
                    DataModule1->facmast.field(s("MS_NUM")).asFloat(), 'f', 0));
                runQuery(currentSerial());
            }
        });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and closing

void TCheckListf::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    m_filter.type = dm.DocType;
    PageControl1->setCurrentIndex(0);
    Core::OpenTablesByName(dm, windowTables());
    // The settlement vouchers of instalments paid here take the highest number of their type
    // + 1.
    dm.SerNoMaxNext = true;
    dm.GiveSerNo = true;
    if (!dm.TCurType.isActive())
        dm.TCurType.open();
    // Holds back the requery that a change of index in CBSelCur would start while its entries are
    // being added.
    m_reading = true;
    for (dm.TCurType.first(); !dm.TCurType.eof(); dm.TCurType.next())
        CBSelCur->addItem(dm.TCurType.field(s("Cur_Desc")).asString(),
                          dm.TCurType.field(s("Cur_Code")).value());
    m_reading = false;
    applyType();
    runQuery();
    wwDBGrid1->setFocus();
}

// Fits the list to the document type: SQL, columns, titles and button captions. It opens the
// dataset before setting the columns; runQuery then reopens it with the filters read from the
// boxes.
void TCheckListf::applyType()
{
    const int documentType = type();
    const bool instalments = Accounting::ChequeRegister::isInstalmentType(documentType);
    const bool billsOfExchange = documentType == 65 || documentType == 66;
    wwDBGrid1->setDataset(m_list.get());
    QStringList columns{s("Ch_Num"), s("Bl_date"), s("Bl_acno"), s("Bl_name"), s("Ch_Amnt1"),
                        s("Cur_Short"), s("Ch_Amnt2"), s("Ch_EsDate"), s("CheckCase"),
                        s("Ch_SrDate"), s("Ch_Bank"), s("Ch_Bank2"), s("Ch_Note"), s("Bl_num"),
                        s("bl_note"), s("Ch_BlSerNo"), s("Bl_Year"), s("Ch_SerNo")};
    // Instalment types show Bl_Year, titled as the number of instalments, and drop Ch_Bank; the
    // other types do the reverse.
    if (!instalments)
        columns.removeAll(s("Bl_Year"));
    else
        columns.removeAll(s("Ch_Bank"));
    m_list->setSql(m_register.listSql());
    m_list->params() = m_register.params(m_filter);
    m_list->open();
    wwDBGrid1->setColumns(columns);
    const char *number = instalments ? "رقم القسط" : billsOfExchange ? "رقم الكمبيالة" : "رقم الشيك";
    const struct { const char *field; const char *title; int width; } titles[] = {
        {"Ch_Num", number, 80},
        {"Bl_date", "ت.الإصدار", 90},
        {"Bl_acno", "رقم الحساب", 80},
        {"Bl_name", "اسم الحساب", 200},
        {"Ch_Amnt1", "مبلغ ع.م", 90},
        {"Cur_Short", "العملة", 50},
        {"Ch_Amnt2", "مبلغ ع.أ", 90},
        {"Ch_EsDate", "ت.الحق", 90},
        {"CheckCase", "الحالة", 60},
        {"Ch_SrDate", instalments ? "ت/التسديد" : "صرف/ارجاع", 90},
        {"Ch_Bank", "البنك", 80},
        {"Ch_Bank2", instalments ? "ح/التسديد" : "ح/الصرف", 80},
        {"Ch_Note", "ملاحظات الشيك", 140},
        {"Bl_num", "رقم السند", 70},
        {"bl_note", "ملاحظات السند", 200},
        {"Ch_BlSerNo", "م.السند", 60},
        {"Bl_Year", "عدد الأقساط", 80},
        {"Ch_SerNo", "م.الشيك", 60},
    };
    for (const auto &title : titles) {
        wwDBGrid1->setColumnTitle(s(title.field), s(title.title));
        wwDBGrid1->setColumnWidth(s(title.field), title.width);
    }
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*wwDBGrid1, s("Bl_name"));
    BSarf->setText(instalments ? s("تسديد") : s("صرف"));
    Button1->setText(instalments ? s("إلغاء التسديد") : s("إلغاء: صرف/إرجاع/تجيير"));
    // Instalments can be paid or have their payment cancelled here, so the return, endorse and
    // settle buttons are hidden for them.
    for (QPushButton *button : {BBack, BTjeer, BTasded})
        button->setVisible(!instalments);
}

// The list and the tables are closed before the base class handles the event, because the window
// deletes itself on close. A window that was not shown has opened nothing in FormShow, so there is
// nothing to close.
void TCheckListf::closeEvent(QCloseEvent *event)
{
    if (isFormShown())
        run([this] {
            m_list->close();
            Core::CloseTablesByName(*DataModule1, windowTables(), false);
        });
    Accounting::ListFrame::closeEvent(event);
}

// ---------------------------------------------------------------- the list

void TCheckListf::readFilters()
{
    using F = Accounting::ChequeFilter;
    const int state = CbCase->currentIndex();
    m_filter.state = state > 0 ? std::optional<int>(state - 1) : std::nullopt;
    const int currency = CBSelCur->currentIndex();
    // Index 0 takes all cheques, index 1 the foreign ones, and from index 2 on a single currency
    // whose code comes from the item data rather than from the position. The first two choices
    // leave the code at 1.
    m_filter.currency = currency <= 0 ? F::Currency::All
        : currency == 1               ? F::Currency::ForeignOnly : F::Currency::One;
    m_filter.currencyCode = currency > 1 ? CBSelCur->currentData().toInt() : 1;
    GroupBox12->setVisible(currency > 1);

    const int dateKind = ComboBox1->currentIndex();
    wwDBDateTimePicker1->setEnabled(dateKind > 0);
    wwDBDateTimePicker2->setEnabled(dateKind > 0);
    m_filter.dateKind = F::DateKind(std::clamp(dateKind, 0, 3));
    m_filter.from = wwDBDateTimePicker1->date();
    m_filter.to = wwDBDateTimePicker2->date();

    const int accountKind = ComboBox2->currentIndex();
    EdAcNum->setEnabled(accountKind > 0);
    // Reset first and set again only when the account is found. An unknown number shows the
    // message, leaves Edit1 empty and lists cheques without an account restriction.
    m_filter.accountKind = F::AccountKind::None;
    Edit1->clear();
    if (accountKind > 0 && !EdAcNum->text().isEmpty()) {
        const double account = Platform::typedNumber(EdAcNum->text());
        const QVariant name = DataModule1->connection().scalar(
            s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"), {{s("a"), account}});
        if (!name.isValid()) {
            Platform::messages().showMessage(s("خطأ : رقم الحساب غير مسجل"));
        } else {
            Edit1->setText(name.toString());
            m_filter.account = account;
            m_filter.accountKind = F::AccountKind(accountKind);
        }
    } else if (accountKind == 0) {
        // Going back to all accounts empties the box, so choosing an account kind later starts
        // without an old number.
        EdAcNum->clear();
    }

    Edit3->setEnabled(RbChNumSp->isChecked());
    Edit4->setEnabled(RbChNumSp->isChecked());
    // Cleared on each read, so a range from an earlier query does not linger. With 100 in Edit3
    // and nothing in Edit4 no range is set; with 100 and 200 the filter holds the pair (100, 200).
    m_filter.numbers.reset();
    if (RbChNumSp->isChecked() && !Edit3->text().isEmpty() && !Edit4->text().isEmpty())
        m_filter.numbers = {
            {Platform::typedNumber(Edit3->text()), Platform::typedNumber(Edit4->text())}};

    const int amountKind = ComboBox3->currentIndex();
    Edit2->setEnabled(amountKind > 0);
    Edit5->setEnabled(amountKind > 0);
    m_filter.amountKind = F::AmountKind::None;
    if (amountKind > 0 && !Edit2->text().isEmpty() && !Edit5->text().isEmpty()) {
        m_filter.amountKind = F::AmountKind(amountKind);
        m_filter.lowAmount = Platform::typedNumber(Edit2->text());
        m_filter.highAmount = Platform::typedNumber(Edit5->text());
    }
    m_filter.name = Edit11->text();
    m_filter.note = Edit16->text();
}

// Rebuilds the list, the sums and the buttons from the filter boxes. The cursor goes to the cheque
// with the given serial; with the default serial, or when the cheque no longer matches the filter,
// it goes to the first row.
void TCheckListf::runQuery(qint64 serial)
{
    // readFilters enables, disables and clears boxes and may show a message. A box that loses the
    // focus on the way can emit editingFinished, which would start a second query inside this one.
    m_reading = true;
    readFilters();
    m_reading = false;
    m_list->close();
    // The SQL text was set by applyType; just the parameters change here, and the dataset must be
    // closed and opened again for them to take effect.
    m_list->params() = m_register.params(m_filter);
    m_list->open();
    if (serial <= 0 || !m_list->locate(s("Ch_SerNo"), serial))
        m_list->first();
    // The register computes the sums from the same m_filter as the list, so both have to be
    // refreshed together.
    const Accounting::ChequeRegister::Sums sums = m_register.sums(m_filter);
    Edit10->setText(QString::number(sums.count));
    const int decimals = DataModule1 ? DataModule1->LocalDecimals : 2;
    Core::showAmount(DBEdit1, sums.local, decimals);
    Core::showAmount(DBEdit2, sums.foreign, decimals);
    // An account typed for an operation is dropped on each requery, so it is not carried over to
    // another cheque.
    Edit8->clear();
    Edit9->clear();
    updateButtons();
}

// Returns 0 when the list is closed or empty. Callers treat 0 or less as no cheque, which makes
// this the common guard before the fields of the current row are read.
qint64 TCheckListf::currentSerial() const
{
    if (!m_list->isActive() || m_list->isEmpty())
        return 0;
    return m_list->field(s("Ch_SerNo")).asLongLong();
}

// Asks ChequeRegister what is offered for this type and state, so the rules are not repeated in
// the window. With no current row a default Offered is used.
void TCheckListf::updateButtons()
{
    const bool row = currentSerial() > 0;
    const int state = row ? m_list->field(s("Ch_Flag")).asInt() : 0;
    const Accounting::ChequeRegister::Offered offer =
        row ? Accounting::ChequeRegister::offeredToUser(type(), state)
            : Accounting::ChequeRegister::Offered{};
    BSarf->setEnabled(offer.cash);
    BBack->setEnabled(offer.giveBack);
    BTjeer->setEnabled(offer.endorse);
    BTasded->setEnabled(offer.settle);
    Button1->setEnabled(offer.cancel);
}

// ---------------------------------------------------------------- operations

void TCheckListf::startOperation(int operation)
{
    if (currentSerial() <= 0)
        return;
    const bool instalments = Accounting::ChequeRegister::isInstalmentType(type());
    m_operation = operation;
    const char *title = "صرف";
    QString account;
    // The proposed date is the cheque's Ch_EsDate, except for endorsing, which proposes today. If
    // the field holds no valid date, today is used as well.
    QDate date = m_list->field(s("Ch_EsDate")).asDate();
    // Cashing a cheque that is no instalment matches none of these branches and keeps the
    // defaults: the first title, an empty account and the Ch_EsDate date.
    if (operation == Core::ChequeCash && instalments) {
        title = "تسديد قسط";
    } else if (operation == Core::ChequeReturn) {
        title = "إرجاع";
        // A return proposes the account in Bl_acno; the user can still change it.
        account = QString::number(m_list->field(s("Bl_acno")).asFloat(), 'f', 0);
    } else if (operation == Core::ChequeEndorse) {
        title = "تجيير";
        date = Platform::Clock::today();
    } else if (operation == Core::ChequeSettle) {
        title = "تسديد";
        account = s("0");
    }
    GBSarf->setText(s(title));
    Label1->setText(instalments ? s("رقم ح/التسديد") : s("رقم ح/البنك"));
    Edit8->setText(account);
    Edit9->clear();
    DTPSarf->setDate(date.isValid() ? date : Platform::Clock::today());
    const bool settle = operation == Core::ChequeSettle;
    // Settling asks for no account: the account boxes are hidden, goAhead passes 0, and the focus
    // goes to the date instead.
    for (QWidget *widget : {static_cast<QWidget *>(Edit8), static_cast<QWidget *>(Edit9),
                            static_cast<QWidget *>(Label1)})
        widget->setVisible(!settle);
    PageControl1->setCurrentIndex(1);
    // Of the four operations this applies to a return, the one that fills in a visible account.
    // Its name is looked up here because setText does not emit editingFinished.
    if (!account.isEmpty() && !settle)
        operationAccountLeft();
    if (settle)
        DTPSarf->setFocus();
    else
        Edit8->setFocus();
}

// Shows the name of the typed account. An unknown number just leaves the name empty, without a
// message, and does not block anything at this point.
void TCheckListf::operationAccountLeft()
{
    if (Edit8->text().isEmpty()) {
        Edit9->clear();
        return;
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"),
        {{s("a"), Platform::typedNumber(Edit8->text())}});
    Edit9->setText(name.isValid() ? name.toString() : QString());
}

// Acts on the row that is current when the button is pressed, with the operation chosen in
// startOperation. If reading the number or operate throws, the lines after it are skipped, so the
// operation page stays open with what was entered.
void TCheckListf::goAhead()
{
    const qint64 serial = currentSerial();
    if (serial > 0) {
        // An account number that is no number is refused with its reason, never read as 0.
        const double account =
            m_operation == Core::ChequeSettle ? 0 : Platform::checkedTypedNumber(Edit8->text());
        m_register.operate(serial, m_operation, account, DTPSarf->date());
        // The operation may have changed the state, so the list is read again with the cursor on
        // the same cheque. If the state filter now excludes it, the first row becomes current.
        runQuery(serial);
    }
    PageControl1->setCurrentIndex(0);
    wwDBGrid1->setFocus();
    updateButtons();
}

void TCheckListf::cancelOperations()
{
    const qint64 serial = currentSerial();
    if (serial <= 0)
        return;
    using Messages = Platform::MessageService;
    // Nothing is changed unless the user answers yes.
    if (!Platform::messages().askYesNo(s("إلغاء عمليات: الصرف/الإرجاع/التجيير/الايداع"),
                                       s("تحذير"), Messages::Answer::No, Messages::Icon::Question))
        return;
    // The returned count selects the message: 0 says that no entries are recorded for the cheque,
    // otherwise the count is shown. The list is read again in both cases.
    const int entries = m_register.cancelOperations(serial);
    if (entries == 0)
        Platform::messages().showMessage(s("لا توجد قيود مسجلة للشيك"));
    else
        Platform::messages().showMessage(s("عدد قيود الشيك ") + QString::number(entries));
    runQuery(serial);
}

void TCheckListf::BPrintClick()
{
    if (!mayPrint())
        return;
    const int index = CBSelCur->currentIndex();
    int currency = 0;
    QString name;
    if (index <= 2) {
        const QVariant local = DataModule1->connection().scalar(
            s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = 1"));
        // If no currency has code 1, the text chosen in the combo box stands in for the name.
        name = local.isValid() ? local.toString() : CBSelCur->currentText();
    } else {
        currency = index;
        name = CBSelCur->currentText();
    }
    const qint64 serial = currentSerial();
    Platform::Report report = m_register.printReport(*m_list, windowTitle(), currency, name);
    previewOrPrint(report, isDirectPrint());
    // The report is given the live list, not a copy, so the cursor is put back on the cheque that
    // was current before printing.
    if (serial > 0)
        m_list->locate(s("Ch_SerNo"), serial);
}

// Exports through a separate dataset with its own SQL but with the m_filter of the last query, so
// the cursor and the columns of the grid are left alone.
void TCheckListf::exportList()
{
    // The export window is created on first use and kept in the global ExportF for later exports.
    if (!ExportF)
        ExportF = new TExportF;
    ExportF->setWindowTitle(s("تصدير ") + windowTitle());
    Platform::Dataset rows(&DataModule1->connection());
    rows.setSql(m_register.exportSql());
    Platform::Params params = m_register.params(m_filter);
    rows.params() = params;
    rows.open();
    ExportF->ExportDataSet = &rows;
    ExportF->exec();
    // rows is destroyed when this method returns, while ExportF lives on, so its pointer must not
    // stay set.
    ExportF->ExportDataSet = nullptr;
}

// Opens the document the current cheque belongs to, in the window that suits its Bl_type. A type
// that fits neither branch opens nothing, but the list is still refreshed.
void TCheckListf::openVoucher()
{
    const qint64 serial = currentSerial();
    if (serial <= 0)
        return;
    // The voucher's number and type are read up front, while the cursor is still on the row the
    // user chose.
    const qint64 voucher = m_list->field(s("Ch_BlSerNo")).asLongLong();
    const int voucherType = m_list->field(s("Bl_type")).asInt();
    TDataModule1 &dm = *DataModule1;
    // DocType is shared through the data module and is overwritten for types 67 and 68. It is put
    // back below because FormShow takes the type of a register from it.
    const int registerType = dm.DocType;
    if (Accounting::VoucherDocument::isVoucherType(voucherType)) {
        TSndfrm::showDocument(this, voucher, voucherType, 2);
    } else if (voucherType == 67 || voucherType == 68) {
        dm.OpenBillSerNo = voucher;
        dm.DocType = voucherType;
        Admin::openRegisteredWindow(s("TKistSandF"), this, 2);
    }
    dm.DocType = registerType;
    // The tables are opened again and the list is read again, so that changes made in the voucher
    // window show up, with the cursor on the same cheque.
    Core::OpenTablesByName(dm, windowTables());
    runQuery(serial);
}
