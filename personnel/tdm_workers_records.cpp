// The administrative record datasets of the personnel data module and their events: the
// record date of a new record, the checks of every post and delete (Personnel::RecordRules),
// the user who saved, the duration of permissions and assignments, the assignment warning, the
// experience row a training course leaves, the qualification copied into the employee file,
// and the amount twins of deductions and rewards.

#include "tdm_workers.h"

#include "personnelrights.h"
#include "recordrules.h"

#include "core/currencyrates.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/sqlvalue.h"

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Kind = Personnel::RecordRules::Kind;

} // namespace

// Binds in two passes over the same datasets. An event holds one handler, so the second pass and
// the single bindings use only events the first leaves free; assigning beforePost, beforeDelete or
// afterInsert again further down would replace the shared rules.
void TDM_WORKERS::bindRecordRules()
{
    const struct { Platform::Dataset *dataset; Kind kind; } records[] = {
        {&Tpunsh, Kind::Punishment},     {&TMAKAFAT, Kind::Reward},
        {&Ttraining, Kind::Training},    {&Tpermission, Kind::Permission},
        {&Tassigments, Kind::Assignment}, {&Texperince, Kind::Experience},
        {&Tscience_degree, Kind::Qualification},
    };
    for (const auto &record : records) {
        // The handlers run long after this loop has ended, so they capture the kind by value.
        const Kind kind = record.kind;
        Platform::Dataset &d = *record.dataset;
        d.addLookupField(s("worker_name"), s("num"), &TWORKER, s("W_NUM"), s("W_NAME"));
        const QString dateColumn = Personnel::RecordRules::dateColumn(kind);
        // A kind without a date column gets no insert default.
        if (!dateColumn.isEmpty()) {
            d.afterInsert = [dateColumn](Platform::Dataset &row) {
                row.field(dateColumn).setValue(Platform::Clock::today());
            };
        }
        // The right and the record checks come first and stop the post by throwing; the derived
        // columns are filled only on a row that passed them.
        d.beforePost = [this, kind](Platform::Dataset &row) {
            Personnel::PersonnelRights::read(m_dm1f).requireRight(s("mangfiles"));
            const Personnel::RecordRules rules(connection());
            rules.checkPost(row, kind);
            // The duration is always taken from the two times at the post, replacing whatever
            // total_time held.
            if (kind == Kind::Permission || kind == Kind::Assignment)
                row.field(s("total_time"))
                    .setValue(Personnel::RecordRules::duration(row.field(s("bgntime")).asTime(),
                                                               row.field(s("endtime")).asTime()));
            row.field(s("user_no")).setValue(m_dm1f.CurUserCode.toInt());
            if (kind == Kind::Assignment) {
                const QDate day = row.field(s("adate")).asDate();
                // The half-open range finds an attendance day even if WD_DATE carries a time: for
                // the 5th it takes everything from the 5th at midnight up to, but not including,
                // the 6th.
                const bool worked = connection()
                                        .scalar(s("SELECT 1 FROM WDAWAM WHERE WD_NUM = :n AND "
                                                  "WD_DATE >= :d AND WD_DATE < :next"),
                                                {{s("n"), row.field(s("num")).asLongLong()},
                                                 {s("d"), day},
                                                 {s("next"), day.addDays(1)}})
                                        .isValid();
                // Only a warning: nothing is thrown, so the assignment is still saved after the
                // message.
                if (!worked)
                    Platform::messages().showMessage(
                        s("تنبيه : لايجوز إعطاء مهمة لشخص لم يسجل له يوم العمل , الرجاء تسجيل يوم "
                          "دوام له"));
            }
        };
        d.beforeDelete = [this, kind](Platform::Dataset &row) {
            Personnel::PersonnelRights::read(m_dm1f).requireRight(s("mangfiles"));
            Personnel::RecordRules(connection()).checkDelete(row, kind);
        };
    }

    // A training course leaves an experience row of its date with its subject.
    Ttraining.afterPost = [this](Platform::Dataset &row) {
        const qint64 number = row.field(s("num")).asLongLong();
        const QDate date = row.field(s("tdate")).asDate();
        const Platform::Params params{{s("n"), number},
                                      {s("d"), date},
                                      {s("next"), date.addDays(1)},
                                      {s("subject"), row.field(s("subject")).value()},
                                      {s("u"), row.field(s("user_no")).value()}};
        // Update first, insert only if nothing changed. The subquery picks the lowest SerNo of
        // that employee and day, so at most one row is rewritten and saving the course again adds
        // no second row. When no row matches, the subquery is null, the update changes 0 rows and
        // the insert follows.
        const int changed = connection().execute(
            s("UPDATE experince SET desc11 = :subject, user_no = :u WHERE SerNo = (SELECT SerNo "
              "FROM experince WHERE num = :n AND edate >= :d AND edate < :next "
              "ORDER BY SerNo LIMIT 1)"),
            params);
        if (changed == 0)
            connection().execute(s("INSERT INTO experince (num, edate, desc11, user_no) "
                                   "VALUES (:n, :d, :subject, :u)"),
                                 params);
        // Both statements bypass Texperince, so an open one is reread to show the row, but not in
        // the middle of an edit.
        if (Texperince.isActive() && !Texperince.isEditing())
            Texperince.requery();
    };

    // The last qualification saved is the employee's degree.
    Tscience_degree.afterPost = [this](Platform::Dataset &row) {
        // Written by SQL straight to the table, so the post events of TWORKER do not run for this
        // change. The last qualification means the one posted last, not the one with the latest
        // date_gra.
        connection().execute(
            s("UPDATE WORKER SET w_wscddate = :d, w_scdgree = :g WHERE W_NUM = :n"),
            {{s("d"), row.field(s("date_gra")).value()},
             {s("g"), row.field(s("degree")).value()},
             {s("n"), row.field(s("num")).asLongLong()}});
        if (TWORKER.isActive() && !TWORKER.isEditing()) {
            // The key is taken before the requery and located afterwards, so that windows showing
            // TWORKER stay on the same employee.
            const qint64 key = TWORKER.currentKey();
            TWORKER.requery();
            TWORKER.locate(s("W_SerNo"), key);
        }
    };

    // The amount typed converts into its twin; the currency of the employee is shown.
    const struct {
        Platform::Dataset *dataset;
        Kind kind;
        // The two columns hold one amount in two currencies; convertAmount is told which of them
        // was typed.
        const char *local;
        const char *foreign;
    } amounts[] = {
        {&Tpunsh, Kind::Punishment, "detail", "detail2"},
        {&TMAKAFAT, Kind::Reward, "aMNT", "AMNT2"},
    };
    for (const auto &amount : amounts) {
        const Kind kind = amount.kind;
        Platform::Dataset &d = *amount.dataset;
        // The employee number leads to the currency code in TWORKER, and cur_char is then
        // calculated from that code, so the row itself stores no currency.
        d.addLookupField(s("cur"), s("num"), &TWORKER, s("W_NUM"), s("w_curcode"));
        d.addCalculatedField(s("cur_char"), Platform::FieldType::Text, 50);
        d.onCalcFields = [](Platform::Dataset &row) {
            // Codes 0 and 1 show an empty text; from 2 upwards the currency's name is shown.
            const int currency = row.field(s("cur")).asInt();
            row.field(s("cur_char")).setValue(currency > 1 ? Core::CurrencyName(currency)
                                                           : QString());
        };
        const QString local = s(amount.local);
        const QString foreign = s(amount.foreign);
        d.afterOpen = [this, kind, local, foreign](Platform::Dataset &row) {
            // Each handler keeps its own copy of the column name, since the loop variable is gone
            // by the time a user types. Typing in detail passes "detail", typing in detail2 passes
            // "detail2", and that decides the direction of the conversion.
            for (const QString &name : {local, foreign})
                row.field(name).onChange = [this, kind, name](Platform::Field &field) {
                    Personnel::RecordRules(connection()).convertAmount(field.dataset(), kind, name);
                };
        };
    }
}
