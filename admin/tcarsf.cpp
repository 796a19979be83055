/*
 * Edits the vehicle records through the Cars dataset of Dm1F, to which the entry fields and a
 * read-only grid are both bound. Buttons lead through run() to the form actions in Core, with
 * extra steps here for adding, editing, saving and deleting. A new vehicle's serial number is
 * checked by serialLeft, either when the keyboard leaves the field or when saving starts with the
 * keyboard still in it. Printing and exporting use two queries of their own on the Cars table. The
 * first show opens the dataset if needed; closing cancels an unfinished edit.
 */
#include "tcarsf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The dataset belongs to Dm1F, not to this window, so Dm1F must exist before the constructor binds
// the controls, and a cursor move or cancel made here acts on that one dataset.
Platform::Dataset &cars()
{
    return Dm1F->Cars;
}

} // namespace

TCarsF::TCarsF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("CarsF"));
    setWindowTitle(s("ملف السيارات"));

    auto *layout = new QVBoxLayout(this);
    auto *entry = new QGroupBox(this);
    entry->setObjectName(QStringLiteral("GroupBox1"));
    entry->setMaximumWidth(900);
    auto *form = new QGridLayout(entry);
    auto label = [entry](const char *caption) { return new QLabel(s(caption), entry); };
    // The object name and the dataset field are given separately because they do not match; the
    // pickers below are bound in the same way.
    auto edit = [entry](const char *name, const char *field) {
        auto *control = new Platform::DataEdit(entry);
        control->setObjectName(QString::fromLatin1(name));
        control->setDataField(&cars(), QString::fromLatin1(field));
        return control;
    };
    auto picker = [entry](const char *name, const char *field) {
        auto *control = new Platform::DataDatePicker(entry);
        control->setObjectName(QString::fromLatin1(name));
        control->setDataField(&cars(), QString::fromLatin1(field));
        return control;
    };
    DbEdit1 = edit("DbEdit1", "SerNo");
    // The field name ends in a blank, as the column's does: the queries below write it as [CarNum
    // ]. The grid's column list must keep the blank too.
    DBEdit2 = edit("DBEdit2", "CarNum ");
    DBEdit3 = edit("DBEdit3", "CarName");
    DBEdit4 = edit("DBEdit4", "CarModel");
    DBEdit5 = edit("DBEdit5", "DriverName");
    wwDBDateTimePicker1 = picker("wwDBDateTimePicker1", "DrLicUpDt");
    wwDBDateTimePicker2 = picker("wwDBDateTimePicker2", "CarLicUpDt");
    wwDBDateTimePicker3 = picker("wwDBDateTimePicker3", "InsurUpDt");
    // The window only stores this flag in ShowHint; it compares no dates itself.
    DBCheckBox1 = new Platform::DataCheckBox(s("التنبيه قبل 15 يوم من تاريخ الإنتهاء "), entry);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setDataField(&cars(), QStringLiteral("ShowHint"));
    Core::setNumberInput(DbEdit1, Core::NumberInput::Whole);
    Core::setNumberInput(DBEdit4, Core::NumberInput::Whole);
    DBEdit4->setMaxLength(4);

    form->addWidget(label("رقم مسلسل"), 0, 0);
    form->addWidget(DbEdit1, 0, 1);
    form->addWidget(label("رقم السيارة"), 0, 2);
    form->addWidget(DBEdit2, 0, 3);
    form->addWidget(label("نوع السيارة"), 1, 0);
    form->addWidget(DBEdit3, 1, 1);
    form->addWidget(label("الموديل"), 1, 2);
    form->addWidget(DBEdit4, 1, 3);
    form->addWidget(label("اسم السائق"), 2, 0);
    form->addWidget(DBEdit5, 2, 1, 1, 3);
    form->addWidget(label("تاريخ إنتهاء ترخيص السيارة"), 3, 0);
    form->addWidget(wwDBDateTimePicker2, 3, 1);
    form->addWidget(label("تاريخ إنتهاء تأمين السيارة"), 3, 2);
    form->addWidget(wwDBDateTimePicker3, 3, 3);
    form->addWidget(label("تاريخ إنتهاء رخصة السائق"), 4, 0);
    form->addWidget(wwDBDateTimePicker1, 4, 1);
    form->addWidget(DBCheckBox1, 4, 2, 1, 2);
    auto *entryRow = new QHBoxLayout;
    entryRow->addStretch();
    // The panel takes the width first, up to its maximum of 900 pixels; beyond that the stretches
    // on both sides share the rest and keep it centred.
    entryRow->addWidget(entry, 4);
    entryRow->addStretch();
    layout->addLayout(entryRow);

    auto *gridBox = new QGroupBox(s("بيانات السيارات"), this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    wwDBGrid1 = new Platform::DataGrid(gridBox);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataset(&cars());
    const struct { const char *field; const char *title; } columns[] = {
        {"SerNo", "رقم ~مسلسل"}, {"CarNum ", "رقم السيارة"}, {"CarName", "نوع ~السيارة"},
        {"CarModel", "الموديل"}, {"CarLicUpDt", "ت إنتهاء ~ الترخيص"},
        {"InsurUpDt", "ت إنتهاء ~ التأمين"}, {"DrLicUpDt", "ت إنتهاء ~ رخصة السائق"},
        {"DriverName", "اسم السائق"},
    };
    // Names and titles come from the one table above, so adding or moving a column there is enough
    // for both.
    QStringList names;
    for (const auto &column : columns)
        names.append(QString::fromLatin1(column.field));
    wwDBGrid1->setColumns(names);
    for (const auto &column : columns)
        wwDBGrid1->setColumnTitle(QString::fromLatin1(column.field), s(column.title));
    wwDBGrid1->setReadOnly(true);
    // The indicator changes only when SortByTitle returns an order; without one the grid keeps the
    // mark it had.
    wwDBGrid1->setSortHandler([](Platform::DataGrid &grid, const QString &field) {
        if (!grid.dataset())
            return;
        if (const auto order = Core::SortByTitle(*grid.dataset(), field))
            grid.setSortIndicator(field, *order);
    });
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    gridLayout->addWidget(wwDBGrid1);
    layout->addWidget(gridBox, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    // These names are what findButton looks up below, so their spelling counts, as in "Bsave" and
    // "bfirst". A button renamed here must be renamed in its connection and in the methods that
    // enable or focus it.
    const struct { const char *name; const char *caption; const char *hint; } buttons[] = {
        {"BNew", "جديد", "F6"}, {"BEdit", "تعديل", "F7"}, {"Bsave", "حفظ", "F8"},
        {"BCancel", "تجاهل ", nullptr}, {"BDel", "حذف", "Del"}, {"bfirst", "الأول", nullptr},
        {"BPrior", "السابق", nullptr}, {"BNext", "التالي", nullptr}, {"BLast", "الأخير", nullptr},
        {"BPrint", "طباعة", "F10"}, {"BFind", "بحث", "F9"}, {"BClose", "خروج", "Esc"},
    };
    for (const auto &button : buttons)
        buttonRow->addWidget(addButton(button.name, button.caption, button.hint));
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    // The export stands with the list it exports, so that the button row fits a small screen.
    auto *exportRow = new QHBoxLayout;
    exportRow->addStretch();
    exportRow->addWidget(addButton("BExport", "تصدير البيانات إلى إكسل", nullptr, gridBox));
    gridLayout->addLayout(exportRow);

    connect(findButton(QStringLiteral("BNew")), &QAbstractButton::clicked, this,
            [this] { BNewClick(); });
    connect(findButton(QStringLiteral("BEdit")), &QAbstractButton::clicked, this,
            [this] { BEditClick(); });
    connect(findButton(QStringLiteral("Bsave")), &QAbstractButton::clicked, this,
            [this] { BSaveClick(); });
    connect(findButton(QStringLiteral("BDel")), &QAbstractButton::clicked, this,
            [this] { BDelClick(); });
    connect(findButton(QStringLiteral("BCancel")), &QAbstractButton::clicked, this,
            [this] { run("BCancel"); });
    connect(findButton(QStringLiteral("BPrint")), &QAbstractButton::clicked, this,
            [this] { BPrintClick(); });
    connect(findButton(QStringLiteral("BExport")), &QAbstractButton::clicked, this,
            [this] { BExportClick(); });
    // The button name and the action name differ in case for the first one ("bfirst" runs
    // "BFirst"), so the pairs are spelled out instead of passing the button's name on.
    const struct { const char *name; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    for (const auto &move : moves)
        connect(findButton(QString::fromLatin1(move.name)), &QAbstractButton::clicked, this,
                [this, action = move.action] { run(action); });
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);

    QCarsPrint.setObjectName(QStringLiteral("QCarsPrint"));
    QCarsPrint.setConnection(&Dm1F->ADOGroupsUsers);
    // The alias drops the trailing blank, so the report knows the field as CarNum. The order is by
    // serial number, whatever sorting the grid shows.
    QCarsPrint.setSql(s("SELECT SerNo, [CarNum ] AS CarNum, CarName, CarModel, CarLicUpDt, "
                        "InsurUpDt, DrLicUpDt, DriverName FROM Cars ORDER BY SerNo"));
    QExport.setObjectName(QStringLiteral("QExport"));
    QExport.setConnection(&Dm1F->ADOGroupsUsers);
    // The aliases are the captions of the exported columns; the serial number orders the rows but
    // is not exported itself.
    QExport.setSql(s("SELECT [CarNum ] AS \"رقم السيارة\", CarName AS \"نوع السيارة\", "
                     "CarModel AS \"الموديل\", CarLicUpDt AS \"رخ السيارة\", "
                     "InsurUpDt AS \"التأمين\", DrLicUpDt AS \"رخ السائق\", "
                     "DriverName AS \"اسم السائق\" FROM Cars ORDER BY SerNo"));

    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(980, 620);
    Core::MyOnFormCreate(this);
}

TCarsF::~TCarsF() = default;

// Passes the action to Core with this window and its dataset, inside the error reporting. It
// returns nothing, so a caller that must know the outcome looks at the dataset's state afterwards,
// as BSaveClick does.
void TCarsF::run(const char *action)
{
    Platform::runReportingErrors([this, action] {
        Core::FormButtonAction(cars(), *this, QString::fromLatin1(action));
    });
}

void TCarsF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // A window can be shown again after being hidden; the set-up below runs for the first show
    // only, so later shows leave the current row and the buttons as they are.
    if (m_shown)
        return;
    m_shown = true;
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    Platform::runReportingErrors([this] {
        // The dataset is shared and may be open already, in which case it is used as it stands.
        if (!cars().isActive())
            cars().open();
        Core::FormButtonAction(cars(), *this, QStringLiteral("Show"));
    });
    // Set after the "Show" action so that this has the last word on the export button.
    findButton(QStringLiteral("BExport"))->setEnabled(true);
}

void TCarsF::BNewClick()
{
    run("BNew");
    DbEdit1->setFocus();
}

void TCarsF::BEditClick()
{
    if (cars().isEmpty())
        return;
    // The edit mode comes first and the serial field is locked after it, so that the lock is not
    // undone by the mode's own settings.
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    // The serial number names the vehicle; it is chosen when the vehicle is added.
    DbEdit1->setReadOnly(true);
    DBEdit2->setFocus();
}

// Saves the row in steps that can each stop it: the pending input must be committed, a new
// vehicle's serial must pass, and the action itself must leave the edit state. Only then does the
// keyboard move on to the button for a new vehicle, if that is enabled.
void TCarsF::BSaveClick()
{
    // Read before commitEdits, so that it tells where the keyboard stood when saving was asked
    // for. If it is still in the serial field, no focus-out has run the check yet, and serialLeft
    // must be called here.
    const bool inSerial = DbEdit1->hasFocus();
    if (!commitEdits())
        return;
    if (cars().state() == Platform::DatasetState::Insert && inSerial && !serialLeft())
        return;
    run("BSave");
    if (cars().isEditing())
        return;   // the save was refused; the row stays being edited
    findButton(QStringLiteral("BExport"))->setEnabled(true);
    if (QAbstractButton *newButton = findButton(QStringLiteral("BNew")); newButton->isEnabled())
        newButton->setFocus();
}

// The record is deleted here, after confirmation; the "BDel" action follows in either case, also
// when the user declines. An empty dataset stops before the question is asked.
void TCarsF::BDelClick()
{
    Platform::runReportingErrors([this] {
        if (cars().isEmpty())
            return;
        if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
            cars().deleteRecord();
        Core::FormButtonAction(cars(), *this, QStringLiteral("BDel"));
    });
}

// Checks the serial of a row being added and returns whether the caller may go on. Outside an
// insert it returns true at once. A serial of 0 returns the keyboard to the field, and one already
// in the table ends the insert.
bool TCarsF::serialLeft()
{
    if (cars().state() != Platform::DatasetState::Insert)
        return true;
    const int serial = Platform::typedInt(DbEdit1->text());
    if (serial == 0) {
        DbEdit1->setFocus();
        return false;
    }
    bool taken = false;
    Platform::runReportingErrors([&] {
        // The new row is not stored yet, so it cannot match itself; a valid result means that
        // another vehicle has the serial.
        taken = Dm1F->ADOGroupsUsers
                    .scalar(s("select SerNo from cars where SerNo = :p0"), {{s("p0"), serial}})
                    .isValid();
    });
    if (!taken)
        return true;
    Platform::messages().showMessage(s("الرقم مسجل لا يمكن التكرار"));
    // If 7 is typed and vehicle 7 exists, the new row is dropped and the window ends on vehicle 7.
    // The cancel must come first, since the cursor is to leave the unfinished row; the buttons are
    // updated last, for the row finally reached.
    Platform::runReportingErrors([this, serial] {
        cars().cancel();
        Core::FormButtonAction(cars(), *this, QStringLiteral("Show"));
        // "Show" browses from the last vehicle; the window goes to the one that has the serial.
        cars().locate(QStringLiteral("SerNo"), serial);
        Core::UpdateFormButtons(cars(), *this, QString());
    });
    return false;
}

// The query is reopened for each report so that it reads the table's present rows. The report is
// given a pointer to QCarsPrint, a member of this window, so it must be used while the window
// exists and the query is open.
Platform::Report TCarsF::carsReport()
{
    QCarsPrint.close();
    QCarsPrint.open();
    Platform::Report report = Platform::Report::fromTemplate(QStringLiteral("CarsPrint"));
    report.setDataset(QStringLiteral("QCarsPrint"), &QCarsPrint);
    return report;
}

void TCarsF::BPrintClick()
{
    const bool direct = isDirectPrint();
    Platform::runReportingErrors([this, direct] {
        // Without a preview window nothing is printed, and the query is not run.
        if (!FrmPreview)
            return;
        Platform::Report report = carsReport();
        FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
    });
}

void TCarsF::BExportClick()
{
    Platform::runReportingErrors([this] {
        // The dialog is created on the first export and kept for later ones, so its title and
        // dataset are set afresh each time.
        if (!ExportF)
            ExportF = new TExportF;
        ExportF->setWindowTitle(windowTitle());
        QExport.close();
        QExport.open();
        ExportF->ExportDataSet = &QExport;
        ExportF->exec();
        // The dialog outlasts this call, so it is not left pointing to a query that belongs to
        // this window.
        ExportF->ExportDataSet = nullptr;
    });
}

bool TCarsF::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the fields' exits are handled
    // here.
    if (isVisible() && event->type() == QEvent::FocusOut && watched == DbEdit1) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup also takes the focus, but the user has
        // not left the field then. Without this test the message box of serialLeft could start the
        // check again while it is still running.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !DbEdit1->isReadOnly() && cars().state() == Platform::DatasetState::Insert)
            serialLeft();
    }
    // Entering the vehicle number during an edit or insert makes saving available.
    if (isVisible() && event->type() == QEvent::FocusIn && watched == DBEdit2
        && cars().isEditing())
        findButton(QStringLiteral("Bsave"))->setEnabled(true);
    // The filter only watches: both cases above fall through, and the base class decides whether
    // the event is consumed.
    return Platform::FormWindow::eventFilter(watched, event);
}

// Unsaved changes are dropped without a question. The window's own two queries are closed, while
// the shared Cars dataset is left open.
void TCarsF::closeEvent(QCloseEvent *event)
{
    Platform::runReportingErrors([this] {
        if (cars().isEditing())
            cars().cancel();
        QCarsPrint.close();
        QExport.close();
    });
    Platform::FormWindow::closeEvent(event);
}
