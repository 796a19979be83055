#pragma once

#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QList>
#include <QStringList>

class QBoxLayout;
class QFormLayout;

namespace Platform {
class DataGrid;
class Dataset;
} // namespace Platform

// The window of a payroll record file (loans, advances): the current row's fields above the
// list of every row, through the form button engine (F6 new, F7 edit, F8 save, Delete, Home,
// End, Page Up, Page Down, Esc closes asking to save pending changes, Enter moves on). The
// rules of the file run when a row is saved (Payroll::bindLoanRules, bindAdvanceRules) and a
// refusal is shown with the row kept in edit state. A title click sorts the list
// (TDM_WORKERS::WwDbgridSort); amounts show as "###,###,##0.00". The window is as wide as the
// list's columns need, so that each shows whole. Each file window derives from it and adds its
// own exit rules.
class PayrollRecordWindow : public Platform::FormWindow
{
    Q_OBJECT

public:
    enum class Input { Whole, Amount, Text, Date, Shown };

    // A field of the file: its column, its caption, how it is typed, and for the list its width.
    struct Column
    {
        const char *field;
        const char *caption;
        Input input = Input::Text;
        int width = 0;
    };

    struct Design
    {
        const char *objectName;
        const char *caption;
        const char *dataset;        // the file's dataset in the personnel data module
        QList<Column> fields;       // the controls, the first one is DbEdit1
        QList<Column> listColumns;  // the list's columns
        QStringList tables;         // the personnel datasets opened and closed with the window
        int fieldsPerLine = 2;      // controls side by side above the list
        // The rows the list keeps in sight under the controls (0: a list's eight): fewer for a
        // file of many controls, so that they all stay in sight without scrolling.
        int listRows = 0;
        // The least width of the box of a value shown, not typed.
        int shownWidth = 90;
    };

    PayrollRecordWindow(const Design &design, QWidget *parent = nullptr);
    ~PayrollRecordWindow() override;

    Platform::Dataset &table() const;
    // The control of a column (a DataEdit, DataDatePicker or DataLabel).
    QWidget *control(const char *field) const
    {
        return m_controls.value(QString::fromLatin1(field));
    }

    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BDelClick();

    Platform::DataGrid *DBGrid1 = nullptr;

protected:
    // The first line of the window's buttons, from right to left, between stretches: a file
    // may put a choice or a button of its own at either end.
    QBoxLayout *buttonLine() const { return m_buttonLine; }
    // Runs a button action of the engine on the file.
    void run(const char *action);
    // The control the edit button puts the focus on.
    virtual QWidget *editFocus() const;
    // Runs once the edit button has put the row in the edit state (a file that recomputes).
    virtual void afterEditClick() {}
    // Whether the employee file has that number.
    static bool isEmployee(qint64 number);
    // Whether `event` is the focus leaving a control for another one of the window.
    static bool isFieldExit(QEvent *event);
    // Puts the employee picked with the employee search (Tag 2) into `field` of the file's row.
    void pickEmployeeInto(const char *field);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    Design m_design;

private:
    // Widens each column of the list narrower than its title or the rows shown, and gives the
    // list the least width that shows every column whole beside its row titles and scroll bar
    // (at most the screen's width less the window's margins): the window grows to it when
    // shown, so that no column is cut short or needs the list scrolled sideways.
    void keepListColumnsWhole();

    QHash<QString, QWidget *> m_controls;
    bool m_shown = false;
    bool m_closing = false;
    QBoxLayout *m_buttonLine = nullptr;
};
