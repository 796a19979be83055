#pragma once

#include <QString>

namespace Core {

// What the account rules need of the account card window while it is open: the card registers
// itself in DataModule1->AcmastForm when shown and clears it when it closes. New accounts are
// numbered under DataModule1.CardNum when the card was opened to add one there (Tag 9), and the
// card is refreshed whenever another account becomes current in facmast.
class AccountCardView
{
public:
    // What the card shows of the account that became current (its stored balances have just
    // been rebuilt).
    struct Shown
    {
        double linkedAccount = 0;        // MS_BLNG, 0 when empty
        double mainAccount = 0;          // MS_MASAC, 0 when empty
        int maritalStatus = 0;           // index into "أعزب", "متزوج/ة", "مطلق/ة", "أرمل/ة"
        int gender = 0;                  // index into "ذكر", "أنثى"
        QString commissionKindName;      // name of the account's commission kind, or empty
        bool standardDateLabels = true;  // "تاريخ البدء" / "تاريخ إنتهاء" (not for restaurants)
    };

    virtual ~AccountCardView() = default;

    // The card's Tag (9: adding an account under DataModule1.CardNum).
    virtual int tag() const = 0;
    // Refreshes the card for the current facmast row: its lists, labels, the account's line
    // and sales queries and its picture.
    virtual void accountShown(const Shown &shown) = 0;
};

} // namespace Core
