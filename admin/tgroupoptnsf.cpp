/*
 * Edits the options of one company in a window of six tabs, whose controls are bound to fields of
 * TGroupOptions or of the current Tcounters row, or write their value through a handler, usually
 * by way of m_editor. The constructor builds the pages, showEvent opens the editor and fills the
 * unbound controls, and closeEvent commits pending edits and closes the editor. Moving between
 * Tcounters rows runs countersRowChanged, which decides what is visible for that document type.
 * eventFilter turns focus changes, keys and double-clicks into calls of the window's handlers.
 * showGroupOptionsOfCompany wraps the window in a temporary switch of the company connection.
 */
#include "tgroupoptnsf.h"

#include "admin/menuwindows.h"
#include "admin/richtextbox.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/picturefile.h"
#include "platform/report/report.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataimage.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Boxes laid out in columns, filled in reading order.
class BoxGrid
{
public:
    // The layout belongs to the box from here on; BoxGrid itself is a short-lived helper on the
    // stack and may go out of scope once the widgets are added.
    BoxGrid(QGroupBox *box, int columns)
        : m_layout(new QGridLayout(box))
        , m_columns(columns)
    {
    }
    void add(QWidget *widget, int span = 1)
    {
        // A widget that does not fit in what is left of the row starts the next one. With 3
        // columns and five widgets of span 1, the first three fill row 0, the fourth finds 3 + 1 >
        // 3 and moves to row 1, column 0, and the fifth lands in column 1.
        if (m_column + span > m_columns) {
            ++m_row;
            m_column = 0;
        }
        m_layout->addWidget(widget, m_row, m_column, 1, span);
        m_column += span;
    }
    QGridLayout *layout() const { return m_layout; }

private:
    QGridLayout *m_layout;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};

// A page whose content scrolls when the window is smaller than it.
QScrollArea *scrolled(QWidget *content, const QString &name)
{
    // The scroll area takes ownership of the content, so a page can be made without a parent. The
    // name goes to the area and not to the content, because the area is what the caller puts on a
    // tab or in the splitter.
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

// Adding the widgets to the layout moves them under the new row, so hiding the row hides the
// caption together with its control. countersRowChanged relies on this for DefSalePriceBox.
QWidget *labelled(QWidget *parent, const char *caption, QWidget *control, QWidget *after = nullptr)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(s(caption), row));
    layout->addWidget(control, 1);
    if (after)
        layout->addWidget(after);
    return row;
}

} // namespace

TGroupOptnsf::TGroupOptnsf(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_dm1f(dm1f)
    , m_dataModule(dataModule)
    , m_editor(dm1f, dataModule)
{
    setObjectName(s("GroupOptnsf"));
    setWindowTitle(s("خصائص المجموعة :"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    // Every page's name shows whole: the window is as wide as its tabs.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    // The order of the tabs matters: the currentChanged handler below knows the options page as
    // index 1 and the fixed accounts as index 2. Inserting a page before them means changing those
    // numbers as well.
    PageControl1->addTab(headerPage(), s("تنسيق الترويسة و التذييل"));
    PageControl1->addTab(optionsPage(), s("خيارات المجموعة"));
    PageControl1->addTab(fixedAccountsPage(), s("الحسابات الثابتة"));
    PageControl1->addTab(documentTypesPage(), s("خصائص الفواتير و السندات"));
    PageControl1->addTab(fixedItemsPage(), s("الأصناف الثابتة"));
    PageControl1->addTab(alertsPage(), s("التنبيهات"));
    layout->addWidget(PageControl1, 1);
    auto *close = new QPushButton(s("خروج"), this);
    close->setObjectName(s("BClose"));
    // In a dialog, Enter can press an auto-default button; with the flag off, Enter typed in a
    // field does not close the window through this one.
    close->setAutoDefault(false);
    // The program reads the options when a company is opened: the person leaving the window
    // (which stores what was changed) reads beside its button when the changes take effect.
    auto *note = new QLabel(s("تحفظ التعديلات عند الخروج وتسري عند فتح المجموعة في المرة "
                              "القادمة"),
                            this);
    note->setObjectName(s("ReopenNote"));
    note->setStyleSheet(s("color: darkred; font-weight: bold;"));
    auto *closeRow = new QHBoxLayout;
    closeRow->addWidget(note);
    closeRow->addStretch();
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Connected after the tabs are added, because the first addTab already changes the current
    // page and the handler expects finished controls. Entering the options page reads the work
    // type again from the table, or takes 0 while the table is closed; entering the fixed accounts
    // goes back to their first tab.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) {
            const int workType = m_dm1f.TGroupOptions.isActive()
                ? m_dm1f.TGroupOptions.field(s("WorkType")).asInt() : 0;
            WorkTypeCB->setCurrentIndex(workType);
            applyWorkTypeRule(workType);
        } else if (page == 2) {
            PageControl2->setCurrentIndex(0);
        }
    });
    // PageControl2 is created by fixedAccountsPage, so this connection cannot move above the
    // addTab calls. Index 2 is the tab that holds the nested cheque and bank tabs, which restart
    // at their first one.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 2)
            PageControl3->setCurrentIndex(0);
    });
    // Both signals lead to the same refresh, since what the page shows depends on which row is
    // current and also on values inside it, such as Accnt and the two colours.
    connect(&m_dm1f.Tcounters, &Platform::Dataset::currentRowChanged, this,
            &TGroupOptnsf::countersRowChanged);
    connect(&m_dm1f.Tcounters, &Platform::Dataset::rowChanged, this,
            &TGroupOptnsf::countersRowChanged);
    resize(1240, 760);
    if (m_dataModule.ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TGroupOptnsf::~TGroupOptnsf() = default;

Platform::DataCheckBox *TGroupOptnsf::optionBox(QWidget *parent, const char *field,
                                               const char *caption)
{
    auto *box = new Platform::DataCheckBox(s(caption), parent);
    box->setObjectName(s("Chk") + s(field));
    box->setDataField(&m_dm1f.TGroupOptions, s(field));
    // A field may have more than one box, as AcRepZeroAcnts does; the first one made keeps the
    // entry, so checkBox returns that one whatever is added later.
    if (!m_boxes.contains(s(field).toLower()))
        m_boxes.insert(s(field).toLower(), box);
    return box;
}

Platform::DataCheckBox *TGroupOptnsf::typeBox(QWidget *parent, const char *field,
                                             const char *caption)
{
    auto *box = new Platform::DataCheckBox(s(caption), parent);
    box->setObjectName(s("Type") + s(field));
    box->setDataField(&m_dm1f.Tcounters, s(field));
    // The "counters." prefix keeps these keys apart from those of optionBox. BillPrintSmall exists
    // both as a company option and as an option of a document type, and without the prefix the two
    // boxes would compete for one key.
    m_boxes.insert(s("counters.") + s(field).toLower(), box);
    return box;
}

Platform::DataEdit *TGroupOptnsf::optionEdit(QWidget *parent, const char *field, bool digits)
{
    auto *edit = new Platform::DataEdit(parent);
    edit->setObjectName(s("Edit") + s(field));
    edit->setDataField(&m_dm1f.TGroupOptions, s(field));
    // With digits false no filter is set, which leaves free text possible and lets a caller choose
    // its own filter afterwards.
    if (digits)
        Core::setNumberInput(edit, Core::NumberInput::Whole);
    return edit;
}

// Answers null for a name that was not registered. applyWorkTypeRule and countersRowChanged use
// the result directly, so the names they ask for have to match fields passed to optionBox or
// typeBox, the latter with the "counters." prefix. Case does not matter, as the keys are lowered
// when stored and when looked up.
Platform::DataCheckBox *TGroupOptnsf::checkBox(const QString &field) const
{
    return m_boxes.value(field.toLower(), nullptr);
}

QWidget *TGroupOptnsf::headerPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(s("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    auto *name = new Platform::DataLabel(page);
    name->setObjectName(s("LGroupName"));
    name->setDataField(&m_dm1f.TGroupOptions, s("GroupName"));
    name->setStyleSheet(s("color: red; font-weight: bold;"));
    layout->addWidget(name);

    auto *texts = new QGridLayout;
    // Column 0 takes the Arabic texts and column 1 their English counterparts, with the headers in
    // row 0 and the footers in row 1. The names are used elsewhere: showEvent looks for RichAhead
    // to place the keyboard.
    const struct { const char *name; const char *field; const char *caption; int row; int col;
                   bool latin; } boxes[] = {
        {"RichAhead", "Ahead", "الترويسة", 0, 0, false},
        {"RichEhead", "Ehead", "الترويسة بالإنجليزية", 0, 1, true},
        {"RichABottom", "ABottom", "التذييل", 1, 0, false},
        {"RichEBottom", "EBottom", "التذييل بالإنجليزية", 1, 1, true},
    };
    for (const auto &entry : boxes) {
        auto *frame = new QGroupBox(s(entry.caption), page);
        auto *inside = new QVBoxLayout(frame);
        auto *box = new Admin::RichTextBox(frame);
        box->setObjectName(s(entry.name));
        box->setDataField(&m_dm1f.TGroupOptions, s(entry.field));
        if (entry.latin)
            box->setLayoutDirection(Qt::LeftToRight);
        inside->addWidget(box);
        texts->addWidget(frame, entry.row, entry.col);
    }
    layout->addLayout(texts, 1);

    auto *bottom = new QHBoxLayout;
    auto *logoBox = new QGroupBox(s("الشعار"), page);
    auto *logoLayout = new QVBoxLayout(logoBox);
    DBImage1 = new Platform::DataImage(logoBox);
    DBImage1->setObjectName(s("DBImage1"));
    DBImage1->setDataField(&m_dm1f.TGroupOptions, s("Logo"));
    DBImage1->setFixedSize(200, 120);
    // Tab and click both have to give the image the keyboard, since eventFilter acts on Delete
    // when the key press goes to this widget.
    DBImage1->setFocusPolicy(Qt::StrongFocus);
    // The box shows when the keyboard is on it: Delete there clears the logo.
    DBImage1->setStyleSheet(s("#DBImage1 { border: 1px solid palette(dark); }"
                              " #DBImage1:focus { border: 2px solid palette(highlight); }"));
    logoLayout->addWidget(DBImage1);
    bottom->addWidget(logoBox);
    auto *buttons = new QVBoxLayout;
    const struct { const char *name; const char *caption; } captions[] = {
        {"BLogo", "تغيير شعار المجموعة"},
        {"BClearLogo", "       مسح الصورة"},
        {"BTestPage", "طباعة صفحة الإختبار"},
    };
    for (const auto &caption : captions) {
        auto *button = new QPushButton(s(caption.caption), page);
        button->setObjectName(s(caption.name));
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    bottom->addLayout(buttons);
    auto *hint = new QLabel(s(" لتعديل وتنسيق  بيانات الترويسة : نقر مزدوج بالماوس  داخل مربع "
                              "الكتابة "),
                            page);
    hint->setObjectName(s("HintPanel"));
    hint->setFrameShape(QFrame::Panel);
    bottom->addWidget(hint, 1, Qt::AlignBottom);
    layout->addLayout(bottom);

    // The buttons come from a loop and are found again by object name, so a name changed in the
    // table above has to be changed here too; otherwise findChild yields null and the click is
    // connected to nothing.
    connect(page->findChild<QPushButton *>(s("BLogo")), &QPushButton::clicked, this,
            &TGroupOptnsf::loadLogo);
    connect(page->findChild<QPushButton *>(s("BClearLogo")), &QPushButton::clicked, this,
            &TGroupOptnsf::clearLogo);
    connect(page->findChild<QPushButton *>(s("BTestPage")), &QPushButton::clicked, this,
            &TGroupOptnsf::printTestPage);
    return page;
}

QWidget *TGroupOptnsf::optionsPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    // The numbers and lists of the company.
    auto *fields = new QGroupBox(page);
    auto *form = new QFormLayout(fields);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *vatNo = optionEdit(fields, "VatNo", false);
    vatNo->setReadOnly(true);
    form->addRow(s("رقم ملف ضريبة القيمة المضافة"), vatNo);
    auto *incomeTaxNo = optionEdit(fields, "IncmTaxNo", false);
    incomeTaxNo->setReadOnly(true);
    form->addRow(s("رقم ملف ضريبة الدخل"), incomeTaxNo);
    // Kept as a member because eventFilter recognises it when the focus leaves and then runs
    // decimalsLeft. One character is enough for the 2 to 5 named in the caption, but the length
    // limit alone still admits 0 or 9, which is why the value also goes to the editor's check.
    FractionsEdit = optionEdit(fields, "Fractions", true);
    FractionsEdit->setMaxLength(1);
    form->addRow(s("عدد الكسور العشرية للسعر (2-5)"), FractionsEdit);
    form->addRow(s("عدد الصور في طباعة الفواتير بعد الأصل"), optionEdit(fields, "BillCopies", true));
    form->addRow(s("عدد الصور في السندات بعد طباعة الأصل"), optionEdit(fields, "SandCopies", true));
    auto *memo = new Platform::DataMemo(fields);
    memo->setObjectName(s("MemoSalesMemo"));
    memo->setDataField(&m_dm1f.TGroupOptions, s("SalesMemo"));
    memo->setFixedSize(240, 54);
    form->addRow(s("ملاحظات ثابتة للمبيعات"), memo);
    for (const auto &[field, caption] : {std::pair{"beg_econ_year", "بداية السنة المالية"},
                                         std::pair{"end_econ_year", "نهاية السنة المالية"},
                                         std::pair{"NoUpdateBefore", "منع التعديل قبل تاريخ"}}) {
        auto *date = new Platform::DataDatePicker(fields);
        date->setObjectName(s("Date") + s(field));
        date->setDataField(&m_dm1f.TGroupOptions, s(field));
        form->addRow(s(caption), date);
    }
    auto *currencyName = new Platform::DataLabel(fields);
    currencyName->setDataField(&m_dm1f.TGroupOptions, s("DefCurDesc"));
    auto *currency = optionEdit(fields, "DefCurrency", true);
    currency->setMaxLength(3);
    form->addRow(s("العملة الافتراضية للمجموعة"), labelled(fields, "", currency, currencyName));
    // The position in this list, counted from 0, is the stored WorkType. New entries can go at the
    // end, but the present ones must keep their places: applyWorkTypeRule treats 3, the
    // restaurant, and 7, poultry, in a special way.
    WorkTypeCB = new QComboBox(fields);
    WorkTypeCB->setObjectName(s("WorkTypeCB"));
    WorkTypeCB->addItems({s("نسخة عادية (تجارية صناعية)"), s("نسخة محطة وقود"),
                          s("نسخة مصنع اسفنج"), s("نسخة مطعم"), s("نسخة سوبر ماركت"),
                          s("تجارة الذهب والمجوهرات"), s("صالات أفراح وفنادق"), s("تجارة دواجن")});
    form->addRow(s("طبيعة عمل المؤسسة"), WorkTypeCB);
    // This list is not bound to its field. showEvent selects the entry from InSrchCb, and the
    // index, 0 to 4, goes to setItemSearchMode when the focus leaves the list or the window closes
    // with the focus still on it.
    InSrchCB = new QComboBox(fields);
    InSrchCB->setObjectName(s("InSrchCB"));
    InSrchCB->addItems({s("رقم الصنف"), s("اسم الصنف - بداية"), s("جزء من الاسم"),
                        s("الرقم الاصلي"), s("جزء من الرقم الاصلي")});
    form->addRow(s(" البحث الإفتراضي للأصناف حسب "), InSrchCB);
    form->addRow(optionBox(fields, "AlwaysMaxScrn", "تكبير الشاشة للحد الأقصى دائما"));
    layout->addWidget(fields, 0, 0, 2, 1);

    // The switches.
    auto *options = new QGroupBox(s("خيارات"), page);
    auto *optionsLayout = new QVBoxLayout(options);
    const struct { const char *field; const char *caption; } switches[] = {
        {"InRepZero", "كشف الحساب : إظهار الشيكات المستحقة "},
        {"AddDepLiab", "جمع كميات الصنف عند تسجيل فاتورة بناء على ارساليات"},
        {"AcRepZeroAcnts", "كشف الحساب : إظهار إرساليات لم يصدر بها فواتير"},
        {"AcRepZeroAcnts", "تقريب مبلغ الدفع في فاتورة المبيعات إلى رقم صحيح"},
        {"RepFirstPageHd", "تسجيل قيد لإرسالية المبيعات على ح/مبيعات التجزئة"},
        {"BillSubVatTot", "استخدام الرقم الأصلي باركود"},
        {"AcLedShortRep", "نهاية الخدمة للموظف اخر دوام = تاريخ نهاية الخدمة"},
        {"BillPrintSmall", "فاتورة نقطة البيع صغير - طابعة حرارية"},
        {"SumOrdQnt", "جمع الكميات للأصناف"},
        {"EradNoTradPrfLos", "حسابات ختامية: إيرادات ومصروفات بدل متاجرة وارباح وخسائر"},
        {"InvEngSrch", "البحث عن الأصناف باللغة الإنجليزية"},
        {"UseAcClassif", "البحث في الحسابات حسب التصنيف"},
    };
    // Two switches are bound to the same field, so their object names would be equal. The counter
    // makes them ChkAcRepZeroAcnts1 and ChkAcRepZeroAcnts2, which keeps them distinguishable for a
    // search by name.
    int twin = 0;
    for (const auto &entry : switches) {
        Platform::DataCheckBox *box = optionBox(options, entry.field, entry.caption);
        if (s(entry.field) == s("AcRepZeroAcnts"))
            box->setObjectName(s("ChkAcRepZeroAcnts") + QString::number(++twin));
        box->setToolTip(s(entry.caption));
        optionsLayout->addWidget(box);
    }
    optionsLayout->addStretch();
    layout->addWidget(options, 0, 1);

    // Printing with restaurants, and item measures.
    auto *printing = new QGroupBox(s("الطباعة"), page);
    auto *printRow = new QHBoxLayout(printing);
    auto *printLayout = new QVBoxLayout;
    printRow->addLayout(printLayout);
    printLayout->addWidget(optionBox(printing, "BillsHeader", "طباعة الترويسة للفواتير"));
    printLayout->addWidget(optionBox(printing, "RepAllPageHd", "طباعة الترويسة للتقارير"));
    // The captions, and not the field names, tell what the person is setting: SaleVatPc is offered
    // here as centimetres of blank space for those who print no header, and PurcVatPc further down
    // as the percentage of the service charge.
    printLayout->addWidget(labelled(printing, "سم فراغ لمن لا يريد طباعة الترويسة",
                                    optionEdit(printing, "SaleVatPc", true)));
    printLayout->addWidget(optionBox(printing, "PrintBilTail", "طباعة تذييل المستندات"));
    printLayout->addWidget(optionBox(printing, "PrintRepTail", "طباعة تذييل للتقارير"));
    printLayout->addWidget(optionBox(printing, "EnglishNoInWords",
                                     "طباعة المبلغ بالكلمات باللغة الإنجليزية"));
    // Kept as a member so that applyWorkTypeRule can show or hide the restaurant settings as one
    // block.
    RestaurantGroup = new QGroupBox(s("للمطاعم"), printing);
    RestaurantGroup->setObjectName(s("RestaurantGroup"));
    auto *restaurant = new QVBoxLayout(RestaurantGroup);
    restaurant->addWidget(optionBox(RestaurantGroup, "SaleBillA5", "طباعة فاتورة مبيعات صغيرة A5"));
    restaurant->addWidget(labelled(RestaurantGroup, "",
                                   optionBox(RestaurantGroup, "UseServicePC",
                                             "إضافة خدمة لفواتير المبيعات بنسبة"),
                                   optionEdit(RestaurantGroup, "PurcVatPc", true)));
    auto *minimum = new QGroupBox(s("الحد الأدنى"), RestaurantGroup);
    auto *minimumLayout = new QHBoxLayout(minimum);
    for (const auto &[field, caption] : {std::pair{"MinChrgAdult", "للكبار"},
                                         std::pair{"MinChrgChild", "للأطفأل"}}) {
        // Created without the whole-number filter, because a minimum charge may have a fraction;
        // the decimal filter follows at once.
        auto *amount = optionEdit(minimum, field, false);
        Core::setNumberInput(amount, Core::NumberInput::Decimal);
        minimumLayout->addWidget(labelled(minimum, caption, amount));
    }
    minimumLayout->addWidget(optionBox(minimum, "MinCharge", "تفعيل"));
    restaurant->addWidget(minimum);
    restaurant->addWidget(optionBox(RestaurantGroup, "RestBillNoOrders",
                                    "إصدار فاتورة دون الرجوع للطلبيات"));
    printLayout->addStretch();
    printRow->addWidget(RestaurantGroup, 0, Qt::AlignTop);
    layout->addWidget(printing, 2, 0, 1, 2);
    auto *measures = new QGroupBox(s("كرت الصنف"), page);
    BoxGrid measuresLayout(measures, 3);
    // applyWorkTypeRule finds the length, width, height and count boxes again by these field names
    // to hide or relabel them, so the spelling, SnfLenght included, has to stay the same in both
    // places.
    for (const auto &[field, caption] : {std::pair{"SnfUseSize", "إستخدام القياس"},
                                         std::pair{"SnfLenght", "الطول"},
                                         std::pair{"SnfWidth", "العرض"},
                                         std::pair{"SnfHeight", "الارتفاع"},
                                         std::pair{"SnfCntr", "العدد"}})
        measuresLayout.add(optionBox(measures, field, caption));
    layout->addWidget(measures, 1, 1);
    layout->setRowStretch(3, 1);

    // activated is sent for a choice made by the person and not for setCurrentIndex, so showing
    // the stored type when the page is entered does not write it back.
    connect(WorkTypeCB, &QComboBox::activated, this, &TGroupOptnsf::workTypeChosen);
    return scrolled(page, s("TabSheet2"));
}

// Serves two shapes of table. With perCurrency a row is a currency and its account number is in
// AccNum; without it a row is a named constant and the number is in acno. The number is the one
// column left editable, and the descriptive columns around it are read-only.
Platform::DataGrid *TGroupOptnsf::accountsGrid(QWidget *parent, Platform::Dataset *table,
                                              bool perCurrency, const char *numberTitle,
                                              const char *nameTitle)
{
    auto *grid = new Platform::DataGrid(parent);
    grid->setDataset(table);
    const QString number = perCurrency ? s("AccNum") : s("acno");
    if (perCurrency) {
        grid->setColumns({s("CurCode"), s("CurDesc"), number, s("AcDesc")});
        grid->setColumnTitle(s("CurCode"), s("رقم العملة"));
        grid->setColumnTitle(s("CurDesc"), s("اسم العملة"));
        grid->setColumnReadOnly(s("CurCode"));
        grid->setColumnReadOnly(s("CurDesc"));
        grid->setColumnWidth(s("CurDesc"), 140);
    } else {
        grid->setColumns({s("desc"), number, s("AcDesc")});
        grid->setColumnTitle(s("desc"), s("اسم الحساب في الثوابت"));
        grid->setColumnReadOnly(s("desc"));
        grid->setColumnWidth(s("desc"), 220);
    }
    grid->setColumnTitle(number, s(numberTitle));
    grid->setColumnTitle(s("AcDesc"), s(nameTitle));
    grid->setColumnReadOnly(s("AcDesc"));
    grid->setColumnWidth(number, 110);
    grid->setColumnWidth(s("AcDesc"), 260);
    grid->setColumnInputFilter(number, Core::numberInputFilter(Core::NumberInput::Whole));
    // eventFilter walks this list to find the grid behind a double-click, so a grid left out of it
    // would offer no account search.
    m_accountGrids.append(grid);
    return grid;
}

QWidget *TGroupOptnsf::fixedAccountsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(s("TabSheet3"));
    auto *layout = new QVBoxLayout(page);
    PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(s("PageControl2"));
    PageControl2->addTab(accountsGrid(PageControl2, &m_editor.fixedAccounts, false, "رقم الحساب",
                                      "اسم الحساب في ملف الحسابات"),
                         s("حسابات المتاجرة والحسابات الختامية"));
    using Admin::GroupOptionsEditor;
    PageControl2->addTab(accountsGrid(PageControl2,
                                      &m_editor.perCurrency[GroupOptionsEditor::Cash], true,
                                      "رقم الصندوق", "اسم الصندوق"),
                         s("حسابات الصندوق والنقدية"));
    PageControl3 = new QTabWidget(PageControl2);
    PageControl3->setObjectName(s("PageControl3"));
    // Each entry ties a per-currency table of the editor to its two column titles and its tab
    // title. The enumerator is used as the index into m_editor.perCurrency, so the order of the
    // tabs is free and need not follow the enumeration.
    const struct { GroupOptionsEditor::PerCurrency table; const char *number; const char *name;
                   const char *title; } cheques[] = {
        {GroupOptionsEditor::ChequesIn, "رقم الحساب", "اسم الحساب", "حسابات حافظة الشيكات الواردة"},
        {GroupOptionsEditor::ChequesAtBank, "رقم الحساب", "اسم الحساب",
         "حسابات شيكات برسم التحصيل"},
        {GroupOptionsEditor::ChequesOut, "رقم الحساب", "اسم الحساب", "حسابات شيكات الدفع"},
        {GroupOptionsEditor::Banks, "رقم ح/البنك", "اسم ح/البنك", "حسابات البنوك الجارية"},
    };
    for (const auto &entry : cheques)
        PageControl3->addTab(accountsGrid(PageControl3, &m_editor.perCurrency[entry.table], true,
                                          entry.number, entry.name),
                             s(entry.title));
    PageControl2->addTab(PageControl3, s("حسابات الشيكات والبنوك"));
    layout->addWidget(PageControl2);
    return page;
}

QWidget *TGroupOptnsf::documentTypesPage()
{
    // The splitter lets the person divide the height between the list of document types and their
    // options. With collapsing turned off, neither half can be dragged out of sight.
    auto *page = new QSplitter(Qt::Vertical, this);
    page->setObjectName(s("TabSheet4"));
    page->setChildrenCollapsible(false);
    auto *top = new QWidget(page);
    auto *layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    Platform::Dataset *types = &m_dm1f.Tcounters;

    CountersGrid = new Platform::DataGrid(top);
    CountersGrid->setObjectName(s("CountersGrid"));
    CountersGrid->setDataset(types);
    CountersGrid->setColumns({s("counter_no"), s("desc"), s("ldate"), s("lno"), s("DescList"),
                              s("VatPc"), s("DescEng"), s("GiveSerNo"), s("SerNoMaxNext")});
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"counter_no", "رقم ", 40}, {"desc", "اسم ~ المستند", 150},
        {"ldate", "تاريخ ~ آخر ~ مستند", 104}, {"lno", "رقم ~ آخر ~ مستند", 86},
        {"DescList", "اسم ~ قوائم ~ المستند", 150}, {"VatPc", "%ض.م", 50},
        {"DescEng", "إسم المستند~انجليزي", 150}, {"GiveSerNo", "ترقيم ~تلقائي", 54},
        {"SerNoMaxNext", "ترقيم ~ أكبر ~رقم ", 54},
    };
    for (const auto &column : columns) {
        CountersGrid->setColumnTitle(s(column.field), s(column.title));
        CountersGrid->setColumnWidth(s(column.field), column.width);
    }
    CountersGrid->horizontalHeader()->setMinimumSectionSize(30);
    // The number identifies the document type: countersRowChanged and showSample choose boxes and
    // pictures by it, so it cannot be edited here.
    CountersGrid->setColumnReadOnly(s("counter_no"));
    CountersGrid->setColumnInputFilter(s("lno"), Core::numberInputFilter(Core::NumberInput::Whole));
    CountersGrid->setColumnInputFilter(s("VatPc"),
                                       Core::numberInputFilter(Core::NumberInput::Decimal));
    // Runs when a cell is left. The last-number column, compared without regard to case, is handed
    // to checkLastNumber while the table is open; the rule itself then answers allow, so its
    // return value does not hold the cursor in the cell.
    CountersGrid->setColumnExitRule([this](const QString &field) {
        if (field.compare(s("lno"), Qt::CaseInsensitive) == 0 && m_dm1f.Tcounters.isActive())
            Admin::GroupOptionsEditor::checkLastNumber(
                m_dm1f.Tcounters.field(s("lno")).asString());
        return Platform::ColumnExit::allow();
    });
    CountersGrid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(CountersGrid, 1);

    auto *period = new QHBoxLayout;
    // Not bound to the table: the handler below writes the index to ListPer and countersRowChanged
    // reads it back. The order is therefore part of the stored data: 0 for the company's period, 1
    // for the last month, 2 for the last day.
    ListPerCB = new QComboBox(top);
    ListPerCB->setObjectName(s("ListPerCB"));
    ListPerCB->addItems({s("فترة المجموعة"), s("الشهر الأخير فقط"), s("اليوم الأخير فقط")});
    period->addWidget(new QLabel(s("فترة المراجعة للمستند"), top));
    period->addWidget(ListPerCB);
    period->addStretch();
    layout->addLayout(period);
    connect(ListPerCB, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors([this, index] {
            Platform::Dataset &counters = m_dm1f.Tcounters;
            if (counters.isEmpty())
                return;
            // Edit mode is entered before the value is set, and skipped if the row is already
            // being edited, so that changes pending in it stay as they are.
            if (!counters.isEditing())
                counters.edit();
            counters.field(s("ListPer")).setValue(index);
        });
    });

    page->addWidget(top);
    auto *bottom = new QWidget;
    auto *boxes = new QGridLayout(bottom);
    // This group, LineGroup and EntryGroup are members because countersRowChanged shows or hides
    // each of them as a whole, depending on the current document type.
    VatGroup = new QGroupBox(s("ض.م"), bottom);
    VatGroup->setObjectName(s("VatGroup"));
    auto *vat = new QVBoxLayout(VatGroup);
    vat->addWidget(typeBox(VatGroup, "IncVat", "الأسعار تشمل ض.م"));
    vat->addWidget(typeBox(VatGroup, "VatFromTot", "خصم ض.م من المجموع وليس من السعر"));
    vat->addStretch();

    LineGroup = new QGroupBox(s("خيارات الأصناف"), bottom);
    LineGroup->setObjectName(s("LineGroup"));
    BoxGrid lines(LineGroup, 2);
    const struct { const char *field; const char *caption; } lineBoxes[] = {
        {"ShowBonus", "إظهار البونص"},
        {"ExpDate", "إظهار تاريخ إنتهاء الصلاحية"},
        {"ShowOrdrNotes", "إظهار ملاحظات للأصناف"},
        {"ShowOrgnNo", "إظهار الرقم الأصلي للأصناف"},
        {"PrintOrgnNo", "طباعة الرقم الأصلي للأصناف "},
        {"SkipNameUnit", "تجاوز المرور على اسم الصنف والوحدة أثناء التسجيل"},
        {"IrsliahNoPricePrint", "طباعة الإرساليات بدون أسعار"},
        {"PrintPricesDisount", "طباعة السعر والخصم وسعر بعد الخصم"},
        {"ShowJmlhQnt", "إظهار كمية الجملة"},
        {"Accnt", "تسجيل قيد محاسبي للمستند"},
        {"ShowSerNo", "إظهار رقم المنتج"},
        {"ShowCNTR", "إظهار العدد"},
    };
    for (const auto &entry : lineBoxes)
        lines.add(typeBox(LineGroup, entry.field, entry.caption));
    auto *sort = new Platform::DataLookupComboBox(LineGroup);
    sort->setObjectName(s("ItemsSortCB"));
    sort->setLookup(&m_dm1f.ItemsSort, s("Num"), s("Name"));
    sort->setDataField(types, s("ItemsSort"));
    lines.add(labelled(LineGroup, "طباعة الأصناف مرتبة حسب", sort));
    auto *salePrice = new Platform::DataLookupComboBox(LineGroup);
    salePrice->setObjectName(s("DefSalePriceCB"));
    salePrice->setLookup(&m_dm1f.AcMSalePrice, s("Code"), s("Name"));
    salePrice->setDataField(types, s("DefSalePrice"));
    DefSalePriceBox = labelled(LineGroup, "سعر البيع الإفتراضي", salePrice);
    DefSalePriceBox->setObjectName(s("DefSalePriceBox"));
    lines.add(DefSalePriceBox);

    PrintGroup = new QGroupBox(s("الطباعة والألوان"), bottom);
    PrintGroup->setObjectName(s("PrintGroup"));
    auto *printRow = new QHBoxLayout(PrintGroup);
    auto *print = new QVBoxLayout;
    printRow->addLayout(print);
    auto *colors = new QGridLayout;
    // The last value is the number of the colour, 1 or 2, which travels through chooseColor and
    // colorChosen to m_editor.setColor and matches the fields Color1 and Color2. The grid row is
    // one less, so colour 1 sits in row 0.
    const struct { const char *name; const char *caption; int which; } colorButtons[] = {
        {"BColor1", "لون الأرضية", 1}, {"BColor2", "لون الخلفية", 2}};
    for (const auto &entry : colorButtons) {
        auto *button = new QPushButton(s(entry.caption), PrintGroup);
        button->setObjectName(s(entry.name));
        button->setAutoDefault(false);
        auto *sample = new QFrame(PrintGroup);
        sample->setObjectName(s("ColorSample") + QString::number(entry.which));
        sample->setFrameShape(QFrame::Box);
        sample->setFixedSize(40, 22);
        // The colour is shown as the frame's Window palette colour, which is what paintSample and
        // defaultColors set. A plain child frame does not fill itself with that colour unless this
        // is turned on.
        sample->setAutoFillBackground(true);
        colors->addWidget(button, entry.which - 1, 0);
        // The conditional yields the member itself and not a copy of it, so the assignment stores
        // the frame in ColorSample1 for 1 and in ColorSample2 for 2.
        colors->addWidget(sample, entry.which - 1, 1);
        (entry.which == 1 ? ColorSample1 : ColorSample2) = sample;
        // The number is captured by value, because entry is gone when the loop ends while the
        // click comes later.
        connect(button, &QPushButton::clicked, this, [this, which = entry.which] {
            chooseColor(which);
        });
    }
    auto *sampleButton = new QPushButton(s("معاينة"), PrintGroup);
    sampleButton->setObjectName(s("BSample"));
    sampleButton->setAutoDefault(false);
    auto *defaults = new QPushButton(s("الألوان الإفتراضية"), PrintGroup);
    defaults->setObjectName(s("BDefaultColors"));
    defaults->setAutoDefault(false);
    colors->addWidget(sampleButton, 0, 2);
    colors->addWidget(defaults, 1, 2);
    print->addLayout(colors);
    print->addStretch();
    auto *printChecks = new QWidget(PrintGroup);
    auto *printedLayout = new QGridLayout(printChecks);
    printedLayout->setContentsMargins(0, 0, 0, 0);
    // Counts the boxes to fill two columns row by row. The fifth box, for example, has placed 4,
    // so 4 / 2 puts it in row 2 and 4 % 2 in column 0.
    int placed = 0;
    const struct { const char *field; const char *caption; } printBoxes[] = {
        {"A5Paper", "طباعة المستند على ورق A5"},
        {"ShowBalPrint", "طباعة رصيد الحساب في المستند"},
        {"CurDate", "تاريخ اليوم عند تسجيل مستند جديد"},
        {"ShowSalesMan", "إظهار مندوب المبيعات"},
        {"ShowProject", "إظهار المشروع "},
        {"BillPrintSmall", "طباعة المستند على طابعة حرارية"},
        {"NoUpdAftrPrint", "منع التعديل بعد الطباعة"},
    };
    for (const auto &entry : printBoxes) {
        printedLayout->addWidget(typeBox(printChecks, entry.field, entry.caption), placed / 2,
                                 placed % 2);
        ++placed;
    }
    printRow->addWidget(printChecks, 1);

    EntryGroup = new QGroupBox(s("القيد المحاسبي"), bottom);
    EntryGroup->setObjectName(s("EntryGroup"));
    auto *entry = new QVBoxLayout(EntryGroup);
    entry->addWidget(typeBox(EntryGroup, "Notes2AcKaed", "نقل ملاحظات المستند إلى القيد المحاسبي"));
    entry->addWidget(typeBox(EntryGroup, "ShowDiscAmnt", "إظهار مبلغ الخصم سندات القبض/الصرف"));
    entry->addStretch();
    // The long list of line options spans two rows, beside the VAT group and the entry group. The
    // stretch goes to row 3, which holds nothing, so spare height collects below the groups
    // instead of pulling them apart.
    boxes->addWidget(LineGroup, 0, 0, 2, 1);
    boxes->addWidget(VatGroup, 0, 1);
    boxes->addWidget(EntryGroup, 1, 1);
    boxes->addWidget(PrintGroup, 2, 0, 1, 2);
    boxes->setRowStretch(3, 1);
    // The option groups scroll inside the lower half, so they stay reachable in a low window. The
    // sizes that follow are starting heights, which the person can change with the handle.
    page->addWidget(scrolled(bottom, s("TypeBoxes")));
    page->setSizes({340, 360});

    connect(sampleButton, &QPushButton::clicked, this, &TGroupOptnsf::showSample);
    connect(defaults, &QPushButton::clicked, this, &TGroupOptnsf::defaultColors);
    return page;
}

QWidget *TGroupOptnsf::fixedItemsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(s("TabSheet5"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(s("إحصائية بيع كميات أصناف على الحسابات"), page);
    auto *inside = new QVBoxLayout(group);
    // This grid stays out of m_accountGrids because a double-click here searches for an item and
    // not for an account. pickInto tells it apart by comparing its argument with this member.
    FixedItemsGrid = new Platform::DataGrid(group);
    FixedItemsGrid->setObjectName(s("FixedItemsGrid"));
    FixedItemsGrid->setDataset(&m_editor.fixedItems);
    FixedItemsGrid->setColumns({s("InNum"), s("InName")});
    FixedItemsGrid->setColumnTitle(s("InNum"), s("رقم الصنف"));
    FixedItemsGrid->setColumnTitle(s("InName"), s("اسم الصنف"));
    FixedItemsGrid->setColumnReadOnly(s("InName"));
    FixedItemsGrid->setColumnWidth(s("InNum"), 120);
    FixedItemsGrid->setColumnWidth(s("InName"), 320);
    FixedItemsGrid->setColumnInputFilter(s("InNum"),
                                         Core::numberInputFilter(Core::NumberInput::Whole));
    inside->addWidget(FixedItemsGrid);
    layout->addWidget(group);
    return page;
}

QWidget *TGroupOptnsf::alertsPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    auto *bills = new QGroupBox(s("الفواتير"), page);
    auto *billsLayout = new QVBoxLayout(bills);
    billsLayout->addWidget(optionBox(bills, "BilPayAmnt",
                                     "إظهار ح/الصندوق ومبلغ التسديد النقدي في الفواتير"));
    billsLayout->addWidget(optionBox(bills, "BillHPay", "عمل سند قبض/صرف تلقائي عند التسديد النقدي"));
    layout->addWidget(bills, 0, 0);

    auto *alerts = new QGroupBox(s("التنبيهات (عند الدخول للمجموعة)"), page);
    auto *alertsLayout = new QVBoxLayout(alerts);
    // Together with the whole-number filter, three characters keep the number of days at 999 or
    // less.
    auto *days = optionEdit(alerts, "CheckDays", true);
    days->setMaxLength(3);
    days->setFixedWidth(50);
    auto *dueRow = new QHBoxLayout;
    dueRow->addWidget(optionBox(alerts, "AcRepKaedNo", "إظهار الشيكات المستحقة  قبل وبعد"));
    dueRow->addWidget(days);
    dueRow->addWidget(new QLabel(s("عدد أيام"), alerts));
    dueRow->addStretch();
    alertsLayout->addLayout(dueRow);
    auto *expiryDays = optionEdit(alerts, "ExpDateDays", true);
    expiryDays->setMaxLength(3);
    expiryDays->setFixedWidth(50);
    auto *expiryRow = new QHBoxLayout;
    expiryRow->addWidget(optionBox(alerts, "GrpExpDateShow",
                                   "إظهار الأصناف التي تنتهي صلاحيتها خلال"));
    expiryRow->addWidget(expiryDays);
    expiryRow->addWidget(new QLabel(s("عدد أيام"), alerts));
    expiryRow->addStretch();
    alertsLayout->addLayout(expiryRow);
    const struct { const char *field; const char *caption; } alertBoxes[] = {
        {"GrpInvMinRepShow", "إظهار تقرير الأصناف أقل من الحد الأدنى"},
        {"GrpInvMaxRepShow", "إظهار تقرير الأصناف أكثر من الحد الأقصى"},
        {"GrpInvOrgn2Show", "إظهار رقم الصنف البديل في البحث ومراجعة الأصناف"},
        {"AddAllSubInvToSenf", "أضف كل المخازن الفرعية للصنف عند تسجيل صنف جديد"},
        {"AmntInWords", "إستخدام المخازن الفرعية"},
    };
    for (const auto &entry : alertBoxes)
        alertsLayout->addWidget(optionBox(alerts, entry.field, entry.caption));
    auto *storeName = new Platform::DataLabel(alerts);
    storeName->setDataField(&m_dm1f.TGroupOptions, s("MainInventName"));
    auto *store = optionEdit(alerts, "MainInvNum", true);
    store->setMaxLength(3);
    store->setFixedWidth(60);
    alertsLayout->addWidget(labelled(alerts, "المخزن الرئيسي للمجموعة", store, storeName));
    alertsLayout->addWidget(optionBox(alerts, "DoNotChkQnt",
                                      "لا تحذر عندما يكون الصادر من الصنف أكبر من الرصيد"));
    alertsLayout->addWidget(optionBox(alerts, "UseUnitTypes", "إستخدام أنواع الوحدات للأصناف"));
    alertsLayout->addStretch();
    layout->addWidget(alerts, 0, 1, 2, 1);

    auto *backup = new QGroupBox(s("النسخ الإحتياطي للبيانات عند الخروج من المجموعة"), page);
    auto *backupLayout = new QHBoxLayout(backup);
    backupLayout->addWidget(optionBox(backup, "AutoBackUp",
                                      "تفعيل النسخ التلقائي للمجموعة على الحاوية"));
    // Shows the stored drive but cannot be typed in; a new letter comes from the list beside it,
    // by way of setBackupDrive.
    auto *drive = optionEdit(backup, "BackUpDrive", false);
    drive->setReadOnly(true);
    drive->setFixedWidth(40);
    backupLayout->addWidget(drive);
    BackUpDriveCB = new QComboBox(backup);
    BackUpDriveCB->setObjectName(s("BackUpDriveCB"));
    BackUpDriveCB->addItems(Platform::Paths::driveLetters());
    // The list starts without a choice, since the box before it already shows the stored drive and
    // a preselected letter could be mistaken for it.
    BackUpDriveCB->setCurrentIndex(-1);
    backupLayout->addWidget(BackUpDriveCB);
    backupLayout->addStretch();
    layout->addWidget(backup, 2, 0, 1, 2);

    auto *sms = new QGroupBox(s("    بيانات خدمة الرسائل القصيرة     "), page);
    sms->setObjectName(s("SmsGroup"));
    auto *smsLayout = new QFormLayout(sms);
    auto *user = optionEdit(sms, "SmsUserName", false);
    user->setLatinInput(true);
    smsLayout->addRow(s("اسم المشترك"), user);
    // A plain line edit without a data field: showEvent fills it from m_editor.smsPassword(), and
    // typing goes back through setSmsPassword. textEdited is not sent for setText, so filling the
    // box does not count as a change.
    SmsPasswordEdit = new QLineEdit(sms);
    SmsPasswordEdit->setObjectName(s("SmsPasswordEdit"));
    SmsPasswordEdit->setEchoMode(QLineEdit::Password);
    SmsPasswordEdit->setMaxLength(30);
    SmsPasswordEdit->setLayoutDirection(Qt::LeftToRight);
    smsLayout->addRow(s("كلمة السر"), SmsPasswordEdit);
    auto *sender = optionEdit(sms, "SmsSendName", false);
    sender->setLatinInput(true);
    smsLayout->addRow(s("اسم المرسل"), sender);
    // The index goes to setSmsCompany and comes back from the field SmsCompany in showEvent, so
    // the entries must keep their positions, with 0 meaning no provider.
    SmsCompanyCB = new QComboBox(sms);
    SmsCompanyCB->setObjectName(s("SmsCompanyCB"));
    SmsCompanyCB->addItems({s("بدون"), s("بوابة الرسائل 1"), s("بوابة الرسائل 2")});
    smsLayout->addRow(s(" الشركة المزودة للخدمة"), SmsCompanyCB);
    layout->addWidget(sms, 1, 0);
    layout->setRowStretch(3, 1);

    connect(SmsPasswordEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_editor.setSmsPassword(text);
    });
    connect(SmsCompanyCB, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors([this, index] { m_editor.setSmsCompany(index); });
    });
    // The letter itself is handed over and not its position, because the position depends on which
    // drives driveLetters() returned when the page was built.
    connect(BackUpDriveCB, &QComboBox::textActivated, this, [this](const QString &letter) {
        Platform::runReportingErrors([this, letter] { m_editor.setBackupDrive(letter); });
    });
    return scrolled(page, s("TabSheet6"));
}

void TGroupOptnsf::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window gets another show event when it returns after being hidden. The flag keeps the
    // editor from being opened twice and the unbound boxes from being refilled over what the
    // person has entered.
    if (m_shown)
        return;
    m_shown = true;
    // The editor is opened first, because the lines after it read the tables. The controls without
    // a data field are then set by hand, and countersRowChanged is called once so that the groups
    // fit the first row without waiting for a signal.
    const bool opened = Platform::runReportingErrors([this] {
        m_editor.open();
        Platform::Dataset &options = m_dm1f.TGroupOptions;
        PageControl1->setCurrentIndex(0);
        WorkTypeCB->setCurrentIndex(options.field(s("WorkType")).asInt());
        SmsCompanyCB->setCurrentIndex(options.field(s("SmsCompany")).asInt());
        // A null field selects nothing instead of being read as 0, which would mean the search by
        // item number. A stored number outside the list, such as 9 with five entries, also ends as
        // -1.
        const int search = options.field(s("InSrchCb")).isNull()
            ? -1 : options.field(s("InSrchCb")).asInt();
        InSrchCB->setCurrentIndex(search >= 0 && search < InSrchCB->count() ? search : -1);
        SmsPasswordEdit->setText(m_editor.smsPassword());
        applyWorkTypeRule(WorkTypeCB->currentIndex());
        countersRowChanged();
    });
    // Closing is queued because the window is still in the middle of being shown; the call runs
    // once control is back in the event loop.
    if (!opened) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The keyboard starts in the first box of the first page, the Arabic header.
    if (auto *header = findChild<Admin::RichTextBox *>(s("RichAhead")))
        header->setFocus(Qt::OtherFocusReason);
}

void TGroupOptnsf::closeEvent(QCloseEvent *event)
{
    // What is being typed in a grid or a box is the row's before the window saves it.
    if (!commitEdits()) {
        event->ignore();
        return;
    }
    const bool closed = Platform::runReportingErrors([this] {
        // The search mode is otherwise stored when the focus leaves the list. If the window is
        // closed while the list still has the focus, that moment has not come yet, so the value is
        // handed over here, before the editor closes.
        if (InSrchCB->hasFocus())
            m_editor.setItemSearchMode(InSrchCB->currentIndex());
        m_editor.close();
    });
    // Ignoring the event keeps the window open, so the person can correct what was refused and try
    // again.
    if (!closed) {
        event->ignore();
        return;
    }
    Platform::FormWindow::closeEvent(event);
}

void TGroupOptnsf::workTypeChosen(int workType)
{
    Platform::runReportingErrors([this, workType] { m_editor.setWorkType(workType); });
    applyWorkTypeRule(workType);
}

void TGroupOptnsf::applyWorkTypeRule(int workType)
{
    // Set on each call, so this part works both ways: 3 shows the group and any other number, -1
    // included, hides it again. The changes for 7 are made when it is chosen and are not undone by
    // a later call.
    RestaurantGroup->setVisible(workType == 3);
    if (workType != 7)
        return;
    // Poultry: weights and cages in place of measures, until the window closes.
    checkBox(s("SnfLenght"))->setVisible(false);
    checkBox(s("SnfWidth"))->setText(s("الوزن الكلي"));
    checkBox(s("SnfHeight"))->setText(s("وزن القفص"));
    checkBox(s("SnfCntr"))->setText(s("عدد الأقفاص"));
}

void TGroupOptnsf::paintSample(QFrame *sample, const QString &storedColor)
{
    // A stored name that yields no colour is painted white, so the frame does not keep the colour
    // of the row shown before it.
    const std::optional<QColor> color = Core::colorFromName(storedColor);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, color.value_or(QColor(Qt::white)));
    sample->setPalette(palette);
}

// Brings the lower half in line with the current document type: which groups and boxes are
// visible, the review period and the two colour samples. It is safe to call repeatedly, and with a
// closed or empty table it leaves the controls as they were.
void TGroupOptnsf::countersRowChanged()
{
    Platform::Dataset &counters = m_dm1f.Tcounters;
    if (!counters.isActive() || counters.isEmpty() || !VatGroup)
        return;
    const int type = counters.field(s("Counter_No")).asInt();
    // typeBoxes makes the decision from the type's number, from whether the type makes an
    // accounting entry and from Dupl; the lines after it just carry it out. Hiding a box does not
    // clear its field, so a value set earlier stays in the row.
    const auto boxes = Admin::GroupOptionsEditor::typeBoxes(
        type, counters.field(s("Accnt")).asBool(), counters.field(s("Dupl")).asInt());
    VatGroup->setVisible(boxes.vat);
    LineGroup->setVisible(boxes.lineOptions);
    EntryGroup->setVisible(boxes.entry);
    for (const char *field : {"A5Paper", "ShowBalPrint", "CurDate"})
        checkBox(s("counters.") + s(field).toLower())->setVisible(boxes.paperAndBalance);
    checkBox(s("counters.showdiscamnt"))->setVisible(boxes.discountAmount);
    DefSalePriceBox->setVisible(boxes.defaultSalePrice);
    // Setting the index from code does not send activated, so walking through the rows neither
    // writes ListPer nor puts them in edit mode.
    ListPerCB->setCurrentIndex(counters.field(s("ListPer")).asInt());
    paintSample(ColorSample1, counters.field(s("Color1")).asString());
    paintSample(ColorSample2, counters.field(s("Color2")).asString());
}

void TGroupOptnsf::chooseColor(int which)
{
    const QColor chosen = QColorDialog::getColor(Qt::white, this);
    // A cancelled dialog returns an invalid colour, and the stored one is then left alone.
    if (chosen.isValid())
        colorChosen(which, chosen);
}

// Kept apart from the dialog, so that a colour can be stored without asking for one. The sample is
// repainted from the row and not from the argument, so it shows what the table holds even when
// storing did not succeed.
void TGroupOptnsf::colorChosen(int which, const QColor &color)
{
    Platform::runReportingErrors([this, which, &color] {
        m_editor.setColor(which, Core::colorToName(color));
    });
    countersRowChanged();
}

void TGroupOptnsf::defaultColors()
{
    Platform::runReportingErrors([this] { m_editor.resetColors(); });
    // The samples take the window's own background here instead of going through paintSample,
    // where a name that yields no colour would turn white. The next countersRowChanged paints them
    // from the fields again.
    const QColor window = palette().color(QPalette::Window);
    for (QFrame *sample : {ColorSample1, ColorSample2}) {
        QPalette colors = sample->palette();
        colors.setColor(QPalette::Window, window);
        sample->setPalette(colors);
    }
}

void TGroupOptnsf::showSample()
{
    Platform::Dataset &counters = m_dm1f.Tcounters;
    if (!counters.isActive() || counters.isEmpty())
        return;
    // The picture is chosen by the type and by two of its ticks, A5 paper and delivery notes
    // without prices. They are read from the current row, so the preview follows the options as
    // they stand there.
    const QString file = Admin::GroupOptionsEditor::samplePicture(
        counters.field(s("Counter_No")).asInt(), counters.field(s("A5Paper")).asBool(),
        counters.field(s("IrsliahNoPricePrint")).asBool());
    // Built at the first use and kept, with this window as its parent and owner. Later calls
    // change the picture or the message inside it.
    if (!m_sampleSheet) {
        auto *sheet = new QDialog(this);
        sheet->setObjectName(s("SampleSheet"));
        sheet->setWindowTitle(s("معاينة"));
        auto *layout = new QVBoxLayout(sheet);
        SamplePicture = new QLabel(sheet);
        SamplePicture->setAlignment(Qt::AlignCenter);
        SampleMessage = new QLabel(sheet);
        SampleMessage->setAlignment(Qt::AlignCenter);
        auto *scroll = new QScrollArea(sheet);
        scroll->setWidget(SamplePicture);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll, 1);
        layout->addWidget(SampleMessage);
        sheet->resize(640, 560);
        m_sampleSheet = sheet;
    }
    // Both labels are emptied first, so that the picture of the last type cannot stand beside a
    // message about this one.
    SamplePicture->clear();
    SampleMessage->clear();
    // Three outcomes follow: an image that could be read is shown, a refusal text from the reader
    // is passed on, and with neither of them, as for an empty file name, the person is told that
    // no preview picture is available.
    const Platform::PictureFile::Picture picture =
        file.isEmpty() ? Platform::PictureFile::Picture() : Platform::PictureFile::read(file);
    if (!picture.image.isNull())
        SamplePicture->setPixmap(QPixmap::fromImage(picture.image));
    else if (!picture.refusal.isEmpty())
        SampleMessage->setText(picture.refusal);
    else
        SampleMessage->setText(s("صورة المعاينة غير متوفرة"));
    m_sampleSheet->show();
    m_sampleSheet->raise();
}

void TGroupOptnsf::printTestPage()
{
    Platform::runReportingErrors([this] {
        // What is still being typed has to reach the table first, since the page is printed from
        // TGroupOptions.
        commitEdits();
        Platform::Report report = Platform::Report::fromTemplate(s("PageTestPrint"));
        // An existing preview window is used if there is one; otherwise a temporary one is made
        // for this page. The owner is declared outside the if so that the window lives until
        // printReport has returned and is deleted after that.
        std::unique_ptr<TFrmPreview> own;
        TFrmPreview *preview = FrmPreview;
        if (!preview) {
            own = std::make_unique<TFrmPreview>(this);
            preview = own.get();
        }
        preview->printReport(report, m_dm1f.TGroupOptions, false);
    });
}

void TGroupOptnsf::decimalsLeft()
{
    Platform::runReportingErrors([this] {
        // checkDecimals takes no argument, so the typed number has to be committed to the field
        // before the check. If the commit fails, the check is skipped.
        if (FractionsEdit->commit())
            m_editor.checkDecimals();
    });
}

void TGroupOptnsf::loadLogo()
{
    const QString file = QFileDialog::getOpenFileName(this, s("تغيير شعار المجموعة"), QString(),
                                                      s("*.bmp;*.gif;*.jpg (*.bmp *.gif *.jpg)"));
    // A cancelled dialog gives an empty name, and the present logo stays. The button and a
    // double-click on the image both come through here.
    if (!file.isEmpty())
        DBImage1->loadFromFile(file);
}

void TGroupOptnsf::clearLogo()
{
    // Without a logo there is nothing to lose, so no question is asked. The button and the Delete
    // key share this path.
    if (DBImage1->imageData().isEmpty())
        return;
    if (Platform::messages().confirm(s("هل تريد مسح شعار المجموعة ؟"), s("مسح الصورة")))
        DBImage1->clearImage();
}

// Lets the person search for an account or an item and puts its number in the current cell.
// Nothing happens unless there is a grid with an open table and at least one row, and the data
// connection that the search needs is open.
void TGroupOptnsf::pickInto(Platform::DataGrid *grid)
{
    Platform::Dataset *table = grid ? grid->dataset() : nullptr;
    if (!table || !table->isActive() || table->isEmpty() || !m_dataModule.connection().isOpen())
        return;
    const QString field = grid->currentFieldName();
    Platform::runReportingErrors([&] {
        if (grid == FixedItemsGrid) {
            // A double-click on the name column does not start a search. After pickItem answers
            // true, the number is read from the current row of finmast.
            if (field.compare(s("InNum"), Qt::CaseInsensitive) != 0)
                return;
            if (Core::SearchWindows::pickItem())
                Admin::GroupOptionsEditor::setPickedNumber(
                    *table, field, m_dataModule.finmast.field(s("M_NUM")).asFloat());
            return;
        }
        // The two names come from accountsGrid: acno in the grid of fixed accounts, AccNum in the
        // grids per currency. Other columns do not start a search.
        if (field.compare(s("acno"), Qt::CaseInsensitive) != 0
            && field.compare(s("AccNum"), Qt::CaseInsensitive) != 0)
            return;
        // The flag is shared through the data module and may still be true from an earlier search.
        // Cleared first, it can afterwards mean just a choice made in this one; if nobody chooses,
        // it stays false and the cell is not touched.
        m_dataModule.SearchPicked = false;
        double number = 0;
        // Two ways lead to a number. If openRegisteredWindow answers true, the number is in
        // PickedNum and SearchPicked has to be set on that side. Otherwise pickAccount is tried,
        // and then the flag is set here and the number comes from the current row of facmast.
        if (Admin::openRegisteredWindow(s("Taccsearch"), this, 7)) {
            number = m_dataModule.PickedNum;
        } else if (Core::SearchWindows::pickAccount()) {
            m_dataModule.SearchPicked = true;
            number = m_dataModule.facmast.field(s("MS_NUM")).asFloat();
        }
        if (m_dataModule.SearchPicked)
            Admin::GroupOptionsEditor::setPickedNumber(*table, field, number);
    });
}

bool TGroupOptnsf::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow).
    if (!isVisible())
        return Platform::FormWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup, such as the drop-down list of InSrchCB
        // itself, also takes the focus but does not mean the person is done with the box. Without
        // this test the value would be checked or stored too early.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (left && watched == FractionsEdit)
            decimalsLeft();
        else if (left && watched == InSrchCB)
            Platform::runReportingErrors(
                [this] { m_editor.setItemSearchMode(InSrchCB->currentIndex()); });
        break;
    }
    case QEvent::KeyPress: {
        // Enter on a header or footer text opens its editor, as a double-click does.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl,
        // Shift or Alt held the key is passed on. Returning true stops the event, so the text box
        // does not see the Enter as well.
        if (auto *text = qobject_cast<Admin::RichTextBox *>(watched);
            text && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            text->editText();
            return true;
        }
        // Delete on the logo box clears the logo, after a question; every other key passes
        // on (Tab, the page keys, Esc).
        if (watched == DBImage1 && key->key() == Qt::Key_Delete
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            clearLogo();
            return true;
        }
        // Printable characters are swallowed, because a combo box would otherwise jump to an entry
        // that begins with what was typed and change the provider by accident. Typing 2 therefore
        // does nothing, while an arrow key has no text and still moves the choice; the two
        // characters named here pass as well.
        if (watched == SmsCompanyCB) {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            if (!typed.isEmpty() && typed.at(0).isPrint() && typed != s("&") && typed != s("("))
                return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == DBImage1) {
            loadLogo();
            return true;
        }
        // Mouse events of a grid arrive at its viewport and not at the grid itself, so the
        // comparison is made with the viewport. The item grid is added for this loop, as it is not
        // in the list of account grids.
        for (Platform::DataGrid *grid : m_accountGrids + QList<Platform::DataGrid *>{FixedItemsGrid})
            if (watched == grid->viewport()) {
                pickInto(grid);
                return true;
            }
        break;
    default:
        break;
    }
    // Focus changes handled above also continue here, since the widget itself still has to learn
    // that it lost the focus.
    return Platform::FormWindow::eventFilter(watched, event);
}

namespace Admin {

// Shows the options of a company that need not be the one now open. The one connection in dm1f is
// pointed at the wanted file, the window runs modally on it, and the connection is then put back
// as it was found: closed, read-only or writable.
void showGroupOptionsOfCompany(TDm1F &dm1f, TDataModule1 &dataModule, const QString &companyFile,
                               const QString &companyName, QWidget *parent)
{
    Platform::Connection &company = dm1f.ADOAccnt;
    // Path and mode are noted before anything is switched, because ConnectDb reuses the same
    // connection object and they could not be read from it afterwards.
    const QString previous = company.isOpen() ? company.path() : QString();
    const bool previousReadOnly = company.isReadOnly();
    // Absolute paths are compared, so a relative and a full spelling of one file count as equal. A
    // read-only connection counts as different even for the same file, which makes the code below
    // connect again through ConnectDb before the options are edited.
    const bool same = !previous.isEmpty() && !previousReadOnly
        && QFileInfo(previous).absoluteFilePath() == QFileInfo(companyFile).absoluteFilePath();
    if (!same)
        dm1f.ConnectDb(company, companyFile);
    {
        // The braces end the window's life before the connection moves back, so that its bound
        // controls are gone when the tables change to another company.
        TGroupOptnsf window(dm1f, dataModule, parent);
        window.setWindowTitle(QString::fromUtf8("خصائص المجموعة :") + companyName);
        window.exec();
    }
    // If the company was already open for writing, nothing was switched and there is nothing to
    // put back.
    if (same)
        return;
    // Back to the company that was open (or to none), whatever happened in the window.
    if (previous.isEmpty())
        company.close();
    else if (previousReadOnly)
        company.openReadOnly(previous);
    else
        dm1f.ConnectDb(company, previous);
}

} // namespace Admin
