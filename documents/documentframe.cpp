/*
 * Builds and runs the common frame of a document window whose boxes are bound to the current row
 * of DataModule1->fbills. The build methods create the header and buttons, finishCreation() opens
 * the tables, and the first showEvent() calls FormShow(). While the document is being added or
 * edited, eventFilter() turns focus changes and double clicks into field rules, which commit a
 * box, check its value and may send the focus back. Button handlers go through
 * Core::FormButtonAction and then usually documentChanged(). The data module is shared, so
 * closeEvent() drops held edits, clears the filter and resets the modes before the window goes.
 */
#include "documentframe.h"

#include "documents/billlist.h"
#include "documents/billsave.h"
#include "documents/billshowing.h"
#include "documents/tbilist.h"

#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/linesescape.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Documents {

namespace {

QString s(const char *text)
{
    // Captions and messages are Arabic literals in UTF-8; fromLatin1 would garble them, so it is
    // kept for plain ASCII object names.
    return QString::fromUtf8(text);
}

// A box as wide as `widest` at least, however narrow its window's other panes leave the header
// (the restaurant's map): a number is never shown cut.
void keepWidthFor(QWidget *box, const QString &widest, int margin = 8)
{
    // Only a lower bound, so the layout may still give more room. A text 70 pixels wide with the
    // default margin of 8 asks for at least 78.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(widest) + margin);
}

} // namespace

DocumentFrame::DocumentFrame(const char *name, const char *caption, const QStringList &tables,
                             QWidget *parent)
    : Platform::FormWindow(parent)
    , m_tables(tables)
{
    setObjectName(QString::fromLatin1(name));
    // Closing destroys the window, so a pointer to it must not be used once control is back in the
    // event loop after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s(caption));
    AddBillLookupFields(*DataModule1);
}

DocumentFrame::~DocumentFrame() = default;

void DocumentFrame::finishCreation()
{
    // The tables are opened after the form setup, and their names are kept in m_tables because
    // showEvent() may have to open them again and closeEvent() closes the same list.
    Core::MyOnFormCreate(this);
    Core::OpenTablesByName(*DataModule1, m_tables);
}

Platform::DataEdit *DocumentFrame::boundEdit(QWidget *parent, const char *name,
                                             const char *field, bool readOnly)
{
    Platform::DataEdit *edit =
        Platform::boundEdit(parent, QString::fromLatin1(name), DataModule1->fbills, s(field));
    if (readOnly)
        edit->setReadOnly(true);
    return edit;
}

Platform::DataEdit *DocumentFrame::computedEdit(QWidget *parent, const char *name,
                                                const char *field)
{
    Platform::DataEdit *edit = boundEdit(parent, name, field, true);
    // Tab passes over the box because nothing can be typed in it; a click still gives it the
    // focus, so its text can be selected and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

Platform::DataLabel *DocumentFrame::boundLabel(QWidget *parent, const char *field)
{
    Platform::DataLabel *label = Platform::boundLabel(parent, DataModule1->fbills, s(field));
    // The document's stamps (when it was made and last changed) show their date and time whole.
    const QString name = s(field);
    // The width is measured on a sample stamp written in the display format, with two digits in
    // each part of the day, month and time, so a real stamp of the same length fits.
    if (name == s("CrDate") || name == s("UpdDate"))
        keepWidthFor(label, QDateTime(QDate(2000, 12, 28), QTime(20, 48, 48))
                                .toString(s("dd/MM/yyyy HH:mm:ss")));
    return label;
}

// ---------------------------------------------------------------- controls

QGridLayout *DocumentFrame::buildHeaderFields(QWidget *header)
{
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    Dbedit1 = boundEdit(header, "Dbedit1", "Bl_num");
    Dbedit1->setMaxLength(10);
    Core::setNumberInput(Dbedit1, Core::NumberInput::Decimal);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(header);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&DataModule1->fbills, s("Bl_date"));
    DBLCurrency = boundEdit(header, "DBLCurrency", "Bl_cur");
    Core::setNumberInput(DBLCurrency, Core::NumberInput::Whole);
    DbeCurPrice = boundEdit(header, "DbeCurPrice", "Bl_CurPrice");
    Core::setNumberInput(DbeCurPrice, Core::NumberInput::Decimal);
    DbeAcNum = boundEdit(header, "DbeAcNum", "Bl_acno");
    DbeAcNum->setMaxLength(10);
    keepWidthFor(DbeAcNum, s("0000000"));
    Core::setNumberInput(DbeAcNum, Core::NumberInput::Whole);
    DbeName = boundEdit(header, "DbeName", "Bl_name");
    LCopyOriginal = new QLabel(header);
    LCopyOriginal->setObjectName(s("LCopyOriginal"));
    LCopyOriginal->setStyleSheet(s("color: red; font-weight: bold;"));
    // As wide as its widest mark even while it shows none (a new document): the header's
    // fields stay where they are.
    QFont bold = LCopyOriginal->font();
    // The marks are measured in bold because the style sheet draws them in bold; the plain font
    // would give too small a width.
    bold.setBold(true);
    const QFontMetrics marks(bold);
    int widest = 0;
    for (const char *mark : {" أصـــل ", " صــورة ", " ملغاة "})
        widest = std::max(widest, marks.horizontalAdvance(s(mark)));
    LCopyOriginal->setMinimumWidth(widest + 2);
    return grid;
}

QGridLayout *DocumentFrame::buildHeader(QVBoxLayout *layout, const HeaderNames &names)
{
    TDataModule1 &dm = *DataModule1;
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(s("GroupBox2"));
    QGridLayout *grid = buildHeaderFields(GroupBox2);
    auto label = [this](const char *text) { return new QLabel(s(text), GroupBox2); };
    // The time is shown but not typed: the box is bound read-only.
    auto *time = boundEdit(GroupBox2, "wwDBDateTimePicker2", "Bl_Time", true);
    // The currencies' names keep the room of the local currency's, shown or not: the header's
    // fields stay where they are when a new document clears them.
    auto *currency = boundLabel(GroupBox2, "BlCurDesc");
    keepWidthFor(currency, s("عملة محلية"), 4);
    DbeAcNum->setToolTip(s("انقر مرتين للبحث"));
    auto *address = boundEdit(GroupBox2, "DbeAdrs", "Bl_adrs");
    auto *taxNumber = boundEdit(GroupBox2, "DbeTaxno", "Bl_taxno");
    auto *accountCurrency = boundLabel(GroupBox2, "BlAcCurDesc");
    accountCurrency->setObjectName(QString::fromLatin1(names.accountCurrency));
    keepWidthFor(accountCurrency, s("عملة محلية"), 4);
    AccountRate = boundEdit(GroupBox2, names.accountRate, "Bl_AcCurPr");
    Core::setNumberInput(AccountRate, Core::NumberInput::Decimal);

    grid->addWidget(label(names.numberCaption), 0, 0);
    grid->addWidget(Dbedit1, 0, 1);
    grid->addWidget(label("التاريخ "), 0, 2);
    grid->addWidget(wwDBDateTimePicker1, 0, 3);
    grid->addWidget(label("الوقت"), 0, 4);
    grid->addWidget(time, 0, 5);
    grid->addWidget(label("العملة"), 0, 6);
    grid->addWidget(DBLCurrency, 0, 7);
    grid->addWidget(currency, 0, 8);
    grid->addWidget(label("سعر العملة"), 0, 9);
    grid->addWidget(DbeCurPrice, 0, 10);
    grid->addWidget(label("رقم الحساب"), 1, 0);
    grid->addWidget(DbeAcNum, 1, 1);
    grid->addWidget(label("الاسم"), 1, 2);
    grid->addWidget(DbeName, 1, 3, 1, 3);
    grid->addWidget(label("عملة الحساب"), 1, 6);
    grid->addWidget(accountCurrency, 1, 7, 1, 2);
    grid->addWidget(label("سعر العملة"), 1, 9);
    grid->addWidget(AccountRate, 1, 10);
    grid->addWidget(label("العنوان "), 2, 0);
    grid->addWidget(address, 2, 1, 1, 3);
    grid->addWidget(label("رقم المشتغل"), 2, 4);
    grid->addWidget(taxNumber, 2, 5);
    auto *projectLabel = label("المشروع");
    projectLabel->setObjectName(s("LProject"));
    auto *project = boundEdit(GroupBox2, "DBEdit14", "Bl_Project");
    Core::setNumberInput(project, Core::NumberInput::Whole);
    auto *projectName = new Platform::DataLookupComboBox(GroupBox2);
    projectName->setObjectName(QString::fromLatin1(names.projectName));
    projectName->setLookup(&dm.Projects, s("Num"), s("Name"));
    projectName->setDataField(&dm.fbills, s("Bl_Project"));
    // On row 2 the project shares the line with the address and tax number, so it starts at column
    // 6 and its name spans columns 8 to 10. On another row it starts at column 0 and the name
    // spans columns 2 and 3.
    const int projectColumn = names.projectRow == 2 ? 6 : 0;
    grid->addWidget(projectLabel, names.projectRow, projectColumn);
    grid->addWidget(project, names.projectRow, projectColumn + 1);
    grid->addWidget(projectName, names.projectRow, projectColumn + 2, 1,
                    names.projectRow == 2 ? 3 : 2);
    // Kept together so that showDocumentType() can show or hide the caption, number and name as
    // one, following ShowProject.
    m_projectFields = {projectLabel, project, projectName};
    // The mark stands in column 11, past the last header field in column 10, and spans rows 0 to
    // 2.
    grid->addWidget(LCopyOriginal, 0, 11, 3, 1);
    layout->addWidget(GroupBox2);
    return grid;
}

void DocumentFrame::buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeMoves,
                                 const QList<QPushButton *> &beforeClose, int width)
{
    // Connects only cancel, restore, close and the four moves. A window that calls this directly,
    // without buildDocumentButtons(), has to connect New, Edit, Save, Erase, Find and Print
    // itself.
    BNew = addButton("BNew", "F6", "جديد");
    BEdit = addButton("BEdit", "F7", "تعديل ");
    Bsave = addButton("Bsave", "F8", "حفظ ");
    BDel = addButton("BDel", "إلغاء", "إلغاء");
    BCancel = addButton("BCancel", "إستعادة", "إستعادة سجل ملغي");
    BErase = addButton("BErase", "Del", "حذف نهائي");
    BFind = addButton("BFind", "F9", "بحث ");
    BPrint = addButton("BPrint", "F10", "طباعة ");
    bfirst = addButton("bfirst", "الاول ");
    BPrior = addButton("BPrior", "السابق");
    BNext = addButton("BNext", "التالي");
    BLast = addButton("BLast", "الأخير ");
    BClose = addButton("BClose", "Esc", "خروج ");
    QList<QPushButton *> buttons{BNew, BEdit, Bsave, BDel, BCancel, BErase, BFind, BPrint};
    buttons << beforeMoves << bfirst << BPrior << BNext << BLast << beforeClose << BClose;
    layout->addLayout(buttonLines(buttons, width));

    // Wraps a handler so that what it throws is reported inside the slot; an exception must not
    // escape into Qt's event loop.
    auto run = [this](void (DocumentFrame::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BDel, &QPushButton::clicked, this, run(&DocumentFrame::BDelClick));
    connect(BCancel, &QPushButton::clicked, this, run(&DocumentFrame::BCancelClick));
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    const struct { QPushButton *button; const char *action; } moves[] = {
        {bfirst, "BFirst"}, {BPrior, "BPrior"}, {BNext, "BNext"}, {BLast, "BLast"}};
    for (const auto &move : moves) {
        // The pointer is copied out for the lambda to capture by value. It points to a string
        // literal, so it stays valid after the local array is gone.
        const char *action = move.action;
        connect(move.button, &QPushButton::clicked, this, [this, action] {
            Platform::runReportingErrors([this, action] {
                Core::FormButtonAction(DataModule1->fbills, *this, QString::fromLatin1(action));
                documentChanged();
            });
        });
    }
}

void DocumentFrame::buildDocumentButtons(QVBoxLayout *layout,
                                         const QList<QPushButton *> &beforeClose, int width)
{
    // Created before buildButtons() runs, since that call lays it out between Print and First.
    BShowKaed = addButton("BShowKaed", "F3", "عرض القيود");
    buildButtons(layout, {BShowKaed}, beforeClose, width);
    auto run = [this](void (DocumentFrame::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BNew, &QPushButton::clicked, this, run(&DocumentFrame::BnewClick));
    connect(BEdit, &QPushButton::clicked, this, run(&DocumentFrame::BEditClick));
    connect(Bsave, &QPushButton::clicked, this, run(&DocumentFrame::BsaveClick));
    connect(BErase, &QPushButton::clicked, this, run(&DocumentFrame::BEraseClick));
    connect(BPrint, &QPushButton::clicked, this, run(&DocumentFrame::BPrintClick));
    connect(BFind, &QPushButton::clicked, this, run(&DocumentFrame::BFindClick));
    connect(BShowKaed, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            Core::FormButtonAction(DataModule1->fbills, *this, s("BShowKaed"));
        });
    });
}

// ---------------------------------------------------------------- field rules

bool DocumentFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A rule runs only when the focus leaves during adding or editing, when no other rule is
    // already running, and when the focus is not going to a control that abandons the document;
    // otherwise a bad value could hold the user back from leaving.
    const bool leaving = type == QEvent::FocusOut && !m_leavingField && isEditing()
        && !isFocusGoingToAbandon();
    // The focus a rule moves (back to its field, to the next one) runs no other field's rule.
    const QScopedValueRollback<bool> guard(m_leavingField, m_leavingField || leaving);
    // Records how the field was left for leaveToSave(). A focus change nested inside a rule has
    // leaving false, so it keeps the outer reason; both rollbacks restore the former values on
    // every way out, exceptions included.
    const QScopedValueRollback<Qt::FocusReason> leftBy(
        m_leftBy, leaving ? static_cast<QFocusEvent *>(event)->reason() : m_leftBy);
    // Not held back by m_leavingField, so a rate box that receives the focus from another field's
    // rule still gets its read-only state settled.
    if (type == QEvent::FocusIn && isEditing()
        && (watched == DbeCurPrice || (AccountRate && watched == AccountRate)))
        Platform::runReportingErrors([&] { rateEntered(static_cast<QWidget *>(watched)); });
    if (leaving) {
        // A return inside this lambda ends only the rule. The event still reaches the base filter
        // below, so the widget completes its own focus handling.
        Platform::runReportingErrors([&] {
            if (watched == Dbedit1) {
                Dbedit1Exit();
            } else if (watched == wwDBDateTimePicker1) {
                Core::CheckDocDate(wwDBDateTimePicker1->dateValue());
            } else if (watched == DBLCurrency) {
                if (!DBLCurrency->commit())
                    return;
                // A currency the file does not hold is refused; the box keeps the keyboard.
                const int currency = DataModule1->fbills.field(s("Bl_cur")).asInt();
                // Codes 0 and 1 both count as the local currency and need no name; from 2 up, an
                // empty name means the code is not registered.
                if (currency > 1 && Core::CurrencyName(currency).isEmpty()) {
                    Platform::messages().showMessage(
                        s("رقم العملة غير مسجل يمكنك اضافة عملات من ملف العملات"));
                    DBLCurrency->setFocus();
                    DBLCurrency->selectAll();
                    return;
                }
                // Reached only with an accepted currency; a refused one returns above, before the
                // accounts are reloaded and a rate is looked up for it.
                LoadBillAccounts();
                fillCurrencyRate();
            } else if (!headerFieldLeft(watched)) {
                fieldLeft(watched);
            }
        });
    } else if (type == QEvent::MouseButtonDblClick && isEditing()) {
        // Stays false when the handler throws, so the double click then goes on to the normal
        // handling.
        bool handled = false;
        Platform::runReportingErrors([&] {
            // The header is asked first; fieldDoubleClicked() is called only when the header did
            // not take the click.
            handled = headerFieldDoubleClicked(watched) || fieldDoubleClicked(watched);
        });
        if (handled)
            return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void DocumentFrame::leaveToSave(QWidget *box)
{
    // Relies on m_leftBy, which eventFilter() sets for the duration of a rule, so call this from
    // within a field's leaving rule.
    Platform::leaveToButton(box, m_leftBy, Bsave);
}

void DocumentFrame::rateEntered(QWidget *rate)
{
    // While the currency itself cannot be changed, the rate boxes keep the state they have.
    if (DBLCurrency->isReadOnly())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    const bool localDocument = document.field(s("Bl_cur")).asInt() <= 1;
    if (rate == DbeCurPrice) {
        DbeCurPrice->setReadOnly(localDocument);
    } else if (document.field(s("Bl_acno")).asFloat() > 0) {
        const bool localAccount = document.field(Core::accountCurrencyColumn()).asInt() <= 1;
        // The account's rate is locked for a local account when the document is local too or the
        // rate does not follow the document's. With document currency 3 and account currency 1 it
        // stays open only if accountRateFollowsDocument() says so; with account currency 3 it is
        // always open.
        AccountRate->setReadOnly(localAccount
                                 && (localDocument || !accountRateFollowsDocument()));
    }
}

// Returns whether the field belongs to the header, not whether its value was accepted: the results
// of rateExit() are not passed on. False lets eventFilter() offer the field to fieldLeft().
bool DocumentFrame::headerFieldLeft(QObject *watched)
{
    Platform::Dataset &document = DataModule1->fbills;
    if (watched == DbeAcNum)
        DbeAcNumExit();
    else if (watched == DbeCurPrice)
        rateExit(DbeCurPrice, document.field(s("Bl_cur")).asInt(), "Bl_CurPrice", QString());
    else if (AccountRate && watched == AccountRate)
        rateExit(AccountRate, document.field(Core::accountCurrencyColumn()).asInt(),
                 "Bl_AcCurPr", s("*"));
    else
        return false;
    return true;
}

bool DocumentFrame::headerFieldDoubleClicked(QObject *watched)
{
    if (watched != DbeAcNum)
        return false;
    DataModule1->AcSearchClassif = accountClassification();
    Core::PickAccountIntoBill(s("Bl_acno"));
    // The click counts as handled even when the user picks no account, so no second handler opens
    // after the search.
    return true;
}

int DocumentFrame::accountClassification() const
{
    // Returns the classification already set, so a caller that assigns this result back to
    // AcSearchClassif leaves the search unchanged.
    return DataModule1->AcSearchClassif;
}

void DocumentFrame::DbeAcNumExit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DbeAcNum->commit())
        return;
    Platform::Dataset &document = dm.fbills;
    if (document.field(s("Bl_acno")).asFloat() == 0) {
        dm.AcSearchClassif = accountClassification();
        Core::PickAccountIntoBill(s("Bl_acno"));
        // Giving up the search with the account still 0 sends the focus back and skips
        // accountEntered(), so this path neither reloads the accounts nor enables Save.
        if (!dm.SearchPicked && document.field(s("Bl_acno")).asFloat() == 0) {
            DbeAcNum->setFocus();
            return;
        }
    }
    accountEntered();
}

void DocumentFrame::accountEntered()
{
    Platform::Dataset &document = DataModule1->fbills;
    // The pending row is posted before LoadBillAccounts() runs, and Save is enabled only once both
    // have gone through without throwing.
    if (document.isEditing())
        document.post();
    LoadBillAccounts();
    Bsave->setEnabled(true);
}

bool DocumentFrame::accountRateGiven(int accountCurrency, QWidget *rate)
{
    // A local account (code 0 or 1) needs no rate, and a foreign one passes with any rate above 0.
    // On false the focus is already on the rate box, so the caller should stop there.
    if (accountCurrency <= 1 || DataModule1->fbills.field(s("Bl_AcCurPr")).asFloat() > 0)
        return true;
    Platform::messages().showMessage(s("يجب أدخال سعر العملة**") + QLatin1Char('\n')
                                     + Core::CurrencyName(accountCurrency));
    rate->setFocus();
    return false;
}

bool DocumentFrame::rateExit(Platform::DataEdit *edit, int currency, const char *rateField,
                             const QString &mark)
{
    // False comes back only for a foreign currency whose committed rate is 0 or less. Text that
    // does not commit and local currencies return true, with nothing checked or stored.
    if (!edit->commit() || currency <= 1)
        return true;
    Platform::Dataset &document = DataModule1->fbills;
    const double rate = document.field(s(rateField)).asFloat();
    if (rate <= 0) {
        Platform::messages().showMessage(s("يجب أدخال سعر العملة") + mark + QLatin1Char('\n')
                                         + Core::CurrencyName(currency));
        edit->setFocus();
        return false;
    }
    // The accepted rate is stored under the document's date, not today's, because
    // fillCurrencyRate() looks rates up by that date.
    Core::StoreCurrencyRate(currency, rate, document.field(s("Bl_date")).asDate());
    return true;
}

void DocumentFrame::Dbedit1Exit()
{
    if (!Dbedit1->commit())
        return;
    if (Core::CheckDocNumber(Dbedit1->text()) == Core::DocNumberCheck::Refused) {
        // A refused number leaves before the post, with the keyboard back in the box.
        Dbedit1->setFocus();
        return;
    }
    Platform::Dataset &document = DataModule1->fbills;
    if (document.isEditing())
        document.post();
}

void DocumentFrame::fillCurrencyRate()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    const int currency = document.field(s("Bl_cur")).asInt();
    Platform::Field &documentRate = document.field(s("Bl_CurPrice"));
    // Going from currency 3 at rate 3.5 back to currency 1 sets the rate to 1. A null rate is left
    // null, and a rate already 1 is not written again, so the row is not put into edit mode for
    // nothing.
    if (currency <= 1) {
        // The local currency's rate is 1: a rate kept from a foreign currency goes.
        if (!documentRate.isNull() && documentRate.asFloat() != 1) {
            if (!document.isEditing())
                document.edit();
            documentRate.setValue(1);
        }
        return;
    }
    // A rate already above 0 is kept; the table only fills an empty or zero one.
    if (documentRate.asFloat() > 0)
        return;
    // The rate of that currency for exactly the document's date, when there is one.
    const QVariant rate = dm.connection().scalar(
        s("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = :c AND Cur_Date = :d "
          "ORDER BY Cur_time DESC LIMIT 1"),
        {{s("c"), currency}, {s("d"), document.field(s("Bl_date")).asDate()}});
    // With several rates on that date the latest by time is taken. With none the field stays as it
    // is, and rateExit() asks for a rate when the user leaves the box.
    if (rate.isValid() && !rate.isNull()) {
        if (!document.isEditing())
            document.edit();
        documentRate.setValue(rate);
    }
}

bool DocumentFrame::isEditing() const
{
    // Covers adding as well as editing. The null test lets events arrive while there is no data
    // module: the answer is then no, and no field rule runs.
    return DataModule1 && !DataModule1->BrowseMode;
}

bool DocumentFrame::linesEscaped(Platform::DataGrid *grid, QObject *watched, QEvent *event,
                                 const std::function<void()> &step)
{
    return Core::LinesEscaped(grid, isEditing(), watched, event, step);
}

// ---------------------------------------------------------------- the document

bool DocumentFrame::startNewDocument()
{
    TDataModule1 &dm = *DataModule1;
    // Documents need an account, so with an empty Facmast the method returns false before anything
    // is appended; callers must then stop.
    if (!dm.connection().scalar(s("SELECT 1 FROM Facmast LIMIT 1")).isValid()) {
        Platform::messages().showMessage(s("لا توجد حسابات مفتوحة"));
        return false;
    }
    dm.RefreshCountersOptions();
    Core::FormButtonAction(dm.fbills, *this, s("BNew"));
    // Set after the BNew action, when the new row is the current one; earlier it would change the
    // type of the document shown before.
    dm.fbills.field(s("Bl_type")).setValue(dm.DocType);
    return true;
}

QWidget *DocumentFrame::fieldAfterNumber() const
{
    return DbeAcNum;
}

void DocumentFrame::BnewClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!startNewDocument())
        return;
    readPreviousType(false);
    Core::SetNewDocNumber(dm.DocType);
    // The number can be typed over only when CanRenumber allows it, and the first focus follows:
    // on the number if it is open, otherwise on the field after it.
    Dbedit1->setReadOnly(!dm.CanRenumber);
    documentStarted();
    if (dm.CanRenumber)
        Dbedit1->setFocus();
    else
        fieldAfterNumber()->setFocus();
}

void DocumentFrame::BEditClick()
{
    TDataModule1 &dm = *DataModule1;
    // Runs before the window changes mode, so if it throws, the window stays out of edit mode.
    editStarted();
    Core::SetFormEditMode(*this, false, s("BEdit"));
    dm.RefreshCountersOptions();
    readPreviousType(false);
    Dbedit1->setReadOnly(false);
    DbeAcNum->setFocus();
}

void DocumentFrame::BFindClick()
{
    findDocuments(this);
}

// Runs `save` with the refresh that belongs after it. An error other than StaleRowError passes
// straight through, so the window is not refreshed as saved. Returns true when the window has
// closed itself.
bool DocumentFrame::saveWith(const std::function<void()> &save)
{
    TDataModule1 &dm = *DataModule1;
    // Text still in a box has to enter the document before `save` reads it, since a save started
    // from the keyboard need not move the focus first.
    commitTyping();
    try {
        save();
    } catch (const Platform::StaleRowError &) {
        // The document is shown again as the other user saved it.
        Core::FormButtonAction(dm.fbills, *this, s("BSave"));
        documentChanged();
        // Rethrown so that the caller still reports the conflict after the window has been
        // refreshed.
        throw;
    }
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
    documentChanged();
    if (tag() == 9) {
        // The source is consumed: the window has done what it was opened for.
        close();
        // closeEvent() has already run inside close(): the tables are released and the tag is 0,
        // so the caller must do no more with the document.
        return true;
    }
    return false;
}

void DocumentFrame::readPreviousType(bool report)
{
    TDataModule1 &dm = *DataModule1;
    const QVariant previous = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("PrevType"));
    if (report && !previous.isValid())
        Platform::messages().showMessage(QString::number(dm.DocType));
    // A type without a counter row gives an invalid value, which toInt() turns into 0; the message
    // naming the type appears only when `report` is set.
    dm.PrevDocType = previous.toInt();
}

void DocumentFrame::markCancelled(bool cancelled)
{
    DataModule1->BillMarkDeleted(cancelled);
}

void DocumentFrame::showDocumentType(std::initializer_list<Platform::Dataset *> names)
{
    TDataModule1 &dm = *DataModule1;
    // The names are read before the documents, whose name columns are filled from them as
    // their rows are read.
    for (Platform::Dataset *shown : names)
        shown->isActive() ? shown->requery() : shown->open();
    dm.fbills.setFilter(BillList::windowFilter(dm.DocType, documentClass()));
    std::optional<TDataModule1::FormColors> colors;
    // The colors are applied only when the refresh succeeds and also supplies them; otherwise the
    // window keeps the ones it has.
    if (dm.RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    // A missing counter is reported but does not stop the showing: the title then has an empty
    // type name.
    if (!name.isValid())
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(dm.DocType));
    setWindowTitle(s("تسجيل : ") + name.toString() + s(" [ ") + dm.CurGroupName + s(" ]"));
    for (QWidget *project : std::as_const(m_projectFields))
        project->setVisible(dm.ShowProject);
    LoadBillAccounts();
}

void DocumentFrame::showCallersDocument(int lastTag)
{
    TDataModule1 &dm = *DataModule1;
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    // Only tags 2 to `lastTag` ask for a given document. With lastTag 5, tag 3 goes to
    // OpenBillSerNo, while tags 0 and 9 stop here after the plain showing.
    if (tag() < 2 || tag() > lastTag)
        return;
    if (!dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo) && reportsMissingDocument())
        Platform::messages().showMessage(s(" خطأ : لم أجد السجل")
                                         + QString::number(dm.OpenBillSerNo));
    Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
    BClose->setFocus();
}

void DocumentFrame::BDelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إلغاء هذا السجل "), s("تأكيد إلغاء")))
        return;
    // A new document that was given up has no stored row to mark, so the work ends here; a stored
    // one goes on to be marked.
    if (giveUpNewDocument())
        return;
    markCancelled(true);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void DocumentFrame::BCancelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إستعادة هذا السجل"), s("تأكيد إستعادة")))
        return;
    if (giveUpNewDocument())
        return;
    // Held changes are dropped before the mark is lifted, so restoring does not carry unsaved
    // typing along.
    if (Core::HasDocumentEdits())
        Core::DropDocumentEdits();
    markCancelled(false);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void DocumentFrame::BEraseClick()
{
    TDataModule1 &dm = *DataModule1;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف"))) {
        dm.RefreshCountersOptions();
        Core::EraseDocument();
    }
    // Runs after a No as well as after an erase, so the window is refreshed either way; only an
    // exception from the erase skips it.
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
    documentChanged();
}

bool DocumentFrame::giveUpNewDocument()
{
    // False means there was no new document to give up, and the caller carries on with the stored
    // one.
    if (!Core::GiveUpNewDocument())
        return false;
    Core::FormButtonAction(DataModule1->fbills, *this, s("Show"));
    documentChanged();
    return true;
}

// ---------------------------------------------------------------- showing and closing

void DocumentFrame::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Show events come again, for example when a minimized window is restored. The flag is set
    // before FormShow(), so neither a nested show nor a failure in it makes the setup run twice.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        TDataModule1 &dm = *DataModule1;
        // The tables opened at creation may have been closed since, because closeEvent() of
        // another such window closes its list on the same data module.
        if (!dm.Counters.isActive())
            Core::OpenTablesByName(dm, m_tables);
        FormShow();
    });
}

void DocumentFrame::closeEvent(QCloseEvent *event)
{
    // A window that was not shown has set up nothing to undo, and one that is already closing must
    // not save or release a second time.
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    // The closing message is asked for while the tables are still open and the held edits still
    // exist, since deciding it can involve the document. This block is separate from the next so
    // that an error here does not prevent the release.
    Platform::runReportingErrors([&] {
        commitTyping();
        const QString message = closingMessage();
        if (!message.isEmpty())
            Platform::messages().showMessage(message);
    });
    Platform::runReportingErrors([&] {
        if (Core::HasDocumentEdits())
            Core::DropDocumentEdits();
        // The filter set by showDocumentType() belongs to this window's type; left in place, it
        // would hide documents from the next user of the shared dataset.
        dm.fbills.setFilter(QString());
        Core::CloseTablesByName(dm, m_tables, false);
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    // The tag told what the window was opened for, so it is cleared with the rest of the state.
    // Closing goes on even if a block above reported an error.
    setTag(0);
    m_closing = true;
    Platform::FormWindow::closeEvent(event);
}

} // namespace Documents
