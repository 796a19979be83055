#pragma once

#include "personnel/codefilerules.h"

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QList>
#include <QStringList>

class QGridLayout;
class QLabel;

namespace Platform {
class DataEdit;
class DataGrid;
class Dataset;
} // namespace Platform

// The window of a small code file of the personnel program (work places, job titles, banks):
// one row at a time with its fields above the list of every row, through the form button
// engine. A new row's number is checked when it is left ("تكرار .. الرقم مسجل") and again,
// with the other rules of the file, when it is saved (Personnel::CodeFileRules, run by the
// table's post event); a saved number never changes; a row in use is not deleted. Keys: F6
// new, F7 edit, F8 save, Delete, Home, End, Page Up and Page Down, F10 print without preview,
// Esc closes (asking to save pending changes), Enter moves to the next control.
//
// TWProjF, TWJobF and TWBankF are this window for their file; each is created by the personnel
// main window, shown modally and released when closed.
class CodeFileWindow : public Platform::FormWindow
{
    Q_OBJECT

public:
    // A field of the file: its column, its caption and, for the list, its width.
    struct Column
    {
        const char *field;
        const char *caption;
        int width = 0;
    };

    struct Design
    {
        Personnel::CodeFileRules::Kind kind;
        const char *objectName;
        const char *caption;
        const char *dataset;        // the file's dataset in the personnel data module
        QList<Column> fields;       // the edit boxes, number first and name second
        QList<Column> listColumns;  // the list's columns
        const char *reportTemplate;
        const char *reportDataset;  // the name the template reads the rows under
        QStringList tables;         // the personnel datasets opened and closed with the window
    };

    CodeFileWindow(const Design &design, QWidget *parent = nullptr);
    ~CodeFileWindow() override;

    Platform::Dataset &table() const;

    // The handlers of the buttons, as the buttons and keys run them.
    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BDelClick();
    void BPrintClick();

    // Leaving the number of a new row: one the file already has shows "تكرار .. الرقم مسجل" and
    // keeps the focus; otherwise (an empty one too, which Save refuses) the save button is
    // enabled.
    bool numberLeft();

    // The file's report over all its rows, with the company header, not yet prepared.
    Platform::Report listReport();

    Platform::DataEdit *DbEdit1 = nullptr;   // the number
    Platform::DataEdit *DBEdit2 = nullptr;   // the name
    Platform::DataGrid *DBGrid1 = nullptr;

protected:
    // The edit box of a column, for the windows that add rules to their fields.
    Platform::DataEdit *fieldEdit(const char *field) const;
    // Places a control of the window's own (a looked-up name) after the fields.
    void addControl(const char *caption, QWidget *control);
    // What leaving the name by `reason` does (jobs: the focus goes on to the save button, but
    // for Shift+Tab).
    virtual void nameLeft(Qt::FocusReason) {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);

    Design m_design;
    QGridLayout *m_fieldsLayout = nullptr;
    QList<Platform::DataEdit *> m_edits;
    int m_placed = 0;
    bool m_shown = false;
    bool m_closing = false;
};
