/*
 * Passes each request on to QPrinterInfo and keeps no printer list of its own.
 */
#include "printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace Core::Printers {

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

bool usePrinter(QPrinter &printer, const QString &name)
{
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
        return false;
    printer.setPrinterName(name);
    // Reading the name back shows whether the printer object accepted it.
    return printer.printerName() == name;
}

} // namespace Core::Printers
