// The attendance datasets of the personnel data module and their events: the attendance-day
// rule on every post of TWDAWAM and of the month grid's Qwdawam_mon (Personnel::AttendanceRules),
// the defaults of a new day and of a typed employee number, and the leave queries attendance
// asks.

#include "tdm_workers.h"

#include "attendancerules.h"
#include "personnelrights.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The weekday name of the row's date, "*******" without a date.
void dayName(Platform::Dataset &d)
{
    // Computed for every row a grid shows: the fields are named without conversions.
    const QDate date = d.field(QStringLiteral("WD_DATE")).asDate();
    if (date.isValid() && DataModule1)
        d.field(QStringLiteral("DayName")).setValue(DataModule1->WeekDayNames[date.dayOfWeek() % 7 + 1]);
    else
        d.field(QStringLiteral("DayName")).setValue(QStringLiteral("*******"));
}

// Amounts as "####0.00", times and durations as hours and minutes (set on every open of the
// month grid: the names are literals).
void showFormats(Platform::Dataset &d)
{
    for (const QString &column :
         {QStringLiteral("WD_RATBDY"), QStringLiteral("WD_BASAM"), QStringLiteral("WD_OTAM"),
          QStringLiteral("WD_ABSAM"), QStringLiteral("WD_Badlat"), QStringLiteral("WD_TOTAM"),
          QStringLiteral("WD_RATBDY2"), QStringLiteral("WD_BASAM2"), QStringLiteral("WD_OTAM2"),
          QStringLiteral("WD_ABSAM2"), QStringLiteral("WD_Badlat2"), QStringLiteral("WD_TOTAM2")})
        d.field(column).setDisplayFormat(QStringLiteral("####0.00"));
    for (const QString &column : {QStringLiteral("wd_salary"), QStringLiteral("wd_salary2")})
        d.field(column).setDisplayFormat(QStringLiteral("#####.##"));
    for (const QString &column :
         {QStringLiteral("WD_BGTMH"), QStringLiteral("WD_UPTMH"), QStringLiteral("WD_RESTHR"),
          QStringLiteral("WD_DWMHR"), QStringLiteral("WD_HrMinPerDay"), QStringLiteral("WD_OVTMHR"),
          QStringLiteral("WD_ABSHR")})
        d.field(column).setDisplayFormat(QStringLiteral("HH:mm"));
}

} // namespace

void TDM_WORKERS::defineAttendanceDatasets()
{
    registerDataset(Qwdawam_mon, s("Qwdawam_mon"));
    Qwdawam_mon.setConnection(&m_dm1f.ADOAccnt);
    Qwdawam_mon.setTableName(s("WDAWAM"));
    Qwdawam_mon.setFilter(s("WD_NUM = :nn AND WD_DATE >= :tt AND WD_DATE <= :tt1"));
    Qwdawam_mon.setIndexFieldNames(s("WD_DATE"));
    Qwdawam_mon.setParam(s("nn"), 0);
    Qwdawam_mon.setParam(s("tt"), QDate());
    Qwdawam_mon.setParam(s("tt1"), QDate());

    const struct { Platform::Dataset *dataset; const char *name; const char *sql; } queries[] = {
        {&qworker_holday, "qworker_holday",
         "SELECT * FROM WHOLDAY WHERE (WH_NUM = :x) AND ((WH_BGDT BETWEEN :b AND :e) "
         "OR (WH_UPDT BETWEEN :bb AND :ee) OR (:bbb BETWEEN WH_BGDT AND WH_UPDT))"},
        {&Qwdawam_hol_check, "Qwdawam_hol_check",
         "SELECT * FROM WHOLDAY WHERE (WH_NUM = :x) AND (WH_BGDT >= :a) AND (WH_UPDT <= :b)"},
    };
    for (const auto &query : queries) {
        registerDataset(*query.dataset, s(query.name));
        query.dataset->setConnection(&m_dm1f.ADOAccnt);
        query.dataset->setSql(s(query.sql));
    }
    for (const char *name : {"x", "b", "e", "bb", "ee", "bbb"})
        qworker_holday.setParam(s(name), name[0] == 'x' ? QVariant(0) : QVariant(QDate()));
    Qwdawam_hol_check.setParam(s("x"), 0);
    Qwdawam_hol_check.setParam(s("a"), QDate());
    Qwdawam_hol_check.setParam(s("b"), QDate());

    // The month grid shows one employee and no leave type: only the work place is looked up.
    TWDAWAM.addLookupField(s("worker_name"), s("WD_NUM"), &TWORKER, s("W_NUM"), s("W_NAME"));
    TWDAWAM.addLookupField(s("HolTpName"), s("WD_HolNum"), &Twhol_type, s("wht_num"),
                           s("wht_desc"));
    for (Platform::Dataset *days : {&TWDAWAM, &Qwdawam_mon}) {
        days->addLookupField(s("WORKPL"), s("WD_WRKPL"), &TWPROJ, s("code"), s("desc11"));
        days->addCalculatedField(s("DayName"), Platform::FieldType::Text, 10);
        days->onCalcFields = dayName;
    }
}

void TDM_WORKERS::bindAttendanceRules()
{
    TWDAWAM.onNewRecord = [](Platform::Dataset &d) {
        d.field(s("WD_AllDayOvTm")).setValue(false);
    };

    // A new day starts on the working day of the settings (or of the employee the month grid
    // loaded last) and on the date of the day posted last, else today.
    TWDAWAM.afterInsert = [this](Platform::Dataset &d) {
        const Personnel::AttendanceRules rules(connection());
        const auto settings = rules.settings();
        QTime start = settings.start;
        QTime end = settings.end;
        if (MonthGridWorkerNo > 0) {
            if (const auto employee = rules.employee(MonthGridWorkerNo)) {
                start = rules.scheduleStart(*employee);
                end = rules.scheduleEnd(*employee);
            }
        }
        d.field(s("WD_BGTMH")).setValue(start);
        d.field(s("WD_UPTMH")).setValue(end);
        d.field(s("WD_RESTHR")).setValue(QTime(0, 0));
        d.field(s("WD_DATE")).setValue(LastAttendanceDate.isValid() ? LastAttendanceDate
                                                                    : Platform::Clock::today());
    };

    // The employee defaults follow the number typed; the fields exist once the table is open.
    TWDAWAM.afterOpen = [this](Platform::Dataset &d) {
        showFormats(d);
        d.field(s("WD_NUM")).onChange = [this](Platform::Field &field) {
            if (field.asLongLong() > 0)
                Personnel::AttendanceRules(connection()).applyEmployeeDefaults(field.dataset());
        };
    };
    Qwdawam_mon.afterOpen = showFormats;

    const struct { Platform::Dataset *dataset; Personnel::AttendanceRules::Measure measure; } writers[] = {
        {&TWDAWAM, Personnel::AttendanceRules::Measure::Day},
        {&Qwdawam_mon, Personnel::AttendanceRules::Measure::Schedule},
    };
    for (const auto &writer : writers) {
        const auto measure = writer.measure;
        writer.dataset->beforePost = [this, measure](Platform::Dataset &d) {
            Personnel::PersonnelRights::read(m_dm1f).requireRight(s("Dawam"));
            Personnel::AttendanceRules(connection()).applyRule(d, measure);
            d.field(s("WD_USER")).setValue(m_dm1f.CurUserCode.toInt());
        };
        writer.dataset->afterPost = [this](Platform::Dataset &d) {
            LastAttendanceDate = d.field(s("WD_DATE")).asDate();
        };
    }
    TWDAWAM.beforeDelete = [this](Platform::Dataset &) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("Dawam"));
    };
    Qwdawam_mon.beforeDelete = [this](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("Dawam"));
        const Personnel::AttendanceRules rules(connection());
        if (rules.salaryCalculated(d.field(s("WD_NUM")).asLongLong(),
                                   d.field(s("WD_DATE")).asDate()))
            throw Platform::RuleError(Personnel::AttendanceRules::salaryCalculatedMessage());
    };
}
