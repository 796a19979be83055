/*
 * Joins one current document, the row DataModule1->fbills stands on, with an entry form above and
 * a list of the same type below. What is typed goes through Reports::VatEntry, which recomputes
 * the amounts in that row and saves or erases it; the list is a separate query in m_list and shows
 * a change only after refreshList reads it again. Moving in the list loads a document through
 * showListRow, while refreshList moves the list to the form's document, and m_following stops the
 * second from setting off the first. DataModule1->DocType picks the type, so it has to be set
 * before documentShown runs.
 */
#include "tvatkaedf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList windowTables()
{
    return {s("fbills"), s("facmast"), s("counters"), s("accnts"), s("acdaly"), s("actran"),
            s("TCurPrices"), s("GrpOptions"), s("fborder")};
}

QLineEdit *readOnlyBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

using Reports::VatEntry::Typed;

TVatKaedF::TVatKaedF(QWidget *parent)
    : TVatKaedF("VatKaedF", "القيود الضريبية", parent)
{
}

// Builds every control for this window and for derived ones. The list is not read here, because
// previousYear() is virtual and a call during construction would not reach a derived class's
// version.
TVatKaedF::TVatKaedF(const char *name, const char *caption, QWidget *parent)
    : Documents::DocumentWindow(name, caption, windowTables(), parent)
    , m_list(*DataModule1)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    buildHeader(layout, "الرقم", "DBEdit5", "DBEdit2");
    for (QWidget *local : {static_cast<QWidget *>(DBLCurrency), static_cast<QWidget *>(DbeCurPrice)})
        local->setEnabled(false);

    auto *amounts = new QGroupBox(this);
    auto *grid = new QGridLayout(amounts);
    CBIncVat = new QComboBox(amounts);
    CBIncVat->setObjectName(s("CBIncVat"));
    CBIncVat->addItems({s("المجموع لا يشمل ض.ق.م"), s("المجمــوع يشـمل ض.ق.م")});
    // Index -1 means that nothing is chosen yet; documentStarted turns it into 0 when a document
    // begins.
    CBIncVat->setCurrentIndex(-1);
    DBEdit9 = boundEdit(amounts, "DBEdit9", "Bl_ntotal");
    DBEdit8 = boundEdit(amounts, "DBEdit8", "Bl_vatpc");
    DBEdit6 = boundEdit(amounts, "DBEdit6", "Bl_vatam", true);
    DBEdit7 = boundEdit(amounts, "DBEdit7", "Bl_pay");
    // DBEdit6 is left out: no rule in fieldLeft handles it, and ApplyAmounts writes its field from
    // the other figures.
    for (Platform::DataEdit *edit : {DBEdit9, DBEdit8, DBEdit7})
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    grid->addWidget(CBIncVat, 0, 0, 1, 2);
    const std::pair<const char *, Platform::DataEdit *> rows[] = {
        {"المجموع", DBEdit9}, {"ض.ق.م %", DBEdit8}, {"مبلغ الضريبة ", DBEdit6},
        {"الإجمالي ", DBEdit7}};
    // The choice box spans columns 0 and 1, so the four label and box pairs take columns 2 to 9.
    int column = 2;
    for (const auto &[caption, edit] : rows) {
        grid->addWidget(new QLabel(s(caption), amounts), 0, column++);
        grid->addWidget(edit, 0, column++);
    }
    layout->addWidget(amounts);

    WwDbGrid1 = new Platform::DataGrid(this);
    WwDbGrid1->setObjectName(s("WwDbGrid1"));
    WwDbGrid1->setReadOnly(true);
    WwDbGrid1->setKeepsColumnsWholeUpToScreen(true);
    WwDbGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(WwDbGrid1, 1);

    auto *bottom = new QHBoxLayout;
    Edit1 = readOnlyBox(this, s("edit1"));
    Edit1->setMaximumWidth(70);
    bottom->addWidget(new QLabel(s("العدد"), this));
    bottom->addWidget(Edit1);
    const char *const groups[] = {"مجموع الفواتير الضريبية", "مجموع الفواتير الصفرية"};
    for (int group = 0; group < 2; ++group) {
        auto *box = new QGroupBox(s(groups[group]), this);
        auto *row = new QHBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            // Names count from 1 and the array from 0: group 1 with i = 2 gives "Sum6" at Sums[5].
            // refreshList fills the array in this same order, taxed first, then zero-rated.
            QLineEdit *sum = readOnlyBox(box, s("Sum") + QString::number(group * 3 + i + 1));
            Sums[size_t(group * 3 + i)] = sum;
            row->addWidget(sum);
        }
        bottom->addWidget(box);
    }
    m_period = Reports::PeriodBox(this, s("الفترة"),
                                  {.from = "wwDBDateTimePicker2", .to = "wwDBDateTimePicker3"},
                                  {});
    // The public period pointers are null until this call fills them, so the layout and the
    // connections below must stay after it.
    m_period.handTo(&PeriodGroup, &RadioButton1, &RadioButton2,
                    &wwDBDateTimePicker2, &wwDBDateTimePicker3);
    m_period.lockPickers(true);
    bottom->addWidget(PeriodGroup);
    layout->addLayout(bottom);

    buildButtons(layout);
    for (QPushButton *none : {BDel, BCancel, BFind, BPrint, BShowKaed})
        none->hide();
    BErase->setText(s("حذف"));
    // Drops every handler already attached to this click, so that eraseClick is the one that runs.
    // It has to come after buildButtons, or a handler attached there would run as well.
    disconnect(BErase, &QPushButton::clicked, nullptr, nullptr);
    connect(BErase, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { eraseClick(); }); });

    // QComboBox::activated comes from the user's choice and not from setCurrentIndex, so setting
    // the box in code does not write back to the document. The handler stores just the choice; the
    // amounts are computed when a changed net or total, or the percent, is left.
    connect(CBIncVat, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors([this, index] {
            if (!isEditing())
                return;
            editDocument();
            DataModule1->fbills.field(s("Bl_IncVat")).setValue(index);
        });
    });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { m_period.lockPickers(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        m_period.lockPickers(false);
        wwDBDateTimePicker2->setFocus();
    });
    // The list is read when the end date is finished, since a period needs both dates; choosing
    // the period button merely unlocks the pickers and moves to the start date.
    connect(wwDBDateTimePicker3, &QDateEdit::editingFinished, this,
            [this] { Platform::runReportingErrors([this] { refreshList(); }); });
    // refreshList moves these rows itself when it opens and positions them. Without the flag,
    // those moves would each load a document into the form.
    connect(&m_list.rows(), &Platform::Dataset::currentRowChanged, this, [this] {
        if (!m_following)
            Platform::runReportingErrors([this] { showListRow(); });
    });
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1100, 640);
}

TVatKaedF::~TVatKaedF() = default;

// Types 1 and 2 give 2, and the higher types give 3.
int TVatKaedF::accountClassification() const
{
    return DataModule1->DocType <= 2 ? 2 : 3;
}

void TVatKaedF::documentShown()
{
    TDataModule1 &dm = *DataModule1;
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    setWindowTitle(s("القيود الضريبية : ") + name.toString());
    // All dates is chosen before the list is read, so refreshList passes no period for a newly
    // shown type.
    RadioButton1->setChecked(true);
    refreshList();
}

void TVatKaedF::buttonsUpdated()
{
    m_period.keepChoice();
}

void TVatKaedF::documentStarted()
{
    // No choice yet counts as an amount without VAT.
    Platform::Dataset &document = DataModule1->fbills;
    document.field(s("Bl_IncVat")).setValue(qMax(0, CBIncVat->currentIndex()));
    // The percent starts from the Counters row of the document type; an invalid lookup result is
    // stored as 0.
    const QVariant percent =
        DataModule1->Counters.lookup(s("Counter_No"), {DataModule1->DocType}, s("VatPc"));
    document.field(s("Bl_vatpc")).setValue(percent.isValid() ? percent : QVariant(0));
}

// When Save throws, the queued call is never made and the list keeps its rows. Because the window
// is the context object, Qt drops the call if the window is destroyed first.
void TVatKaedF::saveDocument(Core::TAcntKaed &kaed)
{
    Reports::VatEntry::Save(kaed);
    // The list after the save, on the saved document (the button engine's BSave follows).
    QMetaObject::invokeMethod(this, [this] {
        Platform::runReportingErrors([this] { refreshList(); });
    }, Qt::QueuedConnection);
}

Documents::BillCloseResult TVatKaedF::closeDocument(Core::TAcntKaed &kaed)
{
    return Reports::VatEntry::Close(kaed);
}

// Erase throws when the document is locked, which leaves this method before the button action and
// the refresh; the click handler reports the error.
void TVatKaedF::eraseClick()
{
    if (!Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        return;
    Reports::VatEntry::Erase();
    Core::FormButtonAction(DataModule1->fbills, *this, s("BDel"));
    refreshList();
}

bool TVatKaedF::fieldLeft(QObject *watched)
{
    if (watched == DBEdit9 || watched == DBEdit7) {
        amountLeft(static_cast<Platform::DataEdit *>(watched));
        return true;
    }
    // A new percent needs one figure to hold still: the total when Bl_IncVat is 1, otherwise the
    // net. The flag passed is false because Typed already names that figure.
    if (watched == DBEdit8) {
        if (DBEdit8->commit() && isEditing())
            Reports::VatEntry::ApplyAmounts(
                DataModule1->fbills.field(s("Bl_IncVat")).asInt() == 1 ? Typed::Total : Typed::Net,
                false);
        return true;
    }
    return false;
}

// Computes the other amounts after the net or the total is left. An empty box is ignored, and so
// is a box left while no document is being edited.
void TVatKaedF::amountLeft(Platform::DataEdit *edit)
{
    const QString typed = edit->text().trimmed();
    if (!isEditing() || typed.isEmpty())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    const char *field = edit == DBEdit9 ? "Bl_ntotal" : "Bl_pay";
    // Read before commit, which overwrites the field. Comparing numbers rather than texts means
    // that 100.00 typed over 100 counts as unchanged.
    const double before = document.field(s(field)).asFloat();
    if (!edit->commit())
        return;
    // Leaving the field without changing its value computes nothing.
    if (document.field(s(field)).asFloat() == before)
        return;
    editDocument();
    // The flag matters for a typed net alone: with Bl_IncVat 1, ApplyAmounts takes the figure from
    // the net box as the total.
    Reports::VatEntry::ApplyAmounts(edit == DBEdit9 ? Typed::Net : Typed::Total,
                                    document.field(s("Bl_IncVat")).asInt() == 1);
}

void TVatKaedF::refreshList()
{
    TDataModule1 &dm = *DataModule1;
    // Stays empty, meaning all dates, unless the period button is checked and both pickers hold
    // valid dates.
    std::optional<std::pair<QDate, QDate>> period;
    if (RadioButton2->isChecked() && wwDBDateTimePicker2->dateValue().isValid()
        && wwDBDateTimePicker3->dateValue().isValid())
        period = std::pair{wwDBDateTimePicker2->dateValue(), wwDBDateTimePicker3->dateValue()};
    // Covers the whole stretch in which open, first, last and locate move the current row.
    m_following = true;
    const int count = m_list.open(dm.DocType, period, previousYear());
    WwDbGrid1->setDataset(&m_list.rows());
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Bl_num", "الرقم", 70}, {"Bl_date", "التاريخ", 90}, {"Bl_acno", "رقم الحساب", 80},
        {"Bl_name", "اسم الحساب", 200}, {"Bl_ntotal", "المجموع", 100}, {"Bl_vatpc", "ض.م %", 56},
        {"Bl_vatam", "مبلغ الضريبة ", 90}, {"Bl_pay", "الإجمالي ", 100},
        {"Bl_Year", "السنة", 50}, {"Bl_Month", "الشهر", 40}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    WwDbGrid1->setColumns(fields);
    for (const auto &column : columns) {
        WwDbGrid1->setColumnTitle(s(column.field), s(column.title));
        WwDbGrid1->setColumnWidth(s(column.field), column.width);
    }
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*WwDbGrid1, s("Bl_name"));
    Edit1->setText(QString::number(count));
    if (count > 0) {
        const Reports::VatEntryList::Sums taxed = m_list.taxed();
        const Reports::VatEntryList::Sums zero = m_list.zeroRated();
        // Same order as the Sums boxes; changing one without the other would put figures under the
        // wrong heading.
        const double figures[] = {taxed.net, taxed.vat, taxed.pay, zero.net, zero.vat, zero.pay};
        for (size_t i = 0; i < Sums.size(); ++i)
            Core::showAmount(Sums[i], figures[i], dm.shownLocalDecimals());
        Platform::Dataset &rows = m_list.rows();
        // The rows are ordered by Bl_date, so the first and last give the span actually listed: a
        // period from 1 March whose earliest document is dated 5 March shows 5 March. The locate
        // comes afterwards to undo these moves.
        rows.first();
        wwDBDateTimePicker2->setDateValue(rows.field(s("Bl_date")).asDate());
        rows.last();
        wwDBDateTimePicker3->setDateValue(rows.field(s("Bl_date")).asDate());
        if (dm.fbills.isActive() && !dm.fbills.isEmpty())
            rows.locate(s("Bl_SerNo"), dm.fbills.field(s("Bl_SerNo")).value());
    }
    m_following = false;
}

void TVatKaedF::showListRow()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &rows = m_list.rows();
    // While a document is being edited the form stays on it, whatever row the list moves to.
    if (isEditing() || !rows.isActive() || rows.isEmpty())
        return;
    if (!dm.fbills.locate(s("Bl_SerNo"), rows.field(s("Bl_SerNo")).value()))
        Platform::messages().showMessage(s("خطأ : لم أجد الفاتورة"));
    // Runs even when the serial was not found, after the message.
    Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
}
