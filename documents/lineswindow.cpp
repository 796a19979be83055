/*
 * Gives bill windows their shared parts: the lines grid, the panels with an item's prices and
 * earlier lines, and the serial number grid. Leaving a cell runs leaveColumn, which asks the
 * window's own rule first, then m_lines, and then refreshes prices, totals and line count. Leaving
 * the grid as a whole commits the open cell and recomputes the totals. The layout has an order:
 * buildLinesGrid and buildPricesParts must come before applyLineColumns, which sets columns in
 * both grids. The windows share the datasets and flags of the global DataModule1.
 */
#include "lineswindow.h"

#include "documents/billshowing.h"
#include "documents/billsave.h"

#include "admin/menuwindows.h"
#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/figuresdirection.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/latininput.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Documents {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The earlier-lines grid's columns, with their titles and widths in characters.
const LineColumn MovementColumns[] = {
    {"Or_InvNum", "رقم الصنف", 7}, {"Bl_date", "التاريخ", 10}, {"Or_qnt", "الكمية", 8},
    {"Or_qnt2", "بونص", 5},        {"Or_prc", "سعر الوحدة", 8}, {"Or_descnt", "%خصم", 4},
    {"Or_prc2", "سعر/خصم", 8}};

// The width of the digit 0 in the widget's font, times the count, plus 12 pixels of margin: 7
// characters at 8 pixels give 68. The font must be final before this is called.
int characterWidth(const QWidget &widget, int characters)
{
    return QFontMetrics(widget.font()).horizontalAdvance(QLatin1Char('0')) * characters + 12;
}

} // namespace

// Dereferences DataModule1 at once, so the data module has to exist before a window of this kind
// is created.
LinesWindow::LinesWindow(const char *name, const char *caption, const QStringList &tables,
                         bool dispatchRules, QWidget *parent)
    : DocumentFrame(name, caption, tables, parent)
    , m_lines(*DataModule1, dispatchRules)
{
}

LinesWindow::~LinesWindow() = default;

// The tables common to these windows, followed by those a window adds; a name given twice is not
// filtered out.
QStringList LinesWindow::linesTables(std::initializer_list<const char *> more)
{
    QStringList tables{s("fbills"),     s("facmast"), s("finmast"), s("fborder"), s("counters"),
                       s("TCurPrices"), s("accnts"),  s("acdaly"),  s("actran")};
    for (const char *table : more)
        tables << s(table);
    return tables;
}

// ---------------------------------------------------------------- parts of the layout

void LinesWindow::buildLinesGrid(QVBoxLayout *layout)
{
    WwDbGrid1 = new Platform::DataGrid(this);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    WwDbGrid1->setKeepsColumnsWholeUpToScreen(true);
    WwDbGrid1->setObjectName(s("WwDbGrid1"));
    WwDbGrid1->setDataset(&DataModule1->fborder);
    WwDbGrid1->setEntryField(s("Or_InvNum"));
    // The columns take their designed widths, narrow ones included.
    WwDbGrid1->horizontalHeader()->setMinimumSectionSize(30);
    layout->addWidget(WwDbGrid1, 1);
    Label270 = new QLabel(this);
    Label270->setObjectName(s("Label270"));
    Button1 = addButton("Button1", "حذف صنف");
    // Stays disabled until the grid is entered with a complete header; the entered handler in
    // connectLines enables it.
    Button1->setEnabled(false);
    // Without focus of its own, a click on the button does not take the focus from the grid, so
    // the leaving rules do not run before the line is deleted.
    Button1->setFocusPolicy(Qt::NoFocus);
    // The handlers are wrapped because an exception must not escape from a Qt slot; the wrapper
    // reports it to the user instead.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { Button1Click(); });
    });
    connectLines();
}

void LinesWindow::buildPricesParts(QTabWidget *pages, qreal typeScale)
{
    // Kept so that entering the lines grid can bring the prices page to the front; that handler
    // allows for windows without pages.
    m_linePages = pages;
    TabSheet3 = new QWidget(pages);
    TabSheet3->setObjectName(s("TabSheet3"));
    if (typeScale != 1.0) {
        // Set before the parts are made, which take their row heights from it.
        QFont type = font();
        // A QFont has its size in points or in pixels, and pointSizeF() is -1 for the latter,
        // hence two branches. A 10 point font at a scale of 1.2 becomes 12 points.
        if (type.pointSizeF() > 0)
            type.setPointSizeF(type.pointSizeF() * typeScale);
        else
            type.setPixelSize(qRound(type.pixelSize() * typeScale));
        TabSheet3->setFont(type);
    }
    AcSanfGr = new Platform::DataGrid(TabSheet3);
    AcSanfGr->setObjectName(s("AcSanfGr"));
    AcSanfGr->setDataset(&DataModule1->QSanfBills);
    AcSanfGr->setReadOnly(true);
    AcSanfGr->horizontalHeader()->setMinimumSectionSize(30);
    setGridColumns(AcSanfGr, MovementColumns);
    // Hidden until showAccountPrices has an item to show.
    AcSanfGr->setVisible(false);
    Panel4 = new QFrame(TabSheet3);
    Panel4->setObjectName(s("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto figure = [this](const char *name) {
        auto *value = new QLabel(Panel4);
        value->setObjectName(QString::fromLatin1(name));
        value->setStyleSheet(s("color: navy; font-weight: bold;"));
        // A negative balance with its minus in front.
        Platform::showFiguresLeftToRight(value);
        return value;
    };
    Label22 = figure("Label22");
    Label24 = figure("Label24");
    Label38 = figure("Label38");
    Label25 = figure("Label25");
    Label37 = figure("Label37");
    // The item's figures and its earlier lines appear with the first line: their room is kept
    // while they are hidden, so that nothing in the window moves or grows when they show.
    for (QWidget *part : {static_cast<QWidget *>(AcSanfGr), static_cast<QWidget *>(Panel4)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
}

// The grid belongs to its parent; placing it in a layout is left to the caller.
Platform::DataGrid *LinesWindow::buildSerialGrid(QWidget *parent, const char *name)
{
    // Product serial numbers of the current line, typed in the Latin layout with Caps Lock.
    auto *grid = new Platform::DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataset(&DataModule1->FBordSNo);
    grid->setColumns({s("Ord_SerNo"), s("Ord_Number"), s("SerNo")});
    grid->setColumnTitle(s("Ord_SerNo"), s("م.الصنف"));
    grid->setColumnTitle(s("Ord_Number"), s("رقم المنتج "));
    grid->setColumnTitle(s("SerNo"), s("م.المنتج"));
    Platform::LatinInput::install(grid, true);
    return grid;
}

// The columns are created in a first pass, because titles and widths are set by field name on
// columns that must already exist. Titles set earlier are replaced.
void LinesWindow::setGridColumns(Platform::DataGrid *grid,
                                 std::span<const LineColumn> columns) const
{
    QStringList fields;
    for (const LineColumn &column : columns)
        fields << s(column.field);
    grid->setColumns(fields);
    for (const LineColumn &column : columns) {
        grid->setColumnTitle(s(column.field), s(column.title));
        grid->setColumnWidth(s(column.field), characterWidth(*grid, column.width));
    }
}

QWidget *LinesWindow::buildFacts(QWidget *parent, std::span<const DocumentFact> facts)
{
    auto *box = new QWidget(parent);
    // Takes the font of TabSheet3, so buildPricesParts has to run first.
    box->setFont(TabSheet3->font());
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    int row = 0;
    for (const DocumentFact &fact : facts) {
        grid->addWidget(new QLabel(s(fact.caption), box), row, 0);
        grid->addWidget(boundLabel(box, fact.field), row, 1);
        ++row;
    }
    // The empty row after the last fact takes the spare height, which keeps the facts together at
    // the top.
    grid->setRowStretch(row, 1);
    return box;
}

// The width the earlier-lines grid needs for its shown columns. With a digit of 8 pixels, the
// seven columns of 50 characters take 400 + 7 x 12 = 484; without the bonus, 45 characters in six
// columns take 432.
int LinesWindow::movementColumnsWidth() const
{
    int width = 0;
    // The bonus shows by the type's option.
    for (const LineColumn &column : MovementColumns)
        if (DataModule1->ShowBonus || qstrcmp(column.field, "Or_qnt2") != 0)
            width += characterWidth(*AcSanfGr, column.width);
    return width;
}

void LinesWindow::applyLineColumns(std::span<const LineColumn> columns,
                                   std::initializer_list<ShownColumn> shown,
                                   std::initializer_list<const char *> readOnly)
{
    // Comes first, since visibility, read-only state and input filters are all set on the columns
    // it creates.
    setGridColumns(WwDbGrid1, columns);
    for (const ShownColumn &column : shown)
        WwDbGrid1->setColumnVisible(s(column.field), column.shown);
    for (const char *field : readOnly)
        WwDbGrid1->setColumnReadOnly(s(field));
    // The item number accepts whole numbers only, while the amounts below accept decimals.
    WwDbGrid1->setColumnInputFilter(s("Or_InvNum"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"Or_qnt", "Or_qnt2", "Or_prc", "Or_descnt", "Or_prc2", "Or_total"})
        WwDbGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    // Follows the same option as movementColumnsWidth, so the computed width agrees with what is
    // shown.
    AcSanfGr->setColumnVisible(s("Or_qnt2"), DataModule1->ShowBonus);
}

// Call it after applyLineColumns, which writes the standard titles again. The gold argument
// matters only for work type 5; other work types keep their titles.
void LinesWindow::titleWorkTypeColumns(bool gold)
{
    const int workType = DataModule1->WorkType;
    if (workType == 7) {
        WwDbGrid1->setColumnTitle(s("Or_Width"), s("الوزن الكلي"));
        WwDbGrid1->setColumnTitle(s("Or_Height"), s("وزن الفارغ"));
    } else if (workType == 5 && gold) {
        WwDbGrid1->setColumnTitle(s("Or_Height"), s("عيار الذهب"));
        WwDbGrid1->setColumnTitle(s("Or_qnt"), s("الوزن"));
    }
}

void LinesWindow::connectLines()
{
    // An expiry date the item does not hold is refused with its message and then offered in
    // the picker; a double click in the expiry column offers it too.
    const QString expiry = s("Or_ExpDate");
    // If leaveColumn throws, the error is reported and the grid receives a default ColumnExit.
    WwDbGrid1->setColumnExitRule([this, expiry](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        // The picker opens only when the refusal sends the cursor back to the expiry column; a
        // refusal that points to another column has a different cause, which a date would not
        // cure.
        if (!exit.allowed && fieldName.compare(expiry, Qt::CaseInsensitive) == 0
            && exit.focusField.compare(expiry, Qt::CaseInsensitive) == 0)
            Platform::runReportingErrors([this] { pickExpiryDate(); });
        return exit;
    });
    connect(WwDbGrid1, &QAbstractItemView::doubleClicked, this,
            [this, expiry](const QModelIndex &index) {
                if (isEditing()
                    && WwDbGrid1->fieldOfColumn(index.column())
                               .compare(expiry, Qt::CaseInsensitive) == 0)
                    Platform::runReportingErrors([this] { pickExpiryDate(); });
            });
    // A new current row needs new remembered values, or m_lines would compare its cells with those
    // of the row before. While browsing, neither rules nor prices run.
    connect(&DataModule1->fborder, &Platform::Dataset::currentRowChanged, this, [this] {
        if (isEditing())
            Platform::runReportingErrors([this] {
                m_lines.cellEntered();
                showItemPrices();
            });
    });
    // Moving on past the last row starts another line, with the cursor in its item column.
    connect(WwDbGrid1, &Platform::DataGrid::pastLastRow, this, [this] {
        Platform::runReportingErrors([this] {
            DataModule1->fborder.append();
            WwDbGrid1->setCurrentField(s("Or_InvNum"));
        });
    });
    connect(WwDbGrid1, &Platform::DataGrid::entered, this, [this] {
        Platform::runReportingErrors([this] {
            // Until the header is complete, entering the grid adds no line and leaves the delete
            // button as it was.
            if (!isEditing() || !headerComplete())
                return;
            Button1->setEnabled(true);
            if (m_linePages)
                m_linePages->setCurrentWidget(TabSheet3);
            Platform::Dataset &lines = DataModule1->fborder;
            // An empty document gets its first line at once; a line already being typed is not
            // doubled, as isEditing() covers it while the dataset is still empty.
            if (lines.isEmpty() && !lines.isEditing())
                lines.append();
            // Called here as well as on a row change, because returning to the same row does not
            // change the current one.
            m_lines.cellEntered();
            showItemPrices();
        });
    });
}

void LinesWindow::pickExpiryDate()
{
    TDataModule1 &dm = *DataModule1;
    if (dm.CountersFlag != 2 || !dm.fborder.isActive()
        || (dm.fborder.isEmpty() && !dm.fborder.isEditing()))
        return;
    // The shared LineItemNo is set to the line's item before the date window opens.
    dm.LineItemNo = dm.fborder.field(s("Or_InvNum")).asFloat();
    // BrowseMode is shared with every window on the data module, so its value is kept and put back
    // once the date window returns; the bill remains in the mode it was in.
    const bool browseMode = dm.BrowseMode;
    Admin::openRegisteredWindow(s("TExpDateF"), this, 0);
    dm.BrowseMode = browseMode;
}

// ---------------------------------------------------------------- field rules

bool LinesWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only a real departure counts: focus moving to a cell editor inside the grid is not one, nor
    // is a move towards abandoning the document. m_leavingField stops a second run when the
    // handling itself, for example an error message, moves the focus.
    if (event->type() == QEvent::FocusOut && watched == WwDbGrid1 && !m_leavingField
        && isEditing() && !isFocusGoingToAbandon()
        && !WwDbGrid1->isAncestorOf(QApplication::focusWidget())) {
        // The flag returns to its former value at the end of the block, whichever way it is left.
        const QScopedValueRollback<bool> guard(m_leavingField, true);
        Platform::runReportingErrors([this] { WwDbGrid1Exit(); });
        // Goes straight to FormWindow, so DocumentFrame's own filter does not also handle this
        // event.
        return Platform::FormWindow::eventFilter(watched, event);
    }
    // Enter in the field named by enterGoesToLines() moves on to the lines. When a window names
    // none, the null pointer matches no watched object.
    if (event->type() == QEvent::KeyPress && watched && watched == enterGoesToLines()
        && isEditing() && WwDbGrid1->isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The Enter key of the number pad carries KeypadModifier, which is therefore tolerated;
        // with Ctrl, Alt or Shift the key is left to the frame.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // When the typed value cannot be committed the focus stays in the field. The key is
            // consumed in both cases, so nothing else reacts to it.
            if (commitEdits())
                WwDbGrid1->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return DocumentFrame::eventFilter(watched, event);
}

void LinesWindow::commitTyping()
{
    WwDbGrid1->commitEditor();
}

void LinesWindow::documentChanged()
{
    showLineCount();
}

// ---------------------------------------------------------------- the lines

void LinesWindow::WwDbGrid1Exit()
{
    if (!isEditing())
        return;
    // The open cell is committed before the totals, otherwise its typed value would be missing
    // from them.
    WwDbGrid1->commitEditor();
    applyTotals();
    showLineCount();
}

void LinesWindow::Button1Click()
{
    Platform::Dataset &line = DataModule1->fborder;
    if (!isEditing() || (line.isEmpty() && !line.isEditing()))
        return;
    // Deleting does not move the focus out of the grid, so the steps of leaving it are run by hand
    // to renew totals and count.
    line.deleteRecord();
    WwDbGrid1Exit();
}

Platform::ColumnExit LinesWindow::leaveColumn(const QString &fieldName)
{
    // While browsing, or in a read-only grid, the cursor moves freely and no rule runs.
    if (!isEditing() || WwDbGrid1->isReadOnly())
        return Platform::ColumnExit::allow();
    if (!linesOpen())
        return {false, QString(), QString()};
    // The window's own rule has precedence: when it gives an answer, the shared rules, the prices
    // and the totals below are skipped for this column.
    if (const std::optional<Platform::ColumnExit> own = windowColumnExit(fieldName)) {
        showLineCount();
        return *own;
    }
    const BillLineExit exit = m_lines.leave(fieldName);
    // The search opens only if the rules ask for it. If the user picks nothing, the original
    // refusal is returned at the end.
    if (exit.searchItem
        && Core::SearchWindows::pickItem(Core::SearchWindows::ItemChoice::LineItem)) {
        Platform::Dataset &line = DataModule1->fborder;
        if (!line.isEditing())
            line.edit();
        // The search leaves the chosen item as the current row of finmast. Its number is written
        // into the line and the item rules run again, as if it had been typed.
        line.field(s("Or_InvNum")).setValue(DataModule1->finmast.field(s("M_NUM")).value());
        const BillLineExit picked = m_lines.leave(s("Or_InvNum"));
        if (!picked.allowed)
            return Platform::ColumnExit::refuse(QString(), picked.focusField);
        showAccountPrices();
        showItemPrices();
        return itemLeft();
    }
    const bool item = fieldName.compare(s("Or_InvNum"), Qt::CaseInsensitive) == 0;
    // Prices are refreshed only after an accepted cell; the earlier lines depend on the item, so
    // they are read again only when that column is left.
    if (exit.allowed) {
        if (item)
            showAccountPrices();
        showItemPrices();
    }
    if (exit.totals)
        applyTotals();
    showLineCount();
    if (exit.allowed && item)
        return itemLeft();
    return {exit.allowed, QString(), exit.focusField};
}

// Decides where the cursor goes after an accepted item. A refusal with an empty message is the
// means of sending it to a chosen column, not an error.
Platform::ColumnExit LinesWindow::itemLeft() const
{
    if (!DataModule1->SkipNameUnit)
        return Platform::ColumnExit::allow();
    // The type skips the name and the unit: the cursor goes on to the fourth shown column.
    const QHeaderView *titles = WwDbGrid1->horizontalHeader();
    // Counts in the order on screen and passes over hidden columns: with the second column hidden,
    // the fourth shown is the fifth in place. With fewer than four shown, the cursor moves on as
    // usual.
    int shown = 0;
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int column = titles->logicalIndex(visual);
        if (!WwDbGrid1->isColumnHidden(column) && ++shown == 4)
            return Platform::ColumnExit::refuse(QString(), WwDbGrid1->fieldOfColumn(column));
    }
    return Platform::ColumnExit::allow();
}

// The default has no rule of its own; nullopt hands the column to the shared rules. A window
// overrides this to answer for particular columns.
std::optional<Platform::ColumnExit> LinesWindow::windowColumnExit(const QString &)
{
    return std::nullopt;
}

void LinesWindow::showLineCount()
{
    Label270->setText(QString::number(Core::DocumentLineCount()));
}

void LinesWindow::showAccountPrices()
{
    TDataModule1 &dm = *DataModule1;
    const double item = dm.fborder.field(s("Or_InvNum")).asFloat();
    // Without an item the grid is left alone: still hidden before the first one, or showing the
    // earlier lines read last.
    if (item == 0)
        return;
    AcSanfGr->setVisible(true);
    dm.ShowAccntPrices(dm.fbills.field(s("Bl_acno")).asFloat(), item,
                       dm.fbills.field(s("Bl_SerNo")).asLongLong());
}

void LinesWindow::showItemPrices()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &line = dm.fborder;
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return;
    const std::optional<TDataModule1::InvPrices> figures =
        dm.ShowInvPrices(line.field(s("Or_InvNum")).asFloat());
    // When the item has no figures, the panel and its labels keep what they showed.
    if (!figures)
        return;
    // The window decides whether the panel shows; the labels are filled either way, so they are
    // current if it appears later.
    Panel4->setVisible(showsItemFigures());
    Label22->setText(figures->balance);
    Label24->setText(figures->lastPurchase);
    Label38->setText(figures->lastPurchaseForeign);
    Label25->setText(figures->salePrice);
    Label37->setText(figures->salePriceForeign);
    showLineCount();
}

void LinesWindow::printWith(const std::function<Platform::Report()> &report)
{
    TDataModule1 &dm = *DataModule1;
    // Without the preview window, its data module or a current bill, the call does nothing.
    if (!FrmPreview || !Dm1F || dm.fbills.isEmpty())
        return;
    // Set before the report is built, so that report() can already see whether the print is
    // direct.
    dm.PrintDirect = isDirectPrint();
    std::optional<Platform::Report> made;
    try {
        made = report();
    } catch (...) {
        // The shared flag is cleared before the error goes on, so a report that fails to build
        // does not turn the next print into a direct one.
        dm.PrintDirect = false;
        throw;
    }
    FrmPreview->printReport(*made, Dm1F->TGroupOptions, dm.PrintDirect);
    dm.PrintDirect = false;
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

} // namespace Documents
