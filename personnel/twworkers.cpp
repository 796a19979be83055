/*
 * Runs the employee file: a header and pages of controls bound to DM_WORKERS->TWORKER, with the
 * leave balances, leave records and service periods beside them. The constructor only builds; the
 * tables open on the first show, in showWindow. employeeShown brings the dependent fields, leave
 * records and picture into line with the current row, after a move as after the buttons that call
 * it. Fields are checked as the focus leaves them: eventFilter commits the control and calls the
 * matching "Left" method, and BsaveClick puts the whole record to EmployeeRules before posting.
 * Controls of employee fields are found through m_controls by lower-case field name.
 */
#include "twworkers.h"

#include "personnel/employeerules.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/imagefiles.h"
#include "core/recordpictures.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/picturefile.h"
#include "platform/typednumber.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/gridwindowkeys.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datatimeedit.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The employee window on show, or null. showEvent sets it; closeEvent and the destructor clear it,
// each only if it still points to their own window, so users of it must test for null.
TWWORKERS *WWORKERS = nullptr;

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// For table, field and object names, which are plain ASCII; Arabic captions have to go through
// text().
QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The tables the window opens when shown and, with the question about unsaved changes, closes.
const QStringList &windowTables()
{
    // Built on the first call and kept for the whole run, which is what makes returning a
    // reference sound.
    static const QStringList names{name("TWORKER"), name("TWBANK"), name("TWJOB"),
                                   name("TCurType"), name("Twstop"), name("Tworker_holday")};
    return names;
}

// The lists the window's lookups read; opened with the window, left open.
const QStringList &lookupTables()
{
    static const QStringList names{name("TWPROJ"), name("WDegree"), name("WCertif"),
                                   name("WSpecial"), name("Qbank_names"), name("Twhol_type")};
    return names;
}

// Made afresh for each use, so it takes the group code of that moment. Without Dm1F the code is an
// empty string.
Core::RecordPictures pictures()
{
    return Core::RecordPictures(Dm1F ? Dm1F->CurGroupCode : QString());
}

const char *const AmountFormat = "#,##0.00";

// Fills a grid of label-and-control pairs, `columns` pairs a row.
class FieldGrid
{
public:
    // The layout is created on `box`, which owns it from then on, so a FieldGrid can be a local
    // variable and vanish when the page is built. Each pair takes two layout columns, the caption
    // in the even one and the control in the odd one. Only the odd ones stretch: 1, 3, 5 and 7 for
    // four pairs.
    FieldGrid(QWidget *box, int columns)
        : m_box(box)
        , m_layout(new QGridLayout(box))
        , m_columns(columns)
    {
        m_layout->setVerticalSpacing(3);
        m_layout->setContentsMargins(6, 4, 6, 4);
        for (int column = 0; column < columns; ++column)
            m_layout->setColumnStretch(column * 2 + 1, 1);
    }
    void add(const char *caption, QWidget *control, int span = 1)
    {
        // A control that does not fit in the rest of the row starts the next one. With four pairs
        // a row, span 2 still fits at position 2 (2 + 2 = 4) but not at position 3 (3 + 2 = 5).
        if (m_at + span > m_columns) {
            ++m_row;
            m_at = 0;
        }
        // The width is measured now, from the entries the control already has, so a fixed list
        // must be filled before it is added.
        keepLeastWidth(control);
        auto *label = new QLabel(text(caption), m_box);
        label->setWordWrap(true);
        m_layout->addWidget(label, m_row, m_at * 2);
        // A wider control also covers the caption columns of the pairs it takes over. Span 2 at
        // position 1 puts the caption in column 2 and the control over 2 * 2 - 1 = 3 columns, 3 to
        // 5.
        m_layout->addWidget(control, m_row, m_at * 2 + 1, 1, span * 2 - 1);
        m_at += span;
    }
    // Gives `control` the least width of a field of the grid. Lists take the width the window
    // gives them, not the width of entries added later; the entries they have already (a fixed
    // choice, the currencies) show whole.
    static void keepLeastWidth(QWidget *control)
    {
        if (auto *list = qobject_cast<QComboBox *>(control)) {
            int widest = 0;
            for (int i = 0; i < list->count(); ++i)
                widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
            // At least 1, because the next lines divide by it.
            const int letter = std::max(1, list->fontMetrics().horizontalAdvance(QLatin1Char('x')));
            list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // Rounds the width up to whole letters and keeps it between 6 and 20. An entry of 95
            // pixels with letters of 7 gives (95 + 6) / 7 = 14; a list still empty gives 0 and is
            // raised to 6.
            list->setMinimumContentsLength(std::clamp((widest + letter - 1) / letter, 6, 20));
        }
        // A check box needs its whole size hint or its caption would be cut. Lists get the minimum
        // worked out above, but not less than 70; other controls get 70.
        control->setMinimumWidth(qobject_cast<QCheckBox *>(control)
                                     ? control->sizeHint().width()
                                     : std::max(70, qobject_cast<QComboBox *>(control)
                                                        ? control->minimumSizeHint().width()
                                                        : 0));
    }
    void addWide(QWidget *control)
    {
        // A row already begun is left as it is and the control goes on a fresh one. Afterwards
        // m_row is the next free row and m_at is 0, so add() can follow.
        if (m_at > 0) {
            ++m_row;
            m_at = 0;
        }
        m_layout->addWidget(control, m_row, 0, 1, m_columns * 2);
        ++m_row;
    }
    // Gives the spare height to an empty row below the last field, so that the rows stay together
    // at the top. It belongs after the last add, since it counts from m_row.
    void finish() { m_layout->setRowStretch(m_row + 1, 1); }
    QGridLayout *layout() const { return m_layout; }

private:
    QWidget *m_box;
    QGridLayout *m_layout;
    int m_columns;
    int m_row = 0;
    int m_at = 0;
};

} // namespace

TWWORKERS::TWWORKERS(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("WWORKERS"));
    setWindowTitle(text("ملف الموظفين"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    // Creates PageControl1, which the next line puts into the layout, and so must run first.
    buildPages();
    layout->addWidget(PageControl1, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const struct { const char *name; const char *caption; } captions[] = {
        {"Bnew", "جديد"}, {"Bedit", "تعديل"}, {"Bsave", "حفظ"}, {"Bcancel", "تجاهل"},
        {"BDel", "حذف"}, {"Bfind", "بحث"}, {"Bfirst", "الأول"}, {"Bprior", "السابق"},
        {"Bnext", "التالي"}, {"Blast", "الأخير"}, {"Bprint", "طباعة"}, {"BClose", "خروج"},
    };
    for (const auto &button : captions)
        buttons->addWidget(addButton(button.name, button.caption));
    // Looks the buttons up by name, so it has to follow the loop that adds them.
    connectButtons();
    // Enter goes on from the header's boxes into the pages and then to Save: the picture's
    // buttons, which Enter would press, come last, reached by Tab.
    for (QPushButton *button : std::as_const(m_pictureButtons))
        setTabOrder(previousInFocusChain(), button);
    resize(1180, 700);
    Core::MyOnFormCreate(this);
}

TWWORKERS::~TWWORKERS()
{
    // Covers a window destroyed without a close event. The comparison keeps the pointer of another
    // employee window that has been shown since.
    if (WWORKERS == this)
        WWORKERS = nullptr;
    // The data module may be gone before the window when the program ends, hence the test.
    if (DM_WORKERS)
        DM_WORKERS->EmployeeWindowOpen = false;
}

Platform::Dataset &TWWORKERS::employees() const
{
    return DM_WORKERS->TWORKER;
}

QWidget *TWWORKERS::controlOf(const QString &field) const
{
    // Field names are written in mixed case here (W_NUM, w_curcode), so both storing and looking
    // up use lower case. A field without a control gives null.
    return m_controls.value(field.toLower());
}

Platform::DataEdit *TWWORKERS::edit(QWidget *parent, const char *objectName, const char *field)
{
    auto *control = new Platform::DataEdit(parent);
    control->setObjectName(name(objectName));
    control->setDataField(&employees(), name(field));
    // Each field has one place in the map: a second control for the same field would replace the
    // first, and focusField and setFieldEditable would then reach only the newer one.
    m_controls.insert(name(field).toLower(), control);
    return control;
}

// The order of the grid.add calls is the layout. FieldGrid fills four pairs a row, the first being
// number 1 + name 2 + date 1 = 4, so a field put in between pushes the later ones along. The
// lambdas bind a control to its employee field and register it in m_controls.
QWidget *TWWORKERS::buildHeader()
{
    auto *header = new QGroupBox(this);
    header->setObjectName(QStringLiteral("HeaderGroup"));
    auto *outer = new QHBoxLayout(header);
    auto *fieldsBox = new QWidget(header);
    FieldGrid grid(fieldsBox, 4);
    outer->addWidget(fieldsBox, 1);

    auto number = [this, fieldsBox](const char *objectName, const char *field, bool decimal) {
        Platform::DataEdit *control = edit(fieldsBox, objectName, field);
        Core::setNumberInput(control,
                             decimal ? Core::NumberInput::Decimal : Core::NumberInput::Whole);
        return control;
    };
    auto lookup = [this, fieldsBox](const char *objectName, const char *field,
                                    Platform::Dataset &list, const char *key, const char *shown) {
        auto *control = new Platform::DataLookupComboBox(fieldsBox);
        control->setObjectName(name(objectName));
        control->setLookup(&list, name(key), name(shown));
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };
    auto choice = [this, fieldsBox](const char *objectName, const char *field,
                                    std::initializer_list<const char *> items) {
        auto *control = new Platform::DataComboBox(fieldsBox);
        control->setObjectName(name(objectName));
        QStringList captions;
        QList<int> values;
        for (const char *item : items) {
            captions.append(text(item));
            // The record stores the position counted from 1, not the caption: the first status is
            // 1 and the second 2. dailyWageLeft tests W_RATBTP for 1, the monthly salary, so the
            // captions cannot be put in another order without changing the meaning of stored
            // records.
            values.append(values.size() + 1);
        }
        control->setItems(captions);
        control->setItemValues(values);
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };
    auto time = [this, fieldsBox](const char *objectName, const char *field) {
        auto *control = new Platform::DataTimeEdit(fieldsBox);
        control->setObjectName(name(objectName));
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };

    DbEdit1 = number("DbEdit1", "W_NUM", false);
    // Nine digits reach 999999999 at most, which still fits a 32-bit integer.
    DbEdit1->setMaxLength(9);
    grid.add("رقم الموظف", DbEdit1);
    DBEdit2 = edit(fieldsBox, "DBEdit2", "W_NAME");
    grid.add("اسم الموظف", DBEdit2, 2);
    auto *hired = new Platform::DataDatePicker(fieldsBox);
    hired->setObjectName(QStringLiteral("DBDateHired"));
    hired->setDataField(&employees(), name("W_BGWRK"));
    m_controls.insert(name("w_bgwrk"), hired);
    grid.add("تاريخ التعيين", hired);

    grid.add("الحالة", choice("DBComboStatus", "W_FLAG", {"على رأس العمل", "موقوف عن العمل"}));
    grid.add("نوع الراتب", choice("DBComboType", "W_RATBTP", {"شهري", "يومي", "ساعة/قطعة"}));
    grid.add("عملة الراتب", lookup("DBLookupCurrency", "w_curcode", DM_WORKERS->TCurType,
                                   "Cur_Code", "Cur_Desc"));
    grid.add("الوظيفة", lookup("DBLookupJob", "W_JOB", DM_WORKERS->TWJOB, "code", "desc11"));

    grid.add("مكان العمل", lookup("DBLookupPlace", "W_WRKPL", DM_WORKERS->TWPROJ, "code",
                                  "desc11"));
    // The bank's name and branch take two fields' room: a name of the fifty letters its column
    // holds shows whole, its branch as far as the room goes, and the whole entry in the
    // drop-down and as the list's tip. The grade goes beside the check boxes below.
    auto *bank = lookup("DBLookupBank", "W_BANKNO", DM_WORKERS->Qbank_names, "code", "name");
    grid.add("البنك", bank, 2);
    Platform::fitListToEntries(bank,
                               text("بنك الإسكان للتجارة والتمويل والاستثمارات العقارية - فرع"));
    // With minimum and maximum equal, the list keeps one width whatever room the grid has. It must
    // follow grid.add, which sets a smaller minimum through keepLeastWidth, and fitListToEntries,
    // whose maximum it takes.
    bank->setMinimumWidth(bank->maximumWidth());
    Platform::DataEdit *account = edit(fieldsBox, "DBEditBankAccount", "W_BANKACCNT");
    account->setMaxLength(15);
    account->setLatinInput(true);
    grid.add("رقم الحساب في البنك", account);

    grid.add("الراتب الأساسي", number("DBEditSalary", "w_salary", true));
    grid.add("الأجر اليومي", number("DBEditDaily", "W_RATBDY", true));
    grid.add("أجرة الساعة/القطعة", number("DBEditRate", "W_RATBMN", false));
    grid.add("أيام العمل في الشهر", number("DBEditMonthDays", "w_wrkdays_mon", false));

    grid.add("أيام العمل في السنة", number("DBEditYearDays", "w_wrkdays_year", false));
    grid.add("بدء الدوام", time("DBTimeStart", "w_bg_hr"));
    grid.add("نهاية الدوام", time("DBTimeEnd", "w_up_hr"));
    auto *hours = new QWidget(fieldsBox);
    auto *hoursLayout = new QHBoxLayout(hours);
    hoursLayout->setContentsMargins(0, 0, 0, 0);
    Platform::DataEdit *workTime = edit(hours, "DBEditWorkTime", "W_HRDAY");
    Platform::DataEdit *workHours = edit(hours, "DBEditWorkHours", "W_HRDAY2");
    // Both values are worked out by scheduleLeft from the start and end times. Being read-only
    // also makes eventFilter pass over them when the focus leaves.
    workTime->setReadOnly(true);
    workHours->setReadOnly(true);
    hoursLayout->addWidget(workTime);
    hoursLayout->addWidget(workHours);
    grid.add("ساعات العمل في اليوم", hours);

    auto *checks = new QWidget(fieldsBox);
    auto *checksLayout = new QHBoxLayout(checks);
    checksLayout->setContentsMargins(0, 0, 0, 0);
    const struct { const char *objectName; const char *field; const char *caption; } boxes[] = {
        {"DBCheckBegin", "W_BegTabt", "إستيراد الدوام : بدء الدوام ثابت"},
        {"DBCheckEnd", "W_EndTabt", "إستيراد الدوام : نهاية الدوام ثابت"},
        {"DBCheckTax", "W_INTAX", "خاضع لضريبة الدخل"},
        {"DBCheckExits", "DoDiscOutHrs", "لا تخصم الخروج الخاص من الدوام"},
    };
    for (const auto &box : boxes) {
        auto *check = new Platform::DataCheckBox(text(box.caption), checks);
        check->setObjectName(name(box.objectName));
        check->setDataField(&employees(), name(box.field));
        m_controls.insert(name(box.field).toLower(), check);
        checksLayout->addWidget(check);
    }
    auto *degree = lookup("DBLookupDegree", "W_Degree", DM_WORKERS->WDegree, "Num", "Name");
    // lookup() creates its control in the fields' box, while this one stands in the row of check
    // boxes. It does not pass through grid.add either, so its least width is set by hand.
    degree->setParent(checks);
    FieldGrid::keepLeastWidth(degree);
    checksLayout->addSpacing(12);
    checksLayout->addWidget(new QLabel(text("الدرجة الوظيفية"), checks));
    checksLayout->addWidget(degree, 1);
    checksLayout->addStretch();
    grid.addWide(checks);
    // The header's captions stay on one line beside their boxes: the window is as wide as they
    // need, the date box's whole date included, and the pages below keep their height.
    for (auto *label : fieldsBox->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        label->setWordWrap(false);

    // The picture, beside the fields.
    auto *pictureBox = new QWidget(header);
    auto *pictureLayout = new QVBoxLayout(pictureBox);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    image1 = new QLabel(pictureBox);
    image1->setObjectName(QStringLiteral("image1"));
    image1->setFixedSize(120, 130);
    image1->setFrameShape(QFrame::Box);
    image1->setAlignment(Qt::AlignCenter);
    // The picture is stretched to the label's 120 by 130 whatever its own proportions.
    image1->setScaledContents(true);
    pictureLayout->addWidget(image1);
    auto *load = addButton("BLoadPicture", "تحميل الصورة", nullptr, pictureBox);
    auto *clear = addButton("BClearPicture", "مسح الصورة", nullptr, pictureBox);
    pictureLayout->addWidget(load);
    pictureLayout->addWidget(clear);
    pictureLayout->addStretch();
    outer->addWidget(pictureBox);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("*.bmp *.gif *.jpg *.jpeg"));
        // An empty name means the dialog was cancelled. Capturing `chosen` by reference holds
        // because the lambda runs before the name goes out of scope.
        if (!chosen.isEmpty())
            Platform::runReportingErrors([this, &chosen] { loadPicture(chosen); });
    });
    connect(clear, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { clearPicture(); }); });
    m_pictureButtons = {load, clear};

    // Amounts show two decimals, the working time hh:mm and its hours 00.00.
    connect(&employees(), &Platform::Dataset::stateChanged, this, [this] {
        // The window is built before showWindow opens the tables, so the formats wait for a state
        // change that finds the dataset active. Setting them again later does no harm.
        if (!employees().isActive())
            return;
        for (const char *field : {"w_salary", "W_RATBDY"})
            employees().field(name(field)).setDisplayFormat(name(AmountFormat));
        employees().field(name("W_HRDAY")).setDisplayFormat(QStringLiteral("hh:mm"));
        employees().field(name("W_HRDAY2")).setDisplayFormat(QStringLiteral("00.00"));
    });
    return header;
}

// Controls on the pages are named after their fields, unlike those of the header, which have names
// of their own. The lambdas bind and register them as in buildHeader.
void TWWORKERS::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](const char *objectName, const char *caption) {
        auto *widget = new QWidget(PageControl1);
        widget->setObjectName(name(objectName));
        PageControl1->addTab(widget, text(caption));
        return widget;
    };
    auto number = [this](QWidget *parent, const char *field, bool decimal) {
        Platform::DataEdit *control = edit(parent, field, field);
        Core::setNumberInput(control,
                             decimal ? Core::NumberInput::Decimal : Core::NumberInput::Whole);
        return control;
    };
    auto date = [this](QWidget *parent, const char *field) {
        auto *control = new Platform::DataDatePicker(parent);
        control->setObjectName(name(field));
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };
    // Unlike the header's choice lists, no item values are set here, so the field works with the
    // Arabic caption itself. applyFamilyRules, sexLeft and maritalStatusLeft compare the fields
    // with these very words; a caption changed here must be changed there too, and in the records
    // already stored.
    auto list = [this](QWidget *parent, const char *field,
                       std::initializer_list<const char *> items) {
        auto *control = new Platform::DataComboBox(parent);
        control->setObjectName(name(field));
        QStringList captions;
        for (const char *item : items)
            captions.append(text(item));
        control->setItems(captions);
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };
    auto check = [this](QWidget *parent, const char *field, const char *caption) {
        auto *control = new Platform::DataCheckBox(text(caption), parent);
        control->setObjectName(name(field));
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };
    // The key and shown columns are fixed as Num and Name, so it suits only lists with those
    // columns. The header's lookup takes them as arguments.
    auto lookup = [this](QWidget *parent, const char *field, Platform::Dataset &source) {
        auto *control = new Platform::DataLookupComboBox(parent);
        control->setObjectName(name(field));
        control->setLookup(&source, name("Num"), name("Name"));
        control->setDataField(&employees(), name(field));
        m_controls.insert(name(field).toLower(), control);
        return control;
    };

    TabPersonal = page("TabPersonal", "بيانات شخصية");
    {
        FieldGrid grid(TabPersonal, 4);
        grid.add("رقم الهوية", number(TabPersonal, "W_IDNO", false));
        grid.add("العنوان", edit(TabPersonal, "W_ADDRS", "W_ADDRS"));
        grid.add("تاريخ الميلاد", date(TabPersonal, "W_BRDT"));
        grid.add("مكان الميلاد", edit(TabPersonal, "W_BRPL", "W_BRPL"));
        // Filled by birthDateLeft from the birth date, so it is not typed.
        Platform::DataEdit *age = edit(TabPersonal, "w_age", "w_age");
        age->setReadOnly(true);
        grid.add("العمر", age);
        grid.add("الهاتف", number(TabPersonal, "W_TEL", false));
        grid.add("الجوال", edit(TabPersonal, "w_jawal", "w_jawal"));
        Platform::DataEdit *mail = edit(TabPersonal, "w_email", "w_email");
        mail->setLatinInput(true);
        grid.add("البريد الإلكتروني", mail);
        grid.add("الحالة الاجتماعية",
                 list(TabPersonal, "W_SOC", {"أعزب", "متزوج/ة", "مطلق/ة", "أرمل/ة"}));
        grid.add("الجنس", list(TabPersonal, "W_SEX", {"ذكر", "أنثى"}));
        grid.add("الديانة", list(TabPersonal, "w_relegin", {"مسلم", "مسيحي", "يهودي", "غير ذلك"}));
        grid.add("عدد الزوجات", number(TabPersonal, "w_wifes", false));
        grid.add("عدد الأولاد", number(TabPersonal, "W_CHLD", false));
        grid.add("أولاد في الجامعة", number(TabPersonal, "w_univ_kids", false));
        grid.add("أقارب من الدرجة الأولى أو الثانية", number(TabPersonal, "w_relatives", false));
        grid.add("إعفاء المعالجة الطبية", number(TabPersonal, "w_medical_pay", false));
        // A check box carries its own caption; the empty label keeps it in the control column, in
        // line with the other pairs.
        grid.add("", check(TabPersonal, "w_rent_house", "مكان السكن مستأجر"));
        grid.add("الإيجار السنوي", number(TabPersonal, "w_rent_pay", false));
        grid.add("", check(TabPersonal, "w_buy_house", "شراء أو بناء مسكن"));
        grid.add("إعفاء شراء أو بناء مسكن", number(TabPersonal, "w_house_pay", false));
        grid.add("تاريخ الشراء", date(TabPersonal, "w_pay_date"));
        grid.add("عدد الأشهر المطبقة", number(TabPersonal, "w_pay_months", false));
        auto *note = new QLabel(text("مبالغ الإعفاءات بعملة ضريبة الدخل"), TabPersonal);
        note->setStyleSheet(QStringLiteral("color: #a00000;"));
        grid.addWide(note);
        grid.finish();
    }

    QWidget *qualifications = page("TabQualifications", "المؤهلات العلمية");
    {
        FieldGrid grid(qualifications, 2);
        grid.add("المؤهل العلمي", edit(qualifications, "w_scdgree", "w_scdgree"));
        grid.add("تاريخ الحصول عليه", date(qualifications, "w_wscddate"));
        grid.add("الشهادة", lookup(qualifications, "W_Certif", DM_WORKERS->WCertif));
        grid.add("التخصص", lookup(qualifications, "W_Special", DM_WORKERS->WSpecial));
        grid.add("سنوات الخبرة", number(qualifications, "w_expyears", false));
        grid.add("تاريخ نهاية الخدمة", date(qualifications, "w_endworddate"));
        grid.add("سبب نهاية الخدمة", edit(qualifications, "w_endreson", "w_endreson"), 2);
        grid.finish();
    }

    QWidget *salary = page("TabSalary", "تعديلات الراتب والبدلات");
    {
        FieldGrid grid(salary, 2);
        grid.add("التأمين الصحي", number(salary, "w_healthpay", true));
        grid.add("التأمين الصحي بالعملة الأجنبية", number(salary, "w_healthpay2", true));
        grid.add("العقد / الإقامة من", date(salary, "w_wobgn"));
        grid.add("إلى", date(salary, "w_wountill"));
        grid.add("نسبة الادخار %", number(salary, "w_edikhar", false));
        grid.finish();
    }

    QWidget *leave = page("TabLeave", "الإجازات و دوام سابق");
    {
        // The two lists take the page's whole height, the earlier attendance stands beside them:
        // each list keeps its least rows in sight, the page's margins kept narrow for them.
        auto *grids = new QHBoxLayout(leave);
        grids->setContentsMargins(4, 2, 4, 2);
        GridBalances = new Platform::DataGrid(leave);
        GridBalances->setKeepsColumnsWholeUpToScreen(true);
        GridBalances->setObjectName(QStringLiteral("GridBalances"));
        GridBalances->setDataset(&DM_WORKERS->Tworker_holday);
        GridBalances->setColumns({name("holtype"), name("wt_count"), name("wt_rem"),
                                  name("baqee")});
        GridBalances->setColumnTitle(name("holtype"), text("نوع الإجازة"));
        GridBalances->setColumnTitle(name("wt_count"), text("المسموح"));
        GridBalances->setColumnTitle(name("wt_rem"), text("المستخدم"));
        GridBalances->setColumnTitle(name("baqee"), text("الباقي"));
        // That leaves wt_count, the days allowed, as the one column of the balances that can be
        // typed in.
        for (const char *column : {"holtype", "wt_rem", "baqee"})
            GridBalances->setColumnReadOnly(name(column));
        GridBalances->setColumnWidth(name("holtype"), 180);
        GridBalances->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        // Esc closes the file from the balances too, as from every other control; a cell being
        // typed drops what was typed there first.
        Platform::giveWindowKeys(*GridBalances);
        grids->addWidget(GridBalances, 1);
        GridLeaves = new Platform::DataGrid(leave);
        GridLeaves->setObjectName(QStringLiteral("GridLeaves"));
        GridLeaves->setKeepsColumnsWholeUpToScreen(true);
        GridLeaves->setDataset(&DM_WORKERS->QWHolDetails);
        GridLeaves->setColumns({name("WH_BGDT"), name("WH_UPDT"), name("WH_DAYS"),
                                name("WH_NOTE")});
        GridLeaves->setColumnTitle(name("WH_BGDT"), text("من تاريخ"));
        GridLeaves->setColumnTitle(name("WH_UPDT"), text("إلى تاريخ"));
        GridLeaves->setColumnTitle(name("WH_DAYS"), text("عدد الأيام"));
        GridLeaves->setColumnTitle(name("WH_NOTE"), text("ملاحظات"));
        GridLeaves->setReadOnly(true);
        GridLeaves->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        grids->addWidget(GridLeaves, 1);
        auto *earlier = new QWidget(leave);
        FieldGrid grid(earlier, 1);
        grid.add("أيام دوام سابق", number(earlier, "W_LDAWM", false));
        grid.add("تاريخ دوام سابق", date(earlier, "W_LDATE"));
        grid.finish();
        grids->addWidget(earlier);
        // The balance row decides which leave records are listed beside it, so a move in the first
        // list reads the second again.
        connect(&DM_WORKERS->Tworker_holday, &Platform::Dataset::currentRowChanged, this,
                [this] { Platform::runReportingErrors([this] { refreshLeaveRecords(); }); });
    }

    QWidget *periods = page("TabPeriods", "إيقاف و تعيين");
    {
        auto *periodsLayout = new QVBoxLayout(periods);
        GridPeriods = new Platform::DataGrid(periods);
        GridPeriods->setObjectName(QStringLiteral("GridPeriods"));
        GridPeriods->setDataset(&DM_WORKERS->Twstop);
        GridPeriods->setColumns({name("ws_rehiredt"), name("ws_sotpdt")});
        GridPeriods->setColumnTitle(name("ws_rehiredt"), text("تاريخ التعيين"));
        GridPeriods->setColumnTitle(name("ws_sotpdt"), text("تاريخ الأيقاف"));
        GridPeriods->setColumnWidth(name("ws_rehiredt"), 160);
        GridPeriods->setColumnWidth(name("ws_sotpdt"), 160);
        GridPeriods->setReadOnly(true);
        periodsLayout->addWidget(GridPeriods, 1);
        auto *remove = addButton("BDelPeriod", "حذف", nullptr, periods);
        auto *row = new QHBoxLayout;
        row->addWidget(remove);
        row->addStretch();
        periodsLayout->addLayout(row);
        connect(remove, &QPushButton::clicked, this,
                [this] { Platform::runReportingErrors([this] { deletePeriod(); }); });
    }

    TabOther = page("TabOther", "أخرى");
    {
        FieldGrid grid(TabOther, 2);
        grid.add("معامل احتساب الإضافي", number(TabOther, "W_OvTimeCalc", true));
        grid.add("خصم ثابت شهري", number(TabOther, "W_KhasmTabt", true));
        grid.add("حساب القروض", number(TabOther, "W_SOLAC", false));
        grid.add("القسط الشهري", number(TabOther, "W_SOLKST", true));
        grid.add("القسط الشهري بالعملة الأجنبية", number(TabOther, "W_SOLKST2", true));
        // An empty cell. Five fields stand before it in a grid of two pairs, so it fills the sixth
        // place and each allowance below starts a row, with its amount and its kind side by side.
        grid.add("", new QWidget(TabOther));
        const struct { const char *amount; const char *kind; const char *caption; } allowances[] = {
            {"w_bad_house", "w_bad_house_type", "بدل السكن"},
            {"w_bad_food", "w_bad_food_type", "بدل الطعام"},
            {"w_bad_trans", "w_bad_trans_type", "بدل المواصلات"},
            {"w_bad_others", "w_bad_others_type", "بدلات أخرى"},
        };
        for (const auto &allowance : allowances) {
            grid.add(allowance.caption, number(TabOther, allowance.amount, true));
            auto *kind = new Platform::DataComboBox(TabOther);
            kind->setObjectName(name(allowance.kind));
            kind->setItems({text("شهري"), text("يومي")});
            // Stored as numbers, 1 for monthly and 2 for daily, in the order of the captions
            // above.
            kind->setItemValues({1, 2});
            kind->setDataField(&employees(), name(allowance.kind));
            m_controls.insert(name(allowance.kind).toLower(), kind);
            grid.add("نوع البدل", kind);
        }
        grid.finish();
    }
}

// Ties the buttons and the employee dataset to the methods below. findButton's result is used at
// once, so the names must match those given to addButton in the constructor.
void TWWORKERS::connectButtons()
{
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("Bnew", [this] { BnewClick(); });
    on("Bedit", [this] { BeditClick(); });
    on("Bsave", [this] { BsaveClick(); });
    on("Bcancel", [this] { BcancelClick(); });
    on("BDel", [this] { BDelClick(); });
    on("Bfind", [this] { BfindClick(); });
    on("Bprint", [this] { BprintClick(); });
    Core::ConnectNavigationButtons(*this, employees());
    // Goes through close(), so the button meets the same checks in closeEvent as the window's own
    // close control.
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    // Moving to another employee refreshes the window through this one signal, whichever button or
    // search caused the move.
    connect(&employees(), &Platform::Dataset::currentRowChanged, this,
            [this] { Platform::runReportingErrors([this] { employeeShown(); }); });
    // A ticked box or a changed status opens or closes the fields that depend on it at once.
    connect(&employees(), &Platform::Dataset::rowChanged, this, [this] {
        // While a record is only being looked at, employeeShown has already applied the rules.
        // Both rules change controls and write no field themselves, so they do not start another
        // round of rowChanged.
        if (!employees().isActive() || !employees().isEditing())
            return;
        Platform::runReportingErrors([this] {
            applyFamilyRules();
            applyHousingRules();
        });
    });
}

void TWWORKERS::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // The tables are opened and the shared pointer set on the first show alone; showing the window
    // again must not move the person back to the first page.
    if (m_shown)
        return;
    m_shown = true;
    WWORKERS = this;
    Platform::runReportingErrors([this] { showWindow(); });
}

void TWWORKERS::showWindow()
{
    // The window is built 1180 wide, more than a screen of 800 can hold, so there it is maximised.
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    DM_WORKERS->EmployeeWindowOpen = true;
    // The lists come before the employee table, so that the lookups have their entries when the
    // first employee appears.
    Core::OpenTablesByName(*DM_WORKERS, lookupTables());
    Core::OpenTablesByName(*DM_WORKERS, windowTables());
    employees().setIndexFieldNames(QStringLiteral("W_NUM ASC"));
    PageControl1->setCurrentWidget(TabPersonal);
    Core::FormButtonAction(employees(), *this, QStringLiteral("Show"));
    // PickedWorkerNo is shared with the employee search and outlives it, so the window opens on
    // the employee picked last, also when another window did the picking. Zero means none was
    // picked and the current row stays.
    if (DM_WORKERS->PickedWorkerNo > 0)
        employees().locate(name("W_NUM"), DM_WORKERS->PickedWorkerNo);
    // Called outright because, with no number picked, locate is not called and may not be counted
    // on to signal a change of row.
    employeeShown();
    if (QAbstractButton *close = findButton(name("BClose")))
        close->setFocus();
}

// Safe to call with the table closed, when it does nothing. BnewClick, BeditClick and BcancelClick
// call it after setting the window's general mode, so that the rules for dependent fields are
// applied on top of that mode.
void TWWORKERS::employeeShown()
{
    if (!employees().isActive())
        return;
    applyFamilyRules();
    applyHousingRules();
    refreshLeaveRecords();
    showPicture();
}

void TWWORKERS::setFieldEditable(const char *field, bool editable)
{
    // DataControl is a second base of the bound controls, which a dynamic_cast from QWidget can
    // reach. A field without a control is passed over silently, so a misspelt name shows no error.
    if (auto *control = dynamic_cast<Platform::DataControl *>(controlOf(name(field))))
        control->setReadOnly(!editable);
    // Taking away the focus policy makes Tab and the mouse skip a closed field instead of stopping
    // in a box that refuses typing.
    if (QWidget *widget = controlOf(name(field)))
        widget->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

// Wives, children and children at university are not typed for a single employee, nor wives
// for a woman.
void TWWORKERS::applyFamilyRules()
{
    const QString status = employees().field(name("W_SOC")).asString();
    const bool single = status == text("أعزب");
    const bool woman = employees().field(name("W_SEX")).asString().trimmed() == text("أنثى");
    // A married woman has only the wives' box closed; a single employee of either sex has all
    // three closed.
    setFieldEditable("w_wifes", !single && !woman);
    setFieldEditable("W_CHLD", !single);
    setFieldEditable("w_univ_kids", !single);
}

// The rent and the house exemption are typed only with their boxes ticked.
void TWWORKERS::applyHousingRules()
{
    const bool rent = employees().field(name("w_rent_house")).asBool();
    const bool house = employees().field(name("w_buy_house")).asBool();
    setFieldEditable("w_rent_pay", rent);
    for (const char *field : {"w_house_pay", "w_pay_months", "w_pay_date"})
        setFieldEditable(field, house);
}

// The leave records of the employee and the leave type chosen in the balances.
void TWWORKERS::refreshLeaveRecords()
{
    Platform::Dataset &records = DM_WORKERS->QWHolDetails;
    Platform::Dataset &balances = DM_WORKERS->Tworker_holday;
    const bool hasBalance = balances.isActive() && !balances.isEmpty();
    // The query is closed first and opened again so that the new parameters take effect.
    records.close();
    // With no balance row both parameters are 0, so the last employee's number and leave type do
    // not stay in the query.
    records.setParam(name("n"), hasBalance ? balances.field(name("wt_wnum")).value() : QVariant(0));
    records.setParam(name("t"), hasBalance ? balances.field(name("wt_num")).value() : QVariant(0));
    records.open();
}

void TWWORKERS::showPicture()
{
    // An employee being added has no stored picture yet. What can be shown is the file waiting in
    // m_pendingPicture, read straight from where the user chose it.
    if (employees().state() == Platform::DatasetState::Insert) {
        image1->clear();
        if (!m_pendingPicture.isEmpty())
            image1->setPixmap(
                QPixmap::fromImage(Platform::PictureFile::read(m_pendingPicture).image));
        return;
    }
    if (employees().isEmpty()) {
        image1->clear();
        return;
    }
    // Pictures are kept under W_SerNo and not under W_NUM, the number the user types.
    LoadImageFile(this, pictures(), Core::RecordPictures::Kind::Employee,
                  employees().field(name("W_SerNo")).asLongLong());
}

// Works in two ways. For a new employee the file is only checked and remembered, and BsaveClick
// stores it after the post. For one already saved it is stored at once, without waiting for Save.
void TWWORKERS::loadPicture(const QString &chosenFile)
{
    Platform::Dataset &workers = employees();
    if (workers.state() == Platform::DatasetState::Insert) {
        // Stored with the employee when he is saved.
        if (!Core::RecordPictures::extensionFor(chosenFile)) {
            Platform::messages().showMessage(text("لا يمكن تحميل هذه الصورة"));
            return;
        }
        const QString refusal = Platform::PictureFile::read(chosenFile).refusal;
        if (!refusal.isEmpty()) {
            Platform::messages().showMessage(refusal);
            return;
        }
        // Reached only after the extension and the content have passed, so a refused file leaves
        // an earlier choice in place. It is the path that is kept: the file must still be there
        // when the employee is saved.
        m_pendingPicture = chosenFile;
        showPicture();
        return;
    }
    if (workers.isEmpty())
        return;
    StoreImageFile(this, pictures(), Core::RecordPictures::Kind::Employee,
                   workers.field(name("W_SerNo")).asLongLong(), chosenFile);
}

void TWWORKERS::clearPicture()
{
    Platform::Dataset &workers = employees();
    // Dropped in each case, also when there is no stored picture, so that BsaveClick does not
    // store a picture the user has just cleared.
    m_pendingPicture.clear();
    if (workers.state() == Platform::DatasetState::Insert || workers.isEmpty()) {
        image1->clear();
        return;
    }
    // For a saved employee the files are deleted at once, without a question here and
    // independently of Save.
    DeleteImageFiles(this, pictures(), Core::RecordPictures::Kind::Employee,
                     workers.field(name("W_SerNo")).asLongLong());
}

void TWWORKERS::BnewClick()
{
    // A path left from an earlier employee would otherwise be stored with this one by BsaveClick.
    m_pendingPicture.clear();
    Core::FormButtonAction(employees(), *this, QStringLiteral("BNew"));
    // The new employee can be dropped until he is saved.
    findButton(name("Bcancel"))->setEnabled(true);
    image1->clear();
    employeeShown();
    // The number comes first because leaving it runs numberLeft, which checks it, may propose the
    // name and enables Save.
    DbEdit1->setFocus();
}

void TWWORKERS::BeditClick()
{
    if (employees().isEmpty())
        return;
    // Opens the controls without calling edit() on the dataset here; BsaveClick does so if the
    // record is still unchanged by then.
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    employeeShown();
    DBEdit2->setFocus();
}

bool TWWORKERS::focusField(const QString &field)
{
    QWidget *control = controlOf(field);
    if (!control)
        return false;
    // Climbs from the control until a parent is one of the pages. The box of W_LDAWM, for
    // instance, sits in a panel of the leave page: the panel gives -1, the page above it its
    // index. A header control meets no page, so the current one stays.
    for (QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        const int page = PageControl1->indexOf(parent);
        if (page >= 0) {
            PageControl1->setCurrentIndex(page);
            break;
        }
    }
    // After the page is turned, since a control on a hidden page cannot take the focus at once.
    control->setFocus();
    return true;
}

void TWWORKERS::BsaveClick()
{
    // The text of the box still being typed in must reach the record before the rules read it. If
    // it is not accepted, nothing is saved.
    if (!commitEdits())
        return;
    Platform::Dataset &workers = employees();
    // An empty table has nothing to save, unless its first employee is being added, which counts
    // as editing.
    if (workers.isEmpty() && !workers.isEditing())
        return;
    // Read before post(), which ends the Insert state that the picture step below asks about.
    const bool adding = workers.state() == Platform::DatasetState::Insert;
    if (!workers.isEditing())
        workers.edit();   // an unchanged employee still gets his service periods kept
    const Personnel::EmployeeRules rules(DM_WORKERS->connection());
    if (const auto refusal = rules.saveRefusal(workers)) {
        Platform::messages().showMessage(refusal->message);
        // Nothing was posted: the record stays in editing and the window goes back to edit mode so
        // the entry can be corrected. The focus goes to the refused field last, after the mode and
        // the dependent fields are set.
        Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
        // Only an employee not yet saved gets the number box opened again here.
        if (adding)
            DbEdit1->setReadOnly(false);
        employeeShown();
        focusField(refusal->field);
        return;
    }
    workers.post();
    // Waits for the post because the picture is stored under W_SerNo of the saved record. If the
    // post fails with an exception, these lines are skipped and the path is kept for the next
    // attempt.
    if (adding && !m_pendingPicture.isEmpty()) {
        StoreImageFile(this, pictures(), Core::RecordPictures::Kind::Employee,
                       workers.field(name("W_SerNo")).asLongLong(), m_pendingPicture);
        m_pendingPicture.clear();
    }
    Core::FormButtonAction(workers, *this, QStringLiteral("BSave"));
    employeeShown();
}

void TWWORKERS::BcancelClick()
{
    m_pendingPicture.clear();
    Core::FormButtonAction(employees(), *this, QStringLiteral("BCancel"));
    employeeShown();
}

void TWWORKERS::BDelClick()
{
    Platform::Dataset &workers = employees();
    // An employee still being added has no stored record to delete, so deleting him is the same as
    // cancelling.
    if (workers.state() == Platform::DatasetState::Insert) {
        BcancelClick();
        return;
    }
    if (workers.isEmpty())
        return;
    const qint64 number = workers.field(name("W_NUM")).asLongLong();
    // Asked before the question, so the user is not made to confirm a delete that the rules
    // refuse.
    const QString refusal = Personnel::EmployeeRules(DM_WORKERS->connection()).deleteRefusal(number);
    if (!refusal.isEmpty()) {
        Platform::messages().showMessage(refusal);
        Core::FormButtonAction(workers, *this, QStringLiteral("BDel"));
        return;
    }
    Platform::MessageService::Message question;
    question.text = text("هل تريد الحذف نهائياً ؟؟");
    question.title = text("تحذير");
    question.buttons = Platform::MessageService::Buttons::OkCancel;
    question.icon = Platform::MessageService::Icon::Stop;
    // Cancel is the default answer, so pressing Enter without reading does not delete.
    question.defaultAnswer = Platform::MessageService::Answer::Cancel;
    question.isQuestion = true;
    if (Platform::messages().ask(question) == Platform::MessageService::Answer::Ok) {
        // Read before the delete, after which the current row is another employee or none, and its
        // serial would lead to the wrong pictures.
        const qint64 serial = workers.field(name("W_SerNo")).asLongLong();
        workers.deleteRecord();
        // The files go once the delete is committed.
        DeleteImageFiles(this, pictures(), Core::RecordPictures::Kind::Employee, serial);
    }
    // Runs also when the user says no, as after a refusal above, so the buttons are set the same
    // way however the attempt ends.
    Core::FormButtonAction(workers, *this, QStringLiteral("BDel"));
    employeeShown();
}

void TWWORKERS::BfindClick()
{
    // When nothing is picked, PickedWorkerNo may still hold an earlier employee, so it is not used
    // then. After a pick, the move made by locate refreshes the window through currentRowChanged.
    if (!TWorkrSrchF::pick(0, this))
        return;
    employees().locate(name("W_NUM"), DM_WORKERS->PickedWorkerNo);
    Core::FormButtonAction(employees(), *this, QStringLiteral("Show2"));
}

Platform::Report TWWORKERS::cardReport()
{
    Platform::Report report = Platform::Report::fromTemplate(name("WorkerCard"));
    // The report is given the window's own dataset and not a copy, under the name "frworker", so
    // the table must stay open while the report is used.
    report.setDataset(name("frworker"), &employees());
    return report;
}

void TWWORKERS::BprintClick()
{
    const bool direct = isDirectPrint();
    // The preview window and the group's data module are global pointers that may be null; without
    // either, or without an employee, nothing is printed.
    if (!FrmPreview || !Dm1F || employees().isEmpty())
        return;
    Platform::Report report = cardReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
}

void TWWORKERS::deletePeriod()
{
    Platform::Dataset &periods = DM_WORKERS->Twstop;
    if (!periods.isActive() || periods.isEmpty())
        return;
    if (!Platform::messages().askYesNo(text("سيتم حذف السجل"), QString()))
        return;
    periods.deleteRecord();
}

// Checks the number of a new employee in turn: not empty, accepted by its box, not taken, not
// refused as a main account. The first failure tells the user, puts the focus back and returns
// false. Success enables Save and moves on to the name.
bool TWWORKERS::numberLeft(Qt::FocusReason reason)
{
    const QString typed = DbEdit1->text().trimmed();
    if (typed.isEmpty()) {
        Platform::messages().showMessage(text("يجب تسجيل الرقم"));
        DbEdit1->setFocus();
        return false;
    }
    if (!DbEdit1->commit()) {
        DbEdit1->setFocus();
        return false;
    }
    const Personnel::EmployeeRules rules(DM_WORKERS->connection());
    const qint64 number = Platform::typedWholeNumber(typed);
    if (rules.numberTaken(number)) {
        Platform::MessageService::Message taken;
        taken.text = text("تكرار .. الرقم مسجل");
        taken.title = text("تنبيه");
        taken.icon = Platform::MessageService::Icon::Stop;
        Platform::messages().ask(taken);
        DbEdit1->setFocus();
        return false;
    }
    if (const auto mainAccount = rules.mainAccountRefusal(number)) {
        Platform::messages().showMessage(*mainAccount);
        DbEdit1->setFocus();
        return false;
    }
    Platform::Field &workerName = employees().field(name("W_NAME"));
    // The account's name is only a proposal: it is taken when the name is blank and never replaces
    // one already typed.
    if (workerName.asString().trimmed().isEmpty())
        if (const auto account = rules.accountName(number))
            workerName.setValue(*account);
    // A notice, not a refusal: the entry goes on and Save is still enabled below.
    if (!rules.payrollSettings())
        Platform::messages().showMessage(text("يجب إدخال قيم ثوابت المجموعة في خيارات المجموعة"));
    findButton(name("Bsave"))->setEnabled(true);
    Platform::focusOnward(DBEdit2, reason);
    return true;
}

void TWWORKERS::salaryLeft()
{
    Platform::Dataset &workers = employees();
    // The result is optional. Without a proposal the daily wage stays as it was; with one it is
    // replaced, also if it had been typed by hand.
    const auto daily = Personnel::EmployeeRules::proposedDailyWage(
        workers.field(name("w_salary")).asFloat(), workers.field(name("w_wrkdays_mon")).asInt());
    if (daily)
        workers.field(name("W_RATBDY")).setValue(*daily);
}

bool TWWORKERS::dailyWageLeft()
{
    Platform::Dataset &workers = employees();
    // Tested for type 1, the monthly salary, alone. A daily wage of 120 against a salary of 100
    // brings the message, while the same amounts under type 2 pass. The amount itself is not
    // undone; the focus goes back to it.
    if (workers.field(name("W_RATBTP")).asInt() == 1
        && workers.field(name("W_RATBDY")).asFloat() > workers.field(name("w_salary")).asFloat()) {
        Platform::messages().showMessage(text("لا يجوز أن يكون الراتب اليومي أكبر من الراتب الشهري"));
        focusField(name("W_RATBDY"));
        return false;
    }
    return true;
}

void TWWORKERS::scheduleLeft()
{
    Platform::Dataset &workers = employees();
    // Both times are read again whichever of them was left, so the two results always belong to
    // the same pair.
    const auto schedule = Personnel::EmployeeRules::scheduleOf(
        workers.field(name("w_bg_hr")).asTime(), workers.field(name("w_up_hr")).asTime());
    if (!workers.isEditing())
        workers.edit();
    workers.field(name("W_HRDAY")).setValue(schedule.workTime);
    workers.field(name("W_HRDAY2")).setValue(schedule.hours);
}

void TWWORKERS::birthDateLeft()
{
    Platform::Dataset &workers = employees();
    const QDate born = workers.field(name("W_BRDT")).asDate();
    // The birth date counts from midnight, so a date of today passes during the day and tomorrow's
    // brings the message. The message does not stop the method: the date stays and the age is
    // still worked out.
    if (born.isValid() && !(QDateTime(born, QTime(0, 0)) < Platform::Clock::now()))
        Platform::messages().showMessage(text("هذا التاريخ غير مقبول"));
    workers.field(name("w_age")).setValue(
        Personnel::EmployeeRules::ageOn(born, Platform::Clock::today()));
}

void TWWORKERS::sexLeft()
{
    Platform::Dataset &workers = employees();
    // Set to 0 before applyFamilyRules closes the box, since afterwards the user could not correct
    // it.
    if (workers.field(name("W_SEX")).asString().trimmed() == text("أنثى"))
        workers.field(name("w_wifes")).setValue(0);
    applyFamilyRules();
}

void TWWORKERS::maritalStatusLeft()
{
    Platform::Dataset &workers = employees();
    const QString status = workers.field(name("W_SOC")).asString();
    // The counts are written before applyFamilyRules, at the end, closes their boxes for a single
    // employee.
    if (status == text("أعزب")) {
        workers.field(name("w_wifes")).setValue(0);
        workers.field(name("W_CHLD")).setValue(0);
    } else if (status == text("متزوج/ة") && workers.field(name("w_wifes")).asInt() == 0) {
        workers.field(name("w_wifes")).setValue(1);
    }
    applyFamilyRules();
}

bool TWWORKERS::exemptionLeft(const QString &field)
{
    // The rent exemption has its own ceiling; another field name passed in is measured against the
    // one for buying a house. The ceiling is read at each exit, so a change in WTAX2 counts at
    // once.
    const QVariant ceiling = DM_WORKERS->connection().scalar(
        field.compare(name("w_rent_pay"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("SELECT rent FROM WTAX2 LIMIT 1")
            : QStringLiteral("SELECT house_buy FROM WTAX2 LIMIT 1"));
    // Without a row in WTAX2 there is no ceiling and the amount passes. The ceiling itself is
    // allowed: with 2000 in the table, 2000 passes and 2001 is refused.
    if (!ceiling.isValid() || employees().field(field).asFloat() <= ceiling.toDouble())
        return true;
    Platform::messages().showMessage(text("مبلغ الإعفاء أكبر من مبلغ الإعفاء في قانون الضريبة"));
    focusField(field);
    return false;
}

bool TWWORKERS::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the fields' exits run here.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Remembers the status as the focus enters its box, for the comparison made when the focus
    // leaves it.
    if (widget && event->type() == QEvent::FocusIn && widget == controlOf(name("W_FLAG"))
        && employees().isActive())
        m_statusOnEntry = employees().field(name("W_FLAG")).asInt();
    // The filter sees events of the whole application, so those of other windows are let through
    // first, along with the time when no record is being edited.
    if (!widget || widget->window() != this || !isVisible() || event->type() != QEvent::FocusOut
        || !employees().isActive() || !employees().isEditing())
        return Platform::FormWindow::eventFilter(watched, event);
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    // Switching to another window or opening a drop-down also takes the focus, but the user has
    // not finished with the field, so no check runs.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return Platform::FormWindow::eventFilter(watched, event);
    auto *bound = dynamic_cast<Platform::DataControl *>(widget);
    // A read-only control cannot have been changed by the user, and other widgets have no field to
    // check.
    if (!bound || bound->isReadOnly())
        return Platform::FormWindow::eventFilter(watched, event);
    const QString field = bound->fieldName().toLower();
    Platform::runReportingErrors([&] {
        // The typed value goes into the record first, because the methods below read the fields
        // and not the boxes. If it is not accepted, none of them runs.
        if (!bound->commit())
            return;
        if (field == QLatin1String("w_num")) {
            // A saved employee's own number is already in the table, so checking it again would
            // report it as taken.
            if (employees().state() == Platform::DatasetState::Insert)
                numberLeft(reason);
        } else if (field == QLatin1String("w_name")) {
            findButton(name("Bsave"))->setEnabled(true);
        } else if (field == QLatin1String("w_salary")) {
            salaryLeft();
        } else if (field == QLatin1String("w_ratbdy")) {
            dailyWageLeft();
        } else if (field == QLatin1String("w_bg_hr") || field == QLatin1String("w_up_hr")) {
            scheduleLeft();
        } else if (field == QLatin1String("w_brdt")) {
            birthDateLeft();
        } else if (field == QLatin1String("w_sex")) {
            sexLeft();
        } else if (field == QLatin1String("w_soc")) {
            maritalStatusLeft();
        } else if (field == QLatin1String("w_rent_pay") || field == QLatin1String("w_house_pay")) {
            exemptionLeft(bound->fieldName());
        } else if (field == QLatin1String("w_flag")) {
            // A status changed is followed by the page of its other settings; one left as it
            // was keeps the page the person is on.
            if (employees().field(name("W_FLAG")).asInt() != m_statusOnEntry)
                PageControl1->setCurrentWidget(TabOther);
        }
    });
    // The event is passed on after the checks and never swallowed here, so the control still
    // learns that it has lost the focus.
    return Platform::FormWindow::eventFilter(watched, event);
}

void TWWORKERS::closeEvent(QCloseEvent *event)
{
    // Once a close has been accepted, another close event must not commit or close the tables a
    // second time.
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            // A value that is not accepted ends the lambda by Abort. runReportingErrors then
            // returns false, the event is ignored and the window stays open with its tables.
            if (!commitEdits())
                throw Platform::Abort();
            Core::CloseTablesByName(*DM_WORKERS, windowTables(), true);
        });
        if (!done) {
            event->ignore();
            return;
        }
        // Set only after the tables have closed, so a close that was refused goes through the
        // whole check again the next time.
        m_closing = true;
        m_pendingPicture.clear();
        DM_WORKERS->EmployeeWindowOpen = false;
    }
    if (WWORKERS == this)
        WWORKERS = nullptr;
    Platform::FormWindow::closeEvent(event);
}
