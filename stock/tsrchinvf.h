#pragma once

#include "itemsearchquery.h"

#include "core/searchwindows.h"
#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataGrid;
}

// The item search "البحث عن اصناف المخزن": the one picker of items of the whole program. The user
// lists items by number, by the beginning or a part of the name or by the original number,
// optionally only one item type and only the items of one sub-store, and picks one.
//
// The picker protocol. A caller shows the search with a Tag and, once it returns, reads the
// result from the main data module:
//
//     if (TSrchInvf::pick(0, this)) {                  // DataModule1->SearchPicked
//         const double item = DataModule1->finmast.field(QStringLiteral("M_NUM")).asFloat();
//         ...                                          // name, prices likewise
//     }
//
//   Tag 0  line grids, price lists, lists, reports, options: DataModule1->finmast is left on
//          the picked item.
//   Tag 1  the menu's search button: a pick opens the item card on it (Tag 8); the search
//          closes after the card when the pick came from OK, and stays after a double click.
//   Tag 2  as 0, and the number is also put into DataModule1->PickedNum.
//   Tag 7  the item card's group-item field, which is editing finmast: finmast does not move;
//          the pick is in DataModule1->LineItemNo only.
//   Tag 9  the item card's find key: as 0, without the new-item and show-item buttons.
// Every pick sets DataModule1->LineItemNo. Cancel, the close box and an empty list leave
// SearchPicked false. Before opening, a caller may preselect an item type in
// DataModule1->InSearchType. The match mode (InSearchMode) and the type filter (InSearchType,
// InSearchTypeAll) live on in the data module between openings; the sub-store filter does not.
// Core::SearchWindows (the field pickers) shows it with Tag 0, for a document line's item
// (ItemChoice::LineItem) without the group items, which no line takes.
class TSrchInvf : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TSrchInvf(QWidget *parent = nullptr);
    ~TSrchInvf() override;

    // Shows the search modally with `tag` and returns DataModule1->SearchPicked; `choice`
    // LineItem lists no group items. Creates the window into its single instance, or a window
    // of its own when the instance is showing.
    static bool pick(int tag, QWidget *parent = nullptr,
                     Core::SearchWindows::ItemChoice choice =
                         Core::SearchWindows::ItemChoice::AnyItem);

    // Rebuilds and reopens the list from the mode, the text and the filters shown.
    void DoSql();
    // Confirms the selected row as OK does (see the class comment).
    void BitBtn1Click();
    // The mode list, as when the user picks entry `mode` (0 to 4).
    void setMode(int mode);
    // Typing in the search box, as after each key.
    void searchTextChanged();
    // The item-type box: "الكل", "تحديد", and the type of that name.
    void chooseAllTypes();
    void chooseSomeTypes();
    void chooseType(const QString &name);
    // The sub-store box: "الكل", "تحديد", and the store whose entry (number, blank, name) is
    // `entry`.
    void chooseAllStores();
    void chooseSomeStores();
    void chooseStore(const QString &entry);
    // "تسجيل صنف جديد" and "عرض بيانات الصنف".
    void BitBtn3Click();
    void BitBtn4Click();

    int chosenStore() const { return m_store; }

    Platform::Dataset QInvSearch;

    QComboBox *CombBox1 = nullptr;        // match mode
    QLineEdit *SearchEd = nullptr;
    QRadioButton *RadioButton1 = nullptr;  // every type
    QRadioButton *RadioButton2 = nullptr;  // one type
    QComboBox *ComboBox222 = nullptr;      // item types
    QGroupBox *StoreGroup = nullptr;
    QRadioButton *RadioButton3 = nullptr;  // every store
    QRadioButton *RadioButton4 = nullptr;  // one store
    QComboBox *ComboBox2 = nullptr;        // sub-stores
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // OK
    QPushButton *BitBtn2 = nullptr;   // cancel
    QPushButton *BitBtn3 = nullptr;   // new item
    QPushButton *BitBtn4 = nullptr;   // show item

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm(bool fromButton);
    void setSearchKeyboard(bool entering);
    void setComboReadOnly(QComboBox *combo, bool readOnly);

    int m_store = 0;
    bool m_lineItemsOnly = false;
    // The text typed in a mode that moves to the first row beginning with it matched no row:
    // Enter in the box then picks nothing (the row shown is not the one typed).
    bool m_typedNotFound = false;
    bool m_shown = false;
    bool m_closeAfterCard = false;
};
