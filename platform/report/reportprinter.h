#pragma once

#include "preparedreport.h"

#include <QString>

class QPrinter;

namespace Platform {

// Sends prepared reports to printers through Qt's print support (CUPS on this system). After a
// report has gone to a printer its `printed` callback is called; nothing else calls it, not
// even a print job written to a file.
class ReportPrinter
{
public:
    // Prints pages `fromPage` to `toPage` (1-based, cut to the pages there are) `copies` times
    // on a printer the caller has set up, or into the file it was given (output file name or
    // PDF format), which does not count as printed. Returns false, without calling `printed`,
    // when the printer cannot be started or there is nothing to print.
    static bool print(const PreparedReport &report, QPrinter &printer, int fromPage = 1,
                      int toPage = 100, int copies = 1);
    // The last page a print without asking prints.
    static constexpr int DirectLastPage = 100;
    // Prints without asking: pages 1 to DirectLastPage, one copy, on the printer of that name or, when the
    // name is empty, on the default printer. Returns false when there is no such printer or it
    // cannot be started.
    static bool printDirect(const PreparedReport &report, const QString &printerName = QString());
    // The system's default printer; empty when there is none.
    static QString defaultPrinterName();
    static QStringList printerNames();
};

} // namespace Platform
