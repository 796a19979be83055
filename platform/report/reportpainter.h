#pragma once

#include "preparedreport.h"

#include <QFont>
#include <QImage>

#include <memory>

class QPainter;
class QPaintDevice;
class QTextDocument;
class QTextLayout;

namespace Platform {

// Draws prepared pages. Text is laid out by Qt's text layout (Arabic shaping, bidirectional
// order) on a fixed 96-dpi reference device, so that a page measures the same on the screen,
// in a PDF and on paper; the painter only scales it.
class ReportPainter
{
public:
    // Paints one page on a painter whose coordinates are report units (the caller scales the
    // painter to its device first).
    static void paintPage(QPainter &painter, const ReportPage &page);
    // The page as a picture at `pixelsPerUnit` (1 = 96 dpi), white paper. `highlight` (page
    // units) is drawn as a translucent mark, for found text.
    static QImage renderPage(const ReportPage &page, double pixelsPerUnit,
                             const QRectF &highlight = QRectF());

    // Height in units the text needs at `width` units (with the object's inner padding).
    static double textHeight(const QString &text, const ReportFont &font, double width,
                             bool wordWrap, Qt::LayoutDirection direction);
    static double richTextHeight(const QString &html, const ReportFont &font, double width,
                                 Qt::LayoutDirection direction);

    // Lays a text item's text out as paintPage() draws it; `origin` receives the point (page
    // units) the layout is drawn at. The PDF writer draws the same lines.
    static std::unique_ptr<QTextLayout> textLayout(const ReportItem &item, QPointF &origin);
    // Where a picture item's image is drawn: its rectangle, or the image's shape fitted into it
    // (centred when asked) when the item keeps the aspect.
    static QRectF pictureRect(const ReportItem &item);
    // Where a text item's layout of `height` units is drawn.
    static QPointF textOrigin(const ReportItem &item, double height);
    // Sets `document` up with a rich text item's HTML as paintPage() draws it; returns the point
    // (page units) the document's top left is drawn at.
    static QPointF richTextDocument(const ReportItem &item, QTextDocument &document);

    // The font of a report object, resolved for the reference device.
    static QFont font(const ReportFont &font);
    // The faces used when a template names none, the screen's own (programFaces): the Arabic
    // face, then its Latin partner for the signs it lacks.
    static QStringList defaultFamilies();
    // The first of them: the program's Arabic face.
    static QString defaultFamily();
    // The reference device all layout is done on.
    static QPaintDevice *referenceDevice();

    // Padding between an object's frame and its text, in units.
    static constexpr double Padding = 2.0;
};

} // namespace Platform
