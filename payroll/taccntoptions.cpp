/*
 * Builds the window that edits the payroll settings: a page of working-time constants and a page
 * with the income-tax brackets, the yearly exemptions and the tax currency. The controls are bound
 * straight to datasets of the shared DM_WORKERS, so an edit goes into a dataset's record and the
 * window keeps no copy of it. The constructor only binds; the tables are opened by the first show
 * event and handed to the closing routine by the close event, both from one list of names. A
 * changed tax currency is confirmed when focus leaves its list and again on closing, with the last
 * accepted code remembered so that the same choice is not asked about twice.
 */
#include "taccntoptions.h"

#include "payrollsettings.h"
#include "payrollwindows.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"
#include "personnel/tdm_workers.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datatimeedit.h"
#include "platform/widgets/gridwindowkeys.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Decodes as UTF-8 because the captions are Arabic; fromLatin1 would garble them and is kept for
// the plain ASCII field names.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One list serves both showEvent and closeEvent, so a table added for a new control is opened and
// closed with the others.
const QStringList &tables()
{
    static const QStringList names = {QStringLiteral("TCurType"), QStringLiteral("Tratbconst"),
                                      QStringLiteral("TWTAX"), QStringLiteral("TWTAX2"),
                                      QStringLiteral("WeekDays")};
    return names;
}

// Titles and widths in pixels, matched to the grid by field name. The fields and their order are
// given separately to setColumns in taxPage, so a new column has to be entered in both places.
const struct { const char *field; const char *title; int width; } BracketColumns[] = {
    {"T_SERL", "الرقم", 44}, {"T_SALA", "المبلغ", 90}, {"T_NESB", "النسبة", 56},
    {"T_PAY", "ض.د الشريحة", 90}};

// The widths of the bracket columns; set again once the brackets are read.
void applyBracketWidths(Platform::DataGrid &grid)
{
    for (const auto &column : BracketColumns)
        grid.setColumnWidth(QString::fromLatin1(column.field), column.width);
}

// The field name doubles as the object name, so a control can be found by the column it edits. The
// parent owns the edit. Callers may narrow the width afterwards, as the exemptions do with 80 in
// place of 120.
Platform::DataEdit *numberEdit(Platform::Dataset &dataset, const char *field, QWidget *parent,
                               Core::NumberInput kind = Core::NumberInput::Whole)
{
    auto *edit = new Platform::DataEdit(parent);
    edit->setObjectName(QString::fromLatin1(field));
    edit->setDataField(&dataset, QString::fromLatin1(field));
    Core::setNumberInput(edit, kind);
    edit->setMaximumWidth(120);
    return edit;
}

Platform::DataTimeEdit *timeEdit(Platform::Dataset &dataset, const char *field, QWidget *parent)
{
    auto *edit = new Platform::DataTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(field));
    edit->setDataField(&dataset, QString::fromLatin1(field));
    edit->setMaximumWidth(140);
    return edit;
}

} // namespace

// Both pages are built while the tables may still be closed, since binding needs only the dataset
// and the field name. MyOnFormCreate comes last, when the named controls exist.
Taccntoptions::Taccntoptions(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("accntoptions"));
    setWindowTitle(s("         خيارات برنامج شوؤن الموظفين"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(constantsPage(), s("ثوابت المجموعة "));
    PageControl1->addTab(taxPage(), s("شرائح ضريبة الدخل"));
    layout->addWidget(PageControl1);
    resize(840, 560);
    Core::MyOnFormCreate(this);
}

Taccntoptions::~Taccntoptions() = default;

QWidget *Taccntoptions::constantsPage()
{
    Platform::Dataset &constants = DM_WORKERS->Tratbconst;
    // Made without a parent: addTab in the constructor gives the page to the tab widget, which
    // then owns it. Until then nothing else would delete it.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    form->addRow(s("عدد ساعات العمل"), timeEdit(constants, "workhr", page));
    form->addRow(s("عدد أيام العمل في الشهر"), numberEdit(constants, "dayofmonth", page));
    form->addRow(s("عدد أيام العمل في السنة"), numberEdit(constants, "dayofyear", page));
    form->addRow(s("ساعة بدء الدوام"), timeEdit(constants, "bgnhr", page));
    form->addRow(s("ساعة نهاية الدوام"), timeEdit(constants, "endhr", page));
    const struct { const char *field; const char *caption; } daysOff[] = {
        {"WeekEnd1", "يوم الإجازة الإسبوعي"},
        {"WeekEnd2", "يوم الإجازة الإسبوعي الثاني (اختياري)"}};
    // Both boxes draw on the same WeekDays dataset but write to different fields of the constants,
    // so the two days are chosen independently.
    for (const auto &dayOff : daysOff) {
        auto *box = new Platform::DataLookupComboBox(page);
        box->setObjectName(QString::fromLatin1(dayOff.field));
        box->setLookup(&DM_WORKERS->WeekDays, QStringLiteral("DayNo"), QStringLiteral("DayName"));
        box->setDataField(&constants, QString::fromLatin1(dayOff.field));
        box->setMaximumWidth(200);
        form->addRow(s(dayOff.caption), box);
    }

    auto *minutes = new QGroupBox(s("دقائق دوام معفاة من تقارير الدوام"), page);
    auto *minutesForm = new QFormLayout(minutes);
    minutesForm->addRow(s("دقائق التأخير الصباحي"), numberEdit(constants, "BLateMinutes", minutes));
    minutesForm->addRow(s("دقائق الإنصراف المبكر"),
                        numberEdit(constants, "LBeforeMinutes", minutes));
    minutesForm->addRow(s("دقائق الدوام الكلي"), numberEdit(constants, "AllDayMinutes", minutes));
    layout->addWidget(minutes);

    auto *record = new Platform::DataCheckBox(s("تسجيل الإجازات في دوام الموظفين"), page);
    record->setObjectName(QStringLiteral("RecordHolInDawam"));
    record->setDataField(&constants, QStringLiteral("RecordHolInDawam"));
    layout->addWidget(record);
    layout->addStretch(1);
    return page;
}

QWidget *Taccntoptions::taxPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);

    auto *bracketsSide = new QVBoxLayout;
    layout->addLayout(bracketsSide, 1);
    DBGrid2 = new Platform::DataGrid(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataset(&DM_WORKERS->TWTAX);
    // The style's minimum would widen every column past the width it is given.
    DBGrid2->horizontalHeader()->setMinimumSectionSize(24);
    DBGrid2->setColumns({QStringLiteral("T_SERL"), QStringLiteral("T_SALA"),
                         QStringLiteral("T_NESB"), QStringLiteral("T_PAY")});
    for (const auto &column : BracketColumns)
        DBGrid2->setColumnTitle(QString::fromLatin1(column.field), s(column.title));
    applyBracketWidths(*DBGrid2);
    DBGrid2->setTitleColor(QStringLiteral("T_NESB"), Qt::red);
    DBGrid2->setColumnReadOnly(QStringLiteral("T_PAY"));
    DBGrid2->setColumnInputFilter(QStringLiteral("T_SERL"),
                                  Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"T_SALA", "T_NESB"})
        DBGrid2->setColumnInputFilter(QString::fromLatin1(amount),
                                      Core::numberInputFilter(Core::NumberInput::Decimal));
    // Enter and the arrows walk the brackets; Tab goes on to the buttons and the exemptions, and
    // Esc closes the window from the grid as from any other control.
    Platform::giveWindowKeys(*DBGrid2);
    bracketsSide->addWidget(DBGrid2, 1);
    auto *bracketButtons = new QHBoxLayout;
    bracketsSide->addLayout(bracketButtons);
    QPushButton *add = addButton("BAddBracket", "شريحة جديدة", nullptr, page);
    QPushButton *remove = addButton("BDelBracket", "حذف الشريحة", nullptr, page);
    bracketButtons->addWidget(add);
    bracketButtons->addWidget(remove);
    bracketButtons->addStretch(1);
    // The work runs inside runReportingErrors because an exception must not leave a slot and pass
    // through Qt's event loop.
    connect(add, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { addBracket(); }); });
    connect(remove, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { deleteBracket(); }); });

    Platform::Dataset &exemptions = DM_WORKERS->TWTAX2;
    auto *group = new QGroupBox(s("مبالغ الإعفاءات السنوية "), page);
    auto *form = new QFormLayout(group);
    const struct { const char *field; const char *caption; } amounts[] = {
        {"UNIV", "إعفاء لغرض التعليم لكل فرد"}, {"rent", "إعفاء إيجار السكن"},
        {"house_buy", "إعفاء شراء او بناء مسكن"}, {"medical_pay", "إعفاء المعالجة الطبية"},
        {"REDPC", "إعفاء مقيم"}, {"WIFE", "إعفاء الزوجة"}, {"KIDS", "إعفاء أولاد"},
        {"relative_pay", "إعفاء معال من الأقارب"}, {"GlobalPc", "نسبةإعفاء الضريبة"}};
    for (const auto &amount : amounts) {
        Platform::DataEdit *edit = numberEdit(exemptions, amount.field, group);
        edit->setMaximumWidth(80);
        form->addRow(s(amount.caption), edit);
    }
    auto *currency = new Platform::DataLookupComboBox(group);
    currency->setObjectName(QStringLiteral("cur_code"));
    currency->setLookup(&DM_WORKERS->TCurType, QStringLiteral("Cur_Code"),
                        QStringLiteral("Cur_Desc"));
    currency->setDataField(&exemptions, QStringLiteral("cur_code"));
    currency->setMinimumWidth(130);
    form->addRow(s("نوع عملة ضريبة الدخل"), currency);
    m_currency = currency;
    // A currency chosen is asked about as the list is left for another control of the window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old == m_currency && now && now->window() == this && !m_closing)
            Platform::runReportingErrors([this] { confirmTaxCurrency(); });
    });
    Platform::DataEdit *ceiling = numberEdit(exemptions, "max_dis", group);
    ceiling->setMaximumWidth(80);
    form->addRow(s("الحد الأعلى للإعفاءات"), ceiling);
    layout->addWidget(group);
    return page;
}

void Taccntoptions::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the tables are opened, so a later show, such as after minimising, neither opens
    // them again nor takes the user back to the first page.
    m_shown = true;
    Platform::runReportingErrors([] { Core::OpenTablesByName(*DM_WORKERS, tables()); });
    applyBracketWidths(*DBGrid2);
    PageControl1->setCurrentIndex(0);
}

// Pending edits are committed first, and if that is refused no bracket is added. The cursor is
// then put in the amount, on the tab with index 1, the second one added by the constructor.
void Taccntoptions::addBracket()
{
    if (!commitEdits())
        return;
    Platform::Dataset &brackets = DM_WORKERS->TWTAX;
    brackets.checkBrowseMode();
    brackets.append();
    PageControl1->setCurrentIndex(1);
    DBGrid2->setFocus();
    DBGrid2->setCurrentField(QStringLiteral("T_SALA"));
}

void Taccntoptions::deleteBracket()
{
    Platform::Dataset &brackets = DM_WORKERS->TWTAX;
    // A bracket still being inserted has no stored record, so it is dropped without a question;
    // only a stored one is asked about and deleted.
    if (brackets.state() == Platform::DatasetState::Insert) {
        brackets.cancel();
        return;
    }
    if (brackets.isEmpty())
        return;
    if (!Platform::messages().askYesNo(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        return;
    brackets.deleteRecord();
}

// Returns false only when the user refuses, after putting the stored code back. For example, with
// 1 stored, choosing 2 and accepting makes 2 the confirmed code, and leaving the list again asks
// nothing; choosing 3 next asks anew, and a refusal returns the field to 1, not to 2.
bool Taccntoptions::confirmTaxCurrency()
{
    Platform::Dataset &exemptions = DM_WORKERS->TWTAX2;
    if (!exemptions.isActive() || !exemptions.isEditing())
        return true;
    Platform::Field &currency = exemptions.field(s("cur_code"));
    const int typed = currency.asInt();
    if (typed == m_confirmedCurrency)
        return true;
    // Read from the database because the field already holds the new choice.
    const int stored =
        DM_WORKERS->connection().scalar(s("SELECT cur_code FROM WTAX2 LIMIT 1")).toInt();
    const auto question = Payroll::taxCurrencyChangeQuestion(DM_WORKERS->connection(), stored,
                                                             typed);
    // No question for this change counts as acceptance, so the code is remembered in that case
    // too.
    if (!question || Platform::messages().askYesNo(*question, s("عملة ضريبة الدخل"))) {
        m_confirmedCurrency = typed;
        return true;
    }
    currency.setValue(stored);
    return false;
}

// The currency is settled before the tables are handed over for closing, while its edit is still
// open. A refusal there does not keep the window open, as the field already has the stored code
// again. A failed post or a refused table closing does: the event is ignored and m_closing stays
// false, so the next attempt goes through every step again.
void Taccntoptions::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        Platform::runReportingErrors([this] { confirmTaxCurrency(); });
        // Dm1F may be null, in which case there are no group options to post.
        if (Dm1F && Dm1F->TGroupOptions.isEditing()
            && !Platform::runReportingErrors([] { Dm1F->TGroupOptions.post(); })) {
            event->ignore();
            return;
        }
        if (!Payroll::closeWindowTables(*this, tables())) {
            event->ignore();
            return;
        }
        // Set before the base class handles the event, so focus leaving the currency list during
        // the close raises no question and a repeated close event skips the steps above.
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}
