#pragma once

#include <QHash>
#include <QString>

#include <optional>

class TDm1F;

namespace Personnel {

// The logged-in user's rights in the personnel and payroll program: the administrator flag of
// his Users row, his Employees row (one yes/no right per menu group: EmplFile, mangfiles,
// Dawam, DawmRep1..8, Holidays, Rates, Esthkak, RatbRep1..7, Mostahkat, ratbchange,
// SupportFiles) and the Preview flag of his ledger rights row (UserFinDetail, BCode 140).
//
// Rights fail closed: an administrator has every right; any other user has exactly the rights
// his rows grant, none without an Employees row, and no ledger statement without a ledger row.
// The main window greys its items from them, and the saves of the personnel files check them
// again (requireRight), so that a right the menu hides is never used through another window.
//
//     const auto rights = Personnel::PersonnelRights::read(*Dm1F);
//     rights.requireRight(QStringLiteral("EmplFile"));   // throws RuleError when refused
class PersonnelRights
{
public:
    // An administrator, with every right.
    static PersonnelRights administrator();
    // A user who is not an administrator, with the rights of his Employees row (none when he
    // has no row) and of his ledger row.
    static PersonnelRights user(std::optional<QHash<QString, bool>> employeesRow,
                                std::optional<bool> ledgerPreview);

    // Reads the rights of Dm1F.CurUserCode from the users database. A user who is not found, or
    // a users database that cannot be read, has no right at all (the error is not raised).
    static PersonnelRights read(TDm1F &dm1f);

    bool isAdmin() const { return m_admin; }
    bool hasEmployeesRow() const { return m_employees.has_value(); }
    // Whether the Employees column `column` (any letter case) grants the right.
    bool allows(const QString &column) const;
    // The account-statement button: the Preview of the user's ledger row.
    bool allowsLedger() const;

    // Throws RuleError ("ليس لديك صلاحيات التعامل مع هذا الملف" and "راجع الصلاحيات من مدير
    // النظام" on a second line) unless `column` grants the right.
    void requireRight(const QString &column) const;

    // The refusal requireRight raises.
    static QString refusalMessage();

private:
    bool m_admin = false;
    std::optional<QHash<QString, bool>> m_employees;   // lower-case column -> right
    std::optional<bool> m_ledgerPreview;
};

} // namespace Personnel
