/*
 * Looks up whether an item number is taken and where an item is used, and turns typed text into a
 * number. usage() counts what refers to an item, and removalRefusal() turns those counts into the
 * message for the user, an empty text meaning that nothing stands against the removal.
 */
#include "itemrules.h"

#include "accounting/accountrules.h"
#include "core/recordnumbers.h"
#include "platform/connection.h"

#include <QLatin1Char>
#include <QStringList>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

ItemRules::ItemRules(Platform::Connection &connection)
    : m_connection(connection)
{
}

bool ItemRules::exists(qint64 number) const
{
    return m_connection
        .scalar(text("SELECT 1 FROM Finmast WHERE M_NUM = :n LIMIT 1"), {{text("n"), number}})
        .isValid();
}

std::optional<ItemRules::MemberNumber> ItemRules::memberNumberFor(qint64 typed) const
{
    // A member number is worked out just for an item already stored; an unknown number gives no
    // result.
    if (!exists(typed))
        return std::nullopt;
    return MemberNumber{typed, Core::NextMemberItemNumber(m_connection, typed)};
}

ItemRules::Usage ItemRules::usage(double item) const
{
    const Platform::Params params{{text("p"), item}};
    Usage usage;
    // Lines of cancelled documents count too, since Fbills is not consulted.
    usage.lines = m_connection
                      .scalar(text("SELECT count(*) FROM Fborder WHERE Or_InvNum = :p"), params)
                      .toInt();
    usage.members =
        m_connection.scalar(text("SELECT count(*) FROM Finmast WHERE M_FLW = :p"), params).toInt();
    // A pair of MK_SANF and MK_TYPE that lists the material on several rows counts once, and the
    // slash keeps pairs such as 1, 23 and 12, 3 apart.
    usage.formulas = m_connection
                         .scalar(text("SELECT count(DISTINCT MK_SANF || '/' || MK_TYPE) "
                                      "FROM MakerDetail WHERE MK_KHAM = :p"),
                                 params)
                         .toInt();
    return usage;
}

QString ItemRules::removalRefusal(const Usage &usage)
{
    if (usage.isUnused())
        return {};
    // The first line depends on whether there are document lines; members and formulas follow if
    // present. With 0 lines, 3 members and 0 formulas the message has two lines.
    QStringList lines;
    if (usage.lines > 0) {
        lines.append(text("الحذف غير ممكن توجد حركات مسجلة على الصنف"));
        lines.append(text("عددها ") + QString::number(usage.lines));
    } else {
        lines.append(text("الحذف غير ممكن"));
    }
    if (usage.members > 0)
        lines.append(text("أصناف تتبع له ") + QString::number(usage.members));
    if (usage.formulas > 0)
        lines.append(text("معادلات تصنيع تستخدمه مادة خام ") + QString::number(usage.formulas));
    return lines.join(QLatin1Char('\n'));
}

bool ItemRules::originalNumberTaken(const QString &original, double item) const
{
    // Blank never counts as taken, so many items can go without an original number. `item` itself
    // is left out of the search, so keeping its own number is no clash.
    const QString trimmed = original.trimmed();
    if (trimmed.isEmpty())
        return false;
    return m_connection
        .scalar(text("SELECT 1 FROM Finmast WHERE M_orgn = :o AND M_NUM <> :n LIMIT 1"),
                {{text("o"), trimmed}, {text("n"), item}})
        .isValid();
}

int ItemRules::storeLines(double item, int store) const
{
    return m_connection
        .scalar(text("SELECT count(*) FROM Fborder WHERE Or_InvNum = :item AND Or_InvNo = :store"),
                {{text("item"), item}, {text("store"), store}})
        .toInt();
}

QString ItemRules::itemName(double item) const
{
    if (item == 0)
        return {};
    return m_connection
        .scalar(text("SELECT M_name FROM Finmast WHERE M_NUM = :n"), {{text("n"), item}})
        .toString();
}

std::optional<qint64> ItemRules::parseNumber(const QString &typed)
{
    // The length is checked before parsing and counts every character left after trimming, a sign
    // included.
    if (typed.trimmed().size() > MaxDigits)
        return std::nullopt;
    return Accounting::AccountRules::parseNumber(typed);
}

} // namespace Stock
