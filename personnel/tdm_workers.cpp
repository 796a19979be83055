/*
 * Sets up the personnel datasets and attaches the rules that run when their rows are started,
 * posted or deleted. The constructor first gives the datasets their connection, tables, queries
 * and derived fields, then binds the handlers. A handler reads the user's right, asks a rule
 * object for a refusal, and stops the write by throwing, so whatever posts through a dataset meets
 * the same checks. TWORKER is the centre: service periods and leave balances follow its current
 * row, and the activation question moves and edits that same shared row. The connection is the one
 * held by the TDm1F object.
 */
#include "tdm_workers.h"

#include "codefilerules.h"
#include "employeerules.h"
#include "personnelrights.h"

#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messageservice.h"

TDM_WORKERS *DM_WORKERS = nullptr;

namespace {

// Literals are decoded as UTF-8, so the Arabic texts keep their letters.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The logged-in user's code as the personnel tables store it (a number).
int userNumber(const TDm1F &dm1f)
{
    // A code that is not a number gives 0.
    return dm1f.CurUserCode.toInt();
}

// A type other than 1 or 2 gives an empty text.
QString ratbTypeName(int type)
{
    switch (type) {
    case 1:
        return s("شهري");
    case 2:
        return s("يومي");
    default:
        return {};
    }
}

// The remaining leave days of the four kinds an employee row carries.
void remainingLeave(Platform::Dataset &d)
{
    // Allowed days minus used days: 21 allowed and 5 used leave 16. The result is not held at
    // zero, so 5 allowed and 7 used give -2.
    auto left = [&d](const char *allowed, const char *used) {
        return d.field(s(allowed)).asInt() - d.field(s(used)).asInt();
    };
    d.field(s("rem_ill")).setValue(left("W_HOLILL", "W_HOLILL2"));
    d.field(s("rem_pad")).setValue(left("W_HOLPAD", "W_HOLPAD2"));
    d.field(s("rem_mad")).setValue(left("w_holmad", "w_holmad2"));
    d.field(s("rem_up")).setValue(left("W_HOLUPD", "W_HOLUPD2"));
}

// The names must match those remainingLeave() writes; a dataset that uses that function needs
// these four fields added.
void addRemainingLeaveFields(Platform::Dataset &d)
{
    for (const char *name : {"rem_ill", "rem_pad", "rem_mad", "rem_up"})
        d.addCalculatedField(s(name), Platform::FieldType::Integer);
}

} // namespace

TDM_WORKERS::TDM_WORKERS(TDm1F &dm1f, QObject *parent)
    : Platform::DataModule(parent)
    , m_dm1f(dm1f)
{
    defineDatasets();
    bindEmployeeRules();
    bindCodeFileRules();
    defineAttendanceDatasets();
    bindAttendanceRules();
    bindLeaveRules();
    bindRecordRules();
}

TDM_WORKERS::~TDM_WORKERS()
{
    // The global is cleared only if it still points here, so destroying a second module does not
    // take the pointer away from the first.
    if (DM_WORKERS == this)
        DM_WORKERS = nullptr;
}

Platform::Connection &TDM_WORKERS::connection() const
{
    // The connection is borrowed, so the TDm1F object must outlive this module.
    return m_dm1f.ADOAccnt;
}

void TDM_WORKERS::defineDatasets()
{
    // Each entry gives the dataset, its registered name, its table and its sort columns, separated
    // by semicolons: attendance is ordered by date, then by employee number. TWORKER and
    // Qworker_names both read WORKER but keep separate positions.
    const struct { Platform::Dataset *dataset; const char *name; const char *table; const char *order; } tables[] = {
        {&TWORKER, "TWORKER", "WORKER", "W_NUM"},
        {&Twstop, "Twstop", "wsotpdt", "ws_rehiredt"},
        {&Qworker_names, "Qworker_names", "WORKER", "W_NUM"},
        {&TWPROJ, "TWPROJ", "WPROJ", "code"},
        {&TWJOB, "TWJOB", "WJOB", "code"},
        {&TWBANK, "TWBANK", "WBANK", "code"},
        {&WDegree, "WDegree", "WDegree", "Num"},
        {&WCertif, "WCertif", "WCertif", "Num"},
        {&WSpecial, "WSpecial", "WSpecial", "Num"},
        {&TWDAWAM, "TWDAWAM", "WDAWAM", "WD_DATE;WD_NUM"},
        {&WeekDays, "WeekDays", "WeekDays", "DayNo"},
        {&WInOutCodes, "WInOutCodes", "WInOutCodes", "Numb"},
        {&TWHOLDAY, "TWHOLDAY", "WHOLDAY", ""},
        {&Twhol_type, "Twhol_type", "whol_type", "wht_num"},
        {&Tworker_holday, "Tworker_holday", "worker_holday", "wt_wnum;wt_num"},
        {&Tpunsh, "Tpunsh", "punsh", ""},
        {&TMAKAFAT, "TMAKAFAT", "MKAFAT", ""},
        {&Ttraining, "Ttraining", "training", ""},
        {&Tpermission, "Tpermission", "permission", ""},
        {&Tassigments, "Tassigments", "assigments", ""},
        {&Texperince, "Texperince", "experince", ""},
        {&Tscience_degree, "Tscience_degree", "science degree", ""},
        {&TWRATB, "TWRATB", "WRATB", "WR_YEAR;WR_MON;WR_NUM"},
        {&Tratbconst, "Tratbconst", "ratbconst", ""},
        {&TWTAX, "TWTAX", "WTAX", "T_SERL"},
        {&TWTAX2, "TWTAX2", "WTAX2", ""},
        {&tax_calc, "tax_calc", "tax_calc", ""},
        {&TWLAWRD, "TWLAWRD", "WLAWRD", "WA_NUM;WA_DATE"},
        {&WQard, "WQard", "WQard", "QNum"},
        {&TWSOLAF, "TWSOLAF", "WSOLAF", ""},
        {&TCurPrices, "TCurPrices", "CurPrice", "Cur_Code;Cur_Date"},
        {&TCurType, "TCurType", "CurTypes", "Cur_Code"},
        {&TFacmast, "TFacmast", "Facmast", "MS_NUM"},
    };
    for (const auto &table : tables) {
        registerDataset(*table.dataset, s(table.name));
        table.dataset->setConnection(&m_dm1f.ADOAccnt);
        table.dataset->setTableName(s(table.table));
        table.dataset->setIndexFieldNames(s(table.order));
    }
    // The arguments are the master, its key column and the matching detail column. With employee 7
    // current in TWORKER, Twstop holds the rows whose ws_num is 7; Qworker_names likewise holds
    // the employees whose W_WRKPL is the current project's code.
    Twstop.setMaster(&TWORKER, s("W_NUM"), s("ws_num"));
    Tworker_holday.setMaster(&TWORKER, s("W_NUM"), s("wt_wnum"));
    Qworker_names.setMaster(&TWPROJ, s("code"), s("W_WRKPL"));

    // In Qbank_names the COALESCE calls matter: in SQL, joining a text to NULL gives NULL, so a
    // bank without a branch would otherwise lose its whole name.
    const struct { Platform::Dataset *dataset; const char *name; const char *sql; } queries[] = {
        {&qall_wnames, "qall_wnames",
         "SELECT * FROM WORKER WHERE W_FLAG = 1 AND W_NAME LIKE :s ORDER BY W_NUM"},
        {&Qbank_names, "Qbank_names",
         "SELECT code, COALESCE(DESC11, '') || ' - ' || COALESCE(Branch, '') AS name "
         "FROM WBANK ORDER BY code"},
        {&QWHolDetails, "QWHolDetails",
         "SELECT * FROM WHOLDAY WHERE WH_NUM = :n AND WH_TYPE = :t ORDER BY WH_BGDT"},
        {&Qsearch, "Qsearch", "SELECT 1"},
        {&Query1, "Query1", "SELECT 1"},
    };
    for (const auto &query : queries) {
        registerDataset(*query.dataset, s(query.name));
        query.dataset->setConnection(&m_dm1f.ADOAccnt);
        query.dataset->setSql(s(query.sql));
    }
    // The parameters get starting values so that the queries have something bound before a caller
    // sets its own. The pattern % matches every name that is not NULL.
    qall_wnames.setParam(s("s"), s("%"));
    QWHolDetails.setParam(s("n"), 0);
    QWHolDetails.setParam(s("t"), 0);

    // The employee's names of the code files and lists, and his remaining leave.
    TWORKER.addLookupField(s("bank"), s("W_BANKNO"), &Qbank_names, s("code"), s("name"));
    TWORKER.addLookupField(s("w_job_name"), s("W_JOB"), &TWJOB, s("code"), s("desc11"));
    // The arguments are the new field, the key in this row, the list, the list's key and the
    // column shown: W_WRKPL 3 shows desc11 of the project whose code is 3.
    TWORKER.addLookupField(s("w_proj_name"), s("W_WRKPL"), &TWPROJ, s("code"), s("desc11"));
    TWORKER.addLookupField(s("w_curancy"), s("w_curcode"), &TCurType, s("Cur_Code"),
                           s("Cur_Desc"));
    TWORKER.addLookupField(s("DegreeName"), s("W_Degree"), &WDegree, s("Num"), s("Name"));
    TWORKER.addLookupField(s("CertifName"), s("W_Certif"), &WCertif, s("Num"), s("Name"));
    TWORKER.addLookupField(s("SpecialName"), s("W_Special"), &WSpecial, s("Num"), s("Name"));
    addRemainingLeaveFields(TWORKER);
    TWORKER.onCalcFields = remainingLeave;

    addRemainingLeaveFields(qall_wnames);
    qall_wnames.addCalculatedField(s("RATB_TYPE"), Platform::FieldType::Text, 10);
    qall_wnames.addCalculatedField(s("CaseDesc"), Platform::FieldType::Text, 10);
    // This one handler fills all six calculated fields of the list, so it has to call
    // remainingLeave() itself.
    qall_wnames.onCalcFields = [](Platform::Dataset &d) {
        remainingLeave(d);
        d.field(s("RATB_TYPE")).setValue(ratbTypeName(d.field(s("W_RATBTP")).asInt()));
        d.field(s("CaseDesc")).setValue(d.field(s("W_FLAG")).asInt() == 2 ? s("موقوف") : QString());
    };
    Qworker_names.addCalculatedField(s("RATB_TYPE"), Platform::FieldType::Text, 10);
    Qworker_names.onCalcFields = [](Platform::Dataset &d) {
        d.field(s("RATB_TYPE")).setValue(ratbTypeName(d.field(s("W_RATBTP")).asInt()));
    };

    Tworker_holday.addLookupField(s("holtype"), s("wt_num"), &Twhol_type, s("wht_num"),
                                  s("wht_desc"));
    Tworker_holday.addCalculatedField(s("baqee"), Platform::FieldType::Integer);
    Tworker_holday.onCalcFields = [](Platform::Dataset &d) {
        // A wt_count of 30 with a wt_rem of 12 gives 18.
        d.field(s("baqee")).setValue(d.field(s("wt_count")).asInt() - d.field(s("wt_rem")).asInt());
    };
    // Empty counts are stored as 0, so the subtraction for baqee has two numbers to work on.
    Tworker_holday.beforePost = [](Platform::Dataset &d) {
        for (const char *name : {"wt_count", "wt_rem"})
            if (d.field(s(name)).isNull())
                d.field(s(name)).setValue(0);
    };
    Twhol_type.addCalculatedField(s("htype"), Platform::FieldType::Text, 15);
    // Type 1 reads as paid and type 2 as unpaid; other values leave the text empty.
    Twhol_type.onCalcFields = [](Platform::Dataset &d) {
        const int type = d.field(s("wht_type")).asInt();
        d.field(s("htype")).setValue(type == 1 ? s("مدفوعة") : type == 2 ? s("غير مدفوعة")
                                                                        : QString());
    };
    TWPROJ.addLookupField(s("AcDesc"), s("acnum"), &TFacmast, s("MS_NUM"), s("MS_DESC"));
}

void TDM_WORKERS::bindEmployeeRules()
{
    // Starts a new employee with the working days and hours of the payroll settings. Without
    // settings the row is left as it is, and a time that is not valid is skipped on its own.
    TWORKER.onNewRecord = [this](Platform::Dataset &d) {
        const Personnel::EmployeeRules rules(connection());
        const auto settings = rules.payrollSettings();
        if (!settings)
            return;
        d.field(s("w_wrkdays_mon")).setValue(settings->daysPerMonth);
        d.field(s("w_wrkdays_year")).setValue(settings->daysPerYear);
        if (settings->dayStart.isValid())
            d.field(s("w_bg_hr")).setValue(settings->dayStart);
        if (settings->dayEnd.isValid())
            d.field(s("w_up_hr")).setValue(settings->dayEnd);
        // The daily work time is kept twice, as a time and as decimal hours: 7:30 becomes 7 + 30 /
        // 60.0 = 7.5. Dividing by 60.0 rather than 60 keeps the half hour. Midnight counts as not
        // set.
        if (settings->workTime.isValid() && settings->workTime != QTime(0, 0)) {
            d.field(s("W_HRDAY")).setValue(settings->workTime);
            d.field(s("W_HRDAY2"))
                .setValue(settings->workTime.hour() + settings->workTime.minute() / 60.0);
        }
    };

    // The right and the refusal are checked before a field is changed, so a refused row still
    // holds what was typed. Throwing here keeps the row from being stored.
    TWORKER.beforePost = [this](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("EmplFile"));
        Personnel::EmployeeRules rules(connection());
        if (const auto refusal = rules.saveRefusal(d))
            throw Platform::RuleError(refusal->message);
        const QDate today = Platform::Clock::today();
        d.field(s("W_NAME")).setValue(d.field(s("W_NAME")).asString().trimmed());
        // Only a missing choice gets a default; a value already entered, 0 included, stays.
        if (d.field(s("W_OvTimeCalc")).isNull())
            d.field(s("W_OvTimeCalc")).setValue(1);
        if (d.field(s("W_KhasmTabt")).isNull())
            d.field(s("W_KhasmTabt")).setValue(0);
        // The age is computed for today and stored, so it is the age on the day of this post.
        d.field(s("w_age")).setValue(
            Personnel::EmployeeRules::ageOn(d.field(s("W_BRDT")).asDate(), today));
        d.field(s("W_USER")).setValue(userNumber(m_dm1f));

        const qint64 number = d.field(s("W_NUM")).asLongLong();
        // The fields already carry the edited values, so the earlier status and hire date are read
        // from the stored row through its key. A row being inserted has none.
        const auto before = d.state() == Platform::DatasetState::Insert
            ? std::nullopt
            : rules.storedService(d.currentKey());
        Personnel::EmployeeRules::Service after;
        after.status = d.field(s("W_FLAG")).asInt();
        after.hireDate = d.field(s("W_BGWRK")).asDate();
        // The employee's row is not stored yet at this point, so the new status and hire date are
        // handed over instead of being read back.
        rules.keepServicePeriods(number, before, after, today);
        rules.addMissingLeaveBalances(number);
    };

    TWORKER.afterPost = [this](Platform::Dataset &d) {
        // The detail lists show what the post wrote.
        for (Platform::Dataset *detail : {&Twstop, &Tworker_holday})
            if (detail->isActive())
                detail->requery();
        // The account warning belongs to the employee window; a post made while it is closed, such
        // as an activation, ends here silently.
        if (!EmployeeWindowOpen)
            return;
        const Personnel::EmployeeRules rules(connection());
        const qint64 number = d.field(s("W_NUM")).asLongLong();
        // This is a warning only: the row has been posted and stays.
        if (rules.accountMissing(number))
            Platform::messages().showMessage(rules.accountMissingWarning(number));
    };

    // The order matters: the dependent rows are removed only once the right is held and no refusal
    // was found, and before the employee's own row goes.
    TWORKER.beforeDelete = [this](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("EmplFile"));
        Personnel::EmployeeRules rules(connection());
        const qint64 number = d.field(s("W_NUM")).asLongLong();
        const QString refusal = rules.deleteRefusal(number);
        if (!refusal.isEmpty())
            throw Platform::RuleError(refusal);
        rules.removeDependentRows(number);
    };

    // A service period is part of the employee file.
    Twstop.beforeDelete = [this](Platform::Dataset &) {
        Personnel::PersonnelRights::read(m_dm1f).requireRight(s("EmplFile"));
    };

    // Open detail lists may still hold rows that went with the employee, so they are read again;
    // closed ones stay closed.
    TWORKER.afterDelete = [this](Platform::Dataset &) {
        for (Platform::Dataset *detail : {&Twstop, &Tworker_holday})
            if (detail->isActive())
                detail->requery();
    };
}

void TDM_WORKERS::bindCodeFileRules()
{
    using Kind = Personnel::CodeFileRules::Kind;
    const struct { Platform::Dataset *dataset; Kind kind; } files[] = {
        {&TWPROJ, Kind::Project}, {&TWJOB, Kind::Job}, {&TWBANK, Kind::Bank}};
    for (const auto &file : files) {
        // The kind is copied for the handlers to capture by value, because they run long after
        // this loop and its local table are gone.
        const Kind kind = file.kind;
        file.dataset->beforePost = [this, kind](Platform::Dataset &d) {
            // The right is read at each post, not once at binding, so the handler goes by the
            // rights at that moment.
            Personnel::PersonnelRights::read(m_dm1f).requireRight(s("SupportFiles"));
            const Personnel::CodeFileRules rules(kind, connection());
            if (const auto refusal = rules.saveRefusal(d))
                throw Platform::RuleError(*refusal);
            d.field(s("USER_NO")).setValue(userNumber(m_dm1f));
        };
        file.dataset->beforeDelete = [this, kind](Platform::Dataset &d) {
            Personnel::PersonnelRights::read(m_dm1f).requireRight(s("SupportFiles"));
            const Personnel::CodeFileRules rules(kind, connection());
            const QString refusal = rules.deleteRefusal(d.field(s("code")).asLongLong());
            if (!refusal.isEmpty())
                throw Platform::RuleError(refusal);
        };
    }
}

void TDM_WORKERS::DataModuleCreate()
{
    PickedWorkerNo = 0;
    WorkerPicked = false;
    LastAttendanceDate = QDate();
    // The position in the list is the salary type of W_RATBTP: 1 monthly, 2 daily, 3 hourly or
    // piece. Position 0 holds the filler for no type.
    RatbTypeNames = {s("*******"), s("شهري"), s("يومي"), s("ساعة/قطعة")};
}

// Returns true when the employee is at work, or is stopped and the user agrees to activate him.
// TWORKER is opened if needed and is left standing on the employee found, which also moves its
// detail lists. An unknown number returns false without a message.
bool TDM_WORKERS::isactive_worker(const QString &number)
{
    if (!TWORKER.isActive())
        TWORKER.open();
    if (!TWORKER.locate(s("W_NUM"), Personnel::EmployeeRules::numberFromText(number)))
        return false;
    if (TWORKER.field(s("W_FLAG")).asInt() == 1)
        return true;
    Platform::MessageService::Message question;
    question.text = s("هذا الموظف موقف عن العمل هل تريد تفعيله ؟");
    question.title = s("تأكيد التفعيل");
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.icon = Platform::MessageService::Icon::Stop;
    question.defaultAnswer = Platform::MessageService::Answer::No;
    question.isQuestion = true;
    // Anything but a clear Yes leaves the employee stopped, and No is the answer offered by
    // default.
    if (Platform::messages().ask(question) != Platform::MessageService::Answer::Yes)
        return false;
    try {
        // Posting through TWORKER runs its beforePost handler, so activation needs the right
        // "EmplFile" and passes the same save checks as the employee file. The hire date becomes
        // today, and that handler passes the old and new dates to keepServicePeriods().
        TWORKER.edit();
        TWORKER.field(s("W_FLAG")).setValue(1);
        TWORKER.field(s("W_BGWRK")).setValue(Platform::Clock::today());
        TWORKER.post();
    } catch (const Platform::AppError &error) {
        // A refused post can leave the row in edit; cancelling drops the new status and date, so
        // the shared dataset is not left half changed.
        if (TWORKER.isEditing())
            TWORKER.cancel();
        // An Abort ends the operation quietly. For other errors the detail is shown when there is
        // no message meant for the user.
        if (!dynamic_cast<const Platform::Abort *>(&error))
            Platform::messages().showMessage(error.userMessage().isEmpty() ? error.detail()
                                                                           : error.userMessage());
        return false;
    }
    return true;
}

// Tells whether a date is acceptable for an employee, meaning not before his hire date. It reads
// with its own statement, so TWORKER keeps its position. An unknown number returns false without a
// message.
bool TDM_WORKERS::check_taeen(const QString &number, const QDate &date)
{
    Platform::Statement row(connection(), s("SELECT W_BGWRK FROM WORKER WHERE W_NUM = :n"));
    row.bind({{s("n"), Personnel::EmployeeRules::numberFromText(number)}});
    if (!row.next())
        return false;
    // The first ten characters are the date part: "2024-03-01 00:00:00" is read as 2024-03-01.
    const QDate hired = QDate::fromString(row.value(0).toString().left(10), Qt::ISODate);
    // The hire date itself is accepted, and an employee with no readable hire date is not held
    // back.
    if (!hired.isValid() || hired <= date)
        return true;
    Platform::messages().showMessage(s("التاريخ المسجل أقل من تاريخ  تعيين الموظف ")
                                     + QLatin1Char('\n') + s(" تاريخ التعيين  = ")
                                     + hired.toString(QStringLiteral("dd/MM/yyyy"))
                                     + s("رقم الموظف ") + number);
    return false;
}

void TDM_WORKERS::WwDbgridSort(Platform::Dataset &dataset, const QString &fieldName)
{
    // Each call turns the direction round, whichever column is named: after an ascending sort the
    // next one is descending.
    SortDescending = !SortDescending;
    SortField = fieldName;
    SortOrderBy = s(" order by ") + fieldName;
    Platform::Field *field = dataset.findField(fieldName);
    // Calculated and lookup fields are no columns of the table, so the dataset's order stays as it
    // was; the sort members above have changed by then.
    if (!field || field->kind() != Platform::FieldKind::Data)
        return;
    dataset.setIndexFieldNames(fieldName + (SortDescending ? s(" DESC") : s(" ASC")));
}

void TDM_WORKERS::closeAll()
{
    for (Platform::Dataset *dataset : datasets()) {
        // An unfinished edit is cancelled before closing, so it is given up rather than posted.
        if (dataset->isActive() && dataset->isEditing())
            dataset->cancel();
        dataset->close();
    }
}
