#pragma once

#include "itemcardqueries.h"

#include "core/itemcardview.h"
#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace Platform {
class DataCheckBox;
class DataComboBox;
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
} // namespace Platform

namespace Stock {
class BarcodeView;
}

// The item card "كرت الصنف ": the one window in which the items of the stock file
// (DataModule1->finmast) are added, changed and deleted, with their group item, supplier,
// prices, trading accounts, commissions, statistics, per-store and per-expiry balances, the
// outgoing and incoming document lines (a double-click or Enter opens the line's document),
// the size rules and the picture. The original number is shown again as a Code 39 barcode. The
// finmast rules number and complete new rows and refresh the card (ItemCardView) whenever
// another item becomes current while it is open.
//
// A caller creates it into its single instance, sets DataModule1->CardNum and the Tag and shows
// it modally:
//   Tag 0 the menu (DataModule1->DocType 40): the last item;
//   Tag 2 a list: the item CardNum, the navigation walks the list;
//   Tags 5 and 8 the item search: the item CardNum, and F9 closes the card;
//   Tag 9: a new item at once, a member of the group item CardNum (0: a top-level item).
//
//     TInMstform *card = Platform::SingleInstance<TInMstform>::open(this);
//     DataModule1->CardNum = 500;
//     card->setTag(9);
//     card->showModal();
//
// The rights are those of the document type the opener left in DataModule1->DocType (40 from
// the menu); the card keeps them while it is open. A new item's number is never one another
// item holds: typing an existing item's number makes the new item that item's next free member.
// Saving and removing go through Stock::ItemFile, which checks them.
class TInMstform : public Platform::FormWindow, public Core::ItemCardView
{
    Q_OBJECT

public:
    explicit TInMstform(QWidget *parent = nullptr);
    ~TInMstform() override;

    // ItemCardView: the Tag, and the refresh for the item that became current.
    int tag() const override { return Platform::FormWindow::tag(); }
    void itemShown(const Shown &shown) override;

    // The handlers of the buttons and keys.
    void BnewClick();
    void BsaveClick();
    void BdelClick();
    void BFindClick();
    void BEditClick();
    // Leaving the number of an item being added (see the class comment); false when refused.
    bool DBEdit1Exit();
    // Opens the document of the current line of `lines` (QInvSader or QInvWared) with Tag 2 in
    // its registered window and comes back to the same item afterwards.
    void WardSadrDblClick(Platform::Dataset &lines);
    // Puts the item picked in the item search (Tag 7) into M_FLW.
    void pickGroupItem();
    // Puts the account picked in the account search into `fieldName` (the supplier, the
    // trading accounts).
    void pickAccountInto(const QString &fieldName);
    // "حذف مخزن فرعي": the current store row of the item, refused while document lines of the
    // item use that store.
    void Button1Click();
    // Prints label layout `index` (Stock::ItemLabels) of the current item; a number the layout
    // cannot encode is refused with its message.
    void printLabel(int index);
    // Prints card report `report` of the print menu: 0 the item card with its analyses, 1 the
    // incoming and 2 the outgoing lines of the item, 3 and 4 the profit valuations at the last
    // and the least purchase price.
    void printCardReport(int report);
    // "حذف الكمية": the current expiry row of the item.
    void deleteExpiryRow();

    Stock::ItemCardQueries queries;

    Platform::DataEdit *DbEdit1 = nullptr;       // M_NUM
    Platform::DataEdit *DBEditOrgn = nullptr;    // M_orgn
    Platform::DataEdit *DBEditOrgn2 = nullptr;   // M_orgn2
    Platform::DataEdit *DBEditName = nullptr;    // M_name
    Platform::DataEdit *DBEditFlw = nullptr;     // M_FLW
    Platform::DataEdit *DBEditSupporter = nullptr;
    Platform::DataEdit *Dbedit7 = nullptr;       // M_BBAL
    Platform::DataEdit *Dbedit8 = nullptr;       // M_LBAL
    Platform::DataLookupComboBox *KitchenCombo = nullptr;
    QLabel *KitchenLabel = nullptr;
    Platform::DataComboBox *ComboBox1 = nullptr;   // size rule
    Platform::DataCheckBox *UseSizeCheck = nullptr;
    QLabel *WeightLabel = nullptr;
    Stock::BarcodeView *Barcode = nullptr;
    QGroupBox *PictureGroup = nullptr;
    QLabel *image1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabNotes = nullptr, *TabAccounts = nullptr, *TabStatistics = nullptr,
            *TabPrices = nullptr, *TabSader = nullptr, *TabStores = nullptr,
            *TabWared = nullptr, *TabExpiry = nullptr, *TabOther = nullptr;
    QGroupBox *PurchasesGroup = nullptr;
    QGroupBox *PriceAnalysisGroup = nullptr;
    Platform::DataGrid *GridSader = nullptr;
    Platform::DataGrid *GridWared = nullptr;
    Platform::DataGrid *WwDbGrid3 = nullptr;      // store rows
    Platform::DataGrid *ExpiryGrid = nullptr;
    QPushButton *Button1 = nullptr;               // "حذف مخزن فرعي"
    QPushButton *BDeleteExpiry = nullptr;         // "حذف الكمية"

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QWidget *panel);
    void buildPages();
    QWidget *buildMovementsPage(const char *objectName, const char *quantityTitle,
                                Platform::Dataset &lines, Platform::Dataset &sums,
                                Platform::DataGrid *&grid);
    void connectButtons();
    void showCard();
    void applyEditRights();
    void refreshNames();
    void loadPicture();
    bool saveItem();
    bool documentWindowOpen() const;

    Platform::DataEdit *bind(QWidget *parent, const char *name, const char *field);
    QLabel *nameLabel(QWidget *parent, const char *objectName);
    Platform::DataEdit *accountField(QWidget *parent, const char *name, const char *field,
                                     const char *labelName);

    // Account fields with their name labels; the group item's name label.
    QHash<QString, QLabel *> m_accountNames;
    QHash<QWidget *, QString> m_accountFields;
    QLabel *m_groupName = nullptr;
    QList<Platform::DataLabel *> m_queryLabels;
    int m_rightsType = 40;
    bool m_shown = false;
    bool m_closing = false;
    bool m_refreshed = false;
};
