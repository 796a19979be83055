/*
 * Builds the query of an employee list and moves through its rows. Filtering is done by the SQL
 * that prepare writes, while moveTo only shifts the current row of a list already opened, so the
 * caller has to open the list between the two. The status words come from a calculated field that
 * reads W_FLAG row by row.
 */
#include "workersearch.h"

#include "platform/dataset.h"

namespace Personnel::WorkerSearch {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

void prepare(Platform::Dataset &list, const Filter &filter)
{
    list.close();
    const bool byName = filter.mode != Mode::Number;
    const bool namePart = filter.mode == Mode::NamePart && !filter.text.isEmpty();
    // The left join keeps employees whose work place has no WPROJ row. The number breaks ties
    // between equal names.
    list.setSql(s("SELECT WORKER.W_NUM, WORKER.W_NAME, WORKER.W_FLAG, WORKER.W_WRKPL, "
                  "CAST(WORKER.W_NUM AS TEXT) AS NumText, WPROJ.desc11 AS WorkPlace "
                  "FROM WORKER LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL "
                  "WHERE ((WORKER.W_WRKPL = :p10) OR (:p19 = 9)) "
                  "AND ((WORKER.W_FLAG = :p20) OR (:p29 = 9)) "
                  "AND (((instr(lower(WORKER.W_NAME), lower(:P)) > 0) AND (:p9 = 1)) OR (:p9 = 9)) ")
                + (byName ? s("ORDER BY WORKER.W_NAME, WORKER.W_NUM")
                          : s("ORDER BY WORKER.W_NUM")));
    list.setParam(s("p10"), filter.workPlace);
    list.setParam(s("p19"), filter.workPlaceAll);
    list.setParam(s("p20"), filter.status);
    list.setParam(s("p29"), filter.statusAll);
    list.setParam(s("P"), filter.text);
    // With 9 the name condition holds for every row whatever P contains, so a text typed in
    // NameStart hides nobody and is left to moveTo.
    list.setParam(s("p9"), namePart ? 1 : 9);
}

void setUp(Platform::Dataset &list)
{
    list.addCalculatedField(s("CaseDesc"), Platform::FieldType::Text, 15);
    list.onCalcFields = [](Platform::Dataset &d) {
        const int status = d.field(s("W_FLAG")).asInt();
        d.field(s("CaseDesc")).setValue(status == 1   ? s("على رأس العمل")
                                        : status == 2 ? s("موقوف")
                                                      : s("************"));
    };
}

bool moveTo(Platform::Dataset &list, Mode mode, const QString &text)
{
    if (!list.isActive() || text.isEmpty())
        return false;
    switch (mode) {
    case Mode::Number:
        // NumText is the number as text, so typing 12 can stop at 12, 120 or 1250.
        return list.locate(s("NumText"), text, Platform::LocateOption::PartialKey);
    case Mode::NameStart:
        return list.locate(s("W_NAME"), text,
                           Platform::LocateOptions(Platform::LocateOption::PartialKey)
                               | Platform::LocateOption::CaseInsensitive);
    case Mode::NamePart:
        // Here the text has already narrowed the rows through prepare.
        return false;
    }
    return false;
}

} // namespace Personnel::WorkerSearch
