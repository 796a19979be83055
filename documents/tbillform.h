#pragma once

#include "documents/lineswindow.h"

#include <QList>

#include <functional>
#include <initializer_list>
#include <optional>

class QButtonGroup;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace Platform {
class DataComboBox;
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The bill window "الفواتير": sales bills (1), sales returns (2), purchase bills (3), purchase
// returns (4), asset sales (11) and asset purchases (13), the type read from DataModule1.DocType
// when it is shown. A bill is the current row of DataModule1.fbills with its lines in fborder;
// what the user types is held until Save (core/documentedits.h). The lines follow
// Documents::BillLines, the totals Documents::ApplyBillTotals, the save Documents::SaveBill and
// closing Documents::CloseBill; cancel, restore and erase are the data module's.
//
// Tag: 0 from the menu (the last bill of the type), 2 to 4 from lists and reports (the bill
// DataModule1.OpenBillSerNo), 9 a new bill made from the dispatch DataModule1.OpenBillSerNo
// (LinkSerNo), saved with the dispatch marked billed, after which the window closes. One window
// at a time (billform); it frees itself when closed.
class Tbillform : public Documents::LinesWindow
{
    Q_OBJECT

public:
    explicit Tbillform(QWidget *parent = nullptr);
    ~Tbillform() override;

    // The save button's handler: totals, then the save. A window made from this one (the
    // restaurant's) gives its own save, New, erase and print.
    void BsaveClick() override;

    // Controls, named as the window's components (the shared ones are Documents::LinesWindow's).
    Platform::DataEdit *DBEdit5 = nullptr;           // account-currency rate (AccountRate)
    Platform::DataComboBox *CBIncVat = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker3 = nullptr;   // the due date
    QTabWidget *PageControl2 = nullptr;
    QLabel *Label20 = nullptr;                        // account balance
    // Salesman, or the waiter under work type 3.
    QWidget *TabSheet4 = nullptr;
    Platform::DataEdit *DBEdit21 = nullptr;          // salesman account
    Platform::DataLabel *DBText7 = nullptr;          // salesman name
    Platform::DataEdit *DBEdit16 = nullptr;          // waiter
    Platform::DataLookupComboBox *DBLookupComboBox5 = nullptr;
    QWidget *TabSheet7 = nullptr;                     // notes
    Platform::DataGrid *wwDBGrid2 = nullptr;         // product serial numbers of the line
    QGroupBox *GBCashPay = nullptr;
    Platform::DataEdit *DBEdit13 = nullptr;          // cash account
    Platform::DataEdit *DBEdit15 = nullptr;          // cash amount
    Platform::DataEdit *DbeTotal = nullptr;
    Platform::DataEdit *DbeRpc = nullptr;
    Platform::DataEdit *DbeRedAm = nullptr;
    Platform::DataEdit *DbeNetAm = nullptr;
    Platform::DataEdit *DbeVpc = nullptr;
    Platform::DataEdit *DbeVatAm = nullptr;
    Platform::DataEdit *DbePayam = nullptr;
    Platform::DataEdit *DbeServicePc = nullptr;      // service percent (company option)
    Platform::DataEdit *DbeServiceAm = nullptr;
    // Totals pages: the ordinary one, or the restaurant one for sales bills under work type 3.
    QStackedWidget *PageControl1 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    Platform::DataEdit *DBEdit2 = nullptr;           // gross
    Platform::DataEdit *DBEdit8 = nullptr;           // discount percent
    Platform::DataEdit *DBEdit9 = nullptr;           // discount
    Platform::DataEdit *DBEdit10 = nullptr;          // net
    Platform::DataEdit *DBEdit11 = nullptr;          // service percent
    Platform::DataEdit *DBEdit12 = nullptr;          // service amount
    Platform::DataEdit *DBEdit6 = nullptr;           // VAT percent
    Platform::DataEdit *DBEdit7 = nullptr;           // VAT
    Platform::DataEdit *DBEdit3 = nullptr;           // payable
    QPushButton *BSand = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    void applyTotals() override;
    QString closingMessage() override;
    void FormShow() override;
    bool headerComplete() override;
    bool fieldLeft(QObject *watched) override;
    bool fieldDoubleClicked(QObject *watched) override;
    int accountClassification() const override;
    void accountEntered() override;
    QWidget *fieldAfterNumber() const override;
    // The bill's account rate is typed whenever the bill is in a foreign currency.
    bool accountRateFollowsDocument() const override { return true; }
    void documentStarted() override;
    void editStarted() override;
    void BPrintClick() override;
    bool reportsMissingDocument() const override { return true; }
    // Whether leaving the notes enables Save (the bill window's own rule; the point of sale and
    // the restaurant enable it by their account and payment). Left by the keyboard, the notes
    // send it on to Save when Save is enabled, in every window made from this one.
    virtual bool notesEnableSave() const { return true; }
    // Whether leaving the account of a bill being added offers the account's open source
    // documents (the bill window's rule; the point of sale and the restaurant, whose tables
    // pull their own orders, offer none).
    virtual bool offersSourceDocuments() const { return true; }
    // Enter on the name goes to the choice whether the prices include VAT, where it is shown,
    // and Enter there on to the lines (the name's, without it), Tab going on through the
    // address, taxpayer number, account rate, due date and VAT choice.
    QWidget *enterGoesToLines() const override;

    // The row of the line count and the delete-line button, above the totals in their column.
    QHBoxLayout *LineStrip = nullptr;
    QVBoxLayout *TotalsColumn = nullptr;

    // What the windows made from this one (the point of sale, the restaurant) share.
    // The bill window's document moved into `document`, the right part of `row`; the window
    // puts its own panel on the row's left. Beside that panel the page of the earlier lines
    // has the room of their columns whole only: the price panel `prices` (Panel4, in the
    // page's smaller type, keeping its room while hidden) leaves the page for the window to
    // place on its own panel.
    struct SidePanelRow
    {
        QWidget *document;
        QHBoxLayout *row;
        QFrame *prices;
    };
    SidePanelRow placeDocumentOnRight();
    // Buttons the window does not have: disconnected from this window and hidden, now and
    // whenever the buttons are updated.
    void leaveOut(std::initializer_list<QPushButton *> buttons);
    // The salesman's, cash payment and serial-number pages hidden.
    void hideUnusedPages();
    // The restaurant page as the point of sale and the restaurant show it: the captions of the
    // gross and net amounts and of the VAT percent as they give them, `payable` beside the
    // payable, and its shown amounts in lines of `rows` (the window beside its own panel is
    // narrower); with `percentsApart` the percents in the last column, after every amount.
    void arrangeSalePage(const char *payable, int rows, bool percentsApart = false);
    // The profit of a sales bill (DBText11 and its caption) moved onto the restaurant page,
    // after its amounts; arrangeSalePage then places it.
    void moveProfitToSalePage();
    // The sale page's amounts (gross, discount, net, service, VAT, payable) wide enough for
    // millions in the company's decimals.
    void keepSaleAmountsWhole();
    // The caption the window was opened with, or `fallback` when it has none of its own.
    QString ownCaption(const QString &fallback) const;
    // The workstation's printer and the retail-sales account (fixed account 18, when one is
    // set) read into the data module.
    static void readSaleSettings();
    // The bill window's showing, without its own print-all (Tag 7) and not as the open bill
    // window (billform). Under Tag 7 `printList` then runs (its errors reported) and the
    // window closes; returns whether it did.
    bool showPrintingList(QShowEvent *event, const std::function<void()> &printList);
    // Erase: the type read from the document, `erase` run after its confirmation (its errors
    // reported), then the button engine's `action`.
    void eraseConfirmed(const std::function<void()> &erase, const QString &action);
    // A grid of items to pick from (the first column the item's number): read-only, one row
    // selected at a time, no row headers.
    static QTableWidget *buildItemsGrid(QWidget *parent, const char *name,
                                        const QStringList &titles);
    // Row `row` of an items grid: the item's number, then `texts` in the next columns.
    static void setItemRow(QTableWidget *grid, int row, double number, const QStringList &texts);
    // The number of the item on the current row of an items grid; nothing without one.
    static std::optional<double> currentItemNumber(const QTableWidget *grid);
    // The item groups of a sale window's menu: one flat button per group, in up to `columns`
    // columns across the box (fewer when a name would take more than two lines), each showing
    // the group's whole name over as many lines as its words need (none cut short, however
    // alike a company's names begin), the box showing the whole rows that `linesShown` one-line
    // rows' height holds and scrolling to the others. With `nameLines` above 0 the columns stay
    // and a name takes `nameLines` lines at most, showing its end when it needs more ("…"
    // for the words it begins with: names that begin alike read apart). Each button has the
    // whole name as its tooltip. `buttons` holds them, each keeping its group's number
    // (property "GroupNumber").
    struct MenuGroup
    {
        double number;
        QString name;
    };
    static QScrollArea *buildGroupButtons(QWidget *parent, const char *name);
    // Fills the box, `width` wide, with the buttons of `groups` and chooses the first; false
    // without groups.
    static bool showGroupButtons(QScrollArea *box, QButtonGroup *buttons,
                                 const QList<MenuGroup> &groups, int width, int columns,
                                 int linesShown, int nameLines = 0);

private:
    void buildControls();
    void connectHandlers();
    // The earlier lines' grid no narrower than its shown columns, so that none is cut or needs
    // scrolling sideways (after their widths or the bonus column change).
    void keepMovementColumnsInSight();
    void BSandClick();
    void DbePayamExit();
    void DBEdit13Exit();
    void showProfit();
    void totalsFieldExit();
    void DBEdit3Exit();
    void GroupBox3Enter();
    void focusMoved(QWidget *from, QWidget *to);
    // Esc in the lines: a line with its name is stored, one without is dropped, and the
    // keyboard goes to the gross amount of the totals page shown. Esc never closes the window
    // from the lines.
    void linesEscape();
    void PageControl2Change();
    void DBEdit21DblClick();
    void showAccountBalance();
    bool isRestaurantBill() const;
    void applyColumns();

    // The amounts in lines of `rows`, each beside its caption (the label whose buddy it is),
    // those hidden left out.
    static void arrangeAmounts(QGridLayout *grid, const QList<QLabel *> &labels, int rows);

    QList<QPushButton *> m_leftOut;     // the buttons a window made from this one does not have
    QList<QLabel *> m_salePageLabels;   // the restaurant page's captions, in their order
};

// The open bill window; nullptr when there is none.
extern Tbillform *billform;
