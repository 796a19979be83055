/*
 * Shows the journal entries of a chosen period, document type and range of numbers, and prints
 * them. The controls write their choices into a few switches and into DateFilter on the shared
 * data module; filter() gathers them and run() hands them to m_journal, whose rows reach the grid
 * through showRows(). FormShow() resets the switches and fills the type list, so it comes before
 * the first run. When the books have changed since a build, rebuildAfterChange() repeats it,
 * whether a refused page, a print or the return from a row's source found the change.
 */
#include "tracdaly.h"

#include "reportwindows.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// How often a print starts again when the books change while it is being made.
constexpr int PrintAttempts = 3;

// What the user is told when the books changed under each of those prints.
QString printGivenUpMessage()
{
    return s("لم يطبع التقرير: تغيرت القيود أثناء إعداده للطباعة %1 مرات متتالية، لأن مستخدماً "
             "آخر يرحل قيوداً الآن.")
               .arg(PrintAttempts)
        + QLatin1Char('\n')
        + s("التقرير المعروض محدث بالقيود كما هي الآن. اضغط \"طباعة\" (F10) مرة أخرى بعد أن يتوقف "
            "الترحيل قليلاً، أو اطبع في وقت يقل فيه الترحيل على المجموعة.");
}

QString amountText(double amount, int decimals)
{
    // The English locale is fixed, so the system's settings do not change the figures: 1234567.5
    // with 2 decimals gives 1,234,567.50.
    return QLocale(QLocale::English).toString(amount, 'f', decimals);
}

} // namespace

using Platform::named;
using Reports::JournalReport;

TRAcDaly::TRAcDaly(QWidget *parent)
    : Reports::ReportWindow(parent, "RAcDaly", "تقرير اليومية")
    , m_journal(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
    // A page of rows refused while it was being read (painted or printed): built again once
    // that read is over; a print under way does it itself.
    m_journal.onBooksChanged = [this] {
        QMetaObject::invokeMethod(this, [this] {
            // Asked when the queued call runs, not when it was queued: a print or an earlier
            // queued call may have rebuilt the report in the meantime.
            if (!m_printing && m_journal.outdated())
                run([this] { rebuildAfterChange(); });
        }, Qt::QueuedConnection);
    };
}

TRAcDaly::~TRAcDaly() = default;

// Lays out the filter groups, the grid and the row of totals and buttons from top to bottom. The
// connections come last because their handlers use controls from all three.
void TRAcDaly::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch(1);

    m_period = Reports::PeriodBox(this, s("تاريخ اليومية"),
                                  {"GroupBox1", "RbDateAll", "RbDateSp", "wwDBDateTimePicker1",
                                   "wwDBDateTimePicker2"},
                                  {"من", "إلى"});
    // The period box makes these five controls itself. The window's own pointers are null until
    // this call, and the next line already uses one of them.
    m_period.handTo(&GroupBox1, &RbDateAll, &RbDateSp, &wwDBDateTimePicker1, &wwDBDateTimePicker2);
    top->addWidget(GroupBox1);

    GboxType = named(new QGroupBox(s("أنواع المستندات"), this), "GboxType");
    auto *types = new QGridLayout(GboxType);
    RbTypeAll = named(new QRadioButton(s("كل الأنواع"), GboxType), "RbTypeAll");
    RbTypeSp = named(new QRadioButton(s("تحديد"), GboxType), "RbTypeSp");
    CboxAcdaly = named(new QComboBox(GboxType), "CboxAcdaly");
    CboxAcdaly->setMinimumWidth(160);
    Edit4 = named(new QLineEdit(GboxType), "Edit4");
    Edit5 = named(new QLineEdit(GboxType), "Edit5");
    types->addWidget(RbTypeAll, 0, 0);
    types->addWidget(RbTypeSp, 0, 1);
    types->addWidget(CboxAcdaly, 1, 0, 1, 4);
    types->addWidget(new QLabel(s("من رقم"), GboxType), 2, 0);
    types->addWidget(Edit4, 2, 1);
    types->addWidget(new QLabel(s("إلى"), GboxType), 2, 2);
    types->addWidget(Edit5, 2, 3);
    top->addWidget(GboxType);

    GboxRcrd = named(new QGroupBox(s("أرقام القيود"), this), "GboxRcrd");
    auto *entries = new QGridLayout(GboxRcrd);
    RbRcrdAll = named(new QRadioButton(s("الكل"), GboxRcrd), "RbRcrdAll");
    RbRcrdSp = named(new QRadioButton(s("تحديد"), GboxRcrd), "RbRcrdSp");
    EdRcrd1 = named(new QLineEdit(GboxRcrd), "EdRcrd1");
    EdRcrd2 = named(new QLineEdit(GboxRcrd), "EdRcrd2");
    entries->addWidget(RbRcrdAll, 0, 0);
    entries->addWidget(RbRcrdSp, 0, 1);
    entries->addWidget(new QLabel(s("من"), GboxRcrd), 1, 0);
    entries->addWidget(EdRcrd1, 1, 1);
    entries->addWidget(new QLabel(s("إلى"), GboxRcrd), 2, 0);
    entries->addWidget(EdRcrd2, 2, 1);
    top->addWidget(GboxRcrd);

    GboxOrder = named(new QGroupBox(s("الترتيب حسب"), this), "GboxOrder");
    auto *order = new QVBoxLayout(GboxOrder);
    RbOrdDateRcrd = named(new QRadioButton(s("التاريخ ثم رقم القيد"), GboxOrder), "RbOrdDateRcrd");
    RbOrdRcrd = named(new QRadioButton(s("رقم القيد"), GboxOrder), "RbOrdRcrd");
    RadioButton1 = named(new QRadioButton(s("نوع ورقم المستند"), GboxOrder), "RadioButton1");
    for (QRadioButton *button : {RbOrdDateRcrd, RbOrdRcrd, RadioButton1})
        order->addWidget(button);
    top->addWidget(GboxOrder);
    top->addStretch(1);
    layout->addLayout(top);

    DBGrid2 = named(new Platform::DataGrid(this), "DBGrid2");
    DBGrid2->setReadOnly(true);
    DBGrid2->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // Every column in sight, the date at the far end too, without a sideways scroll.
    DBGrid2->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(DBGrid2, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Edit1 = readOnlyBox(this, s("Edit1"));
    DBESDbt = amountBox(this, s("DBESDbt"));
    DBESCrd = amountBox(this, s("DBESCrd"));
    Edit1->setMaximumWidth(80);
    bottom->addWidget(new QLabel(s("عدد القيود"), this));
    bottom->addWidget(Edit1);
    bottom->addWidget(new QLabel(s("مدين"), this));
    bottom->addWidget(DBESDbt);
    bottom->addWidget(new QLabel(s("دائن"), this));
    bottom->addWidget(DBESCrd);
    Button1 = addButton("Button1", "موافق");
    BtnPrint = addButton("BPrint", "F10", "طباعة ");
    BitBtn1 = addButton("BitBtn1", "يومية تفصيلي");
    BClose = addButton("BClose", "خروج Esc");
    for (QPushButton *button : {Button1, BtnPrint, BitBtn1, BClose})
        bottom->addWidget(button);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->hide();
    bottom->addWidget(ProgressBar1);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    // All four boxes are watched, but eventFilter() acts only on the upper one of each pair, Edit5
    // and EdRcrd2.
    for (QLineEdit *box : {Edit4, Edit5, EdRcrd1, EdRcrd2}) {
        Core::setNumberInput(box, Core::NumberInput::Whole);
        box->installEventFilter(this);
    }
    wwDBDateTimePicker2->installEventFilter(this);

    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    // Two overloads meet here: the outer run() is the base class's, which takes a callable, and
    // the inner one without arguments builds the report.
    connect(Button1, &QPushButton::clicked, this, [this] { run([this] { run(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        run([this] { print(s("DalyPrint"), isDirectPrint()); });
    });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { run([this] { print(s("DalyDetPrint"), false); }); });
    // Offers the dates of the first and last entry as the period; when there is no valid first
    // date the pickers keep what they show. DateFilter 0 is the value filter() reads as a period
    // being chosen.
    connect(RbDateSp, &QRadioButton::clicked, this, [this] {
        run([this] {
            m_period.lockPickers(false);
            const auto [first, last] = m_journal.entryDates();
            if (first.isValid())
                m_period.setDates(first, last);
            DataModule1->DateFilter = 0;
            wwDBDateTimePicker1->setFocus();
        });
    });
    // With DateFilter at 9, or at anything but 0, filter() leaves the period out, whatever dates
    // the locked pickers still show.
    connect(RbDateAll, &QRadioButton::clicked, this, [this] {
        m_period.lockPickers(true);
        DataModule1->DateFilter = 9;
    });
    // Only opens the boxes. The type begins to filter when an item is picked, and the document
    // numbers when Edit5 is left with both boxes filled.
    connect(RbTypeSp, &QRadioButton::clicked, this, [this] {
        for (QWidget *box : {static_cast<QWidget *>(CboxAcdaly), static_cast<QWidget *>(Edit4),
                             static_cast<QWidget *>(Edit5)})
            box->setEnabled(true);
        CboxAcdaly->setFocus();
    });
    connect(RbTypeAll, &QRadioButton::clicked, this, [this] {
        CboxAcdaly->setCurrentIndex(-1);
        Edit4->clear();
        Edit5->clear();
        for (QWidget *box : {static_cast<QWidget *>(CboxAcdaly), static_cast<QWidget *>(Edit4),
                             static_cast<QWidget *>(Edit5)})
            box->setEnabled(false);
        m_type.reset();
        m_documentNumbers = false;
    });
    // The signal comes from the user's choice and not from setCurrentIndex(), so clearing the box
    // elsewhere does not reach this. The type is the code stored with the item, not its position
    // in the list.
    connect(CboxAcdaly, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_type = CboxAcdaly->itemData(index).toInt();
    });
    // Proposes the lowest and highest entry numbers, so the user narrows a full range. The range
    // begins to filter when the focus leaves EdRcrd2.
    connect(RbRcrdSp, &QRadioButton::clicked, this, [this] {
        run([this] {
            EdRcrd1->setEnabled(true);
            EdRcrd2->setEnabled(true);
            const auto [lowest, highest] = m_journal.entryNumbers();
            EdRcrd1->setText(QString::number(lowest));
            EdRcrd2->setText(QString::number(highest));
            EdRcrd1->setFocus();
        });
    });
    connect(RbRcrdAll, &QRadioButton::clicked, this, [this] {
        EdRcrd1->clear();
        EdRcrd2->clear();
        EdRcrd1->setEnabled(false);
        EdRcrd2->setEnabled(false);
        m_entryNumbers = false;
    });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { openSource(); }); });
    // Enter opens the source once the key has been handled: the key does not go on to the
    // window while the source's window closes (it would move the keyboard on).
    connect(DBGrid2, &Platform::DataGrid::rowChosen, this,
            [this] { run([this] { openSource(); }); }, Qt::QueuedConnection);
    sortByTitles(DBGrid2);
    addCalculatorKey();
    resize(1180, 720);
}

// Puts the window back to its defaults each time it is shown. setChecked() does not emit clicked,
// so the handlers of the radio buttons do not run here, and the boxes, the switches and DateFilter
// have to be set one by one to match the buttons.
void TRAcDaly::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    BtnPrint->setEnabled(false);
    RbTypeAll->setChecked(true);
    RbRcrdAll->setChecked(true);
    RbOrdDateRcrd->setChecked(true);
    RbDateSp->setChecked(true);
    for (QWidget *box : {static_cast<QWidget *>(CboxAcdaly), static_cast<QWidget *>(Edit4),
                         static_cast<QWidget *>(Edit5), static_cast<QWidget *>(EdRcrd1),
                         static_cast<QWidget *>(EdRcrd2)})
        box->setEnabled(false);
    m_type.reset();
    m_documentNumbers = false;
    m_entryNumbers = false;
    dm.DateFilter = 0;
    CboxAcdaly->clear();
    for (const JournalReport::DocumentType &type : m_journal.documentTypes())
        CboxAcdaly->addItem(type.name, type.type);
    CboxAcdaly->setCurrentIndex(-1);
    setWindowTitle(s("تقرير اليومية [ ") + dm.CurGroupName + s(" ]"));
    if (tag() != 6) {
        const QDate latest = m_journal.entryDates().second;
        // Without a valid latest entry date, today is used. Both pickers get the same day, so the
        // first report proposed covers one day only.
        const QDate shown = latest.isValid() ? latest : Platform::Clock::today();
        m_period.setDates(shown, shown);
        return;
    }
    for (QWidget *hidden : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GboxType),
                            static_cast<QWidget *>(GboxRcrd), static_cast<QWidget *>(Button1)})
        hidden->hide();
    const qint64 document = property("DocumentSerNo").toLongLong();
    const qint64 cheque = property("ChequeSerNo").toLongLong();
    // A property that was not set reads as 0, so a number above 0 means a cheque and anything else
    // is treated as a document. A cheque without a valid first entry date leaves the pickers
    // alone; the build goes by the number and not by the dates.
    if (cheque > 0) {
        const auto [first, last] = m_journal.chequeEntryDates(cheque);
        if (first.isValid())
            m_period.setDates(first, last);
    } else {
        const QDate date = m_journal.documentDate(document);
        m_period.setDates(date, date);
    }
    run();
}

// Takes the type and the number ranges from the switches and not from the buttons, so a box that
// is filled in but does not count yet has no effect. With m_documentNumbers set, 10 in Edit4 and
// 25 in Edit5 give the pair 10 and 25; with it false, documents stays empty.
JournalReport::Filter TRAcDaly::filter() const
{
    JournalReport::Filter chosen;
    chosen.period = DataModule1->DateFilter == 0;
    chosen.from = wwDBDateTimePicker1->dateValue();
    chosen.to = wwDBDateTimePicker2->dateValue();
    chosen.type = m_type;
    if (m_documentNumbers)
        chosen.documents = std::make_pair(Platform::typedNumber(Edit4->text()),
                                          Platform::typedNumber(Edit5->text()));
    if (m_entryNumbers)
        chosen.entries = std::make_pair(Platform::typedWholeNumber(EdRcrd1->text()),
                                        Platform::typedWholeNumber(EdRcrd2->text()));
    // Date and entry number is the order that remains when neither of the other two buttons is
    // checked.
    chosen.order = RbOrdRcrd->isChecked()      ? JournalReport::Order::Entry
                   : RadioButton1->isChecked() ? JournalReport::Order::TypeDocument
                                               : JournalReport::Order::DateEntry;
    return chosen;
}

// A build that throws ends before showRows(), so the totals on screen and m_built keep their
// earlier values.
void TRAcDaly::run()
{
    m_toldOfChange = false;
    Button1->setEnabled(false);
    JournalReport::Result result;
    try {
        if (tag() != 6) {
            result = m_journal.build(filter());
        } else {
            const qint64 cheque = property("ChequeSerNo").toLongLong();
            result = cheque > 0 ? m_journal.buildForCheque(cheque)
                                : m_journal.buildForDocument(
                                      property("DocumentSerNo").toLongLong());
        }
    } catch (...) {
        // The exception goes on to the caller, so the button is enabled here first; otherwise it
        // would stay grey after a failed build.
        Button1->setEnabled(true);
        throw;
    }
    showRows(result);
    // Only a fresh run goes to the first row. rebuildAfterChange() uses showRows() as well and
    // puts the user back where they were.
    m_journal.rows().first();
    Button1->setEnabled(true);
    DBGrid2->setFocus();
}

// Shared by run() and rebuildAfterChange(). It connects the rows, sets the columns again and fills
// the totals, but leaves the choice of the current row to its caller.
void TRAcDaly::showRows(const JournalReport::Result &result)
{
    // From here on openSource(), reportOf() and print() have a report to work on.
    m_built = true;
    DBGrid2->setDataset(&m_journal.rows());
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Debit", "مدين", 110}, {"Credit", "دائن", 110}, {"Notes", "اسم الحساب", 260},
        {"TrNotes", "البيان", 240}, {"Rcrd", "رقم القيد", 80}, {"Bill", "رقم الفاتورة", 90},
        {"MDate", "التاريخ", 90}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    DBGrid2->setColumns(fields);
    for (const auto &column : columns) {
        DBGrid2->setColumnTitle(s(column.field), s(column.title));
        DBGrid2->setColumnWidth(s(column.field), column.width);
    }
    // An account's name of the fifty letters its column holds shows whole.
    Platform::widenColumnToTexts(*DBGrid2, s("Notes"), m_journal.longestAccountNames());
    showResult(result);
    BtnPrint->setEnabled(true);
}

// Repeats the last build. rebuild() takes no filter, so choices made in the controls since that
// run do not slip in; they wait for the next run.
void TRAcDaly::rebuildAfterChange()
{
    Platform::Dataset &rows = m_journal.rows();
    const int row = rows.recNo();
    showRows(m_journal.rebuild());
    // Row 40 of a report that now has 35 rows becomes row 35. For an empty report the upper bound
    // is raised to 1, because std::clamp needs its lower bound not to exceed the upper.
    rows.setRecNo(std::clamp(row, 1, std::max(1, rows.recordCount())));
    // Said once: under constant posting the rows are built again and again without a word more
    // until the user asks for something else (a run, a print, a row's source).
    if (m_toldOfChange)
        return;
    m_toldOfChange = true;
    Platform::messages().showMessage(s("تغيرت القيود منذ إعداد التقرير، فأعيد إعداده."));
}

// A side without amounts is left blank, while amounts that add up to zero still show as a
// formatted zero; anyDebit and anyCredit tell the two apart.
void TRAcDaly::showResult(const JournalReport::Result &result)
{
    const int decimals = DataModule1->LocalDecimals;
    Edit1->setText(QString::number(result.entries));
    DBESDbt->setText(result.anyDebit ? amountText(result.debit, decimals) : QString());
    DBESCrd->setText(result.anyCredit ? amountText(result.credit, decimals) : QString());
}

void TRAcDaly::openSource()
{
    // Under Tag 5 and 6 the rows open nothing (under 6 the document is the opener).
    if (tag() != 0 || !m_built)
        return;
    // Opening a source is a new command of the user, so a rebuild that follows it is announced
    // again.
    m_toldOfChange = false;
    const JournalReport::Source source = m_journal.currentSource();
    // Some rows may have no window to open; the command then ends quietly.
    if (source.windowClass.isEmpty())
        return;
    Admin::openRegisteredWindow(source.windowClass, this, 3, source.caption);
    // The entry corrected there shows as it is now.
    if (m_journal.booksChanged())
        rebuildAfterChange();
}

// The totals go in as the text of their boxes, so the print carries the same formatting as the
// screen, blanks included. The type is empty when none is picked.
std::optional<Platform::Report> TRAcDaly::reportOf(const QString &layout)
{
    if (!m_built || !m_journal.rows().isActive())
        return std::nullopt;
    Platform::Report report = Platform::Report::fromTemplate(layout);
    m_journal.attachTo(report);
    // FormShow() checks RbDateSp under Tag 6 too, but those entries were not chosen by date, so
    // the report is told that no period applies.
    m_period.setReportVariables(report, tag() != 6 && RbDateSp->isChecked());
    report.setVariable(s("Dbt"), DBESDbt->text());
    report.setVariable(s("Crd"), DBESCrd->text());
    report.setVariable(s("type"), CboxAcdaly->currentText());
    return report;
}

void TRAcDaly::print(const QString &layout, bool direct)
{
    const bool straight = direct || DataModule1->PrintDirect;
    // PrintDirect is an order for one print, kept on the shared data module. It is read just above
    // and cleared on every way out, exceptions included, so that it cannot carry over to a later
    // print.
    const auto cleared = qScopeGuard([] { DataModule1->PrintDirect = false; });
    m_toldOfChange = false;
    // F10 before the first run prints nothing: there is no report yet. The books changed since
    // the run (or while printing): the report is built again first, and printed as it is now.
    for (int attempt = 1; m_built; ++attempt) {
        if (m_journal.booksChanged())
            rebuildAfterChange();
        std::optional<Platform::Report> report = reportOf(layout);
        if (!report)
            return;
        // Keeps the queued rebuild set up in the constructor from replacing the rows under a
        // running print. The guard belongs to one pass of the loop, so the flag falls before the
        // next pass starts.
        m_printing = true;
        const auto printed = qScopeGuard([this] { m_printing = false; });
        try {
            Reports::showOrPrint(*report, straight);
            return;
        } catch (const JournalReport::BooksChanged &) {
            // With three attempts, a failure of the first or second goes round the loop, where
            // booksChanged() leads to a rebuild before the next try. The third failure rebuilds
            // once more, so that the screen is current when the message says so, and then stops.
            if (attempt == PrintAttempts) {
                rebuildAfterChange();
                Platform::messages().showMessage(printGivenUpMessage());
                return;
            }
        }
    }
}

// Makes typed ranges count once their last box is left. The event is then passed on to the base
// class in any case.
bool TRAcDaly::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && isVisible() && !isFocusGoingToAbandon()) {
        if (watched == Edit5) {
            // Both boxes must hold something. Emptying either one and leaving Edit5 switches the
            // range off again.
            m_documentNumbers = !Edit4->text().trimmed().isEmpty()
                && !Edit5->text().trimmed().isEmpty();
        } else if (watched == EdRcrd2) {
            if (!EdRcrd1->text().trimmed().isEmpty() && !EdRcrd2->text().trimmed().isEmpty())
                m_entryNumbers = true;
        } else if (watched == wwDBDateTimePicker2) {
            // Leaving the second date makes filter() use the period.
            DataModule1->DateFilter = 0;
        }
    }
    return Reports::ReportWindow::eventFilter(watched, event);
}
