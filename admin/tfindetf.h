#pragma once

#include "admin/userrights.h"

#include "platform/widgets/formwindow.h"

#include <memory>

class QPushButton;
class TDataModule1;
class TDm1F;
class TEmployeesF;

namespace Platform {
class DataCheckBox;
class DataGrid;
} // namespace Platform

// The accounting rights window "صلاحيات برنامج المحاسبة المالية": for the user chosen in the
// users grid, his administrator flag, the two program flags and the two opening-balance rights
// (Users), his rights per document or operation type and the preview right of each report
// (UserFinDetail, Admin::UserRights). "صلاحيات المحاسبة" gives him a row for each type he lacks;
// "صلاحيات الرواتب" opens his personnel and payroll rights (TEmployeesF) when he has the
// personnel program. The user's flags are saved when another user is chosen or the window
// closes, a rights row when the grid leaves it. Un-ticking the administrator flag of the last
// administrator is refused. Shown modally from the launcher; freed on close.
class TFinDetF : public Platform::FormWindow
{
    Q_OBJECT

public:
    TFinDetF(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~TFinDetF() override;

    void Button2Click();   // "صلاحيات المحاسبة"
    void Button1Click();   // "صلاحيات الرواتب"

    Admin::UserRights &rights() { return m_rights; }

    Platform::DataGrid *DBGrid2 = nullptr;    // users
    Platform::DataGrid *wwDBGrid1 = nullptr;  // document and operation rights
    Platform::DataGrid *wwDBGrid2 = nullptr;  // report preview rights
    Platform::DataCheckBox *DBCBox1000 = nullptr;
    Platform::DataCheckBox *chk1 = nullptr;
    Platform::DataCheckBox *chk2 = nullptr;
    Platform::DataCheckBox *DBCheckBox1 = nullptr;
    Platform::DataCheckBox *DBCheckBox2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adminClicked(bool checked);

    TDm1F &m_dm1f;
    TDataModule1 &m_dataModule;
    Admin::UserRights m_rights;
    TEmployeesF *m_employees = nullptr;
    bool m_shown = false;
};
