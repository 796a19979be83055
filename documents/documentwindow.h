#pragma once

#include "documents/billsave.h"
#include "documents/documentframe.h"

class QGridLayout;
class QVBoxLayout;

namespace Documents {

// The frame the notes, expense bill and customs declaration windows share: the document frame
// with its header laid out (number, date, time, currency and rate, account with its name,
// address, taxpayer number, account currency and rate, project) and its buttons, F3 showing the
// document's entry. A window adds its own controls and gives its save, closing rules and
// print; the document is the current row of DataModule1.fbills, held until Save
// (core/documentedits.h).
class DocumentWindow : public DocumentFrame
{
    Q_OBJECT

public:
    ~DocumentWindow() override;

    // The window's save, then the button engine's "BSave"; a refusal is thrown (the caller
    // shows it).
    void BsaveClick() override;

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
    int accountClassification() const override = 0;
    // Steps of the window's own after showing.
    virtual void documentShown() {}
    // After every button action of the engine.
    virtual void buttonsUpdated() {}

    // Puts the document row in edit (while the window edits).
    void editDocument();
    // Whether the rates of the document and of its account are there; shows the message with
    // `mark` and moves the focus to the rate otherwise.
    bool checkRates(const QString &mark);

    void FormShow() override;
    void BPrintClick() override;
    void commitTyping() override;
    QString closingMessage() override;
    void keyPressEvent(QKeyEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

private:
    QGridLayout *m_headerGrid = nullptr;
};

} // namespace Documents
