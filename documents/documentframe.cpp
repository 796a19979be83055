#include "documentframe.h"

#include "documents/billsave.h"
#include "documents/billshowing.h"

#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QGridLayout>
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

DocumentFrame::DocumentFrame(const char *name, const char *caption, const QStringList &tables,
                             QWidget *parent)
    : Platform::FormWindow(parent)
    , m_tables(tables)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s(caption));
    AddBillLookupFields(*DataModule1);
}

DocumentFrame::~DocumentFrame() = default;

void DocumentFrame::finishCreation()
{
    Core::MyOnFormCreate(this);
    Core::OpenTablesByName(*DataModule1, m_tables);
}

Platform::DataEdit *DocumentFrame::boundEdit(QWidget *parent, const char *name,
                                             const char *field, bool readOnly)
{
    Platform::DataEdit *edit =
        Platform::boundEdit(parent, QString::fromLatin1(name), DataModule1->fbills, s(field));
    if (readOnly)
        edit->setReadOnly(true);
    return edit;
}

Platform::DataLabel *DocumentFrame::boundLabel(QWidget *parent, const char *field)
{
    return Platform::boundLabel(parent, DataModule1->fbills, s(field));
}

// ---------------------------------------------------------------- controls

QGridLayout *DocumentFrame::buildHeaderFields(QWidget *header)
{
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    Dbedit1 = boundEdit(header, "Dbedit1", "Bl_num");
    Dbedit1->setMaxLength(10);
    Core::setNumberInput(Dbedit1, Core::NumberInput::Decimal);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(header);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&DataModule1->fbills, s("Bl_date"));
    DBLCurrency = boundEdit(header, "DBLCurrency", "Bl_cur");
    Core::setNumberInput(DBLCurrency, Core::NumberInput::Whole);
    DbeCurPrice = boundEdit(header, "DbeCurPrice", "Bl_CurPrice");
    Core::setNumberInput(DbeCurPrice, Core::NumberInput::Decimal);
    DbeAcNum = boundEdit(header, "DbeAcNum", "Bl_acno");
    DbeAcNum->setMaxLength(10);
    Core::setNumberInput(DbeAcNum, Core::NumberInput::Whole);
    DbeName = boundEdit(header, "DbeName", "Bl_name");
    LCopyOriginal = new QLabel(header);
    LCopyOriginal->setObjectName(s("LCopyOriginal"));
    LCopyOriginal->setStyleSheet(s("color: red; font-weight: bold;"));
    return grid;
}

void DocumentFrame::buildButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeMoves,
                                 const QList<QPushButton *> &beforeClose, int width)
{
    BNew = addButton("BNew", "F6", "جديد");
    BEdit = addButton("BEdit", "F7", "تعديل ");
    Bsave = addButton("Bsave", "F8", "حفظ ");
    BDel = addButton("BDel", "إلغاء", "إلغاء");
    BCancel = addButton("BCancel", "إستعادة", "إستعادة سجل ملغي");
    BErase = addButton("BErase", "Del", "حذف نهائي");
    BFind = addButton("BFind", "F9", "بحث ");
    BPrint = addButton("BPrint", "F10", "طباعة ");
    bfirst = addButton("bfirst", "الاول ");
    BPrior = addButton("BPrior", "السابق");
    BNext = addButton("BNext", "التالي");
    BLast = addButton("BLast", "الأخير ");
    BClose = addButton("BClose", "Esc", "خروج ");
    QList<QPushButton *> buttons{BNew, BEdit, Bsave, BDel, BCancel, BErase, BFind, BPrint};
    buttons << beforeMoves << bfirst << BPrior << BNext << BLast << beforeClose << BClose;
    layout->addLayout(buttonLines(buttons, width));

    auto run = [this](void (DocumentFrame::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BDel, &QPushButton::clicked, this, run(&DocumentFrame::BDelClick));
    connect(BCancel, &QPushButton::clicked, this, run(&DocumentFrame::BCancelClick));
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    const struct { QPushButton *button; const char *action; } moves[] = {
        {bfirst, "BFirst"}, {BPrior, "BPrior"}, {BNext, "BNext"}, {BLast, "BLast"}};
    for (const auto &move : moves) {
        const char *action = move.action;
        connect(move.button, &QPushButton::clicked, this, [this, action] {
            Platform::runReportingErrors([this, action] {
                Core::FormButtonAction(DataModule1->fbills, *this, QString::fromLatin1(action));
                documentChanged();
            });
        });
    }
}

// ---------------------------------------------------------------- field rules

bool DocumentFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool leaving = type == QEvent::FocusOut && !m_leavingField && isEditing()
        && !isFocusGoingToAbandon();
    // The focus a rule moves (back to its field, to the next one) runs no other field's rule.
    const QScopedValueRollback<bool> guard(m_leavingField, m_leavingField || leaving);
    if (leaving) {
        Platform::runReportingErrors([&] {
            if (watched == Dbedit1) {
                Dbedit1Exit();
            } else if (watched == wwDBDateTimePicker1) {
                Core::CheckDocDate(wwDBDateTimePicker1->dateValue());
            } else if (watched == DBLCurrency) {
                if (!DBLCurrency->commit())
                    return;
                LoadBillAccounts();
                fillCurrencyRate();
            } else if (!headerFieldLeft(watched)) {
                fieldLeft(watched);
            }
        });
    } else if (type == QEvent::MouseButtonDblClick && isEditing()) {
        bool handled = false;
        Platform::runReportingErrors([&] {
            handled = headerFieldDoubleClicked(watched) || fieldDoubleClicked(watched);
        });
        if (handled)
            return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void DocumentFrame::Dbedit1Exit()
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

void DocumentFrame::fillCurrencyRate()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &document = dm.fbills;
    const int currency = document.field(s("Bl_cur")).asInt();
    Platform::Field &documentRate = document.field(s("Bl_CurPrice"));
    if (currency <= 1) {
        // The local currency's rate is 1: a rate kept from a foreign currency goes.
        if (!documentRate.isNull() && documentRate.asFloat() != 1) {
            if (!document.isEditing())
                document.edit();
            documentRate.setValue(1);
        }
        return;
    }
    if (documentRate.asFloat() > 0)
        return;
    // The rate of that currency for exactly the document's date, when there is one.
    const QVariant rate = dm.connection().scalar(
        s("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = :c AND Cur_Date = :d "
          "ORDER BY Cur_time DESC LIMIT 1"),
        {{s("c"), currency}, {s("d"), document.field(s("Bl_date")).asDate()}});
    if (rate.isValid() && !rate.isNull()) {
        if (!document.isEditing())
            document.edit();
        documentRate.setValue(rate);
    }
}

bool DocumentFrame::isEditing() const
{
    return DataModule1 && !DataModule1->BrowseMode;
}

// ---------------------------------------------------------------- the document

bool DocumentFrame::startNewDocument()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.connection().scalar(s("SELECT 1 FROM Facmast LIMIT 1")).isValid()) {
        Platform::messages().showMessage(s("لا توجد حسابات مفتوحة"));
        return false;
    }
    dm.RefreshCountersOptions();
    Core::FormButtonAction(dm.fbills, *this, s("BNew"));
    dm.fbills.field(s("Bl_type")).setValue(dm.DocType);
    return true;
}

void DocumentFrame::readPreviousType(bool report)
{
    TDataModule1 &dm = *DataModule1;
    const QVariant previous = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("PrevType"));
    if (report && !previous.isValid())
        Platform::messages().showMessage(QString::number(dm.DocType));
    dm.PrevDocType = previous.toInt();
}

void DocumentFrame::markCancelled(bool cancelled)
{
    DataModule1->BillMarkDeleted(cancelled);
}

void DocumentFrame::showCallersDocument(int lastTag)
{
    TDataModule1 &dm = *DataModule1;
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    if (tag() < 2 || tag() > lastTag)
        return;
    dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo);
    Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
    BClose->setFocus();
}

void DocumentFrame::BDelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إلغاء هذا السجل "), s("تأكيد إلغاء")))
        return;
    markCancelled(true);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void DocumentFrame::BCancelClick()
{
    if (!Platform::messages().confirm(s("هل تريد إستعادة هذا السجل"), s("تأكيد إستعادة")))
        return;
    if (Core::HasDocumentEdits())
        Core::DropDocumentEdits();
    markCancelled(false);
    Core::FormButtonAction(DataModule1->fbills, *this, s("BSave"));
}

void DocumentFrame::BEraseClick()
{
    TDataModule1 &dm = *DataModule1;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف"))) {
        dm.RefreshCountersOptions();
        Core::EraseDocument();
    }
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
    documentChanged();
}

// ---------------------------------------------------------------- showing and closing

void DocumentFrame::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        TDataModule1 &dm = *DataModule1;
        if (!dm.Counters.isActive())
            Core::OpenTablesByName(dm, m_tables);
        FormShow();
    });
}

void DocumentFrame::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    Platform::runReportingErrors([&] {
        commitTyping();
        const QString message = closingMessage();
        if (!message.isEmpty())
            Platform::messages().showMessage(message);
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

} // namespace Documents
