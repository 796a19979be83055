#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {
class Connection;
}

namespace Accounting {

// The rules of the chart of accounts that the account card applies on top of the facmast
// dataset's own rules: where a typed number puts a new account, whether an account may be
// deleted, and the link markers of the final accounts. Works on the company connection it is
// given; the card and its tests create one when they need it.
//
//     Accounting::AccountRules rules(DataModule1->connection());
//     if (const auto child = rules.childNumberFor(12))   // 12 exists: the next child of 12
//         setNumber(child->number, child->parent);
//
// Account numbers are whole numbers kept in a REAL column; every whole number of up to
// MaxDigits digits is stored exactly, so accounts of every level keep all their digits.
class AccountRules
{
public:
    static constexpr int MaxDigits = 15;

    // Where a new account goes when an existing account's number is typed.
    struct ChildNumber
    {
        qint64 parent = 0;
        qint64 number = 0;
    };

    // What refers to an account. Only the journal, documents, cheques and extra lines are counted
    // whatever their cancel mark; children are accounts that name it as their parent; fixed
    // roles are the role names of Accnts and the per-currency default accounts it fills.
    struct Usage
    {
        int children = 0;
        int entryLines = 0;      // AcTran.Tr_Num
        int documents = 0;       // Fbills.Bl_acno
        int cheques = 0;         // Checks of its documents, or Ch_Bank / Ch_Bank2
        int extraLines = 0;      // FbExAcNext.Be_acno or Be_Next
        QStringList fixedRoles;

        // Nothing refers to the account but, possibly, its children.
        bool isUnusedButChildren() const
        {
            return entryLines == 0 && documents == 0 && cheques == 0 && extraLines == 0
                && fixedRoles.isEmpty();
        }
        bool isUnused() const { return children == 0 && isUnusedButChildren(); }
    };

    explicit AccountRules(Platform::Connection &connection);

    // Whether an account numbered `number` exists.
    bool exists(qint64 number) const;

    // The number typed for a new account: nothing when no account has it (it stays as typed).
    // When an account has it, that account becomes the parent and the new account gets the
    // highest number among its children (or the typed number when it has none) + 1, then the
    // next number no account of the whole chart holds.
    std::optional<ChildNumber> childNumberFor(qint64 typed) const;

    // `number` when no account holds it, otherwise the next higher number that is free.
    qint64 freeNumberFrom(qint64 number) const;

    Usage usage(double account) const;

    // The message that refuses deleting an account with that usage, one reason a line; empty
    // when it may be deleted.
    static QString deleteRefusal(const Usage &usage);

    // Keeps the markers the final accounts read (MS_PRICE of the target accounts) after an
    // account was saved: the previous linked account (MS_BLNG) is reset to 0 and the saved one
    // set to 1; the previous withholding or instalment account (MS_MASAC) reset to 0 and the
    // saved one set to 2. 0 stands for none. One transaction; throws DatabaseError.
    void updateLinkMarkers(double previousLinked, double linked, double previousWithholding,
                           double withholding);

    // The name of an account, empty when there is none of that number.
    QString accountName(double account) const;

    // A number of up to MaxDigits digits read from a typed text; nothing for anything else.
    static std::optional<qint64> parseNumber(const QString &text);

private:
    int count(const char *sql, double account) const;

    Platform::Connection &m_connection;
};

} // namespace Accounting
