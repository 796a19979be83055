#pragma once

#include "periodbox.h"
#include "reportwindow.h"

#include "platform/dataset.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTimer;

namespace Platform {
class ChartView;
struct ChartModel;
class DataDatePicker;
class DataGrid;
class Report;
} // namespace Platform

// The frame of the four analysis windows: their controls on top, one query as a grid beside its
// flat chart, "طباعة " printing the window's layout with the chart handed over in memory.
class AnalysisWindow : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit AnalysisWindow(QWidget *parent = nullptr);
    ~AnalysisWindow() override;

    Platform::Dataset &rows() { return m_rows; }
    // The layout of the window with its rows, variables and the chart as drawn.
    virtual Platform::Report printReport() = 0;
    void BPrintClick();

    Platform::DataGrid *wwDBGrid1 = nullptr;
    Platform::ChartView *DBChart1 = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Maximises on a small screen and loads the window.
    void FormShow() override;
    // Runs once at show, after the window is laid out.
    virtual void load() = 0;
    // Shows the rows with `columns` (field, title), the fields `amounts` in the local amounts'
    // format, and draws `chart` titled `title`.
    void showRows(const QList<std::pair<QString, QString>> &columns, const QStringList &amounts,
                  Platform::ChartModel chart, const QString &title);
    // The layout `name` over the rows as dataset `dataset`, their figures printed as shown,
    // with the chart.
    Platform::Report reportWithChart(const QString &name, const QString &dataset);

    QBoxLayout *m_controls = nullptr;
    Platform::Dataset m_rows;

private:
};

// "تحليل المبيعات والمشتريات": sales, purchases, their returns and expenses of a period as a
// turning pie.
class TSalesPurchF : public AnalysisWindow
{
    Q_OBJECT

public:
    explicit TSalesPurchF(QWidget *parent = nullptr);
    void DoSql();
    void rotate();
    Platform::Report printReport() override;

    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void load() override;

private:
    void applyAll();
    bool m_period = false;
    Reports::PeriodBox m_periodBox;
};

// "توزيع المقبوضات والمدفوعات شهري 1": one document type's monthly totals as bars.
class TInOutAnF : public AnalysisWindow
{
    Q_OBJECT

public:
    explicit TInOutAnF(QWidget *parent = nullptr);
    // Loads the type of the list's entry `index` (nothing for an index outside the list).
    void choose(int index);
    Platform::Report printReport() override;

    QComboBox *wwDBComboBox1 = nullptr;

protected:
    void load() override;
};

// "توزيع المقبوضات والمدفوعات شهري 2": monthly sales, purchases and expenses side by side.
class TInOutAnF2 : public AnalysisWindow
{
    Q_OBJECT

public:
    explicit TInOutAnF2(QWidget *parent = nullptr);
    Platform::Report printReport() override;

protected:
    void load() override;
};

// "إحصائية الأصناف": the items with the highest chosen total, or a range of items, as stacked
// bars of their four stored totals.
class TSanfAnalysisF : public AnalysisWindow
{
    Q_OBJECT

public:
    explicit TSanfAnalysisF(QWidget *parent = nullptr);
    void Button1Click();
    Platform::Report printReport() override;

    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void load() override;

private:
    void setTop();
};
