#pragma once

#include <QString>
#include <QVariant>

class TDataModule1;

namespace Platform {
class Report;
}

namespace Accounting {

// The book-keeping of a multiple entry (document type 249): one common account (a bank, a cash
// box) in the document's row of Fbills (DataModule1.fbills, filtered on the type) and any
// number of lines in FbExAcNext (DataModule1.BlAcNext), each naming another account with a
// local debit or credit, its date, text and rate. Saving gives every line a journal entry of
// its own with two lines, the line's account against the common account; each line keeps its
// entry (Be_DlSerNo) and later saves replace that entry's lines. Each line of an entry carries
// its own account's currency: the common account's line takes the common account's currency
// and the amount in it. Saving, removing a line and deleting the document check the logged-in
// user's right for the type themselves (adding or editing; RuleError otherwise).
//
//     Accounting::MultipleEntry entry(*DataModule1);
//     if (!entry.open()) return;
//     Core::FormButtonAction(DataModule1->fbills, window, "BNew");
//     entry.fillNewDocument();
//     ...
//     entry.save();
class MultipleEntry
{
public:
    static constexpr int DocumentType = 249;

    // How the common account typed into the document was judged.
    enum class AccountCheck { Taken, Empty, Unknown, Duplicate };

    // Gives the shared datasets the names the window and the printout show, once: the
    // document's account currency BlAcCurDesc, the lines' account name AcDesc and currency name
    // NCurDesc (lookups). The company must be open.
    explicit MultipleEntry(TDataModule1 &dataModule);

    // Filters fbills on the type and loads the type's options (RefreshCountersOptions). Returns
    // false when the type has no Counters row ("خطأ قراءة العداد " and the type is shown).
    bool open();
    // Takes the filter off fbills again.
    void close();

    // Fills the document New has just appended to fbills: the type, the time, the user and the
    // creation date, then the number and date by the type's numbering (SetNewDocNumber).
    void fillNewDocument();

    // Judges the common account Bl_acno of the current document: Empty, Unknown (not in the
    // chart) or, for a new document, Duplicate (another document of the type has the same
    // number and account); Taken otherwise, and the document takes the account's name,
    // currency and balances and is posted.
    AccountCheck takeCommonAccount();

    // The number of lines of the document; sets its sums of the lines' local debits (Bl_pay)
    // and credits (Bl_pay2), the line being typed included.
    int sumLines();

    // Saves the document and gives each of its lines with an account its journal entry (type
    // 249, dated and titled by the line): the line's account on the line's side with its own
    // currency and amounts, the common account on the other side with its own currency and the
    // amount in it (the line's foreign amount when the currencies agree, none for a local
    // account, else the local amount at the rate of the line's date, rounded to 2 decimals). A
    // line whose entry was erased gets a new one; the entry of a line deleted since the last
    // save is cancelled. The document's edits were held until now (core/documentedits.h). A
    // new document takes its final number and advances the type's counter. All in one transaction; the accounts of the old and the new
    // entry lines are re-balanced. A missing rate refuses the save (RuleError "يجب أدخال سعر
    // العملة" with the currency's name).
    void save();

    // Deletes the current line; its entry stays in the journal, cancelled, and its accounts
    // are re-balanced.
    void deleteLine();

    // Deletes the document with its lines; their entries stay in the journal, cancelled, and
    // their accounts are re-balanced.
    void deleteDocument();

    // The name of the current document's project (Projects.Name of Bl_Project); empty without
    // a project or when the project is not in the table.
    QString projectName() const;
    // The print of the current document on the template BankKaedPrint: the document (fbills),
    // its lines (BlAcNext) and its project's name (variable ProjName). Throws ReportError when
    // the template cannot be read.
    Platform::Report printReport() const;

private:
    void saveInTransaction();
    void cancelEntriesOfRemovedLines(qint64 serial);
    void writeLineEntry(qint64 document, double commonAccount, int commonCurrency);

    TDataModule1 &m_dataModule;
};

} // namespace Accounting
