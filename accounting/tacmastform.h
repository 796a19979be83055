#pragma once

#include "core/accountcardview.h"
#include "core/formengineclient.h"
#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QList>
#include <QVariantList>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace Platform {
class DataComboBox;
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
} // namespace Platform

// The account card "ملف الحسابات": the one window in which accounts of the chart
// (DataModule1->facmast) are added, changed and deleted, with the account's contacts, picture,
// customer and sales-representative profile, the items sold to and bought from it, the text
// messages sent to it, its debit and credit entry lines (a double-click opens the source
// document) and its stored balances. The facmast rules number and complete new rows and refresh
// the card (AccountCardView) whenever another account becomes current while it is open.
//
// A caller creates it into its single instance, sets DataModule1->CardNum and the Tag and shows
// it modally:
//   Tag 0 the menu: the last account;  Tags 2, 3, 5: the account CardNum;
//   Tag 8 the search (Tag 1): the current row, F9 closes;  Tag 9: a new account under CardNum.
//
//     TAcmastForm *card = Platform::SingleInstance<TAcmastForm>::open(this);
//     DataModule1->CardNum = 1201;
//     card->setTag(5);
//     card->showModal();
//
// The card applies the logged-in user's rights for the accounts (rights code AccountsType), also
// in its save and delete themselves, whichever window opened it; it gives the opener its
// DataModule1->DocType back when it closes.
//
// A new account's number never collides with an existing one: typing an existing number makes
// the new account its next free child. An account being added or changed is abandoned with
// "تجاهل" or Esc (its field checks do not hold the user back on the way to Cancel or Exit). An account is not deleted while anything refers to it
// (children, entry lines, documents, cheques, extra lines, fixed-account roles); the message says
// what.
class TAcmastForm : public Platform::FormWindow,
                    public Core::AccountCardView,
                    public Core::FormEngineClient
{
    Q_OBJECT

public:
    // The rights code of the accounts.
    static constexpr int AccountsType = 240;

    explicit TAcmastForm(QWidget *parent = nullptr);
    ~TAcmastForm() override;

    // AccountCardView: the Tag, and the refresh for the account that became current.
    int tag() const override { return Platform::FormWindow::tag(); }
    void accountShown(const Shown &shown) override;

    // Classification changed: the picture group, the sales-representative page and the
    // depreciation page follow Ms_Classif (and the section); then DBEdit10Change.
    void DBEdit51Change();
    // Section changed: the depreciation page's labels and groups follow the section and
    // Ms_Classif. The section is the account's own (MS_TYPE), else its group's.
    void DBEdit10Change();

    // The link values of the shown account as stored before the current edit (0 when none or
    // while a new account is being added).
    double PrevLinkedAccount = 0;
    double PrevWithholdingAccount = 0;

    // The handlers of the buttons, as the buttons and keys run them.
    void BNewClick();
    void BSaveClick();
    void BDelClick();
    void BFindClick();
    void BPrintClick();

    // The debit (AcDebitList) or credit (AcCreditList) movements report of the shown account,
    // with its variables and rows, not yet prepared.
    Platform::Report movementsReport(bool debit);
    // Prepares that report into the shared preview and shows it.
    void printMovements(bool debit);
    // Opens the document of the current line of `lines` (QAcDebit or QAcCredit) in its window
    // with Tag 3; refused with a message while a document window is open.
    void openMovementDocument(Platform::Dataset &lines);
    // Puts the account picked with the search (Tag 7) into the field `fieldName`.
    void pickAccountInto(const QString &fieldName);

    // The card's queries over the shown account.
    Platform::Dataset QAcDebit, QAcCredit, QSAcDebit, QSAcCredit, QAcSales, QAcPurch, QAcSms;

    Platform::DataEdit *DbEdit1 = nullptr;       // MS_NUM
    Platform::DataEdit *DBEditName = nullptr;    // MS_DESC
    Platform::DataEdit *DBEdit51 = nullptr;      // Ms_Classif (hidden)
    Platform::DataEdit *DBEdit10 = nullptr;      // MS_TYPE (hidden)
    Platform::DataComboBox *DBComboBox1 = nullptr;   // marital status
    Platform::DataComboBox *DBComboBox2 = nullptr;   // gender
    Platform::DataLookupComboBox *ClassifCombo = nullptr;
    QLineEdit *EditSMNesbahName = nullptr;
    QLabel *Label47 = nullptr;
    QLabel *Label48 = nullptr;
    QGroupBox *PictureGroup = nullptr;
    QLabel *image1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSalesMan = nullptr;
    QWidget *TabDepreciation = nullptr;
    QWidget *TabBalances = nullptr;
    QLabel *LabelMasac = nullptr;
    QLabel *LabelRate = nullptr;
    Platform::DataEdit *DBEditRate = nullptr;
    QGroupBox *DepreciationGroup = nullptr;
    QGroupBox *AppropriationGroup = nullptr;
    Platform::DataGrid *GridDebit = nullptr;
    Platform::DataGrid *GridCredit = nullptr;
    Platform::DataGrid *GridContacts = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUpperPanel(QWidget *panel);
    void buildPages();
    void connectButtons();
    void showCard();
    void applyEditRights();
    // The values of the account the card stands on, field by field.
    QVariantList rowValues();
    bool numberLeft();
    // Checks and posts the account being edited and keeps the link markers; false when refused
    // (the message has been shown).
    bool postAccount();
    void refreshNames();
    // A new account takes the section of the group it is placed under (none when the group
    // has none), again whenever it is placed under another group, until the user sets one.
    void proposeSection();
    // The section of the account the card stands on: its own, else its group's.
    int accountSection();
    void reopenQueries();
    void loadPicture();
    void removeAbandonedAccount();

    Platform::DataEdit *bind(QWidget *parent, const char *name, const char *field);
    QLabel *nameLabel(QWidget *parent, const char *field, const char *objectName);
    Platform::DataEdit *pickable(Platform::DataEdit *edit, const char *field);

    // Account numbers with their name labels, and the fields a double-click picks an account
    // into.
    QHash<QString, QLabel *> m_nameLabels;
    QHash<QWidget *, QString> m_pickFields;
    QList<Platform::DataEdit *> m_openingBalances;
    QList<Platform::DataLabel *> m_totals;
    Platform::DataEdit *m_discount = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    bool m_refreshed = false;
    int m_openerType = 0;   // DataModule1->DocType as the card's opener left it
    QVariantList m_proposed;   // the new account as New left it (its number made free)
    // The group the new account's section was proposed for (invalid: none yet) and the section.
    QVariant m_sectionGroup;
    int m_proposedSection = 0;
    // The last section worked out, for the own section and the group it was worked out for.
    struct SectionLookup
    {
        int own = 0;
        QVariant group;
        int section = 0;
    };
    std::optional<SectionLookup> m_section;
};
