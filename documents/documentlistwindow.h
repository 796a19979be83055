#pragma once

#include "documents/billlist.h"

#include "core/formlists.h"
#include "platform/widgets/formwindow.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
class Report;
} // namespace Platform

namespace Documents {

// What the document list windows (bills and vouchers, dispatches) share: a Documents::BillList
// in a grid, the period box (every date, or from and to), the number range, printing, locking,
// opening a row's document in its window, and making the list known to the button engine while
// the window is shown. A window adds its own filters and sums.
class DocumentListWindow : public Platform::FormWindow
{
    Q_OBJECT

public:
    ~DocumentListWindow() override;

    // Reruns the list with the filters as the controls hold them.
    virtual void DoSQL() = 0;
    BillList &list() { return m_list; }

    // Controls, named as the windows' components.
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QLineEdit *EdAcNum = nullptr;
    QLineEdit *EdFrom = nullptr;
    QLineEdit *EdTo = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BLock = nullptr;
    QPushButton *BClose = nullptr;

protected:
    // `name` is the window's name, `kind` the list it makes known to the button engine.
    DocumentListWindow(const char *name, const char *caption, Core::FormList kind,
                       QWidget *parent);

    // The period box: every date or from and to (from the period on).
    QGroupBox *buildDatesBox();
    // A grid of documents without entry: its columns and titles.
    static void setMissingColumns(Platform::DataGrid *grid,
                                  std::initializer_list<std::pair<const char *, const char *>> columns);
    // The number typed in `edit`, if it is one.
    static std::optional<double> numberOf(const QLineEdit *edit);
    // Runs a handler, its errors shown.
    void run(const std::function<void()> &handler);

    // The period's end left: the list from and to the chosen dates.
    void toDateLeft();
    // The number range: every number (cleared), or from and to once both are typed.
    void clearNumberRange();
    void numberRangeLeft();
    // The list's title of the type's counter; a type without one is a technical error (the
    // window closes).
    std::optional<QString> listTitle();
    // The first part of a list's FormShow: maximises the window on a screen 800 wide, reads the
    // counter of DataModule1->DocType into the title "تقرير <DescList> [ <company> ]" (a dispatch
    // list keeps its caller's caption in place of "تقرير <DescList>") and the data
    // module's ListPeriodMode and ShowProject (with `billColumns` ShowSalesMan and ShowSerNo
    // too; a type without counter keeps them), clears RelocateList and shows "Lock" to an
    // administrator only.
    void showCounter(bool billColumns);
    // The period's variables of a printed list.
    void setPeriodVariables(Platform::Report &report);
    // Lock or unlock the current row, then `sumsChanged`.
    void BLockClick();
    // Opens the current row's document in its window (Tag 2), then reruns the list on it.
    void openRow();
    // Enter opens the row, Esc closes: true when `event` was one of them.
    bool openOrCloseKey(QKeyEvent *event);
    // Typed characters on the window's boxes: the boxes are chosen from their lists.
    bool isTypingIntoBox(QObject *watched, QEvent *event) const;
    // After a rerun: the grid takes the keyboard unless the person is on another control
    // (Platform::focusGridAfterRerun).
    void focusGridAfterRerun();

    // Makes the list known to the button engine (while showing).
    void publishList();

    // What a window gives.
    virtual void FormShow() = 0;
    virtual void sumsChanged() {}
    virtual void rowChanged() {}
    // After the window is closed (forgetting itself).
    virtual void windowClosed() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    BillList m_list;
    bool m_tracksDateFilter = false;   // sets DataModule1.DateFilter with the period
    bool m_filling = false;            // boxes being filled: their changes run nothing
    double m_presetAccount = 0;

private:
    Core::FormList m_kind;
    // The caption the window was built with, and the one its title starts with once shown.
    QString m_designedCaption;
    QString m_caption;
    bool m_shown = false;
};

} // namespace Documents
