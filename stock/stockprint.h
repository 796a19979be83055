#pragma once

#include "platform/report/report.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Platform {
class Dataset;
}

namespace Stock {

class ItemMovementCard;
class StockMovementList;

// The printed forms of the stock documents, material issues, item movement cards and the stock
// movement list, each a report with the variables its template reads.

// The report of the current stock document (41, 42) of DataModule1.fbills: InvTranKdA5Print
// when the type prints on A5 (DataModule1.A5Paper, after RefreshCountersOptions), else
// InvTranKdPrint; with a material issue (59) frSarfItems over `issueLines`, which it opens on
// the voucher's lines with the name of each line's account (AcName). Sets title and titleng
// (the type's Desc and DescEng) and the original/copy mark. Nothing when the type has no
// Counters row: the caller reports "خطأ فني 1001".
std::optional<Platform::Report> stockDocumentReport(Platform::Dataset &issueLines);

// The layouts of an item movement card.
enum class CardLayout { WithPrice, WithoutPrice, WithAccount };

// The report of a built card: InvTranList, InvTranListNoPrc or InvTranListAccName over the
// card's rows, with the item's number and name, the previous and final balance, the period
// (when the card has one) and the title "حركة الصنف الصادر و الوارد".
Platform::Report cardReport(ItemMovementCard &card, CardLayout layout, const QString &itemName);

// The heading of a printed movement list.
struct MovementListHeading
{
    QString title;          // the window's caption
    QString typeName;       // the text of the document type list
    QString item;           // the item chosen alone (number and name), when one is
    QString itemName;
    QString account;        // the account chosen alone, when one is: it wins over the item
    QString accountName;
    bool period = false;
    QDate from;
    QDate to;
    QString inAmount;       // the totals as shown
    QString outAmount;
};

// The report InvTranListAll over the rows of `list` with the heading's variables: "ledop" 1
// with the item's number and name under "رقم الصنف" / "اسم الصنف", 2 with the account's under
// "رقم الحساب" / "اسم الحساب", 0 with neither.
Platform::Report movementListReport(StockMovementList &list, const MovementListHeading &heading);

} // namespace Stock
