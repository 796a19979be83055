#pragma once

#include "admin/companiesfile.h"

#include "core/formengineclient.h"

#include "admin/engineformwindow.h"

class QComboBox;
class TDataModule1;
class TDm1F;

namespace Platform {
class DataEdit;
class DataGrid;
} // namespace Platform

// The companies file "المجموعات": the companies of the users database (Dm1F.TGroups) through
// the form button engine, their creation and deletion (Admin::CompaniesFile), the data folder
// chosen by its drive letter, and the options of a company opened by a double click on its row.
//
// Adding a company: New, the drive, the accounts ("مجموعة فارغة" or the ready chart
// "الحسابات الثابتة فقط"), the code (the company file is made when the code is accepted, and
// the creator may open it), the name, Save (which fills the ready chart when asked). The drive
// list switches the data folder while browsing or adding. Only administrators reach it (the
// launcher). Shown modally; freed on close.
class TGroupsf : public Admin::EngineFormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    TGroupsf(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~TGroupsf() override;

    void BNewClick();
    void BEditClick();
    void BsaveClick();
    void BdelClick();
    // Leaving the code of a company being added; false when it was not accepted.
    bool DBEdit1Exit();
    // The drive list's choice (after DriveCBEnter remembered the drive shown): another drive's
    // users database is entered by logging in there as an administrator
    // (Tpasswf::moveToUsersDatabase); a log-in refused or left changes nothing.
    void DriveCBChange(const QString &driveLetter);
    // The options of the grid's current company.
    void wwDBGrid1DblClick();

    Platform::DataEdit *DBEdit1 = nullptr;   // GCode
    Platform::DataEdit *DBEdit2 = nullptr;   // GDesc
    Platform::DataEdit *DBEdit3 = nullptr;   // GPaht
    Platform::DataEdit *DBEdit4 = nullptr;   // GDrive
    QComboBox *DriveCB = nullptr;
    QComboBox *ComboBox1 = nullptr;          // empty company / ready chart
    Platform::DataGrid *wwDBGrid1 = nullptr;

protected:
    // The drive list stays usable while browsing and adding (the data folder is chosen by
    // it), not while a company's row is being edited.
    void formButtonsUpdated(const QString &action) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widest the folder box and the list's folder column grow: with the rest of their row,
    // the window stays within a 1280-pixel screen.
    static constexpr int LongestFolderWidth = 760;
    static constexpr int FolderColumnWidth = 340;   // at the least

    void setFolderEditable(bool editable);
    bool adding() const;
    // Widens the folder box and the list's folder column to show the folders whole (up to
    // LongestFolderWidth); the window grows with them.
    void fitFolders();

    TDm1F &m_dm1f;
    TDataModule1 &m_dataModule;
    Admin::CompaniesFile m_companies;
    QString m_shownDrive;
    QString m_newCompanyFile;   // the file made for the company being added
    bool m_shown = false;
};
