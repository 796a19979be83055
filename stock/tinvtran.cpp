/*
 * Shows the movement card of one stock item, with its running balance and totals, and prints it
 * for that item or for a range of items. Leaving the item number runs takeItem, which fills in the
 * name, unit, dates and stores; buildCard then turns the state of the controls into options, has
 * m_card build its rows and binds them to the grid. Printing and opening a movement's document
 * both work on the rows of the last build. The range mode feeds its items one by one through the
 * same fields and the same buildCard. m_busy is held while code moves the focus or opens a search,
 * so that the focus handlers do not run inside each other.
 */
#include "tinvtran.h"

#include "stock/itemcardqueries.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/priceformat.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/buttonmenu.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

// Set when the window is first shown, not when it is constructed, and cleared by the destructor;
// it does not own the window.
TInvTran *InvTran = nullptr;

namespace {

// The item search as a line (or a movement) takes it: items only, never a group of items.
bool pickLineItem()
{
    // After true the callers read the chosen number from M_NUM of DataModule1->finmast, so that
    // dataset must not be moved in between.
    return Core::SearchWindows::pickItem(Core::SearchWindows::ItemChoice::LineItem);
}

// The captions are UTF-8 literals with Arabic text, hence fromUtf8 rather than a Latin-1
// conversion.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Three decimals without the padding of the width: 12.5 is formatted as ten characters and trimmed
// to "12.500". A figure longer than ten characters is not cut.
QString figure(double value)
{
    return QString::asprintf("%10.3f", value).trimmed();
}

} // namespace

// The card gets its connection and user code here, the code from Dm1F when that exists and from
// DataModule1 otherwise. buildControls has to run before connectHandlers, which uses the widgets
// through their pointers. Closing the window deletes it, so a caller must not keep its pointer
// after that.
TInvTran::TInvTran(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_card(DataModule1->connection(), Dm1F ? Dm1F->CurUserCode : DataModule1->CurUserCode)
{
    setObjectName(s("InvTran"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("مراجعة حركة صنف محدد"));
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

// The global is cleared only if it still points here; a newer window may have been shown and taken
// it over before this one is destroyed.
TInvTran::~TInvTran()
{
    if (InvTran == this)
        InvTran = nullptr;
}

// ItemBox and RangeBox sit side by side in the same row and take turns: RangeBox starts hidden,
// Button3 swaps them and backToItem swaps them back. The radio buttons start on the widest choice,
// so a first build covers all dates and all stores and keeps the transfers.
void TInvTran::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;

    ItemBox = new QGroupBox(s("بيانات الصنف"), this);
    ItemBox->setObjectName(s("GroupBox1"));
    auto *itemGrid = new QGridLayout(ItemBox);
    Edit1 = Core::numberEdit(ItemBox, "Edit1", Core::NumberInput::Whole);
    Edit5 = Core::numberEdit(ItemBox, "Edit5", Core::NumberInput::Whole, true);
    Edit2 = Core::numberEdit(ItemBox, "Edit2", Core::NumberInput::Whole, true);
    Edit5->setMinimumWidth(260);
    Button3 = new QPushButton(s("حركات صنف من رقم إلى رقم"), ItemBox);
    Button3->setObjectName(s("Button3"));
    CheckBox1 = new QCheckBox(s("تقرير بالعدد"), ItemBox);
    CheckBox1->setObjectName(s("CheckBox1"));
    itemGrid->addWidget(new QLabel(s("الرقم"), ItemBox), 0, 0);
    itemGrid->addWidget(Edit1, 0, 1);
    itemGrid->addWidget(new QLabel(s("الاسم"), ItemBox), 0, 2);
    itemGrid->addWidget(Edit5, 0, 3);
    itemGrid->addWidget(new QLabel(s("الوحدة"), ItemBox), 1, 0);
    itemGrid->addWidget(Edit2, 1, 1);
    itemGrid->addWidget(Button3, 1, 3);
    itemGrid->addWidget(CheckBox1, 1, 2);
    top->addWidget(ItemBox, 2);

    RangeBox = new QGroupBox(s("بيانات الأصناف"), this);
    RangeBox->setObjectName(s("GroupBox7"));
    auto *rangeGrid = new QGridLayout(RangeBox);
    Edit10 = Core::numberEdit(RangeBox, "Edit10", Core::NumberInput::Whole);
    Edit12 = Core::numberEdit(RangeBox, "Edit12", Core::NumberInput::Whole, true);
    Edit11 = Core::numberEdit(RangeBox, "Edit11", Core::NumberInput::Whole);
    Edit13 = Core::numberEdit(RangeBox, "Edit13", Core::NumberInput::Whole, true);
    CheckBox2 = new QCheckBox(s("على الطابعة مباشرة"), RangeBox);
    CheckBox2->setObjectName(s("CheckBox2"));
    ComboBox2 = new QComboBox(RangeBox);
    ComboBox2->setObjectName(s("ComboBox2"));
    // The order matters: runRange maps index 1 to WithoutPrice, 2 to WithAccount and anything else
    // to WithPrice. A choice inserted in the middle would print the wrong layout.
    ComboBox2->addItems({s("طباعة الحركات مع السعر"), s("طباعة الحركات بدون السعر"),
                         s("طباعة الحركات مع الحساب")});
    ComboBox2->setEnabled(false);
    Button5 = new QPushButton(s("إبدأ"), RangeBox);
    Button5->setObjectName(s("Button5"));
    // Stays disabled until rangeItemExit has accepted an upper number in Edit11.
    Button5->setEnabled(false);
    Button6 = new QPushButton(s("<< التالي"), RangeBox);
    Button6->setObjectName(s("Button6"));
    Button4 = new QPushButton(s("عودة"), RangeBox);
    Button4->setObjectName(s("Button4"));
    rangeGrid->addWidget(new QLabel(s("من الرقم"), RangeBox), 0, 0);
    rangeGrid->addWidget(Edit10, 0, 1);
    rangeGrid->addWidget(Edit12, 0, 2, 1, 2);
    rangeGrid->addWidget(new QLabel(s("إلى الرقم"), RangeBox), 1, 0);
    rangeGrid->addWidget(Edit11, 1, 1);
    rangeGrid->addWidget(Edit13, 1, 2, 1, 2);
    rangeGrid->addWidget(CheckBox2, 2, 0, 1, 2);
    rangeGrid->addWidget(ComboBox2, 2, 2, 1, 2);
    rangeGrid->addWidget(Button5, 3, 1);
    rangeGrid->addWidget(Button6, 3, 2);
    rangeGrid->addWidget(Button4, 3, 3);
    RangeBox->hide();
    top->addWidget(RangeBox, 2);

    auto *balance = new QGroupBox(s("الرصيد"), this);
    auto *balanceGrid = new QGridLayout(balance);
    Edit3 = Core::numberEdit(balance, "Edit3", Core::NumberInput::Whole, true);
    Edit4 = Core::numberEdit(balance, "Edit4", Core::NumberInput::Whole, true);
    balanceGrid->addWidget(new QLabel(s("السابق"), balance), 0, 0);
    balanceGrid->addWidget(Edit3, 0, 1);
    balanceGrid->addWidget(new QLabel(s("النهائي"), balance), 1, 0);
    balanceGrid->addWidget(Edit4, 1, 1);
    top->addWidget(balance);

    auto *period = new QGroupBox(s(" الفترة "), this);
    period->setObjectName(s("GroupBox3"));
    PeriodBox = period;
    auto *periodGrid = new QGridLayout(period);
    RadioButton1 = new QRadioButton(s("الكل"), period);
    RadioButton1->setObjectName(s("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(s("تحديد"), period);
    RadioButton2->setObjectName(s("RadioButton2"));
    wwDBDateTimePicker1 = new Platform::DataDatePicker(period);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(period);
    wwDBDateTimePicker2->setObjectName(s("wwDBDateTimePicker2"));
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        picker->setDate(Platform::Clock::today());
        picker->setCalendarPopup(true);
        // The pickers open up only with RadioButton2. While disabled they still hold dates, which
        // takeItem replaces with those of the item.
        picker->setEnabled(false);
    }
    periodGrid->addWidget(RadioButton1, 0, 0);
    periodGrid->addWidget(RadioButton2, 0, 1);
    periodGrid->addWidget(new QLabel(s("من"), period), 1, 0);
    periodGrid->addWidget(wwDBDateTimePicker1, 1, 1);
    periodGrid->addWidget(new QLabel(s("إلى"), period), 2, 0);
    periodGrid->addWidget(wwDBDateTimePicker2, 2, 1);
    top->addWidget(period);

    StoreBox = new QGroupBox(s("المخزن الفرعي"), this);
    StoreBox->setObjectName(s("GroupBox4"));
    auto *storeGrid = new QGridLayout(StoreBox);
    RadioButton3 = new QRadioButton(s("الكل"), StoreBox);
    RadioButton3->setObjectName(s("RadioButton3"));
    RadioButton3->setChecked(true);
    RadioButton4 = new QRadioButton(s("تحديد"), StoreBox);
    RadioButton4->setObjectName(s("RadioButton4"));
    ComboBox1 = new QComboBox(StoreBox);
    ComboBox1->setObjectName(s("ComboBox1"));
    ComboBox1->setEnabled(false);
    ComboBox1->setMinimumWidth(150);
    storeGrid->addWidget(RadioButton3, 0, 0);
    storeGrid->addWidget(RadioButton4, 0, 1);
    storeGrid->addWidget(ComboBox1, 1, 0, 1, 2);
    TransferBox = new QGroupBox(s("إستبعاد حركات الأرساليات الداخلية"), this);
    TransferBox->setObjectName(s("GroupBox5"));
    auto *transferLayout = new QHBoxLayout(TransferBox);
    RadioButton5 = new QRadioButton(s("لا"), TransferBox);
    RadioButton5->setObjectName(s("RadioButton5"));
    RadioButton5->setChecked(true);
    RadioButton6 = new QRadioButton(s("نعم"), TransferBox);
    RadioButton6->setObjectName(s("RadioButton6"));
    transferLayout->addWidget(RadioButton5);
    transferLayout->addWidget(RadioButton6);
    auto *storeColumn = new QVBoxLayout;
    storeColumn->addWidget(StoreBox);
    storeColumn->addWidget(TransferBox);
    top->addLayout(storeColumn);
    layout->addLayout(top);

    wwDBGrid1 = new Platform::DataGrid(this);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setSortHandler(&Platform::DataGrid::sortByField);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    auto *bottom = new QHBoxLayout;
    auto *totals = new QGroupBox(s("المجاميع"), this);
    auto *totalsLayout = new QHBoxLayout(totals);
    Edit8 = Core::numberEdit(totals, "Edit8", Core::NumberInput::Whole, true);
    Edit7 = Core::numberEdit(totals, "Edit7", Core::NumberInput::Whole, true);
    Edit6 = Core::numberEdit(totals, "Edit6", Core::NumberInput::Whole, true);
    Edit9 = Core::numberEdit(totals, "Edit9", Core::NumberInput::Whole, true);
    const struct { const char *caption; QLineEdit *edit; } figures[] = {
        {"عدد الحركات", Edit8}, {"مجموع صادر", Edit7}, {"مجموع وارد", Edit6},
        {"الرصيد النهائي", Edit9}};
    for (const auto &shown : figures) {
        totalsLayout->addWidget(new QLabel(s(shown.caption), totals));
        totalsLayout->addWidget(shown.edit);
    }
    bottom->addWidget(totals, 1);
    BPrint = addButton("BPrint", "F10", "طباعة ");
    BClose = addButton("BClose", "Esc", "خروج ");
    bottom->addWidget(BPrint);
    bottom->addWidget(BClose);
    layout->addLayout(bottom);
    resize(1180, 680);
}

// The radio buttons and CheckBox1 are connected through clicked, not toggled, so a setChecked from
// code, as in takeItem, changes the choice without building a card. CheckBox2 uses toggled, as its
// state alone decides whether ComboBox2 is enabled.
void TInvTran::connectHandlers()
{
    Edit1->installEventFilter(this);
    Edit10->installEventFilter(this);
    Edit11->installEventFilter(this);
    wwDBGrid1->installEventFilter(this);
    wwDBDateTimePicker2->installEventFilter(this);
    // Shared by the controls that rebuild at once. It takes no argument, so it can be connected
    // directly to clicked, whose checked flag is dropped, and buildCard keeps its default for
    // focusGrid.
    auto build = [this] { Platform::runReportingErrors([this] { buildCard(); }); };
    connect(RadioButton1, &QRadioButton::clicked, this, [this, build] {
        wwDBDateTimePicker1->setEnabled(false);
        wwDBDateTimePicker2->setEnabled(false);
        build();
    });
    // Choosing a period builds nothing yet; the card follows when the focus leaves the period box,
    // in focusMoved.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        wwDBDateTimePicker1->setEnabled(true);
        wwDBDateTimePicker2->setEnabled(true);
        wwDBDateTimePicker1->setFocus();
    });
    connect(RadioButton3, &QRadioButton::clicked, this, [this, build] {
        ComboBox1->clear();
        ComboBox1->setEnabled(false);
        build();
    });
    // Fills the list in the order of m_stores, because options() uses the list index as an index
    // into m_stores. Nothing is built until a store is picked from the popup.
    connect(RadioButton4, &QRadioButton::clicked, this, [this] {
        ComboBox1->setEnabled(true);
        ComboBox1->clear();
        for (const Stock::ItemStoreRow &store : m_stores)
            ComboBox1->addItem(QString::number(store.store) + QLatin1Char(' ') + store.name);
        if (!m_stores.empty()) {
            ComboBox1->setCurrentIndex(0);
            ComboBox1->showPopup();
        }
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so preselecting the
    // first store above does not build a card.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { storeChosen(index); });
    // The signal covers the whole application, so focusMoved has to sort out the moves that
    // concern this window. With this as the context object the connection ends with the window.
    connect(qApp, &QApplication::focusChanged, this, &TInvTran::focusMoved);
    connect(RadioButton5, &QRadioButton::clicked, this, build);
    connect(RadioButton6, &QRadioButton::clicked, this, build);
    connect(CheckBox1, &QCheckBox::clicked, this, build);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        Platform::runReportingErrors([this] { openMovementDocument(); });
    });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BPrint, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            // A direct print skips the menu and takes the layout with prices. Otherwise the menu
            // chooses the layout and the report goes out without the direct flag.
            if (isDirectPrint()) {
                printCard(Stock::CardLayout::WithPrice, true);
                return;
            }
            QMenu menu(this);
            menu.setObjectName(s("PopupMenuInvTrn"));
            menu.addAction(s("طباعة الحركة مع سعر"), this,
                           [this] { printCard(Stock::CardLayout::WithPrice, false); });
            menu.addAction(s("طباعة الحركة بدون سعر"), this,
                           [this] { printCard(Stock::CardLayout::WithoutPrice, false); });
            menu.addAction(s("طباعة الحركة مع إسم الحساب"), this,
                           [this] { printCard(Stock::CardLayout::WithAccount, false); });
            menu.exec(Platform::menuPlaceBeside(&menu, BPrint));
        });
    });
    connect(Button3, &QPushButton::clicked, this, [this] {
        ItemBox->hide();
        RangeBox->show();
        ComboBox2->setCurrentIndex(0);
        Edit10->setFocus();
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool direct) {
        ComboBox2->setEnabled(direct);
        if (direct)
            ComboBox2->setFocus();
        else
            Button5->setFocus();
    });
    connect(Button5, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { startRange(); });
    });
    connect(Button6, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            // In the step-by-step mode runRange writes the current item into Edit10, so equal
            // texts mean the upper end is reached. With items 5, 8 and 12 and an upper number of
            // 12, the button moves from 5 to 8 and to 12, and the next press returns to the single
            // item. If the range ends at 15, which has no movements, the position test ends it
            // after 12 instead.
            if (Edit10->text() != Edit11->text() && m_rangePosition + 1 < m_rangeItems.size())
                runRange(m_rangePosition + 1);
            else
                backToItem();
        });
    });
    connect(Button4, &QPushButton::clicked, this, [this] { backToItem(); });
}

// The set-up runs on the first showing only; m_shown keeps a later hide and show from resetting
// the item. When the sub-stores are not in use their boxes are hidden with the default choices in
// place, so options() then asks for all stores and excludes no transfers.
void TInvTran::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    InvTran = this;
    TDataModule1 &dm = *DataModule1;
    StoreBox->setVisible(dm.UseSubStores);
    TransferBox->setVisible(dm.UseSubStores);
    // Has to come before ShowCntr is read in the next line.
    dm.SetShowCntrValue();
    CheckBox1->setVisible(dm.ShowCntr);
    setWindowTitle(s("مراجعة حركة صنف محدد [ ") + dm.CurGroupName + s(" ]"));
    // An opener can hand over an item in CardNum; its card is then built straight away. Zero or
    // less leaves the window empty for the user to type a number.
    if (dm.CardNum > 0) {
        Edit1->setText(QString::number(dm.CardNum, 'f', 0));
        Platform::runReportingErrors([this, &dm] {
            if (takeItem(dm.CardNum))
                buildCard();
        });
    }
    // Comes after the build, which puts the focus in the grid, so that the window starts in the
    // item number either way.
    Edit1->setFocus();
}

// Plain F11 rebuilds the card with the present choices; F11 with a modifier goes on to the base
// class.
void TInvTran::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
        Platform::runReportingErrors([this] { buildCard(); });
        return;
    }
    Platform::FormWindow::keyPressEvent(event);
}

bool TInvTran::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The exit rules are skipped while m_busy is set, since a search window or a message opened by
    // a rule takes the focus too, and when isFocusGoingToAbandon() holds, so that giving up does
    // not first demand a valid number. The event itself is not consumed and still reaches the base
    // class.
    if (type == QEvent::FocusOut && !m_busy && !isFocusGoingToAbandon()) {
        if (watched == Edit1) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            Platform::runReportingErrors([this, reason] { Edit1Exit(reason); });
        } else if (watched == Edit10) {
            Platform::runReportingErrors([this] { rangeItemExit(Edit10, Edit12); });
        } else if (watched == Edit11) {
            Platform::runReportingErrors([this] { rangeItemExit(Edit11, Edit13); });
        } else if (watched == wwDBDateTimePicker2 && RadioButton2->isChecked()
                   && wwDBDateTimePicker1->date() > wwDBDateTimePicker2->date()) {
            // A period that ends before it starts sends the user back to its first date; buildCard
            // refuses the same case.
            wwDBDateTimePicker1->setFocus();
        }
    } else if (type == QEvent::MouseButtonDblClick && (watched == Edit1 || watched == Edit10
                                                       || watched == Edit11)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (pickLineItem())
            edit->setText(DataModule1->finmast.field(s("M_NUM")).asString());
        // The double click is consumed even when the search was cancelled, so the field does not
        // go on to select a word.
        return true;
    } else if (type == QEvent::KeyPress && watched == wwDBGrid1) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Platform::runReportingErrors([this] { openMovementDocument(); });
            // Consumed, so that the grid does not also act on the key.
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Gives an empty text both for an unknown number and for an item without a name, so it cannot
// serve as a test that the item exists.
QString TInvTran::itemName(double number)
{
    return DataModule1->connection()
        .scalar(s("SELECT M_name FROM Finmast WHERE M_NUM = :i"), {{s("i"), number}})
        .toString();
}

// Loads what belongs to the item but does not build the card; that is left to the caller or to a
// later focus move. An unknown number is reported, cleared and given the focus again, and the
// name, dates and stores of the previous item stay as they were.
bool TInvTran::takeItem(double number)
{
    Platform::Connection &db = DataModule1->connection();
    Platform::Statement item(db, s("SELECT M_name, M_unit FROM Finmast WHERE M_NUM = :i"));
    item.bind({{s("i"), number}});
    if (!item.next()) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        Edit1->clear();
        Edit1->setFocus();
        return false;
    }
    Edit5->setText(item.value(0).toString());
    Edit2->setText(item.value(1).toString());
    const auto [first, last] = m_card.itemDates(number);
    // An item without movements has no valid first date, and the pickers then keep their present
    // dates.
    if (first.isValid()) {
        wwDBDateTimePicker1->setDate(first);
        wwDBDateTimePicker2->setDate(last);
    }
    m_stores = m_card.itemStores(number);
    // The store list belongs to the previous item, so the choice goes back to all stores before
    // the list is emptied.
    RadioButton3->setChecked(true);
    ComboBox1->clear();
    ComboBox1->setEnabled(false);
    return true;
}

// An empty number opens the search, and leaving that empty too is allowed and does nothing. After
// a known item the focus goes on to the period box, and the card is built once the user leaves
// that box, so the period can be set first.
void TInvTran::Edit1Exit(Qt::FocusReason reason)
{
    // Held to the end of the method: the search, the message of takeItem and the move to
    // RadioButton1 all shift the focus, and without it those shifts would run the exit rules
    // again.
    const QScopedValueRollback<bool> guard(m_busy, true);
    if (Edit1->text().trimmed().isEmpty()) {
        if (pickLineItem())
            Edit1->setText(DataModule1->finmast.field(s("M_NUM")).asString());
        if (Edit1->text().trimmed().isEmpty())
            return;
    }
    if (takeItem(Platform::typedNumber(Edit1->text())))
        Platform::focusOnward(RadioButton1, reason);
}

// Builds the card when the user leaves the period box. Moves inside the box, as from one date to
// the other, to another window, or to nowhere do not count.
void TInvTran::focusMoved(QWidget *from, QWidget *to)
{
    // Only a move the person made from the period box to another control of the card, and
    // not one already overtaken by another (a refused date keeps its box).
    if (m_busy || !from || !to || to->window() != this || QApplication::focusWidget() != to
        || !PeriodBox->isAncestorOf(from) || PeriodBox->isAncestorOf(to)
        || isFocusGoingToAbandon())
        return;
    Platform::runReportingErrors([this] {
        if (RadioButton2->isChecked()
            && wwDBDateTimePicker1->date() > wwDBDateTimePicker2->date())
            wwDBDateTimePicker1->setFocus();
        else
            buildCard(false);   // the control the person went to keeps the keyboard
    });
}

// The index only rules out an empty choice; options() reads the store from ComboBox1 itself.
void TInvTran::storeChosen(int index)
{
    if (index < 0 || m_stores.empty())
        return;
    buildCard();
}

// Reads the whole choice from the controls at the time of the call, so a caller has to fill Edit1
// first, as runRange does. The dates are filled in even when period is false, and buildCard
// compares them only when it is true.
Stock::MovementCardOptions TInvTran::options() const
{
    Stock::MovementCardOptions options;
    options.item = Platform::typedNumber(Edit1->text());
    options.period = RadioButton2->isChecked();
    options.from = wwDBDateTimePicker1->date();
    options.to = wwDBDateTimePicker2->date();
    // Without stores the option falls back to all of them, which also ensures that m_stores.size()
    // - 1 below is a valid index.
    options.oneStore = RadioButton4->isChecked() && !m_stores.empty();
    if (options.oneStore) {
        const int index = ComboBox1->currentIndex();
        // An index outside the list takes the last store: with three stores and no selection (-1)
        // it is the one at position 2. The sign is tested before the conversion to size_t, where
        // -1 would become a huge number.
        options.store = m_stores.at(index >= 0 && size_t(index) < m_stores.size()
                                        ? size_t(index) : m_stores.size() - 1).store;
    }
    options.excludeTransfers = RadioButton6->isChecked();
    options.countReport = CheckBox1->isChecked();
    return options;
}

// False means only that the period is reversed; an empty item number returns true and leaves the
// shown card alone. focusGrid is false when the user has just moved to another control, which must
// keep the keyboard.
bool TInvTran::buildCard(bool focusGrid)
{
    if (Edit1->text().trimmed().isEmpty())
        return true;
    const Stock::MovementCardOptions chosen = options();
    if (chosen.period && chosen.from > chosen.to) {
        wwDBDateTimePicker1->setFocus();
        return false;
    }
    // The grid lets go of the rows while m_card rebuilds them, so it never displays a half-built
    // dataset, and is bound again before the columns are set.
    wwDBGrid1->setDataset(nullptr);
    m_card.build(chosen);
    wwDBGrid1->setDataset(&m_card.rows());
    wwDBGrid1->setColumns({s("Or_Offer"), s("Or_Dlvry"), s("Or_bill"), s("Desc"), s("Bl_num"),
                           s("Bl_date"), s("Or_prc11"), s("Or_qnt"), s("Bl_acno"), s("Bl_name")});
    const struct { const char *field; const char *title; const char *format; } columns[] = {
        {"Or_Offer", "صادر", "########0.000"}, {"Or_Dlvry", "وارد", "########0.000"},
        {"Or_bill", "الرصيد", "########0.000"}, {"Desc", "البيان", nullptr},
        {"Bl_num", "رقم المستند", nullptr},      {"Bl_date", "التاريخ", nullptr},
        {"Or_prc11", "السعر", nullptr},          {"Or_qnt", "الكمية", "###,###,##0.000"},
        {"Bl_acno", "رقم الحساب", nullptr},      {"Bl_name", "اسم الحساب", nullptr}};
    const QString priceFormat = Core::keptPriceFormat(DataModule1->shownPriceDecimals());
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        Platform::Field &field = m_card.rows().field(s(column.field));
        if (column.format)
            field.setDisplayFormat(s(column.format));
    }
    // The price has no format in the table above, because its number of decimals comes from the
    // data module at run time.
    m_card.rows().field(s("Or_prc11")).setDisplayFormat(priceFormat);
    // Each column starts as wide as its title and widens to the texts of its rows, so that
    // the account name, the last column, shows whole beside the others within the screen.
    for (int column = 0; column < wwDBGrid1->model()->columnCount(); ++column)
        wwDBGrid1->setColumnWidth(column, wwDBGrid1->horizontalHeader()->sectionSizeHint(column));
    Platform::widenColumnsToRows(*wwDBGrid1);
    showTotals();
    if (focusGrid)
        wwDBGrid1->setFocus();
    return true;
}

// The final balance is shown twice, in the balance box and among the totals, so both fields must
// be set together.
void TInvTran::showTotals()
{
    const Stock::MovementCardTotals &totals = m_card.totals();
    Edit3->setText(figure(totals.previous));
    Edit4->setText(figure(totals.final));
    Edit6->setText(figure(totals.in));
    Edit7->setText(figure(totals.out));
    Edit8->setText(QString::number(totals.rows));
    Edit9->setText(figure(totals.final));
}

// Prints the rows as last built, without reading the choices again, and does nothing before the
// first build. The item name is taken from Edit5, so runRange has to fill that field before it
// prints.
void TInvTran::printCard(Stock::CardLayout layout, bool direct)
{
    if (!FrmPreview || !Dm1F || !m_card.rows().isActive())
        return;
    TDataModule1 &dm = *DataModule1;
    // Both report balances are given the balance before the first row shown, not the final one.
    dm.RepBal1 = m_card.totals().previous;
    dm.RepBal2 = dm.RepBal1;
    Platform::Report report = Stock::cardReport(m_card, layout, Edit5->text());
    // The flag is shared through the data module, so it is raised for this one report and dropped
    // afterwards; left on, it would affect later prints.
    dm.PrintDirect = direct;
    FrmPreview->printReport(report, Dm1F->TGroupOptions, dm.PrintDirect);
    dm.PrintDirect = false;
}

// Opens the document behind the current row of the grid's dataset. False means there was no row,
// no window for its type, or that the window was not opened. Type 59 is singled out here and the
// other types are looked up in ItemCardQueries.
bool TInvTran::openMovementDocument()
{
    Platform::Dataset &rows = m_card.rows();
    if (!rows.isActive() || rows.isEmpty())
        return false;
    const int type = rows.field(s("Bl_Type")).asInt();
    const QString window = type == 59 ? s("TSarfItemsF")
                                      : Stock::ItemCardQueries::documentWindowOf(type);
    if (window.isEmpty())
        return false;
    TDataModule1 &dm = *DataModule1;
    // Type and serial number are handed over through the data module, so both must be set before
    // the window is opened.
    dm.DocType = type;
    dm.OpenBillSerNo = rows.field(s("Or_BlSerNo")).asLongLong();
    return Admin::openRegisteredWindow(window, this, 2);
}

// Serves both ends of the range. An empty field offers the search and may stay empty; an unknown
// number gets the focus back without a message and leaves the name beside it unchanged.
void TInvTran::rangeItemExit(QLineEdit *edit, QLineEdit *name)
{
    const QScopedValueRollback<bool> guard(m_busy, true);
    if (edit->text().trimmed().isEmpty()) {
        if (pickLineItem())
            edit->setText(DataModule1->finmast.field(s("M_NUM")).asString());
        if (edit->text().trimmed().isEmpty())
            return;
    }
    const QString found = itemName(Platform::typedNumber(edit->text()));
    // A separate query for existence, because itemName returns the same empty text for a nameless
    // item, which is a valid end of the range.
    const bool known = DataModule1->connection()
                           .scalar(s("SELECT 1 FROM Finmast WHERE M_NUM = :i"),
                                   {{s("i"), Platform::typedNumber(edit->text())}})
                           .isValid();
    if (!known) {
        edit->setFocus();
        return;
    }
    name->setText(found);
    if (edit == Edit11)
        Button5->setEnabled(true);
}

// Collects the items between the two numbers that have movements under the present choices, then
// starts with the first. Returns how many were found, not how many were shown or printed; 0 comes
// with a message and the return to the single item.
int TInvTran::startRange()
{
    m_rangeItems = m_card.itemsWithMovements(Platform::typedNumber(Edit10->text()),
                                             Platform::typedNumber(Edit11->text()), options());
    if (m_rangeItems.isEmpty()) {
        Platform::messages().showMessage(s("لا يوجد أصناف لها حركات خلال الفترة"));
        backToItem();
        return 0;
    }
    runRange(0);
    return int(m_rangeItems.size());
}

// With CheckBox2 set, each item from this position on is built and printed in turn and the window
// then returns to the single item. Without it one card is built and the method stops, leaving
// m_rangePosition for Button6 to go on from. A position past the end goes straight to backToItem.
void TInvTran::runRange(int from)
{
    const QScopedValueRollback<bool> guard(m_busy, true);
    const bool direct = CheckBox2->isChecked();
    const Stock::CardLayout layout = ComboBox2->currentIndex() == 1 ? Stock::CardLayout::WithoutPrice
        : ComboBox2->currentIndex() == 2 ? Stock::CardLayout::WithAccount
                                         : Stock::CardLayout::WithPrice;
    for (int index = from; index < m_rangeItems.size(); ++index) {
        m_rangePosition = index;
        const double item = m_rangeItems.at(index);
        // Format 'f' without decimals keeps a long item number whole; the default format of a
        // double would switch to an exponent.
        const QString number = QString::number(item, 'f', 0);
        // options() takes the item from Edit1, so it must be set before buildCard. takeItem is not
        // used here because it would replace the period's dates and set the store choice back to
        // all.
        Edit1->setText(number);
        Edit5->setText(itemName(item));
        // Edit10 moves along with the range; Button6 compares it with Edit11 to find the end.
        Edit10->setText(number);
        Edit12->setText(Edit5->text());
        m_stores = m_card.itemStores(item);
        buildCard();
        if (!direct)
            return;
        printCard(layout, true);
    }
    backToItem();
}

// Leaves Edit1 with whatever item was last put there, so after a range it holds the last one
// built. PrintDirect is cleared here as well, so that the range mode cannot leave it set for other
// reports.
void TInvTran::backToItem()
{
    RangeBox->hide();
    ItemBox->show();
    DataModule1->PrintDirect = false;
    Edit1->setFocus();
}
