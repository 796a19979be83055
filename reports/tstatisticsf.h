#pragma once

#include "periodbox.h"
#include "reportwindow.h"
#include "statistics.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace Platform {
class ChartView;
class DataDatePicker;
class DataGrid;
class Report;
} // namespace Platform

// "إحصائيات": the statistic of the window's Tag (Reports::DocumentStatistics) as grids, a pie
// and bars, printed and exported. The menu sets the Tag, DataModule1.DocType (Tags 1 to 4) and
// the caption. Every filter change runs the statistic again. The pies of the document, cheque
// and item pages deepen and flatten (depth 3 to 100 %, 5 a second) and turn (5° a second) while
// "مؤثرات الأبعاد" and "دوران الرسم" are on; "ثلاثي الأبعاد" off draws them flat.
class TStatisticsF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TStatisticsF(QWidget *parent = nullptr);
    ~TStatisticsF() override;

    Reports::DocumentStatistics &statistics() { return m_statistics; }
    Reports::DocumentStatistics::Filter filter() const;
    // Runs the statistic of the Tag with the filters shown and redraws its charts.
    void DoSql();
    // One tick of the depth and of the rotation timer.
    void depthTick();
    void turnTick();
    int depthStep() const { return m_step; }
    // The pie and the bars of the Tag's page (nullptr when the page has none).
    Platform::ChartView *pieChart() const;
    Platform::ChartView *barChart() const;
    // The report of a print menu item ("N1" .. "N13"), with its variables and the pie.
    Platform::Report printReport(const QString &item);
    void printItem(const QString &item);
    // Leaving the account box (Edit1) and the item box (Edit3).
    void accountLeft();
    void itemLeft();
    // Opens the document (or the account card) of the current row of `grid`.
    void openRow(Platform::DataGrid *grid);

    QGroupBox *GroupBox8 = nullptr;
    QRadioButton *RbAcAll = nullptr;
    QRadioButton *RbAcSp = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QGroupBox *GbDate = nullptr;
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QGroupBox *GbCase = nullptr;
    QRadioButton *RbCaseAll = nullptr;
    QRadioButton *RbCaseSp = nullptr;
    QComboBox *CbCase = nullptr;
    QGroupBox *GbItem = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QGroupBox *GbTop = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QGroupBox *GbCount = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QGroupBox *GbChartBy = nullptr;           // Tag 3: "نقدا وشيكات", "نقدا فقط", "شيكات فقط"
    QComboBox *CbChartBy = nullptr;
    QGroupBox *GbItemChartBy = nullptr;       // Tag 5: the item pie's value
    QComboBox *CbItemChartBy = nullptr;
    QStackedWidget *Pages = nullptr;
    QHash<QString, Platform::DataGrid *> grids;        // wwDBGrid1 .. wwDBGrid7
    QHash<QString, Platform::ChartView *> charts;      // DBChart1 .. DBChart8
    QHash<QString, QLineEdit *> totalBoxes;            // by field
    // Each chart page's switches, by chart name; the pies also have the animation's two.
    QHash<QString, QCheckBox *> threeDBoxes, legendBoxes, depthBoxes, turnBoxes;
    // The switches of the Tag's pie page (of its bar page for Tags 6 and 7).
    QCheckBox *CbThreeD = nullptr;
    QCheckBox *CbLegend = nullptr;
    QCheckBox *CbDepthEffect = nullptr;       // "مؤثرات الأبعاد"
    QCheckBox *CbTurn = nullptr;              // "دوران الرسم"
    QPushButton *BPrint = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *BClose = nullptr;
    QMenu *PopupMenuStatc = nullptr;
    QMenu *PopupMenuStatcChk = nullptr;
    QTimer *Timer1 = nullptr;                 // depth
    QTimer *Timer2 = nullptr;                 // rotation

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildPages();
    void prepareTag();
    void showGridColumns();
    void refreshTotals();
    void drawCharts();
    void pickInto(QLineEdit *box, bool item);
    void setAccountsAll();
    void setDatesAll();
    QString caption() const;

    Reports::DocumentStatistics m_statistics;
    std::optional<double> m_group;
    bool m_periodChosen = false;
    Reports::PeriodBox m_period;
    std::optional<int> m_state;
    int m_step = -5;
};
