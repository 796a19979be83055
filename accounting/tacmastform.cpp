/*
 * Shows and edits one account of the chart at a time: an upper panel of fields and a set of pages
 * over the shared facmast dataset, with read-only queries for the account's movements, goods and
 * messages. The constructor builds controls without reading rows; the first showing opens the
 * tables and finds the account. After that the dataset drives the card: its signals refresh names,
 * the proposed section and the visible pages, and accountShown reruns the queries and reloads the
 * picture. Saving goes through postAccount, both from the Save button and on entering a grid.
 * Closing drops an abandoned account and gives the module back its document type.
 */
#include "tacmastform.h"

#include "accountmovements.h"
#include "accountrules.h"
#include "taccsearch.h"
#include "tdmac.h"

#include "admin/menuwindows.h"
#include "core/accountsections.h"
#include "core/balances.h"
#include "core/docrights.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/imagefiles.h"
#include "core/recordpictures.h"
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
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/scrollingpage.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// For captions and messages, which hold Arabic. Each Arabic letter takes two bytes in UTF-8, so
// passing such a literal through name() would give two wrong characters for each letter.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// For field, table, object and window names, which are plain Latin text here. Arabic literals must
// go through text() instead.
QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The pointer is not tested here, so the data module must exist whenever the card reads or builds
// something. The destructor and the end of closeEvent test DataModule1 themselves.
TDataModule1 &dm()
{
    return *DataModule1;
}

// The dataset belongs to the data module, not to the card. Moving, editing or cancelling it here
// therefore changes the current account for whoever else uses facmast, which is why
// openMovementDocument finds its account again after another window has run.
Platform::Dataset &accounts()
{
    return DataModule1->facmast;
}

const char *const AmountFormat = "###,###,##0.00";
const char *const QuantityFormat = "###,###,##0.000";

// The tables the card works with, opened when it is shown; the first ones are closed again
// (asking about unsaved changes) when it was opened from the menu.
const QStringList &cardTables()
{
    // The same list opens the tables in showCard and closes them in closeEvent, so a table added
    // here gets both. The drop-down lists that showCard opens by a second call are not in it and
    // are left open when the card closes.
    static const QStringList names{
        name("facmast"), name("AcTran"), name("Fbills"), name("GrpOptions"), name("AcMCon"),
        name("Classif"), name("AcLocation"), name("AcFamily"), name("AcInCome"), name("AcJob"),
        name("Nadel"), name("SMSefah"), name("SMNesbah"), name("AcFeah")};
    return names;
}

// The windows a movement line's document opens in, by Dl_BType.
QString documentWindowOf(int type)
{
    // The tested ranges do not overlap, so their order does not matter. Types 5 to 10 and 12 lie
    // between the bill types but are not among them: type 11 gives Tbillform, type 12 falls
    // through to the last line.
    if ((type >= 1 && type <= 4) || type == 11 || type == 13)
        return name("Tbillform");
    if (type == 50)
        return name("TExpBillFrm");
    if (type >= 51 && type <= 56)
        return name("TIsharF");
    if (type == 57 || type == 58)
        return name("TSndfrm");
    if (type == 59)
        return name("TSarfItemsF");
    // Whatever matched no range above opens in the entry window, so an unknown type still leads
    // somewhere.
    return name("TAcKaedF");
}

// The document windows during whose work no other document may be opened from the card.
bool documentWindowOpen()
{
    // These are object names, while documentWindowOf returns names with a leading T (TIsharF
    // there, IsharF here). A new document window has to be added in both places, or a second
    // document could be opened over it.
    static const char *const busy[] = {"billform", "ExpBillFrm", "IsharF", "Sndfrm",
                                       "SarfItemsF", "AcKaedF"};
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        // A document window that exists but is hidden does not count as being worked in.
        if (!window->isVisible())
            continue;
        for (const char *busyName : busy)
            if (window->objectName().compare(name(busyName), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

bool same(const QString &a, const char *b)
{
    return a.compare(name(b), Qt::CaseInsensitive) == 0;
}

// Made afresh at each use, so that it carries the group code current at that moment. Without Dm1F
// the code is an empty string.
Core::RecordPictures pictures()
{
    return Core::RecordPictures(Dm1F ? Dm1F->CurGroupCode : QString());
}

} // namespace

// The steps depend on one another: the queries get their connection before their SQL, the tab
// widget exists before buildPages fills it, the buttons exist before connectButtons looks them up
// by name, and the general set-up of the form comes last, when the controls are all there. No
// query is opened here; that waits for reopenQueries.
TAcmastForm::TAcmastForm(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("AcmastForm"));
    setWindowTitle(text("ملف الحسابات"));

    const struct { Platform::Dataset *query; const char *objectName; } queries[] = {
        {&QAcDebit, "QAcDebit"}, {&QAcCredit, "QAcCredit"}, {&QSAcDebit, "QSAcDebit"},
        {&QSAcCredit, "QSAcCredit"}, {&QAcSales, "QAcSales"}, {&QAcPurch, "QAcPurch"},
        {&QAcSms, "QAcSms"}};
    for (const auto &query : queries) {
        query.query->setConnection(&dm().connection());
        query.query->setObjectName(name(query.objectName));
    }
    Accounting::AccountMovements::prepare(QAcDebit, QSAcDebit,
                                          Accounting::AccountMovements::Side::Debit);
    Accounting::AccountMovements::prepare(QAcCredit, QSAcCredit,
                                          Accounting::AccountMovements::Side::Credit);
    // One row an item: an item on two bills with quantities 5 and 7 shows once with 12. The %1 is
    // filled just below with the bill type, while :p stays in the text as the parameter
    // reopenQueries sets to the account number. The inner joins leave out lines whose bill or item
    // is not in its table.
    const QString items = text(
        "SELECT M_NUM, M_name, M_unit, sum(Or_qnt) AS Qnt, sum(Or_qnt2) AS Qnt2, "
        "sum(Or_total) AS Total FROM Fborder "
        "INNER JOIN Fbills ON Fbills.Bl_SerNo = Fborder.Or_BlSerNo "
        "INNER JOIN Finmast ON Finmast.M_NUM = Fborder.Or_InvNum "
        "WHERE Bl_type = %1 AND Bl_acno = :p GROUP BY M_NUM, M_name, M_unit ORDER BY M_NUM");
    QAcSales.setSql(items.arg(1));
    QAcPurch.setSql(items.arg(3));
    // Only the first 100 characters of a message are read, as the grid shows it on one line among
    // others. The parameter has the same name :p as in the other queries, so one loop can set them
    // all.
    QAcSms.setSql(text("SELECT substr(SmMessage, 1, 100) AS SmMessage, SmDate, SmTime, "
                       "SmArchv.SerNo FROM SmArchv INNER JOIN SmsMessage "
                       "ON SmsMessage.SmSerNo = SmArchv.SmSerNo WHERE SmMsNum = :p "
                       "ORDER BY SmArchv.SerNo"));

    auto *layout = new QVBoxLayout(this);
    auto *upper = new QGroupBox(this);
    upper->setObjectName(QStringLiteral("UpperGroup"));
    layout->addWidget(upper);
    buildUpperPanel(upper);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // More pages than the window's width shows: the tab bar scrolls.
    PageControl1->setUsesScrollButtons(true);
    layout->addWidget(PageControl1, 1);
    buildPages();

    const struct { const char *objectName; const char *caption; } captions[] = {
        {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"}, {"BCancel", "تجاهل"},
        {"BDel", "حذف"}, {"BFind", "بحث"}, {"BPrint", "طباعة"}, {"bfirst", "الأول"},
        {"BPrior", "السابق"}, {"BNext", "التالي"}, {"BLast", "الأخير"}, {"BClose", "خروج"},
    };
    QList<QPushButton *> buttons;
    for (const auto &caption : captions)
        buttons.append(addButton(caption.objectName, caption.caption));
    layout->addLayout(buttonLines(buttons));
    // Must follow the loop above, since the handlers are attached to buttons found by their object
    // names.
    connectButtons();

    // proposeSection comes first because it may write MS_TYPE, and DBEdit51Change chooses the
    // visible pages from that field. Its own write can raise this signal again; the nested call
    // ends at once because the group has already been noted.
    connect(&accounts(), &Platform::Dataset::rowChanged, this, [this] {
        proposeSection();
        refreshNames();
        DBEdit51Change();
    });
    // Moving to another account refreshes what is shown but proposes nothing: a section is
    // proposed only while an account is being added.
    connect(&accounts(), &Platform::Dataset::currentRowChanged, this, [this] {
        refreshNames();
        DBEdit51Change();
    });
    // Tight margins leave the pages' lists the height of their eight rows.
    Platform::compactLayouts(this);
    resize(900, 640);
    Core::MyOnFormCreate(this);
}

// The pointer is cleared only if it still names this card. Another card may have registered itself
// since, and its pointer must survive.
TAcmastForm::~TAcmastForm()
{
    if (DataModule1 && DataModule1->AcmastForm == this)
        DataModule1->AcmastForm = nullptr;
}

// The box is tied straight to the shared record, so what is committed in it lands in facmast's
// current row. The parent widget owns the box.
Platform::DataEdit *TAcmastForm::bind(QWidget *parent, const char *objectName, const char *field)
{
    auto *edit = new Platform::DataEdit(parent);
    edit->setObjectName(name(objectName));
    edit->setDataField(&accounts(), name(field));
    return edit;
}

void TAcmastForm::buildUpperPanel(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    fields->setHorizontalSpacing(4);
    grid->addLayout(fields, 0, 0);
    int row = 0;
    int column = 0;
    // The running column takes the values 0, 2 and 4, each caption standing before its box; on
    // reaching 6 it goes back to 0 on the next row. The position of a field therefore follows from
    // the order of the calls alone, and one inserted in the middle shifts those after it.
    auto place = [&](const char *caption, QWidget *control, QWidget *extra = nullptr) {
        fields->addWidget(new QLabel(text(caption), panel), row, column);
        if (extra) {
            auto *pair = new QHBoxLayout;
            pair->addWidget(control, 2);
            pair->addWidget(extra, 3);
            fields->addLayout(pair, row, column + 1);
        } else {
            fields->addWidget(control, row, column + 1);
        }
        // Three fields a line, so that the panel leaves room for the pages below.
        column += 2;
        if (column == 6) {
            column = 0;
            ++row;
        }
    };
    DbEdit1 = bind(panel, "DbEdit1", "MS_NUM");
    DbEdit1->setMaxLength(Accounting::AccountRules::MaxDigits);
    Core::setNumberInput(DbEdit1, Core::NumberInput::Whole);
    place("رقم الحساب", DbEdit1);
    place("الحساب الرئيسي", pickable(bind(panel, "DBEditFlw", "MS_FLW"), "MS_FLW"),
          nameLabel(panel, "MS_FLW", "LFollowName"));
    DBEditName = bind(panel, "DBEditName", "MS_DESC");
    // A long account name shows whole, its first letter too, when the box is not entered.
    Platform::keepTextWhole(DBEditName, text("شركة الأمل للتجارة العامة والمقاولات"));
    place("اسم الحساب", DBEditName);
    // The name in Latin letters under the name, in a box as wide: the same name takes more
    // room in Latin letters than in Arabic ones.
    auto *latinName = bind(panel, "DBEditName2", "MS_DESC2");
    latinName->setLatinInput(true);
    Platform::keepTextWhole(latinName, name("Al-Amal General Trading & Contracting Co."));
    place("العنوان", bind(panel, "DBEditAdrs", "MS_ADRS"));
    auto *latinAddress = bind(panel, "DBEditArea", "MS_AREA");
    latinAddress->setLatinInput(true);
    place("العنوان لاتيني", latinAddress);
    // This is the sixth call of place, so the box lands on the second row in column 5, straight
    // under the account name, which was the third call on the first row. The Latin address is
    // placed before it for that reason, although the name is created first.
    place("الاسم لاتيني", latinName);

    auto *currency = new Platform::DataLookupComboBox(panel);
    currency->setObjectName(QStringLiteral("DBLookupComboBox1"));
    currency->setLookup(&dm().TCurType, name("Cur_Code"), name("Cur_Desc"));
    currency->setDataField(&accounts(), name("MS_CUR"));
    place("العملة", currency);
    auto *section = new Platform::DataLookupComboBox(panel);
    section->setObjectName(QStringLiteral("DBLookupComboBox2"));
    section->setLookup(&dm().TAcType, name("SERIAL"), name("TDESC"));
    section->setDataField(&accounts(), name("MS_TYPE"));
    place("القسم", section);
    ClassifCombo = new Platform::DataLookupComboBox(panel);
    ClassifCombo->setObjectName(QStringLiteral("DBLookupComboBox3"));
    ClassifCombo->setLookup(&dm().Classif, name("Num"), name("Name"));
    ClassifCombo->setDataField(&accounts(), name("Ms_Classif"));
    place("التصنيف", ClassifCombo);
    place("الحساب المرتبط", pickable(bind(panel, "DBEditBlng", "MS_BLNG"), "MS_BLNG"),
          nameLabel(panel, "MS_BLNG", "LBlngName"));
    place("حساب المشروع", pickable(bind(panel, "DBEditProj", "MS_PROJ"), "MS_PROJ"),
          nameLabel(panel, "MS_PROJ", "LProjName"));
    place("الرقم الضريبي", bind(panel, "DBEditTaxNo", "MS_TAXNO"));
    place("هاتف", bind(panel, "DBEditTel", "MS_TEL"));
    place("موبايل", bind(panel, "DBEditMobile", "MS_MOBILE"));
    place("فاكس", bind(panel, "DBEditFax", "MS_FAX"));
    place("ص.ب", bind(panel, "DBEditPoBox", "MS_POBOX"));

    // The three columns of boxes share the width alike: the name, the address and the others
    // with a name beside their number each keep room to be read.
    // They start alike too, whatever least width their boxes and lists ask for.
    for (const int boxes : {1, 3, 5}) {
        // Columns 1, 3 and 5 are the boxes that place() filled; 0, 2 and 4 hold the captions and
        // get no stretch, so spare width goes to the boxes.
        fields->setColumnStretch(boxes, 1);
        fields->setColumnMinimumWidth(boxes, 170);
    }

    DBEdit51 = bind(panel, "DBEdit51", "Ms_Classif");
    DBEdit51->hide();
    DBEdit10 = bind(panel, "DBEdit10", "MS_TYPE");
    DBEdit10->hide();

    PictureGroup = new QGroupBox(text("الصورة"), panel);
    PictureGroup->setObjectName(QStringLiteral("PictureGroup"));
    auto *pictureLayout = new QVBoxLayout(PictureGroup);
    image1 = new QLabel(PictureGroup);
    image1->setObjectName(QStringLiteral("image1"));
    image1->setMinimumSize(100, 70);
    image1->setAlignment(Qt::AlignCenter);
    image1->setFrameShape(QFrame::StyledPanel);
    pictureLayout->addWidget(image1, 1);
    // The buttons under one another: the group stays a narrow column beside the fields.
    auto *pictureButtons = new QVBoxLayout;
    pictureButtons->setSpacing(2);
    pictureLayout->addLayout(pictureButtons);
    const struct { const char *objectName; const char *caption; } pictureCaptions[] = {
        {"BLoadPicture", "تحميل صورة"}, {"BDeletePicture", "حذف الصورة"}, {"BZoom", "زووم"}};
    for (const auto &caption : pictureCaptions) {
        pictureButtons->addWidget(
            addButton(caption.objectName, caption.caption, nullptr, PictureGroup));
    }
    grid->addWidget(PictureGroup, 0, 1);
    // Shown for the classifications that have pictures (DBEdit51Change).
    PictureGroup->setVisible(false);
    grid->setColumnStretch(0, 1);

    // Read at the moment of the click, not while building, so that a picture is stored or deleted
    // under the serial number of the account then on show. The buttons do nothing during an
    // insert, when the account is not yet a stored row a picture could belong to.
    auto serial = [] { return accounts().field(name("Ms_SerNo")).asLongLong(); };
    connect(PictureGroup->findChild<QPushButton *>(name("BLoadPicture")), &QPushButton::clicked,
            this, [this, serial] {
                if (!accounts().isEmpty() && accounts().state() != Platform::DatasetState::Insert)
                    SaveImageFile(this, pictures(), Core::RecordPictures::Kind::Account, serial());
            });
    connect(PictureGroup->findChild<QPushButton *>(name("BDeletePicture")), &QPushButton::clicked,
            this, [this, serial] {
                if (!accounts().isEmpty() && accounts().state() != Platform::DatasetState::Insert)
                    DeleteImageFiles(this, pictures(), Core::RecordPictures::Kind::Account,
                                     serial());
            });
    connect(PictureGroup->findChild<QPushButton *>(name("BZoom")), &QPushButton::clicked, this,
            [this] { ToggleImageStretch(this); });
}

// Tabs appear in the order in which page() is called. Code that hides or renames a page finds it
// through its widget and indexOf, not through a fixed number, so the order can be changed without
// touching DBEdit51Change or DBEdit10Change.
void TAcmastForm::buildPages()
{
    auto page = [this](const char *caption, const char *objectName) {
        auto *widget = new QWidget(PageControl1);
        widget->setObjectName(name(objectName));
        PageControl1->addTab(widget, text(caption));
        return widget;
    };
    // Two datasets meet in such a box: the list comes from the given table, while the chosen key
    // is written to the named field of the account.
    auto lookup = [this](QWidget *parent, const char *objectName, const char *field,
                         Platform::Dataset &table, const char *key, const char *list) {
        auto *combo = new Platform::DataLookupComboBox(parent);
        combo->setObjectName(name(objectName));
        combo->setLookup(&table, name(key), name(list));
        combo->setDataField(&accounts(), name(field));
        return combo;
    };
    // The grid is read-only because its rows come from joined or summed queries, not from a table
    // that could take changes. The order of the pairs gives both the order of the columns and
    // their titles. Rows appear only after reopenQueries has opened the query.
    auto queryGrid = [](QWidget *parent, const char *objectName, Platform::Dataset &query,
                        std::initializer_list<std::pair<const char *, const char *>> columns) {
        auto *grid = new Platform::DataGrid(parent);
        grid->setObjectName(name(objectName));
        grid->setReadOnly(true);
        grid->setDataset(&query);
        QStringList fields;
        for (const auto &column : columns) {
            fields.append(name(column.first));
            grid->setColumnTitle(name(column.first), text(column.second));
        }
        grid->setColumns(fields);
        return grid;
    };

    // Notes.
    auto *notes = new QVBoxLayout(page("ملاحظات", "TabNotes"));
    auto *memo = new Platform::DataMemo;
    memo->setObjectName(QStringLiteral("DBMemo1"));
    memo->setDataField(&accounts(), name("MS_MEMO"));
    notes->addWidget(memo);

    // Purchases and sales.
    const std::initializer_list<std::pair<const char *, const char *>> itemColumns{
        {"M_NUM", "رقم الصنف"}, {"M_name", "اسم الصنف"}, {"M_unit", "الوحدة"},
        {"Qnt", "الكمية"}, {"Qnt2", "البونص"}};
    // The lists of the pages keep eight rows in sight. Their titles count a row high from the
    // start: the pages not shown first keep the least height they had before their rows were
    // read (and their titles came).
    auto listRows = [](Platform::DataGrid *grid) {
        grid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        grid->horizontalHeader()->setMinimumHeight(grid->verticalHeader()->defaultSectionSize());
    };

    // Lists of the account's goods: the card grows for their rows to be seen.
    auto goodsPage = [&](const char *caption, const char *objectName, const char *gridName,
                         Platform::Dataset &goods) {
        // The grid is made without a parent; adding it to the layout of the page hands it to the
        // page, which then owns and frees it. The same holds for the movement grids below.
        auto *grid = queryGrid(nullptr, gridName, goods, itemColumns);
        listRows(grid);
        (new QVBoxLayout(page(caption, objectName)))->addWidget(grid);
    };
    goodsPage("المشتريات", "TabPurchases", "GridPurchases", QAcPurch);
    goodsPage("المبيعات", "TabSales", "GridSales", QAcSales);

    // The account as sales representative.
    // Pages of fields scroll when the window is smaller than they need.
    TabSalesMan = page("مندوب مبيعات", "TabSalesMan");
    // TabSalesMan itself stays the widget known to the tab bar, and DBEdit51Change finds the tab
    // by it. The fields go on the inner content widget, so that must not replace TabSalesMan in
    // the member. The depreciation and balances pages are built the same way.
    QWidget *salesManPage = Platform::scrollingContent(TabSalesMan);
    auto *salesMan = new QFormLayout(salesManPage);
    auto *salesNotes = new Platform::DataMemo(salesManPage);
    salesNotes->setObjectName(QStringLiteral("DBMemoSMNotes"));
    salesNotes->setDataField(&accounts(), name("SMNotes"));
    salesNotes->setMaximumHeight(80);
    salesMan->addRow(text("ملاحظات"), salesNotes);
    auto *percent = bind(salesManPage, "DBEditSMPerCent", "SMPerCent");
    Core::setNumberInput(percent, Core::NumberInput::Decimal);
    salesMan->addRow(text("نسبة حرة"), percent);
    salesMan->addRow(text("الصفة"), lookup(salesManPage, "DBLookupSMSefah", "SMSefah",
                                           dm().SMSefah, "Num", "Name"));
    auto *commission = new QHBoxLayout;
    commission->addWidget(
        lookup(salesManPage, "DBLookupSMNesbah", "SMNesbah", dm().SMNesbah, "Num", "Name"), 1);
    // Not tied to a field: accountShown fills it with the name that comes with the account. It
    // takes no focus, so the Tab key passes over it.
    EditSMNesbahName = new QLineEdit(salesManPage);
    EditSMNesbahName->setObjectName(QStringLiteral("EditSMNesbahName"));
    EditSMNesbahName->setReadOnly(true);
    EditSMNesbahName->setFocusPolicy(Qt::NoFocus);
    commission->addWidget(EditSMNesbahName, 1);
    salesMan->addRow(text("فئة العمولة"), commission);
    auto *noEntry = new Platform::DataCheckBox(text("لا تسجل له قيد محاسبة"), salesManPage);
    noEntry->setObjectName(QStringLiteral("DBCheckSMNoKaed"));
    noEntry->setDataField(&accounts(), name("SMNoKaed"));
    salesMan->addRow(noEntry);

    // Contacts.
    QWidget *contactsPage = Platform::scrollingContent(page("الإتصال", "TabContacts"));
    auto *contacts = new QGridLayout(contactsPage);
    GridContacts = new Platform::DataGrid(contactsPage);
    GridContacts->setObjectName(QStringLiteral("GridContacts"));
    // Unlike the query grids this one edits its table directly. New contacts need a stored account
    // to belong to, which is why entering a grid posts the changed account first (see
    // eventFilter).
    GridContacts->setDataset(&dm().AcMCon);
    GridContacts->setColumns({name("Name"), name("Job"), name("Jawwal"), name("Tel"),
                              name("EMail")});
    const struct { const char *field; const char *title; int width; } contactTitles[] = {
        {"Name", "الاسم", 220}, {"Job", "الوظيفة", 140}, {"Jawwal", "الجوال", 120},
        {"Tel", "الهاتف", 120}, {"EMail", "البريد الإلكتروني", 220}};
    for (const auto &title : contactTitles) {
        GridContacts->setColumnTitle(name(title.field), text(title.title));
        GridContacts->setColumnWidth(name(title.field), title.width);
    }
    contacts->addWidget(GridContacts, 0, 0, 1, 2);
    auto *mail = new QGroupBox(contactsPage);
    mail->setObjectName(QStringLiteral("MailGroup"));
    auto *mailLayout = new QFormLayout(mail);
    auto *email = bind(mail, "DBEditEMail", "MS_EMAIL");
    email->setLatinInput(true);
    mailLayout->addRow(text("البريد الإلكتروني"), email);
    auto *website = bind(mail, "DBEditWebSite", "MS_WEBSITE");
    website->setLatinInput(true);
    mailLayout->addRow(text("الموقع"), website);
    contacts->addWidget(mail, 1, 0);
    auto *messages = new QGroupBox(text("الرسائل القصيرة المرسلة"), contactsPage);
    auto *messagesLayout = new QVBoxLayout(messages);
    messagesLayout->addWidget(queryGrid(messages, "GridSms", QAcSms,
                                        {{"SmDate", "التاريخ"}, {"SmTime", "الوقت"},
                                         {"SmMessage", "الرسالة"}}));
    contacts->addWidget(messages, 1, 1);

    // Customers and members.
    QWidget *customersPage = Platform::scrollingContent(page("الزبائن/الأعضاء", "TabCustomers"));
    auto *customers = new QGridLayout(customersPage);
    auto *terms = new QGroupBox(customersPage);
    auto *termsLayout = new QFormLayout(terms);
    // Kept in a member because its right differs from the other boxes: it is writable for
    // administrators only, set in showCard and again after each start of editing.
    m_discount = bind(terms, "DBEditDescPC", "Ms_DescPC");
    Core::setNumberInput(m_discount, Core::NumberInput::Decimal);
    termsLayout->addRow(text("خصم المبيعات %"), m_discount);
    termsLayout->addRow(text("مستوى السعر"), lookup(terms, "DBLookupSPrice", "Ms_SPrice",
                                                    dm().AcMSalePrice, "Code", "Name"));
    auto *days = bind(terms, "DBEditPDays", "MS_PDays");
    Core::setNumberInput(days, Core::NumberInput::Whole);
    termsLayout->addRow(text("فترة السداد بالأيام"), days);
    termsLayout->addRow(text("المنطقة"), lookup(terms, "DBLookupLocation", "Ms_Location",
                                                dm().AcLocation, "Num", "Name"));
    termsLayout->addRow(text("المنطقة الفرعية"), bind(terms, "DBEditSLocation", "Ms_SLocation"));
    termsLayout->addRow(text("المستوى الثالث"), bind(terms, "DBEditSLocation3", "SLocation3"));
    auto *salesManOfCustomer = new QHBoxLayout;
    salesManOfCustomer->addWidget(
        pickable(bind(terms, "DBEditSalesMan", "SalesMan"), "SalesMan"), 2);
    salesManOfCustomer->addWidget(nameLabel(terms, "SalesMan", "LSalesMName"), 3);
    termsLayout->addRow(text("مندوب المبيعات"), salesManOfCustomer);
    customers->addWidget(terms, 0, 0);
    auto *member = new QGroupBox(text("العضوية"), customersPage);
    auto *memberLayout = new QFormLayout(member);
    auto *isMember = new Platform::DataCheckBox(text("عضو"), member);
    isMember->setObjectName(QStringLiteral("DBCheckMember"));
    isMember->setDataField(&accounts(), name("Member"));
    memberLayout->addRow(isMember);
    const struct { const char *objectName; const char *field; const char *caption; } dates[] = {
        {"DBDateBirth", "MBirDate", "تاريخ الميلاد"},
        {"DBDateLove", "MLoveDate", "تاريخ الخطوبة"},
        {"DBDateMarriage", "MMarBrDate", "تاريخ الزواج"}};
    for (const auto &date : dates) {
        auto *picker = new Platform::DataDatePicker(member);
        picker->setObjectName(name(date.objectName));
        picker->setDataField(&accounts(), name(date.field));
        memberLayout->addRow(text(date.caption), picker);
    }
    memberLayout->addRow(text("المؤهل"), bind(member, "DBEditCertif", "Certif"));
    memberLayout->addRow(text("التخصص"), bind(member, "DBEditSpecial", "Special"));
    DBComboBox2 = new Platform::DataComboBox(member);
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox2->setItems({text("ذكر "), text("أنثى")});
    // The field keeps the position of the chosen item, not its words. Reordering the items or
    // putting a new one between them would change what the accounts already stored mean, so
    // additions belong at the end. The marital status below follows the same rule.
    DBComboBox2->setValueMode(Platform::DataComboBox::ValueMode::Index);
    DBComboBox2->setDataField(&accounts(), name("Gender"));
    memberLayout->addRow(text("الجنس"), DBComboBox2);
    DBComboBox1 = new Platform::DataComboBox(member);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->setItems({text("أعزب"), text("متزوج/ة"), text("مطلق/ة"), text("أرمل/ة")});
    DBComboBox1->setValueMode(Platform::DataComboBox::ValueMode::Index);
    DBComboBox1->setDataField(&accounts(), name("MaritalStatus"));
    memberLayout->addRow(text("الحالة الاجتماعية"), DBComboBox1);
    customers->addWidget(member, 0, 1, 2, 1);
    auto *classes = new QGroupBox(customersPage);
    auto *classesLayout = new QFormLayout(classes);
    classesLayout->addRow(text("الفئة التجارية"),
                          lookup(classes, "DBLookupFeah", "Ms_Feah", dm().AcFeah, "Num", "Name"));
    classesLayout->addRow(text("المهنة"),
                          lookup(classes, "DBLookupJob", "Ms_Job", dm().AcJob, "Num", "Name"));
    classesLayout->addRow(text("الدخل"), lookup(classes, "DBLookupIncome", "Ms_InCome",
                                                dm().AcIncome, "Num", "Name"));
    classesLayout->addRow(text("العائلة"), lookup(classes, "DBLookupFamily", "Ms_Family",
                                                  dm().AcFamily, "Num", "Name"));
    customers->addWidget(classes, 1, 0);
    customers->setRowStretch(2, 1);
    for (int column = 0; column < 2; ++column)
        customers->setColumnStretch(column, 1);

    // Depreciation and appropriation, or withholding at source.
    TabDepreciation = page("إهلاكات/إعتماد ..", "TabDepreciation");
    QWidget *depreciationPage = Platform::scrollingContent(TabDepreciation);
    auto *depreciation = new QGridLayout(depreciationPage);
    auto *withholding = new QGroupBox(depreciationPage);
    auto *withholdingLayout = new QGridLayout(withholding);
    // This label, the rate box and the caption of the account box below are kept as members
    // because DBEdit10Change changes them with the kind of account. The box for MS_MASAC itself
    // serves both kinds and stays in sight.
    LabelRate = new QLabel(text("نسبة الخصم %"), withholding);
    LabelRate->setObjectName(QStringLiteral("LabelRate"));
    DBEditRate = bind(withholding, "DBEditRate", "MS_CRED2");
    Core::setNumberInput(DBEditRate, Core::NumberInput::Decimal);
    withholdingLayout->addWidget(LabelRate, 0, 0);
    withholdingLayout->addWidget(DBEditRate, 0, 1);
    LabelMasac = new QLabel(text("ح/خصم المصدر"), withholding);
    LabelMasac->setObjectName(QStringLiteral("LabelMasac"));
    withholdingLayout->addWidget(LabelMasac, 1, 0);
    withholdingLayout->addWidget(
        pickable(bind(withholding, "DBEditMasac", "MS_MASAC"), "MS_MASAC"), 1, 1);
    withholdingLayout->addWidget(nameLabel(withholding, "MS_MASAC", "LMadarName"), 1, 2);
    depreciation->addWidget(withholding, 0, 0, 1, 2);
    DepreciationGroup = new QGroupBox(text("الإهلاك"), depreciationPage);
    DepreciationGroup->setObjectName(QStringLiteral("DepreciationGroup"));
    auto *depreciationLayout = new QFormLayout(DepreciationGroup);
    const struct
    {
        const char *objectName;
        const char *field;
        const char *caption;
    } depreciationFields[] = {
        {"DBEditDepr", "MS_DEPR", "نسبة الإهلاك السنوية %"},
        {"DBEditDepYr", "MS_DEPYR", "إهلاك السنة"},
        {"DBEditDepTot", "MS_DEPTOT", "مجمع الإهلاك"},
        {"DBEditDepYr2", "MS_DEPYR2", "إهلاك السنة بالعملة"},
        {"DBEditDepTot2", "MS_DEPTOT2", "مجمع الإهلاك بالعملة"}};
    for (const auto &fieldOf : depreciationFields)
        depreciationLayout->addRow(text(fieldOf.caption),
                                   bind(DepreciationGroup, fieldOf.objectName, fieldOf.field));
    depreciation->addWidget(DepreciationGroup, 1, 0);
    AppropriationGroup = new QGroupBox(text("الإعتماد"), depreciationPage);
    AppropriationGroup->setObjectName(QStringLiteral("AppropriationGroup"));
    auto *appropriationLayout = new QFormLayout(AppropriationGroup);
    appropriationLayout->addRow(text("مبلغ الإعتماد"),
                                bind(AppropriationGroup, "DBEditDbAmnt", "MS_DBAMNT"));
    appropriationLayout->addRow(text("البيان"),
                                bind(AppropriationGroup, "DBEditDbDesc", "MS_DBDESC"));
    appropriationLayout->addRow(text("مبلغ الإعتماد بالعملة"),
                                bind(AppropriationGroup, "DBEditDbAmnt2", "MS_DBAMNT2"));
    depreciation->addWidget(AppropriationGroup, 1, 1);
    depreciation->setRowStretch(2, 1);

    // General and statistics.
    QWidget *generalPage = Platform::scrollingContent(page("عام وإحصائيات", "TabGeneral"));
    auto *general = new QGridLayout(generalPage);
    auto *generalGroup = new QGroupBox(generalPage);
    auto *generalLayout = new QGridLayout(generalGroup);
    int generalRow = 0;
    // The row advances only after something was put in column 2, so calls must alternate between
    // columns 0 and 2. The two dates fill the first row and the nine statistics the next five; the
    // ninth stands alone in column 0 of the last.
    auto generalField = [&](QLabel *label, QWidget *control, int column) {
        generalLayout->addWidget(label, generalRow, column);
        generalLayout->addWidget(control, generalRow, column + 1);
        if (column == 2)
            ++generalRow;
    };
    Label47 = new QLabel(text("تاريخ فتح الحساب"), generalGroup);
    Label47->setObjectName(QStringLiteral("Label47"));
    Label48 = new QLabel(text("تاريخ آخر حركة"), generalGroup);
    Label48->setObjectName(QStringLiteral("Label48"));
    auto *opened = new Platform::DataDatePicker(generalGroup);
    opened->setObjectName(QStringLiteral("DBDateBDate"));
    opened->setDataField(&accounts(), name("MS_BDATE"));
    auto *lastMove = new Platform::DataDatePicker(generalGroup);
    lastMove->setObjectName(QStringLiteral("DBDateLDate"));
    lastMove->setDataField(&accounts(), name("MS_LDATE"));
    generalField(Label47, opened, 0);
    generalField(Label48, lastMove, 2);
    const struct
    {
        const char *objectName;
        const char *field;
        const char *caption;
    } statistics[] = {
        {"DBEditSalesPC", "Ms_SalesPC", "نسبة المبيعات %"},
        {"DBEditLRPure", "MS_LRPURE", "رقم آخر فاتورة شراء"},
        {"DBEditLDPure", "MS_LDPURE", "تاريخ آخر شراء"},
        {"DBEditLRSale", "MS_LRSALE", "رقم آخر فاتورة بيع"},
        {"DBEditLDSale", "MS_LDSALE", "تاريخ آخر بيع"},
        {"DBEditLRCrd", "MS_LRCRD", "رقم آخر قيد"},
        {"DBEditCred", "MS_CRED", "سقف الائتمان"},
        {"DBEditPrice", "MS_PRICE", "علامة الربط"},
        {"DBEditVatPc", "Ms_VatPc", "نسبة الضريبة الخاصة %"}};
    int statisticColumn = 0;
    for (const auto &statistic : statistics) {
        generalField(new QLabel(text(statistic.caption), generalGroup),
                     bind(generalGroup, statistic.objectName, statistic.field), statisticColumn);
        statisticColumn = statisticColumn == 0 ? 2 : 0;
    }
    general->addWidget(generalGroup, 0, 0);
    general->setRowStretch(1, 1);

    // Debit and credit lines with their totals.
    const std::initializer_list<std::pair<const char *, const char *>> lineColumns{
        {"Tr_Amnt1", "المبلغ"}, {"Dl_Date", "التاريخ"}, {"Dl_note1", "البيان"},
        {"Dl_Bill", "رقم المستند"}, {"Dl_rcrd", "رقم القيد"}, {"Tr_Amnt2", "المبلغ بالعملة"},
        {"Dl_BlSerNo", "تسلسل المستند"}};
    // Builds the debit and the credit page alike, so that they differ only in their names and
    // their two datasets: the lines for the grid and a sums query for the totals under it.
    auto linesPage = [&](const char *caption, const char *objectName, const char *gridName,
                         Platform::Dataset &lines, Platform::Dataset &sums) {
        auto *linesLayout = new QVBoxLayout(page(caption, objectName));
        auto *linesGrid = queryGrid(nullptr, gridName, lines, lineColumns);
        // The account's movements, read as a list: the card grows for the rows to be seen.
        listRows(linesGrid);
        linesLayout->addWidget(linesGrid, 1);
        auto *totals = new QHBoxLayout;
        linesLayout->addLayout(totals);
        const struct { const char *field; const char *caption; } totalFields[] = {
            {"Amnt1", "المجموع"}, {"Amnt2", "المجموع بالعملة"}, {"Cntr", "عدد الحركات"}};
        for (const auto &total : totalFields) {
            totals->addWidget(new QLabel(text(total.caption)));
            auto *value = new Platform::DataLabel;
            // Gives names such as GridDebitAmnt1 and GridCreditAmnt1, so the totals of the two
            // pages stay distinct though they show fields of the same name.
            value->setObjectName(name(gridName) + name(total.field));
            value->setFrameShape(QFrame::StyledPanel);
            value->setMinimumWidth(80);
            value->setDataField(&sums, name(total.field));
            // Collected so that reopenQueries can redraw the totals once the number formats are
            // set; the labels have already shown their values by then.
            m_totals.append(value);
            totals->addWidget(value);
        }
        totals->addStretch();
        // With DmAc the sort is made first and the order is asked for afterwards, so the arrow
        // shows the state the sort left; without an order the arrow is left as it is. When DmAc
        // does not exist the grid's own sort takes over.
        linesGrid->setSortHandler([](Platform::DataGrid &grid, const QString &field) {
            if (!DmAc)
                return Platform::DataGrid::sortByField(grid, field);
            DmAc->WwDbgridSort(*grid.dataset(), field);
            if (const auto order = DmAc->WwDbgridTitImg(field))
                grid.setSortIndicator(field, *order);
        });
        // The dataset is captured by reference and used long after this method has returned. That
        // holds because the callers pass members of the form, which live as long as the
        // connection; a local dataset must not be passed here.
        connect(linesGrid, &QAbstractItemView::doubleClicked, this, [this, &lines] {
            Platform::runReportingErrors([this, &lines] { openMovementDocument(lines); });
        });
        return linesGrid;
    };
    GridDebit = linesPage("مدين", "TabDebit", "GridDebit", QAcDebit, QSAcDebit);
    GridCredit = linesPage("دائن", "TabCredit", "GridCredit", QAcCredit, QSAcCredit);

    // Stored balances.
    TabBalances = page("الارصدة", "TabBalances");
    QWidget *balancesPage = Platform::scrollingContent(TabBalances);
    auto *balancesOuter = new QHBoxLayout(balancesPage);
    auto *balances = new QGroupBox(balancesPage);
    balances->setObjectName(QStringLiteral("BalancesGroup"));
    auto *balancesLayout = new QGridLayout(balances);
    balancesLayout->addWidget(new QLabel(text("بالعملة المحلية")), 0, 1, Qt::AlignCenter);
    balancesLayout->addWidget(new QLabel(text("بعملة الحساب")), 0, 2, Qt::AlignCenter);
    // The captions name the rows and each row holds two fields, the local currency first and the
    // account's currency second. Only the first row, the opening balance, can become writable.
    const struct { const char *caption; const char *local; const char *foreign; } balanceRows[] = {
        {"الرصيد الافتتاحي", "MS_BBAL", "MS_BBAL2"}, {"مجموع المدين", "MS_DBBAL", "MS_DBBAL2"},
        {"مجموع الدائن", "MS_CRBAL", "MS_CRBAL2"}, {"الرصيد النهائي", "MS_LBAL", "MS_LBAL2"}};
    int balanceRow = 1;
    for (const auto &balance : balanceRows) {
        balancesLayout->addWidget(new QLabel(text(balance.caption)), balanceRow, 0);
        // Builds an object name such as DBEditMS_BBAL. The temporary byte array lives until the
        // end of the whole statement, and bind has turned it into a string by then, so the pointer
        // does not outlast it.
        auto *local = bind(balances, (name("DBEdit") + name(balance.local)).toLatin1().constData(),
                           balance.local);
        auto *foreign = bind(balances,
                             (name("DBEdit") + name(balance.foreign)).toLatin1().constData(),
                             balance.foreign);
        if (balanceRow == 1) {
            Core::setNumberInput(local, Core::NumberInput::SignedDecimal);
            Core::setNumberInput(foreign, Core::NumberInput::SignedDecimal);
            // The order matters: showCard and applyEditRights reach the boxes as 0 and 1. The list
            // also tells eventFilter which boxes call for a recalculation when they are left.
            m_openingBalances = {local, foreign};
        } else {
            local->setReadOnly(true);
            foreign->setReadOnly(true);
        }
        balancesLayout->addWidget(local, balanceRow, 1);
        balancesLayout->addWidget(foreign, balanceRow, 2);
        ++balanceRow;
    }
    balancesOuter->addStretch();
    balancesOuter->addWidget(balances, 0, Qt::AlignTop);
    balancesOuter->addStretch();
}

// Registers the label under its field in lower case; refreshNames later uses that key as the field
// name to read the account number from. A label made this way needs no further wiring to stay
// current.
QLabel *TAcmastForm::nameLabel(QWidget *parent, const char *field, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name(objectName));
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(50);
    m_nameLabels.insert(name(field).toLower(), label);
    return label;
}

// Makes a box for an account number searchable: the map ties the box to its field, and eventFilter
// looks there on a double-click. It returns the same box so that the call can stand inside a
// layout call. Only Platform::DataEdit boxes may enter the map, since eventFilter casts its keys
// back to that type.
Platform::DataEdit *TAcmastForm::pickable(Platform::DataEdit *edit, const char *field)
{
    m_pickFields.insert(edit, name(field));
    Core::setNumberInput(edit, Core::NumberInput::Whole);
    edit->setMaxLength(Accounting::AccountRules::MaxDigits);
    edit->setToolTip(text("انقر مرتين للبحث عن حساب"));
    return edit;
}

void TAcmastForm::connectButtons()
{
    // Qt does not support exceptions leaving a signal handler, so each handler runs inside
    // runReportingErrors, which reports an error raised by a rights check or by the database. The
    // button must already exist under the given name.
    auto on = [this](const char *button, std::function<void()> handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { Platform::runReportingErrors(handler); });
    };
    on("BNew", [this] { BNewClick(); });
    on("BEdit", [this] {
        // The right is asked for before anything changes, so a refusal leaves the card as it was.
        // applyEditRights follows the change of mode so that the user's rights decide last on the
        // opening balances and the discount.
        Core::RequireDocAction(AccountsType, Core::DocAction::Edit);
        Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
        applyEditRights();
    });
    on("Bsave", [this] { BSaveClick(); });
    on("BDel", [this] { BDelClick(); });
    on("BFind", [this] { BFindClick(); });
    on("BPrint", [this] { BPrintClick(); });
    // An account being added or changed can be abandoned as soon as it is started.
    Core::ConnectCancelButton(*this, accounts());
    const struct { const char *button; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    // The action is captured as a pointer, which stays valid after this method ends because it
    // points to a string literal, not into the local array. The button and its action may differ
    // in case, as bfirst and BFirst do.
    for (const auto &move : moves)
        on(move.button, [this, action = move.action] {
            Core::FormButtonAction(accounts(), *this, name(action));
        });
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
}

void TAcmastForm::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window gets this event again whenever it is hidden and shown, but the card is to be set up
    // once. The flag is set before showCard runs, so a show event during the set-up does not start
    // it twice; closeEvent also reads it to know whether there is a document type to give back.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] { showCard(); });
}

// Runs once, at the first showing. The document type is taken over before the tables open, and the
// account is sought only after they are open. It ends either in a new account (tag 9) or with the
// names and pages brought up to date for the account found.
void TAcmastForm::showCard()
{
    TDataModule1 &module = dm();
    // The card applies the accounts' rights, whoever opened it; the opener gets its type back.
    m_openerType = module.DocType;
    module.DocType = AccountsType;
    Core::OpenTablesByName(module, cardTables());
    // The lists the card's drop-downs show.
    Core::OpenTablesByName(module, {name("Counters"), name("TCurType"), name("TAcType"),
                                    name("AcMSalePrice")});
    if (module.Counters.locate(name("Counter_No"), 240)) {
        const QString color1 = module.Counters.field(name("Color1")).asString().trimmed();
        const QString color2 = module.Counters.field(name("Color2")).asString().trimmed();
        // The colours are applied only as a pair: with one of them blank the form keeps the
        // colours it has.
        if (!color1.isEmpty() && !color2.isEmpty())
            Core::SetFormColors(this, color1, color2);
    }
    PageControl1->setCurrentWidget(TabBalances);
    setWindowTitle(text("ملف الحسابات   [ ") + module.CurGroupName + text(" ]"));
    m_openingBalances[0]->setReadOnly(!module.CanRebalAccounts);
    m_openingBalances[1]->setReadOnly(!module.CanRebalAccounts);
    m_discount->setReadOnly(!module.IsAdmin);

    module.AcmastForm = this;
    // Cleared before the first move so that it tells whether accountShown has run since. If
    // finding the account moves the dataset and accountShown runs, the flag is true and the call
    // further down is skipped; if facmast already stood on that account, the flag stays false and
    // the refresh is started by hand.
    m_refreshed = false;
    // With these tags the opener has put the wanted account number in CardNum. With other tags the
    // card stays on the row where facmast stands.
    if (tag() == 2 || tag() == 3 || tag() == 5)
        accounts().locate(name("MS_NUM"), module.CardNum);
    // Tag 9 opens the card straight on a new account. If the user may not add accounts, the
    // refusal is reported, the condition is false and the card goes on to show an existing account
    // instead.
    if (tag() == 9
        && Platform::runReportingErrors(
            [] { Core::RequireDocAction(AccountsType, Core::DocAction::Add); })) {
        BNewClick();
        return;
    }
    Core::FormButtonAction(accounts(), *this, QStringLiteral("Show"));
    // The card shows the account it was opened on even when facmast did not move.
    if (!m_refreshed && accounts().state() != Platform::DatasetState::Insert)
        module.facmastAfterScroll(accounts());
    refreshNames();
    DBEdit51Change();
}

// Takes over the details of the account now on show. The two linked accounts are kept as they were
// before any change, for postAccount to compare with. The section found earlier must be dropped
// before DBEdit51Change runs, as that method asks for it again.
void TAcmastForm::accountShown(const Shown &shown)
{
    m_refreshed = true;
    m_section.reset();   // the chart may have changed since
    PrevLinkedAccount = shown.linkedAccount;
    PrevWithholdingAccount = shown.mainAccount;
    EditSMNesbahName->setText(shown.commissionKindName);
    if (shown.standardDateLabels) {
        Label47->setText(text("تاريخ البدء"));
        Label48->setText(text("تاريخ إنتهاء"));
    }
    DBEdit51Change();
    refreshNames();
    reopenQueries();
    loadPicture();
}

// Runs the seven queries for the current account. They are opened even when there is no account,
// with 0 as the number, because the lines below need open queries to reach their fields.
void TAcmastForm::reopenQueries()
{
    const QVariant account = accounts().isActive() && !accounts().isEmpty()
        ? accounts().field(name("MS_NUM")).value()
        : QVariant(0);
    for (Platform::Dataset *query : {&QAcDebit, &QAcCredit, &QSAcDebit, &QSAcCredit, &QAcSales,
                                     &QAcPurch, &QAcSms}) {
        // Closed first so that opening it again reads the rows of the new account and not those of
        // the one before.
        query->close();
        query->setParam(name("p"), account);
        query->open();
    }
    // The formats are set on the fields of the opened queries, so they are applied after each
    // reopening and not once in the constructor.
    for (Platform::Dataset *query : {&QAcDebit, &QAcCredit})
        for (const char *field : {"Tr_Amnt1", "Tr_Amnt2"})
            query->field(name(field)).setDisplayFormat(name(AmountFormat));
    for (Platform::Dataset *query : {&QSAcDebit, &QSAcCredit})
        for (const char *field : {"Amnt1", "Amnt2"})
            query->field(name(field)).setDisplayFormat(name(AmountFormat));
    for (Platform::Dataset *query : {&QAcSales, &QAcPurch}) {
        for (const char *field : {"Qnt", "Qnt2"})
            query->field(name(field)).setDisplayFormat(name(QuantityFormat));
        query->field(name("Total")).setDisplayFormat(name(AmountFormat));
    }
    QAcSms.field(name("SmTime")).setDisplayFormat(QStringLiteral("hh:mm"));
    // The totals were shown as the sums opened, before their formats were set.
    for (Platform::DataLabel *total : std::as_const(m_totals))
        total->refresh();
}

void TAcmastForm::loadPicture()
{
    // Clearing the label keeps the picture of the account shown before from staying beside a new
    // one, which has no stored picture yet.
    if (accounts().isEmpty() || accounts().state() == Platform::DatasetState::Insert) {
        image1->clear();
        return;
    }
    LoadImageFile(this, pictures(), Core::RecordPictures::Kind::Account,
                  accounts().field(name("Ms_SerNo")).asLongLong());
}

// Looks up the account name behind each registered label from the number in its field. It runs on
// each change of the row, so a number typed as main, linked or project account gets its name once
// it is committed.
void TAcmastForm::refreshNames()
{
    if (!accounts().isActive())
        return;
    Accounting::AccountRules rules(dm().connection());
    for (auto it = m_nameLabels.cbegin(); it != m_nameLabels.cend(); ++it) {
        // A first account being added to an empty chart has values to show although the dataset
        // may count as empty, hence the second test.
        const bool hasRow = !accounts().isEmpty()
            || accounts().state() == Platform::DatasetState::Insert;
        it.value()->setText(hasRow ? rules.accountName(accounts().field(it.key()).asFloat())
                                   : QString());
    }
}

// While an account is added, proposes the section that belongs to its main account, yet never
// overrides a choice of the user. Say group A gives section 3: it is written. If the user changes
// it to 5, then on moving to group B the current 5 is neither 0 nor the proposed 3, so it stays.
// Had it still been 3, the section of B would replace it.
void TAcmastForm::proposeSection()
{
    Platform::Dataset &chart = accounts();
    if (!chart.isActive() || chart.state() != Platform::DatasetState::Insert)
        return;
    const Platform::Field &group = chart.field(name("MS_FLW"));
    // An empty main account counts as 0, so it too gets one proposal. The remembered group is
    // invalid only at the start of a new account, which differs from 0 and lets the first proposal
    // through.
    const QVariant placed = group.isNull() ? QVariant(0.0) : QVariant(group.asFloat());
    if (m_sectionGroup.isValid() && m_sectionGroup == placed)
        return;
    // Noted before the section is written, because that write can raise rowChanged and bring
    // control back here; the repeated call then finds the same group and returns.
    m_sectionGroup = placed;
    Platform::Field &section = chart.field(name("MS_TYPE"));
    const int current = section.isNull() ? 0 : section.asInt();
    if (current != 0 && current != m_proposedSection)
        return;   // the user's choice
    m_proposedSection = Core::AccountSections::sectionUnder(dm().connection(), 0,
                                                            placed.toDouble());
    // Nothing is written when the value is already right, so the record is not marked as changed
    // for no reason.
    if (m_proposedSection == current)
        return;
    // No section found leaves the field empty rather than holding 0.
    if (m_proposedSection != 0)
        section.setValue(m_proposedSection);
    else
        section.clear();
}

// Finds the section that counts for the account from its own section and its main account. The
// last answer is kept with the two values it was found for, because DBEdit51Change asks on each
// change of the row and DBEdit10Change asks again right after it. accountShown drops the kept
// answer.
int TAcmastForm::accountSection()
{
    Platform::Dataset &chart = accounts();
    const Platform::Field &own = chart.field(name("MS_TYPE"));
    const Platform::Field &group = chart.field(name("MS_FLW"));
    SectionLookup wanted;
    wanted.own = own.isNull() ? 0 : own.asInt();
    // Here an empty main account stays empty and is passed on as no value, unlike in
    // proposeSection, where it becomes 0. Comparing it with a stored 0 therefore counts as a
    // change.
    wanted.group = group.isNull() ? QVariant() : QVariant(group.asFloat());
    if (!m_section || m_section->own != wanted.own || m_section->group != wanted.group) {
        wanted.section = Core::AccountSections::sectionUnder(
            dm().connection(), wanted.own,
            wanted.group.isValid() ? std::optional<double>(wanted.group.toDouble())
                                   : std::nullopt);
        m_section = wanted;
    }
    return m_section->section;
}

// Chooses what is visible from the classification and the section. Classification 6 shows the
// picture and the sales representative page, 3 the picture and the depreciation page, 7 the
// depreciation page alone. Classification 1 shows none of them unless the section is 11, which
// brings up the depreciation page. DBEdit10Change then sets the content of that page.
void TAcmastForm::DBEdit51Change()
{
    if (!accounts().isActive())
        return;
    const int classification = accounts().field(name("Ms_Classif")).asInt();
    const int section = accountSection();
    PictureGroup->setVisible(classification == 2 || classification == 3 || classification == 5
                             || classification == 6);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSalesMan), classification == 6);
    PageControl1->setTabVisible(PageControl1->indexOf(TabDepreciation),
                                (classification >= 2 && classification <= 4)
                                    || classification == 7 || section == 11);
    DBEdit10Change();
}

// The depreciation page has two faces. With section 11 or classification 7 it shows the
// depreciation group and asks for the instalment account; otherwise it shows the appropriation
// group with the withholding rate. So classification 3 under section 11 gives depreciation, and
// under another section appropriation. The account box writes to MS_MASAC in both cases.
void TAcmastForm::DBEdit10Change()
{
    if (!accounts().isActive())
        return;
    const bool fixedAsset =
        accountSection() == 11 || accounts().field(name("Ms_Classif")).asInt() == 7;
    const int page = PageControl1->indexOf(TabDepreciation);
    LabelMasac->setText(fixedAsset ? text("ح/قسط الاهلاك") : text("ح/خصم المصدر"));
    PageControl1->setTabText(page, fixedAsset ? text("قسط الإهلاك") : text("إعتماد/خصم المصدر"));
    DepreciationGroup->setVisible(fixedAsset);
    AppropriationGroup->setVisible(!fixedAsset);
    LabelRate->setVisible(!fixedAsset);
    DBEditRate->setVisible(!fixedAsset);
}

// Repeats the settings made in showCard. It is called after each switch into editing or adding, so
// that these three boxes end up as the user's rights say and not as the general mode of the form
// leaves them.
void TAcmastForm::applyEditRights()
{
    m_openingBalances[0]->setReadOnly(!dm().CanRebalAccounts);
    m_openingBalances[1]->setReadOnly(!dm().CanRebalAccounts);
    m_discount->setReadOnly(!dm().IsAdmin);
}

// A snapshot of the current row in the order of its fields. BNewClick keeps one as m_proposed and
// eventFilter compares a fresh one with it, so both must come from the same set of fields.
QVariantList TAcmastForm::rowValues()
{
    Platform::Dataset &chart = accounts();
    QVariantList values;
    for (int i = 0; i < chart.fieldCount(); ++i)
        values.append(chart.fieldAt(i).value());
    return values;
}

void TAcmastForm::BNewClick()
{
    TDataModule1 &module = dm();
    Core::RequireDocAction(AccountsType, Core::DocAction::Add);
    // A new account has no former links. Left standing, the numbers of the account shown before
    // would be passed to updateLinkMarkers as the old links of the new one.
    PrevLinkedAccount = 0;
    PrevWithholdingAccount = 0;
    // An invalid group makes proposeSection work again even when the new account gets the same
    // main account as the last one added.
    m_sectionGroup = QVariant();
    m_proposedSection = 0;
    // With tag 9 the number that the opener placed in CardNum is kept for the new account;
    // otherwise it is cleared.
    if (tag() != 9)
        module.CardNum = 0;
    Core::FormButtonAction(accounts(), *this, QStringLiteral("BNew"));
    proposeSection();
    // The number the defaults gave is made free of every account of the chart.
    Platform::Field &number = accounts().field(name("MS_NUM"));
    const qint64 proposed = number.asLongLong();
    // If the proposed number is taken, the next one found free replaces it; otherwise the field is
    // not written. The number is stored as a double, which holds whole numbers exactly up to
    // 9,007,199,254,740,992.
    const qint64 free = Accounting::AccountRules(module.connection()).freeNumberFrom(proposed);
    if (free != proposed)
        number.setValue(double(free));
    // Taken last, after the section and the number were written, so that these defaults do not
    // count as something the user typed. Anything that writes further defaults belongs above this
    // line, or Esc would treat an untouched new account as changed.
    m_proposed = rowValues();
    applyEditRights();
    if (module.UseAcClassif && module.AcSearchClassif > 0)
        ClassifCombo->setFocus();
}

// Leaving the number of an account being added: see AccountRules::childNumberFor.
bool TAcmastForm::numberLeft()
{
    // Empty text, text that is no number and a value the box cannot commit each put the focus back
    // in the box and return false. Nothing is written to the main account in these cases.
    const QString typed = DbEdit1->text().trimmed();
    if (typed.isEmpty()) {
        Platform::messages().showMessage(text("يجب تسجيل الرقم"));
        DbEdit1->setFocus();
        return false;
    }
    const std::optional<qint64> number = Accounting::AccountRules::parseNumber(typed);
    if (!number) {
        Platform::messages().showMessage(text("يجب تسجيل الرقم"));
        DbEdit1->setFocus();
        return false;
    }
    // The typed text goes into the record before the rule below may replace the number; otherwise
    // the text still waiting in the box could overwrite the new number later.
    if (!DbEdit1->commit()) {
        DbEdit1->setFocus();
        return false;
    }
    // When the rule gives a child number, both fields change: the main account becomes the parent
    // and the number becomes the child's. Changing the main account also lets proposeSection
    // follow it with a section.
    if (const auto child =
            Accounting::AccountRules(dm().connection()).childNumberFor(*number)) {
        accounts().field(name("MS_FLW")).setValue(double(child->parent));
        accounts().field(name("MS_NUM")).setValue(double(child->number));
    }
    findButton(name("Bsave"))->setEnabled(true);
    return true;
}

void TAcmastForm::BSaveClick()
{
    if (!commitEdits())
        return;
    // Remembered before posting, since a posted account is no longer in the insert state. It
    // decides below whether the next new account is started at once, so that several can be
    // entered in a row; after a change to an existing account the card stays on it.
    const bool inserting = accounts().state() == Platform::DatasetState::Insert;
    if (!postAccount())
        return;
    Core::FormButtonAction(accounts(), *this, QStringLiteral("BSave"));
    if (inserting && !accounts().isEditing())
        BNewClick();
}

// Checks and stores the account, returning false when the user must correct something first. It
// serves the Save button and the entry into a grid, and does not itself change the mode of the
// buttons. With nothing being edited it returns true, so callers can go on.
bool TAcmastForm::postAccount()
{
    Platform::Dataset &chart = accounts();
    if (!chart.isEditing())
        return true;
    Accounting::AccountRules rules(dm().connection());
    if (chart.field(name("MS_NUM")).asString().trimmed().isEmpty()) {
        Platform::messages().showMessage(text("يجب تسجيل الرقم"));
        DbEdit1->setFocus();
        return false;
    }
    if (chart.field(name("MS_DESC")).asString().trimmed().isEmpty()) {
        Platform::messages().showMessage(text("يجب تسجيل اسم الحساب"));
        DBEditName->setFocus();
        return false;
    }
    // Tested only for a new account: an existing one being changed would find its own number in
    // the chart. The number box is made writable again so that the user can correct it.
    if (chart.state() == Platform::DatasetState::Insert
        && rules.exists(chart.field(name("MS_NUM")).asLongLong())) {
        Platform::messages().showMessage(text("خطأ : رقم الحساب مسجل لحساب آخر"));
        DbEdit1->setReadOnly(false);
        DbEdit1->setFocus();
        return false;
    }
    // Asked for after the checks and just before the write. A refusal leaves the record unposted
    // and still in editing, with the links and their markers untouched.
    Core::RequireDocAction(AccountsType, chart.state() == Platform::DatasetState::Insert
                                             ? Core::DocAction::Add : Core::DocAction::Edit);
    chart.post();
    const double linked = chart.field(name("MS_BLNG")).asFloat();
    const double withholding = chart.field(name("MS_MASAC")).asFloat();
    // Gets the old and the new pair of links. If the linked account changes from 1201 to 1305,
    // both numbers are passed. This comes after the post, so a failed post changes no markers, and
    // the new values then become the old ones, so that a second save in the same editing compares
    // with what is stored.
    rules.updateLinkMarkers(PrevLinkedAccount, linked, PrevWithholdingAccount, withholding);
    PrevLinkedAccount = linked;
    PrevWithholdingAccount = withholding;
    return true;
}

void TAcmastForm::BDelClick()
{
    TDataModule1 &module = dm();
    Platform::Dataset &chart = accounts();
    if (chart.isEmpty() && chart.state() != Platform::DatasetState::Insert)
        return;
    // An account still being added, or one without a number, is abandoned like a cancelled edit:
    // there is nothing stored to check or to ask about.
    if (chart.state() == Platform::DatasetState::Insert
        || chart.field(name("MS_NUM")).asString().trimmed().isEmpty()) {
        Core::FormButtonAction(chart, *this, QStringLiteral("BCancel"));
        return;
    }
    Core::RequireDocAction(AccountsType, Core::DocAction::Edit);
    const double account = chart.field(name("MS_NUM")).asFloat();
    // An empty text means that the account may be deleted; otherwise the text tells the user why
    // not, and the question below is never asked.
    const QString refusal = Accounting::AccountRules::deleteRefusal(
        Accounting::AccountRules(module.connection()).usage(account));
    if (!refusal.isEmpty()) {
        Platform::messages().showMessage(refusal);
        return;
    }
    if (Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف"))) {
        // The pictures go first because they are found by the serial number of this row; once the
        // record is deleted the dataset no longer stands on it.
        DeleteImageFiles(this, pictures(), Core::RecordPictures::Kind::Account,
                         chart.field(name("Ms_SerNo")).asLongLong());
        chart.deleteRecord();
    }
    Core::FormButtonAction(chart, *this, QStringLiteral("BDel"));
    findButton(name("BNew"))->setEnabled(true);
}

void TAcmastForm::BFindClick()
{
    // With tag 8 the search button closes the card instead of opening a search.
    if (tag() == 8) {
        close();
        return;
    }
    // Opened with tag 0, the card searches the whole chart, so a classification left over from an
    // earlier search, such as the 6 set by pickAccountInto, is cleared. With other tags the value
    // found there is kept.
    if (tag() == 0)
        dm().AcSearchClassif = 0;
    Taccsearch::pick(9, this);
    Core::FormButtonAction(accounts(), *this, QStringLiteral("Show2"));
}

void TAcmastForm::BPrintClick()
{
    QMenu menu(this);
    menu.setLayoutDirection(Qt::RightToLeft);
    QAction *debit = menu.addAction(text("حركات مدينة"));
    QAction *credit = menu.addAction(text("حركات دائنة"));
    // Returns when an entry is chosen or the menu is dismissed. In the second case the result is
    // null, matches neither action, and nothing is printed.
    QAction *chosen = menu.exec(Platform::menuPlaceBeside(&menu, findButton(text("BPrint"))));
    if (chosen == debit || chosen == credit)
        printMovements(chosen == debit);
}

// Fills the template with the account's details and its movement lines. The values are taken as
// display text, so they print as they are shown on the card. The report is given a pointer to a
// query of this form, so it has to be used while the card exists.
Platform::Report TAcmastForm::movementsReport(bool debit)
{
    Platform::Report report =
        Platform::Report::fromTemplate(debit ? name("AcDebitList") : name("AcCreditList"));
    Platform::Dataset &chart = accounts();
    auto shown = [&chart](const char *field) { return chart.field(name(field)).displayText(); };
    report.setVariable(name("acnum"), shown("MS_NUM"));
    report.setVariable(name("acname"), shown("MS_DESC"));
    report.setVariable(name("acbalance"), shown("MS_BBAL"));
    report.setVariable(name("acendbalance"), shown("MS_LBAL"));
    // The field MS_CUR holds a code; the text of the box is the name of the currency.
    report.setVariable(name("curtyp"),
                       findChild<QComboBox *>(name("DBLookupComboBox1"))->currentText());
    report.setDataset(debit ? name("QAcDebit") : name("QAcCredit"),
                      debit ? &QAcDebit : &QAcCredit);
    return report;
}

void TAcmastForm::printMovements(bool debit)
{
    // Printing needs both the preview window and the group's options; without either of them the
    // call does nothing.
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = movementsReport(debit);
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}

// Opens the document behind the chosen movement. The numbers of the entry and of the document and
// the type are handed over through the data module, so they must be set before the window opens.
// The test for a busy document window comes first, as setting them would disturb the work going on
// there.
void TAcmastForm::openMovementDocument(Platform::Dataset &lines)
{
    if (!lines.isActive() || lines.isEmpty())
        return;
    if (documentWindowOpen()) {
        Platform::messages().showMessage(
            text("خطأ : لا يمكن الدخول إلى الفواتير / السندات / الإشعارات أثناء العمل فيها"));
        return;
    }
    TDataModule1 &module = dm();
    const int type = lines.field(name("Dl_BType")).asInt();
    module.OpenKaedSerNo = lines.field(name("Dl_SerNo")).asLongLong();
    module.OpenBillSerNo = lines.field(name("Dl_BlSerNo")).asLongLong();
    module.DocType = type;
    // The document window may move or close the shared chart. The account number is noted
    // beforehand so that the card can return to its account, provided that facmast is still open.
    const double account = accounts().field(name("MS_NUM")).asFloat();
    if (Admin::openRegisteredWindow(documentWindowOf(type), this, 3) && accounts().isActive())
        accounts().locate(name("MS_NUM"), account);
}

void TAcmastForm::pickAccountInto(const QString &fieldName)
{
    // The representative of a customer is sought among accounts of classification 6, the same one
    // that shows the sales representative page. Other fields leave the search classification as it
    // stands.
    if (same(fieldName, "SalesMan"))
        dm().AcSearchClassif = 6;
    if (!Taccsearch::pick(7, this))
        return;
    Platform::Dataset &chart = accounts();
    // Editing starts only after an account was picked, so a search given up leaves the record as
    // it was. An account already being added or changed is not started again.
    if (!chart.isEditing())
        chart.edit();
    chart.field(fieldName).setValue(dm().PickedNum);
}

// On closing, drops an account that was begun and left without a name and with a zero opening
// balance. One still being added is cancelled; one already stored is deleted, but only if it is
// not being edited and nothing uses its number. A nameless account with an opening balance of 50
// is not abandoned and stays.
void TAcmastForm::removeAbandonedAccount()
{
    Platform::Dataset &chart = accounts();
    if (!chart.isActive())
        return;
    auto abandoned = [&chart] {
        return chart.field(name("MS_DESC")).asString().trimmed().isEmpty()
            && chart.field(name("MS_BBAL")).asFloat() == 0;
    };
    if (chart.state() == Platform::DatasetState::Insert) {
        if (abandoned())
            chart.cancel();
        return;
    }
    if (chart.isEditing() || chart.isEmpty() || !abandoned())
        return;
    Accounting::AccountRules rules(dm().connection());
    if (rules.usage(chart.field(name("MS_NUM")).asFloat()).isUnused())
        chart.deleteRecord();
}

void TAcmastForm::closeEvent(QCloseEvent *event)
{
    // The clean-up runs once, even if a further close event arrives. If it fails, the event is
    // ignored, the card stays open and the flag stays false, so the next attempt to close runs it
    // again.
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            removeAbandonedAccount();
            // Changes the user has no right to save are not offered for saving.
            Platform::Dataset &chart = accounts();
            // Runs after abandoned accounts are gone and before the tables close, since closing
            // them asks about unsaved changes.
            if (chart.isEditing()
                && !Core::MayDoDocAction(AccountsType,
                                         chart.state() == Platform::DatasetState::Insert
                                             ? Core::DocAction::Add : Core::DocAction::Edit))
                chart.cancel();
            // Only the card opened with tag 0 closes the tables; another opener may still be
            // working with them.
            if (tag() == 0)
                Core::CloseTablesByName(dm(), cardTables(), true);
        });
        if (!done) {
            event->ignore();
            return;
        }
        m_closing = true;
        // The type was taken from the module in showCard, so there is one to return only if the
        // card has been shown.
        if (m_shown && DataModule1)
            DataModule1->DocType = m_openerType;
    }
    if (DataModule1 && DataModule1->AcmastForm == this)
        DataModule1->AcmastForm = nullptr;
    Platform::FormWindow::closeEvent(event);
}

void TAcmastForm::keyPressEvent(QKeyEvent *event)
{
    // Only the bare key opens the calculator, so that Alt+F4 still closes the window.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        ShowSciCalc();
        return;
    }
    Platform::FormWindow::keyPressEvent(event);
}

bool TAcmastForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the card's own rules for keys,
    // field exits, grid entries and double-clicks run here.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Events of other windows, such as searches and message boxes, pass through untouched; the
    // rules below are for this card's own controls while it is visible.
    if (!widget || widget->window() != this || !isVisible())
        return Platform::FormWindow::eventFilter(watched, event);
    Platform::Dataset &chart = accounts();
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc in a grid is left to the grid, and Esc with a modifier is not meant for the card;
        // the keypad flag alone does not count as a modifier.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier)
            || qobject_cast<Platform::DataGrid *>(widget))
            break;
        // Esc abandons the account being added or changed, as "تجاهل" does (the next Esc
        // closes the card); it does not close the card while there is something to save. A new
        // account nothing has been typed into yet (as New leaves it, also the one a save starts
        // at once) is nothing to save: Esc closes the card, which drops it.
        auto *control = dynamic_cast<Platform::DataControl *>(widget);
        // New itself writes a number and perhaps a section, so isModified alone could call an
        // untouched account changed; comparing with the snapshot settles that. Text typed in the
        // current box but not yet committed is in neither, hence the third test.
        const bool untouched = chart.state() == Platform::DatasetState::Insert
            && (!chart.isModified() || rowValues() == m_proposed)
            && !(control && control->hasPendingChange());
        if (untouched)
            break;
        QAbstractButton *cancel = findButton(name("BCancel"));
        if (chart.isEditing() && cancel && cancel->isEnabled()) {
            cancel->click();
            return true;
        }
        // Reached when Cancel cannot be used. While Save is enabled the key is swallowed, so that
        // the card does not close over something that can still be saved.
        QAbstractButton *save = findButton(name("Bsave"));
        if (save && save->isEnabled())
            return true;
        break;
    }
    case QEvent::FocusOut: {
        // Checks of a field run when the user leaves it for another field, not when a message
        // box takes the focus, nor on the way to Cancel or Exit.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
            || isFocusGoingToAbandon())
            break;
        Platform::runReportingErrors([&] {
            // Applies while a number can be typed for a new account. The box is read-only in other
            // cases, and leaving it then must not change the number or the main account.
            if (watched == DbEdit1 && chart.state() == Platform::DatasetState::Insert
                && !DbEdit1->isReadOnly()) {
                numberLeft();
            } else if (watched == DBEditName && !DBEditName->isReadOnly()
                       && DBEditName->text().trimmed().isEmpty()) {
                Platform::messages().showMessage(text("يجب تسجيل اسم الحساب"));
                DBEditName->setFocus();
            } else if (auto *balance = qobject_cast<Platform::DataEdit *>(widget);
                       balance && m_openingBalances.contains(balance)
                       && chart.state() == Platform::DatasetState::Edit) {
                // Committed before the recalculation, so that the new opening balance is in the
                // record when the closing balance is worked out. This is done for stored accounts
                // in editing, not for one being added.
                balance->commit();
                Core::RecalcAccountBalance();
            }
        });
        break;
    }
    case QEvent::FocusIn:
        // Entering a grid saves the account first, so that its contacts belong to a stored row;
        // the card stays in editing.
        if (qobject_cast<Platform::DataGrid *>(widget) && chart.isEditing() && chart.isModified())
            Platform::runReportingErrors([this] { postAccount(); });
        break;
    case QEvent::MouseButtonDblClick:
        // The map holds only the boxes made by pickable, which are all DataEdit, so the cast is
        // sound. A read-only box starts no search, and returning true keeps the double-click from
        // also selecting text in the box.
        if (m_pickFields.contains(widget)
            && !static_cast<Platform::DataEdit *>(widget)->isReadOnly()) {
            const QString field = m_pickFields.value(widget);
            Platform::runReportingErrors([this, &field] { pickAccountInto(field); });
            return true;
        }
        break;
    default:
        break;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
