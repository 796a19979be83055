#pragma once

#include "documents/tbillform.h"

#include <QList>

class QComboBox;
class QStackedWidget;
class QTabBar;
class QTableWidget;

// The restaurant window "تسجيل مبيعات مطعم" / "تسجيل طلبية مطعم": restaurant orders (type 20)
// and the tables' bills (type 1), both class 3, by DataModule1.DocType when shown. It is the
// bill window (Tbillform) with, on the left, the map of the halls and their tables over the
// item groups of the menu, and above the document the hall, table, waiter, guests, payment kind
// and the bill that consumed an order. Its save, New, erase and print are the restaurant's
// (documents/restaurant.h): leaving the table box of a bill pulls the table's open orders,
// printing an order prints the kitchens' tickets. Closing with changes asks whether to save
// them. One window at a time (RestSaleBilF); it frees itself when closed.
class TRestSaleBilF : public Tbillform
{
    Q_OBJECT

public:
    explicit TRestSaleBilF(QWidget *parent = nullptr);
    ~TRestSaleBilF() override;

    void BsaveClick() override;
    // Redraws the map of the hall of the selected tab.
    void PageControl2Change();

    // The restaurant's controls (names as the window's components where they do not clash with
    // the bill window's own).
    QTabBar *HallTabs = nullptr;                      // one tab per hall, its Hales.Num as data
    QList<QLabel *> TableLabels;                      // Label1 .. Label120
    QPushButton *Button2 = nullptr;                   // "ملف الطاولات"
    QStackedWidget *LowerLeft = nullptr;              // the item groups or the tables panel
    QButtonGroup *GroupButtons = nullptr;             // the menu's item groups, a button each
    QTableWidget *ItemsGrid = nullptr;                // the group's items
    Platform::DataLookupComboBox *HallBox = nullptr;  // Bl_HaleNo by hall name
    Platform::DataEdit *TableBox = nullptr;           // Bl_TableeNo
    QWidget *WaiterBox = nullptr;                     // orders: Bl_AcNext and the waiter's name
    QWidget *GroupBox7 = nullptr;                     // bills with the minimum charge: guests
    QWidget *PayBox = nullptr;                        // bills: the payment kind and account
    QComboBox *ComboBox1 = nullptr;                   // "آجل" / "نقدا" / "بطاقة"
    QLabel *Label600 = nullptr;                       // orders: the bill that consumed it

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    void BnewClick() override;
    void BEditClick() override;
    void BEraseClick() override;
    void BPrintClick() override;
    bool reportsMissingDocument() const override { return false; }
    bool notesEnableSave() const override { return false; }
    bool offersSourceDocuments() const override { return false; }
    // Enter goes on from the name through the hall, the table and the waiter.
    QWidget *enterGoesToLines() const override { return nullptr; }
    // The window walks the restaurant's own bills and orders only.
    int documentClass() const override { return 3; }

private:
    void buildRestaurant();
    void buildHalls();
    void showHallOfDocument();
    void GroupTabsChange();
    void ItemsGridDblClick();
    void TableBoxExit();
    void HallBoxExit();
    void ComboBox1Change(int kind);
    void Button2Click();
    bool isOrder() const;
    bool isEditingDocument() const;

    QScrollArea *m_groupsBox = nullptr;    // the group buttons, scrolled past a few rows
    QScrollArea *m_mapTables = nullptr;    // the hall's tables, scrolled past a few rows
    Documents::SourcePicks m_orderPicks;   // the order lines the bill pulled, until it is saved
    Core::TAcntKaed m_restaurantKaed;
    QString m_caption;
    bool m_restaurantShown = false;
    bool m_restaurantClosing = false;
    bool m_leavingRestaurantField = false;
    bool m_updatingPayment = false;
};

// The open restaurant window; nullptr when there is none.
extern TRestSaleBilF *RestSaleBilF;
