#pragma once

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"


namespace Platform {
class DataCheckBox;
class DataDatePicker;
class DataEdit;
class DataGrid;
class Report;
} // namespace Platform

// The vehicles window "ملف السيارات": the firm's vehicles with the expiry dates of their
// licence, insurance and driver's licence, and whether the launcher reminds of them 15 days
// ahead (table Cars of the users database, Dm1F->Cars, the same whatever company is open).
// Driven by the form button engine; prints the vehicles list and exports it to Excel.
//
// Opened from the launcher, shown modally, freed on close.
class TCarsF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TCarsF(QWidget *parent = nullptr);
    ~TCarsF() override;

    // The handlers of the buttons, as the buttons and keys run them.
    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BDelClick();
    void BPrintClick();
    void BExportClick();

    // Leaving the serial number while a vehicle is added: 0 keeps the focus; a serial another
    // vehicle has is refused ("الرقم مسجل لا يمكن التكرار"), the new vehicle is dropped and
    // the window goes to the vehicle that has it. Returns true when the serial may stay.
    bool serialLeft();

    // The report the print button previews.
    Platform::Report carsReport();
    // The query the export button hands over: the seven columns under their titles.
    Platform::Dataset &exportQuery() { return QExport; }

    Platform::DataEdit *DbEdit1 = nullptr;      // SerNo
    Platform::DataEdit *DBEdit2 = nullptr;      // "CarNum "
    Platform::DataEdit *DBEdit3 = nullptr;      // CarName
    Platform::DataEdit *DBEdit4 = nullptr;      // CarModel
    Platform::DataEdit *DBEdit5 = nullptr;      // DriverName
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;   // DrLicUpDt
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;   // CarLicUpDt
    Platform::DataDatePicker *wwDBDateTimePicker3 = nullptr;   // InsurUpDt
    Platform::DataCheckBox *DBCheckBox1 = nullptr;             // ShowHint
    Platform::DataGrid *wwDBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);

    Platform::Dataset QCarsPrint;
    Platform::Dataset QExport;
    bool m_shown = false;
};
