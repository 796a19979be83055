#pragma once

#include "accountsearchquery.h"

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/gridcell.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataGrid;
}

// The account search "شاشة البحث عن حساب": the one picker of accounts of the whole program. The
// user finds an account by number, by the beginning of its name or by a part of it, optionally
// among the children of one group account and within one classification, and picks it.
//
// The picker protocol. A caller shows the search with a Tag and, once it returns, reads the
// result from the main data module:
//
//     if (Taccsearch::pick(0, this)) {                 // DataModule1->SearchPicked
//         const double account = DataModule1->facmast.field(QStringLiteral("MS_NUM")).asFloat();
//         ...                                          // name, currency, balance likewise
//     }
//
//   Tag 0  nearly every caller: DataModule1->facmast is left on the picked account.
//   Tag 1  the menu's search button: a pick opens the account card on it (Tag 8) and the search
//          stays open, except that OK closes it after its click.
//   Tag 7  a window that is editing facmast itself: facmast does not move; the pick is in
//          DataModule1->PickedNum only.
//   Tag 9  the account card's find button: as 0, without the show-account button.
// Every pick also sets DataModule1->PickedNum. Cancel, the close box and an empty list leave
// SearchPicked false and facmast where it was. Core::SearchWindows (the field pickers) shows it
// with Tag 0.
//
// The search mode (DataModule1->AcSearchMode) and the classification preset
// (AcSearchClassif, AcSearchClassifAll) live on in the data module between openings.
class Taccsearch : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Taccsearch(QWidget *parent = nullptr);
    ~Taccsearch() override;

    // Shows the search modally with `tag` (see the class comment) and returns
    // DataModule1->SearchPicked. Creates the window into its single instance, or a window of
    // its own when the instance is already showing.
    static bool pick(int tag, QWidget *parent = nullptr);

    // Runs QAcSearch again with the text, mode, group and classification shown.
    void RunQuery();
    // Picks the grid's current row as OK, a double-click or Enter in the grid do.
    void chooseRow();
    // The mode list: 0 number, 1 name begins, 2 part of the name.
    void setMode(int mode);
    // Typing in the search box, as after each key.
    void searchTextChanged();
    // "حسابات المجموعة" / "كل الحسابات".
    void toggleGroup();
    // "تسجيل حساب جديد" and "عرض بيانات الحساب".
    void newAccount();
    void showAccount();
    // The classification group: "الكل", or the classification of that name.
    void chooseAllClassifications();
    void chooseClassification(const QString &name);

    Platform::Dataset QAcSearch;

    QLineEdit *Edit1 = nullptr;         // search text
    QComboBox *ComboBox1 = nullptr;     // mode
    QComboBox *ComboBox333 = nullptr;   // classifications
    QRadioButton *RadioButton1 = nullptr;   // "الكل"
    QRadioButton *RadioButton2 = nullptr;   // "تحديد"
    Platform::DataGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr;     // OK
    QPushButton *BitBtn2 = nullptr;     // cancel
    QPushButton *BGroup = nullptr;
    QPushButton *BNewAccount = nullptr;
    QPushButton *BShowAccount = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyRights();
    void styleCell(const Platform::GridCell &cell, Platform::CellStyle &style) const;

    Accounting::AccountSearchQuery::Filter m_filter;
    bool m_shown = false;
};
