#pragma once

#include "personnel/codefilewindow.h"

// "الوظائف و المهن": the job titles (WJOB). Leaving the title moves the focus to the save button
// when it may be pressed.
class TWJobF : public CodeFileWindow
{
    Q_OBJECT

public:
    explicit TWJobF(QWidget *parent = nullptr);

protected:
    void nameLeft(Qt::FocusReason reason) override;
};
