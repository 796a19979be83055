/*
 * Maintains the small code tables of the program in one window, where the window's tag decides
 * which table and which of the five pages is used. The constructor builds the pages and buttons
 * once; the first show turns the tag into the dataset m_table, opens what the page needs and hands
 * over to Core::FormButtonAction. The button handlers then work on m_table, while
 * Stock::CodeTables checks, stores and removes the rows. On the geography page the second and
 * third levels have their own datasets and buttons beside the main ones. Field exits and grid
 * entries are caught in eventFilter, which checks new numbers and stores a master row before its
 * detail grid is entered. Closing offers to save pending edits, drops the rest and closes the
 * page's tables.
 */
#include "tinvbrnch.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/printers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Captions and messages go through here because they hold Arabic, which needs UTF-8; field() below
// is for plain Latin names of columns, objects and actions.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Dereferences the global data module without a check, so DataModule1 must exist before the window
// is constructed: the constructor already takes its connection and datasets from here.
TDataModule1 &dm()
{
    return *DataModule1;
}

using Page = Stock::CodeTables::Page;

// A tag without an entry in the code tables falls back to the general page. resolveTable() returns
// null for the same tag, so m_table stays null and the handlers that work on it return without
// doing anything.
Page pageOf(int tag)
{
    const Stock::CodeTables::Table *table = Stock::CodeTables::byTag(tag);
    return table ? table->page : Page::General;
}

// Each pair in `columns` is a field name and its title, and the order of the pairs is the order of
// the columns. A null dataset with an empty list, as for GeneralGrid, gives an unbound grid that
// showTable() binds later.
Platform::DataGrid *grid(QWidget *parent, const char *objectName, Platform::Dataset *dataset,
                         std::initializer_list<std::pair<const char *, const char *>> columns)
{
    auto *created = new Platform::DataGrid(parent);
    created->setObjectName(field(objectName));
    created->setKeepsColumnsWholeUpToScreen(true);
    created->setDataset(dataset);
    QStringList names;
    for (const auto &column : columns)
        names.append(field(column.first));
    created->setColumns(names);
    for (const auto &column : columns)
        created->setColumnTitle(field(column.first), text(column.second));
    return created;
}

// Keeps the text boxes of `fields` wide enough to read a name or an address beside the lists
// that take the rest of the window's width.
void keepFieldsReadable(QWidget *fields)
{
    const auto boxes = fields->findChildren<QLineEdit *>();
    for (QLineEdit *box : boxes)
        box->setMinimumWidth(150);
}

// With a null dataset the box stays unbound and `fieldName` is not read, so it may be null too;
// the general page relies on this until showTable() knows its table.
Platform::DataEdit *edit(QWidget *parent, const char *objectName, Platform::Dataset *dataset,
                         const char *fieldName)
{
    auto *created = new Platform::DataEdit(parent);
    created->setObjectName(field(objectName));
    if (dataset)
        created->setDataField(dataset, field(fieldName));
    return created;
}

// The keys the data windows share but this window does not have.
bool isFormKey(int key)
{
    switch (key) {
    case Qt::Key_F6: case Qt::Key_F7: case Qt::Key_F8: case Qt::Key_F9: case Qt::Key_F10:
    case Qt::Key_Delete: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

// The order of the steps matters. The statistics queries get their connection and SQL before the
// stores page binds a grid and a label to them, and connectButtons() comes last because it uses
// buttons made by the pages as well as the row of buttons created here.
TINVBRNCH::TINVBRNCH(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("INVBRNCH"));
    setWindowTitle(text("المخازن الفرعية"));
    TDataModule1 &module = dm();
    for (Platform::Dataset *query : {&QInvStat, &QInvStatSum, &m_printStores}) {
        query->setConnection(&module.connection());
    }
    QInvStat.setObjectName(QStringLiteral("QInvStat"));
    QInvStatSum.setObjectName(QStringLiteral("QInvStatSum"));
    Stock::CodeTables::prepareStoreStatistics(QInvStat, QInvStatSum);
    m_printStores.setSql(text("SELECT INVN_NO, INVN_DESC, INVN_ADRS, INVN_TEL, INVN_AMEN "
                              "FROM INVENTORY ORDER BY INVN_NO"));
    // Only the connection is set here; resolveTable() gives this dataset its table name if no
    // other dataset serves the tag.
    m_ownTable.setConnection(&module.connection());

    auto *layout = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    buildStoresPage();
    buildHallsPage();
    buildKitchensPage();
    buildGeographyPage();
    buildGeneralPage();

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // The object names are keys, odd capitals included: connectButtons() finds the buttons by
    // them, and fieldLeft() looks up Bsave the same way. A renamed entry must be renamed there
    // too.
    const struct { const char *objectName; const char *caption; const char *hint; } captions[] = {
        {"BNew", "جديد", "جديد"}, {"BEdit", "تعديل", "تعديل"}, {"Bsave", "حفظ", "حفظ"},
        {"BCancel", "تجاهل", "تجاهل "}, {"BDel", "حذف", "حذف"}, {"BFind", "بحث", "بحث"},
        {"BPrint", "طباعة", "طباعة"}, {"bfirst", "الأول", "الأول"},
        {"BPrior", "السابق", "السابق"}, {"BNext", "التالي", "التالي"},
        {"BLast", "الأخير", "الأخير"}, {"BClose", "خروج", "خروج"},
    };
    buttons->addStretch();
    for (const auto &caption : captions)
        buttons->addWidget(addButton(caption.objectName, caption.caption, caption.hint));
    buttons->addStretch();
    connectButtons();
    resize(900, 600);
}

TINVBRNCH::~TINVBRNCH() = default;

// The fields and the index grid are bound to the same INVENTORY dataset, so both show its current
// row; the index is read-only and changes are typed in the fields. The statistics come from two
// separate queries, one for the rows and one for the total, which reopenStatistics() runs again
// after a change.
void TINVBRNCH::buildStoresPage()
{
    TDataModule1 &module = dm();
    Platform::Dataset *stores = &module.INVENTORY;
    TabStores = new QWidget(PageControl);
    TabStores->setObjectName(QStringLiteral("TabStores"));
    PageControl->addWidget(TabStores);
    auto *layout = new QGridLayout(TabStores);
    auto *fields = new QGroupBox(text("المخازن الفرعية"), TabStores);
    auto *form = new QFormLayout(fields);
    m_storeNumber = edit(fields, "DBEditStoreNo", stores, "INVN_NO");
    Core::setNumberInput(m_storeNumber, Core::NumberInput::Whole);
    m_storeName = edit(fields, "DBEditStoreName", stores, "INVN_DESC");
    // The keys go down the boxes as they stand: the address and the telephone before the
    // storekeeper, whose box leads on to Save.
    auto *address = edit(fields, "DBEditStoreAdrs", stores, "INVN_ADRS");
    auto *telephone = edit(fields, "DBEditStoreTel", stores, "INVN_TEL");
    m_storeKeeper = edit(fields, "DBEditStoreKeeper", stores, "INVN_AMEN");
    form->addRow(text("رقم المخزن"), m_storeNumber);
    form->addRow(text("اسم المخزن"), m_storeName);
    form->addRow(text("العنوان "), address);
    form->addRow(text("التلفون"), telephone);
    form->addRow(text("أمين المخزن"), m_storeKeeper);
    keepFieldsReadable(fields);
    layout->addWidget(fields, 0, 0);

    auto *index = new QGroupBox(text("فهرس المخازن الفرعية"), TabStores);
    auto *indexLayout = new QVBoxLayout(index);
    StoresGrid = grid(index, "StoresGrid", stores,
                      {{"INVN_NO", "رقم المخزن"}, {"INVN_DESC", "اسم المخزن"},
                       {"INVN_ADRS", "العنوان "}, {"INVN_TEL", "التلفون"},
                       {"INVN_AMEN", "أمين المخزن"}});
    StoresGrid->setReadOnly(true);
    StoresGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // The index and the statistics beside the fields show their columns whole: numbers,
    // telephone and names as wide as they need, and no wider.
    const struct { const char *field; int width; } storeColumns[] = {
        {"INVN_NO", 72}, {"INVN_DESC", 130}, {"INVN_ADRS", 130}, {"INVN_TEL", 96},
        {"INVN_AMEN", 110}};
    for (const auto &column : storeColumns)
        StoresGrid->setColumnWidth(field(column.field), column.width);
    StoresGrid->setKeepsColumnsWhole(true);
    indexLayout->addWidget(StoresGrid);
    layout->addWidget(index, 0, 1);

    auto *statistics = new QGroupBox(text("إحصائية عدد الأصناف في المخازن الفرعية"), TabStores);
    auto *statisticsLayout = new QVBoxLayout(statistics);
    StatisticsGrid = grid(statistics, "StatisticsGrid", &QInvStat,
                          {{"INV_NO", "رقم المخزن"}, {"INVN_DESC", "اسم المخزن"},
                           {"cinv_num", "عدد الأصناف"}});
    StatisticsGrid->setReadOnly(true);
    StatisticsGrid->setColumnWidth(field("INV_NO"), 72);
    StatisticsGrid->setColumnWidth(field("INVN_DESC"), 140);
    StatisticsGrid->setColumnWidth(field("cinv_num"), 82);
    StatisticsGrid->setKeepsColumnsWhole(true);
    StatisticsGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // The list over its total and button, beside the store index: both lists keep their
    // eight rows within the screen.
    statisticsLayout->addWidget(StatisticsGrid, 1);
    auto *statisticsSide = new QVBoxLayout;
    statisticsLayout->addLayout(statisticsSide);
    auto *total = new QHBoxLayout;
    total->addWidget(new QLabel(text("مجموع الأصناف"), statistics));
    StatisticsTotal = new Platform::DataLabel(statistics);
    StatisticsTotal->setObjectName(QStringLiteral("StatisticsTotal"));
    StatisticsTotal->setFrameShape(QFrame::StyledPanel);
    StatisticsTotal->setMinimumWidth(90);
    StatisticsTotal->setDataField(&QInvStatSum, field("cinv_num"));
    total->addWidget(StatisticsTotal);
    total->addStretch();
    statisticsSide->addLayout(total);
    BAddStore = addButton("BAddStore", "إضافة المخزن الفرعي إلى جميع الأصناف", nullptr,
                          statistics);
    statisticsSide->addWidget(BAddStore);
    ProgressBar1 = new QProgressBar(statistics);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    statisticsSide->addWidget(ProgressBar1);
    layout->addWidget(statistics, 0, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
}

// Halls are typed in the fields and only listed in HallsGrid, while the tables of a hall are typed
// straight into TablesGrid, which may therefore add rows. A hall that is still being edited is
// stored when the focus enters TablesGrid, see eventFilter().
void TINVBRNCH::buildHallsPage()
{
    TDataModule1 &module = dm();
    TabHalls = new QWidget(PageControl);
    TabHalls->setObjectName(QStringLiteral("TabHalls"));
    PageControl->addWidget(TabHalls);
    auto *layout = new QGridLayout(TabHalls);
    auto *fields = new QGroupBox(text("الصالات والطاولات"), TabHalls);
    auto *form = new QFormLayout(fields);
    m_hallNumber = edit(fields, "DBEditHallNo", &module.Hales, "Num");
    Core::setNumberInput(m_hallNumber, Core::NumberInput::Whole);
    m_hallName = edit(fields, "DBEditHallName", &module.Hales, "Name");
    form->addRow(text("رقم الصالة"), m_hallNumber);
    form->addRow(text("اسم الصالة"), m_hallName);
    form->addRow(text("ملاحظات"), edit(fields, "DBEditHallNotes", &module.Hales, "Notes"));
    keepFieldsReadable(fields);
    layout->addWidget(fields, 0, 0);
    auto *halls = new QGroupBox(text("الصالات"), TabHalls);
    auto *hallsLayout = new QVBoxLayout(halls);
    HallsGrid = grid(halls, "HallsGrid", &module.Hales, {{"Num", "الرقم"}, {"Name", "الاسم"}});
    HallsGrid->setReadOnly(true);
    HallsGrid->setColumnWidth(field("Num"), 60);
    HallsGrid->setColumnWidth(field("Name"), 150);
    // Both grids show their columns whole: the window is as wide as they need.
    HallsGrid->setKeepsColumnsWhole(true);
    hallsLayout->addWidget(HallsGrid);
    layout->addWidget(halls, 1, 0);
    auto *tables = new QGroupBox(text("الطاولات في الصالة"), TabHalls);
    auto *tablesLayout = new QVBoxLayout(tables);
    TablesGrid = grid(tables, "TablesGrid", &module.HalesTables,
                      {{"TNum", "الطاولة"}, {"Name", "الاسم"}, {"CaseName", "الحالة"},
                       {"BDate", "ت.حجز"}, {"PerName", "الفترة"}, {"Jawwal", "جوال"},
                       {"Notes", "ملاحظات"}});
    const struct { const char *field; int width; } tableColumns[] = {
        {"TNum", 60}, {"Name", 140}, {"CaseName", 80}, {"BDate", 90}, {"PerName", 80},
        {"Jawwal", 96}, {"Notes", 150}};
    for (const auto &column : tableColumns)
        TablesGrid->setColumnWidth(field(column.field), column.width);
    TablesGrid->setColumnInputFilter(field("TNum"),
                                     Core::numberInputFilter(Core::NumberInput::Whole));
    TablesGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    TablesGrid->setKeepsColumnsWhole(true);
    TablesGrid->setAddsRows(true);
    tablesLayout->addWidget(TablesGrid, 1);
    BCancelBookings = addButton("BCancelBookings", "إلغاء حجوزات الأيام السابقة", nullptr, tables);
    tablesLayout->addWidget(BCancelBookings);
    // Row 0, column 1, two rows high: the tables stand beside both the fields and the halls list,
    // which are stacked in column 0. The stretches of 2 and 1 below give this side two thirds of
    // the spare width.
    layout->addWidget(tables, 0, 1, 2, 1);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(0, 1);
}

// ComboBox1 is not bound to a field. showTable() fills it with the printer names, and fieldLeft()
// writes the chosen one into PrinterName when the focus leaves it. The grid can be typed into
// except for the number, which is the key of the row.
void TINVBRNCH::buildKitchensPage()
{
    TDataModule1 &module = dm();
    TabKitchens = new QWidget(PageControl);
    TabKitchens->setObjectName(QStringLiteral("TabKitchens"));
    PageControl->addWidget(TabKitchens);
    auto *layout = new QVBoxLayout(TabKitchens);
    auto *fields = new QGroupBox(text("محطات العمل-المطابخ"), TabKitchens);
    auto *form = new QFormLayout(fields);
    m_kitchenNumber = edit(fields, "DBEditKitchenNo", &module.Kitchens, "Num");
    Core::setNumberInput(m_kitchenNumber, Core::NumberInput::Whole);
    m_kitchenName = edit(fields, "DBEditKitchenName", &module.Kitchens, "Name");
    ComboBox1 = new QComboBox(fields);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setLayoutDirection(Qt::LeftToRight);
    form->addRow(text("رقم المحطة"), m_kitchenNumber);
    form->addRow(text("اسم المحطة"), m_kitchenName);
    form->addRow(text("الطابعة"), ComboBox1);
    layout->addWidget(fields);
    KitchensGrid = grid(TabKitchens, "KitchensGrid", &module.Kitchens,
                        {{"Num", "الرقم"}, {"Name", "الاسم"}, {"PrinterName", "الطابعة"}});
    KitchensGrid->setColumnReadOnly(field("Num"));
    KitchensGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(KitchensGrid, 1);
}

// Builds three equal columns, one for each level. The first level is the window's main table and
// uses the common buttons below the pages; the second and third get their own New, Edit, Save and
// Delete, because their rows are stored in separate datasets.
void TINVBRNCH::buildGeographyPage()
{
    TDataModule1 &module = dm();
    TabGeography = new QWidget(PageControl);
    TabGeography->setObjectName(QStringLiteral("TabGeography"));
    PageControl->addWidget(TabGeography);
    auto *outer = new QVBoxLayout(TabGeography);
    outer->addWidget(new QLabel(text("التوزيع الجغرافي للحسابات"), TabGeography));
    auto *layout = new QHBoxLayout;
    outer->addLayout(layout, 1);

    // The reference parameters are the members of the window to fill, so one call creates a
    // level's boxes and grid and stores them where numberEdit(), setLevelEditing() and fieldLeft()
    // expect them. The group is returned so that the caller can add buttons below the grid.
    auto box = [&](const char *caption, Platform::Dataset *table, const char *numberField,
                   const char *numberName, const char *nameName, Platform::DataEdit *&number,
                   Platform::DataEdit *&name, Platform::DataGrid *&levelGrid,
                   const char *gridName) {
        auto *group = new QGroupBox(text(caption), TabGeography);
        auto *groupLayout = new QVBoxLayout(group);
        auto *form = new QFormLayout;
        number = edit(group, numberName, table, numberField);
        // Four characters keep a level's number at 9999 or below.
        number->setMaxLength(4);
        Core::setNumberInput(number, Core::NumberInput::Whole);
        name = edit(group, nameName, table, "Name");
        form->addRow(text("الرقم"), number);
        form->addRow(text("الاسم"), name);
        groupLayout->addLayout(form);
        levelGrid = grid(group, gridName, table, {{numberField, "الرقم"}, {"Name", "الاسم"}});
        levelGrid->setReadOnly(true);
        levelGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        groupLayout->addWidget(levelGrid, 1);
        layout->addWidget(group, 1);
        return group;
    };
    box("الرئيسي", &module.AcLocation, "Num", "DBEditRegionNo", "DBEditRegionName",
        m_regionNumber, m_regionName, RegionsGrid, "RegionsGrid");
    for (int level : {2, 3}) {
        QGroupBox *group = level == 2
            ? box("المستوى الثاني", &module.AcSLocation, "Num2", "DBEditNum2", "DBEditName2",
                  m_level2Number, m_level2Name, Level2Grid, "Level2Grid")
            : box("المستوى الثالث", &module.AcSLocation3, "Num3", "DBEditNum3", "DBEditName3",
                  m_level3Number, m_level3Name, Level3Grid, "Level3Grid");
        auto *levelButtons = new QHBoxLayout;
        const char *captions[] = {"جديد", "تعديل", "حفظ", "حذف"};
        const char *names[] = {"New", "Edit", "Save", "Del"};
        for (int i = 0; i < 4; ++i) {
            // The object name joins level and action, and the array is indexed by level - 2 and
            // action: BLevel2New is m_levelButtons[0][0] and BLevel3Del is m_levelButtons[1][3].
            // connectButtons() and fieldLeft() rely on the order New, Edit, Save, Del.
            const QByteArray objectName =
                QByteArray("BLevel") + QByteArray::number(level) + names[i];
            QPushButton *button = addButton(objectName.constData(), captions[i], nullptr, group);
            m_levelButtons[level - 2][i] = button;
            levelButtons->addWidget(button);
        }
        static_cast<QVBoxLayout *>(group->layout())->addLayout(levelButtons);
    }
    // setLevelEditing() changes the number box for level 3 only, so newLevel() and editLevel()
    // leave this one locked.
    m_level2Number->setReadOnly(true);
    // A level's boxes take typing once its New or Edit started a row.
    setLevelEditing(2, false);
    setLevelEditing(3, false);
}

// The boxes and the grid are created without a dataset, because the table depends on the tag and
// on what the opener handed over, and both are read only at the first show.
void TINVBRNCH::buildGeneralPage()
{
    TabGeneral = new QWidget(PageControl);
    TabGeneral->setObjectName(QStringLiteral("TabGeneral"));
    PageControl->addWidget(TabGeneral);
    auto *layout = new QHBoxLayout(TabGeneral);
    GeneralGroup = new QGroupBox(TabGeneral);
    GeneralGroup->setObjectName(QStringLiteral("GeneralGroup"));
    auto *groupLayout = new QVBoxLayout(GeneralGroup);
    auto *form = new QFormLayout;
    m_generalNumber = edit(GeneralGroup, "DBEditNum", nullptr, nullptr);
    Core::setNumberInput(m_generalNumber, Core::NumberInput::Whole);
    m_generalName = edit(GeneralGroup, "DBEditName", nullptr, nullptr);
    form->addRow(text("الرقم"), m_generalNumber);
    form->addRow(text("الاسم"), m_generalName);
    groupLayout->addLayout(form);
    GeneralGrid = grid(GeneralGroup, "GeneralGrid", nullptr, {});
    GeneralGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    groupLayout->addWidget(GeneralGrid, 1);
    layout->addStretch();
    layout->addWidget(GeneralGroup, 3);
    layout->addStretch();
}

void TINVBRNCH::connectButtons()
{
    // Each handler runs inside runReportingErrors(), so an exception such as the RuleError that
    // saveLevel() passes on is reported to the user and does not escape into Qt's event loop. A
    // handler connected without this wrapper would lose that.
    auto on = [this](QAbstractButton *button, std::function<void()> handler) {
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { Platform::runReportingErrors(handler); });
    };
    on(findButton(field("BNew")), [this] { BNewClick(); });
    on(findButton(field("BEdit")), [this] { BEditClick(); });
    on(findButton(field("Bsave")), [this] { BSaveClick(); });
    on(findButton(field("BCancel")), [this] { BCancelClick(); });
    on(findButton(field("BDel")), [this] { BDelClick(); });
    on(findButton(field("BPrint")), [this] { BPrintClick(); });
    // Button names and action names differ in one case only: the button bfirst triggers the action
    // BFirst. The lambda keeps just the pointer to the action, which stays valid after this array
    // is gone because it points to a string literal.
    const struct { const char *button; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    for (const auto &move : moves)
        on(findButton(field(move.button)), [this, action = move.action] {
            // Tested at each click and not when connecting, since m_table is still null while the
            // constructor runs.
            if (m_table)
                Core::FormButtonAction(*m_table, *this, field(action));
        });
    connect(findButton(field("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    on(BAddStore, [this] { addStoreToAllItems(); });
    on(BCancelBookings, [this] { cancelPastBookings(); });
    for (int level : {2, 3}) {
        // The level is captured by value, as the loop variable is gone by the time a button is
        // clicked. The second index follows the order in which buildGeographyPage() created the
        // buttons.
        on(m_levelButtons[level - 2][0], [this, level] { newLevel(level); });
        on(m_levelButtons[level - 2][1], [this, level] { editLevel(level); });
        on(m_levelButtons[level - 2][2], [this, level] { saveLevel(level); });
        on(m_levelButtons[level - 2][3], [this, level] { deleteLevel(level); });
    }
}

// Finds the dataset for the tag, or null for an unknown tag. Tables with a page of their own come
// from the data module by name. On the general page the first match wins: the dataset handed over
// by the opener, then a shared dataset of the data module, then m_ownTable pointed at the table.
// Sharing a dataset lets other users of it see the same rows.
Platform::Dataset *TINVBRNCH::resolveTable()
{
    const Stock::CodeTables::Table *code = Stock::CodeTables::byTag(tag());
    if (!code)
        return nullptr;
    TDataModule1 &module = dm();
    if (code->page != Page::General)
        return module.findDataset(field(code->table));
    // qobject_cast gives null both when nothing was handed over and when the object is not a
    // Dataset; in either case the search goes on by table name.
    if (auto *handed = qobject_cast<Platform::Dataset *>(m_codeDataset.data()))
        return handed;
    const QString name = m_codeTableName.isEmpty() ? field(code->table) : m_codeTableName;
    if (Platform::Dataset *shared = module.findDataset(name))
        return shared;
    // Closed before its table name and index change; showTable() opens it again through
    // openTable().
    m_ownTable.close();
    m_ownTable.setTableName(name);
    m_ownTable.setIndexFieldNames(field("Num"));
    return &m_ownTable;
}

// Only the first show loads the table, so the tag and any dataset or table name handed over must
// be set before it. Showing the window again keeps the table and page chosen then.
void TINVBRNCH::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] { showTable(); });
}

// Picks the page, opens its tables and starts the button logic. With an unknown tag it returns
// before any table is opened, leaving m_table null.
void TINVBRNCH::showTable()
{
    TDataModule1 &module = dm();
    GeneralGroup->setTitle(windowTitle());
    m_table = resolveTable();
    if (!m_table)
        return;
    // An active dataset is left as it is, so one that the opener already has open keeps its
    // current row.
    auto openTable = [](Platform::Dataset &table) {
        if (!table.isActive())
            table.open();
    };
    switch (pageOf(tag())) {
    case Page::SubStores:
        PageControl->setCurrentWidget(TabStores);
        openTable(module.INVENTORY);
        reopenStatistics();
        break;
    case Page::Halls:
        PageControl->setCurrentWidget(TabHalls);
        openTable(module.TableCase);
        openTable(module.TablePeriod);
        // The halls are opened before their tables, the master before its details; pageTables()
        // lists them in the same order.
        openTable(module.Hales);
        openTable(module.HalesTables);
        break;
    case Page::Kitchens:
        PageControl->setCurrentWidget(TabKitchens);
        openTable(module.Kitchens);
        ComboBox1->clear();
        ComboBox1->addItems(Core::Printers::printerNames());
        break;
    case Page::Geography:
        PageControl->setCurrentWidget(TabGeography);
        openTable(module.AcLocation);
        openTable(module.AcSLocation);
        openTable(module.AcSLocation3);
        break;
    case Page::General:
        PageControl->setCurrentWidget(TabGeneral);
        // This is where the general page gets its table. The columns are set after the dataset,
        // and their titles, width and read-only number after the columns they belong to. The
        // number stays closed in the grid and is typed only in its box, where fieldLeft() checks
        // it.
        m_generalNumber->setDataField(m_table, field("Num"));
        m_generalName->setDataField(m_table, field("Name"));
        GeneralGrid->setDataset(m_table);
        GeneralGrid->setColumns({field("Num"), field("Name")});
        GeneralGrid->setColumnTitle(field("Num"), text("الرقم"));
        GeneralGrid->setColumnTitle(field("Name"), text("الاسم"));
        GeneralGrid->setColumnReadOnly(field("Num"));
        GeneralGrid->setColumnWidth(field("Name"), 320);
        openTable(*m_table);
        break;
    }
    // Comes last, so that the action receives an open table and a page already in place.
    Core::FormButtonAction(*m_table, *this, QStringLiteral("Show"));
}

// Closing and opening runs both queries again, which is how the counts pick up stored changes; the
// total label is then refreshed explicitly. Called at the first show and after saving, deleting
// and adding a store to the items.
void TINVBRNCH::reopenStatistics()
{
    QInvStat.close();
    QInvStat.open();
    QInvStatSum.close();
    QInvStatSum.open();
    StatisticsTotal->refresh();
}

// The number box of the page's main table. On the geography page that is the first level; the
// numbers of levels 2 and 3 are handled apart. fieldLeft() compares the box being left with this
// one, and BNewClick() and BEditClick() open and lock it.
Platform::DataEdit *TINVBRNCH::numberEdit() const
{
    switch (pageOf(tag())) {
    case Page::SubStores: return m_storeNumber;
    case Page::Halls: return m_hallNumber;
    case Page::Kitchens: return m_kitchenNumber;
    case Page::Geography: return m_regionNumber;
    case Page::General: return m_generalNumber;
    }
    return nullptr;
}

Platform::DataEdit *TINVBRNCH::nameEdit() const
{
    switch (pageOf(tag())) {
    case Page::SubStores: return m_storeName;
    case Page::Halls: return m_hallName;
    case Page::Kitchens: return m_kitchenName;
    case Page::Geography: return m_regionName;
    case Page::General: return m_generalName;
    }
    return nullptr;
}

// The grid that BEditClick() opens for typing. The sub-stores have none, since their index only
// lists the rows, so callers must expect null.
Platform::DataGrid *TINVBRNCH::editableGrid() const
{
    switch (pageOf(tag())) {
    case Page::SubStores: return nullptr;
    case Page::Halls: return TablesGrid;
    case Page::Kitchens: return KitchensGrid;
    case Page::Geography: return Level3Grid;
    case Page::General: return GeneralGrid;
    }
    return nullptr;
}

// Pending rows of the lower geography levels are stored first, because the new region would
// otherwise leave them open under another master. An exception there ends the method before the
// new row is started.
void TINVBRNCH::BNewClick()
{
    if (!m_table)
        return;
    saveLevelsBelow(1);
    Core::FormButtonAction(*m_table, *this, QStringLiteral("BNew"));
    // A number is proposed only if the action really started a row; otherwise the value would land
    // in an existing one. It is a proposal: the box is opened below and its content is checked
    // again when the focus leaves it.
    if (pageOf(tag()) == Page::General && m_table->state() == Platform::DatasetState::Insert)
        m_table->field(field("Num")).setValue(
            double(Stock::CodeTables(dm().connection()).nextNumber(m_table->tableName(),
                                                                    field("Num"))));
    if (Platform::DataEdit *number = numberEdit()) {
        number->setReadOnly(false);
        number->setFocus();
    }
}

// Opens the current row for typing but keeps its number locked, since the number is the key of a
// stored row. Does nothing on an empty or closed table.
void TINVBRNCH::BEditClick()
{
    if (!m_table || !m_table->isActive() || m_table->isEmpty())
        return;
    const Stock::CodeTables::Table *code = Stock::CodeTables::byTag(tag());
    // Asked before anything is unlocked, so a protected row leaves the window in the state it was
    // in.
    if (code && Stock::CodeTables::isProtected(
                    tag(), m_table->field(field(code->numberColumn)).asFloat())) {
        Platform::messages().showMessage(text("لا يمكن تعديل هذه التصنيفات"));
        return;
    }
    // This switch covers the whole window, so the settings below must follow it to have the last
    // word: the main number, the third level's number and the stores index are locked, and the
    // page's own grid is opened.
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    if (Platform::DataEdit *number = numberEdit())
        number->setReadOnly(true);
    m_level3Number->setReadOnly(true);
    if (Platform::DataGrid *editable = editableGrid())
        editable->setReadOnly(false);
    StoresGrid->setReadOnly(true);
    if (Platform::DataEdit *name = nameEdit())
        name->setFocus();
}

// Typed text is committed first, and a failed commit stops the save. Then come the lower geography
// levels, the main row and, for halls, the row open in the tables grid. The button action is last,
// so an exception on the way leaves the window as it was, with the row still to be corrected.
void TINVBRNCH::BSaveClick()
{
    if (!m_table || !commitEdits())
        return;
    saveLevelsBelow(1);
    TDataModule1 &module = dm();
    Stock::CodeTables rules(module.connection());
    rules.saveRow(tag(), *m_table);
    // A table row started in the grid and not typed into (Down past the last one) is dropped,
    // not stored without its number.
    if (pageOf(tag()) == Page::Halls && module.HalesTables.isEditing())
        module.HalesTables.checkBrowseMode();
    Core::FormButtonAction(*m_table, *this, QStringLiteral("BSave"));
    if (pageOf(tag()) == Page::SubStores)
        reopenStatistics();
}

// For halls the open table row is dropped before the hall itself, the same order of details before
// master that closeEvent() keeps. Rows already stored are not affected.
void TINVBRNCH::BCancelClick()
{
    if (!m_table)
        return;
    if (pageOf(tag()) == Page::Halls && dm().HalesTables.isEditing())
        dm().HalesTables.cancel();
    Core::FormButtonAction(*m_table, *this, QStringLiteral("BCancel"));
}

void TINVBRNCH::BDelClick()
{
    if (!m_table || !m_table->isActive() || m_table->isEmpty())
        return;
    const Stock::CodeTables::Table *code = Stock::CodeTables::byTag(tag());
    if (!code)
        return;
    Stock::CodeTables rules(dm().connection());
    // A row still being inserted has never been stored, so nothing can refer to it: it is dropped
    // without the usage check and without a question. For a stored row a refusal comes first, so
    // the user is not asked to confirm a deletion that cannot happen.
    if (m_table->state() != Platform::DatasetState::Insert) {
        const QString refusal =
            rules.deleteRefusal(tag(), m_table->field(field(code->numberColumn)).asFloat());
        if (!refusal.isEmpty()) {
            Platform::messages().showMessage(refusal);
            return;
        }
        if (!Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
            return;
    }
    rules.removeRow(tag(), *m_table);
    Core::FormButtonAction(*m_table, *this, QStringLiteral("BDel"));
    if (pageOf(tag()) == Page::SubStores)
        reopenStatistics();
}

// Uses its own query, opened afresh, so the print shows the stored rows in number order and does
// not move the current row of INVENTORY. The template reaches the data by the names title and
// QInvBrnch, which must stay as they are.
Platform::Report TINVBRNCH::storesReport()
{
    m_printStores.close();
    m_printStores.open();
    Platform::Report report = Platform::Report::fromTemplate(field("InvBrnchPrint"));
    report.setVariable(field("title"), text("المخازن الفرعية"));
    report.setDataset(field("QInvBrnch"), &m_printStores);
    return report;
}

// Only the sub-stores have a report; on the other pages the button does nothing. The preview
// window and Dm1F must both exist, as the report takes its options from the latter.
void TINVBRNCH::BPrintClick()
{
    if (pageOf(tag()) != Page::SubStores || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = storesReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint());
}

void TINVBRNCH::addStoreToAllItems()
{
    TDataModule1 &module = dm();
    // A store counts only when a stored row is current. With a closed or empty table, or a store
    // not yet saved, 0 is passed on, and the answer to that is left to Stock::CodeTables.
    const bool onStore = module.INVENTORY.isActive() && !module.INVENTORY.isEmpty()
        && module.INVENTORY.state() != Platform::DatasetState::Insert;
    const int store = onStore ? module.INVENTORY.field(field("INVN_NO")).asInt() : 0;
    Stock::CodeTables(module.connection()).addStoreToAllItems(store);
    // The balances of the items are read again if they are open, so that they show the rows just
    // added; a closed dataset needs nothing.
    if (module.INVMAST.isActive())
        module.INVMAST.requery();
    reopenStatistics();
}

// The bookings are changed in the database and not through the open datasets, so both are closed
// and opened again, halls first, to show the result. Today's date comes from Platform::Clock.
void TINVBRNCH::cancelPastBookings()
{
    TDataModule1 &module = dm();
    Stock::CodeTables(module.connection()).cancelPastBookings(Platform::Clock::today());
    for (Platform::Dataset *table : {&module.Hales, &module.HalesTables}) {
        table->close();
        table->open();
    }
}

// Serves levels 2 and 3 only; any other value would give the third level's table. The first level
// is m_table.
Platform::Dataset *TINVBRNCH::levelTable(int level) const
{
    return level == 2 ? &dm().AcSLocation : &dm().AcSLocation3;
}

// Switches the boxes of one level between typing and display. The window-wide read-only mark is
// cleared first so that the level's own setting decides, and the look is set along with it. The
// number box follows for level 3 only.
void TINVBRNCH::setLevelEditing(int level, bool editing)
{
    Platform::DataEdit *name = level == 2 ? m_level2Name : m_level3Name;
    name->setWindowReadOnly(false);
    name->setReadOnly(!editing);
    Platform::applyReadOnlyLook(name, !editing);
    if (level == 3) {
        m_level3Number->setWindowReadOnly(false);
        m_level3Number->setReadOnly(!editing);
        Platform::applyReadOnlyLook(m_level3Number, !editing);
    }
    if (editing)
        name->setFocus();
}

// Stores open rows from the deepest level upwards and stops above `level`: 1 stores level 3 and
// then level 2, 2 stores level 3 only, and 3 stores nothing. Off the geography page it does
// nothing. An exception from saveLevel() passes through, so the caller's own action does not
// start.
void TINVBRNCH::saveLevelsBelow(int level)
{
    if (pageOf(tag()) != Page::Geography)
        return;
    for (int below = 3; below > level; --below)
        if (levelTable(below)->isEditing())
            saveLevel(below);
}

// A level needs a current row in the level above it, so with that table closed or empty nothing is
// started: level 2 looks at AcLocation, level 3 at AcSLocation.
void TINVBRNCH::newLevel(int level)
{
    saveLevelsBelow(level);
    Platform::Dataset *above = level == 2 ? &dm().AcLocation : &dm().AcSLocation;
    if (!above->isActive() || above->isEmpty())
        return;
    Platform::Dataset *table = levelTable(level);
    table->append();
    setLevelEditing(level, true);
}

void TINVBRNCH::editLevel(int level)
{
    saveLevelsBelow(level);
    Platform::Dataset *table = levelTable(level);
    if (!table->isActive() || table->isEmpty())
        return;
    table->edit();
    setLevelEditing(level, true);
    // setLevelEditing() has just opened the number for typing; it is locked again here because the
    // number of an existing row is its key. The order of the two calls matters.
    if (level == 3)
        m_level3Number->setReadOnly(true);
}

// Stores the open row of level 2 or 3 and locks its boxes once saveGeographyRow() reports success.
// When a rule refuses the row the boxes stay open, the focus goes to the number at fault and the
// error is passed on to be reported.
void TINVBRNCH::saveLevel(int level)
{
    commitEdits();
    Platform::Dataset &table = *levelTable(level);
    // A refused row keeps the keyboard in the number it lacks, or in its own number when
    // another row has it.
    const int missing = Stock::CodeTables::geographyNumberMissing(level, table);
    try {
        if (Stock::CodeTables(dm().connection()).saveGeographyRow(level, table))
            setLevelEditing(level, false);
    } catch (const Platform::RuleError &) {
        Platform::DataEdit *const numbers[] = {m_regionNumber, m_level2Number, m_level3Number};
        // The level becomes an index by subtracting 1. If a level 3 row lacks the first level's
        // number, missing is 1 and the focus goes to m_regionNumber; if nothing is missing, level
        // 3 gives index 2, its own number box.
        numbers[(missing > 0 ? missing : level) - 1]->setFocus();
        throw;
    }
}

// Works like BDelClick() for one level: a row never stored is dropped at once, a stored one only
// if no files use it and the user agrees. The boxes are locked afterwards, as no row is open any
// more.
void TINVBRNCH::deleteLevel(int level)
{
    Platform::Dataset *table = levelTable(level);
    if (!table->isActive() || table->isEmpty())
        return;
    Stock::CodeTables rules(dm().connection());
    if (table->state() != Platform::DatasetState::Insert) {
        // A level 2 row is identified by Num and Num2 alone, so 0 stands in for the third number
        // there.
        const double num3 = level == 3 ? table->field(field("Num3")).asFloat() : 0;
        if (rules.geographyUsage(level, table->field(field("Num")).asFloat(),
                                 table->field(field("Num2")).asFloat(), num3)
            > 0) {
            Platform::messages().showMessage(text("يوجد ملفات مرتبطة به  .. لا يمكن حذفه"));
            return;
        }
        if (!Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف")))
            return;
    }
    rules.removeGeographyRow(level, *table);
    setLevelEditing(level, false);
}

// True when the typed number can be used. An empty or taken number shows a message, puts the focus
// back into the box and gives false. Without a code table for the tag there is nothing to compare
// with, and the number is accepted.
bool TINVBRNCH::CheckKeyDupl(QLineEdit *number)
{
    auto refuse = [number](const char *message) {
        Platform::messages().showMessage(text(message));
        number->setFocus();
        return false;
    };
    const QString typed = number->text().trimmed();
    if (typed.isEmpty())
        return refuse("يجب تسجيل الرقم");
    TDataModule1 &module = dm();
    Stock::CodeTables rules(module.connection());
    if (number == m_level3Number) {
        Platform::Dataset &level3 = module.AcSLocation3;
        // A third-level number must be unique only within its parents: 5 may exist under 1/2 and
        // again under 1/3, but not twice under 1/2. The condition on rowid keeps a stored row from
        // being reported as a duplicate of itself.
        const bool taken =
            module.connection()
                .scalar(text("SELECT 1 FROM AcSLocation3 WHERE Num = :n AND Num2 = :n2 "
                             "AND Num3 = :n3 AND rowid <> :k LIMIT 1"),
                        {{text("n"), level3.field(field("Num")).value()},
                         {text("n2"), level3.field(field("Num2")).value()},
                         {text("n3"), Platform::typedWholeNumber(typed)},
                         {text("k"), level3.currentKey()}})
                .isValid();
        return taken ? refuse("خطأ : الرقم مسجل") : true;
    }
    const Stock::CodeTables::Table *code = Stock::CodeTables::byTag(tag());
    if (!code || !m_table)
        return true;
    if (rules.numberTaken(m_table->tableName(), field(code->numberColumn),
                          Platform::typedNumber(typed),
                          m_table->currentKey()))
        return refuse("خطأ : الرقم مسجل");
    return true;
}

// Applies the rules for the field just left: checks a number, enables Save, leads the focus on to
// the right Save button, or takes over the printer. eventFilter() does not use the result; a
// refused number is held by CheckKeyDupl() giving it the focus again.
bool TINVBRNCH::fieldLeft(QObject *watched, Qt::FocusReason reason)
{
    TDataModule1 &module = dm();
    auto *asEdit = qobject_cast<Platform::DataEdit *>(watched);
    QAbstractButton *save = findButton(field("Bsave"));
    // The main number is checked only while a new row is being inserted; for a stored row
    // BEditClick() keeps it locked. The commit comes before the check and ends it if the typed
    // text is not accepted.
    if (asEdit && asEdit == numberEdit() && !asEdit->isReadOnly()
        && m_table && m_table->state() == Platform::DatasetState::Insert) {
        if (!asEdit->commit())
            return false;
        return CheckKeyDupl(asEdit);
    }
    if (asEdit && asEdit == m_level3Number && !asEdit->isReadOnly()) {
        if (!asEdit->commit())
            return false;
        return CheckKeyDupl(asEdit);
    }
    if (asEdit && (asEdit == m_storeName || asEdit == m_hallName || asEdit == m_kitchenName
                   || asEdit == m_regionName)
        && !asEdit->isReadOnly()) {
        save->setEnabled(true);
    } else if (asEdit && asEdit == m_generalName && !asEdit->isReadOnly()) {
        save->setEnabled(true);
        Platform::leaveToButton(asEdit, reason, save);
    } else if (asEdit && asEdit == m_storeKeeper) {
        Platform::leaveToButton(asEdit, reason, save);
    } else if (asEdit && (asEdit == m_level2Name || asEdit == m_level3Name)
               && !asEdit->isReadOnly()) {
        // Index 2 is the level's Save button, so leaving m_level2Name leads to
        // m_levelButtons[0][2] and leaving m_level3Name to m_levelButtons[1][2].
        Platform::leaveToButton(asEdit, reason,
                                m_levelButtons[asEdit == m_level2Name ? 0 : 1][2]);
    } else if (watched == ComboBox1 && ComboBox1->isEnabled()) {
        // The printer is written only with a row to take it, stored or being inserted, and an
        // empty choice leaves the stored printer alone. The row must be put into editing before
        // its field can be set.
        if (!ComboBox1->currentText().isEmpty() && module.Kitchens.isActive()
            && (!module.Kitchens.isEmpty()
                || module.Kitchens.state() == Platform::DatasetState::Insert)) {
            if (!module.Kitchens.isEditing())
                module.Kitchens.edit();
            module.Kitchens.field(field("PrinterName")).setValue(ComboBox1->currentText());
        }
        Platform::leaveToButton(ComboBox1, reason, save);
    }
    return true;
}

bool TINVBRNCH::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); its own rules for field exits
    // and grid entries run here, and it has none of the data windows' function keys.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Events of other windows, of objects that are not widgets, and those arriving while this
    // window is hidden go straight to the base class.
    if (!widget || widget->window() != this || !isVisible())
        return Platform::FormWindow::eventFilter(watched, event);
    TDataModule1 &module = dm();
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Calling QObject::eventFilter() bypasses the base window's shortcuts without consuming
        // the key, so Delete or Home still works in a text box. With a modifier held, the key goes
        // to the base class as usual.
        if (isFormKey(key->key()) && key->modifiers() == Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup is not leaving the field, and a message
        // box shown by the check would itself cause such an event. Focus moving to abandon the
        // edit is exempt too, so that a row with an unusable number can still be given up.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
            || isFocusGoingToAbandon())
            break;
        Platform::runReportingErrors([this, watched, reason] { fieldLeft(watched, reason); });
        break;
    }
    case QEvent::FocusIn:
        // Entering a detail grid first stores the master row being edited, so that detail rows
        // have a stored parent. The first argument of saveRow() is the tag of the table, 1 for the
        // halls and 8 for the first geography level; the second level is stored by its level
        // number instead.
        Platform::runReportingErrors([&] {
            Stock::CodeTables rules(module.connection());
            if (watched == TablesGrid && module.Hales.isEditing())
                rules.saveRow(1, module.Hales);
            else if (watched == Level2Grid && module.AcLocation.isEditing())
                rules.saveRow(8, module.AcLocation);
            else if (watched == Level3Grid && module.AcSLocation.isEditing())
                rules.saveGeographyRow(2, module.AcSLocation);
        });
        break;
    default:
        break;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Lists masters before their details. closeEvent() depends on that order: it walks the list
// backwards to cancel and forwards to close. The general page gives an empty list while m_table is
// null.
QList<Platform::Dataset *> TINVBRNCH::pageTables() const
{
    TDataModule1 &module = dm();
    switch (pageOf(tag())) {
    case Page::SubStores: return {&module.INVENTORY};
    case Page::Halls: return {&module.Hales, &module.HalesTables};
    case Page::Kitchens: return {&module.Kitchens};
    case Page::Geography: return {&module.AcLocation, &module.AcSLocation, &module.AcSLocation3};
    case Page::General:
        return m_table ? QList<Platform::Dataset *>{m_table} : QList<Platform::Dataset *>{};
    }
    return {};
}

void TINVBRNCH::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        const QList<Platform::Dataset *> tables = pageTables();
        bool pending = false;
        // Only a row with actual changes raises the question; one that was opened or started but
        // not typed into is dropped silently further down.
        for (Platform::Dataset *table : tables)
            pending = pending || (table->isActive() && table->isEditing() && table->isModified());
        if (pending) {
            const bool saved = Platform::runReportingErrors([&] {
                if (Platform::messages().askYesNo(text("هل تريد حفظ التغيرات ؟"), text("حفظ"),
                                                  Platform::MessageService::Answer::Yes)) {
                    commitEdits();
                    BSaveClick();
                    if (pageOf(tag()) == Page::Geography) {
                        saveLevel(2);
                        saveLevel(3);
                    }
                }
            });
            // False means that an exception was reported during the save, so the window stays open
            // with the data still in it. Answering No is not a failure: closing goes on and the
            // changes are cancelled below.
            if (!saved) {
                event->ignore();
                return;
            }
        }
        // Tables are closed as they were opened: each page its own; the handed-over dataset
        // of an opener stays open. What was not saved is dropped first, the details' rows
        // before their master's, so that closing a master stores no row of its details.
        for (auto table = tables.crbegin(); table != tables.crend(); ++table)
            if (*table != m_codeDataset.data() && (*table)->isEditing())
                (*table)->cancel();
        for (Platform::Dataset *table : tables)
            if (table != m_codeDataset.data())
                table->close();
        QInvStat.close();
        QInvStatSum.close();
        // Set after the tables are closed, so a further close event skips the question and the
        // clean-up and goes straight to the base class.
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}
