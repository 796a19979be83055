/*
 * Lets the user filter the journal entries, shows the matches with their count and sums, and
 * opens, locks or prints them. Choices of date, number range, document type, amount and text are
 * written into m_index.filter; DoSql then reruns the query and showList refreshes the sums, the
 * grid focus and the lock button. Paired from/to boxes take effect when the focus leaves the
 * second box, which eventFilter watches for. Opening a row passes its serials and type to the
 * other windows through the shared DataModule1 fields, then reruns the list and finds the row
 * again. FormShow must set the filter before its first DoSql, and closeEvent withdraws the rows it
 * published in Core::FormLists.
 */
#include "tackaedlistf.h"

#include "tacbankkaedf.h"
#include "tackaedf.h"
#include "tdmac.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formlockrules.h"
#include "core/formlists.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"

#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/named.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TAcKaedListF *AcKaedListF = nullptr;

namespace {

using Accounting::EntryIndexFilter;

// The Arabic captions in this source are UTF-8 bytes, so each literal has to be decoded as UTF-8
// to reach the screen readable.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// The pattern asks for grouped thousands and two fixed decimals, so 1234.5 is meant to read
// 1,234.50 and zero 0.00.
QString amountText(double amount)
{
    return Platform::formatNumber(amount, s("###,###,##0.00"));
}

} // namespace

// The index is bound to *DataModule1 in the initialiser list, so the data module must exist before
// this window is created.
TAcKaedListF::TAcKaedListF(QWidget *parent)
    : Accounting::ListFrame(parent, "AcKaedListF", "فهرس القيود المحاسبية")
    , m_index(*DataModule1)
{
    // Closing deletes the window, so an opener must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    keepInstance(AcKaedListF);
    // The grid needs the scratch table's columns from the start.
    m_index.create();
    // The controls come first: connectHandlers dereferences the pointers that buildControls fills
    // in.
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

TAcKaedListF::~TAcKaedListF() = default;

// ---------------------------------------------------------------- controls

void TAcKaedListF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;

    auto *dates = new QGroupBox(s("تاريخ اليومية"), this);
    auto *datesGrid = new QGridLayout(dates);
    RbDateAll = named(new QRadioButton(s("الكل"), dates), "RbDateAll");
    RbDateSp = named(new QRadioButton(s("تحديد"), dates), "RbDateSp");
    // Matches FormShow, which opens the list on a specific day rather than on all dates.
    RbDateSp->setChecked(true);
    wwDBDateTimePicker1 = named(new Platform::DataDatePicker(dates), "wwDBDateTimePicker1");
    wwDBDateTimePicker2 = named(new Platform::DataDatePicker(dates), "wwDBDateTimePicker2");
    datesGrid->addWidget(RbDateAll, 0, 0);
    datesGrid->addWidget(RbDateSp, 0, 1);
    datesGrid->addWidget(new QLabel(s("من"), dates), 1, 0);
    datesGrid->addWidget(wwDBDateTimePicker1, 1, 1);
    datesGrid->addWidget(new QLabel(s("إلى"), dates), 2, 0);
    datesGrid->addWidget(wwDBDateTimePicker2, 2, 1);
    filters->addWidget(dates);

    auto *numbers = new QGroupBox(s("أرقام القيود/المستندات/ر.م اليومية"), this);
    auto *numbersGrid = new QGridLayout(numbers);
    ComboBox3 = named(new QComboBox(numbers), "ComboBox3");
    // The order of these items matters: rangeLeft casts the chosen index straight to
    // EntryIndexFilter::Range, and index 0 has to remain "no range". Adding or moving an item
    // means changing the enum with it.
    for (const char *item : {"الكل بدون تحديد", "أرقام القيود من .. إلى",
                             "أرقام المستندات من .. إلى", "مسلسل اليومية من .. إلى",
                             "مسلسل المستندات من .. إلى"})
        ComboBox3->addItem(s(item));
    EdRcrd1 = named(new QLineEdit(numbers), "EdRcrd1");
    EdRcrd2 = named(new QLineEdit(numbers), "EdRcrd2");
    numbersGrid->addWidget(ComboBox3, 0, 0, 1, 2);
    numbersGrid->addWidget(new QLabel(s("من رقم"), numbers), 1, 0);
    numbersGrid->addWidget(EdRcrd1, 1, 1);
    numbersGrid->addWidget(new QLabel(s("إلى رقم"), numbers), 2, 0);
    numbersGrid->addWidget(EdRcrd2, 2, 1);
    filters->addWidget(numbers);

    auto *entries = new QGroupBox(s("القيود"), this);
    auto *entriesGrid = new QGridLayout(entries);
    ComboBox1 = named(new QComboBox(entries), "ComboBox1");
    for (const char *item : {"الكل", "غير متوازنة فقط", "المتوازنة فقط"})
        ComboBox1->addItem(s(item));
    ComboBox2 = named(new QComboBox(entries), "ComboBox2");
    for (const char *item : {"الكل", "غير الملغاة فقط", "الملغاة فقط"})
        ComboBox2->addItem(s(item));
    CboxAcdaly = named(new QComboBox(entries), "CboxAcdaly");
    // The lists are as wide as a short choice; their drop-downs show the long ones whole.
    for (QComboBox *list : {ComboBox3, ComboBox1, ComboBox2}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(9);
    }
    // The document types: as wide as their longest name.
    Platform::fitListToEntries(CboxAcdaly);
    entriesGrid->addWidget(new QLabel(s("التوازن"), entries), 0, 0);
    entriesGrid->addWidget(ComboBox1, 0, 1);
    entriesGrid->addWidget(new QLabel(s("الإلغاء"), entries), 1, 0);
    entriesGrid->addWidget(ComboBox2, 1, 1);
    entriesGrid->addWidget(new QLabel(s("نوع المستند"), entries), 2, 0);
    entriesGrid->addWidget(CboxAcdaly, 2, 1);
    filters->addWidget(entries);

    auto *amounts = new QGroupBox(s("المبلغ"), this);
    auto *amountsGrid = new QGridLayout(amounts);
    RadioButton3 = named(new QRadioButton(s("الكل"), amounts), "RadioButton3");
    RadioButton4 = named(new QRadioButton(s("تحديد"), amounts), "RadioButton4");
    RadioButton3->setChecked(true);
    Edit2 = named(new QLineEdit(amounts), "Edit2");
    Edit3 = named(new QLineEdit(amounts), "Edit3");
    amountsGrid->addWidget(RadioButton3, 0, 0);
    amountsGrid->addWidget(RadioButton4, 0, 1);
    amountsGrid->addWidget(new QLabel(s("من"), amounts), 0, 2);
    amountsGrid->addWidget(Edit2, 0, 3);
    amountsGrid->addWidget(new QLabel(s("إلى"), amounts), 0, 4);
    amountsGrid->addWidget(Edit3, 0, 5);
    // The amount and text searches take a second line, so that the filters fit the window.
    auto *searches = new QHBoxLayout;
    searches->addWidget(amounts);

    auto *text = new QGroupBox(s("البحث في البيان"), this);
    auto *textGrid = new QGridLayout(text);
    RadioButton5 = named(new QRadioButton(s("الكل"), text), "RadioButton5");
    RadioButton6 = named(new QRadioButton(s("تحديد"), text), "RadioButton6");
    RadioButton5->setChecked(true);
    Edit11 = named(new QLineEdit(text), "Edit11");
    textGrid->addWidget(RadioButton5, 0, 0);
    textGrid->addWidget(RadioButton6, 0, 1);
    textGrid->addWidget(Edit11, 0, 2);
    searches->addWidget(text);
    layout->addLayout(filters);
    layout->addLayout(searches);

    // These boxes start disabled because "all" is preset for both the numbers and the amount;
    // rangeChosen and amountChosen enable them when a range is asked for.
    for (QLineEdit *number : {EdRcrd1, EdRcrd2, Edit2, Edit3}) {
        Core::setNumberInput(number, Core::NumberInput::Whole);
        number->setEnabled(false);
    }
    // Boxes for numbers and a few words may narrow so that the filters fit the window.
    for (QLineEdit *box : {EdRcrd1, EdRcrd2, Edit2, Edit3, Edit11})
        box->setMinimumWidth(60);
    Edit11->setEnabled(false);

    wwDBGrid1 = addListGrid(layout);
    wwDBGrid1->setDataset(&m_index.rows());
    // Makes the rows 30% taller in integer arithmetic: a default height of 30 becomes 39.
    // Multiplying before dividing matters, since 13 / 10 on its own would give 1.
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(
        wwDBGrid1->verticalHeader()->defaultSectionSize() * 13 / 10);
    // One table drives both the column order and the titles. The names must be fields of the
    // index's rows, which is why the constructor creates the scratch table before the controls.
    const struct { const char *field; const char *title; } columns[] = {
        {"Dl_Date", "التاريخ"},        {"Dl_Bill", "رقم المستند"},     {"Dl_rcrd", "رقم القيد"},
        {"DbtAm", "مجموع مدين"},       {"CrdAm", "مجموع دائن"},        {"Dl_note1", "البيان"},
        {"CurShort", "العملة"},        {"Dl_User", "المستخدم"},        {"BillName", "نوع المستند"},
        {"Deleted", "ملغاة"},          {"Dl_Locked", "مغلق"},          {"Dl_SerNo", "ر.م.اليومية"},
        {"Dl_BlSerNo", "ر.م.المستند"}, {"BillNum", "رقم المستند"},     {"BillClass", "تصنيف"},
    };
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns)
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
    wwDBGrid1->setColumnWidth(s("Dl_note1"), 240);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    // Colours are decided per cell from values of its row, so a whole row takes the same look.
    // Lack of balance is tested first: an entry that is both cancelled and unbalanced is shown
    // green, not grey.
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        // A selected cell keeps the grid's own selection colours.
        if (cell.selected)
            return;
        const QVariant debit = cell.value(s("DbtAm"));
        const QVariant credit = cell.value(s("CrdAm"));
        // A missing sum on either side counts as unbalanced. The two sums are compared exactly, so
        // 100.00 against 99.99 already turns the row green.
        const bool unbalanced = debit.isNull() || credit.isNull()
            || debit.toDouble() != credit.toDouble();
        if (unbalanced) {
            style.background = QColor(0, 128, 0);
            style.foreground = Qt::white;
            style.font.setPointSize(9);
        } else if (cell.value(s("Deleted")).toBool()) {
            style.background = QColor(228, 228, 228);
            style.font.setPointSize(9);
        }
    });

    Edit1 = readOnlyBox(this, s("Edit1"));
    DBESDbt = readOnlyBox(this, s("DBESDbt"));
    DBESCrd = readOnlyBox(this, s("DBESCrd"));
    for (QLineEdit *sum : {Edit1, DBESDbt, DBESCrd})
        sum->setMinimumWidth(60);
    BPrintList = addButton("BPrintList", "طباعة", "طباعة فهرس القيود المحاسبية");
    BitBtn1 = addButton("BitBtn1", "طباعة قيود القائمة",
                         "طباعة كل القيود المحاسبية المحددة");
    BLock = addButton("BLock", "إقفال", "إقفال وعدم السماح بالإلغاء أو التعديل");
    BClose = addCloseButton("Esc");
    addTotalsRow(layout,
                 {{"عدد القيود", Edit1}, {"مجموع مدين", DBESDbt}, {"مجموع دائن", DBESCrd}},
                 {BPrintList, BitBtn1, BLock, BClose});
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1000, 600);
}

// The signals used for the filter controls (clicked, activated, textEdited) fire on user action,
// not when code calls setChecked, setCurrentIndex or setText. FormShow can therefore reset the
// controls without running a query, but a method that changes a control itself must also call the
// matching handler.
void TAcKaedListF::connectHandlers()
{
    connect(RbDateAll, &QRadioButton::clicked, this,
            [this] { run([this] { dateChosen(false); }); });
    connect(RbDateSp, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(true); }); });
    connect(ComboBox3, &QComboBox::activated, this,
            [this](int item) { run([this, item] { rangeChosen(item); }); });
    connect(CboxAcdaly, &QComboBox::activated, this,
            [this](int item) { run([this, item] { typeChosen(item); }); });
    for (QComboBox *box : {ComboBox1, ComboBox2})
        connect(box, &QComboBox::activated, this, [this] { run([this] { DoSql(); }); });
    connect(RadioButton3, &QRadioButton::clicked, this,
            [this] { run([this] { amountChosen(false); }); });
    connect(RadioButton4, &QRadioButton::clicked, this,
            [this] { run([this] { amountChosen(true); }); });
    connect(RadioButton5, &QRadioButton::clicked, this,
            [this] { run([this] { textChosen(false); }); });
    connect(RadioButton6, &QRadioButton::clicked, this,
            [this] { run([this] { textChosen(true); }); });
    // Each edit of the search text reruns the list at once, without waiting for the focus to
    // leave. Text set by gridKey does not arrive here, so that method updates the filter itself.
    connect(Edit11, &QLineEdit::textEdited, this, [this] {
        run([this] {
            m_index.filter.text = Edit11->text();
            DoSql();
        });
    });
    connect(BLock, &QPushButton::clicked, this, [this] { run([this] { BLockClick(); }); });
    connect(BPrintList, &QPushButton::clicked, this,
            [this] { run([this] { BPrintListClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { run([this] { BitBtn1Click(); }); });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { openRow(false); }); });
    // Both signals are needed to keep the lock caption right: one covers moving between rows, the
    // other a reload of the rows.
    connect(&m_index.rows(), &Platform::Dataset::currentRowChanged, this, [this] { rowChanged(); });
    connect(&m_index.rows(), &Platform::Dataset::rowsReset, this, [this] { rowChanged(); });
    sortByTitles(wwDBGrid1);
}

// The window sees every event of its controls through the application filter FormWindow
// installs.
bool TAcKaedListF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Presses and releases are both passed on, because gridKey acts on F3 at release and on the
    // other keys at press. A key it has used is stopped here and does not reach the grid.
    if (watched == wwDBGrid1 && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        if (gridKey(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (type == QEvent::FocusOut && watched == wwDBDateTimePicker2) {
        // Leaving the first box of a pair does nothing; the pair is read when the second is left,
        // so a half-entered range does not run a query.
        run([this] { toDateLeft(); });
    } else if (type == QEvent::FocusOut && watched == EdRcrd2) {
        run([this] { rangeLeft(); });
    } else if (type == QEvent::FocusOut && watched == Edit3) {
        run([this] { amountLeft(); });
    }
    // The focus events handled above still go on to the base class, so the controls receive them
    // as usual.
    return Platform::FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and closing

void TAcKaedListF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    maximiseOnSmallScreen();
    // The shared sort state starts from this list's own order; the list itself keeps its order
    // in its dataset, so that no clause of another list ever reaches its refresh.
    if (DmAc)
        DmAc->SortOrderSql = s(" order by  q1.Dl_Date, q1.Dl_rcrd ");
    // Puts the lists back to their first item, in step with the fresh filter assigned further
    // down.
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    ComboBox3->setCurrentIndex(0);
    // Counters has to be open before the lookup below, which takes the window title from it.
    Core::OpenTablesByName(dm, {s("Counters"), s("TCurType")});
    // Tag 2 shows the window as the list of multiple entries (type 249); any other tag gives the
    // general list, titled from counter 250.
    const int captionType = tag() == 2 ? 249 : 250;
    setWindowTitle(s("مراجعة : ")
                   + dm.Counters.lookup(s("Counter_No"), {captionType}, s("Desc")).toString()
                   + s(" [ ") + dm.CurGroupName + s(" ]"));

    // Starts from a default filter so that nothing chosen in an earlier showing remains. The tag 2
    // settings below must come after this reset.
    m_index.filter = EntryIndexFilter{};
    m_typed = false;
    dm.DateFilter = 0;
    dm.RelocateList = false;
    // Locking is offered to administrators alone; for other users the button is hidden.
    BLock->setVisible(dm.IsAdmin);
    fillTypes();
    // Comes after fillTypes because it replaces the full type list with the single type 249 and
    // disables the box, so the user cannot leave that type.
    if (tag() == 2) {
        m_index.filter.multipleOnly = true;
        m_index.filter.type = 249;
        m_index.filter.typeSwitch = 0;
        CboxAcdaly->clear();
        CboxAcdaly->addItem(s("القيود المحاسبية المتعددة"), 249);
        CboxAcdaly->setEnabled(false);
    }
    // Asks for the latest date within the type just set, so the filter's type and switch must be
    // final by now.
    const QDate latest = m_index.latestDate(m_index.filter.type, m_index.filter.typeSwitch);
    if (!latest.isValid()) {
        Platform::messages().showMessage(s("لا توجد قيود مسجلة"));
        // The close is queued rather than called directly, so that the showing now in progress can
        // finish before the window closes and deletes itself.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Both ends get the same date, so the list opens on the last day that has entries: if that is
    // 5 March, from and to are both 5 March.
    wwDBDateTimePicker1->setDateValue(latest);
    wwDBDateTimePicker2->setDateValue(latest);
    m_index.filter.from = latest;
    m_index.filter.to = latest;
    // Publishes the rows as the shared list of entries; closeEvent takes them back.
    Core::FormLists::setList(Core::FormList::Entries, &m_index.rows());
    DoSql();
}

// Each item carries its type code as item data, with 0 for all types. typeChosen reads that code
// and not the position, so the order of the names is free.
void TAcKaedListF::fillTypes()
{
    CboxAcdaly->clear();
    CboxAcdaly->addItem(s("كل أنواع المستندات"), 0);
    for (const auto &[code, name] : m_index.entryTypes())
        CboxAcdaly->addItem(name, code);
    CboxAcdaly->setCurrentIndex(0);
}

void TAcKaedListF::closeEvent(QCloseEvent *event)
{
    // Withdraws the shared list only if it is still this window's, so a list set by another window
    // since then is left alone. Without this the shared pointer would outlive the rows.
    if (Core::FormLists::list(Core::FormList::Entries) == &m_index.rows())
        Core::FormLists::setList(Core::FormList::Entries, nullptr);
    m_index.rows().close();
    Accounting::ListFrame::closeEvent(event);
}

// ---------------------------------------------------------------- the list

void TAcKaedListF::DoSql()
{
    // closeEvent closes the rows, and a late event such as a focus loss may still call a filter
    // handler; the query must not be rerun then.
    if (!m_index.rows().isActive())
        return;
    m_index.refresh();
    showList();
}

// Shows the state of the rows as they are, without running the query. BLockClick relies on this to
// refresh the sums and the caption after a lock change.
void TAcKaedListF::showList()
{
    const Accounting::EntryIndex::Sums sums = m_index.sums();
    Edit1->setText(QString::number(sums.count));
    DBESDbt->setText(amountText(sums.debit));
    DBESCrd->setText(amountText(sums.credit));
    // Once the user has typed a search in the grid, m_typed stays set until the next FormShow and
    // the focus is left where it is.
    if (!m_typed)
        Platform::focusGridAfterRerun(wwDBGrid1);
    rowChanged();
}

// Choosing all dates reruns the list at once. Choosing specific dates only prepares the pickers
// and moves the focus there; the filter changes when toDateLeft runs.
void TAcKaedListF::dateChosen(bool specific)
{
    wwDBDateTimePicker1->setEnabled(specific);
    wwDBDateTimePicker2->setEnabled(specific);
    if (!specific) {
        DataModule1->DateFilter = 9;
        m_index.filter.byDate = false;
        DoSql();
        return;
    }
    // With no start date in the picker, the whole span of the journal is offered, from its first
    // date to its last.
    if (!wwDBDateTimePicker1->dateValue().isValid()) {
        wwDBDateTimePicker1->setDateValue(m_index.firstJournalDate());
        wwDBDateTimePicker2->setDateValue(m_index.lastJournalDate());
    }
    wwDBDateTimePicker1->setFocus();
}

void TAcKaedListF::toDateLeft()
{
    // The focus can leave the picker while all dates are chosen; its dates must not be applied
    // then.
    if (!RbDateSp->isChecked())
        return;
    const QDate from = wwDBDateTimePicker1->dateValue();
    const QDate to = wwDBDateTimePicker2->dateValue();
    // If either date is missing, the filter falls back to all dates. setChecked does not emit
    // clicked, hence the direct call to dateChosen.
    if (!from.isValid() || !to.isValid()) {
        RbDateAll->setChecked(true);
        dateChosen(false);
        return;
    }
    DataModule1->DateFilter = 0;
    m_index.filter.byDate = true;
    m_index.filter.from = from;
    m_index.filter.to = to;
    DoSql();
}

void TAcKaedListF::rangeChosen(int item)
{
    const bool range = item > 0;
    EdRcrd1->setEnabled(range);
    EdRcrd2->setEnabled(range);
    // Returning to "no range" clears both numbers as well, so old limits do not reappear when a
    // range is chosen again.
    if (!range) {
        EdRcrd1->clear();
        EdRcrd2->clear();
        m_index.filter.range = EntryIndexFilter::Range::None;
        DoSql();
        return;
    }
    EdRcrd1->setFocus();
}

void TAcKaedListF::rangeLeft()
{
    if (ComboBox3->currentIndex() == 0)
        return;
    // A range needs both ends; with one missing it is dropped and the list is shown without a
    // number limit.
    if (EdRcrd1->text().isEmpty() || EdRcrd2->text().isEmpty()) {
        ComboBox3->setCurrentIndex(0);
        rangeChosen(0);
        return;
    }
    // The combo index is the range kind: item 2 with 10 and 20 typed gives Range(2), rangeFrom
    // "10" and rangeTo "20". The limits are handed over as text.
    m_index.filter.range = EntryIndexFilter::Range(ComboBox3->currentIndex());
    m_index.filter.rangeFrom = EdRcrd1->text();
    m_index.filter.rangeTo = EdRcrd2->text();
    DoSql();
}

void TAcKaedListF::typeChosen(int item)
{
    const int type = CboxAcdaly->itemData(item).toInt();
    m_index.filter.type = type;
    // The switch is derived from the type code: 0 (all types) gives 9, codes 111 to 115 give 1,
    // and every other code gives 0. So 113 gives 1 and 250 gives 0.
    m_index.filter.typeSwitch = type == 0 ? 9 : (type >= 111 && type <= 115 ? 1 : 0);
    DoSql();
}

// Works like the date choice: "all" clears the limits and reruns at once, while "specific" waits
// for amountLeft to read both boxes.
void TAcKaedListF::amountChosen(bool specific)
{
    Edit2->setEnabled(specific);
    Edit3->setEnabled(specific);
    if (specific) {
        Edit2->setFocus();
        return;
    }
    Edit2->clear();
    Edit3->clear();
    m_index.filter.byAmount = false;
    DoSql();
}

void TAcKaedListF::amountLeft()
{
    if (!RadioButton4->isChecked())
        return;
    // An incomplete pair switches back to all amounts, calling amountChosen directly because
    // setChecked alone would not run it.
    if (Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        RadioButton3->setChecked(true);
        amountChosen(false);
        return;
    }
    m_index.filter.byAmount = true;
    m_index.filter.amountFrom = Edit2->text();
    m_index.filter.amountTo = Edit3->text();
    DoSql();
}

// Enabling the search leaves the list as it is until something is typed. On switching off, the
// filter text is cleared here because QLineEdit::clear does not emit textEdited.
void TAcKaedListF::textChosen(bool specific)
{
    Edit11->setEnabled(specific);
    if (specific) {
        Edit11->setFocus();
        return;
    }
    Edit11->clear();
    m_index.filter.text.clear();
    DoSql();
}

// Returns true when the key was used. Enter opens the document, F3 the entry itself, Esc closes
// the window, and printable characters build up the text search while the focus stays in the grid.
bool TAcKaedListF::gridKey(QKeyEvent *event)
{
    const int key = event->key();
    if (event->type() == QEvent::KeyRelease) {
        // F3 is the one key handled on release; other releases go on to the grid.
        if (key != Qt::Key_F3)
            return false;
        run([this] { openRow(true); });
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        run([this] { openRow(false); });
        return true;
    }
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    // Drops the whole search text, not just its last character. It is tested before the printable
    // check below, which would otherwise let the key through unused.
    if (key == Qt::Key_Backspace) {
        RadioButton5->setChecked(true);
        run([this] { textChosen(false); });
        return true;
    }
    const QString typed = event->text();
    // Keys without printable text, such as the arrows, and Ctrl combinations are left to the grid.
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return false;
    RadioButton6->setChecked(true);
    Edit11->setEnabled(true);
    // Appends to the search: with "ab" in the box, typing c searches for "abc".
    Edit11->setText(Edit11->text() + typed);
    // Must be set before DoSql, since showList reads it to decide about the focus.
    m_typed = true;
    m_index.filter.text = Edit11->text();
    run([this] { DoSql(); });
    return true;
}

void TAcKaedListF::rowChanged()
{
    Platform::Dataset &rows = m_index.rows();
    // The row is read only when the list is open and not empty; otherwise the button gets the
    // caption for an unlocked entry.
    const bool locked = rows.isActive() && !rows.isEmpty() && rows.field(s("Dl_Locked")).asBool();
    BLock->setText(Core::LockButtonCaption(locked));
}

// ---------------------------------------------------------------- opening rows

void TAcKaedListF::openRow(bool entryItself)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &rows = m_index.rows();
    if (!rows.isActive() || rows.isEmpty())
        return;
    // The row's values are copied before anything opens, because the rerun at the end reloads the
    // rows and the entry number is needed to find the place again.
    const QVariant number = rows.field(s("Dl_rcrd")).value();
    const qint64 serial = rows.field(s("Dl_SerNo")).asLongLong();
    const qint64 document = rows.field(s("Dl_BlSerNo")).asLongLong();
    const int type = rows.field(s("Dl_BType")).asInt();
    // These shared fields tell the opened window what to show, so they must be set before any of
    // the calls below.
    dm.OpenBillSerNo = document;
    dm.OpenKaedSerNo = serial;
    dm.DocType = type;

    if (entryItself) {
        // In a list narrowed to type 249, F3 opens the multiple entry by its document serial
        // rather than its journal serial, with DocType forced to 249 whatever the row's own type.
        if (m_index.filter.typeSwitch == 0 && m_index.filter.type == 249) {
            dm.DocType = 249;
            TAcBankKaedF::showDocument(this, document, 2);
        } else if (tag() == 0) {
            TAcKaedF::showEntry(this, serial, 2);
        }
    } else {
        switch (type) {
        // These types share one group of bill windows, and the row's BillClass picks among them:
        // 1, 3 and 4 have windows of their own, any other class opens the general bill form.
        case 1: case 2: case 3: case 4: case 11: case 13: {
            const int billClass = rows.field(s("BillClass")).asInt();
            if (billClass == 1)
                Admin::openRegisteredWindow(s("TPetrSaleBilF"), this, 3, s("فاتورة بيع محروقات"));
            else if (billClass == 3)
                Admin::openRegisteredWindow(s("TRestSaleBilF"), this, 3, s("فاتورة بيع مطعم"));
            else if (billClass == 4)
                Admin::openRegisteredWindow(s("TSaleBilF"), this, 3, s("فاتورة نقطة بيع"));
            else
                Admin::openRegisteredWindow(s("Tbillform"), this, 3);
            break;
        }
        case 20:
            Admin::openRegisteredWindow(s("TIrsFrm"), this, 3);
            return;
        case 50:
            Admin::openRegisteredWindow(s("TExpBillFrm"), this, 3);
            break;
        case 51: case 52: case 53: case 54: case 55: case 56:
            Admin::openRegisteredWindow(s("TIsharF"), this, 3);
            break;
        case 57: case 58:
            Admin::openRegisteredWindow(s("TSndfrm"), this, 3);
            break;
        case 249:
            TAcBankKaedF::showDocument(this, document, 2);
            break;
        // For these types the entry is its own document, so Enter and double-click open the manual
        // entry window by journal serial.
        case 250: case 251: case 252:
            TAcKaedF::showEntry(this, serial, 2);
            break;
        default:
            break;
        }
    }
    DoSql();
    // The entry may no longer match the filter after the rerun; the list then goes to its last
    // row, unless it is empty.
    if (!rows.locate(s("Dl_rcrd"), number) && !rows.isEmpty())
        rows.last();
}

// ---------------------------------------------------------------- locking and printing

void TAcKaedListF::BLockClick()
{
    if (m_index.rows().isEmpty())
        return;
    Platform::Dataset &rows = m_index.rows();
    // The current row decides the direction: if it is locked the call unlocks, otherwise it locks.
    m_index.setLocked(!rows.field(s("Dl_Locked")).asBool());
    showList();
}

void TAcKaedListF::BPrintListClick()
{
    if (!mayPrint())
        return;
    Platform::Report report = Platform::Report::fromTemplate(s("AcKaedList"));
    // The rows are handed over under the name AcKaedListTmp, which the template's bands must use
    // to find them.
    report.setDataset(s("AcKaedListTmp"), &m_index.rows());
    previewOrPrint(report, false);
}

void TAcKaedListF::BitBtn1Click()
{
    // No is the default answer, so that a careless Enter does not start printing every entry in
    // the list.
    if (!Platform::messages().askYesNo(s("سيتم طباعة قائمة القيود المحددة"), s("تأكيد الطباعة"),
                                       Platform::MessageService::Answer::No,
                                       Platform::MessageService::Icon::Warning))
        return;
    // Passes the rows as filtered and ordered on screen; printEntries takes each entry's Dl_SerNo
    // from them and prints without showing the entry window.
    TAcKaedF::printEntries(this, m_index.rows());
}
