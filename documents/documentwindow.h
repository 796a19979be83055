#pragma once

#include "documents/billsave.h"
#include "documents/documentframe.h"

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

// The frame the notes, expense bill and customs declaration windows share: on the document
// frame, the document's header laid out (number, date, time, currency and rate, account with its
// name, address, taxpayer number, account currency and rate, project), the buttons and what they
// do through the form button engine (new, edit, save, cancel, restore, erase, find, print, show
// entry, moving), the header's field rules (number, date, account, currency, rates), the
// showing (type filter, caption, Tag 2 to 4 locating DataModule1.OpenBillSerNo) and the
// closing. A window adds its own controls and gives its save, closing rules and print; the
// document is the current row of DataModule1.fbills, held until Save (core/documentedits.h).
class DocumentWindow : public DocumentFrame
{
    Q_OBJECT

public:
    ~DocumentWindow() override;

    // The save button's handler (F8, and the maintenance tools under Tag 5): the window's save,
    // then the button engine's "BSave". A refusal is thrown (the caller shows it).
    void BsaveClick();

    // Header controls beside the frame's, named as the windows' components.
    Platform::DataEdit *AccountRate = nullptr;       // Bl_AcCurPr (named per window)
    QGroupBox *GroupBox2 = nullptr;                   // the header box
    QPushButton *BShowKaed = nullptr;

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
    // After every button action of the engine.
    virtual void buttonsUpdated() {}

    // Puts the document row in edit (while the window edits).
    void editDocument();
    // Whether the rates of the document and of its account are there; shows the message with
    // `mark` and moves the focus to the rate otherwise.
    bool checkRates(const QString &mark);

    void FormShow() override;
    void commitTyping() override;
    QString closingMessage() override;
    bool headerFieldLeft(QObject *watched) override;
    bool headerFieldDoubleClicked(QObject *watched) override;
    void keyPressEvent(QKeyEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

private:
    void BnewClick();
    void BEditClick();
    void BPrintClick();
    void DbeAcNumExit();
    void rateExit(Platform::DataEdit *edit, bool account);
    void connectHandlers();

    QGridLayout *m_headerGrid = nullptr;
};

} // namespace Documents
