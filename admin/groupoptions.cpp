/*
 * Edits a company's options through datasets on one connection: the shared options and counters
 * tables of m_dm1f, plus tables and name lists the editor owns. The constructor only wires up
 * tables, indexes and look-ups; open() adds absent rows and values, loads the data and puts the
 * options row in edit state. The setters then change fields and leave the row in edit, except that
 * resetting the colours ends the edit at once. close() posts what is pending, with the SMS
 * password, in one transaction. Two static functions derive from a document type which boxes and
 * which sample picture apply.
 */
#include "groupoptions.h"

#include "core/smsaccount.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <initializer_list>

namespace Admin {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The position counts: the constructor gives entry i to perCurrency[i], and the PerCurrency enum
// follows the same order. For example ChequesOut is 2, and entry 2 is ChecksOutAc.
const char *const PerCurrencyTables[] = {"CashAccnts", "ChecksInAc", "ChecksOutAc", "BanksAc",
                                         "ChecksBnkIn"};

bool oneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

// Both ends belong to the range: between(6, 1, 6) is true, between(7, 1, 6) is false.
bool between(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// Opens no table; that is left to open(). The hook below captures `this` and the look-ups are
// given addresses of members, so the editor must stay at one address, which the deleted copy
// operations ensure.
GroupOptionsEditor::GroupOptionsEditor(TDm1F &dm1f, TDataModule1 &dataModule)
    : m_dm1f(dm1f)
    , m_dataModule(dataModule)
{
    Platform::Connection *company = &dm1f.ADOAccnt;
    m_accountNames.setConnection(company);
    m_accountNames.setSql(s("SELECT MS_NUM, MS_DESC FROM Facmast ORDER BY MS_NUM"));
    m_itemNames.setConnection(company);
    m_itemNames.setSql(s("SELECT M_NUM, M_Name FROM Finmast ORDER BY M_NUM"));
    m_currencies.setConnection(company);
    m_currencies.setTableName(s("CurTypes"));
    m_currencies.setIndexFieldNames(s("Cur_Code"));

    fixedAccounts.setConnection(company);
    fixedAccounts.setTableName(s("Accnts"));
    fixedAccounts.setIndexFieldNames(s("no"));
    fixedAccounts.addLookupField(s("AcDesc"), s("acno"), &m_accountNames, s("MS_NUM"),
                                 s("MS_DESC"));
    // The fixed accounts keep the main module's rule (an empty account is stored as 0).
    fixedAccounts.beforePost = [this](Platform::Dataset &d) { m_dataModule.AccntsBeforePost(d); };
    for (size_t i = 0; i < perCurrency.size(); ++i) {
        Platform::Dataset &table = perCurrency[i];
        table.setConnection(company);
        table.setTableName(s(PerCurrencyTables[i]));
        table.setIndexFieldNames(s("CurCode"));
        // One row gets two names: CurCode finds the currency's, AccNum the account's. The account
        // list is the same one the fixed accounts use.
        table.addLookupField(s("CurDesc"), s("CurCode"), &m_currencies, s("Cur_Code"),
                             s("Cur_Desc"));
        table.addLookupField(s("AcDesc"), s("AccNum"), &m_accountNames, s("MS_NUM"),
                             s("MS_DESC"));
    }
    fixedItems.setConnection(company);
    fixedItems.setTableName(s("TabtInvnt"));
    fixedItems.setIndexFieldNames(s("No"));
    fixedItems.addLookupField(s("InName"), s("InNum"), &m_itemNames, s("M_NUM"), s("M_Name"));
}

GroupOptionsEditor::~GroupOptionsEditor() = default;

Platform::Dataset &GroupOptionsEditor::options()
{
    return m_dm1f.TGroupOptions;
}

Platform::Dataset &GroupOptionsEditor::counters()
{
    return m_dm1f.Tcounters;
}

// The order matters: missing currency rows are inserted before the per-currency tables open, so
// the grids load them at once, and the name lists open before the tables that look names up in
// them. m_open becomes true only when every step has succeeded.
void GroupOptionsEditor::open()
{
    Platform::Connection &company = m_dm1f.ADOAccnt;
    // Every currency gets its row in each per-currency table; existing rows stay as they are.
    {
        Platform::TransactionGuard tx(company);
        // With currencies 1, 2 and 3 and a CashAccnts holding only 1, this adds rows for 2 and 3.
        // No column but CurCode is given a value.
        for (const char *table : PerCurrencyTables)
            company.execute(s("INSERT INTO ") + s(table)
                            + s(" (CurCode) SELECT Cur_Code FROM CurTypes WHERE Cur_Code NOT IN "
                                "(SELECT CurCode FROM ")
                            + s(table) + s(")"));
        tx.commit();
    }
    // The look-ups the options and document types show.
    for (Platform::Dataset *names : {&m_dm1f.TCurType, &m_dm1f.INVENTORY, &m_dm1f.ItemsSort,
                                     &m_dm1f.AcMSalePrice})
        if (!names->isActive())
            names->open();
    for (Platform::Dataset *names : {&m_accountNames, &m_itemNames, &m_currencies})
        names->open();

    // A filter left on this shared dataset would hide document types from the grid.
    counters().setFilter(QString());
    for (Platform::Dataset *table : {&counters(), &options()})
        if (!table->isActive())
            table->open();
    fixedAccounts.open();
    for (Platform::Dataset &table : perCurrency)
        table.open();
    fixedItems.open();
    counters().first();

    Platform::Dataset &row = options();
    if (row.isEmpty())
        throw Platform::DatabaseError(s("لا توجد خصائص للمجموعة"), s("GroupOptions has no row"));
    // These zeros are posted at once, apart from the edit begun below, so they stay even if the
    // window's own changes are never saved. A value already present is kept.
    if (row.field(s("WorkType")).isNull() || row.field(s("SmsCompany")).isNull()) {
        row.edit();
        for (const char *name : {"WorkType", "SmsCompany"})
            if (row.field(s(name)).isNull())
                row.field(s(name)).setValue(0);
        row.post();
    }
    row.edit();
    m_password.clear();
    m_passwordChanged = false;
    m_open = true;
}

// Tables are closed and the pending password is forgotten only after the commit. When a post
// throws, m_open therefore stays true and a newly typed password is still there for another try. A
// call while the editor is not open does nothing.
void GroupOptionsEditor::close()
{
    if (!m_open)
        return;
    Platform::Connection &company = m_dm1f.ADOAccnt;
    Platform::Dataset &row = options();
    counters().setFilter(QString());
    {
        Platform::TransactionGuard tx(company);
        // An options row that was not changed is cancelled instead of posted, which avoids a
        // needless write.
        if (row.isEditing() && row.isModified())
            row.post();
        else if (row.isEditing())
            row.cancel();
        // The password goes in sealed, also when it was stored in clear before.
        if (m_passwordChanged)
            Core::SmsAccount::writePassword(company, m_password);
        else
            Core::SmsAccount::sealClearPassword(company);
        // Every grid's row being edited: the document types, the fixed accounts, each
        // per-currency table (one row per currency, so its row never changes to post it) and
        // the fixed items.
        for (Platform::Dataset *table : editedTables())
            if (table->isEditing())
                table->post();
        tx.commit();
    }
    // The look-ups of m_dm1f that open() activates, such as TCurType, are not in this list and
    // stay open.
    for (Platform::Dataset *table : {&counters(), &options(), &fixedAccounts, &fixedItems,
                                     &m_accountNames, &m_itemNames, &m_currencies})
        table->close();
    for (Platform::Dataset &table : perCurrency)
        table.close();
    m_password.clear();
    m_passwordChanged = false;
    m_open = false;
}

// close() posts in this order. A further grid table has to be added here as well, or its edited
// row would not be posted before the table is closed.
std::vector<Platform::Dataset *> GroupOptionsEditor::editedTables()
{
    std::vector<Platform::Dataset *> tables{&counters(), &fixedAccounts};
    for (Platform::Dataset &table : perCurrency)
        tables.push_back(&table);
    tables.push_back(&fixedItems);
    return tables;
}

// 2 and 5 pass; 1, 6 and an empty field are replaced by 2. The replacement stays in the row's edit
// until close() posts it.
bool GroupOptionsEditor::checkDecimals()
{
    Platform::Field &fractions = options().field(s("Fractions"));
    const int value = fractions.isNull() ? 0 : fractions.asInt();
    if (value >= 2 && value <= 5)
        return true;
    Platform::messages().showMessage(s("يجب ادخال رقم من 2 إلى 5"));
    if (!options().isEditing())
        options().edit();
    fractions.setValue(2);
    return false;
}

// Counts characters and does not look at whether they are digits: 10 pass, 11 are refused.
bool GroupOptionsEditor::checkLastNumber(const QString &text)
{
    if (text.size() <= 10)
        return true;
    Platform::messages().showMessage(s("رقم المستند يجب أن لا يزيد عن 10 أرقام"));
    return false;
}

void GroupOptionsEditor::setWorkType(int workType)
{
    if (!options().isEditing())
        options().edit();
    options().field(s("WorkType")).setValue(workType);
}

void GroupOptionsEditor::setSmsCompany(int company)
{
    if (!options().isEditing())
        options().edit();
    options().field(s("SmsCompany")).setValue(company);
}

void GroupOptionsEditor::setItemSearchMode(int index)
{
    if (index < 0)
        return;
    if (!options().isEditing())
        options().edit();
    options().field(s("InSrchCb")).setValue(index);
}

// Only the first character is stored, so "D:" becomes "D". Unlike the other option setters it
// tolerates a closed options table, and then changes nothing.
void GroupOptionsEditor::setBackupDrive(const QString &driveLetter)
{
    if (driveLetter.isEmpty() || !options().isActive())
        return;
    if (!options().isEditing())
        options().edit();
    options().field(s("BackUpDrive")).setValue(driveLetter.left(1));
}

// A password set since open() wins over the stored one, even when it is empty, so the window reads
// back what it set before anything is saved.
QString GroupOptionsEditor::smsPassword() const
{
    if (m_passwordChanged)
        return m_password;
    Platform::Dataset &row = m_dm1f.TGroupOptions;
    if (!row.isActive() || row.isEmpty())
        return QString();
    return Core::SmsAccount::openPassword(row.field(s("SmsUserPW")).asString());
}

// Kept in memory only. The flag, not the text, tells close() to write it, so an empty password is
// written too.
void GroupOptionsEditor::setSmsPassword(const QString &password)
{
    m_password = password;
    m_passwordChanged = true;
}

// 1 chooses Color1 and any other number Color2. The row stays in edit for close() to post; with no
// current document type nothing happens.
void GroupOptionsEditor::setColor(int which, const QString &storedText)
{
    Platform::Dataset &types = counters();
    if (types.isEmpty())
        return;
    if (!types.isEditing())
        types.edit();
    types.field(which == 1 ? s("Color1") : s("Color2")).setValue(storedText);
}

// Unlike setColor() this ends the edit here, outside the transaction of close(). A post saves the
// whole row, so other pending changes to the same document type go in with it.
void GroupOptionsEditor::resetColors()
{
    Platform::Dataset &types = counters();
    if (types.isEmpty())
        return;
    if (!types.isEditing())
        types.edit();
    types.field(s("Color1")).clear();
    types.field(s("Color2")).clear();
    if (types.isModified())
        types.post();
    else
        types.cancel();
}

// Leaves the row in edit, so the number is saved by close() only if the table is one that
// editedTables() lists. An empty table gets no new row.
void GroupOptionsEditor::setPickedNumber(Platform::Dataset &table, const QString &fieldName,
                                         double number)
{
    if (table.isEmpty())
        return;
    if (!table.isEditing())
        table.edit();
    table.field(fieldName).setValue(number);
}

// Each group is decided on its own. Type 59 gets vat, lineOptions and defaultSalePrice; type 41
// gets only lineOptions of the groups that depend on the type. A dupl of 2 shows paperAndBalance,
// 3 hides it.
GroupOptionsEditor::TypeBoxes GroupOptionsEditor::typeBoxes(int type, bool postsEntry, int dupl)
{
    TypeBoxes boxes;
    boxes.vat = between(type, 1, 6) || oneOf(type, {11, 13, 59, 130});
    boxes.lineOptions = between(type, 1, 6) || oneOf(type, {11, 13, 41, 42, 130})
        || between(type, 20, 23) || between(type, 30, 33) || between(type, 59, 63);
    boxes.entry = postsEntry;
    boxes.paperAndBalance = dupl < 3;
    boxes.discountAmount = oneOf(type, {57, 58});
    boxes.defaultSalePrice = oneOf(type, {1, 2, 11, 20, 30, 32, 33, 59, 60, 62, 63});
    return boxes;
}

// A5 is tested first, so for types 20 and 21 dispatchWithoutPrices matters on A4 alone: type 20
// gives IrsaliahA4NoPrc.jpg with it and IrsaliahA4QntPrc.jpg without. Type 5 matches no branch and
// gives an empty string. Whether the picture exists is not checked.
QString GroupOptionsEditor::samplePicture(int type, bool a5Paper, bool dispatchWithoutPrices)
{
    const char *name = nullptr;
    if (between(type, 1, 4) || type == 11 || type == 13)
        name = a5Paper ? "BillA5Bonus.jpg" : "BillA4NoDisc.jpg";
    else if (type == 20 || type == 21)
        name = a5Paper ? "BillA5Bonus.jpg"
                       : (dispatchWithoutPrices ? "IrsaliahA4NoPrc.jpg" : "IrsaliahA4QntPrc.jpg");
    else if (type == 30)
        name = a5Paper ? "PriceOfferA5.jpg" : "PriceOfferA4.jpg";
    if (!name)
        return QString();
    return QDir(Platform::Paths::shareFolder()).filePath(s("Images/") + s(name));
}

} // namespace Admin
