#pragma once

#include <QString>

namespace Platform::Devices {

// The counter devices of this workstation, kept in the user's settings of this machine (group
// "Devices" of the file "dafatir/workstation.ini" in the user's configuration folder) and
// overridden by the environment: DAFATIR_SCANNER (the scanner's device, e.g. /dev/ttyACM0),
// DAFATIR_SCANNER_BAUD and DAFATIR_RECEIPT_PRINTER (the CUPS queue of the receipt printer).
// An empty scanner device means no serial scanner (a keyboard scanner needs no setting); an
// empty receipt printer means the system's default printer.
struct WorkstationDevices
{
    QString scannerDevice;
    int scannerBaudRate = 9600;
    QString receiptPrinter;

    static WorkstationDevices read();
    // Writes the settings of this workstation (the environment still overrides them).
    void write() const;
};

} // namespace Platform::Devices
