#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QFileSystemModel;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace Admin {

// One side of the copy window: a folder box, a tree of folders and the list of the shown
// folder's entries (folders first, then files, with size and date; several may be chosen). The
// journal files that belong to a database are not listed apart. The tree holds the folders below
// the one the pane opened at, or below the shown folder once the person has gone outside that
// one: a pane whose root is the whole file system does not open over all of it. A double click on
// a folder, the tree or the box (Enter, which goes on to the folder's files) changes the folder
// shown; the pane never leaves its root. The window puts its buttons in buttonRow().
class FolderPane : public QWidget
{
    Q_OBJECT

public:
    FolderPane(const QString &title, const QString &root, const QString &startFolder,
               QWidget *parent = nullptr);
    ~FolderPane() override;

    const QString &root() const { return m_root; }
    const QString &folder() const { return m_folder; }
    // Shows `path` when it is a folder inside the root; false otherwise.
    bool setFolder(const QString &path);
    // Reads the shown folder again, keeping the chosen entries that remain.
    void refresh();

    // The chosen entries, full paths in list order.
    QStringList selectedEntries() const;
    // Chooses the entries of these names in the shown folder (tests and keyboard helpers).
    void select(const QStringList &names);
    // The names listed, in list order.
    QStringList entryNames() const;

    QHBoxLayout *buttonRow() const { return m_buttons; }
    QLineEdit *folderBox() const { return m_folderBox; }
    QTreeView *folderTree() const { return m_tree; }
    QTreeWidget *fileList() const { return m_list; }

signals:
    void folderChanged(const QString &folder);
    // The list's context menu asked for a new folder.
    void newFolderRequested();

private:
    // Whether `path` is `folder` or lies below it.
    static bool isInside(const QString &path, const QString &folder);

    QString m_root;
    QString m_folder;
    QString m_treeRoot;
    QLineEdit *m_folderBox = nullptr;
    QToolButton *m_up = nullptr;
    QTreeView *m_tree = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QTreeWidget *m_list = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};

} // namespace Admin
