#include "tackaedf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "core/tscicalcform.h"

#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

TAcKaedF *AcKaedF = nullptr;

namespace {

using Platform::MessageService;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QStringList &windowTables()
{
    static const QStringList tables{s("facmast"), s("counters"), s("TCurPrices"), s("accnts"),
                                    s("acdaly"), s("actran")};
    return tables;
}

QLabel *caption(const char *text, QWidget *parent)
{
    return new QLabel(s(text), parent);
}

// The warning before changing or cancelling an entry that a document made.
const char *const documentEntryWarning =
    "القيد تم بناء على مستند.. نوصي بشدة بعدم التعديل/الالغاء من هنا";

bool hasRows(Platform::Dataset &dataset)
{
    return dataset.isActive() && !dataset.isEmpty();
}

} // namespace

TAcKaedF::TAcKaedF(QWidget *parent)
    : Accounting::VoucherFrame("AcKaedF", "القيود المحاسبية اليدوية", windowTables(),
                               DataModule1->AcDaly, parent)
    , m_lines(*DataModule1)
    , m_rules(m_lines, *DataModule1)
    , m_entry(*DataModule1)
{
    keepInstance(AcKaedF);
    // The grid needs the scratch table's columns from the start.
    m_lines.create();
    buildControls();
    connectHandlers();
    finishCreation();
}

TAcKaedF::~TAcKaedF() = default;

void TAcKaedF::showEntry(QWidget *owner, qint64 serial, int tag)
{
    if (!AcKaedF)
        AcKaedF = new TAcKaedF(owner);
    DataModule1->OpenKaedSerNo = serial;
    AcKaedF->setTag(tag);
    AcKaedF->showModal();
}

void TAcKaedF::printEntries(QWidget *owner, Platform::Dataset &list)
{
    auto *window = new TAcKaedF(owner);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setTag(7);
    Platform::runReportingErrors([window, &list] {
        window->prepare();
        window->PrintAcKaedList(list);
    });
    delete window;
}

// ---------------------------------------------------------------- controls

void TAcKaedF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &header = dm.AcDaly;
    auto *layout = new QVBoxLayout(this);

    auto *headerBox = new QGroupBox(this);
    auto *headerGrid = new QGridLayout(headerBox);
    buildNumberAndDate(headerBox, "Dl_rcrd", "Dl_Date", Core::NumberInput::Whole, std::nullopt);
    DBEdit2 = new Platform::DataEdit(headerBox);
    DBEdit2->setObjectName(s("DBEdit2"));
    DBEdit2->setDataField(&header, s("Dl_Time"));
    DBEdit2->setReadOnly(true);
    DBEdit3 = new Platform::DataEdit(headerBox);
    DBEdit3->setObjectName(s("DBEdit3"));
    DBEdit3->setDataField(&header, s("Dl_Bill"));
    Core::setNumberInput(DBEdit3, Core::NumberInput::Decimal);
    DBTextSerNo = new Platform::DataLabel(headerBox);
    DBTextSerNo->setObjectName(s("DBText1"));
    DBTextSerNo->setDataField(&header, s("Dl_SerNo"));
    DBTextSerNo->setStyleSheet(s("color: red; font-weight: bold;"));
    LCopyOriginal = new QLabel(s("     ملغي     "), headerBox);
    LCopyOriginal->setObjectName(s("LCopyOriginal"));
    LCopyOriginal->setStyleSheet(s("color: white; background-color: red; font-weight: bold;"));
    LCopyOriginal->setVisible(false);
    DBEdit4 = new Platform::DataEdit(headerBox);
    DBEdit4->setObjectName(s("DBEdit4"));
    DBEdit4->setDataField(&header, s("Dl_note1"));
    auto *created = new Platform::DataLabel(headerBox);
    created->setDataField(&header, s("Dl_User"));
    auto *createdAt = new Platform::DataLabel(headerBox);
    createdAt->setDataField(&header, s("CrDate"));
    auto *changed = new Platform::DataLabel(headerBox);
    changed->setDataField(&header, s("Dl_User2"));
    auto *changedAt = new Platform::DataLabel(headerBox);
    changedAt->setDataField(&header, s("UpdDate"));

    layOutRow(headerGrid, 0, {"رقم القيد", DBEdit1, "التاريخ", wwDBDateTimePicker1, "الوقت",
                              DBEdit2, "رقم المستند", DBEdit3, DBTextSerNo, LCopyOriginal});
    layOutRow(headerGrid, 1, {"إنشاء", created, {createdAt, 2}, "تعديل", changed, {changedAt, 2}});
    layout->addWidget(headerBox);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&m_lines.rows());
    wwDBGrid1->setColumns(Accounting::KaedLineRules::columns());
    // The titles of the figures wider than their figures take two lines ("~"), so that the
    // columns are as narrow as their figures.
    const struct { const char *field; const char *title; } titles[] = {
        {"AcNum", "رقم~الحساب"},       {"AcDesc", "اسم الحساب"},
        {"AcLDbtAm", "مبلغ مدين~ع.م"}, {"AcLCrdAm", "مبلغ دائن~ع.م"},
        {"AcCur", "رقم~ع.أ"},          {"CurDesc", "عملة"},
        {"AcCurPrc", "سعرها"},         {"AcFDbtAm", "مبلغ مدين~ع.أ"},
        {"AcFCrdAm", "مبلغ دائن~ع.أ"}, {"TrNote", "البيان"},
    };
    for (const auto &title : titles)
        wwDBGrid1->setColumnTitle(s(title.field), s(title.title));
    // Each column of figures as wide as its title and the widest it takes in practice (an
    // amount in the tens of millions, a rate to six decimals, a currency's name of two words) as
    // its cells paint them, so that the columns lie within the grid on the screen and the line's
    // note, the last, takes the room the grid has beside them: on a 1280-pixel screen a note of
    // the fifty letters it holds shows whole. A longer name shows whole as its tip.
    const struct { const char *field; const char *widest; } contents[] = {
        {"AcNum", "99999999"},          {"AcLDbtAm", "99,999,999.99"},
        {"AcLCrdAm", "99,999,999.99"},  {"AcCur", "99"},
        {"CurDesc", "دولار أمريكي"},    {"AcCurPrc", "1.500000"},
        {"AcFDbtAm", "99,999,999.99"},  {"AcFCrdAm", "99,999,999.99"},
    };
    for (const auto &content : contents) {
        const QString field = s(content.field);
        wwDBGrid1->setColumnWidth(
            field, Platform::titleWidthNeeded(*wwDBGrid1, wwDBGrid1->columnOfField(field)));
        Platform::widenColumnToTexts(*wwDBGrid1, field, {s(content.widest)});
    }
    wwDBGrid1->setColumnWidth(s("AcDesc"), 220);
    // The note stretches from its title's width, the least the grid keeps for it.
    wwDBGrid1->setColumnWidth(
        s("TrNote"), Platform::leastTitleWidth(*wwDBGrid1, wwDBGrid1->columnOfField(s("TrNote"))));
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid1->setColumnInputFilter(s("AcNum"), Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"AcLDbtAm", "AcLCrdAm", "AcCurPrc", "AcFDbtAm", "AcFCrdAm"})
        wwDBGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (cell.fieldName.compare(s("AcCur"), Qt::CaseInsensitive) == 0
            || cell.fieldName.compare(s("CurDesc"), Qt::CaseInsensitive) == 0)
            style.background = Platform::readOnlyColor();
    });
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(wwDBGrid1, 1);

    auto *entryText = new QHBoxLayout;
    entryText->addWidget(caption("البيان", this));
    entryText->addWidget(DBEdit4, 1);
    layout->addLayout(entryText);

    auto *totals = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(s("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(s("Edit2"));
    for (QLineEdit *total : {Edit1, Edit2}) {
        total->setFocusPolicy(Qt::NoFocus);
        total->setAlignment(Qt::AlignLeft);
    }
    lockTotals();
    Label4 = new QLabel(this);
    Label4->setObjectName(s("Label4"));
    Label7 = new QLabel(s("القيد غير متوازن"), this);
    Label7->setObjectName(s("Label7"));
    Label7->setStyleSheet(s("color: red; font-weight: bold;"));
    Label7->setVisible(false);
    GroupBox2 = buildBalanceBox("GroupBox2");
    Button1 = addButton("Button1", "حذف طرف من القيد");
    Button1->setEnabled(false);
    Button1->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(caption("المجموع", this));
    totals->addWidget(Edit1);
    totals->addWidget(Edit2);
    totals->addWidget(caption("عدد الأطراف", this));
    totals->addWidget(Label4);
    totals->addWidget(Label7);
    totals->addStretch(1);
    totals->addWidget(GroupBox2);
    totals->addWidget(Button1);
    layout->addLayout(totals);

    BNew = addButton("BNew", "جديد F6");
    BEdit = addButton("BEdit", "تعديل F7");
    Bsave = addButton("BSave", "حفظ F8");
    BDel = addButton("BDel", "إلغاء Del", "إلغاء القيد");
    BCancel = addButton("BCancel", "إستعادة", "إستعادة سجل ملغي");
    BErase = addButton("BErase", "حذف نهائي", "حذف نهائي");
    bfirst = addButton("BFirst", "الأول Home");
    BPrior = addButton("BPrior", "السابق PgUp");
    BNext = addButton("BNext", "التالي PgDn");
    BLast = addButton("BLast", "الأخير End");
    BPrint = addButton("BPrint", "طباعة F10");
    BClose = addButton("BClose", "خروج Esc");
    layout->addLayout(buttonLines({BNew, BEdit, BSave, BDel, BCancel, BErase, BFirst, BPrior,
                                   BNext, BLast, BPrint, BClose}));

    // The entry text closes the list of lines, so it comes after the grid.
    setTabOrder(DBEdit3, wwDBGrid1);
    setTabOrder(wwDBGrid1, DBEdit4);
    resize(900, 560);
}

void TAcKaedF::connectHandlers()
{
    onClick(Button1, &TAcKaedF::Button1Click);

    setLineRule(wwDBGrid1, [this](const QString &fieldName) { return leaveColumn(fieldName); });
    connect(&m_lines.rows(), &Platform::Dataset::currentRowChanged, this, [this] {
        if (isEditing())
            Platform::runReportingErrors([this] { showAccountBalance(); });
    });
    pickAccountOnDoubleClick(wwDBGrid1, m_lines.rows(), "AcNum");
    appendPastLastRow(wwDBGrid1, m_lines.rows(), "AcNum", [this] {
        m_rules.resetColumns();
        applyColumns();
    });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this, [this] {
        if (isEditing())
            Platform::runReportingErrors([this] { gridEntered(); });
    });
    auto *calculator = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(calculator, &QShortcut::activated, this, [] { ShowSciCalc(); });
}

// The window sees every event of its controls through the application filter FormWindow
// installs.
bool TAcKaedF::eventFilter(QObject *watched, QEvent *event)
{
    // Entering and leaving a control count only when the user moves the focus: the focus that
    // goes to a message box and comes back when it is dismissed is no new entry or exit (else
    // the message shown on entering would be shown again at every dismissal).
    const bool focusIn = event->type() == QEvent::FocusIn && isUserFocusMove(event);
    const bool focusOut = event->type() == QEvent::FocusOut && isUserFocusMove(event);
    // Esc out of the lines to the entry text, a cell being typed checked and kept first.
    if (linesEscaped(wwDBGrid1, watched, event, [this] { DBEdit4->setFocus(); })) {
        return true;
    } else if (watched == DBEdit1 && focusOut && isEditing()) {
        Platform::runReportingErrors([this] { DBEdit1Exit(); });
    } else if (watched == DBEdit4 && focusIn && isEditing()) {
        Platform::runReportingErrors([this] { DBEdit4Enter(); });
    } else if (watched == DBEdit4 && event->type() == QEvent::FocusOut && isEditing()) {
        leaveToSave(DBEdit4, static_cast<QFocusEvent *>(event)->reason());
    } else if (event->type() == QEvent::KeyPress && escapeHandled(watched, event)) {
        return true;
    } else if (event->type() == QEvent::KeyPress && refusedSaveExplained(watched, event)) {
        return true;
    } else if (watched == wwDBDateTimePicker1 && focusOut && isEditing()) {
        runReporting([this] { dateLeft(); });
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

bool TAcKaedF::isUserFocusMove(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// F8 while an entry is typed or corrected and Save is off: says why the entry cannot be saved
// (no lines, or debits and credits that differ) instead of doing nothing. A balanced entry
// whose Save was not yet on is saved.
bool TAcKaedF::refusedSaveExplained(QObject *watched, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F8 || (key->modifiers() & ~Qt::KeypadModifier) || !isEditing()
        || BSave->isEnabled() || !isFirstDelivery(watched))
        return false;
    Platform::runReportingErrors([this] {
        if (!wwDBGrid1->commitEditor())
            return;
        updateSave();
        if (BSave->isEnabled())
            clickButton(s("BSave"));
        else if (m_lines.linesToSave() == 0)
            Platform::messages().showMessage(s("لا يوجد أطراف في القيد"));
        else
            Platform::messages().showMessage(s("مجموع المدين لا يساوي مجموع الدائن"));
    });
    return true;
}

// Whether a key arriving at `watched` is its first delivery: a key the focused control does
// not take travels up its parents and passes the application filter again.
bool TAcKaedF::isFirstDelivery(QObject *watched) const
{
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != this)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    return !(focus && focus->window() == this && focus != watched);
}

// Esc belongs to the window only while an entry is browsed with nothing to save: it then closes
// the window wherever the focus is. While an entry is typed or corrected (or Save is enabled) it
// never closes the window, which would save or drop the entry unasked; in the grid it keeps its
// own meanings (leaving a cell editor, moving to the entry text).
bool TAcKaedF::escapeHandled(QObject *watched, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier)
        || !isFirstDelivery(watched))
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (isEditing() || BSave->isEnabled()) {
        const bool inGrid = watched == wwDBGrid1 || wwDBGrid1->isAncestorOf(focus);
        return !inGrid;
    }
    close();
    return true;
}

// ---------------------------------------------------------------- showing and closing

void TAcKaedF::prepare()
{
    TDataModule1 &dm = *DataModule1;
    openTables({s("TCurType")});
    if (const auto colors = m_entry.loadOptions())
        Core::SetFormColors(this, colors->color1, colors->color2);
    if (tag() == 2 || tag() == 3)
        dm.AcDaly.locate(s("Dl_SerNo"), dm.OpenKaedSerNo);
}

void TAcKaedF::FormShow()
{
    // The window applies the journal entries' rights, whatever type an earlier window left;
    // the opener gets its type back when it closes.
    m_openerType = DataModule1->DocType;
    DataModule1->DocType = Accounting::ManualEntry::EntryType;
    prepare();
    Core::FormButtonAction(DataModule1->AcDaly, *this, s("Show"));
    TempBuild();
}

void TAcKaedF::closeDocument()
{
    Platform::Dataset &header = DataModule1->AcDaly;
    const bool adding = header.state() == Platform::DatasetState::Insert;
    if (isEditing() && adding && m_lines.linesToSave() == 0) {
        // A new entry without lines was never stored: nothing to save or to say.
        m_lines.rows().cancel();
        header.cancel();
        return;
    }
    if (hasRows(header) && m_lines.totals().rows < 2)
        Platform::messages().showMessage(s("بيانات القيد غير كاملة"));
    if (isEditing() && !adding && m_lines.linesToSave() == 0) {
        // A stored entry whose lines were all removed stays as it is stored.
        m_lines.rows().cancel();
        header.cancel();
    } else if (isEditing()) {
        if (m_lines.linesToSave() > 0 && m_lines.balanced()) {
            BsaveClick();
            Platform::messages().showMessage(s("تم حفظ القيد"));
        } else {
            m_lines.rows().cancel();
            header.cancel();
            Platform::messages().showMessage(
                s("مجموع المدين لا يساوي مجموع الدائن") + QLatin1Char('\n')
                + (adding ? s("تم إلغاء القيد") : s("لم يتم حفظ القيد")));
        }
    }
}

void TAcKaedF::closed()
{
    m_lines.rows().close();
    DataModule1->DocType = m_openerType;
}

// ---------------------------------------------------------------- the entry

void TAcKaedF::TempBuild()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &header = dm.AcDaly;
    const bool onEntry = hasRows(header) && header.state() != Platform::DatasetState::Insert;
    m_lines.build(onEntry ? header.field(s("Dl_SerNo")).asLongLong() : 0);
    Label7->setVisible(false);
    GroupBox2->setVisible(false);
    m_rules.resetColumns();
    applyColumns();
    // Each entry is shown from its account numbers, wherever the cursor was left on the last.
    wwDBGrid1->setCurrentField(s("AcNum"));
    lockTotals();
    showTotals();
    if (m_lines.totals().rows > 0 && !m_lines.balanced()) {
        QApplication::beep();
        Label7->setVisible(true);
    }
    if (BClose->isEnabled() && isVisible())
        BClose->setFocus();
    Button1->setEnabled(false);
}

void TAcKaedF::BNewClick()
{
    TDataModule1 &dm = *DataModule1;
    m_lines.clear();
    m_rules.resetColumns();
    applyColumns();
    Core::FormButtonAction(dm.AcDaly, *this, s("BNew"));
    m_entry.fillNewHeader();
    BSave->setEnabled(false);
    lockTotals();
    showTotals();
    DBEdit1->setFocus();
}

void TAcKaedF::BEditClick()
{
    if (!documentEntryMayChange(s(documentEntryWarning), Core::DocAction::Edit))
        return;
    Core::SetFormEditMode(*this, false, s("BEdit"));
    DataModule1->NewRecordMode = false;
    lockTotals();
    showTotals();
    DBEdit1->setReadOnly(false);
    updateSave();
    wwDBDateTimePicker1->setFocus();
}

void TAcKaedF::BsaveClick()
{
    wwDBGrid1->commitEditor();
    m_entry.save(m_lines);
    BNew->setEnabled(true);
    Core::FormButtonAction(DataModule1->AcDaly, *this, s("Show"));
    TempBuild();
    if (isVisible())
        BNew->setFocus();
}

void TAcKaedF::BDelClick()
{
    if (!documentEntryMayChange(s(documentEntryWarning), Core::DocAction::Edit))
        return;
    if (!confirmCancel())
        return;
    m_entry.setCancelled(true);
    Core::FormButtonAction(DataModule1->AcDaly, *this, s("Show"));
    TempBuild();
}

void TAcKaedF::BCancelClick()
{
    if (!documentEntryMayChange(
            s("القيد تم بناء على مستند.. نوصي بشدة بعدم إستعادة السجل من هنا"),
            Core::DocAction::Edit))
        return;
    if (!confirmRestore())
        return;
    m_entry.setCancelled(false);
    Core::FormButtonAction(DataModule1->AcDaly, *this, s("Show"));
    TempBuild();
}

void TAcKaedF::BEraseClick()
{
    if (!documentEntryMayChange(s(documentEntryWarning), Core::DocAction::Erase))
        return;
    if (!confirmErase("تأكيد الحذف النهائي"))
        return;
    m_entry.erase();
    Core::FormButtonAction(DataModule1->AcDaly, *this, s("Show"));
    TempBuild();
}

void TAcKaedF::documentMoved()
{
    TempBuild();
}

bool TAcKaedF::documentEntryMayChange(const QString &warning, Core::DocAction action)
{
    // A user without the rights is refused at once, before any question (the engine refuses
    // him again whatever the buttons did).
    m_entry.requireRight(action);
    if (!m_entry.isDocumentEntry())
        return true;
    MessageService::Message question;
    question.text = warning;
    question.title = s("تحذير هام");
    question.buttons = MessageService::Buttons::YesNo;
    question.icon = MessageService::Icon::Warning;
    question.defaultAnswer = MessageService::Answer::Yes;
    question.isQuestion = true;
    return Platform::messages().ask(question) != MessageService::Answer::Yes;
}

void TAcKaedF::DBEdit1Exit()
{
    if (m_entry.numberTaken(DataModule1->AcDaly.field(s("Dl_rcrd")).value())) {
        Platform::messages().critical(s("الرقم مكرر"), s("خطأ"));
        DBEdit1->setFocus();
    }
}

void TAcKaedF::DBEdit4Enter()
{
    wwDBGrid1->commitEditor();
    m_lines.closeLineList();
    showTotals();
    if (m_lines.totals().rows == 0) {
        // An entry without lines is not kept as such: a new one is dropped (it was never
        // stored), a stored one being corrected stays as it is stored, header and lines, and
        // is shown again; either way the window returns to browsing.
        Platform::messages().showMessage(s("لا يوجد أطراف في القيد"));
        Platform::Dataset &header = DataModule1->AcDaly;
        if (header.isEditing())
            header.cancel();
        Core::FormButtonAction(header, *this, s("Show"));
        TempBuild();
        DataModule1->BrowseMode = true;
        return;
    }
    if (!m_lines.balanced())
        Platform::messages().showMessage(s("مجموع المدين لا يساوي مجموع الدائن"));
    updateSave();
}

void TAcKaedF::Button1Click()
{
    Platform::Dataset &rows = m_lines.rows();
    if (rows.isEmpty() && !rows.isEditing())
        return;
    if (!Platform::messages().askYesNo(s("سيتم حذف السجل"), s("حذف")))
        return;
    if (rows.state() == Platform::DatasetState::Insert)
        rows.cancel();
    else
        rows.deleteRecord();
    showTotals();
    updateSave();
}

void TAcKaedF::gridEntered()
{
    Platform::Dataset &rows = m_lines.rows();
    Button1->setEnabled(true);
    if (rows.isEmpty() && !rows.isEditing())
        rows.append();
    wwDBGrid1->setCurrentField(s("AcNum"));
    applyColumns();
}

// ---------------------------------------------------------------- lines

Accounting::LineExit TAcKaedF::leaveColumn(const QString &fieldName)
{
    if (!isEditing() || wwDBGrid1->isReadOnly())
        return Accounting::LineExit::allow();
    const Accounting::LineExit exit = m_rules.leave(fieldName);
    applyColumns();
    showAccountBalance();
    showTotals();
    updateSave();
    return exit;
}

void TAcKaedF::applyColumns()
{
    for (const QString &column : Accounting::KaedLineRules::columns())
        wwDBGrid1->setColumnReadOnly(column, m_rules.isReadOnly(column));
}

void TAcKaedF::lockTotals()
{
    for (QLineEdit *total : {Edit1, Edit2}) {
        total->setEnabled(true);
        total->setReadOnly(true);
        Platform::applyReadOnlyLook(total, true);
    }
}

void TAcKaedF::showTotals()
{
    const Accounting::KaedTemp::Totals totals = m_lines.totals();
    const int decimals = DataModule1->LocalDecimals;
    if (totals.rows) {
        Core::showAmount(Edit1, totals.debit, decimals);
        Core::showAmount(Edit2, totals.credit, decimals);
    } else {
        Edit1->setText(s("0"));
        Edit2->setText(s("0"));
    }
    Label4->setText(QString::number(totals.rows));
}

void TAcKaedF::showAccountBalance()
{
    showLineAccountBalance(m_lines.rows(), "AcNum");
}

void TAcKaedF::updateSave()
{
    if (isEditing())
        BSave->setEnabled(m_lines.linesToSave() > 0 && m_lines.balanced());
}

// ---------------------------------------------------------------- printing

void TAcKaedF::BPrintClick()
{
    print(isDirectPrint() || DataModule1->PrintDirect);
    DataModule1->PrintDirect = false;
}

void TAcKaedF::print(bool direct)
{
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = m_lines.printReport(Edit1->text(), Edit2->text());
    printReport(report, direct);
}

void TAcKaedF::PrintAcKaedList(Platform::Dataset &list)
{
    TDataModule1 &dm = *DataModule1;
    for (list.first(); !list.eof(); list.next()) {
        dm.PrintDirect = true;
        if (dm.AcDaly.locate(s("Dl_SerNo"), list.field(s("Dl_SerNo")).value())) {
            TempBuild();
            print(true);
        }
    }
    dm.PrintDirect = false;
    close();
}
