#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QListView;
class QToolButton;
class QTreeView;

namespace Platform {
class Dataset;
}

// The shared Excel export window: the caller sets its caption and ExportDataSet and shows it
// modally; the user picks a folder in the tree (the address box and the file list follow it),
// types a file name without extension and exports (Core::exportDataSetToExcel), which the
// export button allows as soon as a name is typed. The window stays alive after closing
// (instance ExportF) so the next caller reuses it.
class TExportF : public QDialog
{
    Q_OBJECT

public:
    explicit TExportF(QWidget *parent = nullptr);
    ~TExportF() override;

    // The dataset to export; not owned.
    Platform::Dataset *ExportDataSet = nullptr;

    // The folder shown in the file list.
    QString currentFolder() const;
    void setCurrentFolder(const QString &folder);

    // The export button: exports ExportDataSet to the current folder under the typed name.
    bool exportClicked();

    QTreeView *ShellTreeView1 = nullptr;
    QLineEdit *ShellComboBox1 = nullptr;
    QListView *ShellListView1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QToolButton *BClose = nullptr;
    QToolButton *BExport = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFileSystemModel *m_folders = nullptr;
    QFileSystemModel *m_files = nullptr;
};

// The single instance, created by the first caller.
extern TExportF *ExportF;
