#pragma once

#include "documents/billsave.h"

#include "core/formengineclient.h"
#include "core/tacntkaed.h"
#include "platform/widgets/formwindow.h"

#include <QStringList>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataLabel;
class DataLookupComboBox;
} // namespace Platform

namespace Documents {

// The frame the notes, expense bill and customs declaration windows share with the bill window:
// the document's header (number, date, time, currency and rate, account with its name,
// address, taxpayer number, account currency and rate, project), the buttons and what they do
// through the form button engine (new, edit, save, cancel, restore, erase, find, print, show
// entry, moving), the header's field rules (number, date, account, currency, rates), the
// showing (type filter, caption, Tag 2 to 4 locating DataModule1.OpenBillSerNo) and the
// closing. A window adds its own controls and gives its save, closing rules and print; the
// document is the current row of DataModule1.fbills, held until Save (core/documentedits.h).
class DocumentWindow : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    ~DocumentWindow() override;

    // The save button's handler (F8, and the maintenance tools under Tag 5): the window's save,
    // then the button engine's "BSave". A refusal is thrown (the caller shows it).
    void BsaveClick();

    // Header controls, named as the windows' components.
    Platform::DataEdit *Dbedit1 = nullptr;           // number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DBLCurrency = nullptr;       // currency code
    Platform::DataEdit *DbeCurPrice = nullptr;       // its rate
    Platform::DataEdit *DbeAcNum = nullptr;          // account
    Platform::DataEdit *DbeName = nullptr;
    Platform::DataEdit *AccountRate = nullptr;       // Bl_AcCurPr (named per window)
    QLabel *LCopyOriginal = nullptr;
    QGroupBox *GroupBox2 = nullptr;                   // the header box
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *BErase = nullptr;
    QPushButton *BFind = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BShowKaed = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BClose = nullptr;

protected:
    // `name` is the window's name the button engine knows, `tables` what showing opens.
    DocumentWindow(const char *name, const char *caption, const QStringList &tables,
                   QWidget *parent);

    // Builds the header box into `layout`: `numberCaption` beside the number, the account
    // rate's component name `accountRateName`, the account currency label's `currencyName`.
    void buildHeader(QVBoxLayout *layout, const char *numberCaption, const char *accountRateName,
                     const char *currencyName);
    // Builds the buttons (with `extra` before the close button) under `layout`.
    void buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &extra = {});
    // The grid of the header box, for a window's extra fields (rows from 4).
    QGridLayout *headerGrid() const { return m_headerGrid; }

    Platform::DataEdit *boundEdit(QWidget *parent, const char *name, const char *field,
                                  bool readOnly = false);
    Platform::DataLabel *boundLabel(QWidget *parent, const char *field);

    // What a window gives.
    virtual void saveDocument(Core::TAcntKaed &kaed) = 0;
    virtual BillCloseResult closeDocument(Core::TAcntKaed &kaed) = 0;
    virtual void printDocument() = 0;
    // The account search's classification for the document's account.
    virtual int accountClassification() const = 0;
    // Steps of the window's own after showing, New and Edit.
    virtual void documentShown() {}
    virtual void documentStarted() {}
    virtual void editStarted() {}
    // A field of the window's own was left while editing (true when it was one of them).
    virtual bool fieldLeft(QObject *) { return false; }
    // A double-click on a field of the window's own while editing (true when handled).
    virtual bool fieldDoubleClicked(QObject *) { return false; }
    // After every button action of the engine.
    virtual void buttonsUpdated() {}

    bool isEditing() const;
    // Puts the document row in edit (while the window edits).
    void editDocument();
    // Whether the rates of the document and of its account are there; shows the message with
    // `mark` and moves the focus to the rate otherwise.
    bool checkRates(const QString &mark);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

    Core::TAcntKaed m_kaed;
    bool m_leavingField = false;   // a field's exit rule runs (its focus moves are not exits)

private:
    void FormShow();
    void BnewClick();
    void BEditClick();
    void BDelClick();
    void BCancelClick();
    void BEraseClick();
    void BPrintClick();
    void Dbedit1Exit();
    void DbeAcNumExit();
    void DBLCurrencyExit();
    void rateExit(Platform::DataEdit *edit, bool account);
    void connectHandlers();

    QStringList m_tables;
    QGridLayout *m_headerGrid = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace Documents
