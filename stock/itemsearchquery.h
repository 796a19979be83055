#pragma once

#include <QString>

namespace Platform {
class Dataset;
}

namespace Stock {

// The query of the item search: the items of one match mode, optionally only those of one item
// type and only those with a row in one sub-store. Typed text is always a bound value, and "%"
// and "_" in it stand for themselves.
//
// Each row carries M_NUM, M_NAME, M_UNIT, M_LBAL, M_slpr1, m_lprpr, M_orgn, M_orgn2 and NumText,
// the item number as digits (what typing in the number mode matches from its start).
//
//   mode 0 number: every item in number order;  1 name begins: every item in name order;
//   2 part of the name: the items whose name contains the text, in name order;
//   3 original number, 4 part of it: the items whose original number contains the text (an
//   item without one never does, even for an empty text), in original-number order.
// For a document line the group items are left out: an item other items follow (M_FLW), or a
// top item shown as a group tab of the point of sale (M_ShowInMenu); a line takes items only.
class ItemSearchQuery
{
public:
    enum class Mode { Number = 0, NameBegins = 1, NameContains = 2, Original = 3,
                      OriginalContains = 4 };

    struct Filter
    {
        Mode mode = Mode::Number;
        QString text;              // trimmed before use
        int itemType = 0;
        int itemTypeSwitch = 9;    // 9: every type; 0: only `itemType`
        int store = 0;             // 0: every item; else only items with a row in that store
        bool lineItemsOnly = false;   // no group items (a document line's item)
    };

    // A mode number as the mode list gives it; anything outside 0 to 4 is the number mode.
    static Mode modeOf(int index);

    // Sets the statement and its values on `query` (not opened).
    static void prepare(Platform::Dataset &query, const Filter &filter);
};

} // namespace Stock
