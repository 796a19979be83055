#pragma once

#include <QString>

#include <optional>

namespace Platform {
class Connection;
}

namespace Stock {

// The rules of the item file that the item card applies on top of the finmast dataset's own
// rules: where a typed number puts a new item, what keeps an item from being removed, and the
// uniqueness of original numbers. Works on the company connection it is given.
//
//     Stock::ItemRules rules(DataModule1->connection());
//     if (const auto member = rules.memberNumberFor(500))   // 500 exists: a member of 500
//         setNumber(member->number, member->group);
//
// Item numbers are whole numbers of up to MaxDigits digits kept in a REAL column; a group item
// is an ordinary item that other items name in M_FLW, at any depth.
class ItemRules
{
public:
    static constexpr int MaxDigits = 10;

    // Where a new item goes when an existing item's number is typed.
    struct MemberNumber
    {
        qint64 group = 0;
        qint64 number = 0;
    };

    // What keeps an item from being removed. Document lines count whatever the cancel mark of
    // their document; formulas are those that use the item as a component (MakerDetail.MK_KHAM).
    struct Usage
    {
        int lines = 0;
        int members = 0;
        int formulas = 0;

        bool isUnused() const { return lines == 0 && members == 0 && formulas == 0; }
    };

    explicit ItemRules(Platform::Connection &connection);

    bool exists(qint64 number) const;

    // The number typed for a new item: nothing when no item has it (it stays as typed). When
    // item G has it, the new item becomes a member of G numbered as the largest member of G + 1,
    // or G + 1 when G has none, and then the next number no item holds.
    std::optional<MemberNumber> memberNumberFor(qint64 typed) const;

    Usage usage(double item) const;

    // The message refusing to remove an item with that usage, one reason a line (the lines
    // first, as "الحذف غير ممكن توجد حركات مسجلة على الصنف" and "عددها " with their count);
    // empty when the item may be removed.
    static QString removalRefusal(const Usage &usage);

    // Whether an item other than `item` has the original number `original` (compared without
    // regard to case, as the column keeps it); false for an empty number.
    bool originalNumberTaken(const QString &original, double item) const;

    // How many document lines (of any document) take item `item` from or into store `store`.
    int storeLines(double item, int store) const;

    // The name of an item, empty when there is none of that number (or for 0).
    QString itemName(double item) const;

    // A number of 1 to MaxDigits digits read from a typed text; nothing for anything else.
    static std::optional<qint64> parseNumber(const QString &text);

private:
    Platform::Connection &m_connection;
};

} // namespace Stock
