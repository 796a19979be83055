#include "documentwindow.h"

#include "documents/billshowing.h"
#include "documents/expensebill.h"
#include "documents/tbilist.h"

#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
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
    AddExpenseLookupFields(*DataModule1);
    finishCreation();
}

DocumentWindow::~DocumentWindow() = default;

// ---------------------------------------------------------------- controls

void DocumentWindow::buildHeader(QVBoxLayout *layout, const char *numberCaption,
                                 const char *accountRateName, const char *currencyName)
{
    TDataModule1 &dm = *DataModule1;
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(s("GroupBox2"));
    QGridLayout *grid = buildHeaderFields(GroupBox2);
    m_headerGrid = grid;
    auto label = [this](const char *text) { return new QLabel(s(text), GroupBox2); };
    auto *time = boundEdit(GroupBox2, "wwDBDateTimePicker2", "Bl_Time", true);
    DBLCurrency->setMaximumWidth(50);
    auto *currency = boundLabel(GroupBox2, "BlCurDesc");
    currency->setMinimumWidth(90);
    DbeAcNum->setToolTip(s("انقر مرتين للبحث"));
    auto *address = boundEdit(GroupBox2, "DbeAdrs", "Bl_adrs");
    auto *taxNumber = boundEdit(GroupBox2, "DbeTaxno", "Bl_taxno");
    auto *accountCurrency = boundLabel(GroupBox2, "BlAcCurDesc");
    accountCurrency->setObjectName(QString::fromLatin1(currencyName));
    accountCurrency->setMinimumWidth(90);
    AccountRate = boundEdit(GroupBox2, accountRateName, "Bl_AcCurPr");
    Core::setNumberInput(AccountRate, Core::NumberInput::Decimal);

    grid->addWidget(label(numberCaption), 0, 0);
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
    project->setMaximumWidth(60);
    auto *projectName = new Platform::DataLookupComboBox(GroupBox2);
    projectName->setObjectName(s("DBLookupComboBox3"));
    projectName->setLookup(&dm.Projects, s("Num"), s("Name"));
    projectName->setDataField(&dm.fbills, s("Bl_Project"));
    grid->addWidget(projectLabel, 2, 6);
    grid->addWidget(project, 2, 7);
    grid->addWidget(projectName, 2, 8, 1, 3);
    grid->addWidget(LCopyOriginal, 0, 11, 3, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(GroupBox2);
}

void DocumentWindow::buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &extra)
{
    BShowKaed = addButton("BShowKaed", "F3", "عرض القيود");
    DocumentFrame::buildButtons(layout, {BShowKaed}, extra, 1100);
    connectHandlers();
}

void DocumentWindow::connectHandlers()
{
    auto run = [this](void (DocumentWindow::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BNew, &QPushButton::clicked, this, run(&DocumentWindow::BnewClick));
    connect(BEdit, &QPushButton::clicked, this, run(&DocumentWindow::BEditClick));
    connect(Bsave, &QPushButton::clicked, this, run(&DocumentWindow::BsaveClick));
    connect(BErase, &QPushButton::clicked, this, run(&DocumentWindow::BEraseClick));
    connect(BPrint, &QPushButton::clicked, this, run(&DocumentWindow::BPrintClick));
    connect(BFind, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { findDocuments(this); });
    });
    connect(BShowKaed, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            Core::FormButtonAction(DataModule1->fbills, *this, s("BShowKaed"));
        });
    });
}

void DocumentWindow::editDocument()
{
    Platform::Dataset &document = DataModule1->fbills;
    if (!document.isEditing())
        document.edit();
}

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
    const int accountCurrency = document.field(Core::accountCurrencyColumn()).asInt();
    if (accountCurrency > 1 && document.field(s("Bl_AcCurPr")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب ادخال سعر عملة الحساب") + QLatin1Char('\n')
                                         + Core::CurrencyName(accountCurrency) + mark);
        AccountRate->setFocus();
        return false;
    }
    return true;
}

bool DocumentWindow::headerFieldLeft(QObject *watched)
{
    if (watched == DbeAcNum)
        DbeAcNumExit();
    else if (watched == DbeCurPrice)
        rateExit(DbeCurPrice, false);
    else if (watched == AccountRate)
        rateExit(AccountRate, true);
    else
        return false;
    return true;
}

bool DocumentWindow::headerFieldDoubleClicked(QObject *watched)
{
    if (watched != DbeAcNum)
        return false;
    DataModule1->AcSearchClassif = accountClassification();
    Core::PickAccountIntoBill(s("Bl_acno"));
    return true;
}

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
    TDataModule1 &dm = *DataModule1;
    dm.fbills.setFilter(s("bl_type=") + QString::number(dm.DocType));
    std::optional<TDataModule1::FormColors> colors;
    if (dm.RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    if (!name.isValid())
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(dm.DocType));
    setWindowTitle(s("تسجيل : ") + name.toString() + s(" [ ") + dm.CurGroupName + s(" ]"));
    for (Platform::Dataset *names : {&dm.TCurType, &dm.Projects})
        names->isActive() ? names->requery() : names->open();
    for (const char *project : {"LProject", "DBEdit14", "DBLookupComboBox3"})
        if (QWidget *widget = GroupBox2->findChild<QWidget *>(s(project)))
            widget->setVisible(dm.ShowProject);
    LoadBillAccounts();
    documentShown();
    showCallersDocument(5);
}

void DocumentWindow::commitTyping()
{
    commitEdits();
}

QString DocumentWindow::closingMessage()
{
    return closeDocument(m_kaed).message;
}

// ---------------------------------------------------------------- buttons

void DocumentWindow::BnewClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!startNewDocument())
        return;
    readPreviousType(false);
    Core::SetNewDocNumber(dm.DocType);
    Dbedit1->setReadOnly(!dm.CanRenumber);
    documentStarted();
    if (dm.CanRenumber)
        Dbedit1->setFocus();
    else
        DbeAcNum->setFocus();
}

void DocumentWindow::BEditClick()
{
    TDataModule1 &dm = *DataModule1;
    editStarted();
    Core::SetFormEditMode(*this, false, s("BEdit"));
    dm.RefreshCountersOptions();
    readPreviousType(false);
    Dbedit1->setReadOnly(false);
    DbeAcNum->setFocus();
}

void DocumentWindow::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    commitEdits();
    try {
        saveDocument(m_kaed);
    } catch (const Platform::StaleRowError &) {
        // The document is shown again as the other user saved it.
        Core::FormButtonAction(dm.fbills, *this, s("BSave"));
        throw;
    }
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
    if (tag() != 5 && BNew->isEnabled())
        BNew->setFocus();
}

void DocumentWindow::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (dm.fbills.isEmpty())
        return;
    dm.PrintDirect = isDirectPrint();
    printDocument();
    dm.PrintDirect = false;
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

// ---------------------------------------------------------------- header fields

void DocumentWindow::DbeAcNumExit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DbeAcNum->commit())
        return;
    Platform::Dataset &document = dm.fbills;
    if (document.field(s("Bl_acno")).asFloat() == 0) {
        dm.AcSearchClassif = accountClassification();
        Core::PickAccountIntoBill(s("Bl_acno"));
        if (!dm.SearchPicked && document.field(s("Bl_acno")).asFloat() == 0) {
            DbeAcNum->setFocus();
            return;
        }
    }
    if (document.isEditing())
        document.post();
    LoadBillAccounts();
    Bsave->setEnabled(true);
}

void DocumentWindow::rateExit(Platform::DataEdit *edit, bool account)
{
    if (!edit->commit())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    const int currency = account ? document.field(Core::accountCurrencyColumn()).asInt()
                                 : document.field(s("Bl_cur")).asInt();
    if (currency <= 1)
        return;
    const double rate =
        document.field(account ? s("Bl_AcCurPr") : s("Bl_CurPrice")).asFloat();
    if (rate <= 0) {
        Platform::messages().showMessage(s("يجب أدخال سعر العملة") + QLatin1Char('\n')
                                         + Core::CurrencyName(currency));
        edit->setFocus();
    }
}

} // namespace Documents
