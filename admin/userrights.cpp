/*
 * Joins two databases for the rights lists: type numbers and names come from the company's
 * Counters, the rights rows from UserFinDetail in the users database. Both lists are filtered
 * views of that one table, tied to the current row of TUsers. Calls to open() and close() belong
 * in pairs, because open() puts a filter on the shared Tcounters dataset that close() lifts.
 */
#include "userrights.h"

#include "core/databasefiles.h"
#include "core/tdm1f.h"

#include "platform/connection.h"
#include "platform/errors.h"

#include <utility>
#include <vector>

namespace Admin {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

UserRights::UserRights(TDm1F &dm1f)
    : documentRights(&dm1f.ADOGroupsUsers)
    , reportRights(&dm1f.ADOGroupsUsers)
    , m_dm1f(dm1f)
{
    // Code holds the Dupl of the type, so a row with Code 2 lands in documentRights, one with Code
    // 5 in reportRights, and one with Code 4 in neither.
    const struct { Platform::Dataset *rights; const char *filter; const char *name; } lists[] = {
        {&documentRights, "Code < 4", "BDesc"},
        {&reportRights, "Code = 5", "RDesc"},
    };
    for (const auto &list : lists) {
        list.rights->setTableName(s("UserFinDetail"));
        list.rights->setFilter(s(list.filter));
        list.rights->setIndexFieldNames(s("BCode"));
        list.rights->setMaster(&dm1f.TUsers, s("Code"), s("UCode"));
        list.rights->addLookupField(s(list.name), s("BCode"), &dm1f.Tcounters, s("Counter_No"),
                                    s("Desc"));
    }
}

UserRights::~UserRights() = default;

void UserRights::open()
{
    Platform::Dataset &users = m_dm1f.TUsers;
    if (!users.isActive())
        users.open();
    connectTypes();
    Platform::Dataset &counters = m_dm1f.Tcounters;
    counters.setFilter(s("Dupl <> 4"));
    if (!counters.isActive()) {
        counters.open();
        // Remembers that the dataset was opened here, so close() leaves it open for whoever had
        // opened it earlier.
        m_openedCounters = true;
    }
    documentRights.open();
    reportRights.open();
}

void UserRights::close()
{
    for (Platform::Dataset *list : {&documentRights, &reportRights}) {
        if (list->isEditing())
            list->post();
        list->close();
    }
    Platform::Dataset &counters = m_dm1f.Tcounters;
    counters.setFilter(QString());
    if (m_openedCounters)
        counters.close();
    m_openedCounters = false;
}

void UserRights::connectTypes()
{
    // The types come from the company file; with no company open (the accounting menu closes
    // it), from the empty company database, read-only, as at start.
    if (!m_dm1f.ADOAccnt.isOpen())
        m_dm1f.ADOAccnt.openReadOnly(
            Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile));
}

// Collects the types in memory first, as the two tables are reached through different connections.
// A type whose Dupl is null is left out too, since SQL does not count a comparison with null as
// true.
int UserRights::createRightsRows(const QString &userCode)
{
    connectTypes();
    // The types come from the company file, the rows go to the users database.
    std::vector<std::pair<int, QVariant>> types;
    {
        Platform::Statement statement(*m_dm1f.Tcounters.connection(),
                                      s("SELECT Counter_No, Dupl FROM Counters WHERE Dupl <> 4 "
                                        "ORDER BY Counter_No"));
        while (statement.next())
            types.emplace_back(statement.value(0).toInt(), statement.value(1));
    }
    int made = 0;
    Platform::Connection &users = m_dm1f.ADOGroupsUsers;
    Platform::TransactionGuard tx(users);
    // An ignored row adds nothing to the count: with types 1, 2 and 7 and a row already there for
    // 2, made ends at 2.
    for (const auto &[type, group] : types)
        made += users.execute(s("INSERT OR IGNORE INTO UserFinDetail (UCode, BCode, Code) "
                                "VALUES (:user, :type, :code)"),
                              {{s("user"), userCode}, {s("type"), type}, {s("code"), group}});
    tx.commit();
    // The inserts went past the datasets, so the open ones are read again.
    for (Platform::Dataset *list : {&documentRights, &reportRights, &m_dm1f.TUserFinDetail}) {
        if (list->isActive()) {
            list->requery();
            list->first();
        }
    }
    return made;
}

void UserRights::togglePreview()
{
    // Without a row there is no Preview field to turn over.
    if (reportRights.isEmpty())
        return;
    Platform::Field &preview = reportRights.field(s("Preview"));
    const bool on = preview.asBool();
    reportRights.edit();
    preview.setValue(!on);
    reportRights.post();
}

} // namespace Admin
