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
    : Platform::FormWindow(parent)
    , m_tables(tables)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s(caption));
    AddBillLookupFields(*DataModule1);
    AddExpenseLookupFields(*DataModule1);
    Core::MyOnFormCreate(this);
    Core::OpenTablesByName(*DataModule1, m_tables);
}

DocumentWindow::~DocumentWindow() = default;

Platform::DataEdit *DocumentWindow::boundEdit(QWidget *parent, const char *name,
                                              const char *field, bool readOnly)
{
    auto *edit = new Platform::DataEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataField(&DataModule1->fbills, s(field));
    if (readOnly)
        edit->setReadOnly(true);
    return edit;
}

Platform::DataLabel *DocumentWindow::boundLabel(QWidget *parent, const char *field)
{
    auto *label = new Platform::DataLabel(parent);
    label->setDataField(&DataModule1->fbills, s(field));
    return label;
}

// ---------------------------------------------------------------- controls

void DocumentWindow::buildHeader(QVBoxLayout *layout, const char *numberCaption,
                                 const char *accountRateName, const char *currencyName)
{
    TDataModule1 &dm = *DataModule1;
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(s("GroupBox2"));
    auto *grid = new QGridLayout(GroupBox2);
    m_headerGrid = grid;
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    auto label = [this](const char *text) { return new QLabel(s(text), GroupBox2); };
    Dbedit1 = boundEdit(GroupBox2, "Dbedit1", "Bl_num");
    Dbedit1->setMaxLength(10);
    Core::setNumberInput(Dbedit1, Core::NumberInput::Decimal);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(GroupBox2);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&dm.fbills, s("Bl_date"));
    auto *time = boundEdit(GroupBox2, "wwDBDateTimePicker2", "Bl_Time", true);
    DBLCurrency = boundEdit(GroupBox2, "DBLCurrency", "Bl_cur");
    Core::setNumberInput(DBLCurrency, Core::NumberInput::Whole);
    DBLCurrency->setMaximumWidth(50);
    auto *currency = boundLabel(GroupBox2, "BlCurDesc");
    currency->setMinimumWidth(90);
    DbeCurPrice = boundEdit(GroupBox2, "DbeCurPrice", "Bl_CurPrice");
    Core::setNumberInput(DbeCurPrice, Core::NumberInput::Decimal);
    DbeAcNum = boundEdit(GroupBox2, "DbeAcNum", "Bl_acno");
    DbeAcNum->setMaxLength(10);
    Core::setNumberInput(DbeAcNum, Core::NumberInput::Whole);
    DbeAcNum->setToolTip(s("انقر مرتين للبحث"));
    DbeName = boundEdit(GroupBox2, "DbeName", "Bl_name");
    auto *address = boundEdit(GroupBox2, "DbeAdrs", "Bl_adrs");
    auto *taxNumber = boundEdit(GroupBox2, "DbeTaxno", "Bl_taxno");
    auto *accountCurrency = boundLabel(GroupBox2, "BlAcCurDesc");
    accountCurrency->setObjectName(QString::fromLatin1(currencyName));
    accountCurrency->setMinimumWidth(90);
    AccountRate = boundEdit(GroupBox2, accountRateName, "Bl_AcCurPr");
    Core::setNumberInput(AccountRate, Core::NumberInput::Decimal);
    LCopyOriginal = new QLabel(GroupBox2);
    LCopyOriginal->setObjectName(s("LCopyOriginal"));
    LCopyOriginal->setStyleSheet(s("color: red; font-weight: bold;"));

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
    BNew = addButton("BNew", "F6", "جديد");
    BEdit = addButton("BEdit", "F7", "تعديل ");
    Bsave = addButton("Bsave", "F8", "حفظ ");
    BDel = addButton("BDel", "إلغاء", "إلغاء");
    BCancel = addButton("BCancel", "إستعادة", "إستعادة سجل ملغي");
    BErase = addButton("BErase", "Del", "حذف نهائي");
    BFind = addButton("BFind", "F9", "بحث ");
    BPrint = addButton("BPrint", "F10", "طباعة ");
    BShowKaed = addButton("BShowKaed", "F3", "عرض القيود");
    bfirst = addButton("bfirst", "الاول ");
    BPrior = addButton("BPrior", "السابق");
    BNext = addButton("BNext", "التالي");
    BLast = addButton("BLast", "الأخير ");
    BClose = addButton("BClose", "Esc", "خروج ");
    QList<QPushButton *> buttons{BNew,      BEdit,  Bsave, BDel,   BCancel, BErase, BFind,
                                 BPrint,    BShowKaed, bfirst, BPrior, BNext, BLast};
    buttons.append(extra);
    buttons.append(BClose);
    layout->addLayout(buttonLines(buttons, 1100));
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
    connect(BDel, &QPushButton::clicked, this, run(&DocumentWindow::BDelClick));
    connect(BCancel, &QPushButton::clicked, this, run(&DocumentWindow::BCancelClick));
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
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    const struct { QPushButton *button; const char *action; } moves[] = {
        {bfirst, "BFirst"}, {BPrior, "BPrior"}, {BNext, "BNext"}, {BLast, "BLast"}};
    for (const auto &move : moves) {
        const char *action = move.action;
        connect(move.button, &QPushButton::clicked, this, [this, action] {
            Platform::runReportingErrors([this, action] {
                Core::FormButtonAction(DataModule1->fbills, *this, QString::fromLatin1(action));
            });
        });
    }
}

bool DocumentWindow::isEditing() const
{
    return DataModule1 && !DataModule1->BrowseMode;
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

bool DocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool leaving = type == QEvent::FocusOut && !m_leavingField && isEditing()
        && !isFocusGoingToAbandon();
    // The focus a rule moves (back to its field, to the next one) runs no other field's rule.
    const QScopedValueRollback<bool> guard(m_leavingField, m_leavingField || leaving);
    if (leaving && watched == Dbedit1) {
        Platform::runReportingErrors([this] { Dbedit1Exit(); });
    } else if (leaving && watched == DbeAcNum) {
        Platform::runReportingErrors([this] { DbeAcNumExit(); });
    } else if (leaving && watched == DBLCurrency) {
        Platform::runReportingErrors([this] { DBLCurrencyExit(); });
    } else if (leaving && watched == DbeCurPrice) {
        Platform::runReportingErrors([this] { rateExit(DbeCurPrice, false); });
    } else if (leaving && watched == AccountRate) {
        Platform::runReportingErrors([this] { rateExit(AccountRate, true); });
    } else if (leaving && watched == wwDBDateTimePicker1) {
        Platform::runReportingErrors(
            [this] { Core::CheckDocDate(wwDBDateTimePicker1->dateValue()); });
    } else if (leaving) {
        bool handled = false;
        Platform::runReportingErrors([&] { handled = fieldLeft(watched); });
    } else if (type == QEvent::MouseButtonDblClick && isEditing() && watched == DbeAcNum) {
        Platform::runReportingErrors([this] {
            DataModule1->AcSearchClassif = accountClassification();
            Core::PickAccountIntoBill(s("Bl_acno"));
        });
        return true;
    } else if (type == QEvent::MouseButtonDblClick && isEditing()) {
        bool handled = false;
        Platform::runReportingErrors([&] { handled = fieldDoubleClicked(watched); });
        if (handled)
            return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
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

void DocumentWindow::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] { FormShow(); });
}

void DocumentWindow::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.Counters.isActive())
        Core::OpenTablesByName(dm, m_tables);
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
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    if (tag() >= 2 && tag() <= 5) {
        dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo);
        Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
        BClose->setFocus();
    }
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    Platform::runReportingErrors([&] {
        commitEdits();
        const BillCloseResult result = closeDocument(m_kaed);
        if (!result.message.isEmpty())
            Platform::messages().showMessage(result.message);
    });
    Platform::runReportingErrors([&] {
        if (Core::HasDocumentEdits())
            Core::DropDocumentEdits();
        dm.fbills.setFilter(QString());
        Core::CloseTablesByName(dm, m_tables, false);
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    setTag(0);
    m_closing = true;
    Platform::FormWindow::closeEvent(event);
}

// ---------------------------------------------------------------- buttons

void DocumentWindow::BnewClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.connection().scalar(s("SELECT 1 FROM Facmast LIMIT 1")).isValid()) {
        Platform::messages().showMessage(s("لا توجد حسابات مفتوحة"));
        return;
    }
    dm.RefreshCountersOptions();
    Core::FormButtonAction(dm.fbills, *this, s("BNew"));
    Platform::Dataset &document = dm.fbills;
    document.field(s("Bl_type")).setValue(dm.DocType);
    dm.PrevDocType = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("PrevType")).toInt();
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
    dm.PrevDocType = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("PrevType")).toInt();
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

void DocumentWindow::BDelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إلغاء هذا السجل "), s("تأكيد إلغاء")))
        return;
    DataModule1->BillMarkDeleted(true);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void DocumentWindow::BCancelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إستعادة هذا السجل"), s("تأكيد إستعادة")))
        return;
    if (Core::HasDocumentEdits())
        Core::DropDocumentEdits();
    DataModule1->BillMarkDeleted(false);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void DocumentWindow::BEraseClick()
{
    TDataModule1 &dm = *DataModule1;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف"))) {
        dm.RefreshCountersOptions();
        Core::EraseDocument();
    }
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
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

void DocumentWindow::Dbedit1Exit()
{
    if (!Dbedit1->commit())
        return;
    if (Core::CheckDocNumber(Dbedit1->text()) == Core::DocNumberCheck::Refused) {
        Dbedit1->setFocus();
        return;
    }
    Platform::Dataset &document = DataModule1->fbills;
    if (document.isEditing())
        document.post();
}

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

void DocumentWindow::DBLCurrencyExit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DBLCurrency->commit())
        return;
    LoadBillAccounts();
    Platform::Dataset &document = dm.fbills;
    const int currency = document.field(s("Bl_cur")).asInt();
    if (currency <= 1 || document.field(s("Bl_CurPrice")).asFloat() > 0)
        return;
    // The rate of that currency for exactly the document's date, when there is one.
    const QVariant rate = dm.connection().scalar(
        s("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = :c AND Cur_Date = :d "
          "ORDER BY Cur_time DESC LIMIT 1"),
        {{s("c"), currency}, {s("d"), document.field(s("Bl_date")).asDate().toString(Qt::ISODate)}});
    if (rate.isValid() && !rate.isNull()) {
        editDocument();
        document.field(s("Bl_CurPrice")).setValue(rate);
    }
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
