#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QTableView;
class TDataModule1;
class TDm1F;

namespace Platform {
class DatasetModel;
}

// The company selection "إختيار مجموعة العمل": lists the companies paired with the logged-in
// user, narrowed by name as the user types, on the data folder of the chosen drive, and opens
// the chosen one (Enter or a double click) through the company opening, which copies its
// options and the user's rights into the program-wide state. Shown modally; accepted when a
// company was opened, rejected when the user closed it (Esc). A new window serves each showing.
class TGroupUserSelF : public QDialog
{
    Q_OBJECT

public:
    TGroupUserSelF(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~TGroupUserSelF() override;

    // The company the list opens on instead of the one the user opened last (a caller that
    // knows which company the user is about to choose); empty: the last one.
    void setProposedCompany(const QString &code) { m_proposed = code; }

    // Loads the list for the search text; with no text it opens on the proposed company, or
    // else on the company the user opened last.
    void DoSql();
    // Opens the company of the current row (nothing without one). A missing company file shows
    // "تأكد من وجود بيانات مسبقة عن هذه المجموعة" with the expected path and keeps the window;
    // success closes it. Returns whether a company was opened; database errors are shown.
    bool wwDBGrid1DblClick();
    // Switches to the data folder of drive `letter`: a drive without one shows
    // "لا توجد مجموعات على الحاوية المختارة" and changes nothing; otherwise the user logs in on
    // the users database of that folder (Tpasswf::moveToUsersDatabase), which is then
    // connected, and the list reloaded for him there. A log-in refused or left changes nothing.
    void DriveCBChange(const QString &letter);

    // The data folder the companies are opened from.
    QString dataFolder() const;

    bool groupOpened() const { return m_groupOpened; }
    const QString &groupName() const { return m_groupName; }

    QTableView *wwDBGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr;   // search by name
    QComboBox *DriveCB = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A fixed dialog, as high as its list of eight companies in sight and the search box need.
    void fitToList();

    void FormShow();
    void showCurrentRow();
    bool DBGrid1KeyPress(QKeyEvent *event);

    TDm1F &m_dm1f;
    TDataModule1 &m_dataModule;
    Platform::DatasetModel *m_model = nullptr;
    QString m_shownDrive;
    bool m_groupOpened = false;
    QString m_groupName;
    bool m_loading = false;
    QString m_proposed;
};
