#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Platform {
class DataGrid;
}

// The database upgrade window "تحديث قاعدة البيانات": brings the users database and the
// chosen company files of the data folder up to the reference databases of this version
// (Admin::DatabaseUpgrade: each file is copied and checked first, then changed in one
// transaction), with progress bars for the columns of the current table, the tables and the
// companies. Its list of companies (Dm1F->TGroups) is chosen by double click or the space bar;
// its panel switches the drive and keeps the list in step with the company files (removing
// companies whose file is gone, registering files that are no company yet).
//
// Opened from the launcher, shown modally, freed on close.
class TUpgradDbF : public QDialog
{
    Q_OBJECT

public:
    explicit TUpgradDbF(QWidget *parent = nullptr);
    ~TUpgradDbF() override;

    // "إبدأ": the users database, then every chosen company in list order. A failure stops the
    // run with its message; the files done before it stay upgraded, the failing one unchanged.
    void BStartClick();
    // Chooses or drops the company of the list's current row.
    void toggleCurrent();
    void BSelectAllClick();
    void BClearAllClick();
    void BRemoveMissingClick();
    void BAddUnregisteredClick();
    // A drive chosen in the drive box: the user logs in on that drive's users database first,
    // as an administrator there (Tpasswf::moveToUsersDatabase); a log-in refused or left
    // changes nothing.
    void DriveCBChange(const QString &letter);

    const QSet<QString> &chosenCompanies() const { return m_chosen; }
    // The data folder the companies are looked for in.
    QString dataFolder() const;
    // Where the copies taken before an upgrade go (a new folder for each run).
    QString backupFolderOfRun() const;

    QProgressBar *ProgressBar1 = nullptr;   // columns of the current table
    QProgressBar *ProgressBar2 = nullptr;   // tables
    QProgressBar *ProgressBar3 = nullptr;   // companies
    QLabel *LCompany = nullptr;
    QLabel *LTable = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QComboBox *DriveCB = nullptr;
    QPushButton *BStart = nullptr;
    QPushButton *BClose = nullptr;
    QPushButton *BSelectAll = nullptr;
    QPushButton *BClearAll = nullptr;
    QPushButton *BRemoveMissing = nullptr;
    QPushButton *BAddUnregistered = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The refusal of the run when a chosen company is open: by a window of this program (the
    // company connection on its file while another window than the launcher is open) or by
    // another connection (Platform::isDatabaseInUse); empty when all are closed. The program's
    // company connection left on a chosen file with no window open is closed first.
    QString refusalOfChosen();
    void resetProgress();
    void requeryGroups();

    QSet<QString> m_chosen;
    QString m_drive;
    bool m_shown = false;
};
