#pragma once

#include "core/formengineclient.h"
#include "core/tacntkaed.h"
#include "platform/widgets/formwindow.h"

#include <QStringList>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataLabel;
} // namespace Platform

namespace Documents {

// What every document window of DataModule1.fbills has: the header's number, date, currency
// and rate, account and name; the buttons (new, edit, save, cancel, restore, erase, find,
// print, moving, close); the number's, date's and currency's exits, cancel, restore and erase
// after their confirmation, moving through the button engine, the start of a new document, and
// showing and closing (the type's filter and tables, the closing rules of an unsaved document).
// The document is held until Save (core/documentedits.h). Documents::LinesWindow (documents with
// lines) and Documents::DocumentWindow (notes, expense bills, declarations) build on it.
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

protected:
    // `name` is the window's name the button engine knows, `tables` what showing opens and
    // closing closes.
    DocumentFrame(const char *name, const char *caption, const QStringList &tables,
                  QWidget *parent);

    // The form's setup and the window's tables opened (after its controls are built).
    void finishCreation();

    // An edit box or label on a field of the document.
    static Platform::DataEdit *boundEdit(QWidget *parent, const char *name, const char *field,
                                         bool readOnly = false);
    static Platform::DataLabel *boundLabel(QWidget *parent, const char *field);

    // The header's number, date, currency, rate, account and name on `header`, with their
    // number inputs, and the header's grid; the window lays them out on the grid.
    QGridLayout *buildHeaderFields(QWidget *header);
    // The standard buttons under `layout`, `beforeMoves` after Print and `beforeClose` before
    // Close, in lines of `width` pixels; cancel, restore, moving and close are connected.
    void buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeMoves,
                      const QList<QPushButton *> &beforeClose, int width);

    // What a window gives.
    virtual void FormShow() = 0;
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
    virtual bool headerFieldLeft(QObject *) { return false; }
    virtual bool headerFieldDoubleClicked(QObject *) { return false; }
    virtual bool fieldLeft(QObject *) { return false; }
    virtual bool fieldDoubleClicked(QObject *) { return false; }

    bool isEditing() const;
    // New: the common start (no accounts: a message, false), the type set.
    bool startNewDocument();
    // The previous document type of the type's counter (DataModule1.PrevDocType); `report`
    // names a type without one.
    void readPreviousType(bool report);
    // After the currency's exit: the day's rate of a foreign currency when none is typed; the
    // local currency's rate back to 1 when another was left in it.
    void fillCurrencyRate();
    // The button engine's "Show"; then, from a list or report (Tags 2 to `lastTag`), the
    // document DataModule1.OpenBillSerNo shown with the focus on Close.
    void showCallersDocument(int lastTag);
    void BDelClick();
    void BCancelClick();
    // Erase (the bill's erase by default), after its confirmation.
    virtual void BEraseClick();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Core::TAcntKaed m_kaed;
    QStringList m_tables;
    bool m_leavingField = false;   // a field's exit rule runs (its focus moves are not exits)

private:
    void Dbedit1Exit();

    bool m_shown = false;
    bool m_closing = false;
};

} // namespace Documents
