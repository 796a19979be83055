#pragma once

#include "core/tacntkaed.h"
#include "platform/dataset.h"

#include <QDate>
#include <functional>
#include <QList>
#include <QSet>
#include <QString>

class TDataModule1;

namespace Documents {

// The source lines a document being typed took through the picker, kept by its window until
// the save writes their marks: the serial of the source document and of its line. They belong
// to the document whose fbills key was `documentKey` when they were taken (a provisional key
// for a new document); for any other document they are nothing.
struct SourcePicks
{
    struct Line
    {
        qint64 document = 0;   // Bl_SerNo of the source document
        qint64 line = 0;       // Or_SerNo of the source line
    };
    qint64 documentKey = 0;
    QList<Line> lines;
    // The document and account the picker was last offered for (the window offers it once
    // for each account of a document).
    qint64 offeredKey = 0;
    double offeredAccount = 0;

    // The lines taken for the current document of DataModule1.fbills (none for another).
    QList<Line> linesOfCurrent(const TDataModule1 &dataModule) const;
    void clear() { documentKey = 0; lines.clear(); }
};

// The source-document picker (TBillDeliveries) as a rule set: the saved, not cancelled source
// documents of a type for one account, dated up to a day, that still have lines no document
// consumed (QBilDlvOrdr), with those lines (QAllItems), less the lines the current document
// already took; the user's selection; and copying the selected lines into the current
// document (DataModule1.fbills with its held lines in fborder).
//
// Nothing reaches the file when lines are copied: the sources are marked consumed by the
// save of the document (SaveDocumentWithSources), in its transaction; a document abandoned or
// killed before its save leaves its sources open.
//
//     Documents::BillDeliveries picker(*DataModule1);
//     if (picker.open(21, account, date, picks)) { picker.selectAll(); picker.apply(picks, true); }
class BillDeliveries
{
public:
    explicit BillDeliveries(TDataModule1 &dataModule);
    BillDeliveries(const BillDeliveries &) = delete;
    BillDeliveries &operator=(const BillDeliveries &) = delete;

    // Opens the documents and the lines of `sourceType` for `account` dated on or before
    // `date`, leaving out the lines `taken` holds for the current document. Clears the
    // selection. Returns whether there is a line to offer.
    bool open(int sourceType, double account, const QDate &date, const SourcePicks &taken);

    Platform::Dataset &documents() { return m_documents; }   // Bl_num, bl_date, Bl_SerNo
    Platform::Dataset &lines() { return m_lines; }           // the lines, by number and serial
    int sourceType() const { return m_sourceType; }

    // Selection, by serial. Toggling a document selects or unselects it with its own lines.
    void toggleDocument(qint64 document);
    void toggleLine(qint64 line);
    void selectAll();          // every document and every line
    void clearAll();
    void selectAllLines();
    void clearLines();
    bool isDocumentSelected(qint64 document) const { return m_documentsChosen.contains(document); }
    bool isLineSelected(qint64 line) const { return m_linesChosen.contains(line); }

    // Copies the selected lines into the current document, in the lines' order: a new line
    // each, or (with DataModule1.MergeDispatchQty) added to the document's line of the same
    // item and price; the header's Bl_order becomes the source document of the last line
    // copied. With `notes`, the notes become one line per selected document ("إرسالية " or
    // "طلبية " with its number and date, each after the notes as they stood). The lines taken
    // go to `picks`. Nothing is written to the file. Returns how many lines were copied.
    int apply(SourcePicks &picks, bool notes);

private:
    TDataModule1 &m_dataModule;
    Platform::Dataset m_documents;
    Platform::Dataset m_lines;
    int m_sourceType = 0;
    QSet<qint64> m_documentsChosen;
    QSet<qint64> m_linesChosen;
};

// Runs `save` (a document window's own save of the current document) and, in the same
// transaction, marks what the document consumed: source document `source` when above 0 (a
// conversion: the whole document, BL_bill and every line's Or_bill) and the lines `picks` took
// for it (their document's BL_bill and the line's Or_bill), all := the saved serial. A source
// or picked line consumed by another document meanwhile, or whose document was cancelled or
// erased, refuses the save with a RuleError naming the source, and nothing is written.
// `picks` is cleared after a save.
void SaveWithSources(const std::function<void()> &save, qint64 source, SourcePicks &picks);

// Saves the current bill as SaveBill does (made from dispatch `sourceDispatch` when above 0)
// and, in the same transaction, marks the sources `picks` took for it: every source document
// BL_bill and every source line Or_bill := the bill's serial. When a line was consumed by
// another document meanwhile, or its document was cancelled or erased, the save is refused
// with a RuleError naming the source document, and nothing is written. `picks` is cleared
// after a save.
void SaveBillWithSources(Core::TAcntKaed &kaed, qint64 sourceDispatch, SourcePicks &picks);

} // namespace Documents
