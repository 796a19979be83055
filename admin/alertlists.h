#pragma once

#include "platform/dataset.h"

#include <QDate>

#include <utility>

namespace Platform {
class Connection;
}

namespace Admin {

// The lists of the alerts window, read from the company file: cheques, bills of exchange and
// instalments falling due around a day, expiry rows of items near their date, and items below
// their minimum or above their maximum stock. Each list is a read-only query dataset that the
// window shows in a grid; reading a list again replaces its rows.
class AlertLists
{
public:
    // Days before and after the day the lists are read for.
    struct DayRange
    {
        int before = 0;
        int after = 0;
    };

    // The pages of the alerts window, in their order.
    enum class Page { Cheques, BillsOfExchange, Instalments, Expiry, Minimum, Maximum };

    // The lists read the company file of `company` (normally Dm1F.ADOAccnt).
    explicit AlertLists(Platform::Connection *company);

    // The due range from the company's cheque days (3 when below 1) and the expiry range from
    // its expiry days (60 when below 1).
    static DayRange dueDays(int checkDays);
    static DayRange expiryDays(int expiryDays);

    // The document types of a due page: incoming (receipts) and outgoing (payments).
    static std::pair<int, int> dueTypes(Page page);

    // Reads a due page: for each side, the cheques still due (Ch_Flag 0) of documents of the
    // side's type that are not deleted, with a due date from `today` - before to `today` +
    // after, by due date; then the side's total (Amnt) and count (Cntr). Throws DatabaseError.
    void readDue(Page page, const DayRange &days, const QDate &today);
    // Reads the expiry rows with a remaining quantity and an expiry date in the range. When
    // `enabled` is false (the company's expiry option is off) the list is emptied instead.
    void readExpiry(const DayRange &days, const QDate &today, bool enabled);
    // Items below their minimum / above their maximum (items without a limit never).
    void readMinimum();
    void readMaximum();

    Platform::Dataset incoming;
    Platform::Dataset incomingTotal;
    Platform::Dataset outgoing;
    Platform::Dataset outgoingTotal;
    Platform::Dataset expiry;
    Platform::Dataset minimum;
    Platform::Dataset maximum;

private:
    void readSide(Platform::Dataset &list, Platform::Dataset &total, int type,
                  const QDate &from, const QDate &to);
};

} // namespace Admin
