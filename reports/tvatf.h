#pragma once

#include "reportwindow.h"
#include "vatreturn.h"

#include "platform/report/report.h"

#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace Platform {
class DataGrid;
}

// The monthly VAT return window "ضريبة القيمة المضافة" (Reports::VatReturn). The user types a
// month and a year; leaving the year computes the month and enables the pages: one per kind of
// document with its taxed and zero-rated lists and the taxed sums, the totals page and the
// receipts calculation. On a purchase page a double click or Space on a document declares it in
// the month or withdraws it. Each document page prints its lists (VatSaleList, VatPurList), the
// totals page the return (VatToTPrint).
class TVatF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TVatF(QWidget *parent = nullptr);
    ~TVatF() override;

    // Leaving the month box: true when it holds 1..12 (else the message, emptied, focus kept).
    bool monthLeft(Qt::FocusReason reason = Qt::OtherFocusReason);
    // Leaving the year box: computes the month when it holds 1970..2500 and the month or year
    // differs from the one shown (each page computes its kind again when shown).
    bool yearLeft();
    // Shows page `index` (0..6 the kinds in page order, 7 totals, 8 receipts) and runs its
    // step: a kind is computed and listed, the totals refreshed, the payments recomputed.
    void showPage(int index);
    // Declares or withdraws the current document of a purchase page's list `taxed`.
    void toggleCurrent(bool taxed);
    // Leaving the administrative-expenses box: the receipts, expenses and profit.
    void receiptsLeft();
    // The report of page `page` (a kind's lists or the return), not yet prepared; a purchase
    // page's lists keep only the declared documents until they are listed again.
    std::optional<Platform::Report> reportOf(int page);

    // What the totals say while `count` purchases of the month are not declared yet.
    static QString purchasesLeftText(int count);

    Reports::VatReturn &vat() { return m_vat; }
    int currentKind() const { return m_kind; }

    QLineEdit *Edit1 = nullptr;            // month
    QLineEdit *Edit2 = nullptr;            // year
    QTabWidget *PageControl1 = nullptr;
    QWidget *DocsPane = nullptr;           // the lists, moved to the page shown
    QWidget *ListsPane = nullptr;          // the two lists, one over the other, scrolling
    QGroupBox *TaxedGroup = nullptr;
    QGroupBox *ZeroGroup = nullptr;
    Platform::DataGrid *SaleDbGrid = nullptr;   // taxed documents
    Platform::DataGrid *ZeroDbGrid = nullptr;   // zero-rated documents
    QPushButton *PrintListButton = nullptr;     // Button1..Button7 by page
    QLineEdit *SumBase = nullptr;
    QLineEdit *SumVat = nullptr;
    QLineEdit *SumTotal = nullptr;
    std::array<QLineEdit *, 31> TotalBoxes{};   // Edit3..Edit30 at their numbers
    QLineEdit *PercentBox = nullptr;
    QPushButton *BtnPrint = nullptr;
    QLineEdit *Edit34 = nullptr;           // payments
    QLineEdit *Edit37 = nullptr;           // administrative expenses %
    QLineEdit *Edit36 = nullptr;           // profit %
    QLineEdit *Edit38 = nullptr;           // receipts
    QLineEdit *Edit35 = nullptr;           // expenses
    QLineEdit *Edit39 = nullptr;           // profit
    QLineEdit *DBEdit19 = nullptr;         // year of the master row
    QLineEdit *DBEdit20 = nullptr;         // month of the master row
    QLineEdit *Edit31 = nullptr;
    QLineEdit *Edit32 = nullptr;
    QLineEdit *Edit33 = nullptr;
    // Beside the totals: the purchases of the month not declared yet, while there are any.
    QLabel *PurchasesLeft = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildTotalsPage();
    QWidget *buildReceiptsPage();
    void listKind();
    void refreshTotals();
    void print(int page);

    Reports::VatReturn m_vat;
    QList<QWidget *> m_pages;
    int m_year = 0;
    int m_month = 0;
    int m_kind = 1;
    double m_payments = 0;
    bool m_changingPage = false;
    bool m_leavingBox = false;   // a box's rule runs: the focus it moves runs no other rule
};
