/*
 * Shows and edits one item of the stock file on a card whose controls are bound straight to the
 * shared finmast dataset, so the card has no copy of the row. The constructor builds the header,
 * the pages and the buttons; the first showing opens the tables, applies the user's rights and
 * places finmast on the wanted item. From then on itemShown refills what is not bound to the row:
 * the movement queries, the price figures, the names and the picture. Saving and removing go
 * through Stock::ItemFile, with the checks of Stock::ItemRules around them. The window registers
 * itself in DataModule1->InMstform while it is open, and closing settles any pending edit before
 * it gives that place up.
 */
#include "tinmstform.h"

#include "barcodeview.h"
#include "itemfile.h"
#include "itemlabels.h"
#include "profitvaluation.h"
#include "itemrules.h"
#include "tsrchinvf.h"

#include "accounting/accountrules.h"
#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/imagefiles.h"
#include "core/recordpictures.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "core/tscicalcform.h"
#include "platform/messageservice.h"
#include "platform/widgets/buttonmenu.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/focusorder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// For captions and messages: the Arabic literals are UTF-8, with more than one byte to a letter.
// Passed through name() each byte would become a character of its own and the text would be
// unreadable.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// For identifiers in plain ASCII: object names, field names, template names and SQL. Keeping them
// apart from text() also marks which strings the user reads and which the code looks up.
QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// Dereferences the global without a test, so it may be called only while the data module exists.
// The destructor and closeEvent can run when that is no longer certain and test DataModule1
// themselves.
TDataModule1 &dm()
{
    return *DataModule1;
}

// The one finmast dataset of the program, not a private one: a move or an edit made on it by
// another window is a move or an edit on this card. That is why methods here check its state again
// after another window has been open.
Platform::Dataset &items()
{
    return DataModule1->finmast;
}

// Built anew at each call, so it takes the group code that is current at that moment. Without Dm1F
// the code passed is an empty string.
Core::RecordPictures pictures()
{
    return Core::RecordPictures(Dm1F ? Dm1F->CurGroupCode : QString());
}

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier;
}

// For quantities, with three decimals; itemShown sets it on the line quantities and their sums.
// Prices take dm().priceFormat() instead, so the two can differ in their number of decimals.
const char *const QuantityFormat = "########0.000";

// What the original-number fields let through with the original number used as barcode: digits,
// "-" and the letters up to `lastLetter`; letters are taken as capitals.
Platform::InputFilter originalNumberFilter(bool barcode, char lastLetter)
{
    // Both settings are captured by value because the filter lives on in the edit long after this
    // call. With barcode on and lastLetter 'D', a typed "b" gives "B", while "e" becomes "E", lies
    // beyond "D" and gives a null character. With lastLetter 'Z' the same "e" gives "E".
    return [barcode, lastLetter](QChar typed, const QString &, int) -> QChar {
        const QChar upper = typed.toUpper();
        // Without barcodes nothing is refused; the character is just turned into a capital.
        if (!barcode)
            return upper;
        if (upper.isDigit() || upper == QLatin1Char('-')
            || (upper >= QLatin1Char('A') && upper <= QLatin1Char(lastLetter)))
            return upper;
        return QChar();
    };
}

} // namespace

// Needs DataModule1, whose connection the queries take at once. The order of building counts:
// buildPages creates Button1 and BDeleteExpiry, and the loop over the captions creates the buttons
// that connectButtons looks up by name, so connectButtons has to come after both. No table is
// opened here; that waits for showCard.
TInMstform::TInMstform(QWidget *parent)
    : Platform::FormWindow(parent)
    , queries(DataModule1->connection())
{
    setObjectName(QStringLiteral("InMstform"));
    setWindowTitle(text("كرت الصنف "));

    auto *layout = new QVBoxLayout(this);
    auto *header = new QGroupBox(this);
    header->setObjectName(QStringLiteral("HeaderGroup"));
    layout->addWidget(header);
    buildHeader(header);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    buildPages();

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Each row gives object name, caption and hint, and a null hint means none. The object names
    // are keys: connectButtons and eventFilter find the buttons by them, with this spelling
    // ("Bsave", "bfirst"), so a name changed here must be changed there too.
    const struct { const char *objectName; const char *caption; const char *hint; } captions[] = {
        {"BNew", "جديد", "F6"}, {"BEdit", "تعديل", "F7"}, {"Bsave", "حفظ", "F8"},
        {"BCancel", "تجاهل", "تجاهل "}, {"BDel", "حذف", "Del"}, {"BFind", "بحث", "F9"},
        {"BPrint", "طباعة", "F10"}, {"bfirst", "الأول", nullptr}, {"BPrior", "السابق", nullptr},
        {"BNext", "التالي", nullptr}, {"BLast", "الأخير", nullptr},
        {"BBarcode", "طباعة باركود", nullptr}, {"BClose", "خروج", "Esc"},
    };
    buttons->addStretch();
    for (const auto &caption : captions)
        buttons->addWidget(addButton(caption.objectName, caption.caption, caption.hint));
    buttons->addStretch();
    connectButtons();
    // Enter and Tab go from the header's boxes on to the pages; the picture's buttons come after
    // them.
    Platform::placeAfterInFocusOrder(PageControl1, PictureGroup->findChildren<QWidget *>());

    // Keeps the account names, the group item's name and the barcode picture in step with the row.
    // A new row being typed counts as shown even if the dataset still calls itself empty, hence
    // the isEditing test. Three signals are needed because the value, the position and the state
    // of finmast can each change without the others. The connections take this window as context,
    // so they end with it while finmast lives on.
    auto follow = [this] {
        refreshNames();
        Barcode->setText(items().isActive() && (!items().isEmpty() || items().isEditing())
                             ? items().field(name("M_orgn")).asString()
                             : QString());
    };
    connect(&items(), &Platform::Dataset::rowChanged, this, follow);
    connect(&items(), &Platform::Dataset::currentRowChanged, this, follow);
    connect(&items(), &Platform::Dataset::stateChanged, this, follow);
    resize(1180, 740);
    Core::MyOnFormCreate(this);
}

// Clears the registration only if it still points to this card: another card may have registered
// itself in the meantime, and its pointer must stay. The data module may already be gone when the
// window is destroyed, so it is tested first.
TInMstform::~TInMstform()
{
    if (DataModule1 && DataModule1->InMstform == this)
        DataModule1->InMstform = nullptr;
}

// Makes an edit that works on a finmast field directly: what is committed in it lands in the
// shared row at once, though not yet in the table. The parent owns the edit, so callers keep the
// pointer only when they need it later.
Platform::DataEdit *TInMstform::bind(QWidget *parent, const char *objectName, const char *field)
{
    auto *edit = new Platform::DataEdit(parent);
    edit->setObjectName(name(objectName));
    edit->setDataField(&items(), name(field));
    // The card's many fields share the width of a 1280-pixel screen.
    edit->setMinimumWidth(70);
    return edit;
}

QLabel *TInMstform::nameLabel(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name(objectName));
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(70);
    return label;
}

// Makes the number edit and, beside it, the label for the account's name, and enters both in the
// maps the rest of the card works from. m_accountFields lets eventFilter recognise the edit on
// leaving and on a double-click; m_accountNames lets refreshNames fill the label. Only the edit is
// returned: the caller has to fetch the label from m_accountNames by field name and place it in a
// layout.
Platform::DataEdit *TInMstform::accountField(QWidget *parent, const char *objectName,
                                             const char *field, const char *labelName)
{
    Platform::DataEdit *edit = bind(parent, objectName, field);
    Core::setNumberInput(edit, Core::NumberInput::Whole);
    edit->setMaxLength(Accounting::AccountRules::MaxDigits);
    edit->setToolTip(text("انقر مرتين للبحث عن حساب"));
    m_accountFields.insert(edit, name(field));
    m_accountNames.insert(name(field), nameLabel(parent, labelName));
    return edit;
}

void TInMstform::buildHeader(QWidget *panel)
{
    TDataModule1 &module = dm();
    auto *outer = new QHBoxLayout(panel);
    auto *fields = new QGridLayout;
    outer->addLayout(fields, 1);
    // Works in pairs of grid columns: pair p has its caption in column 2p and its control from
    // column 2p + 1. A span covers whole pairs less the caption's column. The item name, with pair
    // 1 and span 2, has its caption in column 2 and its edit in columns 3 to 5, which leaves pair
    // 3 of that row to the kitchen. The caption is returned for callers that must hide it later.
    auto place = [&](int row, int pair, const char *caption, QWidget *control, int span = 1) {
        auto *label = new QLabel(text(caption), panel);
        fields->addWidget(label, row, pair * 2);
        fields->addWidget(control, row, pair * 2 + 1, 1, span * 2 - 1);
        return label;
    };
    // Puts a number and the name that belongs to it into one cell of the grid, sharing its width 2
    // to 3. The box, not the edit, is then what place() lays out.
    auto pairOf = [panel](QWidget *control, QWidget *extra) {
        auto *box = new QWidget(panel);
        auto *pair = new QHBoxLayout(box);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->addWidget(control, 2);
        pair->addWidget(extra, 3);
        return box;
    };

    // The item's own number. Leaving this field during an insert runs DBEdit1Exit, which may
    // replace what was typed by a member number.
    DbEdit1 = bind(panel, "DbEdit1", "M_NUM");
    DbEdit1->setMaxLength(Stock::ItemRules::MaxDigits);
    Core::setNumberInput(DbEdit1, Core::NumberInput::Whole);
    place(0, 0, "رقـــم الصنف", DbEdit1);
    DBEditName = bind(panel, "DBEditName", "M_name");
    place(0, 1, "اســـم الصنف", DBEditName, 2);

    // A barcode of the usual thirteen digits shows whole in the original and model numbers.
    auto holdBarcode = [](QLineEdit *edit) { Platform::keepTextWhole(edit, QString(13, u'0')); };
    DBEditOrgn = bind(panel, "DBEditOrgn", "M_orgn");
    DBEditOrgn->setLatinInput(true);
    DBEditOrgn->setLatinCapsLock(true);
    holdBarcode(DBEditOrgn);
    place(1, 0, "الرقم الاصلي ", DBEditOrgn);
    DBEditOrgn2 = bind(panel, "DBEditOrgn2", "M_orgn2");
    DBEditOrgn2->setLatinInput(true);
    DBEditOrgn2->setLatinCapsLock(true);
    DBEditOrgn2->setLayoutDirection(Qt::LeftToRight);
    holdBarcode(DBEditOrgn2);
    place(1, 1, "الموديل", DBEditOrgn2);
    place(1, 2, "وحـدة الصنف", bind(panel, "DBEditUnit", "M_unit"));
    auto *type = new Platform::DataLookupComboBox(panel);
    type->setObjectName(QStringLiteral("DBLookupComboBox1"));
    type->setLookup(&module.InvTypes, name("Num"), name("Name"));
    type->setDataField(&items(), name("M_type"));
    place(1, 3, "نــوع الصنف ", type);

    Barcode = new Stock::BarcodeView(panel);
    fields->addWidget(Barcode, 2, 0, 1, 2);
    place(2, 1, "عنوان الصنف ", bind(panel, "DBEditPlac", "M_plac"));
    auto *start = new Platform::DataDatePicker(panel);
    start->setObjectName(QStringLiteral("DBDateBDate"));
    start->setDataField(&items(), name("M_bdate"));
    place(2, 2, "تـاريـخ الـبدء ", start);
    auto *currency = new Platform::DataLookupComboBox(panel);
    currency->setObjectName(QStringLiteral("DBLookupComboBox2"));
    currency->setLookup(&module.TCurType, name("Cur_Code"), name("Cur_Desc"));
    currency->setDataField(&items(), name("M_CUR"));
    place(2, 3, "نوع العملة", currency);

    // Holds the number of another item, the one this item follows, so it has the same digit limit
    // as DbEdit1. A double-click opens the item search, and refreshNames writes the found item's
    // name into m_groupName.
    DBEditFlw = bind(panel, "DBEditFlw", "M_FLW");
    Core::setNumberInput(DBEditFlw, Core::NumberInput::Whole);
    DBEditFlw->setMaxLength(Stock::ItemRules::MaxDigits);
    DBEditFlw->setToolTip(text("انقر مرتين للبحث عن صنف"));
    m_groupName = nameLabel(panel, "LFollowName");
    place(3, 0, "يـتـبـع صنف ", pairOf(DBEditFlw, m_groupName), 2);
    // Must come before the next statement: accountField is what puts the supplier's name label
    // into m_accountNames, and the pair is built from that entry.
    DBEditSupporter = accountField(panel, "DBEditSupporter", "M_Supporter", "LSupporterName");
    place(3, 2, "رقم المورد", pairOf(DBEditSupporter, m_accountNames.value(name("M_Supporter"))),
          2);
    KitchenCombo = new Platform::DataLookupComboBox(panel);
    KitchenCombo->setObjectName(QStringLiteral("DBLookupKitchen"));
    KitchenCombo->setLookup(&module.Kitchens, name("Num"), name("Name"));
    KitchenCombo->setDataField(&items(), name("M_Ktchn"));
    // The caption is kept as well as the combo, because showCard hides the two together when the
    // business has no kitchens.
    KitchenLabel = place(0, 3, "محطة العمل", KitchenCombo);

    Dbedit7 = bind(panel, "Dbedit7", "M_BBAL");
    Core::setNumberInput(Dbedit7, Core::NumberInput::SignedDecimal);
    place(4, 0, "الرصيد الافتتاحي ", Dbedit7);
    Dbedit8 = bind(panel, "Dbedit8", "M_LBAL");
    Dbedit8->setReadOnly(true);
    place(4, 1, "الرصيد النـهـائـي ", Dbedit8);
    auto *minimum = bind(panel, "DBEditMin", "M_min");
    Core::setNumberInput(minimum, Core::NumberInput::Decimal);
    place(4, 2, "الحد الادني ", minimum);
    auto *maximum = bind(panel, "DBEditMax", "M_max");
    Core::setNumberInput(maximum, Core::NumberInput::Decimal);
    place(4, 3, "الحد الاقصى", maximum);
    // The odd columns hold the controls and the even ones the captions, so extra width goes to the
    // controls alone.
    for (int column : {1, 3, 5, 7})
        fields->setColumnStretch(column, 1);

    PictureGroup = new QGroupBox(text("الصورة"), panel);
    PictureGroup->setObjectName(QStringLiteral("PictureGroup"));
    auto *pictureLayout = new QGridLayout(PictureGroup);
    image1 = new QLabel(PictureGroup);
    image1->setObjectName(QStringLiteral("image1"));
    image1->setMinimumSize(140, 100);
    image1->setAlignment(Qt::AlignCenter);
    image1->setFrameShape(QFrame::StyledPanel);
    pictureLayout->addWidget(image1, 0, 0, 3, 1);
    const struct { const char *objectName; const char *caption; } pictureCaptions[] = {
        {"BLoadPicture", "تحميل صورة"}, {"BDeletePicture", "حذف الصورة"}, {"BZoom", "زووم"}};
    int pictureRow = 0;
    for (const auto &caption : pictureCaptions)
        pictureLayout->addWidget(
            addButton(caption.objectName, caption.caption, caption.caption, PictureGroup),
            pictureRow++, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(PictureGroup, 1);
    auto *showInMenu = new Platform::DataCheckBox(text("إظهار المجموعة في القائمة"), panel);
    showInMenu->setObjectName(QStringLiteral("DBCheckShowInMenu"));
    showInMenu->setDataField(&items(), name("M_ShowInMenu"));
    side->addWidget(showInMenu);
    outer->addLayout(side);

    // Pictures are filed under the item's M_SerNo, so loading and deleting are refused while there
    // is no row or the row is still being inserted. The zoom changes only the display and needs no
    // such test.
    auto stored = [] {
        return items().isActive() && !items().isEmpty()
            && items().state() != Platform::DatasetState::Insert;
    };
    // Read when the button is pressed rather than when the header is built, since the card moves
    // from item to item and the serial number with it.
    auto serial = [] { return items().field(name("M_SerNo")).asLongLong(); };
    connect(PictureGroup->findChild<QPushButton *>(name("BLoadPicture")), &QPushButton::clicked,
            this, [this, stored, serial] {
                if (stored())
                    SaveImageFile(this, pictures(), Core::RecordPictures::Kind::Item, serial());
            });
    connect(PictureGroup->findChild<QPushButton *>(name("BDeletePicture")),
            &QPushButton::clicked, this, [this, stored, serial] {
                if (stored())
                    DeleteImageFiles(this, pictures(), Core::RecordPictures::Kind::Item,
                                     serial());
            });
    connect(PictureGroup->findChild<QPushButton *>(name("BZoom")), &QPushButton::clicked, this,
            [this] { ToggleImageStretch(this); });
}

// Builds the outgoing and the incoming page alike; they differ in object name, quantity title and
// datasets. The finished grid is handed back through the last parameter, so GridSader or GridWared
// is set by the call itself. The grid, the total labels and the double-click handler hold on to
// the two datasets passed in, which therefore must be members of queries and not locals of a
// caller.
QWidget *TInMstform::buildMovementsPage(const char *objectName, const char *quantityTitle,
                                        Platform::Dataset &lines, Platform::Dataset &sums,
                                        Platform::DataGrid *&grid)
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(name(objectName));
    auto *layout = new QVBoxLayout(page);
    grid = new Platform::DataGrid(page);
    grid->setObjectName(name(objectName) + name("Grid"));
    grid->setReadOnly(true);
    grid->setDataset(&lines);
    // Gives the columns their order on screen as well as their titles and widths. Only the first
    // title comes from the caller, because the same Qnt field is a quantity out on one page and a
    // quantity in on the other.
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Qnt", quantityTitle, 90}, {"Bl_num", "رقم المستند", 90}, {"Bl_date", "التاريخ", 90},
        {"Or_prc11", "سعر ع.م", 90}, {"Or_Cntr", "العدد", 60}, {"Bl_Acno", "رقم الحساب", 80},
        {"Bl_name", "اسم الحساب", 290}, {"BillDesc", "نوع المستند", 130},
        {"Or_prc22", "سعر ع.أ", 90}, {"Or_InvNo", "مخزن", 50}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(name(column.field));
    grid->setColumns(fields);
    for (const auto &column : columns) {
        grid->setColumnTitle(name(column.field), text(column.title));
        grid->setColumnWidth(name(column.field), column.width);
    }
    // A firm's long name shows whole beside the figures, without a sideways scroll.
    grid->setKeepsColumnsWholeUpToScreen(true);
    // With DmAc present it does the sorting and also says which way the arrow in the title points;
    // when it gives no direction the indicator is left as it was. Without DmAc the grid sorts
    // itself, so the titles work in both cases.
    grid->setSortHandler([](Platform::DataGrid &sorted, const QString &field) {
        if (!DmAc)
            return Platform::DataGrid::sortByField(sorted, field);
        DmAc->WwDbgridSort(*sorted.dataset(), field);
        if (const auto order = DmAc->WwDbgridTitImg(field))
            sorted.setSortIndicator(field, *order);
    });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this, &lines] {
        Platform::runReportingErrors([this, &lines] { WardSadrDblClick(lines); });
    });
    layout->addWidget(grid, 1);
    auto *totals = new QHBoxLayout;
    layout->addLayout(totals);
    const struct { const char *field; const char *caption; } totalFields[] = {
        {"SQnt", "مجموع الكميات"}, {"Cntr", "عدد الحركات"}, {"SCNTR", "مجموع العدد"}};
    for (const auto &total : totalFields) {
        totals->addWidget(new QLabel(text(total.caption), page));
        auto *value = new Platform::DataLabel(page);
        value->setObjectName(name(objectName) + name(total.field));
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(100);
        value->setDataField(&sums, name(total.field));
        // Labels over the queries are collected here because their datasets are reopened or closed
        // from outside; itemShown and BnewClick go through the list and refresh each one.
        m_queryLabels.append(value);
        totals->addWidget(value);
    }
    totals->addStretch();
    return page;
}

// Creates the pages and their controls first and adds them as tabs at the very end. Controls over
// finmast go through bind, while figures that come from the queries go through queryLabel, so that
// they are refreshed together. Members are set only for the controls that other methods lock,
// hide, rename or recognise.
void TInMstform::buildPages()
{
    TDataModule1 &module = dm();
    auto page = [this](const char *objectName) {
        auto *widget = new QWidget(PageControl1);
        widget->setObjectName(name(objectName));
        return widget;
    };
    auto numberField = [this](QWidget *parent, const char *objectName, const char *field,
                              Core::NumberInput kind = Core::NumberInput::Decimal) {
        Platform::DataEdit *edit = bind(parent, objectName, field);
        Core::setNumberInput(edit, kind);
        return edit;
    };
    // For the read-only figures of the price queries. Adding the label to m_queryLabels is what
    // keeps it up to date: a label left out of that list would not be refreshed by itemShown after
    // the queries are reopened.
    auto queryLabel = [this](QWidget *parent, Platform::Dataset &query, const char *field) {
        auto *label = new Platform::DataLabel(parent);
        label->setObjectName(name("L") + name(field));
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(100);
        label->setDataField(&query, name(field));
        m_queryLabels.append(label);
        return label;
    };

    // 1. Notes.
    TabNotes = page("TabNotes");
    auto *notes = new QVBoxLayout(TabNotes);
    auto *memo = new Platform::DataMemo(TabNotes);
    memo->setObjectName(QStringLiteral("DBMemo1"));
    memo->setDataField(&items(), name("M_Memo"));
    notes->addWidget(memo);

    // 2. Commissions and trading accounts.
    TabAccounts = page("TabAccounts");
    auto *accounts = new QHBoxLayout(TabAccounts);
    auto *commissions =
        new QGroupBox(text(" نسبة الخصم لمندوب المبيعات حسب الفئة % "), TabAccounts);
    auto *commissionsLayout = new QFormLayout(commissions);
    const struct { const char *field; const char *caption; } classes[] = {
        {"SMNesbah1", "فئة بيع المستهلك"}, {"SMNesbah2", "فئة بيع المفرق"},
        {"SMNesbah3", "فئة بيع الجملة"}, {"SMNesbah4", "فئة بيع الخاص"},
        {"SMNesbah5", "فئة بيع الممتازة"}};
    // The object name is put together from "DBEdit" and the field, as in "DBEditSMNesbah1". The
    // pointer from constData() belongs to a temporary that lives until the whole statement ends,
    // which is long enough because bind makes a string of its own from it. It must not be stored
    // in a variable for later use.
    for (const auto &saleClass : classes)
        commissionsLayout->addRow(
            text(saleClass.caption),
            numberField(commissions,
                        (name("DBEdit") + name(saleClass.field)).toLatin1().constData(),
                        saleClass.field));
    auto *noCommission = new Platform::DataCheckBox(text("لا يوجد خصم لمندوب المبيعات"),
                                                    commissions);
    noCommission->setObjectName(QStringLiteral("DBCheckSMNoNesbah"));
    noCommission->setDataField(&items(), name("SMNoNesbah"));
    commissionsLayout->addRow(noCommission);
    accounts->addWidget(commissions, 2);
    auto *trading = new QGroupBox(
        text("حسابات المتاجرة الخاصة بالصنف(لا يسجل هنا إذا كان ضمن الثوابت)"), TabAccounts);
    auto *tradingLayout = new QGridLayout(trading);
    const struct { const char *field; const char *caption; } tradingAccounts[] = {
        {"M_SALEAC", "حساب المبيعات "}, {"M_SARTAC", "مردودات المبيعات"},
        {"M_PUREAC", "حساب المشتريات "}, {"M_PURTAC", "مردودات المشتريات "}};
    int tradingRow = 0;
    for (const auto &account : tradingAccounts) {
        // Kept in local variables, unlike the names built within a single call, because the
        // pointers are used in a later statement and the byte arrays must still exist then.
        const QByteArray editName = QByteArray("DBEdit") + account.field;
        const QByteArray labelName = QByteArray("L") + account.field;
        Platform::DataEdit *edit =
            accountField(trading, editName.constData(), account.field, labelName.constData());
        tradingLayout->addWidget(new QLabel(text(account.caption), trading), tradingRow, 0);
        tradingLayout->addWidget(edit, tradingRow, 1);
        tradingLayout->addWidget(m_accountNames.value(name(account.field)), tradingRow, 2);
        ++tradingRow;
    }
    tradingLayout->setColumnStretch(2, 1);
    tradingLayout->setRowStretch(tradingRow, 1);
    accounts->addWidget(trading, 3);

    // 3. Statistics (read-only).
    TabStatistics = page("TabStatistics");
    auto *statistics = new QHBoxLayout(TabStatistics);
    // Each row is a caption, a local-currency field and a foreign-currency field. The caption has
    // index 0, so grid columns 1 and 2 are at the same time the indexes of their fields. A null
    // field leaves its cell empty, as for the last invoice, which has no second currency. All the
    // edits are read-only, since these figures are shown here and not entered.
    auto statisticsBox = [&](const char *caption, const char *objectName,
                             std::initializer_list<std::array<const char *, 3>> rows) {
        auto *box = new QGroupBox(text(caption), TabStatistics);
        box->setObjectName(name(objectName));
        auto *grid = new QGridLayout(box);
        grid->addWidget(new QLabel(text("عملة محلية "), box), 0, 1, Qt::AlignCenter);
        grid->addWidget(new QLabel(text("عملة اجنبية"), box), 0, 2, Qt::AlignCenter);
        int row = 1;
        for (const auto &line : rows) {
            grid->addWidget(new QLabel(text(line[0]), box), row, 0);
            for (int column : {1, 2}) {
                const char *field = line[size_t(column)];
                if (!field)
                    continue;
                Platform::DataEdit *value =
                    bind(box, (name("DBEdit") + name(field)).toLatin1().constData(), field);
                value->setReadOnly(true);
                grid->addWidget(value, row, column);
            }
            ++row;
        }
        grid->setRowStretch(row, 1);
        statistics->addWidget(box);
        return box;
    };
    statisticsBox("المبيعات ", "SalesGroup",
                  {{"أخر سعر  بيع ", "M_SALPRS", "M_Salpr2"},
                   {"مجموع  مبالغ", "M_satot", "M_Satot2"},
                   {"مجموع صادر ", "M_stot", nullptr},
                   {"أخر فاتورة ", "M_SBILL", nullptr},
                   {"أخر تاريخ", "M_ldate", nullptr}});
    // Kept in a member, unlike the sales box, because showCard hides it from users without the
    // right to see purchases.
    PurchasesGroup = statisticsBox("المشتريات", "PurchasesGroup",
                                   {{"أخر سعر شراء  ", "M_lprpr", "M_Lprpr2"},
                                    {"مجموع  مبالغ", "M_putot", "M_Putot2"},
                                    {"مجموع وارد", "M_wtot", nullptr},
                                    {"أخر فاتورة ", "M_PBILL", nullptr},
                                    {"أخر تاريخ", "M_lprdt", nullptr}});

    // 4. Prices.
    TabPrices = page("TabPrices");
    auto *prices = new QHBoxLayout(TabPrices);
    auto *salePrices = new QGroupBox(TabPrices);
    salePrices->setObjectName(QStringLiteral("SalePricesGroup"));
    auto *saleGrid = new QGridLayout(salePrices);
    saleGrid->addWidget(new QLabel(text("عملة محلية"), salePrices), 0, 1, Qt::AlignCenter);
    saleGrid->addWidget(new QLabel(text("عملة أجنبية"), salePrices), 0, 2, Qt::AlignCenter);
    // The number in a caption is not the number in the field name. Sale prices 1 and 2 are M_slpr1
    // and M_slpr2, but sale prices 3, 4 and 5 are M_slpr4, M_slpr5 and M_slpr6, because M_slpr3
    // holds the stocktaking price in the last row. The foreign-currency field repeats the digit:
    // M_slpr4 goes with M_slpr44.
    const struct { const char *caption; const char *local; const char *foreign; } levels[] = {
        {"سعر بيع 1", "M_slpr1", "M_slpr11"}, {"سعر بيع 2", "M_slpr2", "M_slpr22"},
        {"سعر بيع 3", "M_slpr4", "M_slpr44"}, {"سعر بيع 4", "M_slpr5", "M_slpr55"},
        {"سعر بيع 5", "M_slpr6", "M_slpr66"}, {"سعر الجرد", "M_slpr3", "M_slpr33"}};
    int priceRow = 1;
    for (const auto &level : levels) {
        saleGrid->addWidget(new QLabel(text(level.caption), salePrices), priceRow, 0);
        saleGrid->addWidget(
            numberField(salePrices, (name("DBEdit") + name(level.local)).toLatin1().constData(),
                        level.local),
            priceRow, 1);
        saleGrid->addWidget(
            numberField(salePrices, (name("DBEdit") + name(level.foreign)).toLatin1().constData(),
                        level.foreign),
            priceRow, 2);
        ++priceRow;
    }
    saleGrid->setRowStretch(priceRow, 1);
    prices->addWidget(salePrices, 1);
    PriceAnalysisGroup = new QGroupBox(TabPrices);
    PriceAnalysisGroup->setObjectName(QStringLiteral("PriceAnalysisGroup"));
    auto *analysis = new QGridLayout(PriceAnalysisGroup);
    analysis->addWidget(new QLabel(text("عملة محلية"), PriceAnalysisGroup), 0, 1, Qt::AlignCenter);
    analysis->addWidget(new QLabel(text("عملة أجنبية"), PriceAnalysisGroup), 0, 2,
                        Qt::AlignCenter);
    // Lowest and highest prices come from QInvPrcs and the averages from QAvrPrice, so each row
    // names its own dataset. The rows are ordered for reading, purchases before sales, and not by
    // query.
    const struct { const char *caption; Platform::Dataset *query; const char *local;
                   const char *foreign; } figures[] = {
        {"أقل سعر شراء", &queries.QInvPrcs, "MinPur", "MinPur2"},
        {"متوسط سعر الشراء", &queries.QAvrPrice, "AvrPur", "AvrPur2"},
        {"أكثر سعر شراء", &queries.QInvPrcs, "MaxPur", "MaxPur2"},
        {"أقل سعر بيع", &queries.QInvPrcs, "MinSal", "MinSal2"},
        {"متوسط سعر البيع", &queries.QAvrPrice, "AvrSal", "AvrSal2"},
        {"أكثر سعر بيع", &queries.QInvPrcs, "MaxSal", "MaxSal2"}};
    int figureRow = 1;
    for (const auto &figure : figures) {
        analysis->addWidget(new QLabel(text(figure.caption), PriceAnalysisGroup), figureRow, 0);
        analysis->addWidget(queryLabel(PriceAnalysisGroup, *figure.query, figure.local),
                            figureRow, 1);
        analysis->addWidget(queryLabel(PriceAnalysisGroup, *figure.query, figure.foreign),
                            figureRow, 2);
        ++figureRow;
    }
    analysis->addWidget(new QLabel(text("سعر شراء إفتراضي"), PriceAnalysisGroup), figureRow, 0);
    // Unlike the figures above it, the default purchase price is a field of the item and can be
    // edited. It sits in this group so that it is hidden together with the other purchase prices.
    analysis->addWidget(numberField(PriceAnalysisGroup, "DBEditDefPurPrice", "M_DefPurPrice"),
                        figureRow, 1);
    analysis->addWidget(numberField(PriceAnalysisGroup, "DBEditDefPurPrice2", "M_DefPurPrice2"),
                        figureRow, 2);
    analysis->setRowStretch(figureRow + 1, 1);
    prices->addWidget(PriceAnalysisGroup, 1);

    // 5. and 7. Outgoing and incoming lines.
    TabSader = buildMovementsPage("TabSader", "كمية صادرة", queries.QInvSader,
                                  queries.QInvSaderSum, GridSader);
    TabWared = buildMovementsPage("TabWared", "كمية واردة", queries.QInvWared,
                                  queries.QInvWaredSum, GridWared);

    // 6. Sub-stores.
    TabStores = page("TabStores");
    auto *stores = new QVBoxLayout(TabStores);
    WwDbGrid3 = new Platform::DataGrid(TabStores);
    WwDbGrid3->setObjectName(QStringLiteral("WwDbGrid3"));
    // Shows the shared INVMAST dataset, the item's rows in the sub-stores. The opening balance can
    // be typed per store, while the current balance is locked as a column below.
    WwDbGrid3->setDataset(&module.INVMAST);
    WwDbGrid3->setColumns({name("INV_NO"), name("INVDESC"), name("INV_BBAL"), name("INV_LBAL")});
    const struct { const char *field; const char *title; int width; } storeColumns[] = {
        {"INV_NO", "رقم المخزن", 90}, {"INVDESC", "اسم المخزن", 240},
        {"INV_BBAL", "الرصيد الافتتاحي", 120}, {"INV_LBAL", "الرصيد الحالي", 120}};
    for (const auto &column : storeColumns) {
        WwDbGrid3->setColumnTitle(name(column.field), text(column.title));
        WwDbGrid3->setColumnWidth(name(column.field), column.width);
    }
    WwDbGrid3->setColumnReadOnly(name("INV_LBAL"));
    WwDbGrid3->setColumnInputFilter(name("INV_NO"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    WwDbGrid3->setColumnInputFilter(name("INV_BBAL"),
                                    Core::numberInputFilter(Core::NumberInput::SignedDecimal));
    // Guards only the store number, and only while the grid can be edited; other columns may be
    // left freely. A number is accepted when INVENTORY has a row for it. An empty one is refused
    // without asking the database, because the null test comes first, and the refusal keeps the
    // user on INV_NO with a message.
    WwDbGrid3->setColumnExitRule([this](const QString &field) {
        if (WwDbGrid3->isReadOnly() || field.compare(name("INV_NO"), Qt::CaseInsensitive) != 0)
            return Platform::ColumnExit::allow();
        const QVariant store = dm().INVMAST.field(name("INV_NO")).value();
        const bool known = store.isValid() && !store.isNull()
            && dm().connection()
                   .scalar(name("SELECT 1 FROM INVENTORY WHERE INVN_NO = :n"),
                           {{name("n"), store}})
                   .isValid();
        return known ? Platform::ColumnExit::allow()
                     : Platform::ColumnExit::refuse(text("رقم المخزن الفرعي غير صحيح"),
                                                    name("INV_NO"));
    });
    WwDbGrid3->setAddsRows(true);
    stores->addWidget(WwDbGrid3, 1);
    Button1 = addButton("Button1", "حذف مخزن فرعي", nullptr, TabStores);
    // Stays disabled until the focus enters the grid, which eventFilter watches for, so there is a
    // row the user has gone to before one can be deleted. itemShown disables it again for the next
    // item.
    Button1->setEnabled(false);
    auto *storeButtons = new QHBoxLayout;
    storeButtons->addWidget(Button1);
    storeButtons->addStretch();
    stores->addLayout(storeButtons);

    // 8. Expiry dates.
    TabExpiry = page("TabExpiry");
    auto *expiryOuter = new QVBoxLayout(TabExpiry);
    auto *expiryBox = new QGroupBox(text("تواريخ الصلاحية"), TabExpiry);
    expiryBox->setObjectName(QStringLiteral("ExpiryGroup"));
    auto *expiry = new QVBoxLayout(expiryBox);
    ExpiryGrid = new Platform::DataGrid(expiryBox);
    ExpiryGrid->setObjectName(QStringLiteral("ExpiryGrid"));
    ExpiryGrid->setDataset(&module.INVExpDate);
    ExpiryGrid->setColumns({name("ExpDate"), name("BBalQnt"), name("WardQnt"), name("SadrQnt"),
                            name("LBalQnt")});
    const struct { const char *field; const char *title; } expiryColumns[] = {
        {"ExpDate", "تاريخ الصلاحية"}, {"BBalQnt", "كمية مرحلة"}, {"WardQnt", "كمية واردة"},
        {"SadrQnt", "كمية صادرة"}, {"LBalQnt", "الرصيد"}};
    for (const auto &column : expiryColumns) {
        ExpiryGrid->setColumnTitle(name(column.field), text(column.title));
        ExpiryGrid->setColumnWidth(name(column.field), 120);
    }
    expiry->addWidget(ExpiryGrid, 1);
    BDeleteExpiry = addButton("BDeleteExpiry", "حذف الكمية", nullptr, expiryBox);
    // Follows the focus: eventFilter enables the button when the expiry grid is entered and
    // disables it once the focus goes anywhere else but the button itself.
    BDeleteExpiry->setEnabled(false);
    auto *expiryButtons = new QHBoxLayout;
    expiryButtons->addWidget(BDeleteExpiry);
    expiryButtons->addStretch();
    expiry->addLayout(expiryButtons);
    expiryOuter->addWidget(expiryBox);

    // 9. Other options.
    TabOther = page("TabOther");
    auto *other = new QGridLayout(TabOther);
    auto *rules = new QGroupBox(text("  خيارات إحتساب السعر والكمية  "), TabOther);
    auto *rulesLayout = new QVBoxLayout(rules);
    const struct { const char *objectName; const char *field; const char *caption; } checks[] = {
        {"DBCheckPrcEqTot", "M_PrcEqTotOnQnt", "السعر = مجموع الصنف / الكمية"},
        {"DBCheckQntEqTot", "M_QntEqTotOnPrc", "الكمية = مجموع الصنف / السعر"},
        {"DBCheckUseSize", "M_UseSize", "استخدام القياس"}};
    // The M_UseSize box is the only one remembered, since showCard gives it another caption for
    // one kind of business. The other two work through their binding alone.
    for (const auto &check : checks) {
        auto *box = new Platform::DataCheckBox(text(check.caption), rules);
        box->setObjectName(name(check.objectName));
        box->setDataField(&items(), name(check.field));
        rulesLayout->addWidget(box);
        if (name(check.field) == name("M_UseSize"))
            UseSizeCheck = box;
    }
    auto *sizeRule = new QHBoxLayout;
    sizeRule->addWidget(new QLabel(text("الكمية تساوي"), rules));
    ComboBox1 = new Platform::DataComboBox(rules);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setItems({text("بدون قياس تسجيل الكمية مباشرة"),
                         text("حجم : الطول * العرض * الارتفاع * العدد"),
                         text("مساحة : الطول * العرض * االعدد"),
                         text("م3: الطول * العرض * الارتفاع  * االعدد/10000")});
    // M_SizeType stores the position of the chosen entry and not its text. The captions may
    // therefore be reworded, but the entries may not be reordered, nor a new one put between them:
    // the items already saved would silently move to another way of working out the quantity.
    ComboBox1->setValueMode(Platform::DataComboBox::ValueMode::Index);
    ComboBox1->setDataField(&items(), name("M_SizeType"));
    sizeRule->addWidget(ComboBox1, 1);
    rulesLayout->addLayout(sizeRule);
    other->addWidget(rules, 0, 0, 2, 1);

    auto *measures = new QGroupBox(TabOther);
    auto *measuresLayout = new QFormLayout(measures);
    WeightLabel = new QLabel(text("الوزن كجم"), measures);
    WeightLabel->setObjectName(QStringLiteral("WeightLabel"));
    measuresLayout->addRow(WeightLabel, numberField(measures, "DBEditWeight", "M_Weight"));
    Platform::DataEdit *pressure =
        numberField(measures, "DBEditPressure", "M_cntr", Core::NumberInput::Whole);
    pressure->setMaxLength(2);
    measuresLayout->addRow(text("الضغط(للإسفنج)"), pressure);
    measuresLayout->addRow(text("سعر مصنعية جم (للذهب)"),
                           numberField(measures, "DBEditSnaeah", "Msnaeah"));
    other->addWidget(measures, 0, 1);

    auto *wholesale = new QGroupBox(text("  وحدة الجملة  "), TabOther);
    auto *wholesaleLayout = new QFormLayout(wholesale);
    auto *wholesaleUnit = new Platform::DataLookupComboBox(wholesale);
    wholesaleUnit->setObjectName(QStringLiteral("DBLookupJmlhUnit"));
    wholesaleUnit->setLookup(&module.UnitsTypes, name("Num"), name("Name"));
    wholesaleUnit->setDataField(&items(), name("JmlhUnitCode"));
    wholesaleLayout->addRow(text("وحدة الجملة"), wholesaleUnit);
    wholesaleLayout->addRow(text("عدد وحدات الصنف في وحدة الجملة"),
                            numberField(wholesale, "DBEditUnitInJmlh", "UnitInJmlh"));
    other->addWidget(wholesale, 1, 1);

    auto *counts = new QGroupBox(text("العدد"), TabOther);
    auto *countsLayout = new QFormLayout(counts);
    countsLayout->addRow(text("رصيد افتتاحي"),
                         numberField(counts, "DBEditBCntr", "M_BCNTR",
                                     Core::NumberInput::SignedDecimal));
    // The counts in, out and left are shown read-only; only the opening count above them can be
    // typed.
    for (const auto &count : {std::pair{"وارد", "M_INCNTR"}, std::pair{"صادر", "M_OUTCNTR"},
                              std::pair{"الرصيد", "M_LCNTR"}}) {
        Platform::DataEdit *value =
            bind(counts, (name("DBEdit") + name(count.second)).toLatin1().constData(),
                 count.second);
        value->setReadOnly(true);
        countsLayout->addRow(text(count.first), value);
    }
    other->addWidget(counts, 0, 2, 2, 1);
    other->setRowStretch(2, 1);

    // The tabs stand in the order in which they are added here, not in the order they were built:
    // the sub-stores page comes between outgoing and incoming. showCard finds a page's position
    // with indexOf and not by a fixed number, so the order can be changed here alone.
    PageControl1->addTab(TabNotes, text("ملاحظات "));
    PageControl1->addTab(TabAccounts, text("حسابات المتاجرة "));
    PageControl1->addTab(TabStatistics, text("إحصائيات "));
    PageControl1->addTab(TabPrices, text("الاسعار"));
    PageControl1->addTab(TabSader, text("صادر"));
    PageControl1->addTab(TabStores, text("المخازن الفرعية"));
    PageControl1->addTab(TabWared, text("وارد"));
    PageControl1->addTab(TabExpiry, text("تاريخ الصلاحية"));
    PageControl1->addTab(TabOther, text("أخرى"));
}

// Ties each button to its method once all of them exist. Undo is left to
// Core::ConnectCancelButton, and the close button goes straight to QWidget::close, so that leaving
// by it passes through the same closeEvent as any other way of closing.
void TInMstform::connectButtons()
{
    // Runs every handler connected through it inside runReportingErrors. A refused save or a
    // database error can arise deep inside a handler, and an exception must not travel through
    // Qt's signal delivery, so it is caught here and shown to the user.
    auto on = [this](QAbstractButton *button, std::function<void()> handler) {
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { Platform::runReportingErrors(handler); });
    };
    on(findButton(name("BNew")), [this] { BnewClick(); });
    on(findButton(name("BEdit")), [this] { BEditClick(); });
    on(findButton(name("Bsave")), [this] { BsaveClick(); });
    on(findButton(name("BDel")), [this] { BdelClick(); });
    on(findButton(name("BFind")), [this] { BFindClick(); });
    // An item being added or changed can be abandoned as soon as it is started.
    Core::ConnectCancelButton(*this, items());
    // Pairs the object name of a button with the name of its action, because the two are not
    // spelled alike for "bfirst" and "BFirst". The handlers keep the pointer to the action's name;
    // it points to a string literal, so it stays valid after this local array is gone.
    const struct { const char *button; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    for (const auto &move : moves)
        on(findButton(name(move.button)), [this, action = move.action] {
            Core::FormButtonAction(items(), *this, name(action));
        });
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    on(Button1, [this] { Button1Click(); });
    on(BDeleteExpiry, [this] { deleteExpiryRow(); });
    // The label and print menus open beside their buttons.
    auto *labels = new QMenu(this);
    // The position of a caption in this list is the index that printLabel passes to
    // ItemLabels::report, so the menu has to keep the list's order and leave nothing out.
    const QStringList captions = Stock::ItemLabels::captions();
    for (int index = 0; index < captions.size(); ++index)
        connect(labels->addAction(captions[index]), &QAction::triggered, this,
                [this, index] { printLabel(index); });
    QAbstractButton *barcode = findButton(name("BBarcode"));
    connect(barcode, &QAbstractButton::clicked, this,
            [labels, barcode] { labels->popup(Platform::menuPlaceBeside(labels, barcode)); });
    // The print menu: the item's movement lists and the profit valuations of the goods (which
    // move no table: the card stays on its item).
    auto *reports = new QMenu(this);
    // The number in each entry is what printCardReport decides by: 0 is the card, 1 incoming, 2
    // outgoing, 3 the valuation by last purchase price and 4 by lowest. Entries may be moved
    // within the menu as long as each keeps its number.
    const struct { const char *caption; int report; } entries[] = {
        {"كرت الصنف", 0}, {"وارد الصنف ", 1}, {"صادر الصنف", 2}, {"تقيم الأرباح حسب أخر سعر شراء", 3},
        {"تقيم الأرباح حسب أقل سعر شراء", 4},
    };
    for (const auto &entry : entries)
        connect(reports->addAction(text(entry.caption)), &QAction::triggered, this,
                [this, report = entry.report] { printCardReport(report); });
    QAbstractButton *print = findButton(name("BPrint"));
    connect(print, &QAbstractButton::clicked, this,
            [reports, print] { reports->popup(Platform::menuPlaceBeside(reports, print)); });
}

// Prints only from a row at rest: with no item, or in the middle of an edit, it does nothing, so a
// printed card does not show values that have not been saved. The preview form and Dm1F are needed
// for every report and are tested together with the row. Errors, such as a query that fails, are
// reported and do not close the card.
void TInMstform::printCardReport(int report)
{
    const bool direct = isDirectPrint();
    Platform::runReportingErrors([this, report, direct] {
        if (!items().isActive() || items().isEmpty() || items().isEditing() || !FrmPreview
            || !Dm1F)
            return;
        // Declared ahead of the report and outside the branches because the report keeps a pointer
        // to it. Inside the last branch it would be destroyed before printReport reads it.
        Platform::Dataset profit(&dm().connection());
        Platform::Report printed;
        if (report == 0) {
            printed = Platform::Report::fromTemplate(name("InvMastCard"));
            // CurrentRow keeps the report to the item on the card; finmast holds the other items
            // too, and each of them would otherwise be printed.
            printed.setDataset(name("finmast"), &items(), Platform::ReportDatasetMode::CurrentRow);
            printed.setDataset(name("QInvPrcs"), &queries.QInvPrcs,
                               Platform::ReportDatasetMode::CurrentRow);
            printed.setVariable(name("curname"),
                                dm().connection().scalar(
                                    text("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                                    {{text("c"), items().field(name("M_CUR")).value()}}));
        } else if (report <= 2) {
            // These two reports reuse the queries that itemShown opened for the card's item, so
            // they print the lines the user sees on the page without reading them again. The
            // item's number, name and unit are passed as variables because the lines are all the
            // report gets as data.
            const bool incoming = report == 1;
            printed = Platform::Report::fromTemplate(incoming ? name("InvWardList")
                                                              : name("InvSaderList"));
            printed.setDataset(incoming ? name("QInvWared") : name("QInvSader"),
                               incoming ? &queries.QInvWared : &queries.QInvSader);
            printed.setVariable(name("acnum"), items().field(name("M_NUM")).displayText());
            printed.setVariable(name("acname"), items().field(name("M_name")).asString());
            printed.setVariable(name("title"), items().field(name("M_unit")).asString());
        } else {
            // The test for report 4 picks the valuation here and the template below; the two must
            // agree, or prices of one kind would be printed under the heading of the other. The
            // rows come from a dataset of this call's own, so finmast is not involved.
            Stock::ProfitValuation::prepare(profit, report == 4, dm().UseSubStores);
            profit.open();
            printed = Platform::Report::fromTemplate(report == 4 ? name("InvListProfitPrint2")
                                                                 : name("InvListProfitPrint"));
            printed.setDataset(name("QProfit"), &profit);
        }
        FrmPreview->printReport(printed, Dm1F->TGroupOptions, direct);
    });
}

// Takes the position of the label kind in ItemLabels::captions(). As with the reports, a row that
// is missing or being edited prints nothing, since the label is made from the values in finmast at
// that moment.
void TInMstform::printLabel(int index)
{
    const bool direct = isDirectPrint();
    Platform::runReportingErrors([this, index, direct] {
        if (!items().isActive() || items().isEmpty() || items().isEditing() || !FrmPreview
            || !Dm1F)
            return;
        Platform::Report report = Stock::ItemLabels::report(index, items(), dm().CurGroupName);
        FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
    });
}

// A window gets a show event each time it reappears, but the tables and the starting item must be
// set up once; a second run would take the user off the item being worked on. The flag is set
// before showCard, so a showing that happens while showCard is running cannot start it again.
void TInMstform::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] { showCard(); });
}

void TInMstform::showCard()
{
    TDataModule1 &module = dm();
    // The document type the card was opened with decides the rights for the whole life of the
    // window. It is kept here because module.DocType is shared and WardSadrDblClick overwrites it
    // to open a document; the ItemFile objects are created with this value and not with the shared
    // one.
    m_rightsType = module.DocType;
    Core::OpenTablesByName(module, {name("INVENTORY"), name("INVMAST"), name("facmast"),
                                    name("GrpOptions"), name("Kitchens"), name("INVExpDate"),
                                    name("InvTypes"), name("Counters"), name("finmast"),
                                    name("TCurType"), name("UnitsTypes")});
    // 1. The colours of the items' type.
    if (module.Counters.locate(name("Counter_No"), 40)) {
        const QString color1 = module.Counters.field(name("Color1")).asString().trimmed();
        const QString color2 = module.Counters.field(name("Color2")).asString().trimmed();
        // Both colours have to be given: with one of them blank the window keeps its usual colours
        // and does not get half a scheme.
        if (!color1.isEmpty() && !color2.isEmpty())
            Core::SetFormColors(this, color1, color2);
    }
    // 2. Purchases only for those who may see them.
    const bool purchases = module.IsAdmin || module.PurchaseAllRight;
    // Purchase figures appear in three places: the page of incoming lines, the purchases box of
    // the statistics and the price analysis. All three follow the one flag, and a new control that
    // shows purchase prices has to be added to it.
    PageControl1->setTabVisible(PageControl1->indexOf(TabWared), purchases);
    PurchasesGroup->setVisible(purchases);
    PriceAnalysisGroup->setVisible(purchases);
    // 3. The prices first; the sub-stores page with sub-stores only.
    PageControl1->setCurrentWidget(TabPrices);
    PageControl1->setTabVisible(PageControl1->indexOf(TabStores), module.UseSubStores);
    // 4. The kitchen of a restaurant's item.
    KitchenCombo->setVisible(module.WorkType == 3);
    KitchenLabel->setVisible(module.WorkType == 3);
    // 5. and 6.
    setWindowTitle(text("كرت الصنف   [ ") + module.CurGroupName + text(" ]"));
    // For this kind of business two controls change their captions, to gold by karat and the karat
    // itself. The fields behind them stay M_UseSize and M_Weight, so code that reads these fields
    // has to consider WorkType to know which meaning applies.
    if (module.WorkType == 5) {
        UseSizeCheck->setText(text("ذهب بالعيار"));
        WeightLabel->setText(text("العيار للذهب"));
    }
    // The first field takes letters up to D and the model number up to Z when original numbers
    // serve as barcodes. The setting is copied into the filters here, and showCard runs once per
    // window, so a change to it reaches the fields when the card is next opened.
    DBEditOrgn->setInputFilter(originalNumberFilter(module.OrgnAsBarcode, 'D'));
    DBEditOrgn2->setInputFilter(originalNumberFilter(module.OrgnAsBarcode, 'Z'));

    // Registered before finmast is placed on its item. m_refreshed is cleared at the same point
    // and set by itemShown, so the end of the method can tell whether the moves in between have
    // already filled the card.
    module.InMstform = this;
    m_refreshed = false;
    // 7. and 8.
    if (tag() == 2 || tag() == 5 || tag() == 8)
        items().locate(name("M_NUM"), module.CardNum);
    // Opens directly on a new item. BnewClick leaves CardNum as the opener set it under this tag,
    // and returning here skips the "Show" action and the refresh, which are meant for an existing
    // item.
    if (tag() == 9) {
        BnewClick();
        return;
    }
    Core::FormButtonAction(items(), *this, QStringLiteral("Show"));
    // The card shows the item it was opened on even when finmast did not move.
    if (!m_refreshed && items().state() != Platform::DatasetState::Insert)
        module.finmastAfterScroll(items());
    refreshNames();
}

// Fills everything on the card that does not follow finmast by binding. The order matters: the
// queries are reopened first, then their fields get their formats, and only then are the labels
// refreshed, so that they show the new figures in the right decimals. Deleting a store row is
// switched off until the grid is entered again for this item.
void TInMstform::itemShown(const Shown &shown)
{
    m_refreshed = true;
    const bool hasItem = items().isActive() && !items().isEmpty();
    // With no item on the card the number 0 is passed, so reopen is called in either case and the
    // figures of the item shown before do not stay behind.
    queries.reopen(hasItem ? items().field(name("M_NUM")).asFloat() : 0);
    const QString price = dm().priceFormat();
    for (Platform::Dataset *lines : {&queries.QInvSader, &queries.QInvWared}) {
        lines->field(name("Qnt")).setDisplayFormat(name(QuantityFormat));
        lines->field(name("Or_prc11")).setDisplayFormat(price);
        lines->field(name("Or_prc22")).setDisplayFormat(price);
    }
    for (Platform::Dataset *sums : {&queries.QInvSaderSum, &queries.QInvWaredSum})
        sums->field(name("SQnt")).setDisplayFormat(name(QuantityFormat));
    // The lowest, highest and average prices in the price decimals.
    for (Platform::Dataset *figures : {&queries.QInvPrcs, &queries.QAvrPrice})
        for (int i = 0; i < figures->fieldCount(); ++i)
            figures->fieldAt(i).setDisplayFormat(price);
    for (Platform::DataLabel *label : std::as_const(m_queryLabels))
        label->refresh();
    Button1->setEnabled(false);
    m_groupName->setText(shown.groupItemName);
    refreshNames();
    loadPicture();
}

// Looks up the name for every account field and for the group item from the numbers now in the
// row. It works on the committed values, so callers commit an edit or set the field first. Each
// call makes one account lookup per entry of m_accountNames, the supplier and the four trading
// accounts, plus one for the item, and it runs on every row and state change of finmast; anything
// slow added here is felt while browsing.
void TInMstform::refreshNames()
{
    if (!items().isActive())
        return;
    // An insert into an empty table has a row to read from although the dataset may still report
    // itself empty. Without any row the labels are blanked, not left with the last names.
    const bool hasRow = !items().isEmpty() || items().state() == Platform::DatasetState::Insert;
    Accounting::AccountRules accounts(dm().connection());
    for (auto it = m_accountNames.cbegin(); it != m_accountNames.cend(); ++it)
        it.value()->setText(hasRow ? accounts.accountName(items().field(it.key()).asFloat())
                                   : QString());
    m_groupName->setText(hasRow ? Stock::ItemRules(dm().connection())
                                      .itemName(items().field(name("M_FLW")).asFloat())
                                : QString());
}

// A row being inserted has no picture filed under its serial number yet, so the label is cleared
// and the previous item's picture does not stay beside the new one.
void TInMstform::loadPicture()
{
    if (items().isEmpty() || items().state() == Platform::DatasetState::Insert) {
        image1->clear();
        return;
    }
    LoadImageFile(this, pictures(), Core::RecordPictures::Kind::Item,
                  items().field(name("M_SerNo")).asLongLong());
}

// With sub-stores the opening balance is entered per store, so the one in the header is locked
// even for users who may change balances. Without CanRebalItems both are locked. For example, with
// UseSubStores on and the right given, Dbedit7 is read-only and INV_BBAL can be typed. It is
// called after the form has changed its mode, so that these locks are the last to be set.
void TInMstform::applyEditRights()
{
    TDataModule1 &module = dm();
    Dbedit7->setReadOnly(module.UseSubStores || !module.CanRebalItems);
    WwDbGrid3->setColumnReadOnly(name("INV_BBAL"), !module.CanRebalItems);
}

// Forgets the card number first, so that a number left from an earlier opening does not count for
// the new item; tag 9 is the exception, as its opener supplied the number on purpose. The figures
// are then cleared only if the action really started an insert: otherwise the old item is still on
// the card and its lines must stay.
void TInMstform::BnewClick()
{
    if (tag() != 9)
        dm().CardNum = 0;
    Core::FormButtonAction(items(), *this, QStringLiteral("BNew"));
    applyEditRights();
    image1->clear();
    // A new item has no lines: its pages show none of the previous item's figures.
    if (items().state() == Platform::DatasetState::Insert) {
        queries.close();
        for (Platform::DataLabel *label : std::as_const(m_queryLabels))
            label->refresh();
    }
}

void TInMstform::BEditClick()
{
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    applyEditRights();
}

// Checks the number typed for a new item when its field is left. It returns false, with the focus
// back on the field, when there is no valid number or the edit will not commit. It returns true
// when the number was accepted or replaced by a member number.
bool TInMstform::DBEdit1Exit()
{
    const QString typed = DbEdit1->text().trimmed();
    const std::optional<qint64> number = Stock::ItemRules::parseNumber(typed);
    if (!number) {
        Platform::messages().showMessage(text("يجب تسجيل الرقم"));
        DbEdit1->setFocus();
        return false;
    }
    if (!DbEdit1->commit()) {
        DbEdit1->setFocus();
        return false;
    }
    // When the rules offer a member number for what was typed, the item becomes a member: M_FLW
    // takes the group and M_NUM the proposed number. The focus returns to the field so that the
    // user sees the new number and can change it. Leaving the field again runs the check on that
    // number, and the save button is enabled here only once a number passes without being
    // replaced.
    if (const auto member = Stock::ItemRules(dm().connection()).memberNumberFor(*number)) {
        items().field(name("M_FLW")).setValue(double(member->group));
        items().field(name("M_NUM")).setValue(double(member->number));
        refreshNames();
        DbEdit1->setFocus();
        return true;
    }
    findButton(name("Bsave"))->setEnabled(true);
    return true;
}

// Returns true whenever save() returns, so the result tells a caller nothing about a refusal. What
// stops the steps after it is an exception from save(), which is why callers run it inside
// runReportingErrors.
bool TInMstform::saveItem()
{
    Stock::ItemFile(dm(), m_rightsType).save();
    return true;
}

// commitEdits comes first because the control with the focus may hold text that has not reached
// the row; if a value is refused, nothing is saved. The "BSave" action, which changes the form's
// mode, runs last: an exception from the save skips it and leaves the card in editing with the
// user's input intact.
void TInMstform::BsaveClick()
{
    if (!commitEdits())
        return;
    saveItem();
    Core::FormButtonAction(items(), *this, QStringLiteral("BSave"));
}

// Treats two cases apart. A row still being inserted, or one with a blank number, is removed
// without a question, since there is no number under which use could be looked up. A stored item
// is first checked for use: a refusal is shown as it is, and only an unused item leads to the
// question. The "BDel" action follows in each case, even after a refusal or a "no", so the form's
// buttons are set again for the row that remains.
void TInMstform::BdelClick()
{
    Platform::Dataset &file = items();
    Stock::ItemFile removal(dm(), m_rightsType);
    if (file.state() == Platform::DatasetState::Insert
        || (file.isActive() && !file.isEmpty()
            && file.field(name("M_NUM")).asString().trimmed().isEmpty())) {
        removal.remove(Stock::ItemFile::Removal::Delete);
        Core::FormButtonAction(file, *this, QStringLiteral("BDel"));
        return;
    }
    if (!file.isActive() || file.isEmpty())
        return;
    const QString refusal = Stock::ItemRules::removalRefusal(
        Stock::ItemRules(dm().connection()).usage(file.field(name("M_NUM")).asFloat()));
    if (!refusal.isEmpty())
        Platform::messages().showMessage(refusal);
    else if (Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        removal.remove(Stock::ItemFile::Removal::Delete);
    Core::FormButtonAction(file, *this, QStringLiteral("BDel"));
}

// Under tags 5 and 8 searching means going back: the card closes and no search opens on top of it.
// Otherwise, whether or not something was picked, an edit still open on finmast is saved, and the
// "BSave" action sets the form back to its resting mode.
void TInMstform::BFindClick()
{
    if (tag() == 5 || tag() == 8) {
        close();
        return;
    }
    TSrchInvf::pick(9, this);
    if (items().isEditing())
        saveItem();
    Core::FormButtonAction(items(), *this, QStringLiteral("BSave"));
}

// Recognises the document windows by object name, ignoring case, among the visible top-level
// windows of the program. Hidden ones do not count, so a window that was closed but not destroyed
// does not block. A new kind of document window has to be added to the list to be noticed.
bool TInMstform::documentWindowOpen() const
{
    static const char *const busy[] = {"billform", "IrsFrm", "InvtranKdF", "BayanF",
                                       "MakerOperF"};
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        for (const char *busyName : busy)
            if (window->objectName().compare(name(busyName), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// Opens the document behind the current movement line, from a double-click or Enter on either
// grid. It does nothing while the item is being edited, since the other window may use finmast and
// the pending edit would be in its way. Types for which documentWindowOf gives no window are
// passed over silently.
void TInMstform::WardSadrDblClick(Platform::Dataset &lines)
{
    if (!lines.isActive() || lines.isEmpty() || items().isEditing())
        return;
    const int type = lines.field(name("Bl_type")).asInt();
    const QString window = Stock::ItemCardQueries::documentWindowOf(type);
    if (window.isEmpty())
        return;
    if (documentWindowOpen()) {
        Platform::messages().showMessage(
            text("خطأ : لا يمكن الدخول إلى الفواتير / الإرساليات أثناء العمل فيها"));
        return;
    }
    TDataModule1 &module = dm();
    // The document window is told what to open through these shared fields: the type, the serial
    // number of the document and its account. They must be set before openRegisteredWindow, which
    // itself passes only the window's name, the parent and the tag.
    module.DocType = type;
    module.OpenBillSerNo = lines.field(name("Bl_SerNO")).asLongLong();
    module.CardNum = lines.field(name("Bl_Acno")).asFloat();
    // Remembered because finmast is shared and may stand on another row when the document window
    // closes. Afterwards, if it is still on this item, the scroll handler is called by hand, since
    // no move would trigger it; otherwise locate brings the card back.
    const double item = items().field(name("M_NUM")).asFloat();
    Admin::openRegisteredWindow(window, this, 2);
    // Back on the card's item and rights, with its figures read again.
    module.DocType = m_rightsType;
    if (!items().isActive() || items().isEditing())
        return;
    if (!items().isEmpty() && items().field(name("M_NUM")).asFloat() == item)
        module.finmastAfterScroll(items());
    else
        items().locate(name("M_NUM"), item);
}

void TInMstform::pickGroupItem()
{
    if (!TSrchInvf::pick(7, this))
        return;
    // A field can take a value only while the row is in editing. If the user is already editing,
    // that edit is continued, and edit() is called only for a row at rest. The picked number is
    // written to the row but not saved; that is left to the save button or to closing.
    if (!items().isEditing())
        items().edit();
    items().field(name("M_FLW")).setValue(dm().LineItemNo);
    refreshNames();
}

void TInMstform::pickAccountInto(const QString &fieldName)
{
    if (!Core::SearchWindows::pickAccount())
        return;
    // The two kinds of field read the pick from different places: the supplier from PickedNum, the
    // trading accounts from the row on which facmast stands. The value is read before edit() and
    // written after it, and refreshNames then shows the account's name beside its number.
    const double account = fieldName.compare(name("M_Supporter"), Qt::CaseInsensitive) == 0
        ? dm().PickedNum
        : dm().facmast.field(name("MS_NUM")).asFloat();
    if (!items().isEditing())
        items().edit();
    items().field(fieldName).setValue(account);
    refreshNames();
}

// Removes the item's row in the current sub-store. A stored row that has movement lines for this
// item and store is refused with a message. A row still being inserted skips that check, as it has
// not been saved and the question alone is enough.
void TInMstform::Button1Click()
{
    TDataModule1 &module = dm();
    if (!module.INVMAST.isActive() || module.INVMAST.isEmpty())
        return;
    if (module.INVMAST.state() != Platform::DatasetState::Insert
        && Stock::ItemRules(module.connection())
                   .storeLines(module.INVMAST.field(name("INV_NUM")).asFloat(),
                               module.INVMAST.field(name("INV_NO")).asInt())
               > 0) {
        Platform::messages().showMessage(
            text("يوجد حركات مسجلة على المخزن الفرعي .. لا يمكن حذفه"));
        return;
    }
    if (Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        Stock::ItemFile(module, m_rightsType).removeStoreRow();
}

// Deletes the current expiry row from its dataset after the user confirms. The tests for an open,
// non-empty dataset are needed because the button follows the focus, not the number of rows, and
// can be pressed over an empty grid.
void TInMstform::deleteExpiryRow()
{
    Platform::Dataset &dates = dm().INVExpDate;
    if (!dates.isActive() || dates.isEmpty())
        return;
    if (Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
        dates.deleteRecord();
}

// Settles the row before the window goes. A new item that counts as abandoned is cancelled without
// a question, a changed row is saved or cancelled as the user answers, and an edit without changes
// is just cancelled, so finmast is not left in editing for the next window. If a step throws, for
// example because a check refuses the save, the close is ignored and the card stays open with its
// data.
void TInMstform::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        Stock::ItemFile file(dm(), m_rightsType);
        const bool done = Platform::runReportingErrors([&] {
            Platform::Dataset &rows = items();
            // A new item left without a name goes at once; other pending changes are saved
            // (with their checks) or dropped as the user says.
            if (rows.state() == Platform::DatasetState::Insert && file.isAbandoned()) {
                rows.cancel();
            } else if (rows.isEditing() && rows.isModified()) {
                commitEdits();
                if (Platform::messages().askYesNo(text("هل تريد حفظ التغيرات ؟"), text("حفظ"),
                                                  Platform::MessageService::Answer::Yes))
                    file.save();
                else
                    rows.cancel();
            } else if (rows.isEditing()) {
                rows.cancel();
            }
        });
        if (!done) {
            event->ignore();
            return;
        }
        // Run apart from the step above and with its result unused: trouble in clearing away
        // abandoned rows is reported but does not keep the window open.
        Platform::runReportingErrors(
            [&file] { file.remove(Stock::ItemFile::Removal::DiscardAbandoned); });
        // Set once the row is settled, so that a second close event does not ask the user again or
        // repeat the removal.
        m_closing = true;
    }
    // The registration goes before the queries are closed: an itemShown reaching the card after
    // that would open them again.
    if (DataModule1 && DataModule1->InMstform == this)
        DataModule1->InMstform = nullptr;
    queries.close();
    Platform::FormWindow::closeEvent(event);
}

void TInMstform::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        ShowSciCalc();
        return;
    }
    Platform::FormWindow::keyPressEvent(event);
}

// Receives events from the whole application, so it first drops everything that does not belong to
// a visible card; widgets of other windows, message boxes among them, go to the base class
// untouched. Returning true consumes an event, which the keys and double-clicks handled here need
// so that the control does not act on them as well. Focus events are passed on in each case,
// because the controls need them for their own work.
bool TInMstform::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the card's own rules for keys,
    // field exits, grid entries and double-clicks run here.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || !isVisible())
        return Platform::FormWindow::eventFilter(watched, event);
    Platform::Dataset &file = items();
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        QAbstractButton *save = findButton(name("Bsave"));
        // Enter on a movement line does the same as a double-click. It is consumed so that it does
        // not also move the selection or the focus.
        if ((watched == GridSader || watched == GridWared) && isEnter(key)) {
            Platform::Dataset &lines =
                watched == GridSader ? queries.QInvSader : queries.QInvWared;
            Platform::runReportingErrors([this, &lines] { WardSadrDblClick(lines); });
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Esc in the sub-stores grid leaves the grid and not the card: the focus goes to the
            // close button when the grid is read-only, otherwise to the save button. Pressed again
            // there, it is handled like Esc anywhere else on the card.
            if (watched == WwDbGrid3) {
                (WwDbGrid3->isReadOnly() ? findButton(name("BClose")) : save)->setFocus();
                return true;
            }
            // Esc does not close the card while there is something to save: it says what to
            // press instead.
            if (save && save->isEnabled() && !qobject_cast<Platform::DataGrid *>(widget)) {
                Platform::messages().showMessage(
                    text("لم يحفظ تعديل الصنف بعد: اضغط F8 لحفظه، أو زر «تجاهل» لتركه، ثم Esc "
                         "للخروج"));
                return true;
            }
        }
        break;
    }
    case QEvent::FocusOut: {
        // Losing the focus to another window or to a menu is not leaving the field. Without this
        // test, each message shown by the checks below would itself take the focus away and set
        // the same check off again.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        Platform::runReportingErrors([&] {
            // The number is checked only while the item is new, as DBEdit1Exit may replace it by
            // another one, which must not happen to an item already stored. The branches exclude
            // each other, so leaving one field brings up at most one of these checks.
            if (watched == DbEdit1 && file.state() == Platform::DatasetState::Insert
                && !DbEdit1->isReadOnly()) {
                DBEdit1Exit();
            } else if (watched == DBEditName && !DBEditName->isReadOnly()
                       && DBEditName->text().trimmed().isEmpty()
                       && QApplication::focusWidget() != DbEdit1) {
                // (The number field takes the focus back to show a new item's re-proposed
                // number; the name is asked for when it is left for anything else.)
                Platform::messages().showMessage(text("يجب تسجيل اسم الصنف"));
                DBEditName->setFocus();
            } else if (watched == DBEditOrgn && !DBEditOrgn->isReadOnly() && DBEditOrgn->commit()
                       && Stock::ItemRules(dm().connection())
                              .originalNumberTaken(file.field(name("M_orgn")).asString(),
                                                   file.field(name("M_NUM")).asFloat())) {
                // The edit is committed before the lookup, so the value compared is the one just
                // typed. The item's own number goes with it, so the rules know which item is
                // asking.
                Platform::messages().showMessage(text("تكرار الرقم الأصلي"));
                DBEditOrgn->setFocus();
            } else if ((watched == DBEditFlw || m_accountFields.contains(widget))
                       && !static_cast<Platform::DataEdit *>(widget)->isReadOnly()) {
                // The number has to reach the row first, because refreshNames looks the names up
                // from the dataset and not from the text in the edit.
                static_cast<Platform::DataEdit *>(widget)->commit();
                refreshNames();
            }
        });
        break;
    }
    case QEvent::FocusIn: {
        // Entering the sub-stores grid for editing saves a changed item first, because a store row
        // needs the item's saved row to belong to. Unlike the expiry button below, Button1 is not
        // disabled when the focus leaves; it stays enabled until itemShown runs.
        if (widget == WwDbGrid3 && !WwDbGrid3->isReadOnly()) {
            // Store rows attach to a saved item.
            if (file.isEditing() && file.isModified())
                Platform::runReportingErrors([this] { saveItem(); });
            Button1->setEnabled(true);
        }
        // Pressing the delete button moves the focus out of the grid and onto the button. That is
        // why the button itself is excepted: otherwise it would be disabled by the very click
        // meant for it. Widgets inside the grid, such as a cell's editor, count as the grid.
        if (widget == ExpiryGrid && !ExpiryGrid->isReadOnly())
            BDeleteExpiry->setEnabled(true);
        else if (widget != BDeleteExpiry && !ExpiryGrid->isAncestorOf(widget))
            BDeleteExpiry->setEnabled(false);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == DBEditFlw && !DBEditFlw->isReadOnly()) {
            Platform::runReportingErrors([this] { pickGroupItem(); });
            return true;
        }
        if (watched == DBEditSupporter && !DBEditSupporter->isReadOnly()) {
            Platform::runReportingErrors(
                [this] { pickAccountInto(name("M_Supporter")); });
            return true;
        }
        // The supplier's edit is also in m_accountFields and has to be excluded here: when it is
        // read-only the branch above lets it pass, and this one would then open the search after
        // all.
        if (m_accountFields.contains(widget) && watched != DBEditSupporter) {
            const QString field = m_accountFields.value(widget);
            Platform::runReportingErrors([this, &field] { pickAccountInto(field); });
            return true;
        }
        break;
    default:
        break;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
