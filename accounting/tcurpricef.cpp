/*
 * Lists currency rates by period and currency, and edits the one chosen. Two datasets work side by
 * side: the query QCurPrices fills the read-only grid, while the table behind prices() feeds the
 * edit panel and takes the posts and deletes. followGrid() ties them by moving the table to the
 * grid's row. Filter choices are stored in m_filter and end in RunQuery(), as do saving and
 * deleting, so the list shows the new state. While a rate is added, eventFilter() turns the exits
 * from the fields into checks and focus moves.
 */
#include "tcurpricef.h"

#include "tdmac.h"

#include "core/docrights.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/reporterrors.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Goes through DataModule1 at each call, so no reference is bound before the data module exists.
Platform::Dataset &prices()
{
    return DataModule1->TCurPrices;
}

Platform::Dataset &currencies()
{
    return DataModule1->TCurType;
}

} // namespace

// Builds, binds and connects the controls but opens no data; that waits for the first showEvent().
// The buttons are added before the connections, which find them by name, and MyOnFormCreate() runs
// last, when the controls exist.
TCurpricef::TCurpricef(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("Curpricef"));
    setWindowTitle(text("أسعار العملات الأجنبية"));
    QCurPrices.setConnection(&DataModule1->connection());
    QCurPrices.setObjectName(QStringLiteral("QCurPrices"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    // The edit panel.
    auto *panel = new QGroupBox(this);
    auto *form = new QFormLayout(panel);
    top->addWidget(panel, 1);
    DBEdit1 = new Platform::DataEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // This edit and the currency list below are bound to the same field, Cur_Code, so a currency
    // can be given by number or by name.
    DBEdit1->setDataField(&prices(), QStringLiteral("Cur_Code"));
    // Three digits at most, so the highest code that can be typed is 999.
    DBEdit1->setMaxLength(3);
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    form->addRow(text("رقم العملة"), DBEdit1);
    DBLookupComboBox1 = new Platform::DataLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setLookup(&currencies(), QStringLiteral("Cur_Code"),
                                 QStringLiteral("Cur_Desc"));
    DBLookupComboBox1->setDataField(&prices(), QStringLiteral("Cur_Code"));
    form->addRow(text("اسم العملة"), DBLookupComboBox1);
    DBDateTimePicker1 = new Platform::DataDatePicker(this);
    DBDateTimePicker1->setObjectName(QStringLiteral("DBDateTimePicker1"));
    DBDateTimePicker1->setDataField(&prices(), QStringLiteral("Cur_Date"));
    form->addRow(text("التاريخ"), DBDateTimePicker1);
    DBEdit3 = new Platform::DataEdit(this);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setDataField(&prices(), QStringLiteral("Cur_time"));
    form->addRow(text("الوقت"), DBEdit3);
    DBEdit4 = new Platform::DataEdit(this);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->setDataField(&prices(), QStringLiteral("Cur_Price"));
    Core::setNumberInput(DBEdit4, Core::NumberInput::Decimal);
    form->addRow(text("السعر"), DBEdit4);

    // The filters.
    auto *filters = new QVBoxLayout;
    top->addLayout(filters, 1);
    auto *dates = new QGroupBox(text("التاريخ"), this);
    auto *datesLayout = new QFormLayout(dates);
    // Radio buttons exclude each other within one parent. Each pair has its own group box, so the
    // choice of dates and the choice of currency stay independent.
    RadioButton1 = new QRadioButton(text("الكل"), dates);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(text("تحديد"), dates);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto *dateChoice = new QHBoxLayout;
    dateChoice->addWidget(RadioButton1);
    dateChoice->addWidget(RadioButton2);
    datesLayout->addRow(dateChoice);
    // The filter's date pickers are bound to no field, unlike the rate's own date above:
    // RunQuery() and choosePeriod() set them.
    wwDBDateTimePicker1 = new Platform::DataDatePicker(dates);
    wwDBDateTimePicker1->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(dates);
    wwDBDateTimePicker2->setObjectName(QStringLiteral("wwDBDateTimePicker2"));
    datesLayout->addRow(text("من"), wwDBDateTimePicker1);
    datesLayout->addRow(text("إلى"), wwDBDateTimePicker2);
    filters->addWidget(dates);
    auto *currencyGroup = new QGroupBox(text("العملة"), this);
    auto *currencyLayout = new QFormLayout(currencyGroup);
    RadioButton3 = new QRadioButton(text("الكل"), currencyGroup);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4 = new QRadioButton(text("تحديد"), currencyGroup);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    auto *currencyChoice = new QHBoxLayout;
    currencyChoice->addWidget(RadioButton3);
    currencyChoice->addWidget(RadioButton4);
    currencyLayout->addRow(currencyChoice);
    ComboBox1 = new QComboBox(currencyGroup);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    currencyLayout->addRow(ComboBox1);
    filters->addWidget(currencyGroup);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    // The grid shows a query's result; a rate is changed in the panel, through the table.
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    // The names are the ones findButton() is called with below and in the exit handlers, so a name
    // changed here must be changed there too. Their capitals are uneven, as in "bfirst" beside
    // "BPrior".
    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"}, {"BCancel", "تجاهل"},
        {"BDel", "حذف"}, {"BPrint", "طباعة"}, {"bfirst", "الأول"}, {"BPrior", "السابق"},
        {"BNext", "التالي"}, {"BLast", "الأخير"}, {"BClose", "خروج"},
    };
    QList<QPushButton *> buttons;
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));

    connect(findButton(QStringLiteral("BNew")), &QAbstractButton::clicked, this,
            [this] { BNewClick(); });
    connect(findButton(QStringLiteral("BEdit")), &QAbstractButton::clicked, this,
            [this] {
                // The right is asked for first: when RequireDocAction() throws, edit mode is not
                // entered and the error is reported.
                Platform::runReportingErrors([this] {
                    Core::RequireDocAction(RightsType, Core::DocAction::Edit);
                    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
                });
            });
    connect(findButton(QStringLiteral("Bsave")), &QAbstractButton::clicked, this,
            [this] { BSaveClick(); });
    connect(findButton(QStringLiteral("BDel")), &QAbstractButton::clicked, this,
            [this] { BDelClick(); });
    connect(findButton(QStringLiteral("BPrint")), &QAbstractButton::clicked, this,
            [this] { PrintPrices(); });
    // A rate being added or changed can be abandoned as soon as it is started.
    Core::ConnectCancelButton(*this, prices());
    // Button and action names differ in case for the first entry: "bfirst" runs "BFirst". The
    // lambdas below keep the action pointer after this array is gone, which works because it
    // points to a string literal.
    const struct { const char *name; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    for (const auto &move : moves)
        connect(findButton(QString::fromLatin1(move.name)), &QAbstractButton::clicked, this,
                [this, action = move.action] { run(action); });
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);

    // clicked is sent for the user's clicks but not for setChecked(), so chooseAllDates() can set
    // the button itself without coming back here.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { chooseAllDates(); });
    });
    // Only opens the pickers. The list stays as it was until the second date is left, when
    // eventFilter() calls choosePeriod().
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        wwDBDateTimePicker1->setEnabled(true);
        wwDBDateTimePicker2->setEnabled(true);
        wwDBDateTimePicker1->setFocus();
    });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { chooseAllCurrencies(); });
    });
    // The list is filtered later, once a name is picked in ComboBox1.
    connect(RadioButton4, &QRadioButton::clicked, this, [this] {
        ComboBox1->setEnabled(true);
        ComboBox1->setFocus();
    });
    // activated comes only from the user's choice, so the setCurrentIndex() calls in this class do
    // not run the query a second time.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors(
            [this, index] { chooseCurrency(ComboBox1->itemText(index)); });
    });
    connect(&QCurPrices, &Platform::Dataset::currentRowChanged, this, [this] {
        Platform::runReportingErrors([this] { followGrid(); });
    });
    resize(760, 520);
    Core::MyOnFormCreate(this);
}

TCurpricef::~TCurpricef() = default;

// The move buttons act on the table behind the edit panel, not on the grid's query.
void TCurpricef::run(const char *action)
{
    Platform::runReportingErrors([this, action] {
        Core::FormButtonAction(prices(), *this, QString::fromLatin1(action));
    });
}

void TCurpricef::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window can receive several show events, for instance after being hidden, but the filters
    // and the list are set up only on the first.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        // The tables belong to the data module and may already be open.
        if (!prices().isActive())
            prices().open();
        if (!currencies().isActive())
            currencies().open();
        fillCurrencyList();
        // The filter and the controls are brought to the same state, all dates and all currencies,
        // before RunQuery(), which reads RadioButton1 to decide whether to fill the date pickers.
        m_filter = {};
        RadioButton1->setChecked(true);
        RadioButton3->setChecked(true);
        wwDBDateTimePicker1->setEnabled(false);
        wwDBDateTimePicker2->setEnabled(false);
        ComboBox1->setEnabled(false);
        RunQuery();
        Core::FormButtonAction(prices(), *this, QStringLiteral("Show"));
        // Without DmAc the grid sorts by its own means. With it, DmAc sorts the dataset, and the
        // arrow is drawn only when it returns an order for that field.
        wwDBGrid1->setSortHandler([](Platform::DataGrid &grid, const QString &field) {
            if (!DmAc)
                return Platform::DataGrid::sortByField(grid, field);
            DmAc->WwDbgridSort(*grid.dataset(), field);
            if (const auto order = DmAc->WwDbgridTitImg(field))
                grid.setSortIndicator(field, *order);
        });
    });
}

void TCurpricef::fillCurrencyList()
{
    ComboBox1->clear();
    // Only the names go into the list, in the order of their codes; chooseCurrency() finds the
    // code again from the name.
    Platform::Statement names(DataModule1->connection(),
                              text("SELECT Cur_Desc FROM CurTypes ORDER BY Cur_Code"));
    while (names.next())
        ComboBox1->addItem(names.value(0).toString());
    // A combo box selects its first item by itself when filled; -1 undoes that, so no currency
    // looks chosen.
    ComboBox1->setCurrentIndex(-1);
}

void TCurpricef::RunQuery()
{
    // Closed first, because preparePricesQuery() sets up the query from the filter anew.
    QCurPrices.close();
    Accounting::CurrencyRules::preparePricesQuery(QCurPrices, m_filter);
    QCurPrices.open();
    const struct { const char *field; const char *title; } columns[] = {
        {"Cur_Code", "رقم العملة"}, {"Cur_Desc", "اسم العملة"}, {"Cur_Date", "التاريخ"},
        {"Cur_time", "الوقت"}, {"Cur_Price", "السعر"}};
    // The titles and the formats below are applied after each open, when the result's fields are
    // there.
    for (const auto &column : columns)
        QCurPrices.field(QString::fromLatin1(column.field)).setDisplayLabel(text(column.title));
    QCurPrices.field(QStringLiteral("Cur_time")).setDisplayFormat(QStringLiteral("hh:mm"));
    // Shows five decimals, so a rate of 3.75 reads 3.75000.
    QCurPrices.field(QStringLiteral("Cur_Price")).setDisplayFormat(QStringLiteral("####0.00000"));
    // Attached once; later runs reuse the same dataset and leave the grid's binding alone.
    if (wwDBGrid1->dataset() != &QCurPrices)
        wwDBGrid1->setDataset(&QCurPrices);
    // With no period chosen the pickers show the dates of the list's last and first rows. last()
    // is visited before first(), so the list ends on its first row. An empty list leaves the
    // pickers as they were.
    if (RadioButton1->isChecked() && !QCurPrices.isEmpty()) {
        QCurPrices.last();
        wwDBDateTimePicker2->setDateValue(QCurPrices.field(QStringLiteral("Cur_Date")).asDate());
        QCurPrices.first();
        wwDBDateTimePicker1->setDateValue(QCurPrices.field(QStringLiteral("Cur_Date")).asDate());
    }
    // Brings the edit panel to the list's current row after the new reading.
    followGrid();
}

void TCurpricef::followGrid()
{
    // While a rate is being typed the table must stay on it, so moves in the grid are ignored
    // until it is saved or dropped.
    if (!QCurPrices.isActive() || QCurPrices.isEmpty() || !prices().isActive()
        || prices().isEditing())
        return;
    // All three fields are needed: one currency can have several rates, even on one day, and the
    // time tells those apart.
    prices().locate(QStringLiteral("Cur_Code;Cur_Date;Cur_time"),
                    {QCurPrices.field(QStringLiteral("Cur_Code")).value(),
                     QCurPrices.field(QStringLiteral("Cur_Date")).value(),
                     QCurPrices.field(QStringLiteral("Cur_time")).value()});
}

void TCurpricef::chooseAllDates()
{
    RadioButton1->setChecked(true);
    // choosePeriod() sets this switch to 0. The from and to of an earlier period stay in the
    // filter; only the switch changes.
    m_filter.dateSwitch = 9;
    wwDBDateTimePicker1->setEnabled(false);
    wwDBDateTimePicker2->setEnabled(false);
    RunQuery();
}

void TCurpricef::choosePeriod(const QDate &from, const QDate &to)
{
    // Checked before RunQuery(), which would otherwise overwrite both pickers with the dates found
    // in the list.
    RadioButton2->setChecked(true);
    wwDBDateTimePicker1->setEnabled(true);
    wwDBDateTimePicker2->setEnabled(true);
    wwDBDateTimePicker1->setDateValue(from);
    wwDBDateTimePicker2->setDateValue(to);
    m_filter.dateSwitch = 0;
    m_filter.from = from;
    m_filter.to = to;
    RunQuery();
}

void TCurpricef::chooseAllCurrencies()
{
    // Set here because the method is also reached without a click: from a name that has no code,
    // and from leaving the currency list with nothing selected.
    RadioButton3->setChecked(true);
    m_filter.currencySwitch = 9;
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEnabled(false);
    RunQuery();
}

void TCurpricef::chooseCurrency(const QString &name)
{
    // The filter works on the code, so the name is translated first. A name whose Cur_Code is 2
    // gives a filter on currency 2; an empty or unregistered name falls back to all currencies.
    const QVariant code =
        currencies().lookup(QStringLiteral("Cur_Desc"), {name}, QStringLiteral("Cur_Code"));
    if (name.isEmpty() || !code.isValid()) {
        chooseAllCurrencies();
        return;
    }
    RadioButton4->setChecked(true);
    ComboBox1->setEnabled(true);
    // findText() gives -1 for a name missing from the list, which leaves the box with no
    // selection.
    ComboBox1->setCurrentIndex(ComboBox1->findText(name));
    m_filter.currencySwitch = 0;
    m_filter.currency = code.toInt();
    RunQuery();
}

void TCurpricef::BNewClick()
{
    Platform::runReportingErrors([this] {
        // Asked before anything changes, so a refusal leaves the panel and the table as they were.
        Core::RequireDocAction(RightsType, Core::DocAction::Add);
        Core::FormButtonAction(prices(), *this, QStringLiteral("BNew"));
        // Both ways of giving the currency are opened after FormButtonAction(), so nothing it does
        // to the panel can close them again.
        DBEdit1->setEnabled(true);
        DBLookupComboBox1->setEnabled(true);
        DBEdit1->setReadOnly(false);
        DBEdit1->setFocus();
    });
}

void TCurpricef::BSaveClick()
{
    // When a field's text cannot be taken into the row, nothing is saved and the window stays as
    // it is.
    if (!commitEdits())
        return;
    Platform::runReportingErrors([this] {
        // A new rate needs a foreign currency's code; any other result sends the focus back to the
        // code and leaves the row unsaved. For an existing rate the code is not checked again.
        if (prices().state() == Platform::DatasetState::Insert) {
            const auto code = Accounting::CurrencyRules(*DataModule1)
                                  .rateCode(prices().field(QStringLiteral("Cur_Code")).asString());
            if (code != Accounting::CurrencyRules::RateCode::Foreign) {
                DBEdit1->setFocus();
                return;
            }
        }
        if (prices().isEditing()) {
            // The right follows the row's state, Add for a new rate and Edit for a changed one,
            // and is read before post() ends that state.
            Core::RequireDocAction(RightsType,
                                   prices().state() == Platform::DatasetState::Insert
                                       ? Core::DocAction::Add : Core::DocAction::Edit);
            prices().post();
        }
        // Reached only when post() succeeds. After an error the row is still being edited, which
        // is how closeEvent() learns that the save failed.
        Core::FormButtonAction(prices(), *this, QStringLiteral("BSave"));
        RunQuery();
    });
}

void TCurpricef::BDelClick()
{
    Platform::runReportingErrors([this] {
        if (prices().isEmpty())
            return;
        Core::RequireDocAction(RightsType, Core::DocAction::Edit);
        if (Platform::messages().confirm(text("هل تريد حذف هذا السجل "), text("تأكيد الحذف"))) {
            if (prices().isEditing())
                prices().cancel();
            if (!prices().isEmpty())
                prices().deleteRecord();
        }
        // The buttons and the list are refreshed after either answer to the question.
        Core::FormButtonAction(prices(), *this, QStringLiteral("BDel"));
        RunQuery();
    });
}

// Leaving the code of a rate being added: an empty code lets the currency be chosen by name,
// the local currency and unknown codes are refused, a foreign code may be saved.
void TCurpricef::codeLeft()
{
    using RateCode = Accounting::CurrencyRules::RateCode;
    // Judges the text in the edit rather than the field's value, whereas BSaveClick() reads the
    // field after committing it.
    switch (Accounting::CurrencyRules(*DataModule1).rateCode(DBEdit1->text())) {
    case RateCode::Empty:
        DBLookupComboBox1->setFocus();
        break;
    case RateCode::Local:
        Platform::messages().showMessage(text("يجب تسجيل رقم عملة اجنبية"));
        DBEdit1->setFocus();
        break;
    case RateCode::Unknown:
        Platform::messages().showMessage(
            text("رقم العملة غير مسجل يمكنك اضافة عملات من ملف العملات"));
        DBEdit1->setFocus();
        break;
    case RateCode::Foreign:
        // The one result that enables Save; the others only move the focus.
        findButton(QStringLiteral("Bsave"))->setEnabled(true);
        break;
    }
}

void TCurpricef::currencyListLeft()
{
    // Leaving the list without a currency returns to the code, and leaving an empty code leads to
    // the list, so the focus goes between the two until a currency is given or the rate is
    // abandoned.
    if (prices().field(QStringLiteral("Cur_Code")).asString().trimmed().isEmpty()) {
        DBEdit1->setFocus();
        return;
    }
    DBDateTimePicker1->setDateValue(Platform::Clock::today());
    // The date is also written to the row, so it is stored even if the user never touches the
    // picker.
    if (prices().isEditing())
        prices().field(QStringLiteral("Cur_Date")).setValue(Platform::Clock::today());
}

void TCurpricef::priceLeft()
{
    if (DBEdit4->text().trimmed().isEmpty()) {
        findButton(QStringLiteral("BDel"))->setEnabled(true);
        return;
    }
    // A typed price is the last step of the entry: Save is enabled and receives the focus. This
    // holds for a changed rate as well as for a new one.
    QAbstractButton *save = findButton(QStringLiteral("Bsave"));
    save->setEnabled(true);
    save->setFocus();
}

// Printable keys are swallowed in ComboBox1, so typing letters does not jump to another currency.
// Arrow keys carry no text and Enter is not printable, so both pass through.
bool TCurpricef::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the fields' exits and the keys
    // of the currency list are handled here.
    if (event->type() == QEvent::KeyPress && watched == ComboBox1
        && !static_cast<QKeyEvent *>(event)->text().isEmpty()
        && static_cast<QKeyEvent *>(event)->text().at(0).isPrint())
        return true;
    if (event->type() == QEvent::FocusOut && isVisible()) {
        // Switching to another window or opening a popup takes the focus only for a while, so
        // neither counts as leaving the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Going to "تجاهل" or "خروج" leaves the rate: its fields are not checked then.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !isFocusGoingToAbandon();
        const bool adding = prices().state() == Platform::DatasetState::Insert;
        // The lambda runs at once, so capturing the local variables by reference is sound.
        Platform::runReportingErrors([&] {
            if (!left)
                return;
            // The code and the name are checked only for a rate being added, the price in any
            // state. A period is applied when its second date is left and both dates are valid.
            // Leaving the currency list with a single currency asked for but none selected goes
            // back to all.
            if (adding && watched == DBEdit1)
                codeLeft();
            else if (adding && watched == DBLookupComboBox1)
                currencyListLeft();
            else if (watched == DBEdit4)
                priceLeft();
            else if (watched == wwDBDateTimePicker2 && wwDBDateTimePicker2->isEnabled()
                     && wwDBDateTimePicker1->dateValue().isValid()
                     && wwDBDateTimePicker2->dateValue().isValid())
                choosePeriod(wwDBDateTimePicker1->dateValue(), wwDBDateTimePicker2->dateValue());
            else if (watched == ComboBox1 && RadioButton4->isChecked()
                     && ComboBox1->currentIndex() < 0)
                chooseAllCurrencies();
        });
    }
    // Focus events are passed on after the checks above, so the field and the base window still
    // see them.
    return Platform::FormWindow::eventFilter(watched, event);
}

Platform::Report TCurpricef::pricesReport()
{
    Platform::Report report = Platform::Report::fromTemplate(QStringLiteral("CurPricesPrint"));
    report.setVariable(QStringLiteral("title"),
                       RadioButton4->isChecked() ? ComboBox1->currentText() : QString());
    // Tells the template whether a period was chosen. The two dates are passed in either case;
    // without a period they are the ones RunQuery() took from the list.
    report.setVariable(QStringLiteral("opdate"), RadioButton2->isChecked());
    report.setVariable(QStringLiteral("bgdate"),
                       wwDBDateTimePicker1->dateValue().toString(QStringLiteral("dd/MM/yyyy")));
    report.setVariable(QStringLiteral("endate"),
                       wwDBDateTimePicker2->dateValue().toString(QStringLiteral("dd/MM/yyyy")));
    // The report reads the grid's own query, so it prints the filtered list as shown, and the
    // query must stay open while it prints.
    report.setDataset(QStringLiteral("QCurPrices"), &QCurPrices);
    return report;
}

void TCurpricef::PrintPrices()
{
    const bool direct = isDirectPrint();
    Platform::runReportingErrors([this, direct] {
        // Printing goes through the preview window, also when direct; without it the button does
        // nothing.
        if (!FrmPreview)
            return;
        Platform::Report report = pricesReport();
        FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
    });
}

void TCurpricef::closeEvent(QCloseEvent *event)
{
    // Changes typed into a rate and not saved are not dropped unasked: Yes saves them as the
    // save button does (a rate it refuses keeps the window open), No drops them.
    if (prices().isActive() && prices().isEditing() && commitEdits() && prices().isModified()
        && Core::AskSaveChanges()) {
        // BSaveClick() reports its own errors and returns nothing, so the state of the table
        // afterwards tells whether the save went through.
        BSaveClick();
        if (prices().isEditing()) {
            // Keeps the window open with the typed rate still in it, so it can be corrected.
            event->ignore();
            return;
        }
    }
    Platform::runReportingErrors([this] {
        // Closed before the table, so followGrid() finds an inactive query and makes no search.
        QCurPrices.close();
        // Drops what the user chose not to save before the table is closed.
        if (prices().isEditing())
            prices().cancel();
        prices().close();
    });
    Platform::FormWindow::closeEvent(event);
}
