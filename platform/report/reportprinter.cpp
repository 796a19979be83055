/*
 * Sends pages of a prepared report to a QPrinter, drawing them with ReportPainter under a scale
 * from report units to printer dots. printDirect() finds the printer by name and then goes through
 * print(), which reports success to the document only after the whole job has ended well.
 */
#include "reportprinter.h"

#include "reportpainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace Platform {

namespace {

QPageLayout pageLayoutOf(const ReportPage &page)
{
    // Portrait is right for wide pages as well: the size already has its width and height in
    // place, and landscape would swap them.
    return QPageLayout(QPageSize(page.size / ReportUnitsPerMillimetre, QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

bool ReportPrinter::print(const PreparedReport &report, QPrinter &printer, int fromPage,
                          int toPage, int copies)
{
    // Pages count from 1. For a report of 5 pages, 0 to 9 prints 1 to 5, and 7 to 9 prints nothing
    // and returns false.
    const int first = std::max(1, fromPage);
    const int last = std::min(report.pageCount(), toPage);
    if (first > last)
        return false;
    // Puts the origin at the paper's corner, not at the printable area, so positions match the
    // page.
    printer.setFullPage(true);
    printer.setDocName(report.name);
    // Set before begin(), which opens the first page with it; newPage() is therefore called just
    // from the second page on.
    printer.setPageLayout(pageLayoutOf(report.page(first - 1)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool firstPage = true;
    // Copies come out as whole sets: two copies of pages 1 to 3 print as 1, 2, 3, 1, 2, 3.
    for (int copy = 0; copy < std::max(1, copies); ++copy)
        for (int number = first; number <= last; ++number) {
            const ReportPage page = report.page(number - 1);
            if (!firstPage) {
                printer.setPageLayout(pageLayoutOf(page));
                if (!printer.newPage())
                    return false;
            }
            firstPage = false;
            painter.save();
            const double scaleX = printer.logicalDpiX() / ReportUnitsPerInch;
            const double scaleY = printer.logicalDpiY() / ReportUnitsPerInch;
            painter.scale(scaleX, scaleY);
            ReportPainter::paintPage(painter, page);
            painter.restore();
        }
    if (!painter.end())
        return false;
    // A job written to a file (print to file chosen in the print dialog) was not printed.
    const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat
        && printer.outputFileName().isEmpty();
    if (toPrinter && report.printed)
        report.printed();
    return true;
}

bool ReportPrinter::printDirect(const PreparedReport &report, const QString &printerName)
{
    // An empty name means the system's default printer, which may be missing too.
    const QString name = printerName.isEmpty() ? defaultPrinterName() : printerName;
    if (name.isEmpty() || !printerNames().contains(name))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid())
        return false;
    // print() lowers the last page to the report's page count.
    return print(report, printer, 1, DirectLastPage, 1);
}

QString ReportPrinter::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QStringList ReportPrinter::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

} // namespace Platform
