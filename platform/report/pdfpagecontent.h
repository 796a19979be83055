#pragma once

#include "pdffontset.h"
#include "preparedreport.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QSet>

#include <functional>
#include <vector>

class QGlyphRun;
class QTextLayout;
class QTextLine;

namespace Platform {

// Turns one prepared page into the drawing operators of a PDF page. Text is laid out exactly
// as the preview and the printer lay it out (ReportPainter's layouts) and written as the
// glyphs of embedded fonts; the fonts are told which text each glyph stands for, so that the
// page's words can be found and copied. One builder serves one thread; several builders may
// share one font set.
class PdfPageContent
{
public:
    // `imageName` gives the resource number of a picture (/Im<number>) and may be called from
    // several threads.
    PdfPageContent(PdfFontSet &fonts, std::function<int(const QImage &)> imageName);

    // The content stream (not compressed) of the page, drawn in report units on a page of
    // `page.size` units.
    QByteArray build(const ReportPage &page);

private:
    // Glyphs of one font as the text layout placed them, relative to the layout's origin.
    struct Run
    {
        // A letter the text layer adds before or after the run's glyphs, in the run's font.
        struct Added
        {
            char32_t letter = 0;
            QPointF position;
            double width = 0;
        };
        const PdfFontSet::Face *face = nullptr;
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        bool rightToLeft = false;
        bool underline = false;
        std::vector<bool> silent;     // glyphs drawn without their text (it moved elsewhere)
        std::vector<Added> before;
        std::vector<Added> after;
    };
    // A text item's text laid out: its runs and the height of its lines.
    struct Shaped
    {
        std::vector<Run> runs;
        double height = 0;
    };

    void fillRect(const QRectF &rect, const QColor &color);
    void frame(const ReportItem &item);
    void text(const ReportItem &item);
    void richText(const ReportItem &item);
    void picture(const ReportItem &item);
    void line(const ReportItem &item);
    void shape(const ReportItem &item);
    // The layout of a text item's text; texts laid out before on this thread are not laid out
    // again (headings, dates and amounts repeat on every page).
    const Shaped &shaped(const ReportItem &item);
    // Lays out a text made only of figures and their punctuation (amounts, dates, numbers: most
    // cells of a financial report) from the glyphs and advances the text layout gave each of
    // those characters in this font; false when the text is not such a text or might wrap.
    bool shapeFigures(const ReportItem &item, Shaped &result);
    // How the text layout sets figures in the item's font: a layout of every figure next to
    // every other, taken apart. Not usable when a pair of figures changes their advances
    // (kerning) or another font draws some of them.
    struct Figures
    {
        struct Figure
        {
            int run = 0;            // which of `runs` has its font
            quint32 glyph = 0;
            double advance = 0;
        };
        bool usable = false;
        std::vector<Run> runs;      // the fonts, nothing to draw
        QHash<QChar, Figure> figures;
        double baseline = 0;
        double height = 0;
    };
    const Figures &figuresOf(const ReportItem &item);
    // The runs of a line (or of its characters from..from+length), the text of their glyphs
    // made known to the font set.
    std::vector<Run> runsOf(const QTextLine &line, const QString &text, int from = -1,
                            int length = -1);
    void drawRuns(const std::vector<Run> &runs, const QPointF &origin, const QColor &color,
                  const ReportFont &wanted);
    // Writes a run's glyphs; blank glyphs at `crowded` points (pointKey) are left out.
    void glyphRun(const Run &run, const QPointF &origin, const ReportFont &wanted,
                  const QSet<quint64> &crowded);
    // Punctuation around a left-to-right part of a right-to-left line (the period of "Ac.No."
    // before Arabic) takes the line's direction and is drawn on the far side of that part,
    // where a reader of the page's text takes it for the part's other end. Its text moves into
    // the left-to-right part, next to the character it follows or precedes in the text.
    void keepPunctuationWithItsPart(const QTextLine &line, const QString &text,
                                    std::vector<Run> &runs);
    // Works out which characters of the line each glyph stands for and tells the font set.
    void learn(const QTextLine &line, const QString &text);
    const PdfFontSet::Face &faceOf(const QRawFont &font);
    // The text of a glyph whose text is known (cached for this builder).
    QString textOf(const PdfFontSet::Face &face, quint32 glyph);
    // The code of a letter in the face's text layer (cached for this builder).
    quint32 layerCode(const PdfFontSet::Face &face, uint letter);
    void color(const QColor &color, bool stroke);
    void number(double value);
    void rect(const QRectF &rect);

    PdfFontSet &m_fonts;
    std::function<int(const QImage &)> m_imageName;
    QHash<QRawFont, const PdfFontSet::Face *> m_faces;
    QHash<quint64, QString> m_texts;      // face number and glyph
    QHash<quint64, quint32> m_layer;      // face number and letter
    QSet<quint64> m_known;                // glyphs already given to the font set
    QHash<QString, Shaped> m_shaped;
    QHash<QString, Figures> m_figures;    // by font
    QByteArray m_out;
    qsizetype m_reserve = 4096;     // room for a page like the last ones
};

} // namespace Platform
