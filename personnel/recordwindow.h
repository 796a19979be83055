#pragma once

#include "personnel/recordrules.h"

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace Platform {
class DataGrid;
class Dataset;
} // namespace Platform

// The window of one kind of administrative record of an employee (punishments, rewards,
// training courses, exit permissions, assignments, experience, qualifications): the current
// record's fields over DM_WORKERS' dataset of the kind, through the form button engine. Leaving
// the employee number checks him (isactive_worker; an empty number opens the employee search
// for the kinds that do); leaving the record date (for punishments and rewards the month and
// year) checks the hire date and reports a second record of the employee on that date or month
// ("تكرار .. الرقم مسجل", never the record itself). The save is
// Personnel::saveRecordWithSalaryCheck: a deduction or reward asks about its salary month. The
// rules of every post (Personnel::RecordRules, run by the datasets' events) refuse what may not
// be stored. Prints the current record with its template. Esc closes, asking to save pending
// changes.
//
// TWpunsh, TWmkafat, TWtrain, TWPermission, TWassigments, TWexperince and TWscience are this
// window for their kind; the personnel main window opens each from its menu item.
class PersonnelRecordWindow : public Platform::FormWindow
{
    Q_OBJECT

public:
    enum class Input { Whole, Amount, Text, Date, Time, Memo, Shown, Choice };

    struct Column
    {
        const char *objectName;
        const char *field;
        const char *caption;
        Input input = Input::Text;
        QStringList choices = {};   // the list of a Choice
    };

    struct Design
    {
        Personnel::RecordRules::Kind kind;
        const char *objectName;
        const char *caption;
        QList<Column> fields;        // in entry order, the employee number first
        const char *reportTemplate;
        const char *reportLink;      // the name the template reads the record under
        QStringList tables;          // the personnel datasets opened and closed with the window
        bool searchOnEmptyNumber = false;
        bool duplicateAlways = false;   // reported while browsing too
    };

    explicit PersonnelRecordWindow(const Design &design, QWidget *parent = nullptr);
    ~PersonnelRecordWindow() override;

    Platform::Dataset &table() const;
    QWidget *control(const char *objectName) const;
    Personnel::RecordRules::Kind kind() const { return m_design.kind; }

    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BDelClick();
    void BPrintClick();
    Platform::Report recordReport();

    // The rules of leaving a control, as the focus leaving it runs them; false when the focus
    // was sent back or the entry abandoned.
    bool numberLeft();
    bool dateLeft();
    bool monthLeft();
    bool yearLeft();
    bool timeBackLeft();
    bool courseEndLeft();
    void kindLeft();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    // Which amount of a punishment or reward is typed: the local one for a local-currency
    // employee, the foreign one otherwise (for punishments only a deduction; its other kinds
    // type details in the local field).
    void setAmountInputs();
    bool reportDuplicate(const QDate &date, int year, int month);
    QWidget *dateControl() const;

    Design m_design;
    QHash<QString, QWidget *> m_controls;
    bool m_shown = false;
    bool m_closing = false;
};

class TWpunsh : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWpunsh(QWidget *parent = nullptr);
};

class TWmkafat : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWmkafat(QWidget *parent = nullptr);
};

class TWtrain : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWtrain(QWidget *parent = nullptr);
};

class TWPermission : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWPermission(QWidget *parent = nullptr);
};

class TWassigments : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWassigments(QWidget *parent = nullptr);
};

class TWexperince : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWexperince(QWidget *parent = nullptr);
};

class TWscience : public PersonnelRecordWindow
{
    Q_OBJECT
public:
    explicit TWscience(QWidget *parent = nullptr);
};
