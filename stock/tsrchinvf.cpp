/*
 * Runs the modal item picker: pick() shows the window, the first show event restores the
 * remembered mode and filters, and DoSql() builds and opens the list from them. User choices write
 * their state to the data module or m_store and then requery, while typing either moves within the
 * loaded list or requeries, depending on the mode. confirm() copies the selected row's number to
 * the data module, which is where callers read the result. Since mode and type are shared through
 * the module, a change made here carries over to the next opening.
 */
#include "tsrchinvf.h"

#include "tinmstform.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/keyfilters.h"
#include "core/tdatamodule1.h"
#include "platform/keyboard.h"
#include "platform/messageservice.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/inputfilter.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/singleinstance.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Captions and SQL pass through here because the Arabic literals are UTF-8; column names use
// field() below, which is enough for plain ASCII.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Dereferences the global pointer without a check, so DataModule1 must exist before the window is
// constructed: the constructor already takes its connection.
TDataModule1 &dm()
{
    return *DataModule1;
}

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier;
}

using Mode = Stock::ItemSearchQuery::Mode;

// About eight pixels for each character of a column's display width.
constexpr int CharacterWidth = 8;

} // namespace

TSrchInvf::TSrchInvf(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("SrchInvf"));
    setWindowTitle(text("البحث عن اصناف المخزن"));
    QInvSearch.setConnection(&dm().connection());
    QInvSearch.setObjectName(QStringLiteral("QInvSearch"));
    // Prepared with an empty filter before the grid is attached further down. Nothing is opened in
    // the constructor; the first rows come from DoSql() in showEvent().
    Stock::ItemSearchQuery::prepare(QInvSearch, {});

    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    layout->addLayout(filters);

    auto *modeBox = new QGroupBox(text("  البحث حسب  "), this);
    auto *modeLayout = new QVBoxLayout(modeBox);
    CombBox1 = new QComboBox(modeBox);
    CombBox1->setObjectName(QStringLiteral("CombBox1"));
    // The order of these entries is part of the logic. An entry's index goes through modeOf() into
    // InSearchMode, and showEvent() casts the stored mode back to an index, so a new or moved
    // entry needs the matching change in ItemSearchQuery::Mode.
    CombBox1->addItems({text("رقم الصنف"), text("اسم الصنف - بداية"), text("جزء من الاسم"),
                        text("الرقم الاصلي"), text("جزء من الرقم الاصلي")});
    modeLayout->addWidget(CombBox1);
    filters->addWidget(modeBox, 2);

    auto *textBox = new QGroupBox(text("  البحث عن  "), this);
    auto *textLayout = new QVBoxLayout(textBox);
    SearchEd = new QLineEdit(textBox);
    SearchEd->setObjectName(QStringLiteral("SearchEd"));
    textLayout->addWidget(SearchEd);
    filters->addWidget(textBox, 3);

    auto *typeBox = new QGroupBox(text("  نوع الصنف"), this);
    auto *typeLayout = new QGridLayout(typeBox);
    RadioButton1 = new QRadioButton(text("الكل"), typeBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(text("تحديد"), typeBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ComboBox222 = new QComboBox(typeBox);
    ComboBox222->setObjectName(QStringLiteral("ComboBox222"));
    typeLayout->addWidget(RadioButton1, 0, 0);
    typeLayout->addWidget(RadioButton2, 0, 1);
    typeLayout->addWidget(ComboBox222, 1, 0, 1, 2);
    filters->addWidget(typeBox, 2);

    StoreGroup = new QGroupBox(text("  المخزن الفرعي  "), this);
    StoreGroup->setObjectName(QStringLiteral("StoreGroup"));
    auto *storeLayout = new QGridLayout(StoreGroup);
    RadioButton3 = new QRadioButton(text("الكل"), StoreGroup);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4 = new QRadioButton(text("تحديد"), StoreGroup);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    ComboBox2 = new QComboBox(StoreGroup);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    storeLayout->addWidget(RadioButton3, 0, 0);
    storeLayout->addWidget(RadioButton4, 0, 1);
    storeLayout->addWidget(ComboBox2, 1, 0, 1, 2);
    filters->addWidget(StoreGroup, 2);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setDataset(&QInvSearch);
    // Widths are in characters and become pixels in the loop below with 8 pixels of padding: 10
    // characters give 10 * 8 + 8 = 88, and 40 give 328.
    const struct { const char *name; const char *title; int width; } columns[] = {
        {"M_NUM", "رقم الصنف ", 10}, {"M_NAME", "إسم الصنف ", 40}, {"M_UNIT", "الوحدة ", 8},
        {"M_LBAL", "الرصيد ", 9}, {"M_slpr1", "سعر البيع", 9}, {"m_lprpr", "سعر الشراء", 9},
        {"M_orgn", "الرقم الاصلى", 15}, {"M_orgn2", "رقم البديل", 10}};
    QStringList names;
    for (const auto &column : columns)
        names.append(field(column.name));
    wwDBGrid1->setColumns(names);
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(field(column.name), text(column.title));
        wwDBGrid1->setColumnWidth(field(column.name), column.width * CharacterWidth + 8);
    }
    layout->addWidget(wwDBGrid1, 1);

    auto *bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    bottom->addWidget(Label3);
    bottom->addStretch();
    auto button = [this, bottom](const char *name, const char *caption) {
        QPushButton *created = addButton(name, caption);
        bottom->addWidget(created);
        return created;
    };
    BitBtn4 = button("BitBtn4", "عرض بيانات الصنف");
    BitBtn3 = button("BitBtn3", "تسجيل صنف جديد");
    BitBtn2 = button("BitBtn2", "عودة");
    BitBtn1 = button("BitBtn1", "موافق");

    // Handlers that reach the database run inside runReportingErrors, because an exception must
    // not escape a slot into Qt's event loop. Cancel and chooseSomeTypes() are connected directly,
    // as neither runs a query.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { confirm(true); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BitBtn4Click(); }); });
    // A double click obeys the enabled state of OK, and passes false so that with Tag 1 the search
    // stays open after the item card closes.
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (BitBtn1->isEnabled())
            Platform::runReportingErrors([this] { confirm(false); });
    });
    // textEdited fires for the user's typing only, so the clear() in setMode() does not start a
    // second search. The clicked and activated signals below are chosen to the same effect:
    // showEvent() can set the radio buttons and combos without running a query for each.
    connect(SearchEd, &QLineEdit::textEdited, this,
            [this] { Platform::runReportingErrors([this] { searchTextChanged(); }); });
    connect(CombBox1, &QComboBox::activated, this,
            [this](int mode) { Platform::runReportingErrors([this, mode] { setMode(mode); }); });
    connect(RadioButton1, &QRadioButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { chooseAllTypes(); }); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { chooseSomeTypes(); });
    connect(ComboBox222, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors([this, index] { chooseType(ComboBox222->itemText(index)); });
    });
    connect(RadioButton3, &QRadioButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { chooseAllStores(); }); });
    connect(RadioButton4, &QRadioButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { chooseSomeStores(); }); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors([this, index] { chooseStore(ComboBox2->itemText(index)); });
    });
    resize(1000, 560);
}

TSrchInvf::~TSrchInvf() = default;

// Tag and item choice are set before showModal(), because the show event reads both, the choice
// through DoSql(). The answer comes from the data module and not from the dialog result: OK on an
// empty list also accepts, yet picks nothing.
bool TSrchInvf::pick(int tag, QWidget *parent, Core::SearchWindows::ItemChoice choice)
{
    TSrchInvf *search = Platform::SingleInstance<TSrchInvf>::openOrNew(parent);
    search->setTag(tag);
    search->m_lineItemsOnly = choice == Core::SearchWindows::ItemChoice::LineItem;
    search->showModal();
    return DataModule1->SearchPicked;
}

// Sets the window up once per window object. m_shown is raised before the work starts, so a later
// show event leaves the user's text, filters and result as they are.
void TSrchInvf::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        TDataModule1 &module = dm();
        // Cleared before anything can be picked, so that closing the window by Cancel does not
        // hand the caller the result of an earlier search.
        module.SearchPicked = false;
        CombBox1->setCurrentIndex(int(Stock::ItemSearchQuery::modeOf(module.InSearchMode)));
        if (CombBox1->currentIndex() == int(Mode::Number))
            Core::setNumberInput(SearchEd, Core::NumberInput::Whole);
        // The type list has to be filled before the index is set below, since that step checks the
        // remembered type against count().
        Core::FillInvTypeComboBox(this, module);
        wwDBGrid1->setColumnVisible(field("M_orgn2"), module.GrpInvOrgn2Show);
        if (module.InSearchType != 0) {
            RadioButton2->setChecked(true);
            setComboReadOnly(ComboBox222, false);
            // The remembered type number serves directly as the entry index. With 6 entries, type
            // 3 selects index 3, while type 8 leaves the box blank although the query still
            // filters on type 8.
            ComboBox222->setCurrentIndex(module.InSearchType < ComboBox222->count()
                                             ? module.InSearchType : -1);
            module.InSearchTypeAll = 0;
        } else {
            RadioButton1->setChecked(true);
            setComboReadOnly(ComboBox222, true);
            ComboBox222->setCurrentIndex(-1);
            module.InSearchTypeAll = 9;
        }
        // The sub-store filter belongs to the window, so it starts at 0, meaning all stores,
        // whatever the previous search used.
        m_store = 0;
        RadioButton3->setChecked(true);
        setComboReadOnly(ComboBox2, true);
        StoreGroup->setVisible(module.UseSubStores);
        Core::SetKeyLockState(Core::LockKey::CapsLock, false);
        SearchEd->setLayoutDirection(Qt::RightToLeft);
        // Tags 7 and 9 both come from the item card, so the buttons that would open an item card
        // are hidden for both.
        const bool extraButtons = tag() != 7 && tag() != 9;
        BitBtn3->setVisible(extraButtons);
        BitBtn4->setVisible(extraButtons);
        // Comes after all the state above because DoSql() reads the mode, the type, the store
        // radio button and m_store.
        DoSql();
        SearchEd->setFocus();
    });
}

// Every reload goes through here. It closes the dataset, prepares it again from the current
// filters and opens it, then reapplies the price format, the column visibility and the count.
void TSrchInvf::DoSql()
{
    TDataModule1 &module = dm();
    Stock::ItemSearchQuery::Filter filter;
    filter.mode = Stock::ItemSearchQuery::modeOf(module.InSearchMode);
    filter.text = SearchEd->text();
    filter.itemType = module.InSearchType;
    filter.itemTypeSwitch = module.InSearchTypeAll;
    // The chosen store counts only while "تحديد" is checked; 0 stands for no store filter.
    filter.store = RadioButton4->isChecked() ? m_store : 0;
    filter.lineItemsOnly = m_lineItemsOnly;
    QInvSearch.close();
    Stock::ItemSearchQuery::prepare(QInvSearch, filter);
    QInvSearch.open();
    for (const char *price : {"M_slpr1", "m_lprpr"})
        QInvSearch.field(field(price)).setDisplayFormat(module.priceFormat());
    // The purchase price column shows only for an administrator or a user with PurchaseAllRight,
    // and this is decided again at each reload.
    wwDBGrid1->setColumnVisible(field("m_lprpr"), module.IsAdmin || module.PurchaseAllRight);
    Label3->setText(text("عدد الأصناف ") + QString::number(QInvSearch.recordCount()));
    // Each reload ends with the focus in the search box. A caller that wants it elsewhere must
    // move it after DoSql(), as chooseSomeStores() does.
    SearchEd->setFocus();
}

void TSrchInvf::setMode(int mode)
{
    // Stored first, because the reload below and the keyboard switch on the box's FocusIn both
    // read the mode from the data module.
    dm().InSearchMode = int(Stock::ItemSearchQuery::modeOf(mode));
    CombBox1->setCurrentIndex(dm().InSearchMode);
    // The whole-number input filter suits only the number mode; the other modes replace it with an
    // empty one so that letters can be typed.
    if (dm().InSearchMode == int(Mode::Number))
        Core::setNumberInput(SearchEd, Core::NumberInput::Whole);
    else
        Platform::InputFilterHook::install(SearchEd, {});
    // Text typed for one mode is not carried into another. Clearing it from code emits no
    // textEdited, hence the explicit reload.
    SearchEd->clear();
    DoSql();
}

// Number, beginning of name and original number only move the current row in the list already
// loaded, and record a miss in m_typedNotFound. The two "part of" modes requery on each edit
// instead.
void TSrchInvf::searchTextChanged()
{
    m_typedNotFound = false;
    const QString typed = SearchEd->text().trimmed();
    // An emptied box reloads the list rather than locating a blank key, and the flag cleared above
    // lets Enter pick again.
    if (typed.isEmpty()) {
        DoSql();
        return;
    }
    if (!QInvSearch.isActive())
        return;
    const auto prefix =
        Platform::LocateOption::PartialKey | Platform::LocateOption::CaseInsensitive;
    switch (Stock::ItemSearchQuery::modeOf(dm().InSearchMode)) {
    case Mode::Number:
        // The prefix is matched against the NumText column, not M_NUM, which confirm() reads as a
        // floating-point number. Typing 12 can therefore stop at 12 or at 125, whichever row comes
        // first.
        m_typedNotFound = !QInvSearch.locate(field("NumText"), typed, prefix);
        break;
    case Mode::NameBegins:
        m_typedNotFound = !QInvSearch.locate(field("M_NAME"), typed, prefix);
        break;
    case Mode::Original:
        m_typedNotFound = !QInvSearch.locate(field("M_orgn"), typed, prefix);
        break;
    case Mode::NameContains:
    case Mode::OriginalContains:
        // No miss is recorded here: text that matches nothing leaves an empty list, and confirm()
        // picks nothing from that.
        DoSql();
        break;
    }
}

void TSrchInvf::setComboReadOnly(QComboBox *combo, bool readOnly)
{
    combo->setEnabled(!readOnly);
    Platform::applyReadOnlyLook(combo, readOnly);
}

void TSrchInvf::chooseAllTypes()
{
    RadioButton1->setChecked(true);
    ComboBox222->setCurrentIndex(-1);
    setComboReadOnly(ComboBox222, true);
    // These two values change together: type 0 goes with switch 9 for all types, and a chosen type
    // goes with switch 0.
    dm().InSearchType = 0;
    dm().InSearchTypeAll = 9;
    DoSql();
}

// Only unlocks the box. The list and the remembered type stay as they were until chooseType()
// runs, unlike chooseSomeStores(), which selects the first store at once.
void TSrchInvf::chooseSomeTypes()
{
    RadioButton2->setChecked(true);
    setComboReadOnly(ComboBox222, false);
    ComboBox222->setFocus();
}

void TSrchInvf::chooseType(const QString &name)
{
    // The type is looked up by name because the query filters on its number. Where two types share
    // a name, the lowest number wins.
    Platform::Connection &db = dm().connection();
    QVariant number =
        db.scalar(text("SELECT Num FROM InvTypes WHERE Name = :n ORDER BY Num LIMIT 1"),
                  {{text("n"), name}});
    // A name that matches no type takes the last one.
    if (!number.isValid())
        number = db.scalar(text("SELECT Num FROM InvTypes ORDER BY Num DESC LIMIT 1"));
    RadioButton2->setChecked(true);
    dm().InSearchType = number.toInt();
    dm().InSearchTypeAll = 0;
    DoSql();
}

void TSrchInvf::chooseAllStores()
{
    RadioButton3->setChecked(true);
    ComboBox2->clear();
    setComboReadOnly(ComboBox2, true);
    m_store = 0;
    DoSql();
}

void TSrchInvf::chooseSomeStores()
{
    RadioButton4->setChecked(true);
    setComboReadOnly(ComboBox2, false);
    // Refilled from the table on each choice, so entries do not pile up and stores added meanwhile
    // appear.
    ComboBox2->clear();
    Platform::Statement stores(dm().connection(),
                               text("SELECT INVN_NO, INVN_DESC FROM INVENTORY ORDER BY INVN_NO"));
    while (stores.next())
        ComboBox2->addItem(stores.value(0).toString() + QLatin1Char(' ')
                           + stores.value(1).toString());
    m_store = 0;
    if (ComboBox2->count() > 0) {
        ComboBox2->setCurrentIndex(0);
        // The store number is the part before the first blank, so "12 Main store" gives 12 and
        // blanks within the name do no harm. chooseStore() parses the same format, so both depend
        // on how the entries are built above.
        m_store = ComboBox2->itemText(0).section(QLatin1Char(' '), 0, 0).toInt();
    }
    DoSql();
    // Has to follow DoSql(), which puts the focus in the search box.
    ComboBox2->setFocus();
}

void TSrchInvf::chooseStore(const QString &entry)
{
    int index = ComboBox2->findText(entry);
    // An entry that matches no store takes the last one.
    if (index < 0)
        index = ComboBox2->count() - 1;
    // Still negative only when the box has no entries; the current filter and list are then kept.
    if (index < 0)
        return;
    ComboBox2->setCurrentIndex(index);
    m_store = ComboBox2->itemText(index).section(QLatin1Char(' '), 0, 0).toInt();
    DoSql();
}

void TSrchInvf::BitBtn1Click()
{
    confirm(true);
}

// Publishes the selected row and closes the window, or with Tag 1 opens the item card first.
// fromButton is true for OK and for Enter, and false for a double click. An empty or closed list
// just closes the window without touching LineItemNo or PickedNum.
void TSrchInvf::confirm(bool fromButton)
{
    TDataModule1 &module = dm();
    if (!QInvSearch.isActive() || QInvSearch.isEmpty()) {
        accept();
        return;
    }
    const double number = QInvSearch.field(field("M_NUM")).asFloat();
    if (tag() != 7) {
        // finmast may not be open yet, and it must be before locate() can move it to the picked
        // item.
        if (!module.finmast.isActive())
            module.finmast.open();
        module.finmast.locate(field("M_NUM"), number);
    }
    module.LineItemNo = number;
    module.SearchPicked = true;
    if (tag() == 2)
        module.PickedNum = number;
    if (tag() != 1) {
        accept();
        return;
    }
    module.DocType = 40;
    module.CardNum = number;
    TInMstform *card = Platform::SingleInstance<TInMstform>::open(this);
    card->setTag(8);
    card->showModal();
    // The visibility test covers a search window that was closed while its card was showing; it is
    // not accepted a second time.
    if (fromButton && isVisible())
        accept();
}

void TSrchInvf::BitBtn3Click()
{
    // A card already exists, for instance when the search was opened from one, so it is not
    // reopened with another tag and item.
    if (Platform::SingleInstance<TInMstform>::instance())
        return;
    // A new item from the search starts at the top level, as from the menu.
    dm().CardNum = 0;
    TInMstform *card = Platform::SingleInstance<TInMstform>::open(this);
    card->setTag(9);
    card->showModal();
    // Reloads after the card closes so that a newly registered item can appear in the list and the
    // count.
    DoSql();
}

void TSrchInvf::BitBtn4Click()
{
    TDataModule1 &module = dm();
    if (!QInvSearch.isActive() || QInvSearch.isEmpty()
        || Platform::SingleInstance<TInMstform>::instance())
        return;
    if (!module.finmast.isActive())
        module.finmast.open();
    const double number = QInvSearch.field(field("M_NUM")).asFloat();
    // The card opens only if finmast really reached the item; otherwise it would show whichever
    // row finmast was on.
    if (!module.finmast.locate(field("M_NUM"), number))
        return;
    module.CardNum = number;
    TInMstform *card = Platform::SingleInstance<TInMstform>::open(this);
    card->setTag(5);
    card->showModal();
}

// Leaving the box always takes the last branch, which restores the Arabic layout, Caps Lock off
// and right-to-left text. Entering it in an original-number mode sets the opposite of all three,
// while InvEngSrch alone changes just the layout.
void TSrchInvf::setSearchKeyboard(bool entering)
{
    const Mode mode = Stock::ItemSearchQuery::modeOf(dm().InSearchMode);
    const bool original = mode == Mode::Original || mode == Mode::OriginalContains;
    if (entering && original) {
        Platform::keyboard().activateLayout(Platform::Keyboard::Layout::Latin);
        Core::SetKeyLockState(Core::LockKey::CapsLock, true);
        SearchEd->setLayoutDirection(Qt::LeftToRight);
    } else if (entering && dm().InvEngSrch) {
        Platform::keyboard().activateLayout(Platform::Keyboard::Layout::Latin);
    } else {
        Platform::keyboard().activateLayout(Platform::Keyboard::Layout::Arabic);
        Core::SetKeyLockState(Core::LockKey::CapsLock, false);
        SearchEd->setLayoutDirection(Qt::RightToLeft);
    }
}

bool TSrchInvf::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow): Enter in the box or the grid
    // confirms, the Down arrow in the box goes to the grid, and the box switches the keyboard.
    if (watched == SearchEd || watched == wwDBGrid1) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (isEnter(key)) {
                // A number scanned or typed that no item begins with is refused, not taken as
                // the row the list happens to show; the next scan replaces it.
                if (watched == SearchEd && m_typedNotFound) {
                    const bool byName = Stock::ItemSearchQuery::modeOf(dm().InSearchMode)
                        == Mode::NameBegins;
                    Platform::messages().showMessage(
                        text(byName ? "اسم الصنف غير موجود" : "رقم الصنف غير موجود"));
                    SearchEd->selectAll();
                    return true;
                }
                // The grid skips the not-found check above: pressing Enter there confirms the row
                // the user is standing on, whatever was typed. Returning true consumes the key, so
                // no other handler acts on it as well.
                Platform::runReportingErrors([this] { confirm(true); });
                return true;
            }
            if (watched == SearchEd && key->key() == Qt::Key_Down) {
                wwDBGrid1->setFocus();
                return true;
            }
        } else if (watched == SearchEd && isVisible()
                   && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            // Switching to another window or opening a popup such as the context menu also sends
            // focus events; these are ignored so the keyboard layout does not flip while the user
            // is still working in the box.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                setSearchKeyboard(event->type() == QEvent::FocusIn);
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
