#pragma once

#include "documents/tbillform.h"

#include <QPointer>

class QButtonGroup;
class QGroupBox;
class QScrollArea;
class QTableWidget;

namespace Platform::Devices {
class CodeSource;
class KeyboardScanner;
} // namespace Platform::Devices

// The point-of-sale window "تسجيل نقطة مبيعات" / "تسجيل نقطة م. مبيعات" / "تسجيل نقطة مشتريات" /
// "تسجيل نقطة م. المشتريات": quick bills of types 1 to 4 (DataModule1.DocType when shown), class
// 4, typed at a counter. It is the bill window with, on the left, the tabs of item groups and
// the group's items with a name search (a double-click adds one unit), and beside the lines the
// +1 and -1 quantity buttons. Codes come from a scanner: one that types like a keyboard into the
// barcode column (Latin layout, Arabic-Indic digits read as digits, Enter ends the code), or one
// on a serial or USB device set for this workstation (platform/devices); a device that is not
// there is a note under the lines and never holds the window up. The lines, totals, save and
// closing are Documents' point-of-sale routines (documents/pointofsale.h); F10 prints the receipt
// straight to the workstation's receipt queue. One window at a time (SaleBilF); it frees itself
// when closed.
class TSaleBilF : public Tbillform
{
    Q_OBJECT

public:
    explicit TSaleBilF(QWidget *parent = nullptr);
    ~TSaleBilF() override;

    void BsaveClick() override;
    // Takes codes from `source` instead of the workstation's scanner (tests give a fake one);
    // the window does not own it.
    void setCodeSource(Platform::Devices::CodeSource *source);
    // A scanned code, as a scanner's codeRead delivers it: while a document is being typed its
    // item gets a line and the cursor waits on a fresh line; an unknown code is noted under the
    // lines. Returns whether a line was added.
    bool codeScanned(const QString &code);
    // +1 and -1 on the current line (the buttons and the keypad's + and -).
    void BitBtn3Click();
    void BitBtn2Click();

    // The window's own controls (names as the window's components where they do not clash with
    // the bill window's).
    QGroupBox *GroupBox5Groups = nullptr;          // "التصنيفات"
    QButtonGroup *GroupButtons = nullptr;           // one flat button per item group
    QGroupBox *GroupBox4 = nullptr;                 // "الأصناف" and the search text
    QTableWidget *ItemsGrid = nullptr;              // the group's items
    QPushButton *BitBtn2 = nullptr;                 // "كمية -1"
    QPushButton *BitBtn3 = nullptr;                 // "كمية +1"
    QLabel *LScanner = nullptr;                     // the scanner's status note

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    QString closingMessage() override;
    void BnewClick() override;
    void BPrintClick() override;
    bool reportsMissingDocument() const override { return false; }
    // The window walks the point of sale's own bills only.
    int documentClass() const override { return 4; }
    std::optional<Platform::ColumnExit> windowColumnExit(const QString &fieldName) override;
    bool fieldLeft(QObject *watched) override;
    bool notesEnableSave() const override { return false; }
    bool offersSourceDocuments() const override { return false; }

private:
    void buildPointOfSale();
    void showGroups();
    void PageControl1Change();
    void showGroupItems();
    void fitItemFigures();
    void wwDBGrid2DblClick();
    void LineGridDblClick();
    void BDelClick();
    void DBEdit3Exit();
    void waitForNextScan();
    // A fresh line for the next scan, its barcode current (the keyboard stays where it is).
    void openWaitingLine();
    // +1 or -1 on the current line (the buttons and keys).
    void stepQuantity(int step);
    // The column a line starts in: the barcode's, or the first shown while it is hidden.
    QString entryColumnField() const;
    void showScannerNote(const QString &note);
    bool linesEditable() const;
    // The delete-line and quantity buttons: enabled exactly while the lines can be edited.
    void updateLineButtons();
    bool hasLines() const;
    void applyPointOfSaleColumns();

    Core::TAcntKaed m_saleKaed;
    QPointer<Platform::Devices::CodeSource> m_codeSource;
    Platform::Devices::CodeSource *m_ownScanner = nullptr;
    Platform::Devices::KeyboardScanner *m_keyboardScanner = nullptr;
    QString m_caption;
    QString m_search;          // the items' name search, typed in the items grid
    QScrollArea *m_groupsScroll = nullptr; // the group buttons, scrolled past a few rows
    bool m_itemAdded = false;  // an item was added by double-click: the quantity is next
    bool m_saleShown = false;
    bool m_saleClosing = false;
};

// The open point-of-sale window; nullptr when there is none.
extern TSaleBilF *SaleBilF;
