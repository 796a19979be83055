/*
 * Lists the formulas beside the components of the current one and lets a row be chosen by Enter or
 * double-click. Both grids sit directly on the shared datasets MakerMast and MakerDetail, so
 * choosing and printing work on the dataset's current row, not on a row number taken from the
 * grid. The window's tag decides what choosing does and whether closing shuts the tables. A caller
 * that passes tag 2 finds its answer in DataModule1 after the window has gone.
 */
#include "tmakermlistf.h"

#include "stock/formulas.h"
#include "stock/manufacturingprint.h"

#include "admin/menuwindows.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/currentrow.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TMakerMListF *MakerMListF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void setColumns(Platform::DataGrid *grid,
                std::initializer_list<std::tuple<const char *, const char *, int>> columns)
{
    // The field list is handed over first because the second pass addresses each column by its
    // field name.
    QStringList fields;
    for (const auto &[field, title, width] : columns)
        fields << s(field);
    grid->setColumns(fields);
    for (const auto &[field, title, width] : columns) {
        grid->setColumnTitle(s(field), s(title));
        grid->setColumnWidth(s(field), width);
    }
}

} // namespace

TMakerMListF::TMakerMListF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(s("MakerMListF"));
    // The object deletes itself after closing, so other code has to reach it through MakerMListF,
    // which is cleared on close and again in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("مراجعة معادلات التصنيع"));
    TDataModule1 &dm = *DataModule1;
    Stock::OpenFormulas();
    auto *layout = new QVBoxLayout(this);
    auto *grids = new QHBoxLayout;
    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.MakerMast);
    wwDBGrid1->setReadOnly(true);
    setColumns(wwDBGrid1, {{"MK_SANF", "رقم الصنف", 90}, {"MK_TYPE", "رقم التركيبة", 90},
                           {"SanfDesc", "اسم الصنف", 220}, {"SanfUnit", "الوحدة", 70}});
    wwDBGrid1->setSortHandler(&Platform::DataGrid::sortByField);
    wwDBGrid2 = new Platform::DataGrid(this);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setDataset(&dm.MakerDetail);
    wwDBGrid2->setReadOnly(true);
    setColumns(wwDBGrid2, {{"MK_KHAM", "رقم الخام", 90}, {"KhamDesc", "اسم المادة الخام", 220},
                           {"KhamUnit", "الوحدة", 70}, {"MK_SHARE", "كمية المشاركة للوحدة", 130}});
    grids->addWidget(wwDBGrid1, 1);
    grids->addWidget(wwDBGrid2, 1);
    layout->addLayout(grids, 1);
    BPrint = addButton("BPrint", "F10", "طباعة ");
    BClose = addButton("BClose", "Esc", "خروج ");
    layout->addLayout(buttonLines({BPrint, BClose}, 300));
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BPrint, &QPushButton::clicked, this, [] {
        Platform::runReportingErrors([] {
            // Without a preview window, Dm1F or a current formula the click does nothing, with no
            // message.
            if (!FrmPreview || !Dm1F || !Platform::hasCurrentRow(DataModule1->MakerMast))
                return;
            Platform::Report report = Stock::formulaReport();
            FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
        });
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { choose(); }); });
    wwDBGrid1->installEventFilter(this);
    Core::MyOnFormCreate(this);
    resize(1100, 560);
}

TMakerMListF::~TMakerMListF()
{
    // The pointer is cleared only while it still names this window, so a late destruction cannot
    // wipe the pointer of a newer list.
    if (MakerMListF == this)
        MakerMListF = nullptr;
}

void TMakerMListF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the work below, so a later show event, after a minimise for instance, does not
    // run it again even if the first run failed.
    m_shown = true;
    MakerMListF = this;
    Platform::runReportingErrors([this] {
        Stock::OpenFormulas();
        setWindowTitle(s("مراجعة معادلات التصنيع   [ ") + DataModule1->CurGroupName + s(" ]"));
        wwDBGrid1->setFocus();
    });
}

bool TMakerMListF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad's Enter are separate keys in Qt. Returning true keeps the key from
        // the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Platform::runReportingErrors([this] { choose(); });
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TMakerMListF::choose()
{
    TDataModule1 &dm = *DataModule1;
    if (!Platform::hasCurrentRow(dm.MakerMast))
        return;
    if (tag() == 2) {
        // The record number is taken before close(). The caller sets OpenRecNo to 0 beforehand, so
        // a value other than 0 is its sign that a formula was picked.
        dm.OpenRecNo = dm.MakerMast.recNo();
        close();
        return;
    }
    // Tag 2 opens the formula window on the current formula and has it leave both tables open for
    // this list.
    Admin::openRegisteredWindow(s("TMakerMastF"), this, 2);
    Stock::OpenFormulas();
}

void TMakerMListF::closeEvent(QCloseEvent *event)
{
    if (tag() == 0 && DataModule1) {
        // Only a list opened with tag 0 closes the tables. With tag 2 the caller still reads the
        // chosen row from MakerMast.
        DataModule1->MakerDetail.close();
        DataModule1->MakerMast.close();
    }
    if (MakerMListF == this)
        MakerMListF = nullptr;
    Platform::FormWindow::closeEvent(event);
}
