#include "voucherframe.h"

#include "entryaccounts.h"

#include "admin/menuwindows.h"
#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/linesescape.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include "platform/clock.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

VoucherFrame::VoucherFrame(const char *name, const char *caption, const QStringList &tables,
                           Platform::Dataset &document, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_tables(tables)
    , m_document(document)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s(caption));
}

VoucherFrame::~VoucherFrame()
{
    m_instance.hold(false);
}

void VoucherFrame::finishCreation()
{
    connectButtons();
    Core::MyOnFormCreate(this);
}

bool VoucherFrame::isEditing() const
{
    return DataModule1 && !DataModule1->BrowseMode;
}

void VoucherFrame::runReporting(const std::function<void()> &action)
{
    Platform::runReportingErrors(action);
}

// ---------------------------------------------------------------- controls

void VoucherFrame::buildNumberAndDate(QWidget *parent, const char *numberField,
                                      const char *dateField, Core::NumberInput input,
                                      std::optional<int> maxLength)
{
    DBEdit1 = new Platform::DataEdit(parent);
    DBEdit1->setObjectName(s("DBEdit1"));
    DBEdit1->setDataField(&m_document, s(numberField));
    if (maxLength)
        DBEdit1->setMaxLength(*maxLength);
    Core::setNumberInput(DBEdit1, input);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(parent);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&m_document, s(dateField));
}

void VoucherFrame::layOutRow(QGridLayout *grid, int row, std::initializer_list<HeaderCell> cells)
{
    int column = 0;
    for (const HeaderCell &cell : cells) {
        QWidget *widget = cell.widget ? cell.widget
                                      : new QLabel(s(cell.caption), grid->parentWidget());
        // A box keeps the width of a document or account number (up to twelve digits, fewer
        // when it takes fewer), however wide the captions and stamps sharing its column grow.
        if (auto *box = qobject_cast<QLineEdit *>(widget)) {
            const int digits = std::min(box->maxLength(), 12);
            const int frame = 8;   // the box's frame and margins, 4 pixels a side
            box->setMinimumWidth(std::max(
                box->minimumWidth(),
                box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + frame));
        }
        grid->addWidget(widget, row, column, 1, cell.span);
        column += cell.span;
    }
}

QLabel *VoucherFrame::copyOriginalLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(s("LCopyOriginal"));
    label->setStyleSheet(s("color: red; font-weight: bold;"));
    return label;
}

QGroupBox *VoucherFrame::buildBalanceBox(const char *name)
{
    m_balanceBox = new QGroupBox(s("رصيد الحساب"), this);
    m_balanceBox->setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(m_balanceBox);
    auto *caption = new QLabel(s("عملة محلية"), m_balanceBox);
    caption->setObjectName(s("Label10"));
    Label11 = new QLabel(m_balanceBox);
    Label11->setObjectName(s("Label11"));
    Label12 = new QLabel(m_balanceBox);
    Label12->setObjectName(s("Label12"));
    Label13 = new QLabel(m_balanceBox);
    Label13->setObjectName(s("Label13"));
    // One line, so that showing the box does not take the height of the lines grid.
    grid->setContentsMargins(6, 0, 6, 2);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(Label12, 0, 1);
    grid->addWidget(Label11, 0, 2);
    grid->addWidget(Label13, 0, 3);
    m_balanceBox->setVisible(false);
    return m_balanceBox;
}

void VoucherFrame::showLineAccountBalance(Platform::Dataset &lines, const char *field)
{
    const double account = lines.isActive() && (!lines.isEmpty() || lines.isEditing())
        ? lines.field(s(field)).asFloat() : 0;
    const std::optional<AccountBalance> balance =
        account != 0 ? accountBalance(*DataModule1, account) : std::nullopt;
    m_balanceBox->setVisible(balance.has_value());
    if (!balance)
        return;
    const int decimals = DataModule1->LocalDecimals;
    Core::showAmount(Label12, balance->local, decimals);
    Label11->setText(balance->currency);
    if (balance->foreign)
        Core::showAmount(Label13, *balance->foreign, decimals);
    else
        Label13->clear();
}

void VoucherFrame::addButtons(bool edit, bool print, ButtonText del, ButtonText restore,
                              ButtonText erase, const std::function<void()> &beforeClose)
{
    BNew = addButton("BNew", "جديد F6");
    if (edit)
        BEdit = addButton("BEdit", "تعديل F7");
    Bsave = addButton("Bsave", "حفظ F8");
    BDel = addButton("BDel", del.caption, del.hint);
    if (restore.caption)
        BCancel = addButton("BCancel", restore.caption, restore.hint);
    if (erase.caption)
        BErase = addButton("BErase", erase.caption, erase.hint);
    bfirst = addButton("bfirst", "الأول");
    BPrior = addButton("BPrior", "السابق");
    BNext = addButton("BNext", "التالي");
    BLast = addButton("BLast", "الأخير");
    if (print)
        BPrint = addButton("BPrint", "طباعة F10");
    if (beforeClose)
        beforeClose();
    BClose = addButton("BClose", "خروج Esc");
}

void VoucherFrame::layoutButtons(QVBoxLayout *layout, const QList<QPushButton *> &extra,
                                 std::optional<int> lineWidth)
{
    QList<QPushButton *> row;
    for (QPushButton *button : {BNew, BEdit, Bsave, BDel, BCancel, BErase, bfirst, BPrior, BNext,
                                BLast, BPrint}) {
        if (button)
            row.append(button);
    }
    row << extra << BClose;
    layout->addLayout(lineWidth ? buttonLines(row, *lineWidth) : buttonLines(row));
}

void VoucherFrame::onClickAction(QPushButton *button, const char *action)
{
    connect(button, &QPushButton::clicked, this, [this, action] {
        runReporting([this, action] {
            Core::FormButtonAction(m_document, *this, QString::fromLatin1(action));
        });
    });
}

void VoucherFrame::connectButtons()
{
    const struct { QPushButton *button; void (VoucherFrame::*handler)(); } handlers[] = {
        {BNew, &VoucherFrame::BNewClick},       {BEdit, &VoucherFrame::BEditClick},
        {Bsave, &VoucherFrame::BsaveClick},     {BDel, &VoucherFrame::BDelClick},
        {BCancel, &VoucherFrame::BCancelClick}, {BErase, &VoucherFrame::BEraseClick},
        {BPrint, &VoucherFrame::BPrintClick}};
    for (const auto &entry : handlers) {
        if (entry.button)
            onClick(entry.button, entry.handler);
    }
    if (BClose)
        connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    const struct { QPushButton *button; const char *action; } moves[] = {
        {bfirst, "BFirst"}, {BPrior, "BPrior"}, {BNext, "BNext"}, {BLast, "BLast"}};
    for (const auto &move : moves) {
        if (!move.button)
            continue;
        const char *action = move.action;
        connect(move.button, &QPushButton::clicked, this, [this, action] {
            runReporting([this, action] {
                Core::FormButtonAction(m_document, *this, QString::fromLatin1(action));
                documentMoved();
            });
        });
    }
}

// ---------------------------------------------------------------- cancel, restore, erase

bool VoucherFrame::confirmCancel()
{
    return Platform::messages().confirm(s("هل تريد إلغاء هذا السجل "), s("تأكيد إلغاء"));
}

bool VoucherFrame::confirmRestore()
{
    return Platform::messages().confirm(s("هل تريد إستعادة هذا السجل"), s("تأكيد إستعادة"));
}

bool VoucherFrame::confirmErase(const char *title)
{
    return Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s(title));
}

void VoucherFrame::BDelClick()
{
    if (!confirmCancel())
        return;
    markCancelled(true);
    Core::FormButtonAction(m_document, *this, s("BSave"));
}

void VoucherFrame::BCancelClick()
{
    if (isEditing()) {
        // Giving up what was typed: the stored document is shown again.
        Core::FormButtonAction(m_document, *this, s("BCancel"));
        typingAbandoned();
        return;
    }
    if (!confirmRestore())
        return;
    markCancelled(false);
    Core::FormButtonAction(m_document, *this, s("BSave"));
}

void VoucherFrame::BEraseClick()
{
    eraseConfirmed();
}

bool VoucherFrame::eraseConfirmed()
{
    if (!confirmErase())
        return false;
    eraseDocument();
    Core::FormButtonAction(m_document, *this, s("BDel"));
    return true;
}

// ---------------------------------------------------------------- new and edit

bool VoucherFrame::accountsExist()
{
    if (DataModule1->connection().scalar(s("SELECT 1 FROM Facmast LIMIT 1")).isValid())
        return true;
    Platform::messages().showMessage(s("لا توجد حسابات مفتوحة"));
    return false;
}

void VoucherFrame::takeType(int type)
{
    DataModule1->DocType = type;
    DataModule1->RefreshCountersOptions();
}

bool VoucherFrame::startNewDocument(int type)
{
    if (!accountsExist())
        return false;
    takeType(type);
    Core::FormButtonAction(m_document, *this, s("BNew"));
    return true;
}

void VoucherFrame::startEdit(int type)
{
    takeType(type);
    Core::SetFormEditMode(*this, false, s("BEdit"));
}

// ---------------------------------------------------------------- showing

void VoucherFrame::openTables(const QStringList &extra)
{
    Core::OpenTablesByName(*DataModule1, m_tables + extra);
}

void VoucherFrame::applyFormColors()
{
    std::optional<TDataModule1::FormColors> colors;
    if (DataModule1->RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
}

void VoucherFrame::setTypeCaption(const char *prefix)
{
    TDataModule1 &dm = *DataModule1;
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    setWindowTitle(s(prefix) + name.toString() + s(" [ ") + dm.CurGroupName + s(" ]"));
}

void VoucherFrame::showFound(bool found, const QString &missing)
{
    if (found)
        Core::FormButtonAction(m_document, *this, s("Show"));
    else
        Platform::messages().showMessage(missing);
}

void VoucherFrame::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_instance.hold(true);
    runReporting([this] { FormShow(); });
}

// ---------------------------------------------------------------- fields

void VoucherFrame::numberLeft()
{
    if (!DBEdit1->commit())
        return;
    if (Core::CheckDocNumber(DBEdit1->text()) == Core::DocNumberCheck::Refused) {
        DBEdit1->setFocus();
        return;
    }
    if (m_document.isEditing())
        m_document.post();
}

void VoucherFrame::dateLeft()
{
    Core::CheckDocDate(wwDBDateTimePicker1->dateValue());
}

bool VoucherFrame::ledgerKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    runReporting([this] {
        QVariantMap handed;
        const double account = m_document.isActive() && !m_document.isEmpty()
            ? m_document.field(s("Bl_acno")).asFloat() : 0;
        if (account > 0)
            handed.insert(s("Account"), account);
        Admin::openRegisteredWindow(s("TRAcLedger"), this, 5, QString(), handed);
    });
    return true;
}

void VoucherFrame::pickAccountInto(const char *field, std::optional<int> classification)
{
    if (classification)
        DataModule1->AcSearchClassif = *classification;
    Core::PickAccountIntoBill(s(field));
}

bool VoucherFrame::accountTaken(Platform::DataEdit *edit, std::optional<int> classification)
{
    if (!edit->commit())
        return false;
    Platform::Dataset &document = DataModule1->fbills;
    if (document.field(s("Bl_acno")).asFloat() == 0) {
        pickAccountInto("Bl_acno", classification);
        if (document.field(s("Bl_acno")).asFloat() == 0) {
            edit->setFocus();
            return false;
        }
    }
    return true;
}

bool VoucherFrame::headerReadyForLines(Platform::DataEdit *account, Platform::DataEdit *rate)
{
    Platform::Dataset &document = DataModule1->fbills;
    if (document.field(s("Bl_acno")).asFloat() == 0 && account->isEnabled()) {
        account->setFocus();
        return false;
    }
    if (document.field(s("Bl_cur")).asInt() > 1
        && document.field(s("Bl_CurPrice")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب أدخال سعر العملة"));
        rate->setFocus();
        return false;
    }
    return true;
}

void VoucherFrame::documentRateEntered(Platform::DataEdit *rate, bool currencyMayChange)
{
    if (currencyMayChange)
        rate->setReadOnly(DataModule1->fbills.field(s("Bl_cur")).asInt() <= 1);
}

void VoucherFrame::documentRateLeft(Platform::DataEdit *rate)
{
    Platform::Dataset &document = DataModule1->fbills;
    if (!rate->commit())
        return;
    const int currency = document.field(s("Bl_cur")).asInt();
    const double typed = document.field(s("Bl_CurPrice")).asFloat();
    if (currency > 1 && typed > 0)
        Core::StoreCurrencyRate(currency, typed, document.field(s("Bl_date")).asDate());
}

// ---------------------------------------------------------------- line grids

void VoucherFrame::setColumnRule(Platform::DataGrid *grid,
                                 std::function<Platform::ColumnExit(const QString &)> rule)
{
    grid->setColumnExitRule([rule = std::move(rule)](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = rule(fieldName); });
        return exit;
    });
}

void VoucherFrame::setLineRule(Platform::DataGrid *grid,
                               std::function<LineExit(const QString &)> rule)
{
    grid->setColumnExitRule([rule = std::move(rule)](const QString &fieldName) {
        LineExit exit;
        Platform::runReportingErrors([&] { exit = rule(fieldName); });
        return Platform::ColumnExit{exit.allowed, exit.message, exit.focusField};
    });
}

void VoucherFrame::pickAccountOnDoubleClick(Platform::DataGrid *grid, Platform::Dataset &lines,
                                            const char *field,
                                            std::optional<int> classification)
{
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this, grid, &lines, field, classification](const QModelIndex &index) {
                if (!isEditing()
                    || grid->fieldOfColumn(index.column()).compare(s(field), Qt::CaseInsensitive))
                    return;
                runReporting([&lines, field, classification] {
                    if (classification)
                        DataModule1->AcSearchClassif = *classification;
                    if (!Core::SearchWindows::pickAccount())
                        return;
                    if (!lines.isEditing())
                        lines.edit();
                    lines.field(s(field)).setValue(
                        DataModule1->facmast.field(s("MS_NUM")).value());
                });
            });
}

namespace {

// Down on the last row of a grid of lines runs `append`, the cell being typed written and
// checked first, unless the row is a new one nobody typed into.
class DownPastLastRow : public QObject
{
public:
    DownPastLastRow(Platform::DataGrid *grid, Platform::Dataset &lines,
                    std::function<void()> append)
        : QObject(grid)
        , m_grid(grid)
        , m_lines(lines)
        , m_append(std::move(append))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_grid || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Down || (key->modifiers() & ~Qt::KeypadModifier)
            || m_grid->isReadOnly() || !m_grid->model() || !m_grid->currentIndex().isValid()
            || m_grid->currentIndex().row() + 1 < m_grid->model()->rowCount())
            return false;
        if (m_lines.state() == Platform::DatasetState::Insert && !m_lines.isModified())
            return true;   // a new line nobody typed into: no second one
        if (m_grid->commitTypedCell())
            m_append();
        return true;
    }

private:
    Platform::DataGrid *m_grid;
    Platform::Dataset &m_lines;
    std::function<void()> m_append;
};

} // namespace

void VoucherFrame::appendPastLastRow(Platform::DataGrid *grid, Platform::Dataset &lines,
                                     const char *field, const std::function<void()> &added)
{
    const auto append = [grid, &lines, field, added] {
        runReporting([grid, &lines, field, added] {
            lines.append();
            grid->setCurrentField(s(field));
            if (added)
                added();
        });
    };
    connect(grid, &Platform::DataGrid::pastLastRow, this, append);
    new DownPastLastRow(grid, lines, append);
}

bool VoucherFrame::linesEscaped(Platform::DataGrid *grid, QObject *watched, QEvent *event,
                                const std::function<void()> &step)
{
    return Core::LinesEscaped(grid, isEditing(), watched, event, step);
}

void VoucherFrame::leaveToSave(QWidget *box, Qt::FocusReason reason)
{
    if (isEditing())
        Platform::leaveToButton(box, reason, Bsave);
}

// ---------------------------------------------------------------- cheque lines

bool VoucherFrame::deleteChequeLine()
{
    Platform::Dataset &line = DataModule1->Checks;
    if (!isEditing() || !Platform::hasCurrentRow(line))
        return false;
    if (line.state() == Platform::DatasetState::Insert)
        line.cancel();
    else
        line.deleteRecord();
    return true;
}

void VoucherFrame::storeChequeLine()
{
    Platform::Dataset &line = DataModule1->Checks;
    if (line.isEditing()) {
        try {
            line.post();
        } catch (const Platform::Abort &) {
            // An empty line is dropped by its rule.
        }
    }
}

std::optional<Platform::ColumnExit> VoucherFrame::chequeColumnLeft(const QString &fieldName)
{
    Platform::Dataset &line = DataModule1->Checks;
    if (fieldName.compare(s("Ch_Num"), Qt::CaseInsensitive) == 0) {
        const double number = line.field(s("Ch_Num")).asFloat();
        if (number <= 0 || number != std::floor(number))
            return Platform::ColumnExit::refuse(s("يجب ادخال رقم الشيك"), s("Ch_Num"));
    }
    if (line.field(s("Ch_Num")).asFloat() > 0 && line.field(s("Ch_EsDate")).isNull()) {
        if (!line.isEditing())
            line.edit();
        line.field(s("Ch_EsDate")).setValue(Platform::Clock::today());
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- printing

bool VoucherFrame::mayPrint(bool whileEditing) const
{
    return FrmPreview && Dm1F && Platform::hasCurrentRow(m_document)
        && (whileEditing || !isEditing());
}

void VoucherFrame::printReport(Platform::Report &report, bool direct)
{
    FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
}

void VoucherFrame::printDocument(Platform::Report &report)
{
    TDataModule1 &dm = *DataModule1;
    printReport(report, isDirectPrint() || dm.PrintDirect);
    dm.PrintDirect = false;
    Core::FormButtonAction(m_document, *this, s("BPrint"));
}

// ---------------------------------------------------------------- closing

void VoucherFrame::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    const bool ok = Platform::runReportingErrors([&] {
        closeDocument();
        Core::CloseTablesByName(dm, m_tables, false);
        tablesClosed();
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    if (!ok) {
        event->ignore();
        return;
    }
    m_closing = true;
    closed();
    m_instance.hold(false);
    Platform::FormWindow::closeEvent(event);
}

} // namespace Accounting
