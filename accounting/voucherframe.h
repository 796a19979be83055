#pragma once

#include "lineexit.h"
#include "windowinstance.h"

#include "core/formengineclient.h"
#include "core/formhelpers.h"

#include "platform/widgets/formwindow.h"

#include <QStringList>

#include <functional>
#include <optional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
class Dataset;
class Report;
struct ColumnExit;
} // namespace Platform

namespace Accounting {

// What the voucher-family windows of accounting share (vouchers, instalments, cheque deposits,
// multiple entries, manual entries): the window's name, caption and tables, the one window of
// its class kept in its global pointer, the document's number and date, the button row (new,
// edit, save, cancel, restore, erase, moving, print, close) wired to the window's handlers
// through the form button engine, the texts of the confirmations, the start of a new document
// and of an edit under the type's rights and options, printing, showing once and closing (the
// window's closing rules, then its tables closed and the module back to browsing). The document
// is the current row of the dataset the window names (DataModule1.fbills for the vouchers).
// A window builds its own controls, gives its handlers and keeps only what is its own.
//
//     class TKistSandF : public Accounting::VoucherFrame
//     {
//         void FormShow() override;          // after the first show
//         void closeDocument() override;     // the closing rules, before the tables close
//     };
class VoucherFrame : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    ~VoucherFrame() override;

    // The button row, named as the windows' components (a window without one leaves it null).
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *BErase = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;

    // The document's number and date in the header.
    Platform::DataEdit *DBEdit1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;

    // The balance box of the entry windows' line account (buildBalanceBox): its currency, its
    // balance in local currency and in the account's currency.
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;

protected:
    // `name` is the window's name the button engine knows, `caption` its first title, `tables`
    // what showing opens and closing closes, `document` the dataset whose row is the document.
    VoucherFrame(const char *name, const char *caption, const QStringList &tables,
                 Platform::Dataset &document, QWidget *parent);

    // Keeps the window in `instance` from its first show until it closes or is deleted.
    template <class Window>
    void keepInstance(Window *&instance)
    {
        m_instance.keep(instance, static_cast<Window *>(this));
    }

    // Connects the window's buttons (after its controls are built) and sets the form up.
    void finishCreation();

    Platform::Dataset &documentDataset() const { return m_document; }
    bool isEditing() const;

    // ------------------------------------------------------------ controls

    // DBEdit1 on `numberField` (its number input, at most `maxLength` characters when given)
    // and wwDBDateTimePicker1 on `dateField`, on `parent`; the window lays them out.
    void buildNumberAndDate(QWidget *parent, const char *numberField, const char *dateField,
                            Core::NumberInput input, std::optional<int> maxLength = 10);
    // A cell of a header row: a caption (a label made on the grid's widget) or a control
    // spanning `span` columns.
    struct HeaderCell
    {
        HeaderCell(const char *caption) : caption(caption) {}
        HeaderCell(QWidget *widget, int span = 1) : widget(widget), span(span) {}

        const char *caption = nullptr;
        QWidget *widget = nullptr;
        int span = 1;
    };
    // Lays `cells` out on `row` of `grid`, one after the other from the first column; a box
    // keeps the width of a twelve-digit number.
    static void layOutRow(QGridLayout *grid, int row, std::initializer_list<HeaderCell> cells);
    // The red mark of an original or a copy.
    static QLabel *copyOriginalLabel(QWidget *parent);
    // The hidden box "رصيد الحساب" named `name`, on one line, with Label11 to Label13.
    QGroupBox *buildBalanceBox(const char *name);
    // Shows in the balance box the balance of the account in `field` of the current line of
    // `lines`; hides it when the line has no account.
    void showLineAccountBalance(Platform::Dataset &lines, const char *field);

    // A caption and hint of a button of the row ({} for none).
    struct ButtonText
    {
        const char *caption;
        const char *hint;
    };
    // The row's buttons with the captions every voucher window gives them: New F6, Save F8,
    // the four moves, Close Esc, and Edit F7 and Print F10 when asked; BDel (always) and
    // BCancel and BErase (when given a caption) with the window's own texts. `beforeClose`
    // makes the window's buttons that come before Close in the focus order.
    void addButtons(bool edit, bool print, ButtonText del, ButtonText restore = {},
                    ButtonText erase = {}, const std::function<void()> &beforeClose = {});
    // Lays the row out under `layout`: the frame's buttons in their order, `extra` after Print,
    // then Close; in lines of at most `lineWidth` pixels when given (else the windows' usual).
    void layoutButtons(QVBoxLayout *layout, const QList<QPushButton *> &extra,
                       std::optional<int> lineWidth = {});

    // Runs `handler` of the window when `button` is clicked, its errors shown.
    template <class Window>
    void onClick(QPushButton *button, void (Window::*handler)())
    {
        Window *window = static_cast<Window *>(this);
        connect(button, &QPushButton::clicked, this, [window, handler] {
            runReporting([window, handler] { (window->*handler)(); });
        });
    }
    // Runs the button engine's `action` on the document when `button` is clicked.
    void onClickAction(QPushButton *button, const char *action);

    // ------------------------------------------------------------ the buttons' handlers

    // What the frame connects; nothing by default. BDel, BCancel and BErase cancel, restore and
    // erase after their confirmation through the hooks below.
    virtual void BNewClick() {}
    virtual void BEditClick() {}
    virtual void BsaveClick() {}
    virtual void BDelClick();
    virtual void BCancelClick();
    virtual void BEraseClick();
    virtual void BPrintClick() {}
    // After a move to another document.
    virtual void documentMoved() {}
    // Marks the document cancelled or restored; erases it.
    virtual void markCancelled(bool cancelled) { static_cast<void>(cancelled); }
    virtual void eraseDocument() {}
    // After Restore gave up what was being typed.
    virtual void typingAbandoned() {}

    // The confirmations, with the program's texts; true when the user agrees.
    static bool confirmCancel();
    static bool confirmRestore();
    static bool confirmErase(const char *title = "تأكيد الحذف");
    // Erase after its confirmation: eraseDocument() and the engine's "BDel"; false when the
    // user did not agree.
    bool eraseConfirmed();

    // New: false (with the message) when the company has no accounts.
    static bool accountsExist();
    // The document type taken with its options (rights, counters, colours).
    static void takeType(int type);
    // The common start of New: accounts, type and the engine's "BNew"; false when refused.
    bool startNewDocument(int type);
    // The common start of Edit: type and the engine's edit mode.
    void startEdit(int type);

    // ------------------------------------------------------------ showing

    // The window's tables opened, with `extra` opened too (and closed by their owners).
    void openTables(const QStringList &extra = {});
    // The type's colours on the window, when the type has them.
    void applyFormColors();
    // The caption `prefix` + the type's name + " [ " + the group's name + " ]".
    void setTypeCaption(const char *prefix);
    // The document the window was opened on, when `found` by locating it, is shown; `missing`
    // is said otherwise.
    void showFound(bool found, const QString &missing);

    // ------------------------------------------------------------ fields

    // The number's exit: refused numbers keep the focus, an accepted one is posted.
    void numberLeft();
    // The date's exit (a date outside the period is refused).
    void dateLeft();
    // F2: the statement of the document's account (Bl_acno), without opening documents from
    // it; true when `event` was that key.
    bool ledgerKey(QEvent *event);
    // The account search into the document's `field`, under `classification` when given.
    static void pickAccountInto(const char *field, std::optional<int> classification = {});
    // Leaving the box `edit` of the document's account (Bl_acno): the account search (under
    // `classification` when given) when it is empty; false, the focus back in the box, when
    // there is still none (or the box refused what was typed).
    static bool accountTaken(Platform::DataEdit *edit, std::optional<int> classification);
    // Before the lines are typed: false, with the focus on `account`, while the document has no
    // account (and the box is enabled), or with the message and the focus on `rate` while a
    // document in another currency has no rate.
    static bool headerReadyForLines(Platform::DataEdit *account, Platform::DataEdit *rate);
    // The document's rate box: a rate is typed only for a foreign currency. Entered while the
    // currency may be chosen, it is read-only for the local one (and Enter passes it by); left,
    // a rate typed for a foreign currency is kept as that day's rate.
    static void documentRateEntered(Platform::DataEdit *rate, bool currencyMayChange);
    static void documentRateLeft(Platform::DataEdit *rate);

    // ------------------------------------------------------------ line grids

    // `rule` decides on leaving a column of `grid` (its errors shown, the column then left).
    static void setColumnRule(Platform::DataGrid *grid,
                              std::function<Platform::ColumnExit(const QString &)> rule);
    static void setLineRule(Platform::DataGrid *grid,
                            std::function<LineExit(const QString &)> rule);
    // While editing, a double click on `field`'s column of `grid` picks an account (under
    // `classification` when given) into that field of the current line of `lines`.
    void pickAccountOnDoubleClick(Platform::DataGrid *grid, Platform::Dataset &lines,
                                  const char *field, std::optional<int> classification = {});
    // Moving down past the last row of `grid` (Enter past its last cell, or Down on it) adds a
    // line to `lines` with the cursor on `field`; `added` runs after. Down first writes and
    // checks the cell being typed as leaving it does; a new line nobody typed into takes no
    // second one.
    void appendPastLastRow(Platform::DataGrid *grid, Platform::Dataset &lines, const char *field,
                           const std::function<void()> &added = {});
    // Esc in the lines `grid`, or in a cell being typed in it, while the document is edited:
    // the typed cell written and checked as leaving it, then `step` leaves the lines (see
    // Core::LinesEscaped). True when `event` (seen by the event filter for `watched`) was that
    // Esc, which is then taken.
    bool linesEscaped(Platform::DataGrid *grid, QObject *watched, QEvent *event,
                      const std::function<void()> &step);
    // Leaving `box`, the box that closes the document's typing (its notes, an entry's text),
    // while editing: by the keyboard the keyboard goes on to Save (FormWindow::leaveToButton).
    void leaveToSave(QWidget *box, Qt::FocusReason reason);

    // ------------------------------------------------------------ cheque lines

    // Deletes the current line of DataModule1.Checks while editing (a new one is dropped);
    // false when there was none.
    bool deleteChequeLine();
    // Esc leaving the cheque lines (after linesEscaped wrote the typed cell): the current line
    // is stored; an empty line is dropped by its rule.
    static void storeChequeLine();
    // The cheque lines' common column rules (a whole positive number; the due date filled);
    // a refusal, or nothing when the line may go on.
    std::optional<Platform::ColumnExit> chequeColumnLeft(const QString &fieldName);

    // ------------------------------------------------------------ printing

    // Whether there is a preview window and a document to print (while browsing only unless
    // `whileEditing`).
    bool mayPrint(bool whileEditing) const;
    // Previews or prints `report` (directly when `direct`).
    static void printReport(Platform::Report &report, bool direct);
    // Print: `report` directly on F10 or DataModule1.PrintDirect, which is cleared, then the
    // engine's "BPrint".
    void printDocument(Platform::Report &report);

    // ------------------------------------------------------------ showing and closing

    // After the first show: the window's own showing.
    virtual void FormShow() = 0;
    // Closing: the window's rules for the document on screen, before the tables close (a
    // refusal thrown keeps the window open).
    virtual void closeDocument() = 0;
    // After the tables are closed, before the module returns to browsing.
    virtual void tablesClosed() {}
    // Once the window is closing.
    virtual void closed() {}

    static void runReporting(const std::function<void()> &action);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectButtons();

    QStringList m_tables;
    Platform::Dataset &m_document;
    QGroupBox *m_balanceBox = nullptr;
    WindowInstance m_instance;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace Accounting
