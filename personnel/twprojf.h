#pragma once

#include "personnel/codefilewindow.h"

// "المشاريع و الأقسام": the work places (WPROJ) with the account that receives their salary
// expense and the person in charge. A double click on the account picks one with the account
// search; on the manager, an employee with the employee search (his number and his name). The
// menu gives the window its caption.
class TWProjF : public CodeFileWindow
{
    Q_OBJECT

public:
    explicit TWProjF(QWidget *parent = nullptr);

    // Puts the account picked with the account search into the salary account.
    void pickAccount();
    // Puts the employee picked with the employee search (Tag 2) into the manager and the
    // person in charge.
    void pickManager();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
