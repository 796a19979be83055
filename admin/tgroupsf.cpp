/*
 * Edits the list of companies held by the users database of one drive. The fields and the grid are
 * bound to the same TGroups dataset, whose state decides what each button, focus change or drive
 * choice may do, while the work on company files goes through m_companies. Adding runs in a fixed
 * order: drive, code, then saving; leaving the code box checks the code and makes the company's
 * file, and only then does a save go through. The drive last opened is kept in m_shownDrive, so
 * that a refused change of drive can put the list back.
 */
#include "tgroupsf.h"

#include "admin/tgroupoptnsf.h"

#include "core/databasefiles.h"
#include "core/formbuttonengine.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tpasswf.h"

#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/pathtext.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The captions are Arabic literals, so they are decoded as UTF-8 explicitly.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// No is the default answer, so pressing Enter without reading neither deletes a company nor makes
// a folder.
Platform::MessageService::Message question(const char *title, const char *text)
{
    Platform::MessageService::Message message;
    message.title = s(title);
    message.text = s(text);
    message.buttons = Platform::MessageService::Buttons::YesNo;
    message.icon = Platform::MessageService::Icon::Warning;
    message.defaultAnswer = Platform::MessageService::Answer::No;
    message.isQuestion = true;
    return message;
}

} // namespace

// Only builds the controls and their connections; the tables are opened and the drive is read at
// the first show.
TGroupsf::TGroupsf(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent)
    : Admin::EngineFormWindow(dm1f.TGroups, parent)
    , m_dm1f(dm1f)
    , m_dataModule(dataModule)
    , m_companies(dm1f, dataModule)
{
    setObjectName(s("Groupsf"));
    setWindowTitle(s("المجموعات"));
    auto *layout = new QVBoxLayout(this);

    auto *fields = new QGroupBox(this);
    auto *form = new QGridLayout(fields);
    auto edit = [&dm1f](QWidget *parent, const char *name, const char *column) {
        auto *control = new Platform::DataEdit(parent);
        control->setObjectName(s(name));
        control->setDataField(&dm1f.TGroups, s(column));
        return control;
    };
    // The caption takes column col and the control starts at col + 1. The folder, at row 1, column
    // 0 with three columns, covers columns 1 to 3 and leaves column 4 to the drive.
    auto labelled = [fields, form](const char *caption, QWidget *control, int row, int col,
                                   int columns = 1) {
        form->addWidget(new QLabel(s(caption), fields), row, col);
        form->addWidget(control, row, col + 1, 1, columns);
    };
    DBEdit1 = edit(fields, "DBEdit1", "GCode");
    DBEdit1->setMaxLength(20);
    DBEdit1->setLatinInput(true);
    labelled("رقم المجموعة", DBEdit1, 0, 0);
    DBEdit2 = edit(fields, "DBEdit2", "GDesc");
    DBEdit2->setMaxLength(50);
    labelled("اسم المجموعة", DBEdit2, 0, 2);
    // The folder takes the row's width, and widens the window for a longer one (fitFolders).
    DBEdit3 = edit(fields, "DBEdit3", "GFolder");
    Platform::showPathLeftToRight(DBEdit3);
    labelled("المسار", DBEdit3, 1, 0, 3);
    // The drive: its letter and the list it is chosen from, together.
    auto *drive = new QWidget(fields);
    auto *driveLayout = new QHBoxLayout(drive);
    driveLayout->setContentsMargins(0, 0, 0, 0);
    driveLayout->addWidget(new QLabel(s("الحاوية"), drive));
    DBEdit4 = edit(drive, "DBEdit4", "GDrive");
    DBEdit4->setMaxLength(1);
    // Room for two wide letters and 16 pixels, though only one letter is accepted, so that the
    // letter is not cut by the frame.
    DBEdit4->setFixedWidth(DBEdit4->fontMetrics().horizontalAdvance(s("WW")) + 16);
    driveLayout->addWidget(DBEdit4);
    DriveCB = new QComboBox(drive);
    DriveCB->setObjectName(s("DriveCB"));
    DriveCB->addItems(Platform::Paths::driveLetters());
    driveLayout->addWidget(DriveCB, 1);
    form->addWidget(drive, 1, 4);
    // These three start locked: BNewClick opens the code, and BEditClick the folder and the drive
    // letter.
    for (Platform::DataEdit *locked : {DBEdit1, DBEdit3, DBEdit4})
        locked->setReadOnly(true);
    auto *accounts = new QGroupBox(s("الحسابات"), fields);
    auto *accountsLayout = new QVBoxLayout(accounts);
    ComboBox1 = new QComboBox(accounts);
    ComboBox1->setObjectName(s("ComboBox1"));
    // The order matters: BsaveClick takes index 1 as the choice that fills the new company's file
    // with the ready chart.
    ComboBox1->addItems({s("مجموعة فارغة"), s("الحسابات الثابتة فقط")});
    accountsLayout->addWidget(ComboBox1);
    form->addWidget(accounts, 0, 4);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 2);
    layout->addWidget(fields);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setDataset(&dm1f.TGroups);
    wwDBGrid1->setColumns({s("GCode"), s("GDesc"), s("GFolder"), s("GDrive")});
    const struct { const char *field; const char *title; int width; } titles[] = {
        {"GCode", "رقم المجموعة", 110}, {"GDesc", "اسم المجموعة", 240},
        {"GFolder", "المسار", FolderColumnWidth}, {"GDrive", "الحاوية", 70},
    };
    for (const auto &title : titles) {
        wwDBGrid1->setColumnTitle(s(title.field), s(title.title));
        wwDBGrid1->setColumnWidth(s(title.field), title.width);
    }
    // Rows are changed through the fields above; in the list a double click opens the company's
    // options.
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);
    // Both the edited folder and the listed ones can outgrow their place, so the widths are
    // measured again when the text changes and when rows arrive.
    connect(DBEdit3, &QLineEdit::textChanged, this, &TGroupsf::fitFolders);
    connect(wwDBGrid1->model(), &QAbstractItemModel::modelReset, this, &TGroupsf::fitFolders);
    connect(wwDBGrid1->model(), &QAbstractItemModel::rowsInserted, this, &TGroupsf::fitFolders);

    layout->addLayout(addButtonRow());

    connect(findButton(s("BNew")), &QAbstractButton::clicked, this, &TGroupsf::BNewClick);
    connect(findButton(s("BEdit")), &QAbstractButton::clicked, this, &TGroupsf::BEditClick);
    connect(findButton(s("Bsave")), &QAbstractButton::clicked, this, &TGroupsf::BsaveClick);
    connect(findButton(s("BDel")), &QAbstractButton::clicked, this, &TGroupsf::BdelClick);
    // A company being added can be abandoned until its code is accepted (its file is made
    // then), a change of one until it is saved.
    Core::ConnectCancelButton(*this, dm1f.TGroups);
    // Cancelling also locks the folder and the drive letter that BEditClick opened.
    connect(findButton(s("BCancel")), &QAbstractButton::clicked, this,
            [this] { setFolderEditable(false); });
    // textActivated comes only from a choice by the user, so the setCurrentText() calls that put
    // the list back do not enter DriveCBChange again.
    connect(DriveCB, &QComboBox::textActivated, this, &TGroupsf::DriveCBChange);
    // The drive comes before the code because the code is checked, and the file made, on the drive
    // chosen in the list.
    setTabOrder(DriveCB, ComboBox1);
    setTabOrder(ComboBox1, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
    resize(860, 520);
}

TGroupsf::~TGroupsf() = default;

void TGroupsf::fitFolders()
{
    // Room for the whole folder, up to what the rest of its row leaves of the screen.
    const int text = DBEdit3->fontMetrics().horizontalAdvance(DBEdit3->text());
    // A text 300 pixels wide asks for 324, unless LongestFolderWidth is smaller.
    DBEdit3->setMinimumWidth(qMin(text + 24, LongestFolderWidth));
    const QAbstractItemModel *list = wwDBGrid1->model();
    const int column = wwDBGrid1->columnOfField(s("GFolder"));
    if (!list || column < 0)
        return;
    // Starting from the standard width keeps short folders from narrowing the column; the widest
    // row then decides, up to the same limit as the edit box.
    int width = FolderColumnWidth;
    for (int row = 0; row < list->rowCount(); ++row)
        width = qMax(width, Platform::cellWidthNeeded(*wwDBGrid1, list->index(row, column)));
    wwDBGrid1->setColumnWidth(s("GFolder"), qMin(width, LongestFolderWidth));
}

// Asked of the dataset each time instead of being kept in a flag, so a cancelled row or a change
// of drive is seen at once.
bool TGroupsf::adding() const
{
    return m_dm1f.TGroups.state() == Platform::DatasetState::Insert;
}

// The code stays locked either way, because the company's file is found from its code and drive.
void TGroupsf::setFolderEditable(bool editable)
{
    DBEdit1->setReadOnly(true);
    DBEdit3->setReadOnly(!editable);
    DBEdit4->setReadOnly(!editable);
}

void TGroupsf::formButtonsUpdated(const QString &)
{
    // The list stays usable while adding, when it picks the new company's drive, and is closed
    // while an existing row is being changed.
    DriveCB->setEnabled(m_dm1f.TGroups.state() != Platform::DatasetState::Edit);
}

void TGroupsf::showEvent(QShowEvent *event)
{
    Admin::EngineFormWindow::showEvent(event);
    // A window gets a show event each time it is shown again; the tables and the drive are set up
    // only once.
    if (m_shown)
        return;
    m_shown = true;
    const bool shown = Platform::runReportingErrors([this] {
        Core::OpenTablesByName(m_dm1f, {s("TUsers"), s("TGroups"), s("TGroupsUsers")});
        m_shownDrive = m_companies.currentDrive();
        DriveCB->setCurrentText(m_shownDrive);
        m_dataModule.DataDrive = m_shownDrive;
        m_dataModule.DataFolder = Admin::CompaniesFile::folderOfDrive(m_shownDrive);
        Core::FormButtonAction(m_dm1f.TGroups, *this, s("Show"));
    });
    // The close is queued so that it runs after this show event has been dealt with, not inside
    // it.
    if (!shown)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TGroupsf::BNewClick()
{
    run("BNew");
    // Forgets the file of an earlier addition, so that a later save cannot fill that one with the
    // ready chart.
    m_newCompanyFile.clear();
    DBEdit1->setReadOnly(false);
    DBEdit3->setReadOnly(true);
    DBEdit4->setReadOnly(true);
    ComboBox1->setCurrentIndex(0);
    DriveCB->setEnabled(true);
    ComboBox1->setEnabled(true);
    DriveCB->setFocus();
}

// Accepts the code of the company being added and makes its file. Returns true when nothing is
// being added or the company was made, and false when the caller must not go on.
bool TGroupsf::DBEdit1Exit()
{
    Platform::Dataset &groups = m_dm1f.TGroups;
    if (!adding())
        return true;
    // The typed code must be in the row before createCompany(), which is given the row and not the
    // text.
    if (!DBEdit1->commit())
        return false;
    const QString code = DBEdit1->text().trimmed();
    const QString drive = DriveCB->currentText();
    Admin::CompaniesFile::CodeCheck check = Admin::CompaniesFile::CodeCheck::Accepted;
    if (!Platform::runReportingErrors([&] { check = m_companies.checkNewCode(code, drive); }))
        return false;
    using CodeCheck = Admin::CompaniesFile::CodeCheck;
    if (check != CodeCheck::Accepted) {
        Platform::messages().showMessage(Admin::CompaniesFile::messageOf(check));
        // These two can be corrected by typing, so the new row is kept and the cursor goes back to
        // the code.
        if (check == CodeCheck::Empty || check == CodeCheck::NotAFileName) {
            DBEdit1->setFocus();
        } else {
            // A code or file already there: the new row is dropped.
            groups.cancel();
            run("Show");
            findButton(s("BNew"))->setEnabled(true);
        }
        return false;
    }
    const bool made = Platform::runReportingErrors([&] {
        m_companies.createCompany(groups, drive, m_dm1f.CurUserCode);
    });
    if (!made) {
        DBEdit1->setFocus();
        return false;
    }
    // Kept for BsaveClick, which may still fill this file with the ready chart.
    m_newCompanyFile = Admin::CompaniesFile::companyFile(code, drive);
    findButton(s("Bsave"))->setEnabled(true);
    // Locked before the focus moves on: the focus-out handling in eventFilter() skips a read-only
    // code box, so the code is not accepted a second time.
    DBEdit1->setReadOnly(true);
    DBEdit2->setFocus();
    return true;
}

void TGroupsf::BEditClick()
{
    Core::SetFormEditMode(*this, false, s("BEdit"));
    Platform::runReportingErrors([this] {
        if (!m_dm1f.TGroups.isEmpty())
            m_dm1f.TGroups.edit();
    });
    setFolderEditable(true);
    // The drive list changes which users database is open, which must not happen under a row being
    // edited; DriveCBChange refuses it as well.
    DriveCB->setEnabled(false);
    DBEdit2->setFocus();
    findButton(s("Bsave"))->setEnabled(true);
}

void TGroupsf::BsaveClick()
{
    // Read first, so that it tells where the user was when saving, whatever committing the edits
    // does to the focus.
    const bool inCode = DBEdit1->hasFocus();
    if (!commitEdits())
        return;
    if (adding()) {
        // The company is made when its code is accepted: F8 in the code box accepts it first.
        if (!inCode || !DBEdit1Exit())
            return;
    }
    const bool saved = Platform::runReportingErrors([this] {
        // The file name is set only by an addition, so saving a change to an existing company
        // never fills a chart.
        if (!m_newCompanyFile.isEmpty() && ComboBox1->currentIndex() == 1)
            Core::DatabaseFiles::fillReadyChart(m_newCompanyFile);
        // Cleared after the filling and before the save: if the filling fails, a second save tries
        // it again, and if only the save fails, the chart is not filled twice.
        m_newCompanyFile.clear();
        Core::FormButtonAction(m_dm1f.TGroups, *this, s("BSave"));
    });
    if (saved)
        setFolderEditable(false);
}

void TGroupsf::BdelClick()
{
    Platform::Dataset &groups = m_dm1f.TGroups;
    if (!groups.isActive() || groups.isEmpty()) {
        Platform::messages().critical(s("لا يوجد ملفات للحذف"), s("خطأ"));
        return;
    }
    if (Platform::messages().ask(question("حذف", "سيتم حذف السجل"))
        != Platform::MessageService::Answer::Yes)
        return;
    Platform::runReportingErrors([this, &groups] {
        // A company whose code is not accepted yet is only a new row, so dropping the row is
        // enough and deleteCompany() is not called.
        if (adding()) {
            groups.cancel();
        } else {
            // The path is built before the deletion, while the row still gives the code and the
            // drive; the messages below need it afterwards.
            const QString file = QDir::toNativeSeparators(Admin::CompaniesFile::companyFile(
                groups.field(s("GCode")).asString(), groups.field(s("GDrive")).asString()));
            using Deletion = Admin::CompaniesFile::Deletion;
            const bool present = QFileInfo::exists(file);
            if (present)
                Platform::messages().showMessage(file);
            switch (m_companies.deleteCompany(groups)) {
            case Deletion::Deleted:
                Platform::messages().showMessage(file + QLatin1Char('\n')
                                                 + s("تم حذف الملفات المتعلقة بالسجل "));
                break;
            case Deletion::FileMissing:
                Platform::messages().showMessage(s("لم أجد قاعدة بيانات ") + file);
                break;
            case Deletion::InUse:
                Platform::messages().showMessage(Admin::CompaniesFile::inUseMessage(file));
                break;
            case Deletion::FileKept:
                Platform::messages().showMessage(s("تعذر حذف ملف المجموعة") + QLatin1Char('\n')
                                                 + file);
                break;
            }
        }
        // Reached after a dropped row and after each outcome above, also when the file was missing
        // or in use; an error thrown on the way skips it.
        Core::FormButtonAction(groups, *this, s("BDel"));
    });
}

void TGroupsf::DriveCBChange(const QString &driveLetter)
{
    if (driveLetter == m_shownDrive)
        return;
    if (m_dm1f.TGroups.state() == Platform::DatasetState::Edit) {
        DriveCB->setCurrentText(m_shownDrive);
        return;
    }
    // Remembered now, because opening another drive can end the new row, and the test at the end
    // needs to know there was one.
    const bool wasAdding = adding();
    Platform::runReportingErrors([&] {
        bool open = Admin::CompaniesFile::driveHasFolder(driveLetter);
        if (!open) {
            Platform::MessageService::Message ask =
                question("لا توجد مجموعات على الحاوية المختارة", "هل ترغب في فتح مجلد جديد");
            open = Platform::messages().ask(ask) == Platform::MessageService::Answer::Yes;
        }
        // Another drive's users database is entered by logging in there.
        const auto enter = [this, &driveLetter](const QString &usersFile) {
            return Tpasswf::moveToUsersDatabase(usersFile, driveLetter, this,
                                                Tpasswf::Entrant::Administrator);
        };
        // With C shown and D chosen, answering No to the new folder or not getting through
        // openDrive() puts the list back to C; m_shownDrive and the data module change only after
        // success.
        if (!open || !m_companies.openDrive(driveLetter, true, enter)) {
            DriveCB->setCurrentText(m_shownDrive);
            return;
        }
        m_shownDrive = driveLetter;
        m_dataModule.DataDrive = driveLetter;
        Core::FormButtonAction(m_dm1f.TGroups, *this, s("Show"));
    });
    // The users database changed under the company being added: it is added on the new drive.
    if (wasAdding && !adding() && m_shownDrive == driveLetter)
        BNewClick();
}

void TGroupsf::wwDBGrid1DblClick()
{
    Platform::Dataset &groups = m_dm1f.TGroups;
    // A row being added or changed blocks this, so the options open only for a company as it is
    // stored.
    if (!groups.isActive() || groups.isEmpty() || groups.isEditing())
        return;
    const QString code = groups.field(s("GCode")).asString();
    const QString name = groups.field(s("GDesc")).asString();
    const QString drive = groups.field(s("GDrive")).asString();
    Platform::runReportingErrors([&] {
        Admin::showGroupOptionsOfCompany(m_dm1f, m_dataModule,
                                         Admin::CompaniesFile::companyFile(code, drive), name,
                                         this);
    });
}

void TGroupsf::closeEvent(QCloseEvent *event)
{
    const bool closed = Platform::runReportingErrors([this] {
        Platform::Dataset &groups = m_dm1f.TGroups;
        // A changed row is saved on closing without asking, but a new company whose code was not
        // accepted is not.
        if (groups.isEditing() && groups.isModified() && !adding())
            groups.post();
        Core::CloseTablesByName(m_dm1f, {s("TGroups")}, false);
    });
    if (!closed) {
        // After a failed save the window stays open, so the typed changes are not lost.
        event->ignore();
        return;
    }
    Admin::EngineFormWindow::closeEvent(event);
}

bool TGroupsf::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow).
    if (!isVisible())
        return Admin::EngineFormWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == DriveCB)
            m_dataModule.DataDrive = DriveCB->currentText();
        else if (watched == ComboBox1)
            ComboBox1->setCurrentIndex(0);
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Going to "تجاهل" or "خروج" leaves the new company: its code is not accepted then.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !isFocusGoingToAbandon();
        if (left && watched == DBEdit1 && adding() && !DBEdit1->isReadOnly())
            DBEdit1Exit();
        else if (left && watched == DriveCB && adding() && reason == Qt::TabFocusReason)
            ComboBox1->setFocus();
        break;
    }
    case QEvent::KeyPress:
        if (watched == ComboBox1) {
            // Only "&" and "(" may be typed in the accounts list.
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            // Keys with no text or a control character, such as the arrows, Tab and Enter, pass
            // through; a typed "a" is swallowed here.
            if (!typed.isEmpty() && typed.at(0).isPrint() && typed != s("&") && typed != s("("))
                return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Mouse events of an item view arrive at its viewport, not at the grid itself, so the
        // viewport is what is compared.
        if (watched == wwDBGrid1->viewport()) {
            wwDBGrid1DblClick();
            return true;
        }
        break;
    default:
        break;
    }
    return Admin::EngineFormWindow::eventFilter(watched, event);
}
