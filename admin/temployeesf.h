#pragma once

#include "admin/personnelrights.h"

#include "platform/widgets/formwindow.h"

#include <QList>

class QStackedWidget;
class QTreeWidget;
class TDm1F;

namespace Platform {
class DataCheckBox;
}

// The personnel and payroll rights of one user "صلاحيات المستخدم": his Employees row as check
// boxes, a page per section chosen from the tree on the right. Each page gives all or removes all
// of its rights; the six section switches of the first page grant a whole section when ticked
// and remove it when cleared. Opened from the accounting rights window for the user current
// there (Dm1F.TUsers), when he has the personnel program; the row is made, every right unset,
// when he has none. Closing saves the row.
class TEmployeesF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TEmployeesF(TDm1F &dm1f, QWidget *parent = nullptr);
    ~TEmployeesF() override;

    // Shows page `page` (0 the first page, 1 to 6 the sections in tree order).
    void showPage(int page);
    // The give-all (true) or remove-all (false) button of a page.
    void setPageRights(int page, bool on);
    // A click on a section switch of the first page.
    void sectionSwitchClicked(Admin::PersonnelRights::Section section);

    QTreeWidget *TreeView1 = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    // The check box of each column, by column name.
    Platform::DataCheckBox *checkBox(const QString &column) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makePage(int page);

    TDm1F &m_dm1f;
    QList<Platform::DataCheckBox *> m_boxes;
    QList<Platform::DataCheckBox *> m_switches;
};
