/*
 * Gives the document windows their common header, buttons, rate checks, keyboard handling and
 * show, save and print steps. Each shared step does its general part and calls a virtual method
 * for what differs, such as saveDocument, printDocument or documentShown. The windows work on the
 * current row of DataModule1->fbills, so the data module has to exist before one is built.
 */
#include "documentwindow.h"

#include "documents/expensebill.h"

#include "core/currencyrates.h"
#include "core/formbuttonengine.h"
#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace Documents {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

DocumentWindow::DocumentWindow(const char *name, const char *caption, const QStringList &tables,
                               QWidget *parent)
    : DocumentFrame(name, caption, tables, parent)
{
    // The lookup fields are added for every window built on this class, before finishCreation
    // completes the window.
    AddExpenseLookupFields(*DataModule1);
    finishCreation();
}

DocumentWindow::~DocumentWindow() = default;

// ---------------------------------------------------------------- controls

void DocumentWindow::buildHeader(QVBoxLayout *layout, const char *numberCaption,
                                 const char *accountRateName, const char *currencyName)
{
    m_headerGrid = DocumentFrame::buildHeader(
        layout, {numberCaption, accountRateName, currencyName, "DBLookupComboBox3", 2});
    DBLCurrency->setMaximumWidth(50);
    // This box is found by its component name, and a header without it is simply left as it is.
    if (QWidget *project = GroupBox2->findChild<QWidget *>(s("DBEdit14")))
        project->setMaximumWidth(60);
    m_headerGrid->setColumnStretch(3, 1);
}

void DocumentWindow::buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &extra)
{
    buildDocumentButtons(layout, extra, 1100);
}

void DocumentWindow::editDocument()
{
    Platform::Dataset &document = DataModule1->fbills;
    if (!document.isEditing())
        document.edit();
}

// A rate is required only for a currency code above 1: with Bl_cur 2 and Bl_CurPrice 0 the message
// appears and the result is false, while Bl_cur 1 passes with no rate. The document's rate is
// checked first, so one call reports at most one missing rate.
bool DocumentWindow::checkRates(const QString &mark)
{
    Platform::Dataset &document = DataModule1->fbills;
    const int currency = document.field(s("Bl_cur")).asInt();
    if (currency > 1 && document.field(s("Bl_CurPrice")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب ادخال سعر عملة الفاتورة") + QLatin1Char('\n')
                                         + Core::CurrencyName(currency) + mark);
        DbeCurPrice->setFocus();
        return false;
    }
    // The account may be kept in another currency than the document, so its rate is checked
    // separately, in the column that Core::accountCurrencyColumn names.
    const int accountCurrency = document.field(Core::accountCurrencyColumn()).asInt();
    if (accountCurrency > 1 && document.field(s("Bl_AcCurPr")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب ادخال سعر عملة الحساب") + QLatin1Char('\n')
                                         + Core::CurrencyName(accountCurrency) + mark);
        AccountRate->setFocus();
        return false;
    }
    return true;
}

// Plain F3 is consumed even while the entry button is disabled; F3 with a modifier and other keys
// go on to FormWindow.
void DocumentWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        if (BShowKaed->isEnabled())
            BShowKaed->click();
        return;
    }
    Platform::FormWindow::keyPressEvent(event);
}

void DocumentWindow::formButtonsUpdated(const QString &)
{
    buttonsUpdated();
}

// ---------------------------------------------------------------- showing and closing

void DocumentWindow::FormShow()
{
    // The document type is set up first, with the currency and project tables, then the window's
    // own steps run, and the caller's document is shown last.
    TDataModule1 &dm = *DataModule1;
    showDocumentType({&dm.TCurType, &dm.Projects});
    documentShown();
    showCallersDocument(5);
}

void DocumentWindow::commitTyping()
{
    commitEdits();
}

// Only the message is passed on; the outcome (saved, kept, discarded or refused) is not reported
// to the caller.
QString DocumentWindow::closingMessage()
{
    return closeDocument(m_kaed).message;
}

// ---------------------------------------------------------------- buttons

void DocumentWindow::BsaveClick()
{
    // A true result from saveWith ends the click here, so the focus moves on to BNew only after a
    // false one.
    if (saveWith([this] { saveDocument(m_kaed); }))
        return;
    if (tag() != 5 && BNew->isEnabled())
        BNew->setFocus();
}

void DocumentWindow::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (dm.fbills.isEmpty())
        return;
    // PrintDirect is shared through the data module, so it is set just before printing and cleared
    // before the button engine is told of the print.
    dm.PrintDirect = isDirectPrint();
    printDocument();
    dm.PrintDirect = false;
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

} // namespace Documents
