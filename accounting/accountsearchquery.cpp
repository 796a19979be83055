/*
 * Fills a dataset with the account search and decides whether a user may see the balances. The
 * search uses one statement for every filter: the choices arrive as bound values, and just the
 * order clause is picked in code. The rights check is independent of it and reads the users
 * through a connection of its own.
 */
#include "accountsearchquery.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/likepattern.h"

namespace Accounting {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

void AccountSearchQuery::prepare(Platform::Dataset &query, const Filter &filter)
{
    // The group mark reads the parent index once per listed account.
    const QString base = text(
        "SELECT MS_NUM, MS_DESC, MS_CUR, MS_LBAL, MS_LBAL2, "
        "CASE WHEN IsGroup = 1 THEN '+++++' ELSE MS_Mobile END AS MS_Mobile, "
        "CurDesc, IsGroup, "
        "CASE WHEN IsGroup = 1 THEN '+++ ' || trim(MS_DESC) || ' +++' ELSE MS_DESC END "
        "AS ShownDesc "
        "FROM (SELECT Facmast.*, "
        "EXISTS (SELECT 1 FROM Facmast AS Child WHERE Child.MS_FLW = Facmast.MS_NUM) AS IsGroup, "
        "(SELECT Cur_Short FROM CurTypes WHERE CurTypes.Cur_Code = Facmast.MS_CUR) AS CurDesc "
        "FROM Facmast "
        "WHERE ((ms_desc LIKE '%' || :P || '%' ESCAPE '\\') or (:p9 = 9)) "
        "and ((ms_flw = :f1) or (:f9 = 9)) and ((ms_Classif = :c1) or (:c9 = 9))) ");
    const QString order = filter.mode == Mode::Number ? text("Order By Ms_num")
                                                      : text("Order By Ms_desc");
    query.setSql(base + order);
    query.setParam(text("P"), Platform::LikePattern::escaped(filter.text.trimmed()));
    // The name condition is always on: an empty text keeps every account that has a name.
    query.setParam(text("p9"), 0);
    // A switch of 9 makes its OR branch true and so drops the condition: with f9 = 9 the parent in
    // f1 is ignored, with f9 = 0 it must match. Both are bound either way because the statement
    // names them.
    query.setParam(text("f1"), filter.groupParent);
    query.setParam(text("f9"), filter.groupSwitch);
    query.setParam(text("c1"), filter.classification);
    query.setParam(text("c9"), filter.classificationSwitch);
}

bool AccountSearchQuery::balancesHidden(Platform::Connection &users, const QString &userCode)
{
    // Without an open users database nothing is hidden.
    if (!users.isOpen())
        return false;
    // The administrator test comes first, since an administrator sees the columns even when a
    // rights row denies the preview.
    const QVariant admin = users.scalar(text("SELECT Admin FROM Users WHERE Code = :u"),
                                        {{text("u"), userCode}});
    if (admin.isValid() && admin.toBool())
        return false;
    const QVariant preview =
        users.scalar(text("SELECT Preview FROM UserFinDetail WHERE UCode = :u AND BCode = 142"),
                     {{text("u"), userCode}});
    return preview.isValid() && !preview.toBool();
}

} // namespace Accounting
