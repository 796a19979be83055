#include "payrollfixture.h"

#include "payroll/personnelstatistics.h"

using Payroll::PersonnelStatistics;

// Five employees: types 1, 2, 3 (and two more monthly), ages 25, 34, 38, 61 and 9, currencies
// local (none named) and dollars.
class Statistics : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        addCurrency(2, "دولار");
        const struct { int number; const char *name; int type; int age; int currency; } rows[] = {
            {1, "سالم", 1, 25, 1}, {2, "خالد", 2, 34, 2}, {3, "منى", 3, 38, 1},
            {4, "هاني", 1, 61, 2}, {5, "سعاد", 1, 9, 1},
        };
        for (const auto &row : rows) {
            addEmployee(row.number, row.name);
            db().execute(s("UPDATE WORKER SET W_RATBTP = :t, w_age = :a, w_curcode = :c "
                           "WHERE W_NUM = :n"),
                         {{s("t"), row.type}, {s("a"), row.age}, {s("c"), row.currency},
                          {s("n"), row.number}});
        }
    }

    static QStringList shown(PersonnelStatistics &statistics)
    {
        QStringList slices;
        for (const auto &slice : statistics.slices())
            slices << slice.label + QLatin1Char('=') + QString::number(slice.value);
        return slices;
    }
};

TEST_F(Statistics, Kinds)
{
    db().execute(s("INSERT INTO punsh (num, type, detail) VALUES (1, 'خصم', 50), (1, 'خصم', 25), "
                   "(2, 'إنذار', 99), (3, 'خصم', 10)"));
    db().execute(s("UPDATE WORKER SET W_FLAG = 2 WHERE W_NUM = 3"));   // stopped: no name
    db().execute(s("UPDATE WORKER SET W_INTAX = (W_NUM <= 2)"));
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_PAYAM, WR_TAXAM2) VALUES "
                   "(1, 2024, 1, 1000, 10), (2, 2024, 1, 3000, 30), (1, 2024, 2, 2000, 5)"));
    // Attendance, leave and rewards of an active employee, a stopped one and a number that no
    // employee holds (each named only while active).
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_OVTMHR) VALUES "
                   "(1, '2024-04-01', '01:30:00'), (1, '2024-04-02', '02:45:00'), "
                   "(3, '2024-04-01', '00:10:00'), (9, '2024-04-01', '03:00:00')"));
    addLeaveType(1, "سنوية");
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_DAYS) VALUES (1, 1, 2), (1, 2, 3), "
                   "(3, 1, 1), (9, 2, 4)"));
    db().execute(s("INSERT INTO MKAFAT (num, AMNT) VALUES (1, 100), (3, 50), (1, 20)"));
    const struct { int kind; QStringList slices; } cases[] = {
        {4, {s("شهري=3"), s("يومي=1"), s("غير محدد=1")}},
        // Empty bands first (band order), then by the lowest age; no one above 70: no 71 - 80,
        // and the 9-year-old counts nowhere.
        {5, {s("10 - 20=0"), s("41 - 50=0"), s("51 - 60=0"), s("21 - 30=1"), s("31 - 40=2"),
             s("61 - 70=1")}},
        {6, {s("عملة محلية=3"), s("دولار=2")}},
        // Subject to income tax or not, in words.
        {12, {s("لا=3"), s("نعم=2")}},
        {13, {}},
        // Whole overtime hours; days; leave days by employee and by type (type 2 unnamed).
        {7, {s("سالم=3"), s("=0"), s("=3")}},
        {8, {s("سالم=2"), s("=1"), s("=1")}},
        {9, {s("سالم=5"), s("=1"), s("=4")}},
        {10, {s("سنوية=3"), s("=7")}},
        {11, {s("سالم=15"), s("خالد=30")}},
        {15, {s("سالم=75"), s("=10")}},
        {16, {s("سالم=120"), s("=50")}},
    };
    PersonnelStatistics statistics(*workers);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        statistics.run(c.kind);
        EXPECT_EQ(shown(statistics), c.slices);
    }
    statistics.run(13);
    ASSERT_EQ(statistics.query.recordCount(), 1);
    EXPECT_DOUBLE_EQ(statistics.query.field(s("MINMUIM")).asFloat(), 1000);
    EXPECT_DOUBLE_EQ(statistics.query.field(s("MAXI")).asFloat(), 3000);
    EXPECT_DOUBLE_EQ(statistics.query.field(s("AVARA")).asFloat(), 2000);
    EXPECT_TRUE(statistics.current().labelField.isEmpty());
    // Every kind runs and names its template; others open nothing.
    for (int kind = 1; kind <= 16; ++kind) {
        SCOPED_TRACE(kind);
        statistics.run(kind);
        EXPECT_TRUE(statistics.query.isActive());
        EXPECT_FALSE(PersonnelStatistics::kind(kind).report.isEmpty());
    }
    statistics.run(17);
    EXPECT_FALSE(statistics.query.isActive());
}
