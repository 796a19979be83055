#pragma once

#include "admin/alertlists.h"

#include <QDialog>

#include <memory>

class QLabel;
class QSpinBox;
class QTabWidget;
class QTableView;

// The alerts window: what needs attention when a company is entered, on six read-only pages
// (cheques, bills of exchange and instalments falling due, items near their expiry date,
// items below their minimum and above their maximum stock). The accounting menu shows it
// modally once when the company has any alert option on. Two day counts (before and after
// today) set the range of the due pages and, separately, of the expiry page; they start from
// the company's options and are forgotten when the window closes. Esc closes it.
class TTanbehatF : public QDialog
{
    Q_OBJECT

public:
    explicit TTanbehatF(QWidget *parent = nullptr);
    ~TTanbehatF() override;

    // The page the window shows (0 cheques .. 5 maximum) and its lists, for callers and tests.
    QTabWidget *pages() const { return m_pages; }
    Admin::AlertLists &lists() { return *m_lists; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildDuePage(int page);
    QWidget *buildGridPage(Platform::Dataset &dataset, QTableView **grid);
    QTableView *makeGrid(Platform::Dataset &dataset, bool sortable);
    void pageChanged(int page);
    void daysChanged();
    void refresh(int page);
    void labelColumns(int page);
    void showTotals(int page);
    void centreBar();

    std::unique_ptr<Admin::AlertLists> m_lists;
    Admin::AlertLists::DayRange m_dueDays;
    Admin::AlertLists::DayRange m_expiryDays;
    QWidget *m_bar = nullptr;
    QSpinBox *m_before = nullptr;
    QSpinBox *m_after = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableView *m_incomingGrids[3] = {};
    QTableView *m_outgoingGrids[3] = {};
    QLabel *m_incomingTotals[3][2] = {};   // amount, count
    QLabel *m_outgoingTotals[3][2] = {};
    QTableView *m_expiryGrid = nullptr;
    QTableView *m_minimumGrid = nullptr;
    QTableView *m_maximumGrid = nullptr;
    bool m_shown = false;
};

// The single instance while the window is open.
extern TTanbehatF *TanbehatF;
