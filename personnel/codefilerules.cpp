/*
 * Decides, through queries on the company connection, whether a row of a code file may be saved or
 * deleted; no statement here writes. The kind picks the table, and each refusal comes back as a
 * finished message for the user. The tests run in a fixed order, and the first rule broken is the
 * one reported.
 */
#include "codefilerules.h"

#include "platform/connection.h"
#include "platform/dataset.h"

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

CodeFileRules::CodeFileRules(Kind kind, Platform::Connection &connection)
    : m_kind(kind)
    , m_connection(connection)
{
}

QString CodeFileRules::tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Project:
        return s("WPROJ");
    case Kind::Job:
        return s("WJOB");
    case Kind::Bank:
        return s("WBANK");
    }
    return {};
}

// The table name is joined into the SQL because a name cannot be bound; the values are bound.
// Automatic rowids start at 1, so an own key of 0 excludes none of them.
bool CodeFileRules::numberTaken(qint64 code, qint64 ownKey) const
{
    return m_connection
        .scalar(s("SELECT 1 FROM ") + tableOf(m_kind) + s(" WHERE code = :code AND rowid <> :own"),
                {{s("code"), code}, {s("own"), ownKey}})
        .isValid();
}

std::optional<QString> CodeFileRules::saveRefusal(Platform::Dataset &row) const
{
    const QVariant typed = row.field(s("code")).value();
    if (!typed.isValid() || typed.isNull() || typed.toString().trimmed().isEmpty())
        return s("يجب تسجيل الرقم");
    // An inserted row is not stored yet: with 0 each stored row counts as another one, and the
    // changed-number test below is passed over.
    const qint64 own = row.state() == Platform::DatasetState::Insert ? 0 : row.currentKey();
    if (numberTaken(typed.toLongLong(), own))
        return s("تكرار .. الرقم مسجل");
    if (own > 0) {
        const QVariant stored = m_connection.scalar(
            s("SELECT code FROM ") + tableOf(m_kind) + s(" WHERE rowid = :own"), {{s("own"), own}});
        if (stored.isValid() && stored.toLongLong() != typed.toLongLong())
            return s("لا يمكن تغيير رقم مسجل");
    }
    return std::nullopt;
}

QString CodeFileRules::deleteRefusal(qint64 code) const
{
    const Platform::Params row{{s("code"), code}};
    auto used = [this, &row](const char *sql) { return m_connection.scalar(s(sql), row).isValid(); };
    // Work places are tested for employees first, so their message hides the one about attendance
    // days.
    switch (m_kind) {
    case Kind::Project:
        if (used("SELECT 1 FROM WORKER WHERE W_WRKPL = :code"))
            return s("لا يمكن حذف هذا لمشروع لأن هناك موظفين مسجلين  فيه");
        if (used("SELECT 1 FROM WDAWAM WHERE WD_WRKPL = :code"))
            return s("لا يمكن حذف هذا لمشروع لأن هناك دوام مسجل فيه");
        return {};
    case Kind::Job:
        if (used("SELECT 1 FROM WORKER WHERE W_JOB = :code"))
            return s("لا يمكن حذف هذالوظيفة لأن هناك موظفين مسجلين  فيه");
        return {};
    case Kind::Bank:
        if (used("SELECT 1 FROM WORKER WHERE W_BANKNO = :code"))
            return s("لا يمكن حذف هذالبنك لأن هناك موظفين مسجلين  فيه");
        return {};
    }
    return {};
}

} // namespace Personnel
