#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QRawFont;

namespace Platform {

class PdfWriter;

// The fonts of one PDF file: every face the text of its pages is drawn with, which glyphs of
// each are used and the text each glyph stands for. The text map is what makes the words of
// the file searchable and copyable: a glyph that joins letters (lam-alef) or a letter's
// joining form stands for the letters of the text, not for whatever character the font's own
// table happens to reach it from.
//
// Page builders on several threads register their glyph runs here; when the pages are done,
// write() embeds each face as a subset (TrueType outlines) or whole (other outlines) with its
// widths and text map. Faces are told apart by family and style name.
class PdfFontSet
{
public:
    // What a page needs of a face: its resource number (/F<number>) and its metrics. A face
    // never changes after it was registered, so pages on any thread may read it.
    class Face
    {
    public:
        int number() const { return m_number; }
        // The advance of a glyph in ems, in whole thousandths as the file's width table has it.
        double advance(quint32 glyph) const;
        bool isItalic() const { return m_italic; }
        bool isBold() const { return m_weight >= 600; }

    private:
        friend class PdfFontSet;
        int m_number = 0;
        double m_unitsPerEm = 1000;
        std::vector<quint16> m_advances;
        bool m_italic = false;
        int m_weight = 400;
    };

    PdfFontSet();
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet &) = delete;
    PdfFontSet &operator=(const PdfFontSet &) = delete;

    // The face `font` draws with, registered (its tables read) on first use. Thread-safe; the
    // face lives as long as the set.
    const Face &faceOf(const QRawFont &font);
    // Marks the glyphs as used. Returns false when the text of one of them is not known yet.
    bool use(const Face &face, const QList<quint32> &glyphs);
    // Tells the text a glyph stands for; the first text told for a glyph is kept.
    void learn(const Face &face, quint32 glyph, const QString &text);
    // The text told for a glyph (tests and diagnostics).
    QString textOf(const Face &face, quint32 glyph) const;

    // The text layer of a face: codes past the face's glyphs that draw nothing (the notdef
    // glyph, invisibly), are one em wide and each stand for one character. Pages lay it over
    // glyphs whose letters a reader would otherwise get in the wrong order (a joined lam-alef,
    // a mark over its letter, a mirrored bracket). Returns the code of `character` in the
    // face's layer. Thread-safe.
    quint32 layerCode(const Face &face, char32_t character);

    // Writes every face used; returns the entries of the resource dictionary's /Font
    // dictionary ("/F0 12 0 R /F1 15 0 R").
    QByteArray write(PdfWriter &writer);

private:
    struct Entry;
    void writeFace(PdfWriter &writer, Entry &entry, int type0);

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QHash<QString, Entry *> m_byKey;
};

} // namespace Platform
