#pragma once

#include <QString>

class QWidget;

namespace Personnel {

// Registers, at program start, the personnel windows built so far under their window class
// names (TWmain, TWWORKERS, TWorkrSrchF, TWProjF, TWJobF, TWBankF, the daily attendance Twdawam
// and the monthly grid TWdawam_mon, the leave window Twholday, the leave types TWHoldTypeF and
// the record windows TWpunsh, TWmkafat, TWtrain, TWPermission, TWassigments, TWexperince and
// TWscience, and the time-clock import TImportWDawamF), so that the personnel main window's rows and the accounting menu's personnel button come alive. Calling it again
// changes nothing.
void registerPersonnelWindows();

// The launcher's personnel program: creates the personnel main window when there is none, gives
// it the caption "شؤون الموظفين [ " with the company's name and " ]", and shows it modally; the
// call returns when it has closed. `companyName` empty takes the name of the company opened
// last.
void showPersonnelMain(QWidget *parent, const QString &companyName = QString());

// The launcher's time-clock import (after a company has been opened): creates the window
// TImportWDawamF when there is none and shows it modally; the call returns when it has closed.
void showClockImport(QWidget *parent);

} // namespace Personnel
