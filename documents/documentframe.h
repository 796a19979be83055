#pragma once

#include "core/formengineclient.h"
#include "core/tacntkaed.h"
#include "platform/widgets/formwindow.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Platform {
class Dataset;
class DataDatePicker;
class DataGrid;
class DataEdit;
class DataLabel;
} // namespace Platform

namespace Documents {

// What every document window of DataModule1.fbills has: the header's number, date, currency
// and rate, account and name (and, laid out by buildHeader, time, address, taxpayer number,
// account currency and rate, project); the buttons (new, edit, save, cancel, restore, erase,
// find, print, show entry, moving, close) and what they do through the form button engine; the
// header's exits (number, date, currency, account, rates) and the account's double-click; cancel,
// restore and erase after their confirmation, the start of a new document and of its edit, and
// showing and closing (the type's filter, options, caption and tables, the document a caller
// named, the closing rules of an unsaved document). The document is held until Save
// (core/documentedits.h). Documents::LinesWindow (documents with lines: the bill, dispatch and
// fuel windows) and Documents::DocumentWindow (notes, expense bills, declarations) build on it.
class DocumentFrame : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    ~DocumentFrame() override;

    // Header controls, named as the windows' components.
    Platform::DataEdit *Dbedit1 = nullptr;            // number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DBLCurrency = nullptr;        // document currency code
    Platform::DataEdit *DbeCurPrice = nullptr;        // its rate
    Platform::DataEdit *DbeAcNum = nullptr;           // account
    Platform::DataEdit *DbeName = nullptr;
    QLabel *LCopyOriginal = nullptr;
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *BErase = nullptr;
    QPushButton *BFind = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BClose = nullptr;
    // Laid out by buildHeader and buildDocumentButtons.
    QGroupBox *GroupBox2 = nullptr;                   // the header box
    Platform::DataEdit *AccountRate = nullptr;       // Bl_AcCurPr (named per window)
    QPushButton *BShowKaed = nullptr;

    // The save button's handler (F8, and the maintenance tools under Tag 5). A refusal is
    // thrown (the caller shows it).
    virtual void BsaveClick() = 0;

protected:
    // The names a window gives the header's parts that buildHeader makes.
    struct HeaderNames
    {
        const char *numberCaption;     // the caption beside the number
        const char *accountRate;       // the account-currency rate's component name
        const char *accountCurrency;   // the account currency label's component name
        const char *projectName;       // the project's name list
        int projectRow;                // 2: beside the taxpayer number; 3: a row of its own
    };

    // `name` is the window's name the button engine knows, `tables` what showing opens and
    // closing closes.
    DocumentFrame(const char *name, const char *caption, const QStringList &tables,
                  QWidget *parent);

    // The form's setup and the window's tables opened (after its controls are built).
    void finishCreation();

    // An edit box or label on a field of the document.
    static Platform::DataEdit *boundEdit(QWidget *parent, const char *name, const char *field,
                                         bool readOnly = false);
    // A read-only box on an amount the window works out from the others (a net, a VAT amount):
    // never typed into, so Tab passes it by; a click still selects it.
    static Platform::DataEdit *computedEdit(QWidget *parent, const char *name, const char *field);
    static Platform::DataLabel *boundLabel(QWidget *parent, const char *field);

    // The header's number, date, currency, rate, account and name on `header`, with their
    // number inputs, and the header's grid; the window lays them out on the grid.
    QGridLayout *buildHeaderFields(QWidget *header);
    // The header box GroupBox2 into `layout`: number, date, time, currency with its name and
    // rate; account, name, account currency and its rate AccountRate; address and taxpayer
    // number; the project (shown by the type's option). Returns the box's grid for the window's
    // own fields.
    QGridLayout *buildHeader(QVBoxLayout *layout, const HeaderNames &names);
    // The standard buttons under `layout`, `beforeMoves` after Print and `beforeClose` before
    // Close, in lines of `width` pixels; cancel, restore, moving and close are connected.
    void buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeMoves,
                      const QList<QPushButton *> &beforeClose, int width);
    // The standard buttons with Show entry (BShowKaed) after Print, every one connected to its
    // handler below.
    void buildDocumentButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeClose,
                              int width);

    // What a window gives.
    virtual void FormShow() = 0;
    virtual void BPrintClick() = 0;
    // Commits what is being typed (before closing).
    virtual void commitTyping() = 0;
    // The closing rules of a document left unsaved; the message to show (or empty).
    virtual QString closingMessage() = 0;
    // Marks the document cancelled or restored (the bill's mark by default).
    virtual void markCancelled(bool cancelled);
    // After moving to another document or erasing one.
    virtual void documentChanged() {}
    // A header field the frame leaves to the window, left or double-clicked while editing
    // (true if handled); then a field of the window's own.
    virtual bool headerFieldLeft(QObject *watched);
    // In a field's exit rule, for `box`, the box that closes the document's typing: left by the
    // keyboard, the keyboard goes on to Save when Save is enabled (FormWindow::leaveToButton).
    void leaveToSave(QWidget *box);
    // Entering the document's rate or the account currency's rate while editing: the rate of
    // the local currency is 1 and takes no typing, so Enter goes past it.
    void rateEntered(QWidget *rate);
    virtual bool headerFieldDoubleClicked(QObject *watched);
    virtual bool fieldLeft(QObject *) { return false; }
    virtual bool fieldDoubleClicked(QObject *) { return false; }
    // The account search's classification for the document's account (the one set by default).
    virtual int accountClassification() const;
    // After the account was left with an account in it: the account's data read (by default
    // the document posted first) and Save enabled.
    virtual void accountEntered();
    // Whether the account currency's rate stays open for typing while the document is in a
    // foreign currency, even when the account is in the local one.
    virtual bool accountRateFollowsDocument() const { return false; }
    // Where New puts the focus when the number may not be changed (the account by default).
    virtual QWidget *fieldAfterNumber() const;
    // Whether a document a caller named (Tags 2 to 5) that is not there is reported.
    virtual bool reportsMissingDocument() const { return false; }
    // The class (Bl_Class) of the documents of the type that the window walks and finds, so
    // that it never shows another window's bills; negative: every document of the type.
    virtual int documentClass() const { return -1; }
    // Steps of the window's own after New (the number given) and at the start of Edit.
    virtual void documentStarted() {}
    virtual void editStarted() {}

    // The handlers of New, Edit and Find; the header's exits of the account and the rates and
    // the account's double-click (headerFieldLeft and headerFieldDoubleClicked by default).
    virtual void BnewClick();
    virtual void BEditClick();
    virtual void BFindClick();
    void DbeAcNumExit();
    // Entering the totals: the account's currency `accountCurrency`, when foreign, needs the
    // document's account-currency rate (Bl_AcCurPr) first; without it "يجب أدخال سعر العملة**"
    // and the currency's name are shown, the keyboard goes to `rate` and the result is false.
    static bool accountRateGiven(int accountCurrency, QWidget *rate);
    // A rate's exit: a foreign currency needs a rate (message with `mark`, back to the field),
    // which is then kept for the day. False when refused.
    bool rateExit(Platform::DataEdit *edit, int currency, const char *rateField,
                  const QString &mark);
    // Save: what is typed committed, `save` run, the engine's "BSave" (also when another user's
    // change refused it). True when the window closed (a document made from a source, Tag 9).
    bool saveWith(const std::function<void()> &save);

    bool isEditing() const;
    // Esc in the lines `grid`, or in a cell being typed in it, while the document is edited:
    // what is typed is written into the line and checked as leaving its cell checks it, then
    // `step` leaves the lines; a value refused shows its message and keeps the keyboard in the
    // lines. True when `event` (seen by the event filter for `watched`) was that Esc, which is
    // then taken.
    bool linesEscaped(Platform::DataGrid *grid, QObject *watched, QEvent *event,
                      const std::function<void()> &step);
    // New: the common start (no accounts: a message, false), the type set.
    bool startNewDocument();
    // The previous document type of the type's counter (DataModule1.PrevDocType); `report`
    // names a type without one.
    void readPreviousType(bool report);
    // Showing the type: the document table filtered on it, its options and colours, the
    // caption, the currency and project names read afresh with `names`, the project fields by
    // the type's option, the document's accounts.
    void showDocumentType(std::initializer_list<Platform::Dataset *> names);
    // After the currency's exit: the day's rate of a foreign currency when none is typed; the
    // local currency's rate back to 1 when another was left in it.
    void fillCurrencyRate();
    // The button engine's "Show"; then, from a list or report (Tags 2 to `lastTag`), the
    // document DataModule1.OpenBillSerNo shown with the focus on Close.
    void showCallersDocument(int lastTag);
    // Cancel (Delete) and restore, after their confirmation; a document never saved is given
    // up instead (giveUpNewDocument), so that neither acts on a stored document shown after it.
    void BDelClick();
    void BCancelClick();
    // Erase (the bill's erase by default), after its confirmation; a document never saved is
    // given up instead (Core::EraseDocument).
    virtual void BEraseClick();
    // Cancel or restore of a document never saved (the one New started): it is given up
    // (Core::GiveUpNewDocument), nothing stored is touched, and the window shows the stored
    // documents again, browsing. True then; false, nothing done, for a stored document.
    bool giveUpNewDocument();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Core::TAcntKaed m_kaed;
    QStringList m_tables;
    bool m_leavingField = false;   // a field's exit rule runs (its focus moves are not exits)
    Qt::FocusReason m_leftBy = Qt::OtherFocusReason;   // how the field whose rule runs was left

private:
    void Dbedit1Exit();

    QList<QWidget *> m_projectFields;   // the project's caption, number and name
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace Documents
