/*
 * Decides what one user may do with personnel records and answers per rights column. read() loads
 * the rights through the ADOGroupsUsers connection and has administrator() or user() build the
 * object. After that allows() and allowsLedger() answer from memory, and requireRight() turns a
 * refusal into a RuleError. A closed connection or a failed read gives the same result as a user
 * with no rights rows.
 */
#include "personnelrights.h"

#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/errors.h"

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

PersonnelRights PersonnelRights::administrator()
{
    PersonnelRights rights;
    rights.m_admin = true;
    return rights;
}

PersonnelRights PersonnelRights::user(std::optional<QHash<QString, bool>> employeesRow,
                                      std::optional<bool> ledgerPreview)
{
    PersonnelRights rights;
    if (employeesRow) {
        QHash<QString, bool> row;
        // Keys are lowercased here and again in allows(), so the case of a column name never
        // decides a lookup.
        for (auto it = employeesRow->cbegin(); it != employeesRow->cend(); ++it)
            row.insert(it.key().toLower(), it.value());
        rights.m_employees = row;
    }
    rights.m_ledgerPreview = ledgerPreview;
    return rights;
}

PersonnelRights PersonnelRights::read(TDm1F &dm1f)
{
    Platform::Connection &users = dm1f.ADOGroupsUsers;
    if (!users.isOpen())
        return user(std::nullopt, std::nullopt);
    try {
        const Platform::Params who{{s("user"), dm1f.CurUserCode}};
        const QVariant admin = users.scalar(s("SELECT Admin FROM Users WHERE Code = :user"), who);
        if (!admin.isValid())
            return user(std::nullopt, std::nullopt);
        // An administrator needs no row in the two tables queried below.
        if (admin.toBool())
            return administrator();

        std::optional<QHash<QString, bool>> employees;
        Platform::Statement row(users, s("SELECT * FROM Employees WHERE userno = :user"));
        row.bind(who);
        if (row.next()) {
            QHash<QString, bool> columns;
            // Each column becomes a flag: 1 or -1 grants, 0 refuses.
            for (int i = 0; i < row.columnCount(); ++i)
                columns.insert(row.columnName(i), row.value(i).toInt() != 0);
            employees = columns;
        }
        std::optional<bool> ledger;
        const QVariant preview = users.scalar(
            s("SELECT Preview FROM UserFinDetail WHERE UCode = :user AND BCode = 140"), who);
        if (preview.isValid())
            ledger = preview.toInt() != 0;
        return user(employees, ledger);
    } catch (const Platform::AppError &) {
        // An error in the ledger query also drops the Employees flags already read, so partial
        // rights are never returned.
        return user(std::nullopt, std::nullopt);
    }
}

bool PersonnelRights::allows(const QString &column) const
{
    if (m_admin)
        return true;
    // An unknown or misspelled column is refused silently, except for an administrator.
    return m_employees && m_employees->value(column.toLower(), false);
}

bool PersonnelRights::allowsLedger() const
{
    return m_admin || m_ledgerPreview.value_or(false);
}

QString PersonnelRights::refusalMessage()
{
    return s("ليس لديك صلاحيات التعامل مع هذا الملف") + QLatin1Char('\n')
        + s("راجع الصلاحيات من مدير النظام");
}

void PersonnelRights::requireRight(const QString &column) const
{
    if (!allows(column))
        throw Platform::RuleError(refusalMessage());
}

} // namespace Personnel
