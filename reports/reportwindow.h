#pragma once

#include "accounting/listframe.h"

namespace Reports {

// The base of the report windows: a list frame (Accounting::ListFrame: handlers through run(),
// FormShow() once on the first show, the figure boxes, sorting by titles, printing) with the
// keys of a report. A window builds its controls in its constructor and then calls
// Core::MyOnFormCreate(this) as every window does.
class ReportWindow : public Accounting::ListFrame
{
    Q_OBJECT

public:
    // `name` is the window's name (objectName) and `title` its Arabic caption; null leaves them.
    explicit ReportWindow(QWidget *parent = nullptr, const char *name = nullptr,
                          const char *title = nullptr);
    ~ReportWindow() override;

protected:
    // F4 shows the scientific calculator.
    void addCalculatorKey();
};

} // namespace Reports
