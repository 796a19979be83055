#pragma once

#include "personnel/codefilewindow.h"

// "البنوك": the banks and their branches (WBANK) that pay the employees.
class TWBankF : public CodeFileWindow
{
    Q_OBJECT

public:
    explicit TWBankF(QWidget *parent = nullptr);
};
