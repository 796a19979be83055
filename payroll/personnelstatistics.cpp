/*
 * Builds and runs the personnel statistics, each picked by a number from 1 to 16. The number is
 * turned into a Kind, which holds the SQL together with the names of the columns, titles, report
 * and chart fields that go with it. Running one keeps its Kind beside the open query, and the
 * chart slices are then read from both, so a statistic has to be run before slices are asked for.
 * The column names in a Kind are matched to the aliases in its SQL by text, so the two must be
 * changed together.
 */
#include "personnelstatistics.h"

#include "personnel/tdm_workers.h"

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The name of an employee while he is active (worker_name), looked up once for each group of
// `number`: the statistic groups its own table alone, in the order of its employee index.
QString activeName(const char *number)
{
    // The W_FLAG test sits inside the subquery, not in the outer WHERE. Rows of an employee who is
    // no longer active are therefore still totalled, under his number with a null name.
    return s("(SELECT WORKER.W_NAME FROM WORKER WHERE WORKER.W_NUM = ") + s(number)
        + s(" AND WORKER.W_FLAG = 1) AS worker_name");
}

// One band of employees' ages: its count, lowest and highest age found and its bounds.
QString ageBand(int low, int high, bool onlyWhenFound)
{
    // Each marker is replaced wherever it occurs, so ageBand(21, 30, false) gives the bounds, the
    // label '21 - 30' and the BETWEEN together. An aggregate without GROUP BY returns one row even
    // when nobody is in the band, with a count of 0 and null ages; HAVING drops that row.
    return s("SELECT Count(w_age) AS age, Min(w_age) AS MinAge, Max(w_age) AS MaxAge, "
             "%1 AS LowAge, %2 AS HighAge, '%1 - %2' AS slid FROM WORKER "
             "WHERE w_age BETWEEN %1 AND %2")
               .arg(low)
               .arg(high)
        + (onlyWhenFound ? s(" HAVING Count(w_age) > 0") : QString());
}

} // namespace

// The query works through the module's own connection, so the module has to outlive this object.
PersonnelStatistics::PersonnelStatistics(TDM_WORKERS &workers)
    : query(&workers.connection())
    , m_workers(workers)
{
    query.setObjectName(s("QStatistics"));
}

// Only describes a statistic and opens nothing. A case may leave the value field or its title
// empty, and the lines after the switch fill them in for the statistics that count employees.
PersonnelStatistics::Kind PersonnelStatistics::kind(int number)
{
    const QString employees = s("عدد الموظفين");
    const QString name = s("اسم الموظف");
    const QString employeeNumber = s("رقم الموظف");
    Kind kind;
    kind.number = number;
    switch (number) {
    // The LEFT JOIN keeps employees whose job has no row in WJOB; they form a group with a null
    // job name, and the counts still add up to all employees.
    case 1:
        kind.sql = s("SELECT Count(WORKER.W_NUM) AS worker_Cnt, WORKER.W_JOB, "
                     "WJOB.desc11 AS w_job_name FROM WORKER LEFT JOIN WJOB "
                     "ON WJOB.code = WORKER.W_JOB GROUP BY WORKER.W_JOB, WJOB.desc11 "
                     "ORDER BY WORKER.W_JOB");
        kind.labelField = s("w_job_name");
        kind.valueField = s("worker_Cnt");
        kind.columns = {s("W_JOB"), s("w_job_name"), s("worker_Cnt")};
        kind.titles = {s("رقم الوظيفة"), s("الوظيفة"), employees};
        kind.report = s("frQWSWorkerJobs");
        kind.title = s("إحصائيات الوظائف و المهن");
        break;
    // No value field is set here, so the count must be called cnt_worker, the name filled in after
    // the switch. The same holds for statistics 3, 4 and 6.
    case 2:
        kind.sql = s("SELECT Count(WORKER.W_NUM) AS cnt_worker, WORKER.W_WRKPL, "
                     "WPROJ.desc11 AS w_proj_name FROM WORKER LEFT JOIN WPROJ "
                     "ON WPROJ.code = WORKER.W_WRKPL GROUP BY WORKER.W_WRKPL, WPROJ.desc11 "
                     "ORDER BY WORKER.W_WRKPL");
        kind.labelField = s("w_proj_name");
        kind.columns = {s("W_WRKPL"), s("w_proj_name"), s("cnt_worker")};
        kind.titles = {s("رقم المشروع"), s("المشروع / القسم"), employees};
        kind.report = s("frQWSWorkerProj");
        kind.title = s("إحصائية توزيع الموظفين على الأقسام/المشاريع");
        break;
    case 3:
        // In SQL, joining text to a null gives null, so each part has its own COALESCE. An
        // employee without a bank is counted under the label ' - ', and a bank without a branch
        // keeps its name.
        kind.sql = s("SELECT Count(WORKER.W_NUM) AS cnt_worker, WORKER.W_BANKNO, "
                     "COALESCE(WBANK.DESC11, '') || ' - ' || COALESCE(WBANK.Branch, '') AS bank "
                     "FROM WORKER LEFT JOIN WBANK ON WBANK.code = WORKER.W_BANKNO "
                     "GROUP BY WORKER.W_BANKNO, WBANK.DESC11, WBANK.Branch "
                     "ORDER BY WORKER.W_BANKNO");
        kind.labelField = s("bank");
        kind.columns = {s("W_BANKNO"), s("bank"), s("cnt_worker")};
        kind.titles = {s("رقم البنك"), s("البنك"), employees};
        kind.report = s("frQWSWorkerBank");
        kind.title = s("إحصائية البنوك");
        break;
    case 4:
        // ELSE also catches a null type. The grouping is by the stored code, not by the label, so
        // null and an unknown code such as 3 come out as two rows with the same text.
        kind.sql = s("SELECT Count(W_NUM) AS cnt_worker, W_RATBTP, CASE W_RATBTP "
                     "WHEN 1 THEN 'شهري' WHEN 2 THEN 'يومي' ELSE 'غير محدد' END AS ratb_type "
                     "FROM WORKER GROUP BY W_RATBTP ORDER BY W_RATBTP");
        kind.labelField = s("ratb_type");
        kind.columns = {s("ratb_type"), s("cnt_worker")};
        kind.titles = {s("نوع الراتب"), employees};
        kind.report = s("frQWSWorkerRatbTp");
        kind.title = s("إحصائية نوع الراتب");
        break;
    case 5: {
        QStringList bands;
        // Gives seven bands: 10 - 20, 21 - 30 and so on up to 71 - 80. Every band after the first
        // starts one higher, so that an age of 20 is not counted twice. Only the last band
        // disappears when empty; the others stay with a count of 0. Ages below 10 or above 80 fall
        // in no band.
        for (int low = 10; low <= 70; low += 10)
            bands << ageBand(low == 10 ? 10 : low + 1, low + 10, low == 70);
        // Empty bands have a null MinAge, so LowAge is needed to keep them in order among
        // themselves.
        kind.sql = s("SELECT * FROM (") + bands.join(s(" UNION ALL "))
            + s(") AS bands ORDER BY MinAge, LowAge");
        kind.labelField = s("slid");
        kind.valueField = s("age");
        kind.columns = {s("slid"), s("age"), s("MinAge"), s("MaxAge")};
        kind.titles = {s("الشريحة العمرية"), employees, s("أدنى عمر مسجل في الشريحة"),
                       s("أعلى عمر مسجل في الشريحة")};
        kind.report = s("frQWSWorkerAge");
        kind.title = s("إحصائية متوسط الأعمار");
        break;
    }
    case 6:
        // The local currency label stands for a missing currency code and equally for a code that
        // CurTypes does not hold.
        kind.sql = s("SELECT Count(WORKER.W_NUM) AS cnt_worker, WORKER.w_curcode, "
                     "COALESCE(CurTypes.Cur_Desc, 'عملة محلية') AS w_curancy FROM WORKER "
                     "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode "
                     "GROUP BY WORKER.w_curcode, CurTypes.Cur_Desc ORDER BY WORKER.w_curcode");
        kind.labelField = s("w_curancy");
        kind.columns = {s("w_curancy"), s("cnt_worker")};
        kind.titles = {s("عملة الراتب"), employees};
        kind.report = s("frQWSWorkerCur");
        kind.title = s("إحصائية نوع عملة الراتب");
        break;
    case 7:
        // Whole overtime hours: the hour part of each day's overtime.
        kind.sql = s("SELECT WDAWAM.WD_NUM, ") + activeName("WDAWAM.WD_NUM")
            + s(", Sum(CAST(SUBSTR(WDAWAM.WD_OVTMHR, 1, 2) AS INTEGER)) AS total FROM WDAWAM "
                "GROUP BY WDAWAM.WD_NUM ORDER BY WDAWAM.WD_NUM");
        kind.labelField = s("worker_name");
        kind.valueField = s("total");
        kind.valueTitle = s("مجموع الساعات الإضافية");
        kind.columns = {s("WD_NUM"), s("worker_name"), s("total")};
        kind.titles = {employeeNumber, name, kind.valueTitle};
        kind.report = s("frQWSWDawamOTimeTotal");
        kind.title = s("إحصائية مجموع الساعات الإضافية");
        break;
    case 8:
        // Counts attendance rows that have a date, not distinct dates: two rows on the same day
        // count as 2.
        kind.sql = s("SELECT WDAWAM.WD_NUM, ") + activeName("WDAWAM.WD_NUM")
            + s(", Count(WDAWAM.WD_DATE) AS days FROM WDAWAM GROUP BY WDAWAM.WD_NUM "
                "ORDER BY WDAWAM.WD_NUM");
        kind.labelField = s("worker_name");
        kind.valueField = s("days");
        kind.valueTitle = s("عدد أيام الدوام");
        kind.columns = {s("WD_NUM"), s("worker_name"), s("days")};
        kind.titles = {employeeNumber, name, kind.valueTitle};
        kind.report = s("frQWSWDawamDays");
        kind.title = s("إحصائية عدد الأيام لكل الموظفين");
        break;
    case 9:
        kind.sql = s("SELECT WHOLDAY.WH_NUM, ") + activeName("WHOLDAY.WH_NUM")
            + s(", Sum(WHOLDAY.WH_DAYS) AS days FROM WHOLDAY GROUP BY WHOLDAY.WH_NUM "
                "ORDER BY WHOLDAY.WH_NUM");
        kind.labelField = s("worker_name");
        kind.valueField = s("days");
        kind.valueTitle = s("عدد أيام الإجازات");
        kind.columns = {s("WH_NUM"), s("worker_name"), s("days")};
        kind.titles = {employeeNumber, name, kind.valueTitle};
        kind.report = s("frQWSWHolidaysTotal");
        kind.title = s("إحصائية مجموع الإجازات لكل الموظفين");
        break;
    case 10:
        // The type name comes from a subquery, so holidays of a type missing from whol_type are
        // still summed, under a null name.
        kind.sql = s("SELECT WHOLDAY.WH_TYPE, (SELECT whol_type.wht_desc FROM whol_type "
                     "WHERE whol_type.wht_num = WHOLDAY.WH_TYPE) AS holtype, "
                     "Sum(WHOLDAY.WH_DAYS) AS days FROM WHOLDAY GROUP BY WHOLDAY.WH_TYPE "
                     "ORDER BY WHOLDAY.WH_TYPE");
        kind.labelField = s("holtype");
        kind.valueField = s("days");
        kind.valueTitle = s("عدد أيام الإجازات");
        kind.columns = {s("WH_TYPE"), s("holtype"), s("days")};
        kind.titles = {s("رقم النوع"), s("نوع الإجازة"), kind.valueTitle};
        kind.report = s("frQWSWHolidayType");
        kind.title = s("إحصائية مجموع أيام الإجازات لكل حسب نوع الإجازة");
        break;
    case 11:
        kind.sql = s("SELECT WRATB.WR_NUM, ") + activeName("WRATB.WR_NUM")
            + s(", Sum(WRATB.WR_TAXAM2) AS tax FROM WRATB GROUP BY WRATB.WR_NUM "
                "ORDER BY WRATB.WR_NUM");
        kind.labelField = s("worker_name");
        kind.valueField = s("tax");
        kind.valueTitle = s("( $ ) مجموع ضريبة الدخل");
        kind.columns = {s("WR_NUM"), s("worker_name"), s("tax")};
        kind.titles = {employeeNumber, name, kind.valueTitle};
        kind.report = s("frQWSWRatbTax");
        kind.title = s("إحصائية ضريبة الدخل لكل الموظفين");
        break;
    case 12:
        // The label is the stored flag itself; when it arrives as a boolean, the slices turn it
        // into yes or no. The value's title is left to be filled in after the switch.
        kind.sql = s("SELECT W_INTAX, Count(W_NUM) AS cnt FROM WORKER GROUP BY W_INTAX "
                     "ORDER BY W_INTAX");
        kind.labelField = s("W_INTAX");
        kind.valueField = s("cnt");
        kind.columns = {s("W_INTAX"), s("cnt")};
        kind.titles = {s("خاضع لضريبة الدخل"), employees};
        kind.report = s("frQWSWRatbInTax");
        kind.title = s("إحصائية عدد الموظفين الخاضعين لضريبة الدخل");
        break;
    case 13:
        // One row for the whole table, with nothing to label it by. The label field stays empty,
        // which keeps the defaults below away from this statistic and gives it no chart slices.
        kind.sql = s("SELECT Min(WRATB.WR_PAYAM) AS MINMUIM, Max(WRATB.WR_PAYAM) AS MAXI, "
                     "Avg(WRATB.WR_PAYAM) AS AVARA FROM WRATB");
        kind.columns = {s("MINMUIM"), s("MAXI"), s("AVARA")};
        kind.titles = {s("أدنى مرتب مدفوع"), s("أعلى مرتب مدفوع"), s("معدل الرواتب المدفوعة")};
        kind.report = s("frQWSWRatbMinMaxAver");
        kind.title = s("إحصائية أعلى وأدنى ومتوسط رواتب الموظفين");
        break;
    // The inner joins leave out projects without any pay row. Pay is reached through the
    // employee's present project, so once he is moved, his earlier salaries count under the new
    // project as well.
    case 14:
        // Each project's net pay, as the salary totals by project count it.
        kind.sql = s("SELECT WPROJ.code, WPROJ.desc11, Sum(WRATB.WR_PAYAM) AS SPayAm "
                     "FROM WPROJ INNER JOIN WORKER ON WPROJ.code = WORKER.W_WRKPL "
                     "INNER JOIN WRATB ON WORKER.W_NUM = WRATB.WR_NUM "
                     "GROUP BY WPROJ.code, WPROJ.desc11 ORDER BY WPROJ.code");
        kind.labelField = s("desc11");
        kind.valueField = s("SPayAm");
        kind.valueTitle = s("مجموع رواتب المشروع");
        kind.columns = {s("desc11"), s("SPayAm")};
        kind.titles = {s("إسم المشروع"), kind.valueTitle};
        kind.report = s("frQWSWProjRatb");
        kind.title = s("إحصائية رواتب المشاريع");
        break;
    case 15:
        // The WHERE leaves a single type, so grouping by it splits nothing; it is there because
        // the column is selected beside a sum.
        kind.sql = s("SELECT punsh.num, ") + activeName("punsh.num")
            + s(", punsh.type, Sum(punsh.detail) AS total FROM punsh "
                "WHERE punsh.type = 'خصم' GROUP BY punsh.num, punsh.type ORDER BY punsh.num");
        kind.labelField = s("worker_name");
        kind.valueField = s("total");
        kind.valueTitle = s("مجموع الخصومات");
        kind.columns = {s("num"), s("worker_name"), s("total")};
        kind.titles = {employeeNumber, name, kind.valueTitle};
        kind.report = s("frQWSWPunchment");
        kind.title = s("إحصائية نسبة الجزاءات لكل موظف");
        break;
    case 16:
        kind.sql = s("SELECT MKAFAT.num, ") + activeName("MKAFAT.num")
            + s(", Sum(MKAFAT.AMNT) AS total FROM MKAFAT GROUP BY MKAFAT.num "
                "ORDER BY MKAFAT.num");
        kind.labelField = s("worker_name");
        kind.valueField = s("total");
        kind.valueTitle = s("مجموع المكافآت");
        kind.columns = {s("num"), s("worker_name"), s("total")};
        kind.titles = {employeeNumber, name, kind.valueTitle};
        kind.report = s("frQWSWMokafat");
        kind.title = s("إحصائية نسبة المكافآت لكل موظف");
        break;
    // Number 0 marks a statistic that does not exist; the caller tests it before using the rest,
    // which is still empty.
    default:
        kind.number = 0;
        return kind;
    }
    // Reached by the employee counts that named only a label. The test on the label keeps out the
    // lowest, highest and average pay, which has no single value to show.
    if (kind.valueField.isEmpty() && !kind.labelField.isEmpty()) {
        kind.valueField = number == 1 ? s("worker_Cnt") : s("cnt_worker");
        kind.valueTitle = employees;
    }
    // Catches the statistics that name their value field but give it no title: 1, 5 and 12.
    if (kind.valueTitle.isEmpty() && !kind.valueField.isEmpty())
        kind.valueTitle = employees;
    return kind;
}

void PersonnelStatistics::run(int number)
{
    // Closing comes first, so an unknown number leaves no rows of the previous statistic behind,
    // and the slices are then empty.
    query.close();
    m_kind = kind(number);
    if (m_kind.number == 0)
        return;
    query.setSql(m_kind.sql);
    query.open();
    // The list covers the amounts of all the statistics together, and a result has only some of
    // them, hence the test for a missing field. The name total is shared by overtime hours,
    // deductions and rewards, so 5 hours also show as 5.00.
    for (const char *amount : {"tax", "MINMUIM", "MAXI", "AVARA", "SPayAm", "total"})
        if (Platform::Field *field = query.findField(s(amount)))
            field->setDisplayFormat(s("#########0.00"));
}

QList<PersonnelStatistics::Slice> PersonnelStatistics::slices()
{
    QList<Slice> shown;
    // A closed query and a statistic without a label both give an empty list, not an error.
    if (!query.isActive() || m_kind.labelField.isEmpty())
        return shown;
    const QStringList names = query.fieldNames();
    // The lookup is case-sensitive and gives -1 when a name is not in the result. Both positions
    // are found once, before the loop, and must be valid before they are used to read cells.
    const int label = names.indexOf(m_kind.labelField);
    const int value = names.indexOf(m_kind.valueField);
    if (label < 0 || value < 0)
        return shown;
    const int rows = query.recordCount();
    shown.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariant named = query.valueAt(row, label);
        // A yes/no label (subject to income tax) reads as the grid's check box means it.
        const QString text = named.typeId() == QMetaType::Bool
            ? (named.toBool() ? s("نعم") : s("لا"))
            : named.toString();
        // A null name becomes an empty label and a null sum becomes 0, so each row of the result
        // keeps its slice, in the order of the query.
        shown.append({text, query.valueAt(row, value).toDouble()});
    }
    return shown;
}

} // namespace Payroll
