/*
 * Builds the alerts dialog and fills its six tabs from one AlertLists object. The first show reads
 * the day counts from the company's options, then pageChanged puts the page's range in the two
 * spin boxes and refresh reads the lists, labels the columns and shows the totals. Changing a tab
 * or spin box runs refresh again. The three due pages have their own grids and total labels but
 * share the same incoming and outgoing datasets, so they hold the rows of the page read last. Tab
 * indexes 0 to 5 steer this, so their order matters.
 */
#include "ttanbehatf.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"

#include "platform/clock.h"
#include "platform/datasetmodel.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/messageservice.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TTanbehatF *TanbehatF = nullptr;

namespace {

using Page = Admin::AlertLists::Page;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QString AmountFormat = QStringLiteral("###,###,##0.00");

struct Column
{
    const char *field;
    const char *title;
};

// Columns of the due grids; the number's title depends on the page.
const Column DueColumns[] = {
    {"Ch_EsDate", "تاريخ الحق"}, {"Ch_Amnt1", "مبلغ ع.م"}, {"Ch_Amnt2", "مبلغ ع.أ"},
    {"Ch_Num", ""}, {"Bl_acno", "رقم الحساب"}, {"Bl_name", "اسم الحساب"},
    {"Bl_num", "رقم السند"}, {"Ch_Note", "ملاحظات"},
};
const char *const NumberTitles[] = {"رقم الشيك", "رقم الكمبيالة", "رقم القسط"};

const Column ExpiryColumns[] = {
    {"M_NUM", "رقم الصنف"}, {"M_name", "اسم الصنف"}, {"M_unit", "الوحدة"},
    {"ExpDate", "ت-الصلاحية"}, {"BBalQnt", "كمية مرحلة"}, {"WardQnt", "كمية واردة"},
    {"SadrQnt", "كمية صادرة"}, {"LBalQnt", "رصيد الكمية"},
};
const Column MinimumColumns[] = {
    {"M_NUM", "رقم الصنف"}, {"M_name", "اسم الصنف"}, {"M_unit", "الوحدة"},
    {"M_LBAL", "الرصيد النهائي"}, {"M_Min", "الحد الأدنى"},
};
const Column MaximumColumns[] = {
    {"M_NUM", "رقم الصنف"}, {"M_name", "اسم الصنف"}, {"M_unit", "الوحدة"},
    {"M_LBAL", "الرصيد النهائي"}, {"M_Max", "الحد الأقصى"},
};

template<std::size_t N>
QStringList fieldsOf(const Column (&columns)[N])
{
    QStringList names;
    for (const Column &column : columns)
        names.append(QString::fromLatin1(column.field));
    return names;
}

// Titles and formats of an open list; fields keep them across reopening.
template<std::size_t N>
void label(Platform::Dataset &dataset, const Column (&columns)[N], const QString &numberTitle = {})
{
    if (!dataset.isActive())
        return;
    for (const Column &column : columns) {
        Platform::Field *field = dataset.findField(QString::fromLatin1(column.field));
        if (!field)
            continue;
        // The test looks at the first character: Ch_Num has an empty title, so on page 1 it takes
        // NumberTitles[1], while Bl_num keeps its own.
        field->setDisplayLabel(*column.title ? s(column.title) : numberTitle);
    }
    for (const char *amount : {"Ch_Amnt1", "Ch_Amnt2"})
        if (Platform::Field *field = dataset.findField(QString::fromLatin1(amount)))
            field->setDisplayFormat(AmountFormat);
    if (Platform::Field *date = dataset.findField(QStringLiteral("Ch_EsDate")))
        date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

TTanbehatF::TTanbehatF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TanbehatF"));
    // Closing deletes the window, so a pointer to it must not be used afterwards; the destructor
    // clears the global one.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("التنبيهــات"));
    resize(980, 640);

    // The lists are made before the pages because each grid is bound to one of their datasets.
    // Without the data module they get a null connection.
    m_lists = std::make_unique<Admin::AlertLists>(Dm1F ? &Dm1F->ADOAccnt : nullptr);

    auto *layout = new QVBoxLayout(this);
    auto *barRow = new QWidget(this);
    barRow->setFixedHeight(48);
    m_bar = new QGroupBox(barRow);
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(8, 2, 8, 2);
    auto spin = [this, barLayout](const char *caption) {
        barLayout->addWidget(new QLabel(s(caption), m_bar));
        auto *box = new QSpinBox(m_bar);
        // The range is set before the signal is connected. A new spin box holds 0, so this moves
        // it to 1 and emits valueChanged, and daysChanged would then use spin boxes that are not
        // made yet.
        box->setRange(1, 365);
        barLayout->addWidget(box);
        connect(box, &QSpinBox::valueChanged, this, &TTanbehatF::daysChanged);
        return box;
    };
    m_before = spin("عدد الأيام السابقة لتاريخ اليوم");
    barLayout->addSpacing(16);
    m_after = spin("عدد الأيام التالية لتاريخ اليوم");
    m_bar->adjustSize();
    layout->addWidget(barRow);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs is the page number used by refresh, labelColumns and pageChanged; page
    // 3 must stay the expiry page.
    m_pages->addTab(buildDuePage(0), s("الشيكات المستحقة"));
    m_pages->addTab(buildDuePage(1), s("الكمبيالات المستحقة"));
    m_pages->addTab(buildDuePage(2), s("الأقساط المستحقة"));
    m_pages->addTab(buildGridPage(m_lists->expiry, &m_expiryGrid), s("تاريخ الصلاحية للأصناف"));
    m_pages->addTab(buildGridPage(m_lists->minimum, &m_minimumGrid),
                    s("تقرير الأصناف أقل من الحد الأدنى"));
    m_pages->addTab(buildGridPage(m_lists->maximum, &m_maximumGrid),
                    s("تقرير الأصناف أكثر من الحد الأقصى"));
    // Every page caption stays whole: the window is as wide as the captions need.
    m_pages->tabBar()->setUsesScrollButtons(false);
    m_pages->tabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(m_pages, 1);
    resize(qMax(width(), minimumSizeHint().width()), height());
    // Connected last: the first addTab emits currentChanged, which would read a list before
    // showEvent has set the day ranges.
    connect(m_pages, &QTabWidget::currentChanged, this, &TTanbehatF::pageChanged);
}

TTanbehatF::~TTanbehatF()
{
    if (TanbehatF == this)
        TanbehatF = nullptr;
}

QWidget *TTanbehatF::buildDuePage(int page)
{
    auto *widget = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(widget);
    // Builds one half of the page. The grid and the two labels are handed back through pointers
    // into the member arrays, totals[0] for the amount and totals[1] for the count.
    auto side = [this, widget, layout](const char *caption, Platform::Dataset &list,
                                       QTableView **grid, QLabel **totals) {
        auto *box = new QGroupBox(s(caption), widget);
        auto *boxLayout = new QVBoxLayout(box);
        *grid = makeGrid(list, true);
        boxLayout->addWidget(*grid, 1);
        auto *totalLine = new QHBoxLayout;
        totalLine->addWidget(new QLabel(s("المبلغ ع.م"), box));
        totals[0] = new QLabel(box);
        totals[0]->setMinimumWidth(120);
        totals[0]->setFrameShape(QFrame::StyledPanel);
        totalLine->addWidget(totals[0]);
        totalLine->addSpacing(24);
        totalLine->addWidget(new QLabel(s("العدد"), box));
        totals[1] = new QLabel(box);
        totals[1]->setMinimumWidth(60);
        totals[1]->setFrameShape(QFrame::StyledPanel);
        totalLine->addWidget(totals[1]);
        totalLine->addStretch();
        boxLayout->addLayout(totalLine);
        layout->addWidget(box, 1);
    };
    side("الواردة", m_lists->incoming, &m_incomingGrids[page], m_incomingTotals[page]);
    side("الصادرة", m_lists->outgoing, &m_outgoingGrids[page], m_outgoingTotals[page]);
    return widget;
}

QWidget *TTanbehatF::buildGridPage(Platform::Dataset &dataset, QTableView **grid)
{
    auto *widget = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(widget);
    *grid = makeGrid(dataset, false);
    layout->addWidget(*grid);
    return widget;
}

QTableView *TTanbehatF::makeGrid(Platform::Dataset &dataset, bool sortable)
{
    auto *grid = new QTableView(this);
    auto *model = new Platform::DatasetModel(&dataset, grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    if (&dataset == &m_lists->incoming || &dataset == &m_lists->outgoing)
        model->setColumns(fieldsOf(DueColumns));
    else if (&dataset == &m_lists->expiry)
        model->setColumns(fieldsOf(ExpiryColumns));
    else if (&dataset == &m_lists->minimum)
        model->setColumns(fieldsOf(MinimumColumns));
    else
        model->setColumns(fieldsOf(MaximumColumns));
    if (sortable) {
        // A click on a title sorts the grid's rows by that column, the next one the other way.
        auto *sorter = new QSortFilterProxyModel(grid);
        sorter->setSourceModel(model);
        // Rows are compared by the edit value, not the shown text: as text, 1,000.00 would sort
        // before 200.00.
        sorter->setSortRole(Qt::EditRole);
        grid->setModel(sorter);
        // With no sort column set, turning sorting on leaves the rows in the order of the dataset
        // until a title is clicked.
        grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        grid->setSortingEnabled(true);
    } else {
        grid->setModel(model);
    }
    return grid;
}

void TTanbehatF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreBar();
    // The options are read at the first show only, so showing the window again keeps the ranges
    // the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    // The counts stay 0 when no company is open or a read fails. If only the second query fails,
    // the first count is kept.
    int checkDays = 0;
    int expiryDays = 0;
    try {
        if (Dm1F) {
            if (!Dm1F->TUsers.isActive())
                Dm1F->TUsers.open();
            Dm1F->TUsers.locate(QStringLiteral("Code"), Dm1F->CurUserCode);
            if (Dm1F->ADOAccnt.isOpen()) {
                checkDays = Dm1F->ADOAccnt.scalar(QStringLiteral(
                    "SELECT CheckDays FROM GroupOptions")).toInt();
                expiryDays = Dm1F->ADOAccnt.scalar(QStringLiteral(
                    "SELECT ExpDateDays FROM GroupOptions")).toInt();
            }
        }
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
    m_dueDays = Admin::AlertLists::dueDays(checkDays);
    m_expiryDays = Admin::AlertLists::expiryDays(expiryDays);
    // Tab 0 is normally current already and would send no signal, so pageChanged is called by
    // hand; the blocker prevents a second call if the tab does change.
    const QSignalBlocker blockPages(m_pages);
    m_pages->setCurrentIndex(0);
    pageChanged(0);
}

void TTanbehatF::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreBar();
}

void TTanbehatF::centreBar()
{
    if (!m_bar || !m_bar->parentWidget())
        return;
    QWidget *row = m_bar->parentWidget();
    // In a row 980 wide a bar of 500 starts at 240; in a row of 400 the sum gives -50 and qMax
    // keeps the start of the bar at 0.
    m_bar->move(qMax(0, (row->width() - m_bar->width()) / 2),
                (row->height() - m_bar->height()) / 2);
}

void TTanbehatF::pageChanged(int page)
{
    const Admin::AlertLists::DayRange &days = page == 3 ? m_expiryDays : m_dueDays;
    {
        // Without the blockers, setting the first box would call daysChanged, which would store
        // the new value together with the old one of the other box and read the list too early.
        const QSignalBlocker blockBefore(m_before);
        const QSignalBlocker blockAfter(m_after);
        m_before->setValue(days.before);
        m_after->setValue(days.after);
    }
    refresh(page);
}

void TTanbehatF::daysChanged()
{
    // A box emptied while typing has no number to use, so the range and the lists stay as they
    // are.
    if (m_before->text().isEmpty() || m_after->text().isEmpty())
        return;
    const int page = m_pages->currentIndex();
    if (page <= 2)
        m_dueDays = {m_before->value(), m_after->value()};
    else if (page == 3)
        m_expiryDays = {m_before->value(), m_after->value()};
    refresh(page);
}

void TTanbehatF::refresh(int page)
{
    try {
        const QDate today = Platform::Clock::today();
        switch (page) {
        case 0:
        case 1:
        case 2:
            // The tab index is cast straight to Page, so the enumerators for 0 to 2 must follow
            // the order of the tabs.
            m_lists->readDue(Page(page), m_dueDays, today);
            break;
        case 3:
            m_lists->readExpiry(m_expiryDays, today, DataModule1 && DataModule1->GrpExpDateShow);
            break;
        case 4:
            m_lists->readMinimum();
            break;
        case 5:
            m_lists->readMaximum();
            break;
        default:
            return;
        }
    } catch (const Platform::AppError &error) {
        // After the message the titles and totals are still set from whatever the lists now hold;
        // closed lists are skipped, and closed totals show a blank amount and 0.
        Platform::showError(error);
    }
    labelColumns(page);
    if (page <= 2)
        showTotals(page);
}

void TTanbehatF::labelColumns(int page)
{
    if (page <= 2) {
        // The titles belong to the fields of the shared datasets, so the number title has to be
        // set again each time a due page is read.
        label(m_lists->incoming, DueColumns, s(NumberTitles[page]));
        label(m_lists->outgoing, DueColumns, s(NumberTitles[page]));
        for (QTableView *grid : {m_incomingGrids[page], m_outgoingGrids[page]}) {
            QAbstractItemModel *model = grid->model();
            // The grid's model is the sorter; the signal makes its header fetch the new titles,
            // and the widths are fitted only after that.
            emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
            grid->resizeColumnsToContents();
        }
    } else if (page == 3) {
        label(m_lists->expiry, ExpiryColumns);
        m_expiryGrid->resizeColumnsToContents();
    } else if (page == 4) {
        label(m_lists->minimum, MinimumColumns);
        m_minimumGrid->resizeColumnsToContents();
    } else {
        label(m_lists->maximum, MaximumColumns);
        m_maximumGrid->resizeColumnsToContents();
    }
}

void TTanbehatF::showTotals(int page)
{
    auto show = [](Platform::Dataset &total, QLabel *const labels[2]) {
        QString amount;
        QString count = QStringLiteral("0");
        if (total.isActive() && !total.isEmpty()) {
            total.first();
            // A sum over no rows may be null: the amount then stays blank, while the count is
            // still taken from Cntr.
            if (!total.field(QStringLiteral("Amnt")).isNull())
                amount = Platform::formatNumber(total.field(QStringLiteral("Amnt")).asFloat(),
                                                AmountFormat);
            count = QString::number(total.field(QStringLiteral("Cntr")).asInt());
        }
        labels[0]->setText(amount);
        labels[1]->setText(count);
    };
    if (page < 0 || page > 2)
        return;
    show(m_lists->incomingTotal, m_incomingTotals[page]);
    show(m_lists->outgoingTotal, m_outgoingTotals[page]);
}
