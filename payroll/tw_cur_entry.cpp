/*
 * Keeps a list of currency prices and lets the user reach one by choosing a currency and a day.
 * The price field is bound to the shared DM_WORKERS->TCurPrices, but the currency and date boxes
 * are not: code copies the current row into them, and leaving the date box turns their values into
 * an edit or a new row. Showing the window opens the tables, fills the currency list and only then
 * shows the current row, which needs that list. Closing goes through Payroll::closeWindowTables,
 * which can keep the window open.
 */
#include "tw_cur_entry.h"

#include "payrollwindows.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "personnel/tdm_workers.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/sqlvalue.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The same list is used for opening the tables and for closing them, so a table added here takes
// part in both.
const QStringList &tables()
{
    static const QStringList names = {QStringLiteral("TCurType"), QStringLiteral("TCurPrices")};
    return names;
}

Platform::Dataset &prices()
{
    return DM_WORKERS->TCurPrices;
}

} // namespace

Tw_cur_entry::Tw_cur_entry(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("w_cur_entry"));
    setWindowTitle(s("ملف العملات"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(this);
    auto *form = new QFormLayout(box);
    layout->addWidget(box);
    CurrencyBox = new QComboBox(box);
    CurrencyBox->setObjectName(QStringLiteral("CurrencyBox"));
    CurrencyBox->setMinimumWidth(200);
    DateBox = new Platform::DataDatePicker(box);
    DateBox->setObjectName(QStringLiteral("DateBox"));
    // Leaving this box is what starts choosePrice, by way of eventFilter.
    DateBox->installEventFilter(this);
    PriceEdit = new Platform::DataEdit(box);
    PriceEdit->setObjectName(QStringLiteral("DbEdit1"));
    PriceEdit->setDataField(&prices(), QStringLiteral("Cur_Price"));
    Core::setNumberInput(PriceEdit, Core::NumberInput::Decimal);
    form->addRow(s("اسم العملة"), CurrencyBox);
    form->addRow(s("التاريخ"), DateBox);
    form->addRow(s("السعر"), PriceEdit);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&prices());
    // The style's minimum would widen every column past the width it is given.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(24);
    DBGrid1->setColumns({QStringLiteral("CurDesc"), QStringLiteral("Cur_Date"),
                         QStringLiteral("Cur_Price")});
    DBGrid1->setColumnTitle(QStringLiteral("CurDesc"), s("اسم العملة"));
    DBGrid1->setColumnTitle(QStringLiteral("Cur_Date"), s("التاريخ"));
    DBGrid1->setColumnTitle(QStringLiteral("Cur_Price"), s("السعر"));
    DBGrid1->setColumnWidth(QStringLiteral("CurDesc"), 220);
    DBGrid1->setReadOnly(true);
    DBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(DBGrid1, 1);

    QList<QPushButton *> buttons;
    const struct { const char *name; const char *caption; } captions[] = {
        {"BNew", "جديد"}, {"BEdit", "تعديل"}, {"Bsave", "حفظ"}, {"BDel", "حذف"},
        {"bfirst", "الأول"}, {"BPrior", "السابق"}, {"BNext", "التالي"}, {"BLast", "الأخير"},
        {"BClose", "خروج"}};
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));
    // Wraps each handler so that an exception thrown by a refused save or delete is reported
    // instead of escaping into Qt's event loop.
    auto on = [this](const char *button, auto handler) {
        connect(findButton(QString::fromLatin1(button)), &QAbstractButton::clicked, this,
                [handler] { Platform::runReportingErrors(handler); });
    };
    on("BNew", [this] { BNewClick(); });
    on("BEdit", [this] { BEditClick(); });
    on("Bsave", [this] { BSaveClick(); });
    on("BDel", [this] { BDelClick(); });
    Core::ConnectNavigationButtons(*this, prices());
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);
    // The two choice boxes have no data binding, so each move in the list has to be copied into
    // them by hand.
    connect(&prices(), &Platform::Dataset::currentRowChanged, this, [this] { showRowChoice(); });
    resize(640, 520);
    Core::MyOnFormCreate(this);
}

Tw_cur_entry::~Tw_cur_entry() = default;

void Tw_cur_entry::run(const char *action)
{
    Core::FormButtonAction(prices(), *this, QString::fromLatin1(action));
}

void Tw_cur_entry::fillCurrencies()
{
    CurrencyBox->clear();
    // The code is stored as item data and the name is the visible text. Currency 1 is left out, in
    // agreement with choosePrice, which ignores codes below 2.
    Platform::Statement rows(DM_WORKERS->connection(),
                             s("SELECT Cur_Code, Cur_Desc FROM CurTypes WHERE Cur_Code > 1 "
                               "ORDER BY Cur_Code"));
    while (rows.next())
        CurrencyBox->addItem(rows.value(1).toString(), rows.value(0));
}

void Tw_cur_entry::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        Core::OpenTablesByName(*DM_WORKERS, tables());
        // The list must be filled before showRowChoice runs, because that looks the row's currency
        // up among the items.
        fillCurrencies();
        run("Show");
        showRowChoice();
    });
}

void Tw_cur_entry::showRowChoice()
{
    // While a new row is being entered the boxes hold the user's own choice, which the unfinished
    // row must not overwrite.
    if (!prices().isActive() || prices().isEmpty()
        || prices().state() == Platform::DatasetState::Insert)
        return;
    // findData gives -1 for a currency that is not in the list, such as code 1; the box then keeps
    // its previous selection.
    const int at = CurrencyBox->findData(prices().field(QStringLiteral("Cur_Code")).asInt());
    if (at >= 0)
        CurrencyBox->setCurrentIndex(at);
    DateBox->setDateValue(prices().field(QStringLiteral("Cur_Date")).asDate());
}

void Tw_cur_entry::choosePrice(int currency, const QDate &day)
{
    Platform::Dataset &rows = prices();
    // An empty currency box yields 0 here, so nothing happens until both a currency and a valid
    // day are chosen.
    if (currency < 2 || !day.isValid())
        return;
    // A new row started for an earlier choice is dropped before the search, so changing the day
    // does not leave a half-entered price behind.
    if (rows.state() == Platform::DatasetState::Insert)
        rows.cancel();
    // The range runs from the start of the day up to, but not including, the next day, so a price
    // stored at any hour is found: one of 12:00 on 5 March matches 5 March and not 6 March. If a
    // day has several prices, the latest time wins, then the highest rowid.
    const QVariant stored = DM_WORKERS->connection().scalar(
        s("SELECT rowid FROM CurPrice WHERE Cur_Code = :c AND Cur_Date >= :d AND Cur_Date < :n "
          "ORDER BY Cur_time DESC, rowid DESC LIMIT 1"),
        {{s("c"), currency}, {s("d"), day}, {s("n"), day.addDays(1)}});
    if (stored.isValid()) {
        // The dataset is walked row by row until its key equals the rowid found, because the edit
        // applies to the current row.
        for (rows.first(); !rows.eof(); rows.next())
            if (rows.currentKey() == stored.toLongLong())
                break;
        Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
        rows.edit();
    } else {
        // The new row must exist before its currency and day can be set. Both come from the choice
        // boxes, which leaves only the price to type.
        run("BNew");
        rows.field(QStringLiteral("Cur_Code")).setValue(currency);
        rows.field(QStringLiteral("Cur_Date")).setValue(day);
        findButton(QStringLiteral("Bsave"))->setEnabled(true);
    }
    PriceEdit->setReadOnly(false);
    PriceEdit->setFocus();
}

void Tw_cur_entry::BNewClick()
{
    // No row is created yet. The user first picks a currency and a day, and leaving the date box
    // calls choosePrice, which starts or finds the row.
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    CurrencyBox->setFocus();
}

void Tw_cur_entry::BEditClick()
{
    if (prices().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    PriceEdit->setFocus();
}

void Tw_cur_entry::BSaveClick()
{
    // A value still being typed has to reach the dataset first; if it is not accepted, the save is
    // given up and the row stays in edit.
    if (!commitEdits())
        return;
    run("BSave");
}

void Tw_cur_entry::BDelClick()
{
    Platform::Dataset &rows = prices();
    // A row that was never stored is simply cancelled, without the question asked for a stored
    // one.
    if (rows.state() == Platform::DatasetState::Insert) {
        run("BCancel");
        return;
    }
    if (rows.isEmpty())
        return;
    // The preset answer is No, so pressing Enter by reflex does not delete the price.
    if (!Platform::messages().askYesNo(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف"),
                                       Platform::MessageService::Answer::No,
                                       Platform::MessageService::Icon::Stop))
        return;
    rows.deleteRecord();
    run("BDel");
}

bool Tw_cur_entry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DateBox && event->type() == QEvent::FocusOut && isVisible()
        && !isFocusGoingToAbandon()) {
        // A lost focus counts as a choice only when the user really moves on within the window and
        // the date can be edited. Otherwise looking through the list, or switching to another
        // program, could start an edit or a new price.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !DateBox->isReadOnly())
            Platform::runReportingErrors([this] {
                choosePrice(CurrencyBox->currentData().toInt(), DateBox->dateValue());
            });
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void Tw_cur_entry::closeEvent(QCloseEvent *event)
{
    // Once the tables have been closed successfully, a further close event goes straight to the
    // base class. A refusal ignores the event, leaves the flag unset, and the next attempt asks
    // again.
    if (!m_closing) {
        if (!Payroll::closeWindowTables(*this, tables())) {
            event->ignore();
            return;
        }
        m_closing = true;
    }
    Platform::FormWindow::closeEvent(event);
}
