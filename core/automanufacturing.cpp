/*
 * Keeps the type 200 operations of the current bill in step with its lines, working directly in
 * SQL inside one transaction. The bill's lines and each formula's materials are read into vectors
 * first, then written back as an Fbills row with its Fborder lines per sale line. The items
 * touched are collected once before the first delete and once after the last insert, and their
 * union is re-balanced just before the commit. An operation and its sale line point at each other
 * through Bl_dlvry and Or_dlvry, which is how a later run finds the operation again.
 */
#include "automanufacturing.h"

#include "balances.h"
#include "businessrules_p.h"
#include "datasettransaction.h"

#include <QSet>

#include <algorithm>

namespace Core {

using namespace Rules;

namespace {

constexpr int ManufacturingType = 200;

// The items of the manufacturing operations (type 200) of `sale`. Operations are few among the
// documents, though the file's statistics (taken while it held none, or mostly one type) may say
// otherwise: this query and the others here tell the planner so with
// "likelihood(Bl_type = 200, 0.001)", which keeps every sale's save from walking all the
// documents or all the lines.
QSet<double> itemsOfOperations(qint64 sale)
{
    // A set, because one item can be the product of one operation and a material of another.
    QSet<double> items;
    Platform::Statement statement(
        module().connection(),
        text("SELECT DISTINCT o.Or_InvNum FROM Fborder o INNER JOIN Fbills b "
             "ON b.Bl_SerNo = o.Or_BlSerNo WHERE likelihood(b.Bl_type = 200, 0.001) "
             "AND b.Bl_expnc4 = :s AND o.Or_InvNum > 0"));
    statement.bind({{text("s"), sale}});
    while (statement.next())
        items.insert(statement.value(0).toDouble());
    return items;
}

// A sale line whose item has an automatic formula; `quantity` is already the sum of both quantity
// columns and `formula` is the MK_TYPE chosen for it.
struct SaleLine
{
    qint64 serial;
    double item;
    QVariant store;
    double quantity;
    int formula;
};

// `share` is the amount of the material used for one unit of the product.
struct Material
{
    double item;
    double share;
};

// Appends one line to operation `operation`.
void addLine(qint64 operation, double item, double quantity, int flag, const QVariant &store,
             const QVariant &saleLine)
{
    Platform::Connection &db = module().connection();
    // Name and unit are copied from Finmast by the SELECT, so an item number not found there adds
    // no row and raises no SQL error.
    db.execute(text("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_unit, Or_qnt, "
                    "Or_Flag, Or_InvNo, Or_dlvry) SELECT :op, M_NUM, M_name, M_unit, :q, :f, :st, :sl "
                    "FROM Finmast WHERE M_NUM = :item"),
               {{text("op"), operation}, {text("q"), quantity}, {text("f"), flag},
                {text("st"), store}, {text("sl"), saleLine}, {text("item"), item}});
}

} // namespace

void MakeAutoManufacturing()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = dm.fbills;
    if (!bills.isActive() || bills.isEmpty())
        return;
    bills.checkBrowseMode();
    const qint64 sale = bills.field(text("Bl_SerNo")).asLongLong();
    dm.OpenBillSerNo = sale;
    Platform::Connection &db = dm.connection();
    DatasetTransaction tx(db, {&dm.fbills, &dm.fborder, &dm.finmast, &dm.INVMAST, &dm.INVExpDate});

    // Taken before anything is deleted: items that occur only in removed operations or dropped
    // materials could not be found afterwards, and their stock would keep the old movement.
    QSet<double> items = itemsOfOperations(sale);
    const Platform::Params saleParam{{text("s"), sale}};
    // ifnull matters here: in SQL, NULL NOT IN a non-empty list is NULL, not true, so an operation
    // without a line serial would otherwise be kept.
    const QString stale = text("SELECT Bl_SerNo FROM Fbills WHERE likelihood(Bl_type = 200, 0.001) "
                               "AND Bl_expnc4 = :s "
                               "AND ifnull(Bl_dlvry, 0) NOT IN "
                               "(SELECT Or_SerNo FROM Fborder WHERE Or_BlSerNo = :s)");
    // Lines go before headers, since the subquery finds the operations through Fbills and would
    // select nothing once those rows were gone.
    db.execute(text("DELETE FROM Fborder WHERE Or_BlSerNo IN (") + stale + QLatin1Char(')'),
               saleParam);
    db.execute(text("DELETE FROM Fbills WHERE Bl_SerNo IN (") + stale + QLatin1Char(')'),
               saleParam);

    std::vector<SaleLine> lines;
    {
        // Where an item has several automatic formulas, the one with the lowest MK_TYPE is used:
        // with 2 and 5 both automatic, 2 is chosen. The list is read to its end before the loop
        // below, which updates the same Fborder rows.
        Platform::Statement statement(
            db, text("SELECT o.Or_SerNo, o.Or_InvNum, o.Or_InvNo, "
                     "ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0), "
                     "(SELECT m.MK_TYPE FROM MakerMast m WHERE m.MK_SANF = o.Or_InvNum "
                     "AND m.MK_AUTO <> 0 ORDER BY m.MK_TYPE LIMIT 1) "
                     "FROM Fborder o WHERE o.Or_BlSerNo = :s AND EXISTS (SELECT 1 FROM MakerMast m "
                     "WHERE m.MK_SANF = o.Or_InvNum AND m.MK_AUTO <> 0) ORDER BY o.Or_SerNo"));
        statement.bind(saleParam);
        while (statement.next())
            lines.push_back({statement.value(0).toLongLong(), statement.value(1).toDouble(),
                             statement.value(2), statement.value(3).toDouble(),
                             statement.value(4).toInt()});
    }

    const QVariant date = bills.field(text("Bl_date")).value();
    for (const SaleLine &line : lines) {
        std::vector<Material> materials;
        {
            Platform::Statement statement(db, text("SELECT MK_KHAM, MK_SHARE FROM MakerDetail "
                                                   "WHERE MK_SANF = :i AND MK_TYPE = :t "
                                                   "ORDER BY rowid"));
            statement.bind({{text("i"), line.item}, {text("t"), line.formula}});
            while (statement.next())
                materials.push_back({statement.value(0).toDouble(), statement.value(1).toDouble()});
        }
        // Sale and line serial together identify the operation; no row means that this line has
        // none yet.
        const QVariant existing = db.scalar(text("SELECT Bl_SerNo FROM Fbills "
                                                 "WHERE likelihood(Bl_type = 200, 0.001) "
                                                 "AND Bl_expnc4 = :s AND Bl_dlvry = :l"),
                                            {{text("s"), sale}, {text("l"), line.serial}});
        qint64 operation = existing.toLongLong();
        const Platform::Params header{{text("d"), date},        {text("m"), line.item},
                                      {text("y"), line.formula}, {text("q"), line.quantity},
                                      {text("st"), line.store},  {text("s"), sale},
                                      {text("l"), line.serial}};
        if (existing.isValid() && !existing.isNull()) {
            db.execute(text("UPDATE Fbills SET Bl_date = :d, Bl_MNum = :m, Bl_Year = :y, "
                            "Bl_total = :q, Bl_InvNo = :st, Bl_CurPrice = 1 "
                            "WHERE Bl_expnc4 = :s AND Bl_dlvry = :l "
                            "AND likelihood(Bl_type = 200, 0.001)"), header);
            // The old lines are dropped rather than matched, so materials no longer in the formula
            // do not linger.
            db.execute(text("DELETE FROM Fborder WHERE Or_BlSerNo = :op"),
                       {{text("op"), operation}});
        } else {
            Platform::Params values = header;
            // Read afresh for each new operation, so two inserted in one run get different
            // numbers: after 41 come 42 and 43. With no operations at all, numbering starts at 1.
            values.set(text("n"), db.scalar(text("SELECT ifnull(max(Bl_num), 0) + 1 FROM Fbills "
                                                 "WHERE Bl_type = 200")));
            db.execute(text("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_MNum, Bl_Year, "
                            "Bl_total, Bl_InvNo, Bl_CurPrice, Bl_cur, Bl_expnc4, Bl_dlvry, "
                            "Deleted) "
                            "VALUES (200, :n, :d, :m, :y, :q, :st, 1, 1, :s, :l, 0)"), values);
            // Must be read before addLine runs, as its inserts into Fborder change the last row id
            // of the connection.
            operation = db.scalar(text("SELECT last_insert_rowid()")).toLongLong();
        }
        addLine(operation, line.item, line.quantity, 1, line.store, line.serial);
        // Selling 10 of a product with a material share of 0.25 gives a product line of 10 and a
        // material line of 2.5. Only the product line carries the sale line's serial.
        for (const Material &material : materials)
            addLine(operation, material.item, line.quantity * material.share, 2, line.store,
                    QVariant());
        db.execute(text("UPDATE Fborder SET Or_dlvry = :op "
                        "WHERE Or_BlSerNo = :s AND Or_SerNo = :l"),
                   {{text("op"), operation}, {text("s"), sale}, {text("l"), line.serial}});
    }
    // If the old operations held items 5 and 7 and the new ones hold 5 and 9, then 5, 7 and 9 are
    // all re-balanced. Sorting gives a fixed order, which a QSet does not.
    items.unite(itemsOfOperations(sale));
    std::vector<double> list(items.cbegin(), items.cend());
    std::sort(list.begin(), list.end());
    RebalanceListedItems(list);
    // The lines were changed by SQL behind the dataset's back, so it is read again to show the new
    // Or_dlvry, though not while a row is being edited.
    if (dm.fborder.isActive() && !dm.fborder.isEditing())
        dm.fborder.requery();
    tx.commit();
}

} // namespace Core
