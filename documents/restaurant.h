#pragma once

#include "documents/billdeliveries.h"

#include "core/tacntkaed.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace Documents {

// The restaurant: waiters take orders at tables (type 20, class 3), the kitchens get their
// tickets, and the table's bill (type 1, class 3) pulls the table's open orders. Both are the
// current row of DataModule1->fbills with their held lines in fborder (core/documentedits.h);
// nothing typed reaches the file before the save.
//
// Links are serials: an order consumed by a bill has BL_bill = the bill's Bl_SerNo (and each of
// its lines Or_bill), the bill's Bl_order is its first order's serial. An order is open while
// its BL_bill is empty or 0. Halls are known by Hales.Num.

// A table's state (HalesTables.Flag).
enum TableState { TableFree = 0, TableBooked = 1, TableOccupied = 2, TableMerged = 3 };

// A hall of the map, in Num order.
struct Hall
{
    int number = 0;
    QString name;
};
QList<Hall> RestaurantHalls();

// One table as the map draws it: its state as drawn (an occupied table without an open order
// is drawn free; a state that is none of the four is drawn free) and its caption (its number,
// or for a merged table the number of the table it is merged with).
struct MapTable
{
    int number = 0;
    TableState drawn = TableFree;
    QString caption;
};
// The tables of hall `hall` in TNum order, at most the map's 120.
QList<MapTable> HallMap(int hall);
inline constexpr int MapTableCount = 120;

// Whether table `table` of hall `hall` has an open (not billed, not cancelled) restaurant order
// other than `except`.
bool TableHasOpenOrders(int hall, int table, qint64 except = 0);

// What entering a table number on the current document gives.
struct TableEntry
{
    bool accepted = true;     // false: the focus stays on the table box
    QString message;          // to show, when not empty
    bool pullOrders = false;  // a bill without lines on an occupied table: pull its orders
};
// The checks of entering table `table` on the current document (bill or order) of hall
// Bl_HaleNo: an unknown table, a merged table (refused, names the table it is merged with), a
// bill on a table that is not occupied (a warning), an order on a booked table (a warning).
// An order notes the tables of any hall merged with its table ("مدموج معها " and their numbers)
// in Bl_note.
TableEntry EnterTable(int table);
// The warning of a bill entered on a table that is not occupied: what the person may do for
// the bill to get its lines.
QString FreeTableMessage();

// Puts the current new document's restaurant defaults in place (after the New button appended
// and numbered it): class 3, the account (fixed account 18 when set, else the cash account),
// prices with or without VAT and the VAT percent from the type's Counters row, credit payment,
// a bill's service percent (DataModule1.ServicePercent with UseServicePC).
void StartRestaurantDocument();

// Pulls the open orders of the current bill's hall and table into the bill, when it has no
// lines yet: one line per item with the summed quantity, the other values from the item's line
// in the earliest order, its prices kept as the bill keeps prices (Core::KeepCopiedLinePrices);
// those lines move no stock (Or_Flag 0). The header takes the first
// order's serial (Bl_order), account, name, address and waiter, and the account's discount
// percent; the notes list "طلبية " and each order's number. The order lines go to `picks`, so
// that the bill's save marks the orders consumed in its transaction (nothing is marked before).
// Returns the lines added.
int PullTableOrders(SourcePicks &picks);

// The item groups of the menu (top-level items marked to be shown in it, M_ShowInMenu) and the
// items of group `group`, by number.
struct MenuItem
{
    double number = 0;
    QString name;
    double price = 0;    // M_slpr1
};
QList<MenuItem> MenuGroups();
QList<MenuItem> MenuGroupItems(double group);

// Adds one unit of item `item` to the current document as a new line at its first sale price
// (M_slpr1, whatever the account's price list says): an order keeps it as shown, a bill as it
// keeps a typed price (Core::NetOfIncludedVat).
void AddMenuItem(double item);

// Sets the current bill's payment kind (Bl_HPay: 0 credit, 1 cash, 2 card) and its payment
// fields: credit clears them; cash takes the cash account and the payable amount; card takes
// fixed account 10 (when set) and the payable amount.
void SetRestaurantPayment(int kind);

// Saves the current order (type 20) or bill (type 1) while it is added or edited, in one
// transaction: the totals (a bill's with its minimum charge), Core::SaveDocument (rights,
// number, a bill's entry with its service, item balances, counter) and the table states: an
// order makes its table occupied; a bill marks the orders in `picks` consumed and frees its
// table and the tables merged with it, unless open orders remain on it. A bill is refused
// without an account ("يجب تسجيل رقم الحساب"), without the rate of a foreign currency ("يجب
// ادخال سعر عملة الفاتورة") or with nothing to pay ("مبلغ الفاتورة غير صحيح"). A refusal is a
// RuleError; nothing is written and the typed document stays as it was.
void SaveRestaurantDocument(Core::TAcntKaed &kaed, SourcePicks &picks);

// Erases the current order or bill (administrators; Core::EraseDocument): an order a bill
// consumed is refused ("صدرت على الطلبية فاتورة رقم " and the bill's number). Erasing a bill
// removes its entry, reopens its orders and leaves its table occupied; erasing an order frees
// its table unless other open orders remain on it. A document never saved is given up instead
// (Core::GiveUpNewDocument): nothing stored is erased and no table changes.
void EraseRestaurantDocument();

// The number (Bl_num) of the bill `serial` names; 0 when there is none.
double BillNumberOfSerial(qint64 serial);

// ---------------------------------------------------------------- printing

// The report of the current restaurant bill on its layout: frBillP7rariah on a thermal printer
// (the type's BillPrintSmall), TamkoBill3 when amounts in words are English, else BillPrintA5M
// (guest counts shown with the minimum charge on); the variables of every bill layout, the
// payment kind and the line count.
Platform::Report RestaurantBillReport();

// A kitchen ticket of the current order: the lines of one kitchen printed on its printer, or
// the lines of no kitchen (or of a kitchen without a printer) on the default printer.
struct KitchenTicket
{
    int kitchen = 0;          // Kitchens.Num; 0 for the default printer's ticket
    QString kitchenName;
    QString printer;          // the queue; empty: the default printer
    int lines = 0;
};
QList<KitchenTicket> KitchenTickets(qint64 order);

// Shows one kitchen's ticket to the person, its print going to `queue` (empty: the default
// printer); the report's `printed` callback tells whether it was printed.
using TicketPreview = std::function<void(Platform::Report &report, const QString &queue)>;

// Prints the kitchen tickets of the stored order `order` (frOrderP7rariah on thermal printers,
// else frRQOFItems), each on its queue and never changing the system's default printer: straight
// to the queue, or through `preview` when one is given (the window's print without F10). A
// queue that is not installed is named in a message and the default printer takes its ticket;
// a ticket no printer takes is reported with its kitchen's name. The order is marked printed
// (Bl_flag 1) when at least one ticket printed. Returns the tickets printed.
int PrintKitchenTickets(qint64 order, const TicketPreview &preview = {});

} // namespace Documents
