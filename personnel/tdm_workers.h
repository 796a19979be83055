#pragma once

#include "platform/datamodule.h"
#include "platform/dataset.h"

#include <QDate>
#include <QString>

#include <array>

class TDm1F;

namespace Platform {
class Connection;
}

// The personnel and payroll data module: every dataset of the personnel and payroll tables,
// the rules of the employee file and of the projects, jobs and banks files as dataset events,
// the hand-over values through which the personnel windows pass an employee, a date or a row
// to one another, and the two checks that guard every attendance, leave, record and salary
// entry (isactive_worker, check_taeen). Created once at start after the users-and-options
// module; no dataset is open until a window opens it, and the personnel main window closes
// them all when it closes (closeAll).
//
// The datasets work on the company connection Dm1F.ADOAccnt itself, the connection of the main
// data module, so that a personnel write and the journal entries that go with it (payroll
// entries) can be one transaction; the company file is always the one chosen last.
//
// The employee rules (Personnel::EmployeeRules) run on every post and delete of TWORKER, from
// whichever window: a post checks the user's right and the save checks, trims the name, stamps
// the user, keeps the service periods and adds the missing leave balances, all in the post's
// transaction; a delete is refused while anything refers to the employee and otherwise takes
// his leave balances and service periods with him.
class TDM_WORKERS : public Platform::DataModule
{
    Q_OBJECT

public:
    explicit TDM_WORKERS(TDm1F &dm1f, QObject *parent = nullptr);
    ~TDM_WORKERS() override;

    // The creation event: hand-over values reset, the salary-type names filled. Opens nothing.
    void DataModuleCreate();

    Platform::Connection &connection() const;
    TDm1F &dm1f() const { return m_dm1f; }

    // True when the employee exists and is at work (W_FLAG 1). A stopped employee is offered
    // re-activation ("هذا الموظف موقف عن العمل هل تريد تفعيله ؟", caption "تأكيد التفعيل", No
    // by default): Yes puts him back at work from today (W_FLAG 1, W_BGWRK today, a new open
    // service period from today through the employee rules; the stopped period keeps its dates)
    // and returns true; No returns false. An unknown number (text that is no number counts as
    // 0) returns false without a message. TWORKER is left on the employee. A refused save is
    // shown and returns false.
    bool isactive_worker(const QString &number);

    // True when `date` is on or after the employee's hire date W_BGWRK (or he has none). A date
    // before it shows "التاريخ المسجل أقل من تاريخ  تعيين الموظف " with the hire date and the
    // number on a second line and returns false; an unknown number returns false silently.
    // Moves no dataset.
    bool check_taeen(const QString &number, const QDate &date);

    // A grid title click: flips SortDescending (the first click of a run sorts descending),
    // records the field and the " order by " text, and sorts the dataset by the field unless
    // it is a lookup or calculated field.
    void WwDbgridSort(Platform::Dataset &dataset, const QString &fieldName);

    // Closes every dataset of the module, dropping changes nobody saved.
    void closeAll();

    // Set by the employee window while it is open: saving an employee who has no account of
    // his number in the chart of accounts then warns "لم يسجل هذا الموظف في سجل الحسابات بعد".
    bool EmployeeWindowOpen = false;

    // --- hand-over values
    qint64 PickedWorkerNo = 0;
    bool WorkerPicked = false;
    qint64 OpenWorkerNo = 0;
    int OpenRatbYear = 0;
    int OpenRatbMonth = 0;
    QDate OpenRecDate;
    QDate RatbFromDate;
    QDate RatbToDate;
    int MonthWorkDays = 0;
    int PeriodMonthDays = 0;
    double TaxableAmount = 0;
    bool RecordHolInDawam = false;
    QDate LastAttendanceDate;
    qint64 MonthGridWorkerNo = 0;
    QString AttendDetailSql;
    qint64 DeletedRowLoanNo = 0;
    // Names of the salary types by W_RATBTP: 0 "*******", 1 monthly, 2 daily, 3 hourly or piece.
    std::array<QString, 4> RatbTypeNames;

    // --- grid sorting state
    bool SortDescending = false;
    QString SortField;
    QString SortOrderBy;

    // --- employees
    Platform::Dataset TWORKER;
    Platform::Dataset Twstop;          // service periods of the current employee
    Platform::Dataset qall_wnames;     // active employees whose name is like :s
    Platform::Dataset Qworker_names;   // employees of the current work place (TWPROJ)
    Platform::Dataset Qbank_names;     // banks as "name - branch"
    // --- code files
    Platform::Dataset TWPROJ, TWJOB, TWBANK;
    Platform::Dataset WDegree, WCertif, WSpecial;
    // --- attendance (rules in tdm_workers_attendance.cpp)
    Platform::Dataset TWDAWAM, WeekDays, WInOutCodes;
    // One employee's days of a period, as the month grid edits them: WD_NUM = :nn and WD_DATE
    // from :tt to :tt1, by date.
    Platform::Dataset Qwdawam_mon;
    // The leaves of employee :x sharing a day with the period (:b = :bb first day, :e = :ee =
    // :bbb last day), and those lying wholly inside a period (:a to :b).
    Platform::Dataset qworker_holday, Qwdawam_hol_check;
    // --- leave
    Platform::Dataset TWHOLDAY, Twhol_type;
    Platform::Dataset Tworker_holday;  // leave balances of the current employee
    Platform::Dataset QWHolDetails;    // leave records of one employee and type (:n, :t)
    // --- administrative records
    Platform::Dataset Tpunsh, TMAKAFAT, Ttraining, Tpermission, Tassigments, Texperince,
        Tscience_degree;
    // --- payroll
    Platform::Dataset TWRATB, Tratbconst, TWTAX, TWTAX2, tax_calc, TWLAWRD, WQard, TWSOLAF;
    Platform::Dataset TCurPrices, TCurType;
    Platform::Dataset TFacmast;        // the chart of accounts, for account names
    // --- general queries whose text callers set
    Platform::Dataset Qsearch, Query1;

private:
    void defineDatasets();
    void bindEmployeeRules();
    void bindCodeFileRules();
    void defineAttendanceDatasets();
    void bindAttendanceRules();
    void bindLeaveRules();
    void bindRecordRules();

    TDm1F &m_dm1f;
};

// The single instance, created at start.
extern TDM_WORKERS *DM_WORKERS;
