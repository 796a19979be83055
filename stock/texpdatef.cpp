/*
 * Lists the expiry dates under which one item still has stock and writes the chosen one into the
 * current document line. The item comes in through DataModule1->LineItemNo, and refresh reads its
 * dates anew on each showing. The choice leaves through chooseRow, which OK, a double click and
 * Enter share, and which writes to DataModule1->fborder. Both tables belong to the caller's
 * document, so they must stand on the right line before pick is called.
 */
#include "texpdatef.h"

#include "accounting/tdmac.h"
#include "core/tdatamodule1.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

TDataModule1 &dm()
{
    return *DataModule1;
}

QPointer<TExpDateF> &kept()
{
    // A QPointer turns null when the window is deleted along with its parent, so instance then
    // builds a new one instead of returning a dangling pointer.
    static QPointer<TExpDateF> window;
    return window;
}

} // namespace

TExpDateF::TExpDateF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("ExpDateF"));
    setWindowTitle(text("اختيار تاريخ الصلاحية"));
    QExpDates.setConnection(&dm().connection());
    QExpDates.setObjectName(QStringLiteral("QExpDates"));
    QExpDates.setSql(text("SELECT INV_NUM, ExpDate, BBalQnt, WardQnt, SadrQnt, LBalQnt "
                          "FROM INVExpDate WHERE LBalQnt > 0 AND INV_NUM = :item "
                          "ORDER BY INV_NUM, ExpDate"));

    auto *layout = new QVBoxLayout(this);
    auto *item = new QFormLayout;
    layout->addLayout(item);
    EditItemNo = new QLineEdit(this);
    EditItemNo->setObjectName(QStringLiteral("EditItemNo"));
    EditItemNo->setEnabled(false);
    EditItemName = new QLineEdit(this);
    EditItemName->setObjectName(QStringLiteral("EditItemName"));
    EditItemName->setEnabled(false);
    item->addRow(text("رقم الصنف"), EditItemNo);
    item->addRow(text("اسم الصنف"), EditItemName);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataset(&QExpDates);
    const struct { const char *name; const char *title; int width; } columns[] = {
        {"INV_NUM", "رقم الصنف", 10}, {"ExpDate", "تاريخ الصلاحية", 18},
        {"BBalQnt", "كمية مرحلة", 10}, {"WardQnt", "كمية واردة", 10},
        {"SadrQnt", "كمية صادرة", 10}, {"LBalQnt", "الرصيد", 10}};
    QStringList names;
    for (const auto &column : columns)
        names.append(field(column.name));
    DBGrid1->setColumns(names);
    for (const auto &column : columns) {
        DBGrid1->setColumnTitle(field(column.name), text(column.title));
        // Turns a width in characters into pixels, 8 for each character and 8 to spare: 10 gives
        // 88, 18 gives 152.
        DBGrid1->setColumnWidth(field(column.name), column.width * 8 + 8);
    }
    DBGrid1->setSortHandler([](Platform::DataGrid &grid, const QString &name) {
        if (!DmAc)
            return Platform::DataGrid::sortByField(grid, name);
        DmAc->WwDbgridSort(*grid.dataset(), name);
        if (const auto order = DmAc->WwDbgridTitImg(name))
            grid.setSortIndicator(name, *order);
    });
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    BitBtn1 = addButton("BitBtn1", "موافق");
    BitBtn2 = addButton("BitBtn2", "عودة");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { chooseRow(); }); });
    resize(640, 380);
}

TExpDateF::~TExpDateF() = default;

TExpDateF *TExpDateF::instance(QWidget *parent)
{
    if (!kept())
        kept() = new TExpDateF(parent);
    return kept();
}

void TExpDateF::pick(QWidget *parent)
{
    TDataModule1 &module = dm();
    // Saved before the modal loop and put back after it, so whatever runs while the window is up
    // cannot leave the caller in another browse mode.
    const bool browseMode = module.BrowseMode;
    instance(parent)->showModal();
    module.BrowseMode = browseMode;
}

void TExpDateF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    Platform::runReportingErrors([this] { refresh(); });
}

void TExpDateF::refresh()
{
    TDataModule1 &module = dm();
    const double item = module.LineItemNo;
    // The cast to a whole number matters: QString::number on a double keeps six digits, so item
    // 1234567 would read 1.23457e+06.
    EditItemNo->setText(QString::number(qint64(item)));
    EditItemName->clear();
    if (!module.finmast.isActive())
        module.finmast.open();
    // The name stays empty when the item is not in finmast; the list of dates is still loaded by
    // number.
    if (module.finmast.locate(field("M_NUM"), item))
        EditItemName->setText(module.finmast.field(field("M_name")).asString());
    QExpDates.close();
    QExpDates.setParam(field("item"), item);
    QExpDates.open();
    for (const char *quantity : {"BBalQnt", "WardQnt", "SadrQnt", "LBalQnt"})
        QExpDates.field(field(quantity)).setDisplayFormat(QStringLiteral("#########0.000"));
    DBGrid1->setFocus();
}

bool TExpDateF::chooseRow()
{
    if (!QExpDates.isActive() || QExpDates.isEmpty())
        return false;
    TDataModule1 &module = dm();
    Platform::Dataset &lines = module.fborder;
    // An empty table is accepted in Insert state, because the first line of a new document is then
    // being entered and not yet stored.
    if (!lines.isActive() || (lines.isEmpty() && lines.state() != Platform::DatasetState::Insert))
        return false;
    // A line already being edited or inserted keeps its state and the values typed so far.
    if (!lines.isEditing())
        lines.edit();
    lines.field(field("Or_ExpDate")).setValue(QExpDates.field(field("ExpDate")).asDate());
    module.SearchPicked = true;
    return true;
}

void TExpDateF::BitBtn1Click()
{
    // The result is not looked at: OK closes the window even when no date was written.
    chooseRow();
    accept();
}

bool TExpDateF::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the grid writes the date and leaves the window open.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            Platform::runReportingErrors([this] { chooseRow(); });
            // The key is used up here, so the grid does not also act on Enter.
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
