#pragma once

// Whether a printed page reads like the window it comes from: every figure and date the window
// shows is printed in the same text (the decimal point, the grouping, the day first) and drawn
// in the faces the window draws it in, so that the preview, the paper and the PDF (which all
// draw the page's laid-out text) read as the screen does.

#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportpainter.h"

#include <QDir>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace TestSupport {

// A text as a window shows it, and the widget that shows it.
struct ShownText
{
    QString text;
    const QWidget *widget = nullptr;
    // Printed as a part of a longer text (a date inside "من … إلى …") rather than as a whole
    // object's text.
    bool withinText = false;
};

// The face of every glyph of `runs` that leaves ink, sorted: the zero-width marks that keep a
// figure's order in right-to-left text (drawn by whichever face has them) are left out.
inline QStringList inkedFaces(const QList<QGlyphRun> &runs)
{
    QStringList faces;
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes())
            if (!font.pathForGlyph(glyph).isEmpty())
                faces << font.familyName();
    }
    faces.sort();
    return faces;
}

// The faces `widget` draws `text` in, with its own font.
inline QStringList screenFaces(const QString &text, const QWidget &widget)
{
    QTextLayout layout(text, widget.font(), const_cast<QWidget *>(&widget));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return inkedFaces(layout.glyphRuns());
}

// Expects every text of `shown` printed on `page` (as a whole text object, or inside one when
// withinText) and drawn there in the faces its widget draws it in on the screen.
inline void expectPrintedAsShown(const Platform::ReportPage &page,
                                 const std::vector<ShownText> &shown)
{
    QStringList printed;
    for (const Platform::ReportItem &item : page.items)
        if (item.kind == Platform::ReportItemKind::Text)
            printed << item.plainText();
    for (const ShownText &text : shown) {
        SCOPED_TRACE(text.text.toStdString());
        ASSERT_NE(text.widget, nullptr);
        const Platform::ReportItem *found = nullptr;
        for (const Platform::ReportItem &item : page.items)
            if (item.kind == Platform::ReportItemKind::Text
                && (text.withinText ? item.text.contains(text.text)
                                    : item.plainText() == text.text)) {
                found = &item;
                break;
            }
        ASSERT_NE(found, nullptr) << "printed: " << printed.join(QStringLiteral(" | ")).toStdString();
        QPointF origin;
        const std::unique_ptr<QTextLayout> layout =
            Platform::ReportPainter::textLayout(*found, origin);
        const int start = text.withinText ? int(found->text.indexOf(text.text)) : 0;
        const int length = text.withinText ? int(text.text.size()) : int(found->text.size());
        const QString separator = QStringLiteral(", ");
        EXPECT_EQ(inkedFaces(layout->glyphRuns(start, length)).join(separator).toStdString(),
                  screenFaces(text.text, *text.widget).join(separator).toStdString())
            << found->name.toStdString() << " printed as " << found->text.toStdString();
    }
}

// Expects every text of `page` to keep to the lines its box holds (one line at least: the tall
// line of the Arabic face exceeds a 22-unit box, yet its letters stand inside it): a caption
// wrapped onto a line its box cuts off reads as another word, unlike the screen's captions.
inline void expectEveryTextFits(const Platform::ReportPage &page)
{
    for (const Platform::ReportItem &item : page.items) {
        if (item.kind != Platform::ReportItemKind::Text || item.plainText().isEmpty())
            continue;
        const double line = Platform::ReportPainter::textHeight(
            QStringLiteral("0"), item.font, item.rect.width(), false, item.direction);
        const double height = Platform::ReportPainter::textHeight(
            item.text, item.font, item.rect.width(), item.wordWrap, item.direction);
        const int lines = int(height / line + 0.5);
        const int room = std::max(1, int((item.rect.height() + 0.5) / line));
        EXPECT_LE(lines, room) << item.name.toStdString() << " \"" << item.plainText().toStdString()
                               << "\" takes " << lines << " lines in its "
                               << item.rect.width() << " x " << item.rect.height();
    }
}

// The texts of `page` whose line runs past its box's sides (a caption or a figure on one line
// wider than its box is cut at the box's edges), each as its name and text.
inline QStringList textsCutAtTheSides(const Platform::ReportPage &page)
{
    QStringList cut;
    for (const Platform::ReportItem &item : page.items) {
        if (item.kind != Platform::ReportItemKind::Text || item.plainText().isEmpty())
            continue;
        QPointF origin;
        const std::unique_ptr<QTextLayout> layout =
            Platform::ReportPainter::textLayout(item, origin);
        const double room = item.rect.width() - 2 * Platform::ReportPainter::Padding;
        for (int index = 0; index < layout->lineCount(); ++index) {
            const double width = layout->lineAt(index).naturalTextWidth();
            if (width > room + 0.5) {
                cut << QStringLiteral("%1 \"%2\" %3 wide in %4")
                           .arg(item.name, item.plainText())
                           .arg(width, 0, 'f', 1)
                           .arg(room, 0, 'f', 1);
                break;
            }
        }
    }
    return cut;
}

// Expects each of `figures` printed on `page` as one whole text that reads on one line, even in
// a row grown by a longer name beside it.
inline void expectFiguresOnOneLine(const Platform::ReportPage &page,
                                   const std::vector<const char *> &figures)
{
    QStringList texts;
    for (const Platform::ReportItem &item : page.items)
        texts << item.plainText();
    for (const char *figure : figures) {
        const auto found = std::find_if(
            page.items.begin(), page.items.end(), [&](const Platform::ReportItem &item) {
                return item.plainText() == QString::fromUtf8(figure);
            });
        if (found == page.items.end()) {
            ADD_FAILURE() << figure << ": " << texts.join(QStringLiteral(" | ")).toStdString();
            continue;
        }
        QPointF origin;
        EXPECT_EQ(Platform::ReportPainter::textLayout(*found, origin)->lineCount(), 1)
            << figure << " in " << found->name.toStdString();
    }
}

// Expects every text of `page` shown whole: on the lines its box holds and within its sides.
inline void expectEveryTextWhole(const Platform::ReportPage &page)
{
    expectEveryTextFits(page);
    EXPECT_EQ(textsCutAtTheSides(page).join(QStringLiteral(" | ")).toStdString(), "");
}

// Prepares `report` and expects one page on which every text shows whole, `name` prints as a
// text of its own at least `times` times and each of `figures` on one line. Writes the page's
// PDF as `file` into $DAFATIR_SCREENSHOTS when that is set. Returns the prepared report.
inline Platform::PreparedReport expectPrintedWhole(Platform::Report &report, const QString &name,
                                                   const std::vector<const char *> &figures,
                                                   const QString &file, int times = 1)
{
    const Platform::PreparedReport prepared = report.prepare();
    EXPECT_EQ(prepared.pageCount(), 1);
    if (prepared.pageCount() == 0)
        return prepared;
    const Platform::ReportPage page = prepared.page(0);
    expectEveryTextWhole(page);
    QStringList texts;
    for (const Platform::ReportItem &item : page.items)
        texts << item.plainText();
    EXPECT_GE(texts.count(name), times) << texts.join(QStringLiteral(" | ")).toStdString();
    expectFiguresOnOneLine(page, figures);
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        Platform::ReportExporter::toPdf(prepared, QDir(folder).filePath(file));
    return prepared;
}

} // namespace TestSupport
