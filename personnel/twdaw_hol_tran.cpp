/*
 * Builds a small dialog that records the current day of the caller's dataset as a leave. The
 * constructor fills the list of leave types from the database and ties the record button to it,
 * and record() hands the chosen type to AttendanceEntry. The button, the key filter and record()
 * share one test: whether the current item carries valid data, which the blank first row does not.
 */
#include "twdaw_hol_tran.h"

#include "personnel/attendanceentry.h"
#include "personnel/tdm_workers.h"

#include "platform/connection.h"
#include "platform/widgets/reporterrors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

Twdaw_hol_tran::Twdaw_hol_tran(Platform::Dataset &days, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_days(days)
{
    setObjectName(QStringLiteral("wdaw_hol_tran"));
    setWindowTitle(text("تسجيل يوم الغياب"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    lno = new QLabel(this);
    lemp = new QLabel(this);
    ldate = new QLabel(this);
    const struct { const char *caption; QLabel *value; } rows[] = {
        {"رقم الموظف", lno}, {"اسم الموظف", lemp}, {"التاريخ", ldate}};
    int row = 0;
    for (const auto &line : rows) {
        grid->addWidget(new QLabel(text(line.caption), this), row, 0);
        grid->addWidget(line.value, row, 1);
        ++row;
    }
    grid->addWidget(new QLabel(text("وصف الإجازة"), this), row, 0);
    wwDBLookupCombo1 = new QComboBox(this);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    // A combo box selects the first item it receives, so this row with an invalid QVariant makes
    // the dialog open with no type chosen rather than with the lowest wht_num.
    wwDBLookupCombo1->addItem(QString(), QVariant());
    Platform::Statement types(DM_WORKERS->connection(),
                              QStringLiteral("SELECT wht_num, wht_desc FROM whol_type ORDER BY wht_num"));
    while (types.next())
        wwDBLookupCombo1->addItem(types.value(1).toString(), types.value(0));
    grid->addWidget(wwDBLookupCombo1, row, 1);

    QPushButton *recordButton = addButton("BitBtn1", "تسجيل");
    QPushButton *cancelButton = addButton("BitBtn2", "إلغاء");
    layout->addLayout(buttonLines({recordButton, cancelButton}, 360));
    // Matches the blank row by hand, because the signal is connected after the list was filled and
    // has not fired yet.
    recordButton->setEnabled(false);
    connect(wwDBLookupCombo1, &QComboBox::currentIndexChanged, this, [this, recordButton] {
        recordButton->setEnabled(wwDBLookupCombo1->currentData().isValid());
    });
    connect(recordButton, &QPushButton::clicked, this, [this] { record(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A small dialog over the month grid: it keeps its own size.
    resize(380, 220);
    wwDBLookupCombo1->setFocus();
}

Twdaw_hol_tran::~Twdaw_hol_tran() = default;

// Returning true swallows the key before the combo box or the base filter sees it; other events go
// on to FormWindow.
bool Twdaw_hol_tran::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == wwDBLookupCombo1
        && !wwDBLookupCombo1->currentData().isValid()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void Twdaw_hol_tran::record()
{
    // Tested again here because record() is public and can be called without the button.
    const QVariant type = wwDBLookupCombo1->currentData();
    if (!type.isValid())
        return;
    const bool done = Platform::runReportingErrors([this, &type] {
        Personnel::AttendanceEntry(*DM_WORKERS).recordAbsenceAsLeave(m_days, type.toInt());
    });
    if (done)
        accept();
}
