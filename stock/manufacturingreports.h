#pragma once

#include <QDate>

#include <optional>
#include <utility>

namespace Platform {
class Dataset;
}

namespace Stock {

// The manufacturing reports: the operations of a type with their lines and cost (Tag 0 of the
// report window), manufacturing for sales (Tag 1) and raw materials in and out (Tag 2). Each
// opens one query dataset over the documents, lines, items and formulas with bound values; a
// filter left empty is off. Cancelled documents count; bonus quantities do not.

// Which operations the operations list shows by their origin.
enum class OperationKind { All, Automatic, Manual };

struct ManufacturingFilter
{
    OperationKind kind = OperationKind::All;
    std::optional<double> item;                        // the product (Tag 0)
    std::optional<std::pair<QDate, QDate>> period;     // first and last day
    std::optional<std::pair<double, double>> range;    // operation numbers (Tag 0), items
    int documentType = 1;                              // Tag 1: 1 sales bills, 20 dispatches
    bool dropWithoutMovement = false;                  // Tag 2: no receipt and no consumption
    bool dropWithoutReceipt = false;
    bool dropWithoutConsumption = false;
};

// Opens `list` on the operations of `type` (200 or 203), ordered by date and number: Bl_SerNo,
// Bl_num, Bl_date, Bl_MNum, M_name, M_unit, Bl_Year, Bl_total, Deleted, Bl_expnc4, bl_dlvry,
// CostUnit (the cost of one unit by the operation's own formula, else the product's first
// formula) and QntTotal = Bl_total x CostUnit. Automatic operations carry Bl_CurPrice above 0.
void openOperationList(Platform::Dataset &list, int type, const ManufacturingFilter &filter);

// Opens `rows` on the same operations, each followed by its lines (Or_InvNum, Or_desc, Or_unit,
// Or_qnt), for the printed list with lines.
void openOperationPrintRows(Platform::Dataset &rows, int type, const ManufacturingFilter &filter);

// Opens `lines` on the lines of operation `serial`: Or_InvNum, Or_desc, Or_unit, Or_qnt.
void openOperationLines(Platform::Dataset &lines, qint64 serial);

// Opens `report` on every product of a formula in the item range: M_NUM, M_name, SalQnt (the
// quantity of its lines in documents of the chosen type in the period not yet covered by a
// manufacturing operation, Or_dlvry empty) and MakerQnt (the quantity made: product lines,
// direction 1, of manufacturing operations in the period).
void openSalesManufacturing(Platform::Dataset &report, const ManufacturingFilter &filter);

// Opens `report` on every raw material (item type 3) in the item range: Num3, M_name, M_unit,
// M_BBAL, M_LBAL, M_lprpr, M_lprdt, WQnt and WTot (incoming lines of any document in the
// period: quantity and quantity x local net price), SQnt (outgoing lines of manufacturing
// operations in the period) and SdrTot = SQnt x M_lprpr; rows dropped by the filter's three
// switches.
void openRawMaterials(Platform::Dataset &report, const ManufacturingFilter &filter);

} // namespace Stock
