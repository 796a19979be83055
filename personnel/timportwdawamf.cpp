/*
 * Builds the window in which a clock's export is loaded, looked at and imported, and carries out
 * its commands. A load passes a reader for the page's kind to m_clock, which fills the scratch
 * table; an import passes the kind and the period to m_clock. Both steps first close m_punches,
 * the query on that table, and then call showPunches to open it again and refresh both punch grids
 * and counts. The codes grid edits a dataset of DM_WORKERS directly, so a row still being edited
 * is posted before an import and before the window closes.
 */
#include "timportwdawamf.h"

#include "personnel/mdbpunchreader.h"
#include "personnel/tdm_workers.h"
#include "personnel/textpunchreader.h"

#include "core/formsetup.h"
#include "platform/columninfo.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

// The constructor does not set this pointer; the destructor empties it when it still points at the
// window being destroyed.
TImportWDawamF *ImportWDawamF = nullptr;

namespace {

using Kind = Personnel::PunchSource::Kind;

// Captions are Arabic literals and need decoding as UTF-8. name() below takes each byte for one
// character, so it suits only plain Latin identifiers such as object and field names.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString name(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The page of each kind in PageControl1, then the codes page.
enum Page { AccessPage, TextPage, ExcelPage, CodesPage };

} // namespace

// DM_WORKERS is dereferenced as early as the initialiser list, so it must exist before the window
// is created.
TImportWDawamF::TImportWDawamF(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_punches(&DM_WORKERS->connection())
{
    setObjectName(name("ImportWDawamF"));
    setWindowTitle(text("استيراد دوام الموظفين من ساعة الدوام"));
    // Closing frees the window (and empties its instance).
    setAttribute(Qt::WA_DeleteOnClose);
    // Made before the query is set, because the query takes its table name from it. The query is
    // only prepared here: the table may not exist yet, and showPunches opens it once it does.
    m_clock = std::make_unique<Personnel::ClockImport>(*DM_WORKERS);
    m_punches.setSql(text("SELECT Line, Employee, DateText, TimeText, Code, Flag FROM temp.")
                     + Platform::quoteName(m_clock->table()) + text(" ORDER BY Line"));
    auto *layout = new QVBoxLayout(this);

    // The kind of export and the file.
    auto *source = new QGroupBox(text("مصدر البيانات"), this);
    auto *sourceLayout = new QGridLayout(source);
    RadioButton1 = new QRadioButton(text("ملف اكسيس MDB"), source);
    RadioButton2 = new QRadioButton(text("ملف نصي TXT"), source);
    RadioButton3 = new QRadioButton(text("ملف إكسل"), source);
    const struct { QRadioButton *button; const char *objectName; Kind kind; } kinds[] = {
        {RadioButton1, "RadioButton1", Kind::Access}, {RadioButton2, "RadioButton2", Kind::Text}};
    // toggled fires for the button switched off as well as for the one switched on; only the
    // latter chooses a source. The kind is copied into the lambda because the loop variable is
    // gone by the time of the click.
    for (const auto &kind : kinds) {
        kind.button->setObjectName(name(kind.objectName));
        const Kind chosen = kind.kind;
        connect(kind.button, &QRadioButton::toggled, this, [this, chosen](bool on) {
            if (on)
                chooseSource(chosen);
        });
    }
    RadioButton3->setObjectName(name("RadioButton3"));
    // This choice has no entry in kinds and does not go through chooseSource, so m_kind keeps its
    // earlier value.
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        for (const char *button : {"Button1", "Button2", "Button3", "Button4"})
            findButton(name(button))->setEnabled(false);
        PageControl1->setTabVisible(AccessPage, false);
        PageControl1->setTabVisible(TextPage, false);
        PageControl1->setTabVisible(ExcelPage, true);
        PageControl1->setCurrentIndex(ExcelPage);
    });
    sourceLayout->addWidget(RadioButton1, 0, 0);
    sourceLayout->addWidget(RadioButton2, 0, 1);
    sourceLayout->addWidget(RadioButton3, 0, 2);
    sourceLayout->addWidget(new QLabel(text("الملف"), source), 1, 0);
    ShellComboBox1 = new QLineEdit(source);
    ShellComboBox1->setObjectName(name("ShellComboBox1"));
    ShellComboBox1->setLayoutDirection(Qt::LeftToRight);
    sourceLayout->addWidget(ShellComboBox1, 1, 1, 1, 2);
    QPushButton *browseButton = addButton("BBrowse", "استعراض...", nullptr, source);
    sourceLayout->addWidget(browseButton, 1, 3);
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    layout->addWidget(source);

    // The period.
    auto *dates = new QGroupBox(text("فترة الاستيراد"), this);
    auto *datesLayout = new QHBoxLayout(dates);
    RbDateAll = new QRadioButton(text("الكل"), dates);
    RbDateAll->setObjectName(name("RbDateAll"));
    RbDateSp = new QRadioButton(text("تحديد"), dates);
    RbDateSp->setObjectName(name("RbDateSp"));
    wwDBDateTimePicker1 = new Platform::DataDatePicker(dates);
    wwDBDateTimePicker1->setObjectName(name("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(dates);
    wwDBDateTimePicker2->setObjectName(name("wwDBDateTimePicker2"));
    datesLayout->addWidget(RbDateAll);
    datesLayout->addWidget(RbDateSp);
    datesLayout->addWidget(new QLabel(text("من"), dates));
    datesLayout->addWidget(wwDBDateTimePicker1);
    datesLayout->addWidget(new QLabel(text("إلى"), dates));
    datesLayout->addWidget(wwDBDateTimePicker2);
    datesLayout->addStretch(1);
    connect(RbDateSp, &QRadioButton::toggled, this, [this](bool on) { choosePeriod(on); });
    layout->addWidget(dates);

    // The pages: the punches of each kind, and the codes of the text exports.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(name("PageControl1"));
    // Tabs are shown and hidden by index, so they must be added in the order of the Page enum:
    // Access 0, text 1, Excel 2, codes 3. The codes page is never hidden, whichever source is
    // chosen.
    PageControl1->addTab(sourcePage(Kind::Access, wwDBGrid1, Edit2, "Button1", "Button2"),
                         text("مصدر بيانات أكسس"));
    PageControl1->addTab(sourcePage(Kind::Text, wwDBGrid2, Edit3, "Button3", "Button4"),
                         text("مصدر بيانات نصي"));
    PageControl1->addTab(new QWidget(PageControl1), text("مصدر بيانات إكسل"));
    auto *codesPage = new QWidget(PageControl1);
    auto *codesLayout = new QVBoxLayout(codesPage);
    wwDBGrid3 = new Platform::DataGrid(codesPage);
    wwDBGrid3->setObjectName(name("wwDBGrid3"));
    codesLayout->addWidget(wwDBGrid3);
    PageControl1->addTab(codesPage, text("رموز الدخول والخروج"));
    layout->addWidget(PageControl1, 1);

    // How much of the file has been read while a large export loads.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(name("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    QPushButton *close = addButton("Bclose", "خروج");
    layout->addLayout(buttonLines({close}));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Checking the button runs chooseSource(Access), which looks up Button1 to Button4 and the
    // tabs, so this has to come after the pages are built.
    RadioButton1->setChecked(true);
    RbDateAll->setChecked(true);
    // RbDateSp was never on, so checking RbDateAll does not make it emit toggled; the pickers are
    // disabled by this direct call.
    choosePeriod(false);
    resize(900, 700);
    Core::MyOnFormCreate(this);
}

TImportWDawamF::~TImportWDawamF()
{
    m_punches.close();
    // Compared first, so that destroying one window does not empty a pointer that has since been
    // given to another.
    if (ImportWDawamF == this)
        ImportWDawamF = nullptr;
}

// Builds one punch page and stores its grid and count box in the members passed by reference. The
// button names must be those chooseSource looks up. Load and import use the kind of their own
// page, not m_kind.
QWidget *TImportWDawamF::sourcePage(Kind kind, Platform::DataGrid *&grid, QLineEdit *&count,
                                    const char *loadButton, const char *importButton)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    grid = new Platform::DataGrid(page);
    grid->setObjectName(name(kind == Kind::Access ? "wwDBGrid1" : "wwDBGrid2"));
    grid->horizontalHeader()->setMinimumSectionSize(24);
    // Both punch grids are given the same dataset, so a sort asked for in one is applied to the
    // rows of the other too.
    grid->setSortHandler([](Platform::DataGrid &list, const QString &field) {
        DM_WORKERS->WwDbgridSort(*list.dataset(), field);
    });
    grid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(grid, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(text("عدد السجلات"), page));
    count = new QLineEdit(page);
    count->setObjectName(name(kind == Kind::Access ? "Edit2" : "Edit3"));
    count->setReadOnly(true);
    count->setMaximumWidth(120);
    row->addWidget(count);
    row->addStretch(1);
    QPushButton *load = addButton(loadButton, "موافق", nullptr, page);
    QPushButton *import = addButton(importButton, "إبدأ نقل بيانات الدوام", nullptr, page);
    row->addWidget(load);
    row->addWidget(import);
    layout->addLayout(row);
    connect(load, &QPushButton::clicked, this,
            [this, kind] { Platform::runReportingErrors([this, kind] { loadFile(kind); }); });
    connect(import, &QPushButton::clicked, this, [this, kind] {
        Platform::runReportingErrors([this, kind] { importPunches(kind); });
    });
    return page;
}

void TImportWDawamF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // A window can be shown more than once, for instance after being hidden. The flag is set
    // before the work, so a failed set-up is reported once and not tried again at the next show.
    m_shown = true;
    Platform::runReportingErrors([this] {
        Platform::Dataset &codes = DM_WORKERS->WInOutCodes;
        if (!codes.isActive())
            codes.open();
        wwDBGrid3->setDataset(&codes);
        wwDBGrid3->setColumns({name("Numb"), name("Name"), name("Code")});
        const struct { const char *field; const char *title; int width; } columns[] = {
            {"Numb", "الرقم", 60}, {"Name", "الاسم", 260}, {"Code", "رمز الحركة", 100}};
        for (const auto &column : columns) {
            wwDBGrid3->setColumnTitle(name(column.field), text(column.title));
            wwDBGrid3->setColumnWidth(name(column.field), column.width);
        }
        wwDBGrid3->setColumnReadOnly(name("Numb"));
        // Rows already in the scratch table appear at once, before anything is loaded in this
        // window.
        showPunches();
    });
}

void TImportWDawamF::closeEvent(QCloseEvent *event)
{
    Platform::Dataset &codes = DM_WORKERS->WInOutCodes;
    // If the edited code cannot be posted, the close is refused and the window stays with the edit
    // in place. Once the event is accepted the window is deleted, so this is the last chance to
    // keep the edit.
    const bool saved = Platform::runReportingErrors([&codes] {
        if (codes.isActive() && codes.state() != Platform::DatasetState::Browse)
            codes.post();
    });
    if (!saved) {
        event->ignore();
        return;
    }
    codes.close();
    Platform::FormWindow::closeEvent(event);
}

void TImportWDawamF::chooseSource(Kind kind)
{
    // Read by browse() alone, to choose the file filter.
    m_kind = kind;
    const bool access = kind == Kind::Access;
    for (const char *button : {"Button1", "Button2"})
        findButton(name(button))->setEnabled(access);
    for (const char *button : {"Button3", "Button4"})
        findButton(name(button))->setEnabled(!access);
    PageControl1->setTabVisible(AccessPage, access);
    PageControl1->setTabVisible(TextPage, !access);
    PageControl1->setTabVisible(ExcelPage, false);
    PageControl1->setCurrentIndex(access ? AccessPage : TextPage);
}

void TImportWDawamF::choosePeriod(bool limited)
{
    // Going back to every date empties both pickers, so dates from an earlier choice do not return
    // when a period is chosen again.
    if (!limited) {
        wwDBDateTimePicker1->setDateValue(QDate());
        wwDBDateTimePicker2->setDateValue(QDate());
    }
    wwDBDateTimePicker1->setEnabled(limited);
    wwDBDateTimePicker2->setEnabled(limited);
}

std::optional<Personnel::ClockImport::Period> TImportWDawamF::period() const
{
    const QDate first = wwDBDateTimePicker1->dateValue();
    const QDate last = wwDBDateTimePicker2->dateValue();
    // Both dates are needed: a first date of 1 March with an empty last date gives nothing, which
    // means every date, not everything from 1 March on.
    if (!RbDateSp->isChecked() || !first.isValid() || !last.isValid())
        return std::nullopt;
    return Personnel::ClockImport::Period{first, last};
}

void TImportWDawamF::browse()
{
    const bool access = m_kind == Kind::Access;
    // The dialog starts in the folder of the path in the box: "/media/clock/punches.txt" opens
    // "/media/clock". Cancelling returns an empty string and leaves the box as it was.
    const QString chosen = QFileDialog::getOpenFileName(
        this, windowTitle(), QFileInfo(ShellComboBox1->text().trimmed()).path(),
        access ? text("ملف اكسيس (*.mdb *.MDB)") : text("ملف نصي (*.txt *.TXT)"));
    if (!chosen.isEmpty())
        ShellComboBox1->setText(chosen);
}

void TImportWDawamF::loadFile(Kind kind)
{
    const QString path = ShellComboBox1->text().trimmed();
    const bool access = kind == Kind::Access;
    if (!path.endsWith(access ? text(".mdb") : text(".txt"), Qt::CaseInsensitive))
        return;
    // Comes after the check of the file name, so a path with the wrong ending leaves the punches
    // on display untouched.
    m_punches.close();
    std::unique_ptr<Personnel::PunchSource> source;
    if (access)
        source = std::make_unique<Personnel::MdbPunchReader>(path);
    else
        source = std::make_unique<Personnel::TextPunchReader>(path);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Hides the bar on every way out, also when load throws.
    const auto hideProgress = qScopeGuard([this] { ProgressBar1->hide(); });
    // The load runs in the window's own thread, so events are processed here to let the bar
    // repaint. User input is held back meanwhile, or a second click could start another load
    // inside this one.
    source->progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const auto failure = m_clock->load(*source);
    // Done before the message, so the grids and counts behind it already show the outcome, whether
    // the load succeeded or not.
    showPunches();
    if (failure)
        Platform::messages().showMessage(*failure);
}

void TImportWDawamF::importPunches(Kind kind)
{
    // A code typed but not yet posted is stored first, so that the import works with what the grid
    // shows.
    Platform::Dataset &codes = DM_WORKERS->WInOutCodes;
    if (codes.isActive() && codes.state() != Platform::DatasetState::Browse)
        codes.post();
    // A period with a date left empty is every date again.
    if (RbDateSp->isChecked() && !period())
        RbDateAll->setChecked(true);
    m_punches.close();
    // period() is asked again here because the lines above may have switched to RbDateAll; that
    // also clears both pickers through choosePeriod(false), and the result is then nothing.
    const auto summary = m_clock->import(kind, period());
    showPunches();
    Platform::messages().showMessage(summary.text());
}

void TImportWDawamF::showPunches()
{
    const int rows = m_clock->loadedRows();
    // Without the table the grids keep what they had and only the counts are written.
    if (DM_WORKERS->connection().hasTable(m_clock->table())) {
        // Loading and importing close the query beforehand, so after them it is opened afresh; a
        // query still open is run again to pick up changed rows.
        if (m_punches.isActive())
            m_punches.requery();
        else
            m_punches.open();
        const struct { const char *field; const char *title; int width; } columns[] = {
            {"Line", "السطر", 60},     {"Employee", "رقم الموظف", 100},
            {"DateText", "التاريخ", 110}, {"TimeText", "الوقت", 90},
            {"Code", "رمز الحركة", 90}, {"Flag", "إذن/مهمة", 70}};
        QStringList shown;
        for (const auto &column : columns)
            shown.append(name(column.field));
        // One query feeds both pages, so the loaded punches and their count look the same under
        // either kind.
        for (Platform::DataGrid *grid : {wwDBGrid1, wwDBGrid2}) {
            grid->setDataset(&m_punches);
            grid->setColumns(shown);
            for (const auto &column : columns) {
                grid->setColumnTitle(name(column.field), text(column.title));
                grid->setColumnWidth(name(column.field), column.width);
            }
            grid->setReadOnly(true);
        }
    }
    Edit2->setText(QString::number(rows));
    Edit3->setText(QString::number(rows));
}
