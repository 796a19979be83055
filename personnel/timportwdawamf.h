#pragma once

#include "personnel/clockimport.h"
#include "personnel/punchsource.h"

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"

#include <memory>

class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The time-clock import window "استيراد دوام الموظفين من ساعة الدوام": the user chooses the kind
// of export (Access file, text file; the Excel choice has nothing behind it yet) and the file,
// loads it ("موافق") into his scratch table and sees its punches and their count, then imports
// them ("إبدأ نقل بيانات الدوام"), for every date or for the period chosen, and reads the
// summary of days written and punches skipped. The page "In/Out Codes" edits the code a text
// export carries for each of the six functions of the clock. The rules are ClockImport's.
//
// The launcher opens it modally after a company has been opened
// (Personnel::showClockImport).
class TImportWDawamF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TImportWDawamF(QWidget *parent = nullptr);
    ~TImportWDawamF() override;

    // The chosen kind of export: the radio buttons enable the matching buttons and page.
    void chooseSource(Personnel::PunchSource::Kind kind);
    // "موافق": loads the file of the path box when its name ends as the kind asks (".mdb" or
    // ".txt"); any other path loads nothing. A file that cannot be read (or is too large for
    // a clock's export) is said. The progress bar shows how much of the file has been read.
    void loadFile(Personnel::PunchSource::Kind kind);
    // "إبدأ نقل بيانات الدوام": imports the loaded punches and shows the summary.
    void importPunches(Personnel::PunchSource::Kind kind);
    // The period: "الكل" clears and disables the dates, "تحديد" enables them.
    void choosePeriod(bool limited);
    // The period to import, nothing for every date (also when a date is left empty).
    std::optional<Personnel::ClockImport::Period> period() const;

    Platform::Dataset &punches() { return m_punches; }

    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *ShellComboBox1 = nullptr;   // the chosen file's path
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    Platform::DataGrid *wwDBGrid2 = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *sourcePage(Personnel::PunchSource::Kind kind, Platform::DataGrid *&grid,
                        QLineEdit *&count, const char *loadButton, const char *importButton);
    void browse();
    void showPunches();

    std::unique_ptr<Personnel::ClockImport> m_clock;
    Platform::Dataset m_punches;
    Personnel::PunchSource::Kind m_kind = Personnel::PunchSource::Kind::Access;
    bool m_shown = false;
};

extern TImportWDawamF *ImportWDawamF;
