/*
 * Forecasts a bank balance from accounts and a period entered by the user. The two account boxes
 * are handled on leaving them: eventFilter passes the focus loss to a handler that checks the
 * number, adds it to m_forecast and shows the account's name in a list, while leaving the
 * current-accounts box empty ends that list and shows the starting balance. BOkClick needs at
 * least one account of both kinds; it then hands the period to m_forecast, runs it and puts its
 * rows in the grid. Printing reuses those rows and the texts on display, so it has nothing to
 * print until the rows are open.
 */
#include "tbankexpbalf.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decodes the literals as UTF-8, which the Arabic captions need to come out right.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// Whether a box was left by the keyboard (Tab, Enter moving on) rather than by a click on
// another control, another window or a message box.
bool leftByKeys(Qt::FocusReason reason)
{
    // Qt's setFocus() without an argument reports OtherFocusReason, so a move made by code counts
    // as the keyboard here. A mouse click, a window switch or a popup gives false, and the
    // handlers then skip their own step to the next box.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason;
}

QString amountText(double amount)
{
    return Platform::formatNumber(amount, s("###,###,##0.00"));
}

} // namespace

// Binds m_forecast to the data module by reference, so DataModule1 must exist before this form is
// built and must outlive it. The controls are built first so that they are there when
// MyOnFormCreate receives the form.
TBankExpBalF::TBankExpBalF(QWidget *parent)
    : Accounting::ListFrame(parent, "BankExpBalF", "رصيد البنك المتوقع")
    , m_forecast(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TBankExpBalF::~TBankExpBalF() = default;

void TBankExpBalF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *inputs = new QHBoxLayout;

    auto *currency = new QGroupBox(s("العملة"), this);
    auto *currencyGrid = new QGridLayout(currency);
    CbCurrency = named(new QComboBox(currency), "CbCurrency");
    LbCurCode = named(new QLabel(s("1"), currency), "LbCurCode");
    EdStart = readOnlyBox(currency, s("EdStart"));
    currencyGrid->addWidget(CbCurrency, 0, 0);
    currencyGrid->addWidget(LbCurCode, 0, 1);
    currencyGrid->addWidget(new QLabel(s("مجموع الأرصدة"), currency), 1, 0, 1, 2);
    currencyGrid->addWidget(EdStart, 2, 0, 1, 2);
    inputs->addWidget(currency);

    GbCurrent = named(new QGroupBox(s("الحسابات الجارية (أدخل رقم الحساب ثم Tab)"), this),
                      "GbCurrent");
    auto *currentLayout = new QVBoxLayout(GbCurrent);
    EdCurrent = named(new QLineEdit(GbCurrent), "EdCurrent");
    ListCurrent = named(new QListWidget(GbCurrent), "ListCurrent");
    currentLayout->addWidget(EdCurrent);
    currentLayout->addWidget(ListCurrent);
    // Stretch 1 here and on the cheque group gives these two the spare width; the currency and
    // period groups, added without a stretch, stay near their natural size.
    inputs->addWidget(GbCurrent, 1);

    GbCheque = named(new QGroupBox(s("حسابات التحصيل والدفع (أدخل رقم الحساب ثم Tab)"), this),
                     "GbCheque");
    auto *chequeLayout = new QVBoxLayout(GbCheque);
    EdCheque = named(new QLineEdit(GbCheque), "EdCheque");
    ListCheque = named(new QListWidget(GbCheque), "ListCheque");
    chequeLayout->addWidget(EdCheque);
    chequeLayout->addWidget(ListCheque);
    inputs->addWidget(GbCheque, 1);

    auto *period = new QGroupBox(s("حدد الفترة ثم موافق"), this);
    auto *periodGrid = new QGridLayout(period);
    DtFrom = named(new Platform::DataDatePicker(period), "DtFrom");
    DtTo = named(new Platform::DataDatePicker(period), "DtTo");
    // Both ends start at today, so the period is a single day until the user changes it.
    DtFrom->setDateValue(Platform::Clock::today());
    DtTo->setDateValue(Platform::Clock::today());
    BOk = addButton("BOk", "موافق", "موافق لتنفيذ التقرير");
    periodGrid->addWidget(new QLabel(s("من"), period), 0, 0);
    periodGrid->addWidget(DtFrom, 0, 1);
    periodGrid->addWidget(new QLabel(s("إلى"), period), 1, 0);
    periodGrid->addWidget(DtTo, 1, 1);
    periodGrid->addWidget(BOk, 2, 0, 1, 2);
    inputs->addWidget(period);
    for (QListWidget *list : {ListCurrent, ListCheque})
        list->setMaximumHeight(110);
    for (QLineEdit *box : {EdCurrent, EdCheque})
        Core::setNumberInput(box, Core::NumberInput::Whole);
    layout->addLayout(inputs);

    wwDBGrid1 = addListGrid(layout);
    // The window as wide as the columns, a long account's name among them, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);

    EdReceived = readOnlyBox(this, s("EdReceived"));
    EdPaid = readOnlyBox(this, s("EdPaid"));
    BPrint = addButton("BPrint", "F10");
    BClose = addCloseButton("Esc");
    addTotalsRow(layout, {{"مجموع الوارد", EdReceived}, {"مجموع الصادر", EdPaid}},
                 {BPrint, BClose});

    // The handlers are passed through run(), as are those started from eventFilter.
    connect(BOk, &QPushButton::clicked, this, [this] { run([this] { BOkClick(); }); });
    // The button passes false and the F10 key in eventFilter passes true; previewOrPrint receives
    // the difference.
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { printReport(false); }); });
    // activated is emitted for a choice by the user, not for setCurrentIndex, which is why
    // FormShow calls currencyChosen itself.
    connect(CbCurrency, &QComboBox::activated, this, [this] { run([this] { currencyChosen(); }); });
    resize(1000, 600);
}

void TBankExpBalF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    maximiseOnSmallScreen();
    // facmast is used later: the double click reads the picked number from it, and BOkClick looks
    // up account names in it.
    Core::OpenTablesByName(dm, {s("facmast"), s("Checks"), s("TCurType")});
    ListCurrent->clear();
    CbCurrency->clear();
    Platform::Statement currencies(dm.connection(),
                                   s("SELECT Cur_Code, Cur_Desc FROM CurTypes ORDER BY Cur_Code"));
    // The code travels as the item's data, so currencyChosen reads it back without searching by
    // description.
    while (currencies.next())
        CbCurrency->addItem(currencies.value(1).toString(), currencies.value(0));
    CbCurrency->setCurrentIndex(0);
    currencyChosen();
}

void TBankExpBalF::currencyChosen()
{
    // With no currencies in the table the index is -1; m_forecast then keeps the currency it
    // already had.
    if (CbCurrency->currentIndex() < 0)
        return;
    m_forecast.currency = CbCurrency->currentData().toInt();
    LbCurCode->setText(QString::number(m_forecast.currency));
}

bool TBankExpBalF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A focus loss is not consumed: after the handler the event still goes on to the base filter,
    // so the box can finish its own focus handling.
    if (type == QEvent::FocusOut && (watched == EdCurrent || watched == EdCheque)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (watched == EdCurrent)
            run([this, reason] { currentAccountLeft(reason); });
        else
            run([this, reason] { chequeAccountLeft(reason); });
    } else if (type == QEvent::MouseButtonDblClick && (watched == EdCurrent || watched == EdCheque)) {
        auto *box = static_cast<QLineEdit *>(watched);
        // The picked number is only put in the box; it is checked and added like a typed one when
        // the box is left. The cast to a 64-bit integer makes the text plain digits, without a
        // fraction or exponent.
        if (Core::SearchWindows::pickAccount())
            box->setText(QString::number(qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        // Consumed, so the line edit does not also select the word under the pointer.
        return true;
    } else if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F10
               && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        // The window() test above limits F10 to widgets of this form.
        run([this] { printReport(true); });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Looks the account up by number and shows a message for the reason of a refusal. The name is
// written only on success, so callers must not use it after false; the pointer must not be null.
bool TBankExpBalF::acceptAccount(qint64 number, bool checkCurrency, QString *name)
{
    Platform::Statement account(DataModule1->connection(),
                                s("SELECT MS_DESC, MS_CUR FROM Facmast WHERE MS_NUM = :n"));
    account.bind({{s("n"), number}});
    if (!account.next()) {
        Platform::messages().showMessage(s("رقم الحساب غير مسجل"));
        return false;
    }
    // Currency 1 accepts accounts of any currency. With currency 2 chosen, an account whose MS_CUR
    // is 2 passes and one with 1 is refused.
    if (checkCurrency && m_forecast.currency != 1
        && account.value(1).toInt() != m_forecast.currency) {
        Platform::messages().showMessage(s("عملة الحساب لا تساوي نوع العملة المختاره"));
        return false;
    }
    *name = account.value(0).toString();
    return true;
}

// Serves two purposes: a typed number is checked and added, and an empty box means the list is
// finished.
void TBankExpBalF::currentAccountLeft(Qt::FocusReason reason)
{
    const bool byKeys = leftByKeys(reason);
    const QString typed = EdCurrent->text().trimmed();
    if (typed.isEmpty()) {
        // With nothing entered yet there is no balance to work out, so the keyboard user is taken
        // back to the currency.
        if (m_forecast.currentAccounts.isEmpty()) {
            if (byKeys)
                CbCurrency->setFocus();
            return;
        }
        const double start = m_forecast.startBalance();
        // The starting balance is also left in the data module's RepBal2, which is shared beyond
        // this form.
        DataModule1->RepBal2 = start;
        EdStart->setText(amountText(start));
        if (byKeys)
            EdCheque->setFocus();
        return;
    }
    QString name;
    if (!acceptAccount(Platform::typedWholeNumber(typed), true, &name)) {
        // The refused number stays selected, so typing replaces it. The focus returns here even
        // after a mouse click, unlike the moves that depend on byKeys.
        EdCurrent->selectAll();
        EdCurrent->setFocus();
        return;
    }
    m_forecast.currentAccounts.append(Platform::typedWholeNumber(typed));
    ListCurrent->addItem(name);
    // Emptying the box lets the next Tab, with nothing typed, end the list.
    EdCurrent->clear();
    // Keeps the cursor here for the next account; after a click the focus stays where the user
    // went.
    if (byKeys)
        EdCurrent->setFocus();
}

// Works like currentAccountLeft, but an empty box computes nothing: it moves on to the period once
// at least one account is listed.
void TBankExpBalF::chequeAccountLeft(Qt::FocusReason reason)
{
    const bool byKeys = leftByKeys(reason);
    const QString typed = EdCheque->text().trimmed();
    if (typed.isEmpty()) {
        if (byKeys && !m_forecast.chequeAccounts.isEmpty())
            DtFrom->setFocus();
        return;
    }
    QString name;
    // The false skips the currency check, so these accounts may be in a currency other than the
    // chosen one.
    if (!acceptAccount(Platform::typedWholeNumber(typed), false, &name)) {
        EdCheque->selectAll();
        EdCheque->setFocus();
        return;
    }
    m_forecast.chequeAccounts.append(Platform::typedWholeNumber(typed));
    ListCheque->addItem(name);
    EdCheque->clear();
    if (byKeys)
        EdCheque->setFocus();
}

void TBankExpBalF::BOkClick()
{
    if (m_forecast.currentAccounts.isEmpty() || m_forecast.chequeAccounts.isEmpty())
        return;
    // startBalance() and run() take no arguments, so the period has to be stored in m_forecast
    // before them.
    m_forecast.from = DtFrom->dateValue();
    m_forecast.to = DtTo->dateValue();
    // Worked out again, since the currency or the accounts may have changed since the box was last
    // filled.
    EdStart->setText(amountText(m_forecast.startBalance()));
    const Accounting::BankForecast::Totals totals = m_forecast.run();
    Platform::Dataset &rows = m_forecast.rows();
    // The lookup field is added once; on later runs findField finds it and the rows stay open. It
    // matches Rcrd of a row with MS_NUM in facmast and shows MS_DESC. The dataset is closed while
    // the field is added and opened again afterwards.
    if (!rows.findField(s("AcName")) && DataModule1->facmast.isActive()) {
        rows.close();
        rows.addLookupField(s("AcName"), s("Rcrd"), &DataModule1->facmast, s("MS_NUM"),
                            s("MS_DESC"));
        rows.open();
    }
    wwDBGrid1->setDataset(&rows);
    // The order of this table is the order of the columns in the grid. A new column needs its
    // field and title here only.
    const struct { const char *field; const char *title; } columns[] = {
        {"Debit", "وارد"}, {"Credit", "صادر"}, {"Balance", "الرصيد"}, {"MDate", "تاريخ الحق"},
        {"Bill", "رقم الشيك"}, {"AcName", "اسم الحساب"}, {"Notes", "البيان"}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns)
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
    wwDBGrid1->setColumnWidth(s("AcName"), 200);
    wwDBGrid1->setColumnWidth(s("Notes"), 200);
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*wwDBGrid1, s("AcName"));
    // Pads to ten characters, so 250 becomes four spaces and "250.00"; printReport trims the
    // padding off again.
    EdReceived->setText(QString::asprintf("%10.2f", totals.received));
    EdPaid->setText(QString::asprintf("%10.2f", totals.paid));
    rows.first();
    wwDBGrid1->setFocus();
}

void TBankExpBalF::printReport(bool direct)
{
    // Leaves without a message when printing is not allowed or the rows are not open.
    if (!mayPrint() || !m_forecast.rows().isActive())
        return;
    Platform::Report report = Platform::Report::fromTemplate(s("BankExptPrint"));
    report.setDataset(s("BankExpBal"), &m_forecast.rows());
    // The currency, balance and totals are taken from the controls as text, so the report carries
    // the same figures and rounding as the screen.
    report.setVariable(s("CurName"), CbCurrency->currentText());
    report.setVariable(s("begbal"), EdStart->text());
    report.setVariable(s("Wtot"), EdReceived->text().trimmed());
    report.setVariable(s("Stot"), EdPaid->text().trimmed());
    report.setVariable(s("bgdate"), DtFrom->dateValue().toString(s("dd/MM/yyyy")));
    report.setVariable(s("endate"), DtTo->dateValue().toString(s("dd/MM/yyyy")));
    previewOrPrint(report, direct);
}
