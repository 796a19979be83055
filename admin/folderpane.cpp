/*
 * Shows one folder at a time as a path box, a folder tree and a file list, never leaving the root
 * given at construction. Typing a path, clicking the tree, double-clicking a folder and the up
 * button all end in setFolder, which checks the path, moves the tree, refills the list through
 * refresh and then emits folderChanged. Each list row carries its full path and plain name as item
 * data, and the selection methods read those instead of the displayed text.
 */
#include "folderpane.h"

#include "datacopy.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/pathtext.h"
#include "platform/widgets/windowroom.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Admin {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// PathRole holds the absolute path and NameRole the bare file name, both on column 0 of a row.
constexpr int PathRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

// Kilobytes are rounded up, so 1500 bytes show as 2 and never less than was used; from 1 MiB on
// there is one decimal, so 1572864 bytes show as 1.5.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + s(" بايت");
    if (bytes < 1024 * 1024)
        return QString::number((bytes + 1023) / 1024) + s(" ك.ب");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + s(" م.ب");
}

} // namespace

FolderPane::FolderPane(const QString &title, const QString &root, const QString &startFolder,
                       QWidget *parent)
    : QWidget(parent)
    , m_root(QDir::cleanPath(QDir(root).absolutePath()))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(title, this);
    outer->addWidget(box);
    auto *layout = new QVBoxLayout(box);

    auto *pathRow = new QHBoxLayout;
    m_folderBox = new QLineEdit(box);
    m_folderBox->setObjectName(QStringLiteral("FolderBox"));
    Platform::showPathLeftToRight(m_folderBox);
    m_up = new QToolButton(box);
    m_up->setText(s("أعلى"));
    m_up->setToolTip(s("المجلد الأعلى"));
    pathRow->addWidget(m_folderBox, 1);
    pathRow->addWidget(m_up);
    layout->addLayout(pathRow);

    auto *splitter = new QSplitter(Qt::Vertical, box);
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_tree = new QTreeView(splitter);
    m_tree->setObjectName(QStringLiteral("FolderTree"));
    m_tree->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    m_list = new QTreeWidget(splitter);
    m_list->setObjectName(QStringLiteral("FileList"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({s("الاسم"), s("الحجم"), s("التاريخ")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    Platform::keepRowsInSight(m_list, Platform::DataGrid::LeastListRows);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    m_buttons = new QHBoxLayout;
    layout->addLayout(m_buttons);

    // clicked comes from the mouse only, so the setCurrentIndex call in setFolder does not lead
    // back here.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        setFolder(m_folders->filePath(index));
    });
    // Enter shows the folder typed and goes on to its files, as Enter moves on everywhere; a
    // folder that cannot be shown puts the one shown back and keeps the box.
    connect(m_folderBox, &QLineEdit::returnPressed, this, [this] {
        if (setFolder(m_folderBox->text()))
            m_list->setFocus(Qt::TabFocusReason);
        else
            m_folderBox->setText(QDir::toNativeSeparators(m_folder));
    });
    connect(m_up, &QToolButton::clicked, this, [this] {
        setFolder(QFileInfo(m_folder).absolutePath());
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // The path is copied out first, because setFolder clears the list and deletes this item.
        const QString path = item->data(0, PathRole).toString();
        if (QFileInfo(path).isDir())
            setFolder(path);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(s("مجلد جديد"), this, &FolderPane::newFolderRequested);
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });

    // A start folder that is missing or lies outside the root falls back to the root.
    if (!setFolder(startFolder))
        setFolder(m_root);
}

FolderPane::~FolderPane() = default;

// `folder` must already be clean and absolute, as m_root and m_treeRoot are. The slash keeps
// /data2 out of /data, and "/" has its own case because adding a slash to it would give "//",
// which no clean path starts with.
bool FolderPane::isInside(const QString &path, const QString &folder)
{
    const QString clean = QDir::cleanPath(path);
    return clean == folder || folder == QLatin1String("/")
        || clean.startsWith(folder + QLatin1Char('/'));
}

bool FolderPane::setFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // An empty path needs its own test: QDir takes it as the program's current folder, which could
    // pass the other two. A refusal leaves the pane as it was.
    if (path.trimmed().isEmpty() || !QFileInfo(clean).isDir() || !isInside(clean, m_root))
        return false;
    const bool changed = clean != m_folder;
    m_folder = clean;
    // The tree starts at the first folder shown and is rooted anew only on leaving that branch.
    // From /data/a, going up to /data makes /data the tree's root, and going back to /data/a keeps
    // it.
    if (m_treeRoot.isEmpty() || !isInside(m_folder, m_treeRoot)) {
        m_treeRoot = m_folder;
        m_folders->setRootPath(m_treeRoot);
        m_tree->setRootIndex(m_folders->index(m_treeRoot));
    }
    m_folderBox->setText(QDir::toNativeSeparators(m_folder));
    m_up->setEnabled(m_folder != m_root);
    const QModelIndex index = m_folders->index(m_folder);
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    // Emptied before refresh so that no selection is carried over; refresh on its own keeps the
    // selected rows.
    m_list->clear();
    refresh();
    // Emitted last, when the box, tree and list already show the new folder, and not when the same
    // folder is set again.
    if (changed)
        emit folderChanged(m_folder);
    return true;
}

void FolderPane::refresh()
{
    // The selection is remembered by path because clear() deletes the items; an entry that has
    // since disappeared simply drops out.
    QSet<QString> chosen;
    for (QTreeWidgetItem *item : m_list->selectedItems())
        chosen.insert(item->data(0, PathRole).toString());
    m_list->clear();
    static const QFileIconProvider icons;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && DataCopy::isCompanionFile(entry.fileName()))
            continue;
        auto *item = new QTreeWidgetItem(m_list);
        // A name takes the direction of its first letter ("1.mdb" reads left to right).
        item->setText(0, QChar(0x2068) + entry.fileName() + QChar(0x2069));
        // The text of column 0 is wrapped in invisible direction marks and would not equal the
        // file name, so the plain name is kept here for select and entryNames.
        item->setData(0, NameRole, entry.fileName());
        // By kind alone: the icon of a file's contents would have the file opened and closed,
        // and a database this program has open would lose its locks with that close.
        item->setIcon(0, icons.icon(entry.isDir() ? QFileIconProvider::Folder
                                                  : QFileIconProvider::File));
        item->setData(0, PathRole, entry.absoluteFilePath());
        if (entry.isFile())
            item->setText(1, sizeText(entry.size()));
        // The marks keep the date and time in left-to-right order within a right-to-left row.
        item->setText(2, QChar(0x2066)
                             + entry.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                             + QChar(0x2069));
        if (chosen.contains(entry.absoluteFilePath()))
            item->setSelected(true);
    }
}

// Walks the rows from the top so that the paths come in the order shown, which selectedItems does
// not promise.
QStringList FolderPane::selectedEntries() const
{
    QStringList paths;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            paths.append(m_list->topLevelItem(i)->data(0, PathRole).toString());
    return paths;
}

// Replaces the current selection. Names are compared exactly, including case, and those not in the
// list are ignored.
void FolderPane::select(const QStringList &names)
{
    m_list->clearSelection();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (names.contains(item->data(0, NameRole).toString()))
            item->setSelected(true);
    }
}

QStringList FolderPane::entryNames() const
{
    QStringList names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        names.append(m_list->topLevelItem(i)->data(0, NameRole).toString());
    return names;
}

} // namespace Admin
