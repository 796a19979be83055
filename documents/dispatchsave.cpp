/*
 * Totals, saves, closes, cancels and erases the documents of the dispatch window, and fills a new
 * one from the order or quotation it follows. The functions share the current row of fbills, its
 * lines in fborder and the module's BrowseMode and NewRecordMode flags, which tell whether a
 * document is open for change and whether it is new. Closing decides first whether the document is
 * complete enough to keep, and goes through SaveDispatch if so; SaveDispatch recomputes the totals
 * and posts the header before Core::SaveDocument runs. Quotation prices and the clearing of
 * restaurant orders are written straight to the database, each in one transaction, after which the
 * open datasets are read again.
 */
#include "dispatchsave.h"

#include "documentrules_p.h"

#include "core/balances.h"
#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formlockrules.h"
#include "core/journalwriter.h"
#include "core/postings.h"
#include "core/lineprices.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QSet>
#include <QVariant>

namespace Documents {

using namespace Rules;

namespace {

double headerNumber(const char *column)
{
    return module().fbills.field(text(column)).asFloat();
}

void setHeader(const char *column, const QVariant &value)
{
    Platform::Dataset &bill = module().fbills;
    Platform::Field &field = bill.field(text(column));
    // An equal value leaves the bill out of edit, so recomputing unchanged totals does not make
    // the document look edited. A null field is written even when the new value is 0.
    if (!field.isNull() && field.value() == value)
        return;
    if (!bill.isEditing())
        bill.edit();
    field.setValue(value);
}

bool hasLines()
{
    Platform::Dataset &lines = module().fborder;
    // A line still being typed counts, so a document whose only line is not posted yet is not
    // taken for an empty one.
    return lines.isActive() && (lines.recordCount() > 0 || lines.isEditing());
}

// The stock of `items` re-balanced from the stored lines.
void rebalanceItems(const QSet<double> &items)
{
    Platform::Dataset &finmast = module().finmast;
    if (!finmast.isActive())
        finmast.open();
    // RecalcItemBalance takes no argument and works on the row locate has just made current. An
    // item without a Finmast row is skipped.
    for (double item : items)
        if (finmast.locate(text("M_NUM"), item))
            Core::RecalcItemBalance();
}

} // namespace

bool IsDispatchType(int type)
{
    return (type >= 20 && type <= 23) || (type >= 30 && type <= 32) || (type >= 60 && type <= 63);
}

bool IsTransferType(int type)
{
    // Type 32 is a dispatch type but not a transfer here, so CloseDispatch asks it for an account.
    return type == 30 || type == 31;
}

void ApplyDispatchTotals()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    Platform::Dataset &lines = dm.fborder;
    if (!bill.isActive() || bill.isEmpty())
        return;
    // Comes before the sums so that the line being typed counts with what it holds now.
    Platform::storeTypedRow(lines);
    double total = 0;
    double local = 0;
    if (lines.isActive()) {
        const int column = lines.field(text("Or_total")).index();
        const int localColumn = lines.field(text("Or_total2")).index();
        for (int row = 0; row < lines.recordCount(); ++row) {
            total += lines.valueAt(row, column).toDouble();
            local += lines.valueAt(row, localColumn).toDouble();
        }
    }
    // At least 3 decimals are kept whatever the price setting: with PriceDecimals 2, a sum of
    // 1.2346 is stored as 1.235; with 4 it stays 1.2346.
    total = Platform::roundTo(total, std::max(dm.PriceDecimals, 3));
    // The local total is what the lines come to in local currency, line by line, as the
    // posting of a sales dispatch credits them.
    local = Platform::roundTo(local, dm.LocalDecimals);
    setHeader("Bl_total", total);
    setHeader("Bl_total2", local);
}

bool DispatchPosts(int type, double total)
{
    TDataModule1 &dm = module();
    if (type != 20 || total <= 0)
        return false;
    // The module's option settles the answer without a query. Otherwise the Accnt flag of counter
    // 20 decides, and a missing row or a null flag counts as no.
    return dm.PostDispatchRetail
        || dm.connection().scalar(text("SELECT Accnt FROM Counters WHERE Counter_No = 20")).toBool();
}

void SaveDispatch(Core::TAcntKaed &kaed, qint64 source, SourcePicks &picks)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveDispatch needs a document"));
    const int type = bill.field(text("Bl_type")).asInt();
    dm.DocType = type;
    // Nothing is open for change and no edits are held, so the call ends before the lock check and
    // leaves the picks alone.
    if (dm.BrowseMode && !bill.isEditing() && !Core::HasDocumentEdits())
        return;
    // The lock concerns stored documents. Three signs mark one that is not stored yet: the adding
    // mode, a row in insert state, or a provisional key.
    if (!dm.NewRecordMode && bill.state() != Platform::DatasetState::Insert
        && !Platform::Dataset::isProvisionalKey(bill.currentKey())
        && !Core::DocumentMayChange(dm))
        throw Platform::RuleError(text("المستند مقفل ولا يمكن تعديله"));
    if (!dm.BrowseMode) {
        // The totals go in before the post, so that the posted header already carries them when
        // SaveDocument runs.
        ApplyDispatchTotals();
        if (bill.isEditing())
            bill.post();
    }
    SaveWithSources(
        [&] {
            // The removal of an old entry below concerns sales dispatches only; for the other
            // types SaveDocument is the whole job.
            if (type != 20) {
                Core::SaveDocument(kaed);
                return;
            }
            // A sales dispatch saved without posting keeps no entry of an earlier save: the
            // save and that removal are one transaction.
            Platform::TransactionGuard tx(dm.connection());
            Core::SaveDocument(kaed);
            const qint64 serial = bill.field(text("Bl_SerNo")).asLongLong();
            // The entry number is read from the stored row, not from the dataset, and a null
            // counts as 0, meaning no entry.
            const qint64 entry = dm.connection()
                                     .scalar(text("SELECT ifnull(Bl_rcrd, 0) FROM Fbills "
                                                  "WHERE Bl_SerNo = :s"),
                                             {{text("s"), serial}})
                                     .toLongLong();
            if (entry > 0 && !DispatchPosts(type, headerNumber("Bl_total"))) {
                // The bill may name an entry that AcDaly no longer holds. DeleteKaed is then
                // skipped, but the reference is cleared either way.
                if (dm.connection().scalar(text("SELECT 1 FROM AcDaly WHERE Dl_SerNo = :e"),
                                           {{text("e"), entry}}).isValid())
                    Core::DeleteKaed(entry);
                dm.connection().execute(text("UPDATE Fbills SET Bl_rcrd = 0 WHERE Bl_SerNo = :s"),
                                        {{text("s"), serial}});
            }
            tx.commit();
        },
        source, picks);
    // The SQL update above went past the dataset, so the row is read again, unless that would lose
    // edits. Locating the serial afterwards brings back the same document, since a requery may
    // leave another row current.
    if (bill.isActive() && !bill.isEditing() && !bill.hasHeldEdits()) {
        const qint64 serial = bill.field(text("Bl_SerNo")).asLongLong();
        bill.requery();
        bill.locate(text("Bl_SerNo"), serial);
    }
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

DispatchCloseResult CloseDispatch(Core::TAcntKaed &kaed, qint64 source, SourcePicks &picks)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    DispatchCloseResult result;
    if (!bill.isActive() || bill.isEmpty())
        return result;
    // Posted first, so that the checks below see the header as typed.
    if (bill.isEditing())
        bill.post();
    // SaveDispatch ends by setting BrowseMode and clearing NewRecordMode, so a new document
    // already saved once no longer counts as being added.
    const bool adding = dm.NewRecordMode && !dm.BrowseMode;
    const bool changed = Core::HasDocumentEdits() || bill.isEditing();
    // The common way out without saving: held edits are dropped and the module returns to
    // browsing, whether the outcome is Discarded, Kept or Refused.
    auto drop = [&](DispatchCloseResult::Outcome outcome, const QString &message) {
        Core::DropDocumentEdits();
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
        result.outcome = outcome;
        result.message = message;
        return result;
    };
    QString failed;
    // Transfers move goods between stores and pass without an account. Other types fail first on
    // the account, then on the lines.
    if (!IsTransferType(bill.field(text("Bl_type")).asInt())
        && Platform::roundTo(headerNumber("Bl_acno"), 0) == 0)
        failed = text("رقم الحساب غير مسجل سيتم إلغاء الارسالية");
    else if (!hasLines())
        failed = text("لا توجد اصناف");
    if (!failed.isEmpty()) {
        // The reason is given to the user only when a new document is lost; a stored one that
        // merely loses its edits returns Kept with no message.
        if (adding)
            return drop(DispatchCloseResult::Discarded, failed);
        // A stored document is never deleted on closing: it stays as it was saved.
        if (changed)
            return drop(DispatchCloseResult::Kept, QString());
        return result;
    }
    if (!dm.BrowseMode) {
        // A refused rule ends the close with the edits dropped and the reason returned. Other
        // exceptions reach the caller, and the edits are not dropped here.
        try {
            SaveDispatch(kaed, source, picks);
            result.outcome = DispatchCloseResult::Saved;
        } catch (const Platform::RuleError &error) {
            return drop(DispatchCloseResult::Refused, error.userMessage());
        }
    }
    return result;
}

void CheckNotBilled(qint64 serial)
{
    // BL_bill of the dispatch leads to its invoice. Types 1 and 3 are the ones ConversionTarget
    // gives for 20 and 21. An invoice marked deleted does not match, so cancelling it frees the
    // dispatch again.
    Platform::Statement bill(module().connection(),
                             text("SELECT s.Bl_num, s.Bl_type FROM Fbills AS d "
                                  "JOIN Fbills AS s ON s.Bl_SerNo = d.BL_bill "
                                  "WHERE d.Bl_SerNo = :d AND s.Bl_type IN (1, 3) "
                                  "AND s.Deleted = 0"));
    bill.bind({{text("d"), serial}});
    if (bill.next())
        throw Platform::RuleError(
            text("صدرت بهذه الإرسالية الفاتورة رقم ")
                + QString::number(bill.value(0).toDouble(), 'f', 0)
                + text("، لا يمكن إلغاؤها أو حذفها قبل إلغاء الفاتورة"),
            QStringLiteral("dispatch %1 is billed").arg(serial));
}

void CancelDispatch(bool mark)
{
    TDataModule1 &dm = module();
    if (!dm.fbills.isActive() || dm.fbills.isEmpty())
        return;
    // Only marking is checked; taking the mark off again cannot leave an invoice without its
    // dispatch.
    if (mark)
        CheckNotBilled(dm.fbills.field(text("Bl_SerNo")).asLongLong());
    dm.BillMarkDeleted(mark);
}

void EraseDispatch()
{
    TDataModule1 &dm = module();
    if (!dm.fbills.isActive() || dm.fbills.isEmpty())
        return;
    CheckNotBilled(dm.fbills.field(text("Bl_SerNo")).asLongLong());
    Core::EraseDocument();
}

int ConversionTarget(int type)
{
    // Read as two chains, one step per call: 62 to 60 to 20 to 1, and 63 to 61 to 21 to 3. A 0
    // means the type converts to nothing.
    switch (type) {
    case 62: return 60;
    case 63: return 61;
    case 60: return 20;
    case 61: return 21;
    case 20: return 1;
    case 21: return 3;
    default: return 0;
    }
}

void CopySourceDocument(qint64 source, const QList<int> &sourceTypes, const QString &notePrefix)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    Platform::Connection &db = dm.connection();
    // The types are written into the statement as numbers because one bound parameter cannot stand
    // for a list.
    QStringList types;
    for (int type : sourceTypes)
        types << QString::number(type);
    Platform::Statement header(db, text("SELECT Bl_acno, Bl_name, Bl_adrs, Bl_taxno, Bl_cur, "
                                        "Bl_CurPrice, \"") + Core::accountCurrencyColumn()
                                       + text("\", Bl_AcCurPr, Bl_Project, Bl_num, Bl_date "
                                              "FROM Fbills WHERE Bl_SerNo = :s AND Bl_type IN (")
                                       + types.join(QLatin1Char(',')) + QLatin1Char(')'));
    header.bind({{text("s"), source}});
    if (!header.next())
        throw Platform::RuleError(text(" خطأ : لم أجد السجل") + QString::number(source));
    if (!bill.isEditing())
        bill.edit();
    const QDate sourceDate = Platform::SqlValue::dateFromStorage(header.value(10)).toDate();
    // The date only moves forward: a document dated before its source takes the source's date, a
    // later one keeps its own.
    if (bill.field(text("Bl_date")).asDate() < sourceDate)
        bill.field(text("Bl_date")).setValue(sourceDate);
    bill.post();
    bill.edit();
    // The order must match the SELECT above, as values are taken by position. The null at index 6
    // stands for the account currency column, whose name is asked for at run time. Positions 9 and
    // 10, the number and date, serve the note and the date rule instead.
    const char *const copied[] = {"Bl_acno", "Bl_name", "Bl_adrs", "Bl_taxno", "Bl_cur",
                                  "Bl_CurPrice", nullptr, "Bl_AcCurPr", "Bl_Project"};
    for (int i = 0; i < 9; ++i) {
        const QString name = copied[i] ? text(copied[i]) : Core::accountCurrencyColumn();
        bill.field(name).setValue(header.value(i));
    }
    // The link holds the source's serial, while the note shows its document number and date for
    // the reader.
    bill.field(text("Bl_order")).setValue(source);
    if (!notePrefix.isEmpty())
        bill.field(text("Bl_note")).setValue(
            QString(notePrefix + header.value(9).toString() + QLatin1Char(' ')
                    + sourceDate.toString(QStringLiteral("dd/MM/yyyy"))));
    bill.post();

    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        lines.open();
    // One list serves both the SELECT and the field lookup, so a column added here is copied
    // without touching the loop.
    const QStringList columns = {
        text("Or_InvNum"), text("Or_desc"),   text("Or_unit"),    text("Or_SnfSize"),
        text("Or_Lenght"), text("Or_Height"), text("Or_Width"),   text("Or_Cntr"),
        text("Or_qnt"),    text("Or_qnt2"),   text("Or_prc"),     text("Or_prc2"),
        text("Or_descnt"), text("Or_total"),  text("Or_ExpDate"), text("Or_InvNo"),
        text("Or_OrigNo")};
    Platform::Statement sourceLines(db, text("SELECT ") + columns.join(text(", "))
                                            + text(" FROM Fborder WHERE Or_BlSerNo = :s "
                                                   "ORDER BY Or_SerNo"));
    sourceLines.bind({{text("s"), source}});
    while (sourceLines.next()) {
        lines.append();
        for (int i = 0; i < columns.size(); ++i) {
            Platform::Field &field = lines.field(columns.at(i));
            // Some fields may be read-only in the grid; each is opened for the copy and then put
            // back to the state it had.
            const bool readOnly = field.isReadOnly();
            field.setReadOnly(false);
            field.setValue(sourceLines.value(i));
            field.setReadOnly(readOnly);
        }
        // Runs once the whole line is filled and before it is posted; the order of these calls has
        // to stay.
        Core::KeepCopiedLinePrices();
        lines.post();
    }
}

void StartDispatchFromSource(qint64 source)
{
    TDataModule1 &dm = module();
    const int type = dm.fbills.field(text("Bl_type")).asInt();
    // The offsets run ConversionTarget backwards: 20 and 21 are filled from 60 and 61, while 60
    // and 61 are filled from 62 and 63.
    const bool dispatch = type == 20 || type == 21;
    CopySourceDocument(source, dispatch ? QList<int>{type + 40} : QList<int>{type + 2},
                       dispatch ? text("طلبية ") : text("عرض سعر "));
    // The copy brings no header totals along, so they are computed from the new lines.
    ApplyDispatchTotals();
}

int PostQuotationPrices()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    Platform::Dataset &lines = dm.fborder;
    if (!bill.isActive() || bill.isEmpty() || !lines.isActive())
        return 0;
    const double account = headerNumber("Bl_acno");
    const QDate date = bill.field(text("Bl_date")).asDate();
    const int item = lines.field(text("Or_InvNum")).index();
    const int price = lines.field(text("Or_prc")).index();
    const int discount = lines.field(text("Or_descnt")).index();
    Platform::Connection &db = dm.connection();
    Platform::TransactionGuard tx(db);
    int posted = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        // One set of parameters serves both statements below, so they have to use the same names.
        const Platform::Params params{{text("a"), account},
                                      {text("i"), lines.valueAt(row, item).toDouble()},
                                      {text("d"), date},
                                      {text("p"), lines.valueAt(row, price).toDouble()},
                                      {text("c"), lines.valueAt(row, discount).toDouble()}};
        // Account, item and date identify a price. The update is tried first and the insert
        // follows when it touched no row, so posting the same quotation twice does not add rows.
        // If an item stands on two lines, at 5 and then 6, the second updates the first and 6
        // remains.
        if (db.execute(text("UPDATE SalePrice SET SPrice = :p, RAmnt = 0, Discount = :c, "
                            "AirLosePc = 0 WHERE AcNum = :a AND InNum = :i AND SDate = :d"),
                       params)
            == 0)
            db.execute(text("INSERT INTO SalePrice (AcNum, InNum, SDate, SPrice, RAmnt, Discount, "
                            "AirLosePc) VALUES (:a, :i, :d, :p, 0, :c, 0)"),
                       params);
        // Counts lines, not distinct prices: the two lines of one item count as 2.
        ++posted;
    }
    tx.commit();
    if (dm.SalePrice.isActive() && !dm.SalePrice.isEditing())
        dm.SalePrice.requery();
    return posted;
}

int DeleteRestaurantOrders(const QDate &from, const QDate &to)
{
    TDataModule1 &dm = module();
    if (!Core::MayDoDocAction(20, Core::DocAction::Erase))
        throw Platform::RuleError(text("ليس لديك صلاحيات التعامل مع المستند")
                                      + QLatin1Char('\n') + text("راجع الصلاحيات من مدير النظام"),
                                  text("deleting restaurant orders needs an administrator"));
    Platform::Connection &db = dm.connection();
    // The end is the day after `to` and is compared with less-than, so orders stored with a time
    // on the last day are included, and equal dates cover one full day.
    const Platform::Params period{{text("from"), from}, {text("after"), to.addDays(1)}};
    Platform::TransactionGuard tx(db);
    QList<qint64> orders;
    QSet<qint64> bills;
    {
        // Only the orders a saved bill consumed: an open order is still to be billed, and a
        // bill's pulled lines (Or_Flag 0) take over the stock movement of the orders they sum.
        Platform::Statement statement(db, text("SELECT o.Bl_SerNo, o.BL_bill FROM Fbills AS o "
                                               "JOIN Fbills AS b ON b.Bl_SerNo = o.BL_bill "
                                               "AND b.Bl_type = 1 "
                                               "WHERE o.Bl_type = 20 AND o.Bl_Class = 3 "
                                               "AND o.Bl_date >= :from AND o.Bl_date < :after"));
        statement.bind(period);
        while (statement.next()) {
            orders.append(statement.value(0).toLongLong());
            // A set, since one bill may have consumed several orders and its lines need changing
            // once.
            if (statement.value(1).toLongLong() > 0)
                bills.insert(statement.value(1).toLongLong());
        }
    }
    QSet<double> items;
    for (qint64 bill : std::as_const(bills)) {
        Platform::Statement statement(db, text("SELECT DISTINCT o.Or_InvNum FROM Fborder AS o "
                                               "JOIN Finmast AS f ON f.M_NUM = o.Or_InvNum "
                                               "WHERE o.Or_BlSerNo = :b AND f.M_type <> 1"));
        statement.bind({{text("b"), bill}});
        while (statement.next())
            items.insert(statement.value(0).toDouble());
        // Null flags count as 0, and lines with another flag stay as they are, so running this
        // again on the same bill changes nothing more.
        db.execute(text("UPDATE Fborder SET Or_Flag = 2 WHERE Or_BlSerNo = :b AND Or_InvNum IN "
                        "(SELECT M_NUM FROM Finmast WHERE ifnull(M_type, 0) <> 1) "
                        "AND ifnull(Or_Flag, 0) = 0"),
                   {{text("b"), bill}});
    }
    for (qint64 order : std::as_const(orders))
        Core::EraseDocumentCascade(order);
    // Balances come last, after the bill lines are flagged and the orders erased, since they are
    // worked out from the lines stored at that point. They are still inside the transaction, so
    // stock and documents change together.
    rebalanceItems(items);
    tx.commit();
    // A dataset being edited or holding edits is left alone, because reading it again would lose
    // them.
    for (Platform::Dataset *shared : {&dm.fbills, &dm.fborder})
        if (shared->isActive() && !shared->isEditing() && !shared->hasHeldEdits())
            shared->requery();
    return int(orders.size());
}

} // namespace Documents
