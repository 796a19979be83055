#pragma once

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

class QGroupBox;

namespace Platform {
class DataEdit;
class DataGrid;
class Dataset;
} // namespace Platform

// The leave types window "أنواع الإجازات" over DM_WORKERS->Twhol_type: number, name, paid or
// unpaid, the one-letter code of the monthly attendance sheet (typed in Latin capitals) and the
// days a year, above the list of every type. A number already given is reported when it is
// left and refused when saved; a type in use is not deleted (its balance rows go with a type
// that is). "ترصيد الإجازات" rebuilds the days used of every balance; closing the window gives
// every employee a balance row of every type and rebuilds them all, in one transaction. Keys:
// F6 new, F7 edit, F8 save, Delete, Home, End, Page Up, Page Down, F10 print without preview,
// Esc closes (asking to save pending changes).
//
// The personnel main window opens it modally from "أنواع الإجازات".
class TWHoldTypeF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWHoldTypeF(QWidget *parent = nullptr);
    ~TWHoldTypeF() override;

    Platform::Dataset &types() const;

    void BnewClick();
    void BeditClick();
    void BsaveClick();
    void BDelClick();
    void BprintClick();
    // "ترصيد الإجازات".
    void rebalance();
    // Leaving the number of a new or edited type: a number of another type is reported.
    bool numberLeft();
    Platform::Report listReport();

    Platform::DataEdit *DBEdit1 = nullptr;
    Platform::DataEdit *DBEdit2 = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QGroupBox *Fields = nullptr;   // the type's fields

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);

    bool m_shown = false;
    bool m_closing = false;
};
