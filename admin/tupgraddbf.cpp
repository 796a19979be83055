/*
 * Lists the registered companies, lets the user choose some and upgrades the users database and
 * then the chosen company files. The choice is a set of lower-cased company codes, m_chosen, which
 * the grid's cell styler, the selection buttons and the start button all read or change.
 * BStartClick first has refusalOfChosen look for files in use, then runs DatabaseUpgrade on the
 * main thread, whose callbacks move the progress bars. m_drive decides the data folder; changing
 * it means entering that drive's users database, after which the list is opened again. Two buttons
 * match registrations with the files on disk.
 */
#include "tupgraddbf.h"

#include "companiesfile.h"
#include "databaseupgrade.h"

#include "core/databasefiles.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfirstform.h"
#include "core/tpasswf.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcell.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A system question with Yes and No, No by default.
bool askNoByDefault(const QString &text, const QString &title)
{
    Platform::MessageService::Message question;
    question.text = text;
    question.title = title;
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.icon = Platform::MessageService::Icon::Question;
    question.defaultAnswer = Platform::MessageService::Answer::No;
    question.isQuestion = true;
    return Platform::messages().ask(question) == Platform::MessageService::Answer::Yes;
}

// Repaints the labels and bars while the upgrade runs on the main thread, a few times a second.
void showProgress()
{
    // The timer is kept between calls. The first call finds it not started and draws at once;
    // after that, calls within 100 ms return, so there are at most about ten repaints a second.
    static QElapsedTimer shown;
    if (shown.isValid() && shown.elapsed() < 100)
        return;
    shown.start();
    // Input events are held back, so a click on a button cannot start a second run or close the
    // window in the middle of an upgrade.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Platform::Dataset &groups()
{
    return Dm1F->TGroups;
}

// Whether a window of the program other than the launcher and `self` is open: the company the
// program has open is then shown (or being worked) in it.
bool otherWindowsOpen(const QWidget *self)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [self](const QWidget *window) {
        const Qt::WindowType type = window->windowType();
        return window->isVisible() && window != self && window != FirstForm
            && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
    });
}

} // namespace

TUpgradDbF::TUpgradDbF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UpgradDbF"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("تحديث قاعدة البيانات"));
    auto *layout = new QVBoxLayout(this);

    auto *progress = new QGroupBox(s("تقدم عملية التحديث"), this);
    auto *progressLayout = new QGridLayout(progress);
    ProgressBar1 = new QProgressBar(progress);
    ProgressBar2 = new QProgressBar(progress);
    ProgressBar3 = new QProgressBar(progress);
    LCompany = new QLabel(progress);
    LCompany->setObjectName(QStringLiteral("LCompany"));
    LTable = new QLabel(progress);
    LTable->setObjectName(QStringLiteral("LTable"));
    progressLayout->addWidget(new QLabel(s("التقدم فى الجدول الحالى"), progress), 0, 0);
    progressLayout->addWidget(ProgressBar1, 0, 1);
    progressLayout->addWidget(new QLabel(s("الجداول"), progress), 1, 0);
    progressLayout->addWidget(ProgressBar2, 1, 1);
    progressLayout->addWidget(new QLabel(s("المجموعات"), progress), 2, 0);
    progressLayout->addWidget(ProgressBar3, 2, 1);
    progressLayout->addWidget(LCompany, 3, 0);
    progressLayout->addWidget(LTable, 3, 1);
    BStart = new QPushButton(s("إبدأ"), progress);
    BStart->setObjectName(QStringLiteral("BStart"));
    BClose = new QPushButton(s("إغلاق"), progress);
    BClose->setObjectName(QStringLiteral("BClose"));
    // The buttons beside the bars: the list below keeps its rows in sight.
    progressLayout->addWidget(BStart, 0, 2);
    progressLayout->addWidget(BClose, 1, 2);
    layout->addWidget(progress);

    auto *list = new QGroupBox(s("قائمة المجموعات : نقر مزدوج أو المسافة للإختيار وإلغاء الإختيار"),
                               this);
    auto *listLayout = new QVBoxLayout(list);
    wwDBGrid1 = new Platform::DataGrid(list);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataset(&groups());
    wwDBGrid1->setColumns({QStringLiteral("GCode"), QStringLiteral("GDesc"), QStringLiteral("GPaht"),
                           QStringLiteral("GDrive")});
    wwDBGrid1->setColumnTitle(QStringLiteral("GCode"), s("رقم المجموعة"));
    wwDBGrid1->setColumnTitle(QStringLiteral("GDesc"), s("اسم المجموعة"));
    wwDBGrid1->setColumnTitle(QStringLiteral("GPaht"), s("المسار"));
    wwDBGrid1->setColumnTitle(QStringLiteral("GDrive"), s("الحاوية"));
    // A company's folder is the longest thing the list shows.
    wwDBGrid1->setColumnWidth(QStringLiteral("GPaht"), 340);
    wwDBGrid1->setReadOnly(true);
    // The chosen companies stand out.
    wwDBGrid1->setCellStyler([this](const Platform::GridCell &cell, Platform::CellStyle &style) {
        // The styler is called as cells are drawn, so after a change of m_chosen a viewport update
        // is enough to recolour the rows. Codes are compared in lower case, as they are stored.
        if (m_chosen.contains(cell.value(QStringLiteral("GCode")).toString().toLower())) {
            style.background = QColor(0xC6, 0xEF, 0xCE);
            style.font.setBold(true);
        }
    });
    // Keys arrive at the grid itself but mouse events at its viewport, so eventFilter has to watch
    // both.
    wwDBGrid1->installEventFilter(this);
    wwDBGrid1->viewport()->installEventFilter(this);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    listLayout->addWidget(wwDBGrid1);
    layout->addWidget(list, 1);

    auto *panel = new QGridLayout;
    DriveCB = new QComboBox(this);
    DriveCB->setObjectName(QStringLiteral("DriveCB"));
    DriveCB->addItems(Platform::Paths::driveLetters());
    DriveCB->installEventFilter(this);
    BRemoveMissing = new QPushButton(s("حذف اسماء المجموعات المسجلة وليس لها قاعدة بيانات"), this);
    BRemoveMissing->setObjectName(QStringLiteral("BRemoveMissing"));
    BAddUnregistered = new QPushButton(s("إضافة اسماء مجموعات لها قاعدة بيانات وغير مسجلة"), this);
    BAddUnregistered->setObjectName(QStringLiteral("BAddUnregistered"));
    BSelectAll = new QPushButton(s("إختيار كل المجموعات"), this);
    BSelectAll->setObjectName(QStringLiteral("BSelectAll"));
    BClearAll = new QPushButton(s("إلغاء كل الإختيارات"), this);
    BClearAll->setObjectName(QStringLiteral("BClearAll"));
    BClearAll->setEnabled(false);
    // Two rows, so that the long captions fit a small screen.
    panel->addWidget(BRemoveMissing, 0, 0, 1, 2);
    panel->addWidget(BAddUnregistered, 0, 2, 1, 2);
    panel->addWidget(DriveCB, 1, 0);
    panel->setColumnStretch(1, 1);
    panel->addWidget(BSelectAll, 1, 2);
    panel->addWidget(BClearAll, 1, 3);
    layout->addLayout(panel);
    Platform::compactLayouts(this);

    connect(BStart, &QPushButton::clicked, this, &TUpgradDbF::BStartClick);
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BSelectAll, &QPushButton::clicked, this, &TUpgradDbF::BSelectAllClick);
    connect(BClearAll, &QPushButton::clicked, this, &TUpgradDbF::BClearAllClick);
    connect(BRemoveMissing, &QPushButton::clicked, this, &TUpgradDbF::BRemoveMissingClick);
    connect(BAddUnregistered, &QPushButton::clicked, this, &TUpgradDbF::BAddUnregisteredClick);
    // textActivated comes only from a choice by the user, so setCurrentText can put a drive back
    // without starting DriveCBChange again.
    connect(DriveCB, &QComboBox::textActivated, this, &TUpgradDbF::DriveCBChange);
    for (QPushButton *button : {BStart, BClose, BSelectAll, BClearAll, BRemoveMissing, BAddUnregistered}) {
        // Otherwise the dialog would press a button for an Enter typed in the list or the drive
        // box.
        button->setAutoDefault(false);
        button->installEventFilter(this);   // Enter presses the button that has the keyboard
    }
    // The work starts in the list: the companies are chosen there before "إبدأ", which Tab
    // reaches with "إغلاق" once past the list's own buttons.
    setTabOrder(BClearAll, BStart);
    setTabOrder(BStart, BClose);
    wwDBGrid1->setFocus();
    resize(900, 600);
}

TUpgradDbF::~TUpgradDbF() = default;

QString TUpgradDbF::dataFolder() const
{
    // Until the first show sets m_drive, the folder comes from the data module, or from the
    // default root when that has none. Afterwards the drive decides, so changing m_drive moves the
    // paths built from this folder.
    if (!m_drive.isEmpty())
        return Platform::Paths::dataRootOfDrive(m_drive);
    return DataModule1 && !DataModule1->DataFolder.isEmpty() ? DataModule1->DataFolder
                                                             : Platform::Paths::dataRoot();
}

QString TUpgradDbF::backupFolderOfRun() const
{
    // Called once a run, so all the databases of a run share one folder. A start at 14:07:09 gives
    // a name ending in -140709, and a later run gets another folder.
    return QDir(Platform::Paths::backupRoot())
        .filePath(s("Upgrade/") + Platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

void TUpgradDbF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    // dataFolder is asked while m_drive is still empty, so it gives the folder in use, from which
    // the drive is derived.
    m_drive = Platform::Paths::driveOfDataRoot(dataFolder());
    DriveCB->setCurrentText(m_drive);
    try {
        if (!groups().isActive())
            groups().open();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void TUpgradDbF::closeEvent(QCloseEvent *event)
{
    try {
        // A failure to close the list is passed over, so that the window can still be closed.
        groups().close();
    } catch (const Platform::AppError &) {
    }
    QDialog::closeEvent(event);
}

void TUpgradDbF::resetProgress()
{
    for (QProgressBar *bar : {ProgressBar1, ProgressBar2, ProgressBar3}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    LCompany->clear();
    LTable->clear();
}

void TUpgradDbF::requeryGroups()
{
    // Errors are left to the callers, which run this inside their own try blocks. An open list is
    // read again; one whose opening failed earlier is opened now.
    if (groups().isActive())
        groups().requery();
    else
        groups().open();
    wwDBGrid1->viewport()->update();
}

void TUpgradDbF::toggleCurrent()
{
    if (!groups().isActive() || groups().isEmpty())
        return;
    const QString code = groups().field(QStringLiteral("GCode")).asString().toLower();
    // remove tells whether the code was there: a chosen company is dropped, any other is added.
    if (!m_chosen.remove(code))
        m_chosen.insert(code);
    wwDBGrid1->viewport()->update();
}

void TUpgradDbF::BSelectAllClick()
{
    try {
        // Reads the codes from the database with a statement of its own, so the current row of the
        // grid does not move. Codes already chosen are kept, since a set ignores duplicates.
        Platform::Statement codes(Dm1F->ADOGroupsUsers, s("SELECT lower(GCode) FROM Groups"));
        while (codes.next())
            m_chosen.insert(codes.value(0).toString());
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
        return;
    }
    BSelectAll->setEnabled(false);
    BClearAll->setEnabled(true);
    wwDBGrid1->viewport()->update();
}

void TUpgradDbF::BClearAllClick()
{
    m_chosen.clear();
    BSelectAll->setEnabled(true);
    BClearAll->setEnabled(false);
    wwDBGrid1->viewport()->update();
}

// Gives the message for the first chosen company whose file is in use, in the order of the codes,
// or an empty string when the run may start. It may close the company this program has open.
QString TUpgradDbF::refusalOfChosen()
{
    Admin::CompaniesFile companies(*Dm1F, *DataModule1);
    Platform::Statement rows(Dm1F->ADOGroupsUsers, s("SELECT GCode FROM Groups ORDER BY GCode"));
    while (rows.next()) {
        if (!m_chosen.contains(rows.value(0).toString().toLower()))
            continue;
        const QString file = QDir(dataFolder()).filePath(rows.value(0).toString() + s(".mdb"));
        // The company this program has open: refused while a window may show it, otherwise
        // closed here (the launcher opens it again when chosen).
        if (companies.holdsFile(file)) {
            if (otherWindowsOpen(this))
                return Admin::CompaniesFile::upgradeInUseMessage(file);
            // The file is let go before the check below, so that this program's own hold on it
            // does not count as use.
            companies.releaseFile(file);
        }
        if (Platform::isDatabaseInUse(file))
            return Admin::CompaniesFile::upgradeInUseMessage(file);
    }
    return {};
}

void TUpgradDbF::BStartClick()
{
    // Nothing is upgraded, not even the users database, while a chosen company is open.
    try {
        if (const QString refusal = refusalOfChosen(); !refusal.isEmpty()) {
            Platform::messages().showMessage(refusal);
            return;
        }
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
        return;
    }
    Admin::DatabaseUpgrade upgrade(backupFolderOfRun());
    upgrade.onTable = [this](const QString &table, int done, int count) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so an empty count is shown
        // as a range of 0 to 1.
        ProgressBar2->setRange(0, std::max(1, count));
        ProgressBar2->setValue(done);
        LTable->setText(table);
        showProgress();
    };
    upgrade.onColumn = [this](int done, int count) {
        ProgressBar1->setRange(0, std::max(1, count));
        ProgressBar1->setValue(done);
    };
    try {
        LCompany->setText(s("GroupsUsers"));
        // The users database goes first, as the company list below is read from it.
        upgrade.upgradeUsersDatabase(
            Dm1F->ADOGroupsUsers.path(),
            Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::UsersFile));
        // The upgrade worked on the file of a connection that is open here, so the connection is
        // told that its tables may have changed.
        Dm1F->ADOGroupsUsers.schemaChanged();

        // The chosen companies in the order of the list.
        QList<QPair<QString, QString>> companies;
        {
            // The statement ends with this block, so no read of the Groups table stays open during
            // the long upgrades that follow.
            Platform::Statement rows(Dm1F->ADOGroupsUsers,
                                     s("SELECT GCode, GDesc FROM Groups ORDER BY GCode"));
            while (rows.next())
                if (m_chosen.contains(rows.value(0).toString().toLower()))
                    companies.append({rows.value(0).toString(), rows.value(1).toString()});
        }
        ProgressBar3->setRange(0, std::max<qsizetype>(1, companies.size()));
        int done = 0;
        for (const auto &company : companies) {
            LCompany->setText(company.first);
            // The bar counts finished companies: with three chosen it shows 0, 1 and 2 while they
            // are worked on, and the reset follows the last.
            ProgressBar3->setValue(done);
            showProgress();
            const QString file = QDir(dataFolder()).filePath(company.first + s(".mdb"));
            upgrade.upgradeCompanyFile(
                file, company.second,
                Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile));
            if (Dm1F->ADOAccnt.isOpen() && Dm1F->ADOAccnt.path() == file)
                Dm1F->ADOAccnt.schemaChanged();
            ++done;
        }
    } catch (const Platform::AppError &error) {
        // An error ends the whole run: companies earlier in the list have been through their
        // upgrade, later ones are left untouched.
        resetProgress();
        Platform::showError(error);
        return;
    }
    resetProgress();
    Platform::messages().showMessage(s("تمت عملية التحديث"));
}

void TUpgradDbF::DriveCBChange(const QString &letter)
{
    // The codes belong to the list of the drive being left and could match other companies on the
    // new one.
    m_chosen.clear();
    const QString folder = Platform::Paths::dataRootOfDrive(letter);
    if (!QDir(folder).exists()) {
        Platform::messages().showMessage(s("لا توجد مجموعات على الحاوية المختارة"));
        // The box already shows the new letter, so it is set back to the drive still in use; the
        // same is done when the login is given up.
        DriveCB->setCurrentText(m_drive);
        return;
    }
    try {
        // Another drive's users database is entered by logging in there.
        if (!Tpasswf::moveToUsersDatabase(QDir(folder).filePath(s("GroupsUsers.mdb")), letter,
                                          this, Tpasswf::Entrant::Administrator)) {
            DriveCB->setCurrentText(m_drive);
            return;
        }
        // The list is closed while the three records of the place change together, the drive here
        // and the drive and folder in the data module, and then opened on the new users database.
        groups().close();
        m_drive = letter;
        if (DataModule1) {
            DataModule1->DataDrive = letter;
            DataModule1->DataFolder = folder;
        }
        groups().open();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
    wwDBGrid1->viewport()->update();
}

void TUpgradDbF::BRemoveMissingClick()
{
    try {
        for (const QString &code :
             Admin::CompanyFiles::registeredWithoutFile(Dm1F->ADOGroupsUsers, dataFolder())) {
            if (askNoByDefault(code, s("تأكيد الحذف"))) {
                Admin::CompanyFiles::unregister(Dm1F->ADOGroupsUsers, code);
                // Without this, a company registered later under the same code would come up
                // already chosen.
                m_chosen.remove(code.toLower());
            }
        }
        requeryGroups();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void TUpgradDbF::BAddUnregisteredClick()
{
    try {
        for (const QString &name :
             Admin::CompanyFiles::filesNotRegistered(Dm1F->ADOGroupsUsers, dataFolder())) {
            // Each file is asked about separately. The new registration is given the folder and
            // drive now selected and the current user's code; the list is read again once, after
            // the last question.
            if (askNoByDefault(name, s(" إضافة مجموعة غير مسجلة   ")))
                Admin::CompanyFiles::registerFile(Dm1F->ADOGroupsUsers, name, dataFolder(),
                                                  m_drive, Dm1F->CurUserCode);
        }
        requeryGroups();
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

bool TUpgradDbF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == DriveCB) {
        // Merely entering the drive box drops the choice, even when the same drive is kept
        // afterwards. Nothing is returned here, so the box still handles its focus event.
        m_chosen.clear();
        wwDBGrid1->viewport()->update();
        if (DataModule1)
            DataModule1->DataDrive = DriveCB->currentText();
    }
    // Enter on a button presses it once the key has been handled (what the button runs may
    // show a message, which is then drawn over the window also without a window manager); no
    // button is pressed by an Enter typed elsewhere.
    if (auto *button = qobject_cast<QPushButton *>(watched); button && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The click waits for the event loop to come round, and tying it to the button cancels
            // it if the button is deleted first. Returning true keeps the dialog from handling the
            // same key.
            QTimer::singleShot(0, button, &QAbstractButton::click);
            return true;
        }
    }
    // Enter on the drive moves on, as Tab does.
    if (watched == DriveCB && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggleCurrent();
        return true;
    }
    if (watched == wwDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QDialog::eventFilter(watched, event);
        toggleCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
