// The leave datasets of the personnel data module and their events: a leave's defaults, day
// count and the rules of its post (the user's leave right, the first leave type for an empty
// one, the refusals of its period: Personnel::LeaveRules::saveRefusal), and the rules of the
// leave types (a number given once, a type in use is kept, its balance rows go with it).

#include "tdm_workers.h"

#include "leaverules.h"
#include "personnelrights.h"

#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Recomputes WH_DAYS from the two dates of the row. It runs when either date changes and again in
// the post, so the stored count follows the dates and a count typed by hand does not survive the
// save.
void countDays(Platform::Dataset &d)
{
    d.field(s("WH_DAYS")).setValue(Personnel::LeaveRules::dayCount(d.field(s("WH_BGDT")).asDate(),
                                                                   d.field(s("WH_UPDT")).asDate()));
}

} // namespace

void TDM_WORKERS::bindLeaveRules()
{
    TWHOLDAY.addLookupField(s("worker_name"), s("WH_NUM"), &TWORKER, s("W_NUM"), s("W_NAME"));
    TWHOLDAY.addLookupField(s("HolName"), s("WH_TYPE"), &Twhol_type, s("wht_num"), s("wht_desc"));

    // A new leave covers today only: both dates are today and the count is 1. The count is set
    // last, so it stands whatever a date handler wrote while the dates were being filled.
    TWHOLDAY.afterInsert = [](Platform::Dataset &d) {
        d.field(s("WH_BGDT")).setValue(Platform::Clock::today());
        d.field(s("WH_UPDT")).setValue(Platform::Clock::today());
        d.field(s("WH_DAYS")).setValue(1);
    };
    // The change handlers hang on the fields, so they are attached on each open, when the fields
    // exist.
    TWHOLDAY.afterOpen = [](Platform::Dataset &d) {
        for (const char *date : {"WH_BGDT", "WH_UPDT"})
            d.field(s(date)).onChange = [](Platform::Field &field) {
                countDays(field.dataset());
            };
    };
    TWHOLDAY.beforePost = [this](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("Holidays"));
        const Personnel::LeaveRules rules(connection());
        if (d.field(s("WH_NUM")).isNull())
            throw Platform::RuleError(s("يجب تسجيل رقم الموظف"));
        // A type of 0 counts as empty, like null. The type is settled before the period is
        // checked, and with no leave type on file the post is refused.
        if (d.field(s("WH_TYPE")).isNull() || d.field(s("WH_TYPE")).asInt() == 0) {
            const auto first = rules.firstLeaveType();
            if (!first)
                throw Platform::RuleError(s("يجب تسجيل أنواع الإجازات أولاً"));
            d.field(s("WH_TYPE")).setValue(*first);
        }
        // A new row has no key yet and passes 0; an edited row passes its own key, which lets the
        // period check tell the stored copy of this leave from the employee's other leaves.
        const qint64 own = d.state() == Platform::DatasetState::Insert ? 0 : d.currentKey();
        if (const auto refusal = rules.saveRefusal(d.field(s("WH_NUM")).asLongLong(),
                                                   d.field(s("WH_BGDT")).asDate(),
                                                   d.field(s("WH_UPDT")).asDate(), own))
            throw Platform::RuleError(*refusal);
        countDays(d);
        d.field(s("USER_NO")).setValue(m_dm1f.CurUserCode.toInt());
    };
    TWHOLDAY.beforeDelete = [this](Platform::Dataset &) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("Holidays"));
    };

    Twhol_type.beforePost = [this](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("SupportFiles"));
        const Personnel::LeaveRules rules(connection());
        if (d.field(s("wht_num")).isNull() || d.field(s("wht_num")).asLongLong() <= 0)
            throw Platform::RuleError(s("الرجاء إدخال قيمة صحيحة"));
        const qint64 number = d.field(s("wht_num")).asLongLong();
        const bool adding = d.state() == Platform::DatasetState::Insert;
        const qint64 stored = adding ? 0 : d.currentKey();
        // Renumbering type 3 to 5 gives number 5 and stored 3: 5 must be free and 3 unused, since
        // leaves refer to a type by its number. Changing only the description leaves 3 equal to 3
        // and skips both checks; otherwise the row would find itself as a duplicate.
        if (adding || number != stored) {
            if (connection()
                    .scalar(s("SELECT 1 FROM whol_type WHERE wht_num = :n"), {{s("n"), number}})
                    .isValid())
                throw Platform::RuleError(Personnel::LeaveRules::duplicateMessage());
            if (!adding && rules.typeInUse(int(stored)))
                throw Platform::RuleError(Personnel::LeaveRules::typeInUseMessage());
        }
        if (d.field(s("wht_type")).isNull())
            d.field(s("wht_type")).setValue(1);
    };
    Twhol_type.beforeDelete = [this](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("SupportFiles"));
        const int type = d.field(s("wht_num")).asInt();
        if (Personnel::LeaveRules(connection()).typeInUse(type))
            throw Platform::RuleError(Personnel::LeaveRules::typeInUseMessage());
        // Comes after the in-use check, so a refused delete leaves the balance rows untouched.
        connection().execute(s("DELETE FROM worker_holday WHERE wt_num = :t"), {{s("t"), type}});
    };
    // The balances were deleted by direct SQL, which an open Tworker_holday does not notice. It is
    // reread unless a row is being edited, so unsaved input is not disturbed.
    Twhol_type.afterDelete = [this](Platform::Dataset &) {
        if (Tworker_holday.isActive() && !Tworker_holday.isEditing())
            Tworker_holday.requery();
    };
}
