/*
 * Answers questions about accounts with small queries on one connection: whether a number is
 * taken, which number a new child gets, what refers to an account and what it is called. Numbering
 * looks first among the children of the typed account and then over the whole chart. The
 * references gathered by usage() are what deleteRefusal turns into a message. Apart from the
 * markers written by updateLinkMarkers nothing here changes data, and no result is kept between
 * calls.
 */
#include "accountrules.h"

#include "core/recordnumbers.h"
#include "platform/connection.h"
#include "platform/typednumber.h"

#include <QLatin1Char>

namespace Accounting {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Tables naming a default account per currency, with the role they give it.
const struct
{
    const char *table;
    const char *role;
} PerCurrencyAccounts[] = {
    {"CashAccnts", "صندوق العملة"},
    {"ChecksInAc", "شيكات واردة بالعملة"},
    {"ChecksOutAc", "شيكات صادرة بالعملة"},
    {"BanksAc", "بنك العملة"},
    {"ChecksBnkIn", "شيكات برسم التحصيل بالعملة"},
};

// The largest whole number a REAL column keeps exactly with MaxDigits digits.
constexpr qint64 LargestNumber = 999'999'999'999'999;

} // namespace

// Keeps a reference, so the connection must outlive this object.
AccountRules::AccountRules(Platform::Connection &connection)
    : m_connection(connection)
{
}

bool AccountRules::exists(qint64 number) const
{
    return m_connection
        .scalar(text("SELECT 1 FROM Facmast WHERE MS_NUM = :n LIMIT 1"), {{text("n"), number}})
        .isValid();
}

std::optional<AccountRules::ChildNumber> AccountRules::childNumberFor(qint64 typed) const
{
    if (!exists(typed))
        return std::nullopt;
    // For an account without children max() returns one null row, hence the null test besides
    // isValid. With 12 typed and children 121 and 125 the search starts at 126; with no children
    // it starts at 13.
    const QVariant highest = m_connection.scalar(
        text("SELECT max(MS_NUM) FROM Facmast WHERE MS_FLW = :parent"), {{text("parent"), typed}});
    const qint64 start = (highest.isValid() && !highest.isNull())
        ? qint64(highest.toDouble()) + 1
        : typed + 1;
    return ChildNumber{typed, freeNumberFrom(start)};
}

qint64 AccountRules::freeNumberFrom(qint64 number) const
{
    // The cap is 1,000,000,000,000,000, sixteen digits long. A result above LargestNumber thus
    // means that no number within MaxDigits was free from the start upwards, and a caller has to
    // check for it.
    return qMin(Core::firstFreeNumber(m_connection, QStringLiteral("Facmast"),
                                      QStringLiteral("MS_NUM"), number),
                LargestNumber + 1);
}

int AccountRules::count(const char *sql, double account) const
{
    return m_connection.scalar(text(sql), {{text("p"), account}}).toInt();
}

AccountRules::Usage AccountRules::usage(double account) const
{
    Usage usage;
    usage.children = count("SELECT count(*) FROM Facmast WHERE MS_FLW = :p", account);
    usage.entryLines = count("SELECT count(*) FROM AcTran WHERE Tr_Num = :p", account);
    usage.documents = count("SELECT count(*) FROM Fbills WHERE Bl_acno = :p", account);
    // The left join keeps cheques without a document, which can still name the account as a bank.
    // A cheque that meets several of the conditions is not counted again for each.
    usage.cheques = count("SELECT count(*) FROM Checks LEFT JOIN Fbills ON Bl_SerNo = Ch_BlSerNo "
                          "WHERE Bl_acno = :p OR Ch_Bank = :p OR Ch_Bank2 = :p",
                          account);
    usage.extraLines = count("SELECT count(*) FROM FbExAcNext WHERE Be_acno = :p OR Be_Next = :p",
                             account);
    Platform::Statement roles(m_connection,
                              text("SELECT \"desc\" FROM Accnts WHERE acno = :p ORDER BY no"));
    roles.bind({{text("p"), account}});
    while (roles.next())
        usage.fixedRoles.append(roles.value(0).toString().trimmed());
    for (const auto &table : PerCurrencyAccounts) {
        // Querying an absent table would be an error, so a database without it simply yields no
        // role from it.
        if (!m_connection.hasTable(text(table.table)))
            continue;
        Platform::Statement currencies(
            m_connection, text("SELECT CurCode FROM ") + text(table.table)
                              + text(" WHERE AccNum = :p ORDER BY CurCode"));
        currencies.bind({{text("p"), account}});
        while (currencies.next())
            usage.fixedRoles.append(text(table.role) + QLatin1Char(' ')
                                    + currencies.value(0).toString());
    }
    return usage;
}

QString AccountRules::deleteRefusal(const Usage &usage)
{
    if (usage.isUnused())
        return {};
    // These four counts appear even when zero, while children and fixed roles get a line when
    // there are any. An account with two children and nothing else yields the title, four zero
    // lines and the children line.
    QStringList lines{text("الحذف غير ممكن"),
                      text("عدد القيود المحاسبية ") + QString::number(usage.entryLines),
                      text("فواتير ومستندات وارساليات  ") + QString::number(usage.documents),
                      text("شيكات ح/تحصيل/دفع ") + QString::number(usage.cheques),
                      text("حساب مقابل فواتير مصروفات  ") + QString::number(usage.extraLines)};
    if (usage.children > 0)
        lines.append(text("حسابات فرعية تتبع له ") + QString::number(usage.children));
    if (!usage.fixedRoles.isEmpty())
        lines.append(text("حساب ثابت في ملف الحسابات الثابتة : ")
                     + usage.fixedRoles.join(text("، ")));
    return lines.join(QLatin1Char('\n'));
}

void AccountRules::updateLinkMarkers(double previousLinked, double linked,
                                     double previousWithholding, double withholding)
{
    Platform::TransactionGuard tx(m_connection);
    auto mark = [this](double account, int marker) {
        if (account != 0)
            m_connection.execute(text("UPDATE Facmast SET MS_PRICE = :m WHERE MS_NUM = :p1"),
                                 {{text("m"), marker}, {text("p1"), account}});
    };
    // Within each pair the reset comes first, so an account that stays linked ends up marked. With
    // 500 both before and after, it goes to 0 and then to 1; the reverse order would leave 0.
    mark(previousLinked, 0);
    mark(linked, 1);
    mark(previousWithholding, 0);
    mark(withholding, 2);
    tx.commit();
}

QString AccountRules::accountName(double account) const
{
    if (account == 0)
        return {};
    return m_connection
        .scalar(text("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"), {{text("n"), account}})
        .toString();
}

std::optional<qint64> AccountRules::parseNumber(const QString &typed)
{
    const QString digits = typed.trimmed();
    // The length is checked before conversion and counts leading zeros too. Fifteen digits fit a
    // qint64.
    if (digits.isEmpty() || digits.size() > MaxDigits)
        return std::nullopt;
    // Digits only (in any script the routine reads): no sign, mark or grouping.
    for (const QChar c : digits)
        if (!c.isDigit())
            return std::nullopt;
    bool ok = false;
    const qint64 number = Platform::typedWholeNumber(digits, &ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace Accounting
