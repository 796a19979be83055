/*
 * Shows, calculates and edits one salary row at a time, for a month or a week, through the shared
 * dataset DM_WORKERS->TWRATB. A new row begins in adding mode, where the number and period boxes
 * are plain input; leaving the number leads to numberLeft, which starts the row and goes straight
 * on to calculate. From then on an amount left by the keyboard passes from eventFilter, by a
 * queued call, to amountLeft, which renews the totals, and saveChanges stores the row. rowShown
 * refreshes what is not bound to a field. The window's kind, month or week, must be set before the
 * first show, which builds the row filter from it.
 */
#include "twratbcalc.h"

#include "incometax.h"
#include "salarycalculation.h"
#include "salarycomponents.h"
#include "salaryrow.h"
#include "salaryrowlists.h"
#include "salaryslip.h"

#include "core/currencyrates.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "personnel/tdm_workers.h"
#include "personnel/tworkrsrchf.h"
#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/rounding.h"
#include "platform/typednumber.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The Arabic captions are UTF-8 bytes in the source, so they have to come through here; read as
// Latin-1, each byte would turn into a character of its own.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// For field, table and object names, which are plain ASCII. An Arabic caption passed here would
// come out garbled.
QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The first show opens these together and closeEvent closes them together, so a table added here
// follows both. TCurType and TFacmast are opened separately in showEvent and are left out, so
// closing the window does not close them through this list.
const QStringList &windowTables()
{
    static const QStringList tables{name("TWORKER"), name("TCurPrices"), name("TWRATB"),
                                    name("TWTAX"),   name("TWTAX2"),     name("Tratbconst"),
                                    name("WQard")};
    return tables;
}

// One line of an amounts panel. The field named is the local amount; the field of the second
// currency is made by adding "2" to it, as WR_BASAM gives WR_BASAM2, so a field listed here needs
// such a twin in the row.
struct AmountLine
{
    const char *field;
    const char *caption;
};

const AmountLine Additions[] = {
    {"WR_BASAM", "الراتب الأساسي"}, {"WR_OVTAM", "الإضافي"},     {"WR_BADAM", "البدلات"},
    {"WR_MAKAM", "المكافآت"},       {"wr_others", "بدلات أخرى"}, {"WR_LATAM", "مستحقات سابقة"},
};
const AmountLine Deductions[] = {
    {"WR_ABSAM", "الغياب"},          {"WR_UnPHolAm", "إجازات بدون راتب"},
    {"WR_JAZAM", "الخصومات"},        {"WR_GARAM", "قسط القرض"},
    {"WR_SALAM", "السلف"},           {"wr_healthpay", "التأمين الصحي"},
    {"WR_TAXAM", "ضريبة الدخل"},
};
// These are results, shown in labels. They stay out of m_amountFields, so neither the focus
// handling nor the read-only rules touch them.
const AmountLine Totals[] = {
    {"WR_ADDTOT", "مجموع الإضافات"}, {"WR_MINTOT", "مجموع الخصومات"},
    {"WR_PAYAM", "المبلغ للدفع بالشيكل"}, {"WR_TASAM", "المبلغ للتسوية"},
};

// The caption of the net pay in local currency: "المبلغ للدفع بالشيكل" for a currency named by
// one word, the currency's name as it is after "المبلغ للدفع" for a longer name.
QString localPayCaption(const QString &currency)
{
    const QString article = text("ال");
    if (currency.contains(QLatin1Char(' ')) || currency.isEmpty())
        return text("المبلغ للدفع ") + currency;
    // The article is added where the name lacks it, so شيكل and الشيكل both end as بالشيكل.
    return text("المبلغ للدفع ب") + (currency.startsWith(article) ? currency : article + currency);
}

// "paid in" a currency, as the net pay's second caption reads: "بالدولار" for a currency named by
// one word, a longer name as it is.
QString inCurrency(const QString &currency)
{
    const QString article = text("ال");
    // An empty name comes back empty, which keeps a lone preposition from showing as the caption.
    if (currency.contains(QLatin1Char(' ')) || currency.isEmpty())
        return currency;
    return text("ب") + (currency.startsWith(article) ? currency : article + currency);
}

// The name of the currency the second amounts of a local-currency row are in: the income tax's.
QString secondCurrencyOfLocalRows()
{
    const int code =
        DM_WORKERS->connection().scalar(name("SELECT cur_code FROM WTAX2 LIMIT 1")).toInt();
    // A code of 0 or 1 falls back to the company's own currency; 1 is also the code that rowShown
    // and applyReadOnlyRules take as local.
    return code > 1 ? Core::CurrencyName(code) : Core::LocalCurrencyName();
}

} // namespace

// Builds the controls and connects them to the row's fields. The tables are left to the first
// showEvent, so between construction and show a caller can still set the Tag on DBEdit41 and the
// WorkerNo, Year and Month properties that are read there.
Twratbcalc::Twratbcalc(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_lists(std::make_unique<Payroll::SalaryRowLists>(*DM_WORKERS))
{
    setObjectName(name("wratbcalc"));
    setWindowTitle(text("       إحتساب الرواتب الشهرية"));
    Platform::Dataset &row = rows();
    auto *layout = new QVBoxLayout(this);

    // The period and the employee.
    auto *head = new QGroupBox(this);
    auto *headGrid = new QGridLayout(head);
    DBEdit41 = new QLineEdit(head);
    DBEdit41->setObjectName(name("DBEdit41"));
    DBEdit40 = new QLineEdit(head);
    DBEdit40->setObjectName(name("DBEdit40"));
    for (QLineEdit *box : {DBEdit41, DBEdit40})
        Core::setNumberInput(box, Core::NumberInput::Whole);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(head);
    wwDBDateTimePicker1->setObjectName(name("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDateValue(Platform::Clock::today());
    DBEdit1 = new QLineEdit(head);
    DBEdit1->setObjectName(name("DBEdit1"));
    DBEdit1->setToolTip(text("نقرتان أو Enter على رقم فارغ للبحث"));
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    WName = new QLabel(head);
    WName->setObjectName(name("WName"));
    WName->setMinimumWidth(220);
    auto *monthCaption = new QLabel(text("الشهر"), head);
    monthCaption->setObjectName(name("MonthCaption"));
    auto *weekCaption = new QLabel(text("من تاريخ "), head);
    weekCaption->setObjectName(name("WeekCaption"));
    headGrid->addWidget(new QLabel(text("رقم الموظف"), head), 0, 0);
    headGrid->addWidget(DBEdit1, 0, 1);
    headGrid->addWidget(WName, 0, 2, 1, 2);
    headGrid->addWidget(monthCaption, 0, 4);
    headGrid->addWidget(DBEdit41, 0, 5);
    headGrid->addWidget(new QLabel(text("السنة"), head), 0, 6);
    headGrid->addWidget(DBEdit40, 0, 7);
    headGrid->addWidget(weekCaption, 0, 8);
    headGrid->addWidget(wwDBDateTimePicker1, 0, 9);
    // A week's last day follows its first: seven days.
    wwDBDateTimePicker2 = new Platform::DataDatePicker(head);
    wwDBDateTimePicker2->setObjectName(name("wwDBDateTimePicker2"));
    wwDBDateTimePicker2->setReadOnly(true);
    wwDBDateTimePicker2->setFocusPolicy(Qt::NoFocus);
    auto *weekEndCaption = new QLabel(text("إلى تاريخ "), head);
    weekEndCaption->setObjectName(name("WeekEndCaption"));
    headGrid->addWidget(weekEndCaption, 0, 10);
    headGrid->addWidget(wwDBDateTimePicker2, 0, 11);
    // Today's date was set before this connection, so the direct call below fills the last day for
    // the first time. The second picker has to exist by now, because showWeekEnd writes to it.
    connect(wwDBDateTimePicker1, &QDateEdit::dateChanged, this, [this] { showWeekEnd(); });
    showWeekEnd();
    layout->addWidget(head);

    // What the row was calculated from.
    auto *facts = new QGroupBox(this);
    auto *factsGrid = new QGridLayout(facts);
    // WR_DAYS is the one value here that can be typed. Its box goes into m_dayFields, which makes
    // amountLeft recalculate the basic amount when it is left, and calculate puts the keyboard on
    // it.
    const struct { const char *field; const char *caption; bool editable; } shown[] = {
        {"WR_DAYS", "أيام الراتب", true},           {"WR_HPDAYS", "إجازات مدفوعة", false},
        {"wr_holdaycount", "إجازات بدون راتب", false}, {"WR_HWDAYS", "أيام إضافي كامل", false},
        {"WR_OVTHR", "ساعات الإضافي", false},       {"WR_ABSHR", "ساعات الغياب", false},
        {"ratb_type", "نوع الراتب", false},          {"WR_RATBDAY", "الأجر اليومي", false},
        {"wr_curancy", "عملة الراتب", false},        {"wr_CurPrice", "سعر العملة", false},
        {"EmpAcBal", "رصيد حساب الموظف", false},    {"WR_RCRD1", "قيد الاستحقاق", false},
        {"WR_RCRD2", "قيد التسديد", false},
    };
    // Each value in a box of its own beside its caption, five to a line.
    int at = 0;
    const auto place = [facts, factsGrid, &at](const char *caption, QWidget *control) {
        factsGrid->addWidget(new QLabel(text(caption), facts), at / 5, (at % 5) * 2);
        factsGrid->addWidget(control, at / 5, (at % 5) * 2 + 1);
        ++at;
    };
    const auto valueBox = [](QLabel *label) {
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(80);
        return label;
    };
    for (const auto &item : shown) {
        QWidget *control = nullptr;
        if (item.editable) {
            auto *edit = new Platform::DataEdit(facts);
            edit->setDataField(&row, name(item.field));
            Core::setNumberInput(edit, Core::NumberInput::Whole);
            m_dayFields.append(edit);
            control = edit;
        } else {
            auto *label = new Platform::DataLabel(facts);
            label->setDataField(&row, name(item.field));
            control = valueBox(label);
        }
        control->setObjectName(name(item.field) == name("WR_DAYS") ? name("DBEdit4")
                                                                   : name(item.field));
        place(item.caption, control);
        if (name(item.field) == name("WR_RATBDAY")) {
            // The employee's working hours a day, from his file.
            m_hoursPerDay = valueBox(new QLabel(facts));
            m_hoursPerDay->setObjectName(name("W_HRDAY"));
            place("ساعات العمل اليومية", m_hoursPerDay);
        }
    }
    Edit1 = new QLineEdit(facts);
    Edit1->setObjectName(name("Edit1"));
    // No field stands behind this box: the loan balance is worked out for the employee and written
    // by rowShown and calculate.
    Edit1->setEnabled(false);
    place("رصيد القرض", Edit1);
    // The tax flag is read only; it reads red for a taxed employee.
    auto *taxFlag = new Platform::DataCheckBox(text("خاضع للضريبة"), facts);
    taxFlag->setObjectName(name("WR_IncTax"));
    taxFlag->setDataField(&row, name("WR_IncTax"));
    taxFlag->setReadOnly(true);
    factsGrid->addWidget(taxFlag, at / 5, (at % 5) * 2, 1, 2);
    layout->addWidget(facts);

    // The amounts, in local currency and in the second currency.
    auto *money = new QHBoxLayout;
    // The second currency's captions follow the row (rowShown); they start with the longest
    // ones, so that the panels keep room for them.
    const QString secondCurrency = text("دولار أمريكي");
    // Makes a panel of typed amounts, with the local field in column 1 and its twin in column 2.
    // Each box is entered in m_amountFields with its field name; by that map eventFilter
    // recognises an amount, amountLeft finds its field and applyReadOnlyRules decides whether it
    // can be typed. The two tax boxes are also kept by themselves, because a typed tax is handled
    // differently from other amounts.
    auto amountBox = [this, &row, &secondCurrency](const char *title, const auto &lines) {
        auto *box = new QGroupBox(text(title), this);
        auto *grid = new QGridLayout(box);
        auto *localCaption = new QLabel(text("شيكل"), box);
        localCaption->setObjectName(name("LocalCaption"));
        grid->addWidget(localCaption, 0, 1, Qt::AlignCenter);
        auto *second = new QLabel(secondCurrency, box);
        second->setObjectName(name("SecondCaption"));
        grid->addWidget(second, 0, 2, Qt::AlignCenter);
        int line = 1;
        for (const AmountLine &amount : lines) {
            grid->addWidget(new QLabel(text(amount.caption), box), line, 0);
            const QString local = name(amount.field);
            for (int column = 1; column <= 2; ++column) {
                const QString field = column == 1 ? local : local + QLatin1Char('2');
                auto *edit = new Platform::DataEdit(box);
                edit->setObjectName(field);
                edit->setDataField(&row, field);
                Core::setNumberInput(edit, Core::NumberInput::SignedDecimal);
                grid->addWidget(edit, line, column);
                m_amountFields.insert(edit, field);
                if (local == name("WR_TAXAM"))
                    (column == 1 ? m_taxLocal : m_taxSecond) = edit;
            }
            ++line;
        }
        return box;
    };
    money->addWidget(amountBox("الإضافات", Additions));
    money->addWidget(amountBox("الخصومات", Deductions));
    auto *totals = new QGroupBox(text("المجاميع"), this);
    auto *totalsGrid = new QGridLayout(totals);
    auto *totalsLocal = new QLabel(text("شيكل"), totals);
    totalsLocal->setObjectName(name("LocalCaption"));
    totalsGrid->addWidget(totalsLocal, 0, 1, Qt::AlignCenter);
    auto *totalsSecond = new QLabel(secondCurrency, totals);
    totalsSecond->setObjectName(name("SecondCaption"));
    totalsGrid->addWidget(totalsSecond, 0, 2, Qt::AlignCenter);
    int line = 1;
    for (const AmountLine &amount : Totals) {
        auto *caption = new QLabel(text(amount.caption), totals);
        // This caption is named so that showEvent can find it and put the company's own currency
        // into it.
        if (name(amount.field) == name("WR_PAYAM"))
            caption->setObjectName(name("PayCaption"));
        totalsGrid->addWidget(caption, line, 0);
        for (int column = 1; column <= 2; ++column) {
            const QString field =
                column == 1 ? name(amount.field) : name(amount.field) + QLatin1Char('2');
            auto *label = new Platform::DataLabel(totals);
            label->setObjectName(field);
            label->setDataField(&row, field);
            label->setFrameShape(QFrame::StyledPanel);
            label->setMinimumWidth(90);
            totalsGrid->addWidget(label, line, column);
        }
        if (name(amount.field) == name("WR_PAYAM")) {
            // The net pay in the second currency has its own caption.
            m_payCaption2 = new QLabel(text("بالدولار أمريكي"), totals);
            m_payCaption2->setObjectName(name("PayCaption2"));
            totalsGrid->addWidget(m_payCaption2, line, 3);
        }
        ++line;
    }
    money->addWidget(totals);
    // The amounts on the first page; the lists the calculation used on the second.
    auto *pages = new QTabWidget(this);
    pages->setObjectName(name("PageControl1"));
    pages->setDocumentMode(true);   // no frame: the window stays within 800 pixels
    auto *amounts = new QWidget(pages);
    money->setContentsMargins(0, 4, 0, 0);
    amounts->setLayout(money);
    pages->addTab(amounts, text("الراتب"));
    auto *lists = new QWidget(pages);
    auto *listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 4, 0, 0);
    // The grids show datasets that belong to m_lists. Their content is chosen in rowShown, which
    // passes m_lists->show an employee and a period, so nothing is loaded here.
    const auto list = [this, lists, listsLayout](const char *gridName, const char *title,
                                                  Platform::Dataset &rows,
                                                  const QList<std::pair<const char *, const char *>>
                                                      &columns) {
        listsLayout->addWidget(new QLabel(text(title), lists));
        auto *grid = new Platform::DataGrid(lists);
        grid->setObjectName(name(gridName));
        grid->setReadOnly(true);
        grid->setDataset(&rows);
        QStringList fields;
        for (const auto &[field, caption] : columns)
            fields << name(field);
        grid->setColumns(fields);
        for (const auto &[field, caption] : columns)
            grid->setColumnTitle(name(field), text(caption));
        grid->setMinimumHeight(60);
        listsLayout->addWidget(grid, 1);
        return grid;
    };
    DBGrid1 = list("DBGrid1", "مجاميع الدوام", m_lists->Qworkdays_in_month,
                   {{"DaysCount", "أيام الدوام"}, {"OvtSum", "ساعات الإضافي"},
                    {"AbsSum", "ساعات الغياب"}, {"OvtAmSum", "مبلغ الإضافي"},
                    {"AbsAmSum", "مبلغ الغياب"}, {"BadlatAmSum", "البدلات"},
                    {"OvtAmSum2", "الإضافي ع.أ"}, {"AbsAmSum2", "الغياب ع.أ"},
                    {"Badlat2AmSum", "البدلات ع.أ"}});
    DBGrid1->setMaximumHeight(70);
    DBGrid2 = list("DBGrid2", "أيام الدوام غير الكاملة", m_lists->Qworker_alldays_in_month,
                   {{"WD_DATE", "التاريخ"}, {"WD_BGTMH", "الدخول"}, {"WD_UPTMH", "الخروج"},
                    {"WD_DWMHR", "ساعات الدوام"}, {"WD_ABSHR", "ساعات الغياب"},
                    {"WD_ABSAM", "مبلغ الغياب"}, {"WD_ABSAM2", "مبلغ الغياب ع.أ"}});
    DBGrid3 = list("DBGrid3", "أيام الإجازات المدفوعة", m_lists->QPHDays,
                   {{"wht_desc", "نوع الإجازة"}, {"WH_BGDT", "من تاريخ"}, {"WH_UPDT", "إلى تاريخ"},
                    {"WH_DAYS", "الأيام"}});
    pages->addTab(lists, text("الدوام والإجازات"));
    layout->addWidget(pages, 1);

    QList<QPushButton *> buttons;
    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد F6"},   {"BEdit", "تعديل F7"},   {"BSave", "حفظ F8"},
        {"BCancel", "تجاهل"},  {"BDel", "حذف Del"},     {"BRecalc", "إعادة الاحتساب"},
        {"BFirst", "الأول"},   {"BPrior", "السابق"},    {"BNext", "التالي"},
        {"BLast", "الأخير"},   {"BPrint", "طباعة F10"}, {"BClose", "خروج Esc"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons, 1100));
    // The handlers go through runReportingErrors because Qt does not support an exception leaving
    // a slot. The buttons are looked up by name, so they have to be added before this is used.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(name(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("BNew", [this] { BNewClick(); });
    on("BEdit", [this] { BEditClick(); });
    on("BSave", [this] { BSaveClick(); });
    on("BCancel", [this] { BCancelClick(); });
    on("BDel", [this] { BDelClick(); });
    on("BRecalc", [this] { calculate(); });
    on("BPrint", [this] { BPrintClick(); });
    Core::ConnectNavigationButtons(*this, row);
    connect(findButton(name("BClose")), &QAbstractButton::clicked, this, &QWidget::close);
    // Bound boxes follow the row by their fields; the period boxes, captions, loan and lists have
    // no such link and need this call on a move to another row.
    connect(&row, &Platform::Dataset::currentRowChanged, this, [this] { rowShown(); });

    // The filter is what tells the window that a typed box was left. A box missing from both
    // collections would still store its value, but the totals would not follow it.
    for (QWidget *control : m_amountFields.keys())
        control->installEventFilter(this);
    for (QWidget *control : std::as_const(m_dayFields))
        control->installEventFilter(this);
    DBEdit1->installEventFilter(this);
    // Enter on an empty number opens the employee search. The number picked is just put in the
    // box; the row starts when the keyboard leaves the box, through eventFilter.
    connect(DBEdit1, &QLineEdit::returnPressed, this, [this] {
        if (m_adding && DBEdit1->text().trimmed().isEmpty() && TWorkrSrchF::pick(2, this))
            DBEdit1->setText(QString::number(DM_WORKERS->PickedWorkerNo));
    });
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 640);
    Core::MyOnFormCreate(this);
    // TaxableAmount is kept in the shared module, so a figure left there earlier is cleared before
    // this window works with it.
    DM_WORKERS->TaxableAmount = 0;
}

// Defined here, where SalaryRowLists and SalarySlip are complete types, as a unique_ptr needs to
// delete what it holds.
Twratbcalc::~Twratbcalc() = default;

// The dataset is shared, so the filter, the current row and the edit state set through this
// reference are also what other users of TWRATB see. That is why closeEvent ends the edit and
// clears the filter.
Platform::Dataset &Twratbcalc::rows() const
{
    return DM_WORKERS->TWRATB;
}

// 0 means month rows and 1 means week rows, the same numbers that WR_CLASS holds in the table.
// Without the Tag property on DBEdit41 the window works with months.
int Twratbcalc::rowClass() const
{
    const QVariant tag = DBEdit41->property("Tag");
    return tag.isValid() ? tag.toInt() : 0;
}

void Twratbcalc::run(const char *action)
{
    Core::FormButtonAction(rows(), *this, name(action));
}

void Twratbcalc::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window that is hidden and shown again gets this event again. The filter, the opening row
    // and the adding mode must not be set up a second time over what the person is doing.
    if (m_shown)
        return;
    m_shown = true;
    const bool weekly = rowClass() == 1;
    const QList<QWidget *> weekControls{findChild<QLabel *>(name("WeekCaption")),
                                        findChild<QLabel *>(name("WeekEndCaption")),
                                        wwDBDateTimePicker1, wwDBDateTimePicker2};
    for (QWidget *week : weekControls)
        week->setVisible(weekly);
    findChild<QLabel *>(name("MonthCaption"))->setText(weekly ? text("الإسبوع") : text("الشهر"));
    Platform::runReportingErrors([this] {
        // The currency names the row's salary currency is read from (left open: other
        // windows read them too).
        if (!DM_WORKERS->TCurType.isActive())
            DM_WORKERS->TCurType.open();
        Core::OpenTablesByName(*DM_WORKERS, windowTables());
        // The local amounts are captioned by the company's own currency.
        const QString local = Core::LocalCurrencyName();
        for (QLabel *caption : findChildren<QLabel *>(name("LocalCaption")))
            caption->setText(local);
        findChild<QLabel *>(name("PayCaption"))->setText(localPayCaption(local));
        Payroll::showSalaryAmounts(rows());
        if (!DM_WORKERS->TFacmast.isActive())
            DM_WORKERS->TFacmast.open();
        // An empty constants table gives 0 working days instead of reading a field without a row.
        DM_WORKERS->MonthWorkDays =
            DM_WORKERS->Tratbconst.isEmpty()
                ? 0
                : DM_WORKERS->Tratbconst.field(name("dayofmonth")).asInt();
        // Month and week rows share one table, and this keeps the other kind out of the window. It
        // is set before a row is looked for below, so the search runs with the filter in place.
        rows().setFilter(name("WR_CLASS = ") + QString::number(rowClass()));
        run("Show");
        // A WorkerNo property on the window comes first. Without it, tag 2 means that the year,
        // month and employee to show were left in DM_WORKERS; any other tag leaves the position as
        // it is.
        if (!openFromProperties() && tag() == 2)
            rows().locate(name("WR_YEAR;WR_MON;WR_NUM"),
                          {DM_WORKERS->OpenRatbYear, DM_WORKERS->OpenRatbMonth,
                           DM_WORKERS->PickedWorkerNo});
        setAdding(false);
        rowShown();
    });
}

// Shows the row of the employee and period given as properties, or, if there is none, goes through
// the same steps as a person adding it: new, period, number, numberLeft. True says that the
// properties were used, not that a row was started, because the result of numberLeft is not passed
// on. False leaves the choice of row to the caller.
bool Twratbcalc::openFromProperties()
{
    const QVariant worker = property("WorkerNo");
    if (!worker.isValid())
        return false;
    const int year = property("Year").toInt();
    const int month = property("Month").toInt();
    if (rows().locate(name("WR_YEAR;WR_MON;WR_NUM"), {year, month, worker}))
        return true;
    BNewClick();
    DBEdit41->setText(QString::number(month));
    DBEdit40->setText(QString::number(year));
    DBEdit1->setText(worker.toString());
    numberLeft();
    return true;
}

void Twratbcalc::showWeekEnd()
{
    const QDate first = wwDBDateTimePicker1->dateValue();
    // Six days are added because the first day counts too: the 28th of a 30-day month gives the
    // 4th. An invalid first day leaves the last day empty.
    const QDate last = first.isValid() ? first.addDays(6) : QDate();
    wwDBDateTimePicker2->setDateValue(last);
    // A week being chosen shows the week number and the year its row will take.
    if (m_adding && rowClass() == 1) {
        // Both numbers come from the last day, so a week begun at the very end of December takes
        // the new year. QDate::weekNumber counts weeks the ISO way, beginning on Monday.
        DBEdit41->setText(last.isValid() ? QString::number(last.weekNumber()) : QString());
        DBEdit40->setText(last.isValid() ? QString::number(last.year()) : QString());
    }
}

void Twratbcalc::rowShown()
{
    Platform::Dataset &row = rows();
    const bool has = row.isActive() && !row.isEmpty();
    // While a row is being added these boxes hold what the person types, and the dataset's current
    // row must not overwrite them.
    if (!m_adding) {
        DBEdit1->setText(has ? row.field(name("WR_NUM")).asString() : QString());
        DBEdit41->setText(has ? row.field(name("WR_MON")).asString() : QString());
        DBEdit40->setText(has ? row.field(name("WR_YEAR")).asString() : QString());
        // A row without a valid first day leaves the picker as it was. Setting the same date again
        // sends no dateChanged, so showWeekEnd is called directly as well.
        if (has && rowClass() == 1 && row.field(name("WR_BgDate")).asDate().isValid())
            wwDBDateTimePicker1->setDateValue(row.field(name("WR_BgDate")).asDate());
        showWeekEnd();
    }
    WName->setText(has ? row.field(name("Wr_NAME")).asString() : QString());
    // What the employee of the row on screen owes on his loan, whichever row was shown before.
    const qint64 employee = row.isActive() && (has || row.isEditing())
        ? row.field(name("WR_NUM")).asLongLong()
        : 0;
    if (employee > 0)
        Core::showAmount(Edit1, Payroll::loanBalance(*DM_WORKERS, employee),
                         DataModule1 ? DataModule1->shownLocalDecimals() : 2);
    else
        Edit1->clear();
    if (has && !m_adding) {
        const Payroll::SalaryPeriod period = Payroll::rowPeriod(*DM_WORKERS);
        m_lists->show(row.field(name("WR_NUM")).asLongLong(), period.from, period.to);
    } else {
        // Without a row, or while one is being added, the lists are pointed at employee 0 with no
        // dates, so that they do not stay on the employee shown before.
        m_lists->show(0, QDate(), QDate());
    }
    const bool taxed = has && row.field(name("WR_IncTax")).asBool();
    if (QWidget *flag = findChild<QWidget *>(name("WR_IncTax")))
        flag->setStyleSheet(taxed ? name("color: red") : name("color: black"));
    // The second currency's captions follow the row: a row paid in local currency reads the
    // currency its second amounts are in, the income tax's (the company's own when it has no
    // other), any other row its own currency.
    const bool local = !has || row.field(name("wr_curcode")).asInt() == 1;
    const QString currency = local ? secondCurrencyOfLocalRows()
                                   : row.field(name("wr_curancy")).asString();
    for (QLabel *caption : findChildren<QLabel *>(name("SecondCaption")))
        caption->setText(currency);
    m_payCaption2->setText(local ? inCurrency(currency) : text("بالـ") + currency);
    // The hours are looked up in the employee's file by his number, which leaves the row itself
    // alone. The text is cut to five characters: 08:30:00 would read 08:30, and 7.5 stays as it
    // is.
    const QVariant hours = has ? DM_WORKERS->TWORKER.lookup(name("W_NUM"),
                                                             {row.field(name("WR_NUM")).asLongLong()},
                                                             name("W_HRDAY"))
                               : QVariant();
    m_hoursPerDay->setText(hours.isValid() && !hours.isNull()
                               ? hours.toString().left(5)
                               : QString());
    // A number above 0 in WR_RCRD1 or WR_RCRD2 means that the salary has accounting entries.
    // Recalculating needs a row without them that is open for editing; printing needs a row that
    // is neither being edited nor added.
    const bool free = has && row.field(name("WR_RCRD1")).asLongLong() <= 0
        && row.field(name("WR_RCRD2")).asLongLong() <= 0;
    if (QAbstractButton *recalc = findButton(name("BRecalc")))
        recalc->setEnabled(free && row.isEditing());
    if (QAbstractButton *print = findButton(name("BPrint")))
        print->setEnabled(has && !row.isEditing() && !m_adding);
}

void Twratbcalc::setAdding(bool adding)
{
    // Set before anything else because showWeekEnd, called at the end, fills the week number and
    // year only while this is true.
    m_adding = adding;
    // The button engine's browse look disables the window's boxes; these three are the
    // window's own (no field behind them).
    for (QLineEdit *box : {DBEdit1, DBEdit41, DBEdit40}) {
        box->setReadOnly(!adding);
        box->setEnabled(true);
    }
    // The month and year are typed for month rows alone; for a week they are derived from the
    // first day, so the boxes stay disabled.
    DBEdit41->setEnabled(rowClass() == 0);
    DBEdit40->setEnabled(rowClass() == 0);
    // The week's first day is the window's own box too: typed while a row is being added.
    wwDBDateTimePicker1->setEnabled(adding);
    wwDBDateTimePicker1->setWindowReadOnly(!adding);
    if (adding)
        showWeekEnd();
}

// Decides which amounts can be typed, by the row's currency. With code 1 or no code, the local
// amounts are open and the twins locked. With another code, WR_BASAM2, wr_others2 and WR_TAXAM2
// are open, and of the local amounts wr_others, WR_TAXAM and WR_UnPHolAm; WR_BASAM, for example,
// is locked and follows its twin through amountLeft. It has to run again whenever the row's
// currency or the form's mode may have changed.
void Twratbcalc::applyReadOnlyRules()
{
    Platform::Dataset &row = rows();
    const bool second = !row.field(name("wr_curcode")).isNull()
        && row.field(name("wr_curcode")).asInt() != 1;
    const QStringList secondEditable{name("WR_BASAM2"), name("wr_others2"), name("WR_TAXAM2")};
    for (auto it = m_amountFields.cbegin(); it != m_amountFields.cend(); ++it) {
        const bool isTwin = it.value().endsWith(QLatin1Char('2'));
        const bool editable = second ? (isTwin ? secondEditable.contains(it.value())
                                               : it.value() == name("wr_others")
                                                     || it.value() == name("WR_TAXAM")
                                                     || it.value() == name("WR_UnPHolAm"))
                                     : !isTwin;
        // The cast holds because m_amountFields is filled with DataEdit boxes alone. The call
        // names DataControl so that the flag set here is the one eventFilter reads to skip locked
        // boxes.
        static_cast<Platform::DataEdit *>(it.key())->Platform::DataControl::setReadOnly(!editable);
    }
}

void Twratbcalc::BNewClick()
{
    // An open edit is offered for saving first. Answering No drops it and still goes on to the new
    // row; only typing that cannot be committed stops here.
    if (rows().isEditing() && !saveChanges(true))
        return;
    setAdding(true);
    DBEdit1->clear();
    WName->clear();
    Edit1->clear();
    m_taxTyped = false;
    // No row exists until a number is accepted, so the buttons that work on a row are turned off
    // and just cancel and close remain.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (button->objectName() != name("BClose") && button->objectName() != name("BCancel"))
            button->setEnabled(false);
    if (rowClass() == 0) {
        const QDate today = Platform::Clock::today();
        // A period already in the boxes is kept, so the next employee of the same month needs a
        // number and nothing else. Today's month and year fill blanks.
        if (DBEdit41->text().trimmed().isEmpty())
            DBEdit41->setText(QString::number(today.month()));
        if (DBEdit40->text().trimmed().isEmpty())
            DBEdit40->setText(QString::number(today.year()));
        DBEdit41->setFocus();
        // A month typed replaces the one offered.
        DBEdit41->selectAll();
    } else {
        wwDBDateTimePicker1->setFocus();
    }
}

// Turns the typed number and period into a row and calculates it; true means that the row was
// started. The call usually comes from a zero timer, so adding may have ended in the meantime, and
// then nothing is done. When startSalaryRow refuses, the window stays in adding mode with the
// number selected for retyping.
bool Twratbcalc::numberLeft()
{
    if (!m_adding)
        return false;
    const qint64 number = Platform::typedWholeNumber(DBEdit1->text());
    Payroll::SalaryPeriod period;
    if (rowClass() == 1) {
        period = Payroll::SalaryPeriod::ofWeek(wwDBDateTimePicker1->dateValue());
    } else {
        // The month is checked first and the year is not looked at if it fails, so one wrong
        // period brings one message and one box to correct.
        if (!periodBoxAccepted(DBEdit41) || !periodBoxAccepted(DBEdit40))
            return false;
        period = Payroll::SalaryPeriod::ofMonth(Platform::typedInt(DBEdit40->text()),
                                                Platform::typedInt(DBEdit41->text()));
    }
    const Payroll::RowStart start = Payroll::startSalaryRow(*DM_WORKERS, number, period);
    if (start != Payroll::RowStart::Started) {
        DBEdit1->setFocus();
        DBEdit1->selectAll();
        return false;
    }
    // Adding ends before calculate, because the rowShown it calls has to fill the boxes from the
    // new row and not spare them as typed input.
    setAdding(false);
    DBEdit41->setText(QString::number(period.month));
    DBEdit40->setText(QString::number(period.year));
    calculate();
    return true;
}

// Accepts months 1 to 12 and years 1900 to 2500; a month of 13, or an empty box read as 0, brings
// a message and the keyboard back to the box. Any box other than DBEdit41 is judged as a year. It
// is for month rows only, since a week number can pass 12.
bool Twratbcalc::periodBoxAccepted(QLineEdit *box)
{
    const int value = Platform::typedInt(box->text());
    const bool accepted = box == DBEdit41 ? value >= 1 && value <= 12
                                          : value >= 1900 && value <= 2500;
    if (!accepted) {
        Platform::messages().showMessage(text("الرجاء إدخال قيمة صحيحة"));
        box->setFocus();
        box->selectAll();
    }
    return accepted;
}

void Twratbcalc::calculate()
{
    Platform::Dataset &row = rows();
    // An empty dataset with an open edit still has a row to calculate: the one being inserted.
    if (row.isEmpty() && !row.isEditing())
        return;
    const double loan = Payroll::calculateSalaryRow(*DM_WORKERS, Payroll::Calculation::OneEmployee);
    Core::showAmount(Edit1, loan, DataModule1 ? DataModule1->shownLocalDecimals() : 2);
    // From here the tax counts as calculated, until amountLeft sees one of the tax boxes typed
    // again.
    m_taxTyped = false;
    // The general edit mode comes first and the window's own rules are laid over it: save and
    // cancel enabled, then the locked amounts, then rowShown, which settles recalculate and print.
    // In another order the general mode could undo them.
    Core::SetFormEditMode(*this, false, name("BEdit"));
    findButton(name("BSave"))->setEnabled(true);
    findButton(name("BCancel"))->setEnabled(true);
    applyReadOnlyRules();
    rowShown();
    if (m_dayFields.value(0))
        m_dayFields.value(0)->setFocus();
}

void Twratbcalc::BEditClick()
{
    Platform::Dataset &row = rows();
    if (row.isEmpty())
        return;
    if (row.field(name("WR_RCRD1")).asLongLong() > 0 || row.field(name("WR_RCRD2")).asLongLong() > 0) {
        Platform::messages().showMessage(text("لا يمكن تعديل راتب عليه قيود محاسبية"));
        return;
    }
    // calculateSalaryRow is given the shared module and no employee, so the employee's file is put
    // on this row's number beforehand.
    DM_WORKERS->TWORKER.locate(name("W_NUM"), row.field(name("WR_NUM")).asLongLong());
    row.edit();
    // Opening a row for editing also calculates it anew, so the amounts on screen can differ from
    // the stored ones before anything is typed.
    calculate();
}

// Brings an open edit to an end, asking first if told to. True means that the row no longer stands
// in the way: it was saved, was not being edited, or was dropped by answering No. False means that
// the typing could not be committed, and callers must then stop.
bool Twratbcalc::saveChanges(bool ask)
{
    Platform::Dataset &row = rows();
    // The box that still has the keyboard may hold text not yet in the row, so it is committed
    // before the edit state is tested and before saving.
    if (!commitEdits())
        return false;
    if (!row.isEditing())
        return true;
    if (ask) {
        Platform::MessageService::Message question;
        question.text = text("هل تريد الحفظ");
        question.title = text("تأكيد الحفظ");
        question.buttons = Platform::MessageService::Buttons::YesNo;
        question.icon = Platform::MessageService::Icon::Stop;
        question.isQuestion = true;
        if (Platform::messages().ask(question) != Platform::MessageService::Answer::Yes) {
            BCancelClick();
            return true;
        }
    }
    // The save is told whether the tax was typed by hand. The flag is cleared afterwards, so if
    // saving throws, a second try still knows it.
    Payroll::saveSalaryRow(*DM_WORKERS, m_taxTyped);
    m_taxTyped = false;
    return true;
}

void Twratbcalc::BSaveClick()
{
    if (!saveChanges(true))
        return;
    run("BSave");
    // Comes after the form action, because it enables the number and period boxes again, which
    // that action's browse look disables.
    setAdding(false);
    applyReadOnlyRules();
    rowShown();
}

void Twratbcalc::BCancelClick()
{
    // Adding can be cancelled before a row was started, and then there is no edit to drop, only
    // the window's mode to put back.
    if (rows().isEditing())
        rows().cancel();
    m_taxTyped = false;
    run("BCancel");
    setAdding(false);
    applyReadOnlyRules();
    rowShown();
}

void Twratbcalc::BDelClick()
{
    Platform::Dataset &row = rows();
    // A row not yet stored has nothing to delete, so deleting it means cancelling it.
    if (row.state() == Platform::DatasetState::Insert || m_adding) {
        BCancelClick();
        return;
    }
    if (row.isEmpty())
        return;
    if (row.field(name("WR_RCRD1")).asLongLong() > 0 || row.field(name("WR_RCRD2")).asLongLong() > 0) {
        Platform::messages().showMessage(text("لا يمكن حذف الراتب قبل حذف القيود المحاسبية"));
        return;
    }
    Platform::MessageService::Message question;
    question.text = text("هل تريد الحذف نهائياً ؟؟");
    question.title = text("تحذير");
    question.buttons = Platform::MessageService::Buttons::OkCancel;
    question.icon = Platform::MessageService::Icon::Stop;
    // Cancel is the default answer, so a careless Enter does not delete the salary.
    question.defaultAnswer = Platform::MessageService::Answer::Cancel;
    question.isQuestion = true;
    if (Platform::messages().ask(question) != Platform::MessageService::Answer::Ok)
        return;
    // The edit is dropped only after the deletion is confirmed; answering Cancel leaves the typing
    // as it was.
    if (row.isEditing())
        row.cancel();
    Payroll::deleteSalaryRow(*DM_WORKERS);
    run("BDel");
    rowShown();
}

// The slip is built at the first print and kept for the later ones; each call reports the row that
// is current by its key.
Platform::Report Twratbcalc::payslip()
{
    if (!m_slip)
        m_slip = std::make_unique<Payroll::SalarySlip>(*DM_WORKERS);
    return m_slip->report(rows().currentKey());
}

void Twratbcalc::BPrintClick()
{
    Platform::Dataset &row = rows();
    if (!row.isActive() || row.isEmpty() || !FrmPreview || !Dm1F)
        return;
    // Changes are saved without a question, because the slip is asked for by the row's key and not
    // from the boxes on screen.
    if (row.isEditing() && !saveChanges(false))
        return;
    Platform::Report report = payslip();
    const bool direct = isDirectPrint() || (DataModule1 && DataModule1->PrintDirect);
    FrmPreview->printTelling(report, Dm1F->TGroupOptions, direct);
}

// Carries one typed value through the row. A day box recalculates the basic amount and then the
// totals; a tax box fills the other currency and keeps the typed tax; a twin sets its local
// amount; any other local amount goes straight to the totals. Called after the box has written its
// value, since the amounts are read from the row.
void Twratbcalc::amountLeft(QWidget *control)
{
    Platform::Dataset &row = rows();
    if (!row.isEditing())
        return;
    if (m_dayFields.contains(control)) {
        Payroll::CalcWRatbBasAmount(*DM_WORKERS);
    } else if (control == m_taxLocal || control == m_taxSecond) {
        // Marks the tax as typed by hand, so that later totals and the save keep it instead of
        // working it out again.
        m_taxTyped = true;
        const double rate = row.field(name("wr_CurPrice")).asFloat();
        // A local tax of 70 at a rate of 3.5 gives 20.00 in the second currency, and 20 typed
        // there gives 70.00 back. The test for a rate above 0 keeps the division from running on a
        // missing rate; the second amount then stays as it was.
        if (control == m_taxLocal && rate > 0)
            row.field(name("WR_TAXAM2"))
                .setValue(Platform::roundTo(row.field(name("WR_TAXAM")).asFloat() / rate, 2));
        else if (control == m_taxSecond)
            row.field(name("WR_TAXAM"))
                .setValue(Platform::roundTo(row.field(name("WR_TAXAM2")).asFloat() * rate, 2));
        Payroll::totalsKeepingTax(*DM_WORKERS);
        return;
    }
    // A day box is not in m_amountFields, so its field name is empty here and it goes on to the
    // totals alone.
    const QString field = m_amountFields.value(control);
    if (field.endsWith(QLatin1Char('2'))) {
        // A second-currency employee types the twin: the local amount follows at the rate.
        const QString local = field.chopped(1);
        const double rate = row.field(name("wr_CurPrice")).asFloat();
        // The twin is read before the local amount is set and written back after it, so it ends as
        // typed whatever setting the local amount does to it. For example, 100 at 3.65 gives
        // 365.00 locally.
        const double twin = row.field(field).asFloat();
        row.field(local).setValue(Platform::roundTo(twin * rate, 2));
        row.field(field).setValue(twin);
    }
    if (m_taxTyped)
        Payroll::totalsKeepingTax(*DM_WORKERS);
    else
        Payroll::WratbTotals(*DM_WORKERS);
}

// Watches the typed boxes for the keyboard leaving them and the number box for a double click.
// Focus events are still passed on to the box; the work they start is queued, so that a message or
// a change of focus does not happen in the middle of the focus change itself.
bool Twratbcalc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && isVisible() && !isFocusGoingToAbandon()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup takes the focus but does not mean that
        // the person has finished with the box.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (left && widget == DBEdit1 && m_adding && !DBEdit1->text().trimmed().isEmpty()) {
            // An empty number does not come here, so the person can leave the box, for instance to
            // go back to the period, without a refusal.
            QTimer::singleShot(0, this, [this] { Platform::runReportingErrors([this] { numberLeft(); }); });
        } else if (m_adding && rowClass() == 0 && (widget == DBEdit41 || widget == DBEdit40)
                   && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                       || reason == Qt::MouseFocusReason)) {
            // The month and the year are checked as the person leaves each, not only with the
            // number (a box the program sends the keyboard from is not: two wrong boxes would
            // otherwise hand the keyboard to each other).
            auto *box = static_cast<QLineEdit *>(widget);
            QTimer::singleShot(0, this, [this, box] {
                // Tested again because adding may have ended, or the window closed, before the
                // queued call runs.
                if (m_adding && isVisible())
                    periodBoxAccepted(box);
            });
        } else if (left && widget && rows().isActive() && rows().isEditing()
                   && (m_amountFields.contains(widget) || m_dayFields.contains(widget))
                   && !static_cast<Platform::DataEdit *>(widget)->Platform::DataControl::isReadOnly()) {
            // After the box has written what was typed.
            QTimer::singleShot(0, this, [this, widget] {
                Platform::runReportingErrors([this, widget] { amountLeft(widget); });
            });
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit1 && m_adding) {
        if (TWorkrSrchF::pick(2, this))
            DBEdit1->setText(QString::number(DM_WORKERS->PickedWorkerNo));
        // The double click is used up here and does not go on to select text in the box.
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void Twratbcalc::closeEvent(QCloseEvent *event)
{
    // Once a close has gone through, a further close event must not ask, save or close the tables
    // a second time.
    if (!m_closing) {
        const bool done = Platform::runReportingErrors([this] {
            if (rows().isEditing()) {
                // Throwing Abort makes runReportingErrors return false, and the close is then
                // refused, with the row still open for correction.
                if (!commitEdits())
                    throw Platform::Abort();
                Platform::messages().showMessage(text("سيتم حفظ البيانات "));
                // The person is told of the save and not asked, so closing keeps the changes;
                // cancelling has to be done before closing.
                if (!saveChanges(false))
                    throw Platform::Abort();
            }
            rows().setFilter(QString());
            // With tag 2 the tables stay open when the window closes. The filter above is cleared
            // in either case, since it would go on hiding rows in the shared dataset.
            if (tag() != 2)
                Core::CloseTablesByName(*DM_WORKERS, windowTables(), true);
        });
        if (!done) {
            event->ignore();
            return;
        }
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}
