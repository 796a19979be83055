#pragma once

#include "platform/dataset.h"

#include <QString>

#include <array>
#include <vector>

class TDataModule1;
class TDm1F;

namespace Admin {

// The options of the open company as the company options window edits them: the single
// GroupOptions row (Dm1F.TGroupOptions, in edit state from open() to close()), the Counters row
// of every document type (Dm1F.Tcounters), the fixed accounts (Accnts), the five per-currency
// default accounts (CashAccnts, ChecksInAc, ChecksOutAc, BanksAc, ChecksBnkIn) and the fixed
// items (TabtInvnt), with the names the grids show beside the numbers. Everything works on the
// company connection as it is: closing never disconnects the company, and the rest of the
// program keeps the options it copied when the company was opened until the next opening.
//
// The SMS gateway's password is kept sealed (Core::SmsAccount), never in clear; smsPassword()
// gives it back to the window.
class GroupOptionsEditor
{
public:
    // The per-currency tables, in the order their rows are made.
    enum PerCurrency { Cash, ChequesIn, ChequesOut, Banks, ChequesAtBank };

    GroupOptionsEditor(TDm1F &dm1f, TDataModule1 &dataModule);
    ~GroupOptionsEditor();
    GroupOptionsEditor(const GroupOptionsEditor &) = delete;
    GroupOptionsEditor &operator=(const GroupOptionsEditor &) = delete;

    // Opens the tables; gives every currency a row, with an empty account, in each per-currency
    // table that lacks one (one transaction); stores 0 into an empty WorkType or SmsCompany;
    // leaves the options row in edit state. Throws DatabaseError.
    void open();
    // Saves the options row (sealing the SMS password) and the row being edited in every grid
    // (document types, fixed accounts, the per-currency accounts, fixed items), all in one
    // transaction, then closes what open() opened. The company stays connected. A save refused
    // by a rule throws and leaves everything open.
    void close();
    bool isOpen() const { return m_open; }

    Platform::Dataset &options();
    Platform::Dataset &counters();
    Platform::Dataset fixedAccounts;                  // Accnts: desc, acno, AcDesc
    std::array<Platform::Dataset, 5> perCurrency;     // CurCode, CurDesc, AccNum, AcDesc
    Platform::Dataset fixedItems;                     // TabtInvnt: InNum, InName

    // --- option rules
    // Leaving the price decimals: outside 2 to 5 (empty counts as 0) shows
    // "يجب ادخال رقم من 2 إلى 5" and stores 2. Returns whether the value was kept.
    bool checkDecimals();
    // Leaving a type's last number: more than 10 characters shows
    // "رقم المستند يجب أن لا يزيد عن 10 أرقام"; the value stays. Returns whether it was short.
    static bool checkLastNumber(const QString &text);
    void setWorkType(int workType);
    void setSmsCompany(int company);
    // An entry of the item-search list (index = value); -1 (no entry) changes nothing.
    void setItemSearchMode(int index);
    void setBackupDrive(const QString &driveLetter);

    // The SMS gateway's password, opened; empty when none or when this installation's key does
    // not open it.
    QString smsPassword() const;
    // A new password, sealed and stored when the options are saved.
    void setSmsPassword(const QString &password);

    // The colours of the current document type, as stored text (Color1 ground, Color2 second).
    void setColor(int which, const QString &storedText);
    // Empties both colours of the current type and saves the row.
    void resetColors();

    // An account picked for the current row of a fixed-accounts grid (acno of Accnts, AccNum
    // of a per-currency table), and an item for the current fixed-items row.
    static void setPickedNumber(Platform::Dataset &table, const QString &fieldName,
                                double number);

    // Which groups of per-type boxes a document type shows.
    struct TypeBoxes
    {
        bool vat = false;               // types 1-6, 11, 13, 59, 130
        bool lineOptions = false;       // 1-6, 11, 13, 20-23, 30-33, 41, 42, 59-63, 130
        bool entry = false;             // the type posts an entry (Accnt)
        bool paperAndBalance = false;   // A5 paper, balance on print, today's date: Dupl below 3
        bool discountAmount = false;    // 57, 58
        bool defaultSalePrice = false;  // 1, 2, 11, 20, 30, 32, 33, 59, 60, 62, 63
    };
    static TypeBoxes typeBoxes(int type, bool postsEntry, int dupl);
    // The picture showing how documents of a type print with its options, in the "Images"
    // folder of the share folder; empty for a type without one.
    static QString samplePicture(int type, bool a5Paper, bool dispatchWithoutPrices);

private:
    // The tables of the window's grids, whose row being edited the close saves.
    std::vector<Platform::Dataset *> editedTables();

    TDm1F &m_dm1f;
    TDataModule1 &m_dataModule;
    Platform::Dataset m_accountNames;
    Platform::Dataset m_itemNames;
    Platform::Dataset m_currencies;
    bool m_open = false;
    bool m_passwordChanged = false;
    QString m_password;
};

} // namespace Admin
