/*
 * Loads and stores a workstation's device choices in an ini file of the user's scope. Reading
 * works in layers: the stored values first, then the environment variables that replace them, then
 * a last check that leaves the baud rate positive. Reading and writing share the same file and key
 * names, so a key changed in one must change in the other.
 */
#include "workstationdevices.h"

#include <QSettings>

#include <memory>

namespace Platform::Devices {

namespace {

std::unique_ptr<QSettings> workstationSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("dafatir"), QStringLiteral("workstation"));
}

QString environment(const char *name)
{
    return qEnvironmentVariable(name).trimmed();
}

} // namespace

WorkstationDevices WorkstationDevices::read()
{
    WorkstationDevices devices;
    {
        const std::unique_ptr<QSettings> settings = workstationSettings();
        devices.scannerDevice =
            settings->value(QStringLiteral("Devices/ScannerDevice")).toString();
        devices.scannerBaudRate =
            settings->value(QStringLiteral("Devices/ScannerBaudRate"), 9600).toInt();
        devices.receiptPrinter =
            settings->value(QStringLiteral("Devices/ReceiptPrinter")).toString();
    }
    // Asks whether the variable is set, not whether it has text: set but empty, it clears the
    // stored device.
    if (qEnvironmentVariableIsSet("DAFATIR_SCANNER"))
        devices.scannerDevice = environment("DAFATIR_SCANNER");
    // toInt gives 0 for text that is no number, so an unset, empty or unreadable rate leaves the
    // stored one.
    if (const int baud = environment("DAFATIR_SCANNER_BAUD").toInt(); baud > 0)
        devices.scannerBaudRate = baud;
    if (qEnvironmentVariableIsSet("DAFATIR_RECEIPT_PRINTER"))
        devices.receiptPrinter = environment("DAFATIR_RECEIPT_PRINTER");
    // The default given to value() covers only a missing key; this catches a stored rate that is
    // zero, negative or no number.
    if (devices.scannerBaudRate <= 0)
        devices.scannerBaudRate = 9600;
    return devices;
}

void WorkstationDevices::write() const
{
    const std::unique_ptr<QSettings> settings = workstationSettings();
    settings->setValue(QStringLiteral("Devices/ScannerDevice"), scannerDevice);
    settings->setValue(QStringLiteral("Devices/ScannerBaudRate"), scannerBaudRate);
    settings->setValue(QStringLiteral("Devices/ReceiptPrinter"), receiptPrinter);
}

} // namespace Platform::Devices
