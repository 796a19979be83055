/*
 * Shows calculated salaries in a grid, prints them, and posts or cancels their journal entries,
 * with a second page that sums the salaries per project. On the salary page, setUp creates the
 * SalaryReport for a variant, run fills it from a filter, and the buttons then act on the row
 * whose WR_SERNO currentKey reads. The posting actions call the salary entry routines, run the
 * list again and step to the next row; a new payment first goes through a panel where the paying
 * account is checked. Button clicks go through Platform::runReportingErrors, so a routine that
 * throws skips the steps after it. Both pages work on the global DM_WORKERS, which must exist
 * before they use it.
 */
#include "salaryreportpage.h"

#include "salaryslip.h"
#include "twratbcalc.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "personnel/tdm_workers.h"
#include "platform/clock.h"
#include "platform/checkednumber.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace Payroll {

namespace {

// Reads the literal's bytes as UTF-8, which the Arabic captions need; object names, field names
// and SQL go through the same helper.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// In a dialog Qt lets Enter press an autoDefault button, so that is switched off here: Enter in an
// amount box must not post or delete anything by itself.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *created = new QPushButton(s(caption), parent);
    created->setObjectName(s(name));
    created->setAutoDefault(false);
    return created;
}

// F10, whichever control of the window has the keyboard, presses the page's print button, as
// its caption "طباعة F10" says.
void printOnF10(QPushButton *print)
{
    // The shortcut belongs to the button and goes when the button goes. Window context makes it
    // answer whichever control has the focus, and the visibility test keeps it silent when the
    // button is out of sight, for example while the payment panel stands in place of the button
    // line.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F10), print);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, print, [print] {
        if (print->isVisible() && print->isEnabled())
            print->click();
    });
}

QLineEdit *readOnlyBox(QWidget *parent, const char *name, int width = 110)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(s(name));
    box->setReadOnly(true);
    box->setMaximumWidth(width);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The grid shows a dataset's columns with their two-line titles ("~" breaks the line).
void showColumns(Platform::DataGrid &grid, const QStringList &columns,
                 const std::function<QString(const QString &)> &titleOf)
{
    // Expects the grid to have its dataset already, as both callers arrange. The header gets room
    // for two text lines plus 10 pixels, so a font height of 16 gives at least 42. Widths are
    // fitted last, once the final titles are in place.
    grid.setColumns(columns);
    for (const QString &column : columns)
        grid.setColumnTitle(column, titleOf(column).replace(QLatin1Char('~'), QLatin1Char('\n')));
    grid.horizontalHeader()->setMinimumHeight(2 * grid.fontMetrics().height() + 10);
    grid.resizeColumnsToContents();
}

// Gives false when the preview window or Dm1F does not exist, otherwise what printReport answers.
// printAllPayslips relies on that false to stop its run, while the two print methods ignore it.
bool printWithPreview(Platform::Report &report, bool direct)
{
    if (!FrmPreview || !Dm1F)
        return false;
    return FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
}

} // namespace

// Builds the widgets and connects them, but creates no report: until setUp or run is called,
// m_report is null and variant() is 0. The object names are set explicitly so that widgets can be
// found by name, and the parts that depend on the variant or on a payment start hidden.
SalaryReportPage::SalaryReportPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(s("TabSheet9"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    wwDBGrid17 = new Platform::DataGrid(this);
    wwDBGrid17->setObjectName(s("wwDBGrid17"));
    wwDBGrid17->setReadOnly(true);
    wwDBGrid17->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid17->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(wwDBGrid17, 1);

    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName(s("GroupBox4"));
    auto *totals = new QHBoxLayout(GroupBox4);
    // For these boxes one name serves twice: as the object name and, in the property SumField, as
    // the field of QSWratb that showTotals puts in the box. Another total needs just another entry
    // here, provided that dataset has the field.
    const struct { const char *name; const char *caption; } totalBoxes[] = {
        {"SBasAm", "الأساسي"}, {"SOvtAm", "الإضافي"}, {"SAbsAm", "الغياب"},
        {"SPayAm", "الصافي"},  {"STASAM", "المسدد"},
    };
    for (const auto &box : totalBoxes) {
        totals->addWidget(new QLabel(s(box.caption), GroupBox4));
        QLineEdit *edit = readOnlyBox(GroupBox4, box.name, 130);
        edit->setProperty("SumField", s(box.name));
        m_totals << edit;
        totals->addWidget(edit);
    }
    totals->addStretch();
    GroupBox4->setVisible(false);
    layout->addWidget(GroupBox4);

    // Its caption heads its one line rather than its frame, which leaves the line its height.
    GroupBox29 = new QGroupBox(this);
    GroupBox29->setObjectName(s("GroupBox29"));
    auto *panel = new QGridLayout(GroupBox29);
    panel->setContentsMargins(4, 2, 4, 2);
    auto *caption = new QLabel(s("تسديد راتب موظف"), GroupBox29);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    wwDBDateTimePicker3 = new Platform::DataDatePicker(GroupBox29);
    wwDBDateTimePicker3->setObjectName(s("wwDBDateTimePicker3"));
    Edit8 = new QLineEdit(GroupBox29);
    Edit8->setObjectName(s("Edit8"));
    Edit9 = new QLineEdit(GroupBox29);
    Edit9->setObjectName(s("Edit9"));
    Edit13 = new QLineEdit(GroupBox29);
    Edit13->setObjectName(s("Edit13"));
    // The two amounts accept decimals while the account number is whole. This limits typing only;
    // confirmPayment still checks the three texts before it uses them.
    Core::setNumberInput(Edit8, Core::NumberInput::Decimal);
    Core::setNumberInput(Edit9, Core::NumberInput::Decimal);
    Core::setNumberInput(Edit13, Core::NumberInput::Whole);
    Label30 = new QLabel(GroupBox29);
    Label30->setObjectName(s("Label30"));
    Label30->setMinimumWidth(160);
    Button11 = button(GroupBox29, "Button11", "موافق");
    // Stays off until accountLeft has found the paying account in Facmast, so a payment cannot be
    // confirmed for an account that was not looked up.
    Button11->setEnabled(false);
    Button12 = button(GroupBox29, "Button12", "إلغاء الأمر");
    // One line, shown in place of the line of buttons below it, so that the window keeps its
    // list of eight rows and its Esc on the screen while a payment is typed.
    panel->addWidget(caption, 0, 0);
    panel->addWidget(new QLabel(s("التاريخ"), GroupBox29), 0, 1);
    panel->addWidget(wwDBDateTimePicker3, 0, 2);
    panel->addWidget(new QLabel(s("المبلغ ع.م"), GroupBox29), 0, 3);
    panel->addWidget(Edit8, 0, 4);
    panel->addWidget(new QLabel(s("المبلغ ع.أ"), GroupBox29), 0, 5);
    panel->addWidget(Edit9, 0, 6);
    panel->addWidget(new QLabel(s("حساب التسديد"), GroupBox29), 0, 7);
    panel->addWidget(Edit13, 0, 8);
    panel->addWidget(Label30, 0, 9);
    panel->addWidget(Button11, 0, 10);
    panel->addWidget(Button12, 0, 11);
    GroupBox29->setVisible(false);
    layout->addWidget(GroupBox29);

    m_buttonBar = new QWidget(this);
    // Labels and buttons below are created with the page as parent, but adding them to this layout
    // makes them children of m_buttonBar. Hiding the bar therefore hides the printing buttons and
    // the row count along with the posting buttons.
    auto *buttons = new QHBoxLayout(m_buttonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(new QLabel(s("عدد السجلات"), this));
    Edit11 = readOnlyBox(this, "Edit11", 80);
    buttons->addWidget(Edit11);
    BitBtn22 = button(this, "BitBtn22", "تسجيل قيد استحقاق");
    BitBtn51 = button(this, "BitBtn51", "تسجيل قيد استحقاق جماعي");
    BitBtn23 = button(this, "BitBtn23", "تسجيل قيد تسديد");
    // Hidden one by one, so showing m_buttonBar does not bring them up; something has to call
    // setVisible(true) on the buttons themselves.
    for (QPushButton *posting : {BitBtn22, BitBtn51, BitBtn23}) {
        posting->setVisible(false);
        buttons->addWidget(posting);
    }
    BitBtn42 = button(this, "BitBtn42", "إلغاء إحتساب الرواتب");
    BitBtn42->setEnabled(false);
    BitBtn42->setVisible(false);
    buttons->addWidget(BitBtn42);
    buttons->addStretch();
    BitBtn19 = button(this, "BitBtn19", "طباعة كل التحديد");
    BitBtn18 = button(this, "BitBtn18", "طباعة F10");
    buttons->addWidget(BitBtn19);
    buttons->addWidget(BitBtn18);
    layout->addWidget(m_buttonBar);

    // Wraps a member without arguments so that what it throws ends in runReportingErrors and does
    // not escape into Qt's event loop. printAllPayslips takes a parameter and returns a number, so
    // its pointer does not fit this type and it gets a lambda of its own below.
    const auto guarded = [this](void (SalaryReportPage::*slot)()) {
        return [this, slot] { Platform::runReportingErrors([this, slot] { (this->*slot)(); }); };
    };
    connect(BitBtn18, &QPushButton::clicked, this, guarded(&SalaryReportPage::print));
    printOnF10(BitBtn18);
    connect(BitBtn19, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { printAllPayslips(); }); });
    connect(BitBtn42, &QPushButton::clicked, this,
            guarded(&SalaryReportPage::deleteCalculations));
    connect(BitBtn22, &QPushButton::clicked, this, guarded(&SalaryReportPage::accrualClicked));
    connect(BitBtn51, &QPushButton::clicked, this, guarded(&SalaryReportPage::accrualsClicked));
    connect(BitBtn23, &QPushButton::clicked, this, guarded(&SalaryReportPage::paymentClicked));
    connect(Button11, &QPushButton::clicked, this, guarded(&SalaryReportPage::confirmPayment));
    connect(Button12, &QPushButton::clicked, this, guarded(&SalaryReportPage::cancelPayment));
    connect(wwDBGrid17, &QAbstractItemView::doubleClicked, this, guarded(&SalaryReportPage::openRow));
    // Needed for eventFilter to see the focus and double-click events of the account box.
    Edit13->installEventFilter(this);
}

// Defined here, where salaryslip.h is included: the header only declares SalarySlip, and
// destroying the unique_ptr that holds it needs the complete type.
SalaryReportPage::~SalaryReportPage() = default;

// Watches Edit13 for two things: leaving it checks the account through accountLeft, and a double
// click opens the account search. The focus event is still passed to the base class, while the
// double click is consumed.
bool SalaryReportPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit13 && event->type() == QEvent::FocusOut && GroupBox29->isVisible()) {
        // Switching to another window or opening a popup menu also takes the focus, but the user
        // has not finished with the box then. Checking at that moment could open the account
        // search or pull the focus back. The same holds when the form reports that the focus is
        // going to a control that abandons the input; a host that is not a FormWindow skips that
        // last test.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const auto *form = qobject_cast<const Platform::FormWindow *>(window());
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !(form && form->isFocusGoingToAbandon())) {
            Platform::runReportingErrors([this] { accountLeft(); });
            // The key went on while "موافق" was still off for an account not yet checked: a
            // known account left forwards hands the keyboard on to it.
            if (reason == Qt::TabFocusReason && Button11->isEnabled()
                && QApplication::focusWidget() != Edit13)
                Button11->setFocus(Qt::TabFocusReason);
        }
    }
    if (watched == Edit13 && event->type() == QEvent::MouseButtonDblClick) {
        // A pick only replaces the number. The name in Label30 and the state of Button11 follow
        // when the box is next left and accountLeft runs.
        Platform::runReportingErrors([this] {
            if (Core::SearchWindows::pickAccount() && DataModule1)
                Edit13->setText(DataModule1->facmast.field(s("MS_NUM")).asString());
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int SalaryReportPage::variant() const
{
    return m_report ? m_report->variant() : 0;
}

// Needs DM_WORKERS to exist and has to come before run if a variant other than 1 is wanted. The
// connection follows the new report's list, so the captions and enabling of the posting buttons
// change as the user moves between rows.
void SalaryReportPage::setUp(int tag)
{
    BitBtn18->setProperty("Tag", tag);
    m_report = std::make_unique<SalaryReport>(*DM_WORKERS, tag);
    GroupBox4->setVisible(tag == 1);
    BitBtn42->setVisible(tag == 1);
    connect(&m_report->QWratb, &Platform::Dataset::currentRowChanged, this,
            [this] { refreshButtons(); });
}

void SalaryReportPage::run(const SalaryReportFilter &filter)
{
    // A page that was never set up falls back to variant 1, the one with totals and deletion.
    if (!m_report)
        setUp(1);
    m_report->run(filter);
    // Columns, titles and widths are set when the grid first receives this dataset. Later runs
    // with other filters reuse the same QWratb and leave the columns as they are, including widths
    // the user has changed.
    if (wwDBGrid17->dataset() != &m_report->QWratb) {
        wwDBGrid17->setDataset(&m_report->QWratb);
        showColumns(*wwDBGrid17, SalaryReport::columnsOf(variant()), &SalaryReport::titleOf);
    }
    Edit11->setText(QString::number(m_report->QWratb.recordCount()));
    BitBtn42->setEnabled(variant() == 1 && m_lastMonth);
    showTotals();
    refreshButtons();
}

// May be called before setUp: variant() is 0 then, so the button stays off, but the choice is
// remembered and the next run applies it.
void SalaryReportPage::setLastMonthChosen(bool chosen)
{
    m_lastMonth = chosen;
    BitBtn42->setEnabled(variant() == 1 && chosen);
}

// A box is left blank when the totals query has no such field or gave no row, so a missing total
// is not mistaken for 0.
void SalaryReportPage::showTotals()
{
    Platform::Dataset &sums = m_report->QSWratb;
    for (QLineEdit *box : std::as_const(m_totals)) {
        Platform::Field *field = sums.findField(box->property("SumField").toString());
        box->setText(field && !sums.isEmpty() ? field->displayText() : QString());
    }
}

// Answers 0 when there is no report, the list is not open or it is empty. Callers take a key of 0
// or less as "no row" and do nothing, which also protects their later use of m_report.
qint64 SalaryReportPage::currentKey()
{
    if (!m_report || !m_report->QWratb.isActive() || m_report->QWratb.isEmpty())
        return 0;
    return m_report->QWratb.field(s("WR_SERNO")).asLongLong();
}

// Stays put on the last row: at row 3 of 8 it moves to 4, at 8 of 8 it remains. The buttons are
// refreshed explicitly so that they are right even when the cursor did not move. Expects m_report
// to be set, which its callers ensure by checking currentKey first.
void SalaryReportPage::nextRow()
{
    Platform::Dataset &list = m_report->QWratb;
    if (list.recNo() < list.recordCount())
        list.next();
    refreshButtons();
    wwDBGrid17->setFocus();
}

// Derives the posting buttons from the two serials stored in the row, where 0 means not posted.
// With WR_RCRD1 = 0 the accrual can be posted and the payment button is off. With WR_RCRD1 = 1200
// and WR_RCRD2 = 0 the accrual can be deleted or the payment posted. With WR_RCRD2 = 1300 as well,
// only the payment can be deleted, which keeps the order in which cancelSalaryEntry accepts
// cancellations.
void SalaryReportPage::refreshButtons()
{
    const bool has = currentKey() > 0;
    const qint64 accrual = has ? m_report->QWratb.field(s("WR_RCRD1")).asLongLong() : 0;
    const qint64 payment = has ? m_report->QWratb.field(s("WR_RCRD2")).asLongLong() : 0;
    const auto paint = [](QPushButton *button, bool posted, const char *cancel,
                          const char *post) {
        button->setText(posted ? s(cancel) : s(post));
        // Coloured only while it can be pressed: a disabled button keeps the greyed caption.
        button->setStyleSheet(posted ? s("QPushButton:enabled { color: #c00000; }")
                                     : s("QPushButton:enabled { color: #007000; }"));
    };
    paint(BitBtn22, accrual != 0, "حذف قيد استحقاق", "تسجيل قيد استحقاق");
    paint(BitBtn23, payment != 0, "حذف قيد تسديد", "تسجيل قيد تسديد");
    BitBtn22->setEnabled(has && payment == 0);
    BitBtn51->setEnabled(has && payment == 0);
    BitBtn23->setEnabled(has && accrual != 0);
}

// Gives an empty Report when the variant has no template or no report is set up. The returned
// report reads the live QWratb, so it prints the rows of the latest run; variant 5 also needs the
// income-tax price as a variable.
Platform::Report SalaryReportPage::listReport()
{
    const QString name = SalaryReport::templateOf(variant());
    if (name.isEmpty() || !m_report)
        return Platform::Report();
    Platform::Report report = Platform::Report::fromTemplate(name);
    report.setDataset(s("frDBQWratb"), &m_report->QWratb);
    if (variant() == 5)
        report.setVariable(s("Cur_Price"), m_report->incomeTaxPrice());
    return report;
}

void SalaryReportPage::print()
{
    // Tests the template before building the report, because listReport would otherwise hand an
    // empty one to the preview.
    if (!m_report || SalaryReport::templateOf(variant()).isEmpty())
        return;
    Platform::Report report = listReport();
    printWithPreview(report, false);
}

int SalaryReportPage::printAllPayslips(const std::function<void(Platform::Report &)> &print)
{
    // The keys are gathered before printing starts, so the loop works through a fixed list and
    // does not move the grid's cursor itself.
    const std::vector<qint64> rows = m_report ? m_report->listedRows() : std::vector<qint64>();
    if (rows.empty()) {
        Platform::messages().showMessage(s("لا توجد بيانات للطباعة"));
        return 0;
    }
    Platform::MessageService::Message warning;
    warning.text = s("سيتم طباعة استمارات الرواتب للجميع على الطابعة مباشرة");
    warning.title = s("تحذير");
    warning.buttons = Platform::MessageService::Buttons::YesNo;
    // No is the default answer, since a Yes sends a payslip per row straight to the printer
    // without a preview.
    warning.defaultAnswer = Platform::MessageService::Answer::No;
    warning.isQuestion = true;
    if (Platform::messages().ask(warning) != Platform::MessageService::Answer::Yes)
        return 0;
    // Created at the first use and kept, so later print runs reuse the same SalarySlip.
    if (!m_slip)
        m_slip = std::make_unique<SalarySlip>(*DM_WORKERS);
    int printed = 0;
    for (qint64 key : rows) {
        Platform::Report slip = m_slip->report(key);
        if (print) {
            // A failed print ends the run instead of trying the remaining rows. With 5 rows and a
            // failure on the third, the loop stops and the method returns 2. When a print function
            // is given it has no result to test, so each call counts as printed.
            print(slip);
        } else if (!printWithPreview(slip, true)) {
            break;
        }
        ++printed;
    }
    return printed;
}

void SalaryReportPage::deleteCalculations()
{
    if (!m_report || variant() != 1)
        return;
    // Counted before asking, so that the question can name the number and an empty case ends with
    // a message instead of a pointless question. The closing message uses the number that the
    // deletion itself returns.
    const std::size_t unposted = m_report->unpostedRows().size();
    if (unposted == 0) {
        Platform::messages().showMessage(s("لا توجد رواتب غير مرحلة لإلغاء إحتسابها"));
        return;
    }
    if (!Platform::messages().confirm(
            s("سيتم إلغاء إحتساب %1 من الرواتب غير المرحلة، هل تريد المتابعة ؟").arg(unposted),
            s("تأكيد")))
        return;
    const int deleted = m_report->deleteCalculations();
    Edit11->setText(QString::number(m_report->QWratb.recordCount()));
    showTotals();
    refreshButtons();
    Platform::messages().showMessage(s("تم إلغاء إحتساب %1 من الرواتب").arg(deleted));
}

// One button both posts and deletes: the serial in WR_RCRD1 decides which, just as refreshButtons
// chose the caption. If the routine throws, the rerun and the step to the next row are skipped and
// the list stays where it was, with the refused row still current.
void SalaryReportPage::accrualClicked()
{
    const qint64 key = currentKey();
    if (key <= 0)
        return;
    if (m_report->QWratb.field(s("WR_RCRD1")).asLongLong() != 0) {
        if (!Platform::messages().confirm(s("هل تريد حذف "), s("تأكيد")))
            return;
        const qint64 serial = cancelSalaryEntry(*DM_WORKERS, key, EntryKind::Accrual);
        // cancelSalaryEntry answers 0 when it cancelled no entry, so the success message is held
        // back then; the list is still run again to pick up the row's new mark.
        if (serial > 0)
            Platform::messages().showMessage(s("تم إلغاء قيد الاستحقاق") + QLatin1Char('\n')
                                             + QString::number(serial));
    } else {
        postSalaryAccrual(*DM_WORKERS, key);
    }
    m_report->rerun();
    nextRow();
}

void SalaryReportPage::accrualsClicked()
{
    if (!m_report || m_report->listedRows().empty())
        return;
    // Refusals inside a batch come back as text in the result, so some rows can be posted while
    // others are refused. With 7 posted and 2 refused the message has the count 7, a heading and
    // two lines giving the reasons. Rows that already had an accrual are not mentioned.
    const AccrualBatch batch = m_report->postAccruals();
    Edit11->setText(QString::number(m_report->QWratb.recordCount()));
    refreshButtons();
    QString text = s("تم تسجيل %1 من قيود الاستحقاق").arg(batch.posted);
    if (!batch.refused.isEmpty())
        text += QLatin1Char('\n') + s("لم يتم تسجيل القيود التالية :") + QLatin1Char('\n')
            + batch.refused.join(QLatin1Char('\n'));
    Platform::messages().showMessage(text);
    wwDBGrid17->setFocus();
}

// For a paid row this deletes the payment entry after a confirmation. For an unpaid row it writes
// nothing: it fills the panel with proposed values, and confirmPayment does the posting later.
void SalaryReportPage::paymentClicked()
{
    const qint64 key = currentKey();
    if (key <= 0)
        return;
    if (m_report->QWratb.field(s("WR_RCRD2")).asLongLong() != 0) {
        if (!Platform::messages().confirm(s("هل تريد حذف "), s("تأكيد")))
            return;
        const qint64 serial = cancelSalaryEntry(*DM_WORKERS, key, EntryKind::Payment);
        if (serial > 0)
            Platform::messages().showMessage(s("تم إلغاء قيد التسديد") + QLatin1Char('\n')
                                             + QString::number(serial));
        m_report->rerun();
        nextRow();
        return;
    }
    const PaymentProposal proposal = proposedPayment(*DM_WORKERS, key);
    // Shown with two fixed decimals, so 1234.5 appears as 1234.50. Both figures are suggestions
    // that the user may overtype before confirming.
    Edit8->setText(QString::number(proposal.local, 'f', 2));
    Edit9->setText(QString::number(proposal.foreign, 'f', 2));
    // The panel must be visible before accountLeft is called below, because that method returns at
    // once while GroupBox29 is hidden.
    showPaymentPanel(true);
    // The date is set to today only when the picker holds no valid one, so a date chosen for one
    // payment stays for the next rows.
    if (!wwDBDateTimePicker3->dateValue().isValid())
        wwDBDateTimePicker3->setDateValue(Platform::Clock::today());
    Platform::Connection &db = DM_WORKERS->connection();
    // The paying account is proposed afresh for each payment from entry 1 of Accnts. Without such
    // an account the box is emptied, and accountLeft then opens the account search.
    const QVariant cashBox = db.scalar(s("SELECT acno FROM Accnts WHERE no = 1"));
    Edit13->setText(cashBox.isValid() && !cashBox.isNull()
                        ? QString::number(cashBox.toLongLong())
                        : QString());
    accountLeft();
    m_paymentConfirmed = false;
    // Set after the account check, which can itself move the focus, so that typing begins at the
    // date.
    wwDBDateTimePicker3->setFocus();
}

void SalaryReportPage::showPaymentPanel(bool shown)
{
    GroupBox29->setVisible(shown);
    // The posting buttons are switched one by one as well as through the bar, because a widget
    // hidden by its own setVisible does not reappear with its parent.
    for (QPushButton *posting : {BitBtn22, BitBtn51, BitBtn23})
        posting->setVisible(!shown);
    m_buttonBar->setVisible(!shown);
}

// Looks the typed account up and sets Label30 and Button11 to match, so the confirm button
// reflects the last check. It runs when the focus leaves Edit13 and once when the panel opens.
void SalaryReportPage::accountLeft()
{
    if (!GroupBox29->isVisible())
        return;
    // An empty box or a plain 0 counts as no account and opens the search. If the user picks
    // nothing, an empty box ends with Button11 off, while a 0 goes on to the lookup like another
    // number.
    if (Edit13->text().trimmed().isEmpty() || Edit13->text().trimmed() == s("0")) {
        if (Core::SearchWindows::pickAccount() && DataModule1)
            Edit13->setText(DataModule1->facmast.field(s("MS_NUM")).asString());
    }
    if (Edit13->text().trimmed().isEmpty()) {
        Label30->clear();
        Button11->setEnabled(false);
        return;
    }
    const QVariant name = DM_WORKERS->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"),
        {{s("a"), Platform::typedNumber(Edit13->text())}});
    // An invalid variant is taken to mean that Facmast has no such account. The test is on
    // validity rather than on the text, so an account with an empty name is still accepted.
    if (name.isValid()) {
        Label30->setText(name.toString());
        Button11->setEnabled(true);
    } else {
        Label30->setText(s("رقم الحساب غير مسجل"));
        Button11->setEnabled(false);
        Edit13->setFocus();
    }
}

void SalaryReportPage::confirmPayment()
{
    const qint64 key = currentKey();
    if (key <= 0)
        return;
    // A figure that is no number is refused with its reason, never paid as 0.
    const double paid = Platform::checkedTypedNumber(Edit8->text());
    const double paid2 = Platform::checkedTypedNumber(Edit9->text());
    const double account = Platform::checkedTypedNumber(Edit13->text());
    m_paymentConfirmed = true;
    // If the posting is refused, the throw leaves the panel open with the typed values, ready to
    // be corrected and confirmed again. Hiding the panel has to stay after this call.
    postSalaryPayment(*DM_WORKERS, key, wwDBDateTimePicker3->dateValue(), paid, paid2, account);
    m_paymentConfirmed = false;
    showPaymentPanel(false);
    m_report->rerun();
    nextRow();
}

// Nothing was written while the panel was open, so closing it is enough. The next payment replaces
// the amounts and the account but keeps the date.
void SalaryReportPage::cancelPayment()
{
    m_paymentConfirmed = false;
    showPaymentPanel(false);
    wwDBGrid17->setFocus();
}

void SalaryReportPage::openRow()
{
    const qint64 key = currentKey();
    if (key <= 0)
        return;
    Platform::Dataset &list = m_report->QWratb;
    auto *salary = new Twratbcalc(window());
    // The window deletes itself on closing, so the pointer must not be used after showMenuWindow.
    salary->setAttribute(Qt::WA_DeleteOnClose);
    salary->setTag(2);
    // The employee, period and class are handed over as properties and through DM_WORKERS, so they
    // have to be set before the window is shown. OpenWorkerNo receives the salary row's WR_SERNO
    // here, while PickedWorkerNo receives the employee's WR_NUM.
    salary->DBEdit41->setProperty("Tag", list.field(s("WR_CLASS")).asInt());
    salary->setProperty("WorkerNo", list.field(s("WR_NUM")).asLongLong());
    salary->setProperty("Year", list.field(s("WR_YEAR")).asInt());
    salary->setProperty("Month", list.field(s("WR_MON")).asInt());
    DM_WORKERS->PickedWorkerNo = list.field(s("WR_NUM")).asLongLong();
    DM_WORKERS->OpenWorkerNo = key;
    Admin::showMenuWindow(salary, false);
    // Running the list again can change its rows, so the cursor is put back by key rather than by
    // position, and the buttons are then refreshed for that row.
    m_report->rerun();
    list.locate(s("WR_SERNO"), key);
    refreshButtons();
}

// The totals object is created in the initializer list, so DM_WORKERS must exist when the page is
// built, and the other methods can use m_totals without a null test.
ProjectSalaryPage::ProjectSalaryPage(QWidget *parent)
    : QWidget(parent)
    , m_totals(std::make_unique<ProjectSalaryTotals>(*DM_WORKERS))
{
    setObjectName(s("TabSheet10"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    wwDBGrid18 = new Platform::DataGrid(this);
    wwDBGrid18->setObjectName(s("wwDBGrid18"));
    wwDBGrid18->setReadOnly(true);
    wwDBGrid18->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid18->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(wwDBGrid18, 1);

    auto *totals = new QHBoxLayout;
    // Object name and field name differ here, unlike in the salary page's totals. The property
    // SumField carries the field of QTProjWratb, and run reads it to fill the box.
    const struct { const char *name; const char *field; const char *caption; } boxes[] = {
        {"DBEdit20", "SBasAm", "الأساسي"}, {"DBEdit21", "SOvtAm", "الإضافي"},
        {"DBEdit22", "SBadAm", "البدلات"}, {"DBEdit23", "SMakAm", "المكافأت"},
        {"DBEdit24", "SPayAm", "الدفع"},   {"DBEdit25", "SAbsAm", "الغياب"},
    };
    for (const auto &box : boxes) {
        totals->addWidget(new QLabel(s(box.caption), this));
        QLineEdit *edit = readOnlyBox(this, box.name, 120);
        edit->setProperty("SumField", s(box.field));
        sums << edit;
        totals->addWidget(edit);
    }
    totals->addStretch();
    layout->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(s("عدد المشاريع"), this));
    Edit12 = readOnlyBox(this, "Edit12", 80);
    buttons->addWidget(Edit12);
    buttons->addStretch();
    auto *print = button(this, "BitBtn21", "طباعة F10");
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { this->print(); }); });
    printOnF10(print);
}

ProjectSalaryPage::~ProjectSalaryPage() = default;

// Runs both queries through m_totals, sets up the grid on the first call only, then fills the
// grand totals. Edit12 can show the row count as the number of projects because QProjWratb has one
// row per project.
void ProjectSalaryPage::run(const SalaryReportFilter &filter)
{
    m_totals->run(filter);
    if (wwDBGrid18->dataset() != &m_totals->QProjWratb) {
        wwDBGrid18->setDataset(&m_totals->QProjWratb);
        // Static, so the table is built once and shared; a column missing from it would get an
        // empty title. The "~" is turned into a line break by showColumns.
        static const QHash<QString, QString> titles = {
            {s("code"), s("رقم~المشروع")},      {s("desc11"), s("اسم~المشروع")},
            {s("Cntr"), s("عدد~العاملين")},     {s("SBasAm"), s("المبلغ~الأساسي")},
            {s("SBadAm"), s("مبلغ~البدلات")},   {s("SMakAm"), s("مبلغ~المكافأت")},
            {s("SOvtAm"), s("مبلغ~الإضافي")},   {s("SPayAm"), s("مبلغ~الدفع")},
            {s("SAbsAm"), s("مبلغ~الغياب")},
        };
        showColumns(*wwDBGrid18,
                    {s("code"), s("desc11"), s("Cntr"), s("SBasAm"), s("SBadAm"), s("SMakAm"),
                     s("SOvtAm"), s("SPayAm"), s("SAbsAm")},
                    [](const QString &column) { return titles.value(column); });
    }
    Platform::Dataset &grand = m_totals->QTProjWratb;
    for (QLineEdit *box : std::as_const(sums)) {
        // Blank rather than 0 when the field is absent or there are no totals, the same rule as in
        // SalaryReportPage::showTotals.
        Platform::Field *field = grand.findField(box->property("SumField").toString());
        box->setText(field && !grand.isEmpty() ? field->displayText() : QString());
    }
    Edit12->setText(QString::number(m_totals->QProjWratb.recordCount()));
    wwDBGrid18->setFocus();
}

// Binds the live dataset, so the print shows the projects of the latest run; the grand totals in
// QTProjWratb are not passed to the template here.
Platform::Report ProjectSalaryPage::listReport()
{
    Platform::Report report = Platform::Report::fromTemplate(s("frQProjWratb"));
    report.setDataset(s("frDBQProjWratb"), &m_totals->QProjWratb);
    return report;
}

void ProjectSalaryPage::print()
{
    Platform::Report report = listReport();
    printWithPreview(report, false);
}

} // namespace Payroll
