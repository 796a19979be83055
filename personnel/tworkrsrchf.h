#pragma once

#include "personnel/workersearch.h"

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataGrid;
}

// The employee search "البحث عن موظف/عامل": the one picker of employees of the personnel and
// payroll windows. It lists employees by work place and status, narrowed by number or name,
// and hands the chosen employee back through the personnel data module, never as a return
// value: DM_WORKERS->WorkerPicked (0 while open, 1 once an employee was chosen) and
// DM_WORKERS->PickedWorkerNo. The employee table does not move.
//
//     if (TWorkrSrchF::pick(2, this))
//         numberEdit->setText(QString::number(DM_WORKERS->PickedWorkerNo));
//
//   Tag 0  every work place, every status (the employee window's find button, the records)
//   Tag 1  the work place `workPlace` only, employees at work only (daily attendance)
//   Tag 2  every work place, employees at work only (leave, salary, loans, projects' manager)
//
// OK, a double click and Enter in the grid choose the current row; "عودة" does the same; on an
// empty list nothing is chosen (OK and Enter leave the window open, "عودة" closes it). Closing
// it otherwise chooses nothing. Each pick makes a new window, released when it closes.
class TWorkrSrchF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWorkrSrchF(QWidget *parent = nullptr);
    ~TWorkrSrchF() override;

    // Shows a new search modally with `tag` (for Tag 1 filtering on `workPlace`) and returns
    // DM_WORKERS->WorkerPicked.
    static bool pick(int tag, QWidget *parent = nullptr, int workPlace = 0);

    // The filters, set by the caller before showing (WorkPlaceNo for Tag 1) and by the window.
    int WorkPlaceNo = 0;
    int WorkPlaceAll = 9;   // 9 every work place, 0 only WorkPlaceNo
    int StatusNo = 1;       // 1 at work, 2 stopped
    int StatusAll = 9;      // 9 every status, 0 only StatusNo

    // Runs the list again with the mode, text and filters shown.
    void RunQuery();
    // Chooses the current row (OK, double click, Enter in the grid); nothing on an empty list.
    void chooseRow();
    // "عودة": chooses the current row, or nothing on an empty list, and closes.
    void goBack();
    // The mode list: 0 number, 1 part of the name, 2 beginning of the name; clears the text.
    void setMode(int mode);
    // Typing in the search text.
    void searchTextChanged();
    // The status radio buttons: 0 "الكل", 1 "على رأس عمله فقط", 2 "موقوف عن العمل فقط".
    void chooseStatus(int choice);
    // The work-place radio buttons: "الكل" (every place) and "تحديد" with a place of the list.
    void chooseAllWorkPlaces();
    void chooseWorkPlace(int code);

    Platform::Dataset QWorkrSrch;

    QLineEdit *Edit1 = nullptr;            // search text
    QComboBox *ComboBox1 = nullptr;        // "البحث حسب"
    QRadioButton *RadioStatusAll = nullptr;
    QRadioButton *RadioStatusActive = nullptr;
    QRadioButton *RadioStatusStopped = nullptr;
    QRadioButton *RadioPlaceAll = nullptr;
    QRadioButton *RadioPlaceChosen = nullptr;
    QComboBox *ComboPlace = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr;        // "موافق"
    QPushButton *BitBtn2 = nullptr;        // "عودة"

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillWorkPlaces();

    Personnel::WorkerSearch::Mode m_mode = Personnel::WorkerSearch::Mode::NamePart;
    bool m_shown = false;
};
