/*
 * Edits end-of-service settlements in the record window of the base class, adding the reason box,
 * the printing and the calculation steps. Most steps start in eventFilter(): leaving the employee
 * number loads the employee, leaving the date checks and calculates, and leaving one of the amount
 * boxes refreshes the totals. The employee has to be taken before the date, because dateLeft()
 * reads WA_NUM from the row. The steps act only on a row being edited, so browsing changes no
 * figures. The reason lives in ComboBox1 and is written to Wa_Type before each calculation.
 */
#include "twend_service.h"

#include "endofservice.h"
#include "payrollprices.h"
#include "twcur_price.h"

#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Input = PayrollRecordWindow::Input;

// The first list gives each field's column, caption and kind of input; the second gives the
// columns of the settlement list, with a width as the fourth value. The column names are used
// again as control names throughout this class, so a renamed entry must be changed there too.
PayrollRecordWindow::Design settlementDesign()
{
    PayrollRecordWindow::Design design{
        "wend_service",
        "مكافأة نهاية الخدمة الموظفين و العمال",
        "TWLAWRD",
        {{"WA_NUM", "رقم الموظف", Input::Whole},
         {"worker_name", "اسم الموظف", Input::Shown},
         {"WA_DATE", "احتساب المستحقات حتى تاريخ", Input::Date},
         {"Wa_date_taean", "تاريخ التعيين", Input::Shown},
         {"Wa_FirstDwm", "أول يوم دوام", Input::Shown},
         {"Wa_LastDwm", "آخر يوم دوام", Input::Shown},
         {"Wa_RATBDY", "الأجر اليومي", Input::Shown},
         {"wa_wrk_days", "أيام الخدمة", Input::Shown},
         {"wa_RealDwmDays", "أيام الدوام الفعلي", Input::Shown},
         {"wa_LDawm", "أيام دوام سابقة", Input::Whole},
         {"Wa_UnPayHolDays", "غياب وإجازات غير مدفوعة", Input::Shown},
         {"all_ser_days", "أيام الخدمة المحتسبة", Input::Shown},
         {"Wa_PayedHolDays", "إجازات مدفوعة", Input::Shown},
         {"Wa_BHDays", "أيام إجازة سبق تسويتها", Input::Amount},
         {"Wa_BMDays", "أيام مكافأة سبق تسويتها", Input::Amount},
         {"Wa_CHDays", "أيام الإجازة المستحقة", Input::Shown},
         {"Wa_CMDays", "أيام المكافأة المستحقة", Input::Shown},
         {"WA_HOL", "رصيد أيام الإجازة", Input::Shown},
         {"WA_MKA", "رصيد أيام المكافأة", Input::Shown},
         {"WA_HOLAMNT", "مبلغ الإجازة", Input::Shown},
         {"WA_HOLAMNT2", "مبلغ الإجازة ع.أ", Input::Shown},
         {"WA_MKAAMNT", "مبلغ المكافأة", Input::Shown},
         {"WA_MKAAMNT2", "مبلغ المكافأة ع.أ", Input::Amount},
         {"WA_OTHER", "مكافآت أخرى", Input::Amount},
         {"WA_OTHER2", "مكافآت أخرى ع.أ", Input::Amount},
         {"WA_latam", "متأخرات", Input::Shown},
         {"WA_latam2", "متأخرات ع.أ", Input::Shown},
         {"WA_Discnt", "خصومات", Input::Amount},
         {"WA_Discnt2", "خصومات ع.أ", Input::Amount},
         {"WA_Solf", "سلف", Input::Shown},
         {"WA_Solf2", "سلف ع.أ", Input::Shown},
         {"WA_Qard", "قروض", Input::Shown},
         {"WA_Other1", "خصومات أخرى", Input::Amount},
         {"WA_Other12", "خصومات أخرى ع.أ", Input::Amount},
         {"dis_total", "مجموع الخصومات", Input::Shown},
         {"dis_total2", "مجموع الخصومات ع.أ", Input::Shown},
         {"total", "صافي المبلغ المستحق", Input::Shown},
         {"total2", "صافي المبلغ المستحق ع.أ", Input::Shown}},
        {{"WA_NUM", "رقم الموظف", Input::Whole, 70},
         {"worker_name", "اسم الموظف", Input::Shown, 180},
         {"WA_DATE", "التاريخ", Input::Date, 95},
         {"all_ser_days", "أيام الخدمة", Input::Amount, 85},
         {"WA_HOL", "أيام الإجازة", Input::Amount, 85},
         {"WA_MKA", "أيام المكافأة", Input::Amount, 85},
         {"total", "صافي المستحق", Input::Amount, 110}},
        {QStringLiteral("TWORKER"), QStringLiteral("TWLAWRD"), QStringLiteral("TWTAX2")}};
    // Five to a line, all in sight on an 800-pixel screen: the list of settlements under them
    // keeps the rows left.
    design.fieldsPerLine = 5;
    // The 38 fields at five to a line take eight lines, the last one holding three, so only a few
    // rows are kept for the list.
    design.listRows = 4;
    design.shownWidth = 80;
    return design;
}

// The controls whose exit recomputes the days and totals.
const char *const Recomputing[] = {"wa_LDawm", "Wa_BHDays", "Wa_BMDays", "WA_MKAAMNT2",
                                   "WA_OTHER", "WA_OTHER2", "WA_Discnt", "WA_Discnt2",
                                   "WA_Other1", "WA_Other12"};

} // namespace

Twend_service::Twend_service(QWidget *parent)
    : PayrollRecordWindow(settlementDesign(), parent)
{
    // The reason and the print button on the line of the buttons: the list keeps the height.
    QBoxLayout *line = buttonLine();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(s("ComboBox1"));
    // The position of an item is the value stored in Wa_Type, so new reasons may only be added at
    // the end; another order would change the meaning of stored rows. rowShown() also limits the
    // value to 0..2 and must grow with this list.
    ComboBox1->addItems({s("استقالة"), s("فصل"), s("إنهاء عمل")});
    line->insertWidget(0, new QLabel(s("سبب إنهاء الخدمة"), this));
    line->insertWidget(1, ComboBox1);
    QPushButton *print = addButton("BPrint", "طباعة F10");
    line->addWidget(print);
    control("WA_NUM")->setToolTip(s("نقرتان للبحث"));
    // activated is sent only when the person picks an item, not by setCurrentIndex(), so setting
    // the box from code does not come through here.
    connect(ComboBox1, &QComboBox::activated, this, [this](int reason) {
        Platform::runReportingErrors([this, reason] { reasonChosen(reason); });
    });
    connect(print, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BPrintClick(); }); });
    // Drops every connection from this click to this window, so that the base's handler does not
    // run beside newSettlement(). It has to come before the connect below, which it would
    // otherwise remove as well.
    disconnect(findButton(s("BNew")), &QAbstractButton::clicked, this, nullptr);
    connect(findButton(s("BNew")), &QAbstractButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { newSettlement(); }); });
    connect(&table(), &Platform::Dataset::currentRowChanged, this, [this] { rowShown(); });
    // Tight margins and spacing keep the five boxes of a line within the screen's width.
    Platform::compactLayouts(this);
    resize(1240, 760);
}

// The date cannot take the focus during an edit, as afterEditClick() disables it; this field can,
// and leaving it recomputes the totals.
QWidget *Twend_service::editFocus() const
{
    return control("wa_LDawm");
}

void Twend_service::showEvent(QShowEvent *event)
{
    PayrollRecordWindow::showEvent(event);
    // Sets two decimals for the amounts and day counts. A name that has no field in the table is
    // passed over.
    for (const char *amount :
         {"Wa_RATBDY", "all_ser_days", "Wa_BHDays", "Wa_BMDays", "Wa_CHDays", "Wa_CMDays",
          "WA_HOL", "WA_MKA", "WA_HOLAMNT", "WA_HOLAMNT2", "WA_MKAAMNT", "WA_MKAAMNT2",
          "WA_OTHER", "WA_OTHER2", "WA_latam", "WA_latam2", "WA_Discnt", "WA_Discnt2", "WA_Solf",
          "WA_Solf2", "WA_Qard", "WA_Other1", "WA_Other12", "dis_total", "dis_total2", "total",
          "total2"})
        if (Platform::Field *field = table().findField(s(amount)))
            field->setDisplayFormat(s("#####0.00"));
    // This comes before rowShown(), so that the reason box is set from the row found here.
    if (tag() == 2)
        Platform::runReportingErrors(
            [] { DM_WORKERS->TWLAWRD.locate(s("Wa_SerNo"), DM_WORKERS->OpenWorkerNo); });
    rowShown();
}

// A row being inserted is left out because its reason is chosen in the box and reaches Wa_Type
// only later; reading the field now would overwrite the choice.
void Twend_service::rowShown()
{
    // The reason of a stored settlement is shown as stored.
    Platform::Dataset &rows = table();
    if (!rows.isActive() || rows.isEmpty() || rows.state() == Platform::DatasetState::Insert)
        return;
    m_showingRow = true;
    // A stored value outside the list is shown as the nearest reason: 7 selects index 2 and -1
    // selects index 0. The row itself is not changed.
    ComboBox1->setCurrentIndex(std::clamp(rows.field(s("Wa_Type")).asInt(), 0, 2));
    m_showingRow = false;
}

// rowShown() does not touch the reason box for an inserted row, so without the reset the new
// settlement would start with the reason of the row shown before.
void Twend_service::newSettlement()
{
    BNewClick();
    ComboBox1->setCurrentIndex(0);
    control("WA_NUM")->setFocus();
}

// Recalculates as soon as the edit starts. The reason is written first, so that the calculation
// finds it in the row, and the date box is disabled afterwards so that the settlement keeps its
// day while it is edited.
void Twend_service::afterEditClick()
{
    Platform::Dataset &rows = table();
    if (!rows.isActive() || rows.isEmpty())
        return;
    rows.edit();
    rows.field(s("Wa_Type")).setValue(ComboBox1->currentIndex());
    showWarnings(Payroll::recalculateSettlement(*DM_WORKERS));
    control("WA_DATE")->setEnabled(false);
}

void Twend_service::showWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        Platform::messages().showMessage(warning);
}

// An empty number opens the employee search. If the row still has no number after it, the step
// ends without a message.
bool Twend_service::employeeLeft(Qt::FocusReason reason)
{
    auto *edit = static_cast<Platform::DataEdit *>(control("WA_NUM"));
    Platform::Dataset &rows = table();
    if (edit->text().trimmed().isEmpty()) {
        if (rows.isEditing())
            pickEmployeeInto("WA_NUM");
        if (rows.field(s("WA_NUM")).isNull())
            return false;
    }
    // The typed text goes before the field, because the event filter runs before the box handles
    // its own focus-out and the field may still hold the former number. With an empty box, as
    // after a search, the number comes from the field.
    const qint64 number = rows.isEditing() && !edit->text().trimmed().isEmpty()
        ? Platform::typedWholeNumber(edit->text())
        : rows.field(s("WA_NUM")).asLongLong();
    if (!Payroll::takeSettlementEmployee(*DM_WORKERS, number)) {
        Platform::messages().showMessage(s("رقم الموظف غير مسجل"));
        edit->setFocus();
        return false;
    }
    Platform::focusOnward(control("WA_DATE"), reason);
    return true;
}

// The order matters: the date goes into the row, a clashing new settlement is cancelled, a missing
// price is asked for, and only then are the amounts calculated.
bool Twend_service::dateLeft()
{
    Platform::Dataset &rows = table();
    if (!rows.isEditing())
        return true;   // a stored settlement is never recalculated by browsing
    auto *picker = static_cast<Platform::DataDatePicker *>(control("WA_DATE"));
    const QDate date = picker->dateValue();
    if (!date.isValid())
        return false;
    // An unchanged date is not written again.
    if (rows.field(s("WA_DATE")).asDate() != date)
        rows.field(s("WA_DATE")).setValue(date);
    const qint64 employee = rows.field(s("WA_NUM")).asLongLong();
    Platform::Connection &db = DM_WORKERS->connection();
    // Asked only for a new row: the check covers the same date too, so a stored settlement would
    // find itself. After the cancel the row is gone, which is why nothing below may run.
    if (rows.state() == Platform::DatasetState::Insert
        && Payroll::hasLaterSettlement(db, employee, date)) {
        Platform::messages().showMessage(s("سبق إحتساب راتب بنفس أو بعد التاريخ") + QLatin1Char('\n')
                                         + s("سيتم إلغاء السجل"));
        run("BCancel");
        return false;
    }
    // An employee without a currency code counts as currency 1. Only codes above 1 need a price,
    // so for 1 neither the lookup nor the prompt is reached.
    const int currency =
        db.scalar(s("SELECT COALESCE(w_curcode, 1) FROM WORKER WHERE W_NUM = :n"),
                  {{s("n"), employee}})
            .toInt();
    if (currency > 1 && !Payroll::storedPrice(db, currency, date)) {
        const QString name =
            db.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"), {{s("c"), currency}})
                .toString();
        // The result is not needed here, because the prompt stores the price itself. The
        // calculation goes on whether or not a price was saved.
        Twcur_price::ask(currency, name, rows.field(s("worker_name")).asString(), date, 0, this);
    }
    rows.field(s("Wa_Type")).setValue(ComboBox1->currentIndex());
    showWarnings(Payroll::recalculateSettlement(*DM_WORKERS));
    return true;
}

// Ignores calls made while rowShown() sets the box, and choices made while browsing, so that
// neither writes to a stored row. A new reason needs the totals only, not the full recalculation
// with its warnings.
void Twend_service::reasonChosen(int reason)
{
    Platform::Dataset &rows = table();
    if (m_showingRow || !rows.isEditing())
        return;
    rows.field(s("Wa_Type")).setValue(reason);
    Payroll::settlementTotals(*DM_WORKERS);
}

Platform::Report Twend_service::settlementReport()
{
    Platform::Report report = Platform::Report::fromTemplate(s("frWend_ser"));
    report.setDataset(s("frDBWLAWRD"), &table());
    return report;
}

void Twend_service::BPrintClick()
{
    Platform::Dataset &rows = table();
    if (!rows.isActive() || rows.isEmpty() || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = settlementReport();
    FrmPreview->printTelling(report, Dm1F->TGroupOptions, isDirectPrint());
}

// Field exits are handled here but not consumed, so the base and the control still see them. The
// employee step runs only for a row being inserted; during an edit, leaving the number does not
// load the employee again. A double click on the number while editing is consumed, since the
// search has already answered it. Nothing is checked while isFocusGoingToAbandon() holds.
bool Twend_service::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && table().isActive() && !isFocusGoingToAbandon()) {
        if (isFieldExit(event) && table().isEditing()) {
            if (watched == control("WA_NUM")
                && table().state() == Platform::DatasetState::Insert) {
                const auto reason = static_cast<QFocusEvent *>(event)->reason();
                Platform::runReportingErrors([this, reason] { employeeLeft(reason); });
            } else if (watched == control("WA_DATE")) {
                Platform::runReportingErrors([this] { dateLeft(); });
            } else {
                for (const char *name : Recomputing)
                    if (watched == control(name)) {
                        Platform::runReportingErrors(
                            [] { Payroll::settlementTotals(*DM_WORKERS); });
                        break;
                    }
            }
        } else if (event->type() == QEvent::MouseButtonDblClick && watched == control("WA_NUM")
                   && table().isEditing()) {
            Platform::runReportingErrors([this] { pickEmployeeInto("WA_NUM"); });
            return true;
        }
    }
    return PayrollRecordWindow::eventFilter(watched, event);
}
