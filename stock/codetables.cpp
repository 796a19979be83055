/*
 * Guards changes to the small code tables and the geography levels below the regions. A Tag
 * selects the table, its number column and its rights category from one static list, and the save
 * and remove routines run their checks in a fixed order before they write: rights, then number or
 * use. Refusals leave as exceptions, so a caller that gets control back normally has either a
 * finished change or nothing to do. The object holds only the connection; the rows being edited
 * stay in the caller's datasets.
 */
#include "codetables.h"

#include "core/datasettransaction.h"
#include "core/docrights.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

#include <QLatin1Char>

#include <array>
#include <cmath>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

using Page = CodeTables::Page;

// byTag() uses the Tag as index, so each entry must stand at the position of its own tag; a new
// table goes at the end, with its own case in usageStatements().
const std::array<CodeTables::Table, 17> Tables{{
    {0, "INVENTORY", "INVN_NO", Page::SubStores, 45},
    {1, "Hales", "Num", Page::Halls, 201},
    {2, "CreditCard", "Num", Page::General, 210},
    {3, "Kitchens", "Num", Page::Kitchens, 202},
    {4, "Nadel", "Num", Page::General, 211},
    {5, "InvTypes", "Num", Page::General, 220},
    {6, "UnitsTypes", "Num", Page::General, 225},
    {7, "Classif", "Num", Page::General, 226},
    {8, "AcLocation", "Num", Page::Geography, 227},
    {9, "AcFamily", "Num", Page::General, 227},
    {10, "AcIncome", "Num", Page::General, 227},
    {11, "AcJob", "Num", Page::General, 227},
    {12, "AcFeah", "Num", Page::General, 227},
    {13, "Projects", "Num", Page::General, 227},
    {14, "WDegree", "Num", Page::General, 228},
    {15, "WCertif", "Num", Page::General, 228},
    {16, "WSpecial", "Num", Page::General, 228},
}};

// The statements counting the users of a number (:n), by Tag; several add up.
QStringList usageStatements(int tag)
{
    // Each statement takes the same :n and gives one count, so usage() can add them up. A tag
    // without a case gives no statements and so counts as unused.
    switch (tag) {
    // Item rows with opening quantity 0 do not hold a store back: addStoreToAllItems() creates
    // such rows for every item, and removeRow() deletes them with the store.
    case 0:
        return {text("SELECT count(*) FROM Fborder WHERE Or_InvNo = :n"),
                text("SELECT count(*) FROM INVMAST WHERE INV_NO = :n AND INV_BBAL <> 0")};
    case 1:
        return {text("SELECT count(*) FROM Fbills WHERE Bl_HaleNo = :n")};
    case 2:
        return {text("SELECT count(*) FROM Fbills WHERE Bl_CrCard = :n")};
    case 3:
        return {text("SELECT count(*) FROM Finmast WHERE M_Ktchn = :n")};
    // Bl_AcNext counts only in documents of class 3; the same number in another class does not
    // block the delete.
    case 4:
        return {text("SELECT count(*) FROM Fbills WHERE Bl_Class = 3 AND Bl_AcNext = :n")};
    case 5:
        return {text("SELECT count(*) FROM Finmast WHERE M_type = :n")};
    // One statement with OR counts an item once even when both of its units are this one.
    case 6:
        return {text("SELECT count(*) FROM Finmast WHERE M_UType = :n OR JmlhUnitCode = :n")};
    case 7:
        return {text("SELECT count(*) FROM Facmast WHERE Ms_Classif = :n")};
    case 8:
        return {text("SELECT count(*) FROM Facmast WHERE Ms_Location = :n"),
                text("SELECT count(*) FROM AcSLocation WHERE Num = :n")};
    case 9:
        return {text("SELECT count(*) FROM Facmast WHERE Ms_Family = :n")};
    case 10:
        return {text("SELECT count(*) FROM Facmast WHERE Ms_InCome = :n")};
    case 11:
        return {text("SELECT count(*) FROM Facmast WHERE Ms_Job = :n")};
    case 12:
        return {text("SELECT count(*) FROM Facmast WHERE Ms_Feah = :n")};
    case 13:
        return {text("SELECT count(*) FROM Fbills WHERE Bl_Project = :n")};
    case 14:
        return {text("SELECT count(*) FROM Worker WHERE W_Degree = :n")};
    case 15:
        return {text("SELECT count(*) FROM Worker WHERE W_Certif = :n")};
    case 16:
        return {text("SELECT count(*) FROM Worker WHERE W_Special = :n")};
    default:
        return {};
    }
}

const char *const InUse = "يوجد ملفات مرتبطة به  .. لا يمكن حذفه";

// Being [[noreturn]], a call ends the check it stands in, and callers need no return after it.
[[noreturn]] void refuse(const char *message)
{
    throw Platform::RuleError(text(message));
}

} // namespace

// The pointer leads into the static list, so it stays valid and is not to be freed. Callers have
// to test for nullptr.
const CodeTables::Table *CodeTables::byTag(int tag)
{
    return (tag >= 0 && tag < int(Tables.size())) ? &Tables[size_t(tag)] : nullptr;
}

CodeTables::CodeTables(Platform::Connection &connection)
    : m_connection(connection)
{
}

// For Tag 7 there is no lower limit: 6 is protected, 7 is not. For Tag 5, 2 is protected and 3 is
// not.
bool CodeTables::isProtected(int tag, double number)
{
    return (tag == 5 && number >= 0 && number <= 2) || (tag == 7 && number < 7);
}

int CodeTables::usage(int tag, double number) const
{
    // The employees live in the company file once the personnel part has made their table.
    if (tag >= 14 && tag <= 16 && !m_connection.hasTable(text("Worker")))
        return 0;
    int count = 0;
    for (const QString &statement : usageStatements(tag))
        count += m_connection.scalar(statement, {{text("n"), number}}).toInt();
    return count;
}

// max() over an empty table gives NULL, which leads to 1. Gaps are not filled: with 1, 2 and 7
// stored the result is 8. Nothing is reserved, so the number is checked again by numberTaken()
// when the row is saved.
qint64 CodeTables::nextNumber(const QString &table, const QString &numberColumn) const
{
    const QVariant highest = m_connection.scalar(
        QStringLiteral("SELECT max(%1) FROM %2")
            .arg(Platform::quoteName(numberColumn), Platform::quoteName(table)));
    return (highest.isValid() && !highest.isNull()) ? qint64(highest.toDouble()) + 1 : 1;
}

// The query yields 1 or no row at all, so a valid result means the number is taken. Table and
// column names cannot be bound as parameters and are quoted into the statement instead.
bool CodeTables::numberTaken(const QString &table, const QString &numberColumn, double number,
                             qint64 exceptKey) const
{
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM %2 WHERE %1 = :n AND rowid <> :k LIMIT 1")
                    .arg(Platform::quoteName(numberColumn), Platform::quoteName(table)),
                {{text("n"), number}, {text("k"), exceptKey}})
        .isValid();
}

QString CodeTables::deleteRefusal(int tag, double number) const
{
    // Tested before the use, so a built-in row that is also in use gets the built-in message,
    // without a count being run.
    if (isProtected(tag, number))
        return text("لا يمكن حذف هذه التصنيفات");
    if (usage(tag, number) > 0)
        return text(InUse);
    return {};
}

// There is no separate right for deleting: removeRow() and removeGeographyRow() pass adding =
// false and so ask for the Edit right.
void CodeTables::checkRights(int tag, bool adding) const
{
    const Table *table = byTag(tag);
    const Core::DocRights rights = Core::DocRightsOf(table ? table->docType : 0);
    if (adding ? !rights.canAdd : !rights.canEdit)
        throw Platform::RuleError(text("ليس لديك صلاحيات التعامل مع المستند") + QLatin1Char('\n')
                                  + text("راجع الصلاحيات من مدير النظام"));
}

void CodeTables::saveRow(int tag, Platform::Dataset &table) const
{
    if (!table.isEditing())
        return;
    const Table *code = byTag(tag);
    if (!code)
        return;
    // The state decides two things below: which right is asked for, and whether the row has a
    // stored key to leave out of the duplicate test.
    const bool adding = table.state() == Platform::DatasetState::Insert;
    checkRights(tag, adding);
    const QString column = text(code->numberColumn);
    const QVariant value = table.field(column).value();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // 0 and 12 pass; NULL, -1, 12.5 and a text that is no number are refused.
    if (!value.isValid() || value.isNull() || !ok || number < 0 || std::floor(number) != number)
        refuse("يجب تسجيل الرقم");
    // An edited row must leave itself out, or saving it with its number unchanged would be refused
    // as a duplicate.
    if (numberTaken(table.tableName(), column, number, adding ? 0 : table.currentKey()))
        refuse("خطأ : الرقم مسجل");
    if (!adding) {
        const QVariant stored = m_connection.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :k")
                .arg(Platform::quoteName(column), Platform::quoteName(table.tableName())),
            {{text("k"), table.currentKey()}});
        // Both numbers count: item type 1 may not become 9, and 9 may not become 1. The old number
        // has to be read from the database because the dataset already holds the edited one.
        if (stored.isValid() && (isProtected(tag, stored.toDouble()) || isProtected(tag, number)))
            refuse("لا يمكن تعديل هذه التصنيفات");
    }
    table.post();
}

void CodeTables::removeRow(int tag, Platform::Dataset &table) const
{
    const Table *code = byTag(tag);
    if (!code || !table.isActive() || table.isEmpty())
        return;
    // A new row is not stored yet, so dropping it needs neither rights nor a use check.
    if (table.state() == Platform::DatasetState::Insert) {
        table.cancel();
        return;
    }
    checkRights(tag, false);
    const double number = table.field(text(code->numberColumn)).asFloat();
    const QString refusal = deleteRefusal(tag, number);
    if (!refusal.isEmpty())
        throw Platform::RuleError(refusal);
    // Opened only after all refusals. The dependent rows and the record go together, so a failure
    // between the two statements cannot leave a store or hall without its rows.
    Core::DatasetTransaction tx(m_connection, {&table});
    if (tag == 0)
        m_connection.execute(text("DELETE FROM INVMAST WHERE INV_NO = :n"), {{text("n"), number}});
    else if (tag == 1)
        m_connection.execute(text("DELETE FROM HalesTables WHERE HNum = :n"),
                             {{text("n"), number}});
    table.deleteRecord();
    tx.commit();
}

int CodeTables::geographyUsage(int level, double num, double num2, double num3) const
{
    const Platform::Params params{{text("n"), num}, {text("n2"), num2}, {text("n3"), num3}};
    auto count = [this, &params](const char *sql) {
        return m_connection.scalar(text(sql), params).toInt();
    };
    // A second-level row is held by third-level rows under it and by accounts placed in it, and
    // the two counts are added. Any other level is counted as the third, which has only accounts
    // below it; num3 plays no part at level 2.
    if (level == 2)
        return count("SELECT count(*) FROM AcSLocation3 WHERE Num = :n AND Num2 = :n2")
            + count("SELECT count(*) FROM Facmast WHERE Ms_Location = :n AND Ms_SLocation = :n2");
    return count("SELECT count(*) FROM Facmast WHERE Ms_Location = :n AND Ms_SLocation = :n2 "
                 "AND SLocation3 = :n3");
}

namespace {

// The key columns of the geography levels, the region's first.
constexpr const char *GeographyKeys[] = {"Num", "Num2", "Num3"};
// The captions of the levels' boxes in the code-table window.
constexpr const char *GeographyCaptions[] = {"الرئيسي", "المستوى الثاني", "المستوى الثالث"};

} // namespace

int CodeTables::geographyNumberMissing(int level, Platform::Dataset &table)
{
    // The level limits also keep the index into GeographyKeys within its three entries.
    if (!table.isEditing() || level < 2 || level > 3)
        return 0;
    // Goes from the row's own level up to the region: a level 3 row lacking both Num2 and Num3
    // gives 3, one lacking only Num gives 1.
    for (int key = level; key >= 1; --key)
        if (table.field(text(GeographyKeys[key - 1])).isNull())
            return key;
    return 0;
}

bool CodeTables::saveGeographyRow(int level, Platform::Dataset &table) const
{
    if (!table.isEditing())
        return false;
    const bool adding = table.state() == Platform::DatasetState::Insert;
    // A name of blanks counts as none. Only a new row is cancelled; an existing one stays in edit
    // state, and false tells the caller that nothing was posted.
    if (table.field(text("Name")).asString().trimmed().isEmpty()) {
        if (adding)
            table.cancel();
        return false;
    }
    // Must come before the duplicate query: in SQL a comparison with NULL is never true, so a
    // missing number would match no row and pass as unique.
    if (const int missing = geographyNumberMissing(level, table))
        throw Platform::RuleError(text("يجب تسجيل الرقم في ")
                                  + text(GeographyCaptions[missing - 1]));
    // Both lower levels use the rights of Tag 8, the regions' own table.
    checkRights(8, adding);
    QString sql = text("SELECT 1 FROM ") + Platform::quoteName(table.tableName())
        + text(" WHERE rowid <> :k");
    Platform::Params params{{text("k"), adding ? 0 : table.currentKey()}};
    // Compares the whole key path. At level 2 the condition becomes Num = :Num AND Num2 = :Num2,
    // so number 5 may exist once under region 1 and again under region 2.
    for (int key = 1; key <= level; ++key) {
        const QString column = text(GeographyKeys[key - 1]);
        sql += text(" AND ") + column + text(" = :") + column;
        params.set(column, table.field(column).value());
    }
    if (m_connection.scalar(sql + text(" LIMIT 1"), params).isValid())
        refuse("خطأ : الرقم مسجل");
    table.post();
    return true;
}

void CodeTables::removeGeographyRow(int level, Platform::Dataset &table) const
{
    if (!table.isActive() || table.isEmpty())
        return;
    if (table.state() == Platform::DatasetState::Insert) {
        table.cancel();
        return;
    }
    checkRights(8, false);
    // Num3 is read only at level 3, since the second-level table has no such column.
    const double num3 = level == 3 ? table.field(text("Num3")).asFloat() : 0;
    if (geographyUsage(level, table.field(text("Num")).asFloat(),
                       table.field(text("Num2")).asFloat(), num3)
        > 0)
        refuse(InUse);
    Core::DatasetTransaction tx(m_connection, {&table});
    table.deleteRecord();
    tx.commit();
}

int CodeTables::addStoreToAllItems(int store) const
{
    if (store == 0)
        refuse("لا توجد مخازن فرعية لإضافتها");
    if (!m_connection.scalar(text("SELECT 1 FROM Finmast LIMIT 1")).isValid())
        refuse("لا توجد إصناف لإضافة مخازن فرعية");
    Platform::TransactionGuard tx(m_connection);
    // NOT EXISTS makes the call repeatable: if 30 of 100 items already have the store, 70 rows are
    // added, and a second call adds 0. Existing quantities are not touched.
    const int added = m_connection.execute(
        text("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
             "SELECT M_NUM, :store, 0, 0 FROM Finmast WHERE NOT EXISTS "
             "(SELECT 1 FROM INVMAST WHERE INVMAST.INV_NUM = Finmast.M_NUM "
             "AND INVMAST.INV_NO = :store)"),
        {{text("store"), store}});
    tx.commit();
    return added;
}

int CodeTables::cancelPastBookings(const QDate &today) const
{
    Platform::TransactionGuard tx(m_connection);
    // A booking for today itself stays. So does a booked table without a date, because NULL < :day
    // is not true.
    const int freed = m_connection.execute(
        text("UPDATE HalesTables SET Flag = 0, Name = NULL, Jawwal = NULL, Notes = NULL, "
             "Period = NULL, BDate = NULL WHERE Flag = 1 AND BDate < :day"),
        {{text("day"), today}});
    tx.commit();
    return freed;
}

void CodeTables::prepareStoreStatistics(Platform::Dataset &perStore, Platform::Dataset &total)
{
    // The left join keeps item rows whose store number has no INVENTORY row; they form a group of
    // their own with an empty INVN_DESC instead of vanishing from the list.
    perStore.setSql(text("SELECT INVMAST.INV_NO, INVENTORY.INVN_DESC, count(*) AS cinv_num "
                         "FROM INVMAST LEFT JOIN INVENTORY ON INVENTORY.INVN_NO = INVMAST.INV_NO "
                         "GROUP BY INVMAST.INV_NO, INVENTORY.INVN_DESC ORDER BY INVMAST.INV_NO"));
    total.setSql(text("SELECT count(*) AS cinv_num FROM INVMAST"));
}

} // namespace Stock
