#include "tkistsandf.h"

#include "admin/menuwindows.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QKeyEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using Platform::boundEdit;

TKistSandF *KistSandF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QStringList &windowTables()
{
    static const QStringList tables{s("fbills"), s("facmast"), s("checks"), s("counters"),
                                    s("accnts"), s("acdaly"), s("actran"), s("TCurPrices"),
                                    s("TCurType")};
    return tables;
}

} // namespace

TKistSandF::TKistSandF(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_document(*DataModule1)
{
    setObjectName(s("KistSandF"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("السندات "));
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

TKistSandF::~TKistSandF()
{
    if (KistSandF == this)
        KistSandF = nullptr;
}

void TKistSandF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    auto *layout = new QVBoxLayout(this);
    auto *header = new QGroupBox(this);
    header->setObjectName(s("GroupBox3"));
    auto *grid = new QGridLayout(header);
    auto label = [header](const char *text) { return new QLabel(s(text), header); };
    DBEdit1 = boundEdit(header, "DBEdit1", document, "Bl_num");
    DBEdit1->setMaxLength(10);
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(header);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&document, s("Bl_date"));
    DBEAcNum = boundEdit(header, "DBEAcNum", document, "Bl_acno");
    Core::setNumberInput(DBEAcNum, Core::NumberInput::Whole);
    DbeName = boundEdit(header, "DbeName", document, "Bl_name");
    DBLBoxCurn = new Platform::DataLookupComboBox(header);
    DBLBoxCurn->setObjectName(s("DBLBoxCurn"));
    DBLBoxCurn->setLookup(&dm.TCurType, s("Cur_Code"), s("Cur_Desc"));
    DBLBoxCurn->setDataField(&document, s("Bl_cur"));
    DBEBlCurPrc = boundEdit(header, "DBEBlCurPrc", document, "Bl_CurPrice");
    DBEdit2 = boundEdit(header, "DBEdit2", document, "Bl_vatam");
    DBEdit3 = boundEdit(header, "DBEdit3", document, "Bl_vatam2");
    for (Platform::DataEdit *edit : {DBEBlCurPrc, DBEdit2, DBEdit3})
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    DBEdit4 = boundEdit(header, "DBEdit4", document, "Bl_Year");
    Core::setNumberInput(DBEdit4, Core::NumberInput::Whole);
    CBIncVat = new QComboBox(header);
    CBIncVat->setObjectName(s("CBIncVat"));
    CBIncVat->addItems({s("أقساط شهرية"), s("أقساط إسبوعية"), s("أقساط كل إسبوعين"),
                        s("أقساط كل 10 أيام"), s("أقساط أخرى")});
    LCopyOriginal = new QLabel(header);
    LCopyOriginal->setObjectName(s("LCopyOriginal"));
    LCopyOriginal->setStyleSheet(s("color: red; font-weight: bold;"));

    grid->addWidget(label("رقم السند"), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(label("التاريخ"), 0, 2);
    grid->addWidget(wwDBDateTimePicker1, 0, 3);
    grid->addWidget(LCopyOriginal, 0, 4, 1, 2);
    grid->addWidget(label("رقم الحساب"), 1, 0);
    grid->addWidget(DBEAcNum, 1, 1);
    grid->addWidget(DbeName, 1, 2, 1, 4);
    grid->addWidget(label("العملة"), 2, 0);
    grid->addWidget(DBLBoxCurn, 2, 1);
    grid->addWidget(label("سعر العملة"), 2, 2);
    grid->addWidget(DBEBlCurPrc, 2, 3);
    grid->addWidget(label("مبلغ التقسيط"), 3, 0);
    grid->addWidget(label("عملة محلية"), 3, 1);
    grid->addWidget(DBEdit2, 3, 2);
    grid->addWidget(label("عملة أجنبية"), 3, 3);
    grid->addWidget(DBEdit3, 3, 4);
    grid->addWidget(label("عدد الأقساط"), 4, 0);
    grid->addWidget(DBEdit4, 4, 1);
    grid->addWidget(CBIncVat, 4, 2, 1, 2);
    layout->addWidget(header);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.Checks);
    wwDBGrid1->setColumns({s("Ch_Num"), s("Ch_Amnt1"), s("Ch_Amnt2"), s("Ch_EsDate"),
                           s("Ch_Note")});
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Ch_Num", "رقم القسط", 80},          {"Ch_Amnt1", "المبلغ ع.م", 110},
        {"Ch_Amnt2", "المبلغ ع.أ", 110},       {"Ch_EsDate", "تاريخ الاستحقاق", 110},
        {"Ch_Note", "ملاحظات", 300}};
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    wwDBGrid1->setColumnInputFilter(s("Ch_Num"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    layout->addWidget(wwDBGrid1, 1);

    auto *lower = new QHBoxLayout;
    DBMemo1 = new Platform::DataMemo(this);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&document, s("Bl_note"));
    DBMemo1->setMaximumHeight(52);
    auto *total = new Platform::DataLabel(this);
    total->setObjectName(s("DBEdit10"));
    total->setDataField(&document, s("Bl_pay"));
    auto *total2 = new Platform::DataLabel(this);
    total2->setObjectName(s("DBEdit11"));
    total2->setDataField(&document, s("Bl_pay2"));
    lower->addWidget(new QLabel(s("ملاحظات"), this));
    lower->addWidget(DBMemo1, 2);
    lower->addWidget(new QLabel(s("مجموع عملة محلية"), this));
    lower->addWidget(total);
    lower->addWidget(new QLabel(s("مجموع عملة اجنبية"), this));
    lower->addWidget(total2);
    layout->addLayout(lower);

    BNew = addButton("BNew", "جديد F6");
    BEdit = addButton("BEdit", "تعديل F7");
    Bsave = addButton("Bsave", "حفظ F8");
    BDel = addButton("BDel", "إلغاء Del", "إلغاء السند");
    BCancel = addButton("BCancel", "تجاهل", "تجاهل ");
    BErase = addButton("BErase", "حذف", "حذف السند نهائيا");
    bfirst = addButton("bfirst", "الأول");
    BPrior = addButton("BPrior", "السابق");
    BNext = addButton("BNext", "التالي");
    BLast = addButton("BLast", "الأخير");
    BPrint = addButton("BPrint", "طباعة F10");
    BClose = addButton("BClose", "خروج Esc");
    Button1 = addButton("Button1", "حذف قسط");
    Button1->setEnabled(false);
    Button1->setFocusPolicy(Qt::NoFocus);
    layout->addLayout(buttonLines({BNew, BEdit, Bsave, BDel, BCancel, BErase, bfirst, BPrior,
                                   BNext, BLast, BPrint, Button1, BClose}));
    resize(900, 600);
}

void TKistSandF::connectHandlers()
{
    auto run = [this](void (TKistSandF::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BNew, &QPushButton::clicked, this, run(&TKistSandF::BNewClick));
    connect(BEdit, &QPushButton::clicked, this, run(&TKistSandF::BEditClick));
    connect(Bsave, &QPushButton::clicked, this, run(&TKistSandF::BsaveClick));
    connect(BDel, &QPushButton::clicked, this, run(&TKistSandF::BDelClick));
    connect(BCancel, &QPushButton::clicked, this, run(&TKistSandF::BCancelClick));
    connect(BErase, &QPushButton::clicked, this, run(&TKistSandF::BEraseClick));
    connect(Button1, &QPushButton::clicked, this, run(&TKistSandF::Button1Click));
    connect(BPrint, &QPushButton::clicked, this, run(&TKistSandF::BPrintClick));
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    Core::ConnectNavigationButtons(*this, DataModule1->fbills);
    connect(CBIncVat, &QComboBox::activated, this, [this](int index) {
        if (!isEditing())
            return;
        Platform::runReportingErrors([index] {
            Platform::Dataset &document = DataModule1->fbills;
            if (!document.isEditing())
                document.edit();
            document.field(s("Bl_IncVat")).setValue(index);
        });
    });
    wwDBGrid1->setColumnExitRule([this](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        return exit;
    });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this,
            [this] { Platform::runReportingErrors([this] { gridEntered(); }); });
}

bool TKistSandF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // F2: the statement of the document's account, without opening documents from it.
        Platform::runReportingErrors([this] {
            QVariantMap handed;
            Platform::Dataset &document = DataModule1->fbills;
            const double account = document.isActive() && !document.isEmpty()
                ? document.field(QStringLiteral("Bl_acno")).asFloat() : 0;
            if (account > 0)
                handed.insert(QStringLiteral("Account"), account);
            Admin::openRegisteredWindow(QStringLiteral("TRAcLedger"), this, 5, QString(), handed);
        });
        return true;
    }
    if (!isEditing() || isFocusGoingToAbandon())
        return Platform::FormWindow::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut) {
        if (watched == DBEdit1)
            Platform::runReportingErrors([this] {
                if (!DBEdit1->commit())
                    return;
                if (Core::CheckDocNumber(DBEdit1->text()) == Core::DocNumberCheck::Refused)
                    DBEdit1->setFocus();
                else if (DataModule1->fbills.isEditing())
                    DataModule1->fbills.post();
            });
        else if (watched == wwDBDateTimePicker1)
            Platform::runReportingErrors(
                [this] { Core::CheckDocDate(wwDBDateTimePicker1->dateValue()); });
        else if (watched == DBEAcNum)
            Platform::runReportingErrors([this] { accountLeft(); });
        else if (watched == DBEdit4)
            Platform::runReportingErrors([this] {
                if (DBEdit4->commit() && DataModule1->fbills.field(s("Bl_Year")).asInt() <= 0) {
                    Platform::messages().showMessage(s("يجب تحديد عدد الأقساط"));
                    DBEdit4->setFocus();
                }
            });
    } else if (type == QEvent::MouseButtonDblClick && watched == DBEAcNum) {
        Platform::runReportingErrors([this] {
            DataModule1->AcSearchClassif = m_document.type() == 68 ? 3 : 2;
            Core::PickAccountIntoBill(s("Bl_acno"));
        });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TKistSandF::formButtonsUpdated(const QString &)
{
    Button1->setEnabled(isEditing());
}

// ---------------------------------------------------------------- showing and closing

void TKistSandF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    KistSandF = this;
    Platform::runReportingErrors([this] { FormShow(); });
}

void TKistSandF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    Core::OpenTablesByName(dm, windowTables());
    if (!m_document.open(dm.DocType))
        return;
    std::optional<TDataModule1::FormColors> colors;
    if (dm.RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    setWindowTitle(s("تسجيل : ") + name.toString() + s(" [ ") + dm.CurGroupName + s(" ]"));
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    if (tag() == 2 || tag() == 3 || tag() == 4) {
        if (dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo))
            Core::FormButtonAction(dm.fbills, *this, s("Show"));
        else
            Platform::messages().showMessage(s(" خطأ : لم أجد السجل")
                                             + QString::number(dm.OpenBillSerNo));
    }
}

void TKistSandF::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    const bool ok = Platform::runReportingErrors([&] {
        DBEAcNum->setReadOnly(true);
        Platform::Dataset &document = dm.fbills;
        const bool adding = dm.NewRecordMode
            || (Platform::hasCurrentRow(document)
                && Platform::Dataset::isProvisionalKey(document.currentKey()));
        if (adding && Platform::hasCurrentRow(document)) {
            m_document.sumTotals();
            if (document.field(s("Bl_acno")).asFloat() <= 0)
                Platform::messages().showMessage(s("رقم الحساب غير مسجل سيتم إلغاء السند"));
            else if (document.field(s("Bl_pay")).asFloat() == 0)
                Platform::messages().showMessage(s("مبلغ السند صفر لا يمكن التسجيل سيتم إلغائة"));
        }
        // A document still being typed is not saved on closing.
        Core::DropDocumentEdits();
        m_document.close();
        Core::CloseTablesByName(dm, windowTables(), false);
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    if (!ok) {
        event->ignore();
        return;
    }
    m_closing = true;
    if (KistSandF == this)
        KistSandF = nullptr;
    Platform::FormWindow::closeEvent(event);
}

// ---------------------------------------------------------------- the document

void TKistSandF::BNewClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.connection().scalar(s("SELECT 1 FROM Facmast LIMIT 1")).isValid()) {
        Platform::messages().showMessage(s("لا توجد حسابات مفتوحة"));
        return;
    }
    dm.DocType = m_document.type();
    dm.RefreshCountersOptions();
    Core::FormButtonAction(dm.fbills, *this, s("BNew"));
    m_document.fillNewDocument();
    CBIncVat->setCurrentIndex(0);
    Button1->setEnabled(true);
    DBEdit1->setFocus();
}

void TKistSandF::BEditClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.DocType = m_document.type();
    dm.RefreshCountersOptions();
    if (m_document.hasPaidInstalments()) {
        Platform::messages().showMessage(
            s("لا يمكن تعديل السند قبل إلغاء عمليات الصرف والارجاع التي تمت على الأقساط"));
        return;
    }
    Core::SetFormEditMode(*this, false, s("BEdit"));
    Button1->setEnabled(true);
    DBEAcNum->setFocus();
}

void TKistSandF::BsaveClick()
{
    wwDBGrid1->commitEditor();
    commitEdits();
    m_document.save();
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TKistSandF::BDelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إلغاء هذا السجل "), s("تأكيد إلغاء")))
        return;
    m_document.cancel(true);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void TKistSandF::BCancelClick()
{
    TDataModule1 &dm = *DataModule1;
    if (isEditing()) {
        Core::FormButtonAction(dm.fbills, *this, s("BCancel"));
        return;
    }
    if (!Platform::messages().confirm(s("هل تريد إستعادة هذا السجل"), s("تأكيد إستعادة")))
        return;
    m_document.cancel(false);
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
}

void TKistSandF::BEraseClick()
{
    if (!Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        return;
    m_document.erase();
    Core::FormButtonAction(DataModule1->fbills, *this, s("BDel"));
}

void TKistSandF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!FrmPreview || !Dm1F || !Platform::hasCurrentRow(dm.fbills) || isEditing())
        return;
    dm.RefreshCountersOptions();
    Platform::Report report = m_document.printReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, isDirectPrint() || dm.PrintDirect);
    dm.PrintDirect = false;
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

void TKistSandF::Button1Click()
{
    Platform::Dataset &line = DataModule1->Checks;
    if (!isEditing() || !Platform::hasCurrentRow(line))
        return;
    if (line.state() == Platform::DatasetState::Insert)
        line.cancel();
    else
        line.deleteRecord();
    m_document.sumTotals();
}

void TKistSandF::accountLeft()
{
    if (!DBEAcNum->commit())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    if (document.field(s("Bl_acno")).asFloat() == 0) {
        DataModule1->AcSearchClassif = m_document.type() == 68 ? 3 : 2;
        Core::PickAccountIntoBill(s("Bl_acno"));
        if (document.field(s("Bl_acno")).asFloat() == 0) {
            DBEAcNum->setFocus();
            return;
        }
    }
    if (DataModule1->NewRecordMode)
        m_document.takeAccountBalance();
    if (document.isEditing())
        document.post();
    Bsave->setEnabled(true);
}

void TKistSandF::gridEntered()
{
    TDataModule1 &dm = *DataModule1;
    if (!isEditing())
        return;
    Platform::Dataset &document = dm.fbills;
    if (document.field(s("Bl_acno")).asFloat() == 0 && DBEAcNum->isEnabled()) {
        DBEAcNum->setFocus();
        return;
    }
    if (document.field(s("Bl_cur")).asInt() > 1 && document.field(s("Bl_CurPrice")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب أدخال سعر العملة"));
        DBEBlCurPrc->setFocus();
        return;
    }
    Button1->setEnabled(true);
    if (document.isEditing())
        document.post();
    m_document.buildSchedule();
    Bsave->setEnabled(true);
}

Platform::ColumnExit TKistSandF::leaveColumn(const QString &fieldName)
{
    Platform::Dataset &line = DataModule1->Checks;
    if (!isEditing() || !Platform::hasCurrentRow(line))
        return Platform::ColumnExit::allow();
    auto same = [&fieldName](const char *name) {
        return fieldName.compare(s(name), Qt::CaseInsensitive) == 0;
    };
    if (same("Ch_Num")) {
        const double number = line.field(s("Ch_Num")).asFloat();
        if (number <= 0 || number != std::floor(number))
            return Platform::ColumnExit::refuse(s("يجب ادخال رقم الشيك"), s("Ch_Num"));
    }
    if (line.field(s("Ch_Num")).asFloat() > 0 && line.field(s("Ch_EsDate")).isNull()) {
        if (!line.isEditing())
            line.edit();
        line.field(s("Ch_EsDate")).setValue(QDate::currentDate());
    }
    if (same("Ch_Amnt1") || same("Ch_Amnt2"))
        m_document.sumTotals();
    return Platform::ColumnExit::allow();
}

bool TKistSandF::isEditing() const
{
    return DataModule1 && !DataModule1->BrowseMode;
}
