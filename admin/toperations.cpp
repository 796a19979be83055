/*
 * Builds a seven-page window of database repair tools and runs each tool on request. Showing a
 * page prepares it through pageShown, which sets the focus or fills a list; its button then
 * gathers the input and hands a closure to runTool. runTool locks the pages, passes the closure to
 * the maintenance frame and feeds the progress bar, pumping events so that the stop button still
 * works. The tools run synchronously on the window's own thread, so m_running and m_stopAsked are
 * the only link between a run and the clicks that arrive during it. Listing pages query again
 * after a run.
 */
#include "toperations.h"

#include "admin/menuwindows.h"
#include "admin/rebuilding.h"
#include "admin/renumbering.h"

#include "core/formhelpers.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

// The constructor does not set this pointer; the destructor empties it, so it does not dangle
// after the window has deleted itself.
TOperations *Operations = nullptr;

namespace {

// Decodes as UTF-8 because the captions are Arabic; reading the same bytes as Latin-1 would garble
// them. Field and parameter names go through it too, being plain ASCII and so unchanged.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Calls `onDoubleClick` when its edit box is double-clicked.
class DoubleClickFilter : public QObject
{
public:
    // The edit box becomes the filter's parent, so the filter is created with a bare new and is
    // deleted together with the box it watches.
    DoubleClickFilter(QLineEdit *edit, std::function<void()> onDoubleClick)
        : QObject(edit)
        , m_onDoubleClick(std::move(onDoubleClick))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning true swallows the double-click, so the edit box does not also select the word
        // under the mouse. Other events return false and reach the box as usual.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_onDoubleClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onDoubleClick;
};

double numberIn(const QLineEdit *edit)
{
    return Platform::typedNumber(edit->text());
}

// The 'f' format with no decimals keeps long numbers readable: 1200000 gives "1200000", where the
// default format would give "1.2e+06". These texts go back into edit boxes as well as into
// messages.
QString numberText(double number)
{
    return QString::number(number, 'f', 0);
}

// The rows of `dataset` in the order shown: the values of `fieldName`.
QList<qint64> serialsShown(Platform::Dataset &dataset, const char *fieldName)
{
    QList<qint64> serials;
    // A closed dataset gives an empty list, not an error, so the callers need no check of their
    // own.
    if (!dataset.isActive())
        return serials;
    // The column is looked up once, then the rows are read by position. The order of the result
    // matters: page 3 passes it on as the order of numbering.
    const int column = dataset.field(s(fieldName)).index();
    for (int row = 0; row < dataset.recordCount(); ++row)
        serials.append(dataset.valueAt(row, column).toLongLong());
    return serials;
}

void setUpGrid(Platform::DataGrid *grid, Platform::Dataset *dataset,
               const std::vector<std::pair<const char *, const char *>> &columns)
{
    grid->setDataset(dataset);
    QStringList names;
    for (const auto &[name, title] : columns)
        names << s(name);
    grid->setColumns(names);
    for (const auto &[name, title] : columns)
        grid->setColumnTitle(s(name), s(title));
    // The grids only list records; changes come from the tools or from a document's own window.
    // The sort handler lets a click on a title reorder the rows, which on page 3 also changes the
    // order of the serials collected for renumbering.
    grid->setReadOnly(true);
    grid->setSortHandler(&Platform::DataGrid::sortByField);
}

} // namespace

TOperations::TOperations(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("Operations"));
    setWindowTitle(s("عمليات"));
    // Closing the window deletes it, so it must be created with new, and pointers to it must not
    // be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    // Without a data module the datasets stay without a connection; the methods that open them
    // return early in that case.
    for (Platform::Dataset *dataset : {&QBillsNoKaed, &QDocuments, &QEntries})
        if (DataModule1)
            dataset->setConnection(&DataModule1->connection());
    QBillsNoKaed.setSql(Admin::DocumentsWithoutEntrySql());
    QDocuments.setSql(Admin::DocumentsToRenumberSql());
    QEntries.setSql(Admin::EntriesToRenumberSql());

    auto *layout = new QVBoxLayout(this);
    // Must exist before the first makePage call, which adds to it. The order of those calls fixes
    // the page indexes 0 to 6 that setPage and the switch in pageShown rely on, so a page inserted
    // in the middle shifts the later ones.
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // Pages 0 and 1: a new number for an account or an item.
    buildNumberPage(makePage("TabSheet1", "تعديل رقم الحساب"), true);
    buildNumberPage(makePage("TabSheet2", "تعديل رقم الصنف"), false);

    // Page 2: documents without an entry.
    {
        QWidget *page = makePage("TabSheet3", "بحث عن فواتير وسندات ليس لها قيود");
        // The cast relies on makePage, which puts a QGroupBox as the first item of the page's
        // layout. The other pages fetch their box in the same way.
        auto *box = static_cast<QGroupBox *>(page->layout()->itemAt(0)->widget());
        auto *inner = new QVBoxLayout(box);
        wwDBGrid1 = new Platform::DataGrid(box);
        wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
        setUpGrid(wwDBGrid1, &QBillsNoKaed,
                  {{"Desc", "اسم المستند"}, {"Bl_num", "رقم المستند"}, {"Bl_date", "التاريخ"},
                   {"Bl_rcrd", "رقم القيد المحاسبي"}});
        inner->addWidget(wwDBGrid1, 1);
        Button1 = new QPushButton(s("إبدأ صيانة القيود"), box);
        Button1->setObjectName(QStringLiteral("Button1"));
        // Stays hidden until listDocumentsWithoutEntry has found at least one document to repair.
        Button1->setVisible(false);
        inner->addWidget(Button1, 0, Qt::AlignLeft);
        connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
        connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
                [this] { openListedDocument(); });
    }

    // Page 3: the documents of one type numbered again.
    {
        QWidget *page = makePage("TabSheet4", "إعادة ترقيم المستندات");
        auto *box = static_cast<QGroupBox *>(page->layout()->itemAt(0)->widget());
        box->setTitle(s(" ننصح بشدة بعمل نسخة إحتياطية من البيانات قبل البدء بإعادة ترقيم "
                        "المستندات "));
        auto *inner = new QVBoxLayout(box);
        auto *row = new QHBoxLayout;
        ComboBox1 = new QComboBox(box);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        // The entries follow the order of RenumberedTypes, because typeChosen uses the combo box
        // index directly as an index into that list. Sorting or filtering the entries would pick
        // wrong types.
        for (const Admin::RenumberedType &type : Admin::RenumberedTypes())
            ComboBox1->addItem(s(type.caption));
        // The blank last entry has no type behind it. With five types they take indexes 0 to 4 and
        // the blank takes 5, which typeChosen finds out of range, so the type chosen before stays
        // in force.
        ComboBox1->addItem(QString());
        EDocCount = new QLineEdit(box);
        EDocCount->setObjectName(QStringLiteral("EDocCount"));
        EDocCount->setReadOnly(true);
        EDocCount->setMaximumWidth(100);
        EDocStart = new QLineEdit(box);
        EDocStart->setObjectName(QStringLiteral("EDocStart"));
        EDocStart->setMaximumWidth(120);
        Core::setNumberInput(EDocStart, Core::NumberInput::Whole);
        BRenumberDocuments = new QPushButton(s("إبدأ "), box);
        BRenumberDocuments->setObjectName(QStringLiteral("BRenumberDocuments"));
        row->addWidget(new QLabel(s("نوع المستند"), box));
        row->addWidget(ComboBox1);
        row->addWidget(new QLabel(s("العدد"), box));
        row->addWidget(EDocCount);
        row->addWidget(new QLabel(s("إبدأ الترقيم من رقم"), box));
        row->addWidget(EDocStart);
        row->addWidget(BRenumberDocuments);
        row->addStretch(1);
        inner->addLayout(row);
        wwDBGrid2 = new Platform::DataGrid(box);
        wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
        setUpGrid(wwDBGrid2, &QDocuments,
                  {{"Bl_num", "رقم المستند"}, {"Bl_date", "التاريخ"}, {"Bl_name", "الاسم"},
                   {"Bl_rcrd", "رقم القيد"}});
        inner->addWidget(wwDBGrid2, 1);
        // The activated signal comes only from the user's choice, and also when the same entry is
        // picked again, so picking it again reloads the list.
        connect(ComboBox1, &QComboBox::activated, this, [this] { typeChosen(); });
        connect(BRenumberDocuments, &QPushButton::clicked, this,
                [this] { BRenumberDocumentsClick(); });
    }

    // Page 4: every entry numbered again.
    {
        QWidget *page = makePage("TabSheet5", "إعادة ترقيم القيود المحاسبية");
        auto *box = static_cast<QGroupBox *>(page->layout()->itemAt(0)->widget());
        box->setTitle(s("يجب عمل نسخة إحتياطية من البيانات قبل البدء بإعادة ترقيم القيود "
                        "المحاسبية"));
        auto *inner = new QVBoxLayout(box);
        auto *row = new QHBoxLayout;
        EEntryCount = new QLineEdit(box);
        EEntryCount->setObjectName(QStringLiteral("EEntryCount"));
        EEntryCount->setReadOnly(true);
        EEntryCount->setMaximumWidth(100);
        // Starts at 1, unlike the start field of page 3, which is empty and must be filled in
        // before that tool runs.
        EEntryStart = new QLineEdit(s("1"), box);
        EEntryStart->setObjectName(QStringLiteral("EEntryStart"));
        EEntryStart->setMaximumWidth(120);
        Core::setNumberInput(EEntryStart, Core::NumberInput::Whole);
        BRenumberEntries = new QPushButton(s("إبدأ "), box);
        BRenumberEntries->setObjectName(QStringLiteral("BRenumberEntries"));
        row->addWidget(new QLabel(s("العدد"), box));
        row->addWidget(EEntryCount);
        row->addWidget(new QLabel(s("إبدأ الترقيم من رقم"), box));
        row->addWidget(EEntryStart);
        row->addWidget(BRenumberEntries);
        row->addStretch(1);
        inner->addLayout(row);
        wwDBGrid3 = new Platform::DataGrid(box);
        wwDBGrid3->setKeepsColumnsWholeUpToScreen(true);
        wwDBGrid3->setObjectName(QStringLiteral("wwDBGrid3"));
        setUpGrid(wwDBGrid3, &QEntries,
                  {{"Dl_rcrd", "رقم القيد"}, {"Dl_Date", "التاريخ"}, {"Dl_BType", "رمز المستند"},
                   {"Dl_Bill", "رقم المستند"}, {"Dl_note1", "البيان"},
                   {"Dl_note2", "رمز عملية الشيك"}, {"Dl_ChckNo", "رقم الشيك"}});
        inner->addWidget(wwDBGrid3, 1);
        connect(BRenumberEntries, &QPushButton::clicked, this,
                [this] { BRenumberEntriesClick(); });
    }

    // Page 5: the automatic manufacturing of sales made again.
    {
        QWidget *page = makePage("TabSheet6", "إعادة ضبط عمليات التصنيع التقائي");
        auto *box = static_cast<QGroupBox *>(page->layout()->itemAt(0)->widget());
        box->setTitle(s(" يجب عمل نسخة احتياطية قبل البدء"));
        auto *inner = new QVBoxLayout(box);
        auto *choice = new QGroupBox(s("تسجيل التصنيع التلقائي بناء على المستند المحدد"), box);
        choice->setObjectName(QStringLiteral("RadioGroup1"));
        auto *choices = new QVBoxLayout(choice);
        // The two radio buttons share one parent, which makes them exclude each other. One is
        // checked from the start, so BManufacturingClick needs to test only RbBills.
        RbDispatches = new QRadioButton(s("إرساليات المبيعات فقط"), choice);
        RbDispatches->setObjectName(QStringLiteral("RbDispatches"));
        RbBills = new QRadioButton(s("فواتير المبيعات فقط"), choice);
        RbBills->setObjectName(QStringLiteral("RbBills"));
        RbDispatches->setChecked(true);
        choices->addWidget(RbDispatches);
        choices->addWidget(RbBills);
        inner->addWidget(choice);
        CbDeleteRecorded = new QCheckBox(s("حذف عمليات التصنيع المسجلة"), box);
        CbDeleteRecorded->setObjectName(QStringLiteral("CbDeleteRecorded"));
        inner->addWidget(CbDeleteRecorded);
        BManufacturing = new QPushButton(s("إبدأ "), box);
        BManufacturing->setObjectName(QStringLiteral("BManufacturing"));
        inner->addWidget(BManufacturing, 0, Qt::AlignLeft);
        inner->addStretch(1);
        connect(BManufacturing, &QPushButton::clicked, this, [this] { BManufacturingClick(); });
    }

    // Page 6: the twins of internal transfers made again.
    {
        QWidget *page = makePage("TabSheet7", "إعادة ضبط الإرساليات الداخلية");
        auto *box = static_cast<QGroupBox *>(page->layout()->itemAt(0)->widget());
        auto *inner = new QVBoxLayout(box);
        BTransfers = new QPushButton(s("إبدأ"), box);
        BTransfers->setObjectName(QStringLiteral("BTransfers"));
        inner->addWidget(BTransfers, 0, Qt::AlignLeft);
        inner->addStretch(1);
        connect(BTransfers, &QPushButton::clicked, this, [this] { BTransfersClick(); });
    }

    // The foot: progress, stop and close.
    auto *foot = new QHBoxLayout;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    BStop = new QPushButton(s("إيقاف"), this);
    BStop->setObjectName(QStringLiteral("BStop"));
    BStop->setEnabled(false);
    BClose = new QPushButton(s("خروج"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setToolTip(s("خروج "));
    foot->addWidget(ProgressBar1, 1);
    foot->addWidget(BStop);
    foot->addWidget(BClose);
    layout->addLayout(foot);
    connect(BStop, &QPushButton::clicked, this, [this] { BStopClick(); });
    connect(BClose, &QPushButton::clicked, this, [this] { close(); });
    // Connected after the pages are added, because adding the first page already changes the
    // current index. While the window is hidden a change only selects the page; showEvent prepares
    // it later, so a setPage before showing does not query twice.
    connect(PageControl1, &QStackedWidget::currentChanged, this, [this](int index) {
        if (isVisible())
            pageShown(index);
    });
}

TOperations::~TOperations()
{
    // Clears the global only if it still points to this window, so destroying one instance cannot
    // wipe out the pointer to another.
    if (Operations == this)
        Operations = nullptr;
}

// Every page has the same skeleton: a vertical layout whose first item is a titled group box. The
// constructor and buildNumberPage fetch that box by position, so nothing may be put before it. The
// page is appended, so its index is the number of pages made before it.
QWidget *TOperations::makePage(const char *name, const char *caption)
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(s(caption), page);
    layout->addWidget(box, 1);
    PageControl1->addWidget(page);
    return page;
}

// Builds the account page and the item page from one layout. The flag chooses captions, object
// names and the members that receive the widgets, so both pages keep the same shape and differ in
// their lookups and tools.
void TOperations::buildNumberPage(QWidget *page, bool accounts)
{
    auto *box = static_cast<QGroupBox *>(page->layout()->itemAt(0)->widget());
    auto *grid = new QGridLayout(box);
    auto *oldEdit = new QLineEdit(box);
    auto *newEdit = new QLineEdit(box);
    auto *name = new QLabel(box);
    auto *ok = new QPushButton(s("موافق"), box);
    oldEdit->setObjectName(accounts ? QStringLiteral("EOldAccount") : QStringLiteral("EOldItem"));
    newEdit->setObjectName(accounts ? QStringLiteral("ENewAccount") : QStringLiteral("ENewItem"));
    name->setObjectName(accounts ? QStringLiteral("LOldAccountName")
                                 : QStringLiteral("LOldItemName"));
    ok->setObjectName(accounts ? QStringLiteral("BAccount") : QStringLiteral("BItem"));
    // Stays disabled until newAccountLeft or newItemLeft has accepted a new number.
    ok->setEnabled(false);
    for (QLineEdit *edit : {oldEdit, newEdit}) {
        edit->setMaximumWidth(180);
        Core::setNumberInput(edit, Core::NumberInput::Whole);
    }
    grid->addWidget(new QLabel(accounts ? s("رقم الحساب القديم") : s("رقم الصنف القديم"), box),
                    0, 0);
    grid->addWidget(oldEdit, 0, 1);
    grid->addWidget(name, 0, 2);
    grid->addWidget(new QLabel(accounts ? s("رقم الحساب الجديد") : s("رقم الصنف الجديد"), box),
                    1, 0);
    grid->addWidget(newEdit, 1, 1);
    grid->addWidget(ok, 2, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    if (accounts) {
        EOldAccount = oldEdit;
        ENewAccount = newEdit;
        LOldAccountName = name;
        BAccount = ok;
        // The text set here does not fire editingFinished, which comes only from the user's
        // editing, so oldAccountLeft is called by hand to show the name. The number is read from
        // the current record of facmast after a successful pick.
        new DoubleClickFilter(oldEdit, [this] {
            if (Core::SearchWindows::pickAccount() && DataModule1) {
                EOldAccount->setText(numberText(
                    DataModule1->facmast.field(s("MS_NUM")).asFloat()));
                oldAccountLeft();
            }
        });
        connect(oldEdit, &QLineEdit::editingFinished, this, [this] { oldAccountLeft(); });
        // The result is dropped here: it matters only to eventFilter, which must know whether to
        // let the Enter key through.
        connect(newEdit, &QLineEdit::editingFinished, this, [this] { newAccountLeft(); });
        connect(ok, &QPushButton::clicked, this, [this] { BAccountClick(); });
    } else {
        EOldItem = oldEdit;
        ENewItem = newEdit;
        LOldItemName = name;
        BItem = ok;
        new DoubleClickFilter(oldEdit, [this] {
            // The field takes the item the search stands on, picked or not.
            Core::SearchWindows::pickItem();
            // The result of the search is not used, so these checks make sure that there is a
            // current record to read before the field is filled.
            if (DataModule1 && DataModule1->finmast.isActive()
                && !DataModule1->finmast.isEmpty()) {
                EOldItem->setText(numberText(DataModule1->finmast.field(s("M_NUM")).asFloat()));
                oldItemLeft();
            }
        });
        connect(oldEdit, &QLineEdit::editingFinished, this, [this] { oldItemLeft(); });
        connect(newEdit, &QLineEdit::editingFinished, this, [this] { newItemLeft(); });
        connect(ok, &QPushButton::clicked, this, [this] { BItemClick(); });
    }
}

void TOperations::setPage(int index)
{
    // Choosing the page that is already current emits no signal, so it does not refresh that page.
    PageControl1->setCurrentIndex(index);
}

int TOperations::page() const
{
    return PageControl1->currentIndex();
}

void TOperations::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window can get several show events, for instance after being minimised. The flag limits
    // the opening of the tables and the first preparation of the page to the first one.
    if (m_shown)
        return;
    m_shown = true;
    // The double-click searches on pages 0 and 1 read their number from these two tables. Tables
    // that are already open are left as they are.
    if (DataModule1) {
        for (Platform::Dataset *table : {&DataModule1->facmast, &DataModule1->finmast})
            if (!table->isActive())
                table->open();
    }
    // Makes up for the preparation that was skipped while the window was hidden, for whichever
    // page setPage has selected by now.
    Platform::runReportingErrors([this] { pageShown(PageControl1->currentIndex()); });
}

void TOperations::closeEvent(QCloseEvent *event)
{
    // Progress reports pump events, so a close request can arrive in the middle of a run, for
    // instance from the title bar. Accepting it would delete the window while runTool is still on
    // the call stack.
    if (m_running) {
        event->ignore();
        return;
    }
    for (Platform::Dataset *dataset : {&QBillsNoKaed, &QDocuments, &QEntries})
        dataset->close();
    Platform::FormWindow::closeEvent(event);
}

bool TOperations::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == ENewAccount || watched == ENewItem)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out, so both Enter keys
        // count. With Ctrl or Shift held the masked value is not zero and the key passes through
        // unchanged.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Checks the number before the key goes any further. A refusal swallows the key, so it
            // triggers nothing else and the focus stays in the field; otherwise the key continues
            // on its normal way.
            const bool taken = watched == ENewAccount ? newAccountLeft() : newItemLeft();
            if (!taken)
                return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Called on the first show and on each page change while the window is visible. Pages 2 to 4 run
// their query here, so coming back to one lists fresh data; pages 5 and 6 need no preparation.
void TOperations::pageShown(int index)
{
    switch (index) {
    case 0:
        EOldAccount->setFocus();
        break;
    case 1:
        EOldItem->setFocus();
        break;
    case 2:
        listDocumentsWithoutEntry();
        break;
    case 3:
        typeChosen();
        break;
    case 4:
        listEntries();
        break;
    default:
        break;
    }
}

// Callers set the parameters first, since the query runs here with the values it has at that
// moment.
void TOperations::reopen(Platform::Dataset &dataset)
{
    if (dataset.isActive())
        dataset.requery();
    else
        dataset.open();
}

// ---------------------------------------------------------------- running a tool

Admin::MaintenanceOutcome TOperations::runTool(
    const QString &question, const std::function<QString(const Admin::MaintenanceProgress &)> &tool)
{
    // Locks the pages before the frame starts, so its question is already asked with the tools
    // disabled and no second tool can be started from within the first.
    setRunning(true);
    // The tool calls this between steps, and a false result asks it to stop. The processEvents
    // call delivers a click on the stop button; without it m_stopAsked could not change during a
    // run and the window would not repaint.
    const Admin::MaintenanceProgress progress = [this](int done, int total) {
        // A maximum of 0 would turn the bar into an endless busy indicator, so at least 1 is used.
        // With done 120 of 100 the bar stays at 100; with done 0 of 0 it shows 0 of 1.
        ProgressBar1->setMaximum(std::max(total, 1));
        ProgressBar1->setValue(std::clamp(done, 0, std::max(total, 1)));
        QCoreApplication::processEvents();
        return !m_stopAsked;
    };
    // The closures of some callers capture local variables by reference. That works because the
    // tool runs within this call, while those locals still exist.
    const Admin::MaintenanceOutcome outcome = Admin::RunMaintenanceTool(question, tool, progress);
    setRunning(false);
    return outcome;
}

// Exactly one of the close and stop buttons is enabled at a time. Disabling PageControl1 disables
// everything on all pages at once.
void TOperations::setRunning(bool running)
{
    m_running = running;
    // Cleared at both the start and the end, so a stop asked in one run cannot cut the next one
    // short.
    m_stopAsked = false;
    PageControl1->setEnabled(!running);
    BClose->setEnabled(!running);
    BStop->setEnabled(running);
    // Reset only at the start, so after a run the bar keeps the last position it reached.
    if (running)
        ProgressBar1->setValue(0);
}

void TOperations::BStopClick()
{
    // Only raises a flag: the run ends when the tool next reports progress and gets false back,
    // not at the moment of the click.
    if (m_running)
        m_stopAsked = true;
}

// ---------------------------------------------------------------- pages 0 and 1

void TOperations::oldAccountLeft()
{
    // An empty field is a way out, not an error: the old name is removed and the focus moves to
    // the close button.
    if (EOldAccount->text().trimmed().isEmpty()) {
        LOldAccountName->clear();
        BClose->setFocus();
        return;
    }
    // An empty optional means that no account has this number, and the label then says so and
    // hints at the double-click search. A wrong old number is only shown here, not refused.
    const std::optional<QString> name = Admin::AccountName(numberIn(EOldAccount));
    LOldAccountName->setText(name ? *name : s("رقم الحساب غير مسجل .. نقر مزدوج للبحث"));
}

// Returns false only when the number is already taken. An empty field returns true, so the user
// can leave it, but does not enable the button.
bool TOperations::newAccountLeft()
{
    if (ENewAccount->text().trimmed().isEmpty())
        return true;
    if (Admin::AccountName(numberIn(ENewAccount))) {
        // Cleared before the message appears: should editingFinished fire again while the message
        // is up, the repeated call finds an empty field and returns at once.
        ENewAccount->clear();
        Platform::messages().showMessage(s("رقم الحساب الجديد مسجل"));
        ENewAccount->setFocus();
        return false;
    }
    // Enabled before the key that left the field is handled further, because moving the focus
    // skips a disabled button.
    BAccount->setEnabled(true);
    return true;
}

void TOperations::BAccountClick()
{
    // Both numbers are read once and copied into the closure, so the question, the change and the
    // closing message name the same pair.
    const double oldNumber = numberIn(EOldAccount);
    const double newNumber = numberIn(ENewAccount);
    runTool(s("تعديل رقم الحساب ") + numberText(oldNumber) + s(" إلى ") + numberText(newNumber),
            [=](const Admin::MaintenanceProgress &progress) -> QString {
                const int rows = Admin::ChangeAccountNumber(oldNumber, newNumber, progress);
                return s("تم تعديل رقم الحساب ") + numberText(oldNumber) + s(" إلى ")
                    + numberText(newNumber) + QLatin1Char('\n') + s("عدد السجلات المعدلة: ")
                    + QString::number(rows);
            });
    // Looks the old number up again whatever the outcome was, since after a change it may no
    // longer belong to an account and the label would show an outdated name.
    oldAccountLeft();
}

void TOperations::oldItemLeft()
{
    if (EOldItem->text().trimmed().isEmpty()) {
        LOldItemName->clear();
        BClose->setFocus();
        return;
    }
    // The same lookup as for accounts, but against the items: an account and an item may carry the
    // same number without clashing.
    const std::optional<QString> name = Admin::ItemName(numberIn(EOldItem));
    LOldItemName->setText(name ? *name : s("رقم الصنف غير مسجل .. نقر مزدوج للبحث"));
}

// Follows newAccountLeft step by step and has the same meaning for eventFilter; a change to one
// usually belongs in the other too.
bool TOperations::newItemLeft()
{
    if (ENewItem->text().trimmed().isEmpty())
        return true;
    if (Admin::ItemName(numberIn(ENewItem))) {
        ENewItem->clear();
        Platform::messages().showMessage(s("رقم الصنف الجديد مسجل"));
        ENewItem->setFocus();
        return false;
    }
    BItem->setEnabled(true);
    return true;
}

void TOperations::BItemClick()
{
    const double oldNumber = numberIn(EOldItem);
    const double newNumber = numberIn(ENewItem);
    runTool(s("تعديل رقم الصنف ") + numberText(oldNumber) + s(" إلى ") + numberText(newNumber),
            [=](const Admin::MaintenanceProgress &progress) -> QString {
                const int rows = Admin::ChangeItemNumber(oldNumber, newNumber, progress);
                return s("تم تعديل رقم الصنف ") + numberText(oldNumber) + s(" إلى ")
                    + numberText(newNumber) + QLatin1Char('\n') + s("عدد السجلات المعدلة: ")
                    + QString::number(rows);
            });
    // Refreshes the name beside the old item number, which the run may have freed.
    oldItemLeft();
}

// ---------------------------------------------------------------- page 2

void TOperations::listDocumentsWithoutEntry()
{
    if (!DataModule1)
        return;
    // Without valid fiscal dates the range is left practically open. The upper fallback is one day
    // short of the end of year 9999 because a day is added below, which gives 9999-12-31 and keeps
    // the year at four digits.
    const QDate first = DataModule1->FiscalBegin.isValid() ? DataModule1->FiscalBegin
                                                           : QDate(1900, 1, 1);
    const QDate last = DataModule1->FiscalEnd.isValid() ? DataModule1->FiscalEnd
                                                        : QDate(9999, 12, 30);
    QBillsNoKaed.setParam(s("Dt1"), first);
    // Dt2 is the day after the last fiscal day: a year ending on 2024-12-31 passes 2025-01-01. The
    // comparison in the query's SQL and this added day belong together, so change them together.
    QBillsNoKaed.setParam(s("Dt2"), last.addDays(1));
    reopen(QBillsNoKaed);
    Button1->setVisible(!QBillsNoKaed.isEmpty());
}

void TOperations::openListedDocument()
{
    if (!DataModule1 || !QBillsNoKaed.isActive() || QBillsNoKaed.isEmpty())
        return;
    const int type = QBillsNoKaed.field(s("Bl_type")).asInt();
    // An empty name means that this type of document has no window to open, and the double-click
    // then does nothing.
    const QString window = Admin::DocumentWindowOf(type);
    if (window.isEmpty())
        return;
    TDataModule1 &dm = *DataModule1;
    // The document is handed over through fields of the shared data module, not as arguments, so
    // type, number and serial must be set before the window opens.
    dm.DocType = type;
    dm.OpenBillNum = QBillsNoKaed.field(s("Bl_num")).asFloat();
    dm.OpenBillSerNo = QBillsNoKaed.field(s("Bl_SerNo")).asLongLong();
    Platform::runReportingErrors([&] {
        Admin::openRegisteredWindow(window, this, 2);
        // Listed again once the call returns, because a document that has gained its entry in the
        // meantime should leave the list.
        listDocumentsWithoutEntry();
    });
}

void TOperations::Button1Click()
{
    // The serials are copied out before the run, so the work list stays fixed whatever happens to
    // the dataset meanwhile.
    const QList<qint64> serials = serialsShown(QBillsNoKaed, "Bl_SerNo");
    Button1->setEnabled(false);
    runTool(s("إبدأ صيانة القيود") + QLatin1Char('\n') + s("عدد المستندات: ")
                + QString::number(serials.size()),
            [&serials](const Admin::MaintenanceProgress &progress) -> QString {
                const Admin::Reposting done = Admin::RepostDocuments(serials, progress);
                QString text = s("إنتهت عملية الصيانة") + QLatin1Char('\n')
                    + s("عدد المستندات التي رحلت: ") + QString::number(done.reposted);
                // Documents passed over and documents refused are reported separately, and only
                // when there are some, so a run without them ends with a two-line message.
                if (done.passedOver > 0)
                    text += QLatin1Char('\n') + s("مستندات ليس لها شاشة ترحيل هنا: ")
                        + QString::number(done.passedOver);
                if (!done.refusals.isEmpty())
                    text += QLatin1Char('\n') + s("لم ترحل:") + QLatin1Char('\n')
                        + done.refusals.join(QLatin1Char('\n'));
                return text;
            });
    // Enabling the pages again does not undo a button's own disabled state, so it must be restored
    // here.
    Button1->setEnabled(true);
    Platform::runReportingErrors([this] { listDocumentsWithoutEntry(); });
}

// ---------------------------------------------------------------- page 3

void TOperations::typeChosen()
{
    const int index = ComboBox1->currentIndex();
    const QList<Admin::RenumberedType> &types = Admin::RenumberedTypes();
    // The range check covers both the blank entry and an index of -1 for no selection; in either
    // case m_docType keeps its value, which starts at 1.
    if (index >= 0 && index < types.size())
        m_docType = types[index].type;
    if (!DataModule1)
        return;
    // The shared document type follows the list, so other code that reads DocType sees the type
    // chosen here.
    DataModule1->DocType = m_docType;
    QDocuments.setParam(s("BTp"), m_docType);
    reopen(QDocuments);
    EDocCount->setText(QString::number(QDocuments.recordCount()));
    EDocStart->setFocus();
}

void TOperations::BRenumberDocumentsClick()
{
    // Tested on the text, before conversion, so that a missing number is told apart from a typed
    // 0.
    if (EDocStart->text().trimmed().isEmpty()) {
        Platform::messages().showMessage(s("يحب تحديد رقم لبدء الترقيم الجديد"));
        EDocStart->setFocus();
        return;
    }
    const qint64 start = Platform::typedWholeNumber(EDocStart->text());
    const int type = m_docType;
    // Taken in the grid's present order, including a sort by title, because this order decides
    // which document is numbered first. The closure below uses the list by reference, so it must
    // live until runTool returns.
    const QList<qint64> serials = serialsShown(QDocuments, "Bl_SerNo");
    runTool(s("إعادة ترقيم المستندات") + QLatin1Char('\n') + ComboBox1->currentText()
                + QLatin1Char(' ') + s("إبدأ الترقيم من رقم") + QLatin1Char(' ')
                + QString::number(start),
            [&](const Admin::MaintenanceProgress &progress) -> QString {
                const Admin::DocumentRenumbering done =
                    Admin::RenumberDocuments(type, start, serials, progress);
                QString text = s("عدد المستندات التي تغير رقمها: ")
                    + QString::number(done.documents) + QLatin1Char('\n')
                    + s("عدد القيود التي تغير رقم مستندها: ") + QString::number(done.entries);
                if (!done.errors.isEmpty())
                    text += QLatin1Char('\n') + done.errors.join(QLatin1Char('\n'));
                return text;
            });
    // Queries again to show the new numbers and the current count; as a side effect the focus
    // returns to the start field.
    Platform::runReportingErrors([this] { typeChosen(); });
}

// ---------------------------------------------------------------- page 4

void TOperations::listEntries()
{
    if (!DataModule1)
        return;
    reopen(QEntries);
    EEntryCount->setText(QString::number(QEntries.recordCount()));
    EEntryStart->setFocus();
}

void TOperations::BRenumberEntriesClick()
{
    if (EEntryStart->text().trimmed().isEmpty()) {
        Platform::messages().showMessage(s("يحب تحديد رقم لبدء الترقيم الجديد"));
        EEntryStart->setFocus();
        return;
    }
    // With no entries listed there is nothing to number, so the user is told before the
    // maintenance frame starts.
    if (!QEntries.isActive() || QEntries.isEmpty()) {
        Platform::messages().showMessage(s("لا توجد قيود لإعادة الترقيم"));
        EEntryStart->setFocus();
        return;
    }
    const qint64 start = Platform::typedWholeNumber(EEntryStart->text());
    runTool(s("إعادة ترقيم القيود المحاسبية") + QLatin1Char('\n') + s("إبدأ الترقيم من رقم")
                + QLatin1Char(' ') + QString::number(start),
            [start](const Admin::MaintenanceProgress &progress) -> QString {
                // Only the start number is passed, not the listed serials, so sorting this grid
                // has no influence on the numbering, unlike on page 3.
                const int changed = Admin::RenumberEntries(start, progress);
                return s("عدد القيود التي تغير رقمها: ") + QString::number(changed);
            });
    Platform::runReportingErrors([this] { listEntries(); });
}

// ---------------------------------------------------------------- pages 5 and 6

void TOperations::BManufacturingClick()
{
    // The tool expects a document type code: 1 stands for the sales bills and 20 for the
    // dispatches. The question below tests the same value to name the choice, so the two must stay
    // in step.
    const int sourceType = RbBills->isChecked() ? 1 : 20;
    const bool deleteRecorded = CbDeleteRecorded->isChecked();
    runTool(s("إعادة ضبط عمليات التصنيع التقائي") + QLatin1Char('\n')
                + (sourceType == 1 ? RbBills->text() : RbDispatches->text()),
            [=, this](const Admin::MaintenanceProgress &progress) -> QString {
                // The last argument lets the tool report the source it is working on, and the
                // button's caption serves as the status line. The new caption is painted when a
                // progress report pumps the events.
                const Admin::ManufacturingRebuild done = Admin::RebuildAutoManufacturing(
                    sourceType, deleteRecorded, progress,
                    [this](const QString &source) { BManufacturing->setText(source); });
                QString text = s("إنتهى") + QLatin1Char('\n') + s("عدد المستندات: ")
                    + QString::number(done.sources) + QLatin1Char('\n')
                    + s("عدد عمليات التصنيع التلقائي: ") + QString::number(done.operations);
                // The number of deleted operations is mentioned only when deletion was asked for,
                // since otherwise it would say nothing.
                if (deleteRecorded)
                    text += QLatin1Char('\n') + s("عدد العمليات المحذوفة: ")
                        + QString::number(done.deleted);
                return text;
            });
}

void TOperations::BTransfersClick()
{
    // The tool takes no input from the page, so the closure captures nothing and works only with
    // the progress callback.
    runTool(s("إعادة ضبط الإرساليات الداخلية"), [](const Admin::MaintenanceProgress &progress) -> QString {
        const Admin::TransferRebuild done = Admin::RebuildTransfers(progress);
        QString text = s("Done") + QLatin1Char('\n') + s("عدد الإرساليات التي أعيد إنشاء "
                                                        "إرساليتها المقابلة: ")
            + QString::number(done.rebuilt);
        // Incoming transfers without an outgoing partner are listed line by line, so that the user
        // can look at each of them; without any, the heading is left out as well.
        if (!done.keptIncoming.isEmpty())
            text += QLatin1Char('\n') + s("إرساليات واردة ليس لها إرسالية صادرة بقيت كما هي:")
                + QLatin1Char('\n') + done.keptIncoming.join(QLatin1Char('\n'));
        return text;
    });
}
