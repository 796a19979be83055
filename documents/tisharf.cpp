/*
 * Builds the entry window for one note held in the current row of DataModule1->fbills and runs its
 * field rules. The edits write to that row, so the handlers read the values back from the dataset
 * and not from the controls. Leaving a field commits it and then recomputes the amounts or checks
 * the counter account, while a separate application-wide focus watch checks the note's own account
 * on entry to the amounts. The document type, read when the window is shown, decides which amount
 * box is visible. Saving, closing and the report's content are handed to functions in Documents.
 */
#include "tisharf.h"

#include "documents/amounttotals.h"
#include "documents/documentprint.h"
#include "documents/notesave.h"

#include "core/formhelpers.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TIsharF *IsharF = nullptr;

namespace {

// Decodes as UTF-8 because the captions are Arabic literals; field and object names pass through
// the same helper.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList windowTables()
{
    return {s("fbills"), s("facmast"), s("counters"), s("TCurPrices"), s("accnts"), s("acdaly"),
            s("actran")};
}

} // namespace

// Both amount boxes are built whatever the type, since the type is applied only in documentShown.
TIsharF::TIsharF(QWidget *parent)
    : Documents::DocumentWindow("IsharF", "الاشعارات", windowTables(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    buildHeader(layout, "الرقم", "DBEdit11", "DBText3");

    auto *middle = new QHBoxLayout;
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(s("GroupBox1"));
    auto *amounts = new QGridLayout(GroupBox1);
    DBEdit2 = boundEdit(GroupBox1, "DBEdit2", "Bl_ntotal");
    DBEdit5 = boundEdit(GroupBox1, "DBEdit5", "Bl_vatpc");
    DBEdit3 = computedEdit(GroupBox1, "DBEdit3", "Bl_vatam");
    DBEdit4 = boundEdit(GroupBox1, "DBEdit4", "Bl_pay");
    const std::pair<const char *, Platform::DataEdit *> rows[] = {
        {"المبلغ قبل الضريبة ", DBEdit2}, {"نسبة الضريبة %", DBEdit5},
        {"مبلغ الضريبة", DBEdit3}, {"الإجـــــمـــالــــــي ", DBEdit4}};
    int row = 0;
    for (const auto &[caption, edit] : rows) {
        // The label must use row before the edit's addWidget increments it, so that both land on
        // the same grid line.
        amounts->addWidget(new QLabel(s(caption), GroupBox1), row, 0);
        amounts->addWidget(edit, row++, 1);
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    }
    middle->addWidget(GroupBox1);
    GroupBox7 = new QGroupBox(s("مبلغ الخصم"), this);
    GroupBox7->setObjectName(s("GroupBox7"));
    auto *discount = new QHBoxLayout(GroupBox7);
    // Bound to Bl_pay like DBEdit4: the two edits share one stored amount, and documentShown
    // leaves just one of their boxes visible.
    DBEdit8 = boundEdit(GroupBox7, "DBEdit8", "Bl_pay");
    Core::setNumberInput(DBEdit8, Core::NumberInput::Decimal);
    discount->addWidget(new QLabel(s("المبلغ"), GroupBox7));
    discount->addWidget(DBEdit8);
    middle->addWidget(GroupBox7);
    GroupBox5 = new QGroupBox(s("الحساب المقابل"), this);
    GroupBox5->setObjectName(s("GroupBox5"));
    auto *counter = new QGridLayout(GroupBox5);
    DBEdit6 = boundEdit(GroupBox5, "DBEdit6", "Bl_AcNext");
    Core::setNumberInput(DBEdit6, Core::NumberInput::Whole);
    DBEdit6->setToolTip(s("انقر مرتين للبحث"));
    DBText4 = boundLabel(GroupBox5, "BlAcNextDesc");
    DBText4->setObjectName(s("DBText4"));
    DBText4->setMinimumWidth(180);
    counter->addWidget(new QLabel(s("رقم الحساب "), GroupBox5), 0, 0);
    counter->addWidget(DBEdit6, 0, 1);
    counter->addWidget(DBText4, 1, 0, 1, 2);
    middle->addWidget(GroupBox5);
    layout->addLayout(middle);

    auto *notes = new QGroupBox(s("ملاحظات"), this);
    auto *notesGrid = new QGridLayout(notes);
    DBMemo1 = new Platform::DataMemo(notes);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&DataModule1->fbills, s("Bl_note"));
    DBMemo1->setMaximumHeight(70);
    notesGrid->addWidget(DBMemo1, 0, 0, 2, 1);
    const struct { const char *caption; const char *field; } facts[] = {
        {"رقم المستخدم", "Bl_user"}, {"رقم القيد", "Bl_rcrd"}, {"إنشاء", "CrDate"},
        {"تعديل", "UpdDate"}};
    int fact = 0;
    for (const auto &f : facts) {
        // Facts fill two rows, then move one label and value pair to the right; column 0 belongs
        // to the memo. The integer division matters: fact 3 gives row 1, label column 1 + 3 / 2 *
        // 2 = 3 and value column 4.
        notesGrid->addWidget(new QLabel(s(f.caption), notes), fact % 2, 1 + fact / 2 * 2);
        Platform::DataLabel *value = boundLabel(notes, f.field);
        value->setMinimumWidth(std::max(value->minimumWidth(), fact < 2 ? 60 : 130));
        notesGrid->addWidget(value, fact % 2, 2 + fact / 2 * 2);
        ++fact;
    }
    notesGrid->setColumnStretch(0, 1);
    layout->addWidget(notes);
    layout->addStretch(1);
    buildButtons(layout);
    // The signal reports focus changes in the whole application, so focusMoved has to filter them.
    // Passing this as context ends the connection with the window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        Platform::runReportingErrors([this, from, to] { focusMoved(from, to); });
    });
    resize(1000, 520);
}

TIsharF::~TIsharF()
{
    // Cleared only when it still points here, so destroying this window cannot wipe a pointer to
    // another one.
    if (IsharF == this)
        IsharF = nullptr;
}

void TIsharF::documentShown()
{
    IsharF = this;
    const bool discount = Documents::isDiscountVoucher(DataModule1->DocType);
    GroupBox1->setVisible(!discount);
    GroupBox7->setVisible(discount);
    const QVariant name =
        DataModule1->Counters.lookup(s("Counter_No"), {DataModule1->DocType}, s("Desc"));
    GroupBox2->setTitle(s("بيانات ") + name.toString());
}

// Types 51 and 52 have fixed classes. The others return whatever AcSearchClassif holds at the
// moment, which the counter account searches below set to 1.
int TIsharF::accountClassification() const
{
    switch (DataModule1->DocType) {
    case 51:
        return 2;
    case 52:
        return 3;
    default:
        return DataModule1->AcSearchClassif;
    }
}

void TIsharF::saveDocument(Core::TAcntKaed &kaed)
{
    Documents::SaveNote(kaed);
}

Documents::BillCloseResult TIsharF::closeDocument(Core::TAcntKaed &kaed)
{
    return Documents::CloseNote(kaed);
}

void TIsharF::printDocument()
{
    // Without the preview window or Dm1F the print request ends silently.
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = Documents::noteReport();
    // A note is always previewed; the preview prints it.
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}

// Returns true for the fields handled here and false for others. Totals are recomputed only after
// a successful commit, and the argument names the amount that was typed: DBEdit4 passes Total, but
// DBEdit8 passes Net although it writes the same Bl_pay.
bool TIsharF::fieldLeft(QObject *watched)
{
    if (watched == DBEdit5 || watched == DBEdit2) {
        if (static_cast<Platform::DataEdit *>(watched)->commit())
            Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
    } else if (watched == DBEdit4) {
        if (DBEdit4->commit()) {
            editDocument();
            Documents::ApplyAmountTotals(Documents::AmountTyped::Total);
        }
    } else if (watched == DBEdit8) {
        if (DBEdit8->commit())
            Documents::ApplyAmountTotals(Documents::AmountTyped::Net);
    } else if (watched == DBEdit6) {
        DBEdit6Exit();
    } else {
        return false;
    }
    return true;
}

bool TIsharF::fieldDoubleClicked(QObject *watched)
{
    if (watched != DBEdit6)
        return false;
    DataModule1->AcSearchClassif = 1;
    Core::PickAccountIntoBill(s("Bl_AcNext"));
    return true;
}

// A zero account opens the search first; one that is still zero, or not found in Facmast, gives a
// message and returns the keyboard to the field.
void TIsharF::DBEdit6Exit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DBEdit6->commit())
        return;
    Platform::Dataset &note = dm.fbills;
    if (note.field(s("Bl_AcNext")).asFloat() == 0) {
        dm.AcSearchClassif = 1;
        Core::PickAccountIntoBill(s("Bl_AcNext"));
    }
    // Read again because the search may have filled the field in the meantime; a picked account
    // then goes through the same Facmast check as a typed one.
    const double account = note.field(s("Bl_AcNext")).asFloat();
    if (account == 0) {
        Platform::messages().critical(s("يجب تسجيل رقم الحساب"), s("خطأ"));
        DBEdit6->setFocus();
        return;
    }
    if (!dm.connection().scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                                {{s("a"), account}}).isValid()) {
        Platform::messages().critical(s("رقم الحساب غير مسجل"), s("خطأ"));
        DBEdit6->setFocus();
    }
}

// Does nothing outside editing. Sending the focus to DbeAcNum triggers focusMoved again, but that
// target lies in neither amount box, so the check does not repeat.
void TIsharF::amountsEntered()
{
    if (!isEditing())
        return;
    Platform::Dataset &note = DataModule1->fbills;
    if (note.field(s("Bl_acno")).asFloat() == 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الحساب"));
        DbeAcNum->setFocus();
        return;
    }
    checkRates(QString());
}

void TIsharF::focusMoved(QWidget *from, QWidget *to)
{
    // Entering the amounts from another control of this window (not back from a message).
    if (!from || !to || from->window() != this || to->window() != this || m_leavingField)
        return;
    // Only crossing into a box counts: moving from DBEdit6 to DBEdit2 runs the check, moving from
    // DBEdit2 to DBEdit5 inside GroupBox1 does not.
    for (QGroupBox *box : {GroupBox1, GroupBox7})
        if (box->isAncestorOf(to) && !box->isAncestorOf(from))
            amountsEntered();
}
