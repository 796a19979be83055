/*
 * Builds a window of two folder panes with buttons between and under them, and runs the chosen
 * action on the selected entries one at a time. The rules and the file work are left to
 * Admin::DataCopy; the code here asks the questions, tells failures and refreshes the pane that
 * changed. Copying out and dated copies go through copyOne, which checks for a refusal, asks, then
 * copies, while restoring calls restoreFile directly and asks nothing. A failed entry does not
 * stop the ones after it, except when the folder for dated copies cannot be made.
 */
#include "tcopydataf.h"

#include "datacopy.h"
#include "folderpane.h"

#include "core/tdatamodule1.h"
#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The Arabic captions are UTF-8 literals, so they must come through here; fromLatin1 is kept for
// plain ASCII object names.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// "تأكيد" questions: Yes and No, with the default answer given (No before a file is
// written over, so that Enter never replaces one).
bool confirmed(const char *text, Platform::MessageService::Answer defaultAnswer)
{
    return Platform::messages().askYesNo(s(text), s("تأكيد"), defaultAnswer,
                                         Platform::MessageService::Icon::Question);
}

// Serves refusals as well as failed copies: when nothing was tried, the caller fills a Result by
// hand, so both are worded by the same failureMessage.
void tellFailure(const char *what, const Admin::DataCopy::Result &result)
{
    Platform::messages().showMessage(Admin::DataCopy::failureMessage(s(what), result));
}

// Lets the lists and the window show each step while a run of copies goes on.
void showProgress()
{
    // Clicks and keys stay queued during the run, so the user cannot start a second copy or a
    // deletion from inside the loop that called this.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TCopyDataF::TCopyDataF(const QString &dataFolder, const QString &otherFolder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyDataF"));
    // The window must be created with new, and a pointer kept to it is dangling once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("نسخ و إرجاع البيانات"));

    const QString data = dataFolder.isEmpty() ? Platform::Paths::dataRoot() : dataFolder;
    // The copies pane opens at the program's backup folder, where the automatic copies are; it
    // may go on to any folder (a removable disk, another drive).
    QString other = otherFolder;
    // Only the default folder is created here; a folder passed in is used as it stands. When the
    // backup folder cannot be made, the pane starts at the home folder.
    if (other.isEmpty()) {
        other = Platform::Paths::backupRoot();
        if (!Platform::PrivateFiles::makeFolder(other))
            other = QDir::homePath();
    }
    Platform::PrivateFiles::makeFolder(data);
    // The data pane has the data folder as both root and start, while the other has "/" as root
    // and can therefore reach the data folder too. This pane's root is what copyOne and
    // deleteEntries later hand to the refusal checks.
    m_dataPane = new Admin::FolderPane(s("ملفات البيانات"), data, data, this);
    m_dataPane->setObjectName(QStringLiteral("DataPane"));
    m_otherPane = new Admin::FolderPane(s("مجلد النسخ"), QStringLiteral("/"), other, this);
    m_otherPane->setObjectName(QStringLiteral("OtherPane"));

    m_dataPane->buttonRow()->addWidget(button("BNewDataFolder", "مجلد جديد"));
    m_dataPane->buttonRow()->addWidget(button("BDeleteData", "حذف"));
    m_dataPane->buttonRow()->addWidget(button("BInternalCopy", "نسخ إحتياطي داخلي"));
    m_dataPane->buttonRow()->addStretch();
    m_otherPane->buttonRow()->addWidget(button("BNewOtherFolder", "مجلد جديد"));
    m_otherPane->buttonRow()->addWidget(button("BDeleteOther", "حذف"));
    m_otherPane->buttonRow()->addStretch();

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(button("BCopyOut", "< نسخ البيانات <"));
    middle->addWidget(button("BRestore", ">إرجاع البيانات >"));
    middle->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_dataPane, 1);
    layout->addLayout(middle);
    layout->addWidget(m_otherPane, 1);

    // Looks the button up by object name, so every button must already exist and the names must
    // match those given to button() exactly. A name that finds nothing leaves the action
    // unconnected, with no more than a runtime warning.
    auto connectButton = [this](const char *name, auto action) {
        connect(findChild<QPushButton *>(QString::fromLatin1(name)), &QPushButton::clicked, this,
                action);
    };
    connectButton("BCopyOut", [this] { copyOut(); });
    connectButton("BRestore", [this] { restore(); });
    connectButton("BInternalCopy", [this] { datedCopy(); });
    connectButton("BNewDataFolder", [this] { newFolder(m_dataPane); });
    connectButton("BNewOtherFolder", [this] { newFolder(m_otherPane); });
    connectButton("BDeleteData", [this] { deleteEntries(m_dataPane); });
    connectButton("BDeleteOther", [this] { deleteEntries(m_otherPane); });
    connect(m_dataPane, &Admin::FolderPane::newFolderRequested, this,
            [this] { newFolder(m_dataPane); });
    connect(m_otherPane, &Admin::FolderPane::newFolderRequested, this,
            [this] { newFolder(m_otherPane); });

    // Cancel gives nullopt, which keeps it apart from an empty name accepted with OK: that one
    // still goes on to makeFolder.
    askFolderName = [](QWidget *parent) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(parent, s("إسم المجلد"),
                                                   s("أدخل إسم المجلد الجديد"), QLineEdit::Normal,
                                                   s("مجلد جديد"), &ok);
        if (!ok)
            return std::nullopt;
        return name;
    };
    // Called anew for each entry of datedCopy, so a replacement set after construction takes
    // effect at once.
    today = [] { return Platform::Clock::today(); };
    resize(1100, 640);
}

TCopyDataF::~TCopyDataF() = default;

QPushButton *TCopyDataF::button(const char *name, const char *caption)
{
    auto *created = new QPushButton(s(caption), this);
    created->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so without this Enter could press one and start
    // a copy or a deletion.
    created->setAutoDefault(false);
    return created;
}

void TCopyDataF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shown without waiting over the launcher, the window takes the keyboard itself: without a
    // window manager nothing else gives it, and the keys would go to the launcher behind it.
    activateWindow();
    if (m_shown)
        return;
    m_shown = true;
    // Done on the first show only, so later shows keep the state the user left. The 1100 pixels
    // set in the constructor do not fit a screen 800 wide.
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The refusal is checked before the overwrite question, so nobody is asked to confirm a copy that
// would then be refused. False means the user has already been told why, and the callers need not
// report it again.
bool TCopyDataF::copyOne(const QString &source, const QString &target, const char *failure)
{
    if (const std::optional<QString> refusal =
            Admin::DataCopy::copyRefusal(source, target, m_dataPane->root())) {
        Admin::DataCopy::Result result;
        result.target = target;
        result.detail = *refusal;
        tellFailure(failure, result);
        return false;
    }
    if (QFileInfo::exists(target)
        && !confirmed("الملف موجود مسبقاً ..هل تريد النسخ ؟", Platform::MessageService::Answer::No))
        return true;   // declined: this entry only is skipped
    const Admin::DataCopy::Result result = Admin::DataCopy::copyFile(source, target);
    if (!result.ok)
        tellFailure(failure, result);
    return result.ok;
}

void TCopyDataF::copyOut()
{
    for (const QString &entry : m_dataPane->selectedEntries()) {
        // The copy keeps its file name: "/data/a.db" with the other pane at "/media/disk" goes to
        // "/media/disk/a.db".
        copyOne(entry, QDir(m_otherPane->folder()).filePath(QFileInfo(entry).fileName()),
                "تعذر نسخ الملف");
        m_otherPane->refresh();
        showProgress();
    }
}

void TCopyDataF::restore()
{
    // Never over a file of the data folder, and only the program's own databases: whatever is
    // not restored is said, with why.
    for (const QString &entry : m_otherPane->selectedEntries()) {
        // No question is asked here: restoreFile decides alone, and its refusals come back as a
        // result that is not ok. The loop then goes on with the next entry.
        const Admin::DataCopy::Result result =
            Admin::DataCopy::restoreFile(entry, m_dataPane->folder());
        if (!result.ok)
            tellFailure("لم يتم إرجاع الملف", result);
        m_dataPane->refresh();
        showProgress();
    }
}

void TCopyDataF::datedCopy()
{
    for (const QString &entry : m_dataPane->selectedEntries()) {
        const QString folder = QDir(m_dataPane->folder())
                                   .filePath(QString::fromLatin1(Admin::DataCopy::DatedCopiesFolder));
        // Made inside the loop, so an empty selection creates no folder. A failure ends the whole
        // run, because the remaining entries would need the same folder.
        if (!Platform::PrivateFiles::makeFolder(folder)) {
            Admin::DataCopy::Result result;
            result.target = folder;
            result.detail = s("تعذر إنشاء مجلد النسخ الداخلية: راجع صلاحيات مجلد البيانات");
            result.logDetail = s("cannot create the folder ") + folder;
            tellFailure("تعذر إنشاء المجلد", result);
            return;
        }
        copyOne(entry, Admin::DataCopy::datedCopyTarget(m_dataPane->folder(), entry, today()),
                "تعذر عمل النسخة الاحتياطية");
        m_dataPane->refresh();
        showProgress();
    }
}

void TCopyDataF::newFolder(Admin::FolderPane *pane)
{
    // An unset askFolderName counts as a cancel; calling an empty std::function would throw.
    const std::optional<QString> name = askFolderName ? askFolderName(this) : std::nullopt;
    if (!name)
        return;
    const Admin::DataCopy::Result result = Admin::DataCopy::makeFolder(pane->folder(), *name);
    if (!result.ok)
        tellFailure("تعذر إنشاء المجلد", result);
    pane->refresh();
}

void TCopyDataF::deleteEntries(Admin::FolderPane *pane)
{
    for (const QString &entry : pane->selectedEntries()) {
        // The data pane's root is passed whichever pane is being deleted from, because the other
        // pane can be showing the data folder as well.
        if (const std::optional<QString> refusal =
                Admin::DataCopy::deleteRefusal(entry, m_dataPane->root())) {
            Admin::DataCopy::Result result;
            result.target = entry;
            result.detail = *refusal;
            tellFailure("تعذر الحذف", result);
            continue;
        }
        // Each entry gets its own question, and declining one only skips to the next.
        if (!confirmed("هل أنت متأكد ؟", Platform::MessageService::Answer::Yes))
            continue;
        const Admin::DataCopy::Result result = Admin::DataCopy::remove(entry);
        if (!result.ok)
            tellFailure("تعذر الحذف", result);
        pane->refresh();
        showProgress();
    }
}
