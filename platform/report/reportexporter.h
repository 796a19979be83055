#pragma once

#include "preparedreport.h"

#include <QString>

#include <optional>

namespace Platform {

// The export filters of a prepared report: PDF (ReportPdf), pictures (one file per page), HTML,
// Excel workbook, RTF, CSV (";" between cells) and plain text, and the report's own saved form.
// The workbook, RTF and CSV write the report as one table (ReportTable): a column for each
// place a text starts, so every cell stays under its heading and a blank cell stays blank; the
// workbook keeps numbers and dates as numbers and dates in the report's formats and text as
// text; in the CSV a text a spreadsheet would take for a formula (beginning with "=", "+", "-",
// "@", a tab or a carriage return, and not an amount) is written behind an apostrophe, so it is
// opened as text. The plain text takes each page's rows in reading order (right to left on
// Arabic pages).
class ReportExporter
{
public:
    enum class Format { Prepared, Pdf, Png, Bmp, Jpeg, Tiff, Html, Xlsx, Rtf, Csv, Text };

    // The format a file name asks for by its extension (.pdf, .png, .bmp, .jpg, .tif, .html,
    // .htm, .xlsx, .rtf, .csv, .txt, .drp); nullopt for another one.
    static std::optional<Format> formatOf(const QString &path);
    // Writes the report in `format`. Returns false when the file could not be written.
    static bool write(const PreparedReport &report, const QString &path, Format format);

    static bool toPdf(const PreparedReport &report, const QString &path);
    // One picture per page: the path itself for a single page, otherwise "name_2.png" and so
    // on for the pages after the first. `dpi` sets the pixels per inch.
    static bool toImages(const PreparedReport &report, const QString &path, const char *format,
                         int dpi = 150);
    static QString html(const PreparedReport &report);
    static QString csv(const PreparedReport &report, QChar separator = QLatin1Char(';'));
    static QString rtf(const PreparedReport &report);
    static bool toXlsx(const PreparedReport &report, const QString &path);
    // Writes text to a file as UTF-8.
    static bool writeText(const QString &path, const QString &text);
};

} // namespace Platform
