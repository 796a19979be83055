/*
 * Offers the unconsumed lines of an account's saved documents, copies the chosen ones into the
 * current document and marks their sources as consumed when it is saved. open fills a list of
 * documents and a list of lines from the same conditions, the toggle and select methods keep the
 * chosen keys, and apply copies the lines and records each one in SourcePicks. SaveWithSources
 * checks those records again and writes the marks in one transaction with the save. Until then the
 * database knows nothing of the picks, and only the list of taken lines keeps them from being
 * offered twice.
 */
#include "billdeliveries.h"

#include "billsave.h"
#include "documentrules_p.h"

#include "core/lineprices.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"

namespace Documents {

using Rules::module;
using Rules::text;

namespace {

// The conditions of the offered lines over Fbills "b" and Fborder "o": saved, not cancelled
// documents of the source type and the account, dated up to the day, lines not consumed, less
// the lines already taken.
QString offeredConditions(Platform::Params &params, int sourceType, double account,
                          const QDate &date, const QList<SourcePicks::Line> &taken)
{
    // Comparing with the start of the next day keeps documents that carry a time: for 5 March the
    // limit is 6 March, so 5 March 14:30 is included. A null and a zero Or_bill both mean the line
    // is not consumed.
    QString where = text("b.Bl_type = :type AND b.Bl_acno = :account AND b.Bl_date < :dateAfter "
                         "AND b.Deleted = 0 AND ifnull(o.Or_bill, 0) = 0");
    params.set(text("type"), sourceType);
    params.set(text("account"), account);
    params.set(text("dateAfter"), date.addDays(1));
    if (!taken.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < taken.size(); ++i) {
            // Each line gets its own parameter, so two taken lines give ":taken0, :taken1". With
            // none taken the whole NOT IN clause is left out.
            const QString name = text("taken") + QString::number(i);
            marks.append(QLatin1Char(':') + name);
            params.set(name, taken.at(i).line);
        }
        where += text(" AND o.Or_SerNo NOT IN (") + marks.join(text(", ")) + text(")");
    }
    return where;
}

} // namespace

QList<SourcePicks::Line> SourcePicks::linesOfCurrent(const TDataModule1 &dataModule) const
{
    const Platform::Dataset &bills = dataModule.fbills;
    // Picks count only for the document they were made on. On another row the result is empty, but
    // the picks themselves stay until apply or a save clears them.
    if (documentKey == 0 || !bills.isActive() || bills.isEmpty()
        || bills.currentKey() != documentKey)
        return {};
    return lines;
}

BillDeliveries::BillDeliveries(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_documents(&dataModule.connection())
    , m_lines(&dataModule.connection())
{
    m_documents.setObjectName(text("QBilDlvOrdr"));
    m_lines.setObjectName(text("QAllItems"));
    // The offered lines' prices read as the documents show them.
    m_lines.beforeOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {text("Or_total")},
                               {text("Or_prc"), text("Or_descnt"), text("Or_prc2")});
    };
}

bool BillDeliveries::open(int sourceType, double account, const QDate &date,
                          const SourcePicks &taken)
{
    m_sourceType = sourceType;
    // The chosen keys belong to the previous listing and must not carry over to rows that may no
    // longer be offered.
    m_documentsChosen.clear();
    m_linesChosen.clear();
    const QList<SourcePicks::Line> takenLines = taken.linesOfCurrent(m_dataModule);

    Platform::Params params;
    // Both queries use this one condition and the same parameters, so the documents listed are
    // just those with at least one offered line.
    const QString where = offeredConditions(params, sourceType, account, date, takenLines);
    m_lines.close();
    m_lines.setSql(text("SELECT b.Bl_SerNo, b.Bl_type, b.Bl_num, o.Or_InvNum, o.Or_qnt, o.Or_prc, "
                        "o.Or_prc2, o.Or_desc, o.Or_unit, o.Or_total, o.Or_descnt, o.Or_order, "
                        "o.Or_offer, b.Bl_acno, o.Or_Height, o.Or_Lenght, o.Or_Width, o.Or_Cntr, "
                        "o.Or_SnfSize, o.Or_InvNo, o.Or_SerNo "
                        "FROM Fbills AS b JOIN Fborder AS o ON o.Or_BlSerNo = b.Bl_SerNo WHERE ")
                   + where + text(" ORDER BY b.Bl_num, o.Or_SerNo"));
    m_lines.params() = params;
    m_lines.open();

    m_documents.close();
    // The join repeats a document for each of its lines; DISTINCT brings it back to one row.
    m_documents.setSql(text("SELECT DISTINCT b.Bl_num, b.Bl_date, b.Bl_SerNo "
                            "FROM Fbills AS b JOIN Fborder AS o ON o.Or_BlSerNo = b.Bl_SerNo "
                            "WHERE ")
                       + where + text(" ORDER BY b.Bl_num, b.Bl_date, b.Bl_SerNo"));
    m_documents.params() = params;
    m_documents.open();
    return !m_lines.isEmpty();
}

void BillDeliveries::toggleDocument(qint64 document)
{
    // The document's own mark decides, not the state of its lines: a document not yet chosen gets
    // all its lines selected even if some were already ticked singly, and a chosen one loses them
    // all.
    const bool select = !m_documentsChosen.contains(document);
    if (select)
        m_documentsChosen.insert(document);
    else
        m_documentsChosen.remove(document);
    const int documentField = m_lines.field(text("Bl_SerNo")).index();
    const int lineField = m_lines.field(text("Or_SerNo")).index();
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        if (m_lines.valueAt(row, documentField).toLongLong() != document)
            continue;
        const qint64 line = m_lines.valueAt(row, lineField).toLongLong();
        if (select)
            m_linesChosen.insert(line);
        else
            m_linesChosen.remove(line);
    }
}

void BillDeliveries::toggleLine(qint64 line)
{
    // remove() reports whether the line was there, so a line that was not chosen is added. The
    // mark of its document does not change.
    if (!m_linesChosen.remove(line))
        m_linesChosen.insert(line);
}

void BillDeliveries::selectAll()
{
    const int documentField = m_documents.field(text("Bl_SerNo")).index();
    for (int row = 0; row < m_documents.recordCount(); ++row)
        m_documentsChosen.insert(m_documents.valueAt(row, documentField).toLongLong());
    selectAllLines();
}

void BillDeliveries::clearAll()
{
    m_documentsChosen.clear();
    m_linesChosen.clear();
}

void BillDeliveries::selectAllLines()
{
    const int lineField = m_lines.field(text("Or_SerNo")).index();
    for (int row = 0; row < m_lines.recordCount(); ++row)
        m_linesChosen.insert(m_lines.valueAt(row, lineField).toLongLong());
}

void BillDeliveries::clearLines()
{
    // The chosen documents stay, and they are what apply() uses for the note lines.
    m_linesChosen.clear();
}

int BillDeliveries::apply(SourcePicks &picks, bool notes)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &bill = dm.fbills;
    Platform::Dataset &lines = dm.fborder;
    if (!bill.isActive() || bill.isEmpty())
        return 0;
    // Picks left from another document are dropped, while repeated calls on the same document add
    // to the list.
    if (picks.documentKey != bill.currentKey()) {
        picks.clear();
        picks.documentKey = bill.currentKey();
    }

    if (notes) {
        const QString before = bill.field(text("Bl_note")).asString();
        const QString word = dm.PrevDocType > 49 || dm.WorkType == 3 ? text("طلبية ")
                                                                      : text("إرسالية ");
        QStringList noteLines;
        const int number = m_documents.field(text("Bl_num")).index();
        const int date = m_documents.field(text("Bl_date")).index();
        const int serial = m_documents.field(text("Bl_SerNo")).index();
        for (int row = 0; row < m_documents.recordCount(); ++row) {
            // Note lines follow the chosen documents and copied rows follow the chosen lines; the
            // two sets are read independently.
            if (!m_documentsChosen.contains(m_documents.valueAt(row, serial).toLongLong()))
                continue;
            const QDate day = Platform::Field::convert(m_documents.valueAt(row, date),
                                                       Platform::FieldType::DateTime)
                                  .toDate();
            // The fixed format without decimals prints 1234567 in full, where the default format
            // would give 1.23457e+06.
            noteLines.append(before + word
                             + QString::number(m_documents.valueAt(row, number).toDouble(), 'f', 0)
                             + QLatin1Char(' ') + day.toString(QStringLiteral("dd/MM/yyyy")));
        }
        if (!bill.isEditing())
            bill.edit();
        bill.field(text("Bl_note")).setValue(noteLines.join(QLatin1Char('\n')));
    }

    const int item = lines.field(text("Or_InvNum")).index();
    const int price = lines.field(text("Or_prc")).index();
    int copied = 0;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        const qint64 lineSerial = m_lines.field(text("Or_SerNo")).asLongLong();
        if (!m_linesChosen.contains(lineSerial))
            continue;
        const qint64 source = m_lines.field(text("Bl_SerNo")).asLongLong();
        if (!bill.isEditing())
            bill.edit();
        // Written for each copied line, so after lines from documents with serials 7 and then 9
        // the field holds 9.
        bill.field(text("Bl_order")).setValue(source);
        bill.post();

        const double sourceItem = m_lines.field(text("Or_InvNum")).asFloat();
        // Used only to look for a line to merge with. The price copied further down is the one in
        // the offered row.
        const double sourcePrice = Core::NetOfIncludedVat(m_lines.field(text("Or_prc")).asFloat());
        int merged = -1;
        if (dm.MergeDispatchQty) {
            // Rows added earlier in this loop are searched too, so two source lines can end up in
            // one row. The first match wins, and merged stays -1 when there is none.
            for (int row = 0; row < lines.recordCount(); ++row) {
                if (lines.valueAt(row, item).toDouble() == sourceItem
                    && lines.valueAt(row, price).toDouble() == sourcePrice) {
                    merged = row;
                    break;
                }
            }
        }
        double quantity = m_lines.field(text("Or_qnt")).asFloat();
        if (merged >= 0) {
            // Record numbers start at 1 and the row index at 0. The row must be current before its
            // quantity is read: 5 already there and 3 from the source make the 8 written below.
            lines.setRecNo(merged + 1);
            quantity += lines.field(text("Or_qnt")).asFloat();
            lines.edit();
        } else {
            lines.append();
        }
        for (const char *name : {"Or_InvNum", "Or_order", "Or_offer", "Or_desc", "Or_unit",
                                 "Or_SnfSize", "Or_Lenght", "Or_Width", "Or_Height", "Or_Cntr"}) {
            Platform::Field &field = lines.field(text(name));
            // A read-only mark is lifted for this one write and then put back as it was. A merged
            // row has these fields overwritten with the source's values as well.
            const bool readOnly = field.isReadOnly();
            field.setReadOnly(false);
            field.setValue(m_lines.field(text(name)).value());
            field.setReadOnly(readOnly);
        }
        lines.field(text("Or_qnt")).setValue(quantity);
        for (const char *name : {"Or_prc", "Or_descnt", "Or_prc2"})
            lines.field(text(name)).setValue(m_lines.field(text(name)).value());
        // Runs between copying the prices and working out the total, so the total uses Or_prc2 as
        // this call leaves it.
        Core::KeepCopiedLinePrices();
        // The total covers the whole quantity, merged part included: 8 at 2.50 gives 20.
        lines.field(text("Or_total"))
            .setValue(lines.field(text("Or_prc2")).asFloat() * quantity);
        lines.field(text("Or_InvNo")).setValue(m_lines.field(text("Or_InvNo")).value());
        lines.post();
        // Recorded per source line even when it was merged into an existing row, because the marks
        // at saving are set on source lines, not on the rows made from them.
        picks.lines.append({source, lineSerial});
        ++copied;
    }
    return copied;
}

void SaveWithSources(const std::function<void()> &save, qint64 source, SourcePicks &picks)
{
    TDataModule1 &dm = module();
    const QList<SourcePicks::Line> taken = picks.linesOfCurrent(dm);
    // With no source to check or mark, the save runs without a transaction opened here. The picks
    // are cleared after it, so they survive a save that throws.
    if (source <= 0 && taken.isEmpty()) {
        save();
        picks.clear();
        return;
    }
    Platform::Connection &db = dm.connection();
    // Opened before the checks so that checks, save and marks stand or fall together; an exception
    // on the way leaves before commit() is reached.
    Platform::TransactionGuard tx(db);
    // The sources are read inside the save's transaction, which holds the file's write lock:
    // no other user can consume them between the check and the marks.
    if (source > 0) {
        Platform::Statement check(db, text("SELECT ifnull(BL_bill, 0), Deleted, Bl_num "
                                           "FROM Fbills WHERE Bl_SerNo = :s"));
        check.bind({{text("s"), source}});
        const bool found = check.next();
        // A row that is gone counts as consumed, and found is tested first because there are no
        // values to read without a row. The message then shows the serial in place of the document
        // number.
        if (!found || check.value(0).toDouble() != 0 || check.value(1).toBool()) {
            const QString number = found ? QString::number(check.value(2).toDouble(), 'f', 0)
                                         : QString::number(source);
            throw Platform::RuleError(
                text("المستند المصدر رقم ") + number
                    + text(" حُوّل إلى مستند آخر أو ألغي، لا يمكن الحفظ"),
                QStringLiteral("source document %1 was consumed meanwhile").arg(source));
        }
    }
    for (const SourcePicks::Line &line : taken) {
        Platform::Statement check(db, text("SELECT ifnull(o.Or_bill, 0), b.Deleted, b.Bl_num "
                                           "FROM Fborder AS o JOIN Fbills AS b "
                                           "ON b.Bl_SerNo = o.Or_BlSerNo "
                                           "WHERE o.Or_SerNo = :line"));
        check.bind({{text("line"), line.line}});
        const bool found = check.next();
        // Only the line's own mark and the document's Deleted flag are tested. BL_bill of the
        // document would be too strict, since taking one line sets it while the other lines remain
        // available.
        if (!found || check.value(0).toDouble() != 0 || check.value(1).toBool()) {
            const QString number = found ? QString::number(check.value(2).toDouble(), 'f', 0)
                                         : QString::number(line.document);
            throw Platform::RuleError(
                text("أصناف المستند المصدر رقم ") + number
                    + text(" أضيفت إلى مستند آخر أو ألغي المستند، لا يمكن الحفظ")
                    + QLatin1Char('\n') + text("احذف هذه الأصناف من المستند ثم احفظ"),
                QStringLiteral("source line %1 was consumed meanwhile").arg(line.line));
        }
    }
    save();
    // Read after save() has run, so the marks carry the serial of the row as saved.
    const qint64 serial = dm.fbills.field(text("Bl_SerNo")).asLongLong();
    if (source > 0) {
        const Platform::Params params{{text("b"), serial}, {text("d"), source}};
        db.execute(text("UPDATE Fbills SET BL_bill = :b WHERE Bl_SerNo = :d"), params);
        // A document taken as a whole has all its lines marked, so none of them is offered again
        // line by line.
        db.execute(text("UPDATE Fborder SET Or_bill = :b WHERE Or_BlSerNo = :d"), params);
    }
    for (const SourcePicks::Line &line : taken) {
        // Several lines of one document repeat this update with the same value, which changes
        // nothing more.
        db.execute(text("UPDATE Fbills SET BL_bill = :bill WHERE Bl_SerNo = :document"),
                   {{text("bill"), serial}, {text("document"), line.document}});
        db.execute(text("UPDATE Fborder SET Or_bill = :bill WHERE Or_SerNo = :line"),
                   {{text("bill"), serial}, {text("line"), line.line}});
    }
    tx.commit();
    // Cleared only after the commit: if anything above throws, the picks are still there for
    // another attempt.
    picks.clear();
}

void SaveBillWithSources(Core::TAcntKaed &kaed, qint64 sourceDispatch, SourcePicks &picks)
{
    // The lambda holds kaed by reference, which is enough because it runs before this call
    // returns. A sourceDispatch of 0 or less means no whole document is consumed, only the picked
    // lines.
    SaveWithSources([&] { SaveBill(kaed); }, sourceDispatch, picks);
}

} // namespace Documents
