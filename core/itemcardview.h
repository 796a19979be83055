#pragma once

#include <QString>

namespace Core {

// What the item rules need of the item card window while it is open: the card registers itself
// in DataModule1->InMstform when shown and clears it when it closes. New items are numbered
// under DataModule1.CardNum when the card was opened to add one there (Tag 9), and the card is
// refreshed whenever another item becomes current in finmast.
class ItemCardView
{
public:
    // What the card shows of the item that became current (its stock figures have just been
    // rebuilt).
    struct Shown
    {
        QString groupItemName;   // name of the group item M_FLW, or empty
        int sizeType = 0;        // M_SizeType, index into the card's size-rule list
    };

    virtual ~ItemCardView() = default;

    // The card's Tag (9: adding an item under DataModule1.CardNum).
    virtual int tag() const = 0;
    // Refreshes the card for the current finmast row: its line queries with their sums and
    // prices, the size-rule list, the sub-store button and the item's picture.
    virtual void itemShown(const Shown &shown) = 0;
};

} // namespace Core
