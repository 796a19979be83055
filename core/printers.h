#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

namespace Core {

// The system's printers as the program uses them. Kitchen tickets and other jobs that go to a
// particular printer choose it for that job with usePrinter(); the system's default printer
// is never changed, so other programs and the program's other windows keep printing where the
// user set them to.
namespace Printers {

// The name of the system's default printer (the name only, without driver or port); empty
// when the system has none. The point-of-sale and restaurant windows keep it in
// DataModule1.DefaultPrinterName when they are shown.
QString defaultPrinterName();

// The names of the installed printers, as the kitchens' printer list offers them.
QStringList printerNames();

// Makes `printer` print the job on the installed printer named exactly `name` (Kitchens.
// PrinterName). Returns false and leaves `printer` unchanged when no printer has that name.
bool usePrinter(QPrinter &printer, const QString &name);

} // namespace Printers
} // namespace Core
