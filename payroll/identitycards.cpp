/*
 * Supplies the rows for employee identity cards and the report that prints them. Two datasets run
 * the same query: open fills frworker with all employees, while report fills cardRows for one
 * employee or all, so printing does not disturb the open rows. A calculated field gives both the
 * path of the photo.
 */
#include "identitycards.h"

#include "personnel/tdm_workers.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One statement serves both cases, :all = 1 switching the number filter off. The LEFT JOIN keeps
// employees without a known job.
const char *const CardSql =
    "SELECT WORKER.W_NUM, WORKER.W_NAME, WJOB.desc11 AS w_job_name, WORKER.W_ADDRS, "
    "WORKER.W_IDNO, WORKER.w_pic FROM WORKER LEFT JOIN WJOB ON WJOB.code = WORKER.W_JOB "
    "WHERE (:all = 1 OR WORKER.W_NUM = :n) ORDER BY WORKER.W_NUM";

} // namespace

IdentityCards::IdentityCards(TDM_WORKERS &workers, const QString &companyCode)
    : frworker(&workers.connection())
    , cardRows(&workers.connection())
    , m_workers(workers)
    , m_companyCode(companyCode)
{
    frworker.setObjectName(s("frworker"));
    cardRows.setObjectName(s("frworker"));
    prepare(frworker);
    prepare(cardRows);
}

void IdentityCards::prepare(Platform::Dataset &rows)
{
    rows.setSql(s(CardSql));
    rows.addCalculatedField(s("PhotoFile"), Platform::FieldType::Text);
    // The handler keeps `this`, so the object must stay at its address while the datasets are in
    // use.
    rows.onCalcFields = [this](Platform::Dataset &d) {
        d.field(s("PhotoFile")).setValue(photoFile(d.field(s("w_pic")).asString()));
    };
}

void IdentityCards::open()
{
    frworker.close();
    frworker.setParam(s("all"), 1);
    frworker.setParam(s("n"), 0);
    frworker.open();
}

QString IdentityCards::photoFolder() const
{
    return QDir(Platform::Paths::dataRoot()).filePath(m_companyCode + s("/AccImages"));
}

QString IdentityCards::photoFile(const QString &storedName) const
{
    const QString name = storedName.trimmed();
    if (name.isEmpty())
        return QString();
    // Folders in the stored name are dropped: "old/12.jpg" is looked for as 12.jpg in the photo
    // folder.
    const QString path = QDir(photoFolder()).filePath(QFileInfo(name).fileName());
    return QFileInfo::exists(path) ? path : QString();
}

Platform::Report IdentityCards::report(std::optional<qint64> employee)
{
    cardRows.close();
    cardRows.setParam(s("all"), employee ? 0 : 1);
    cardRows.setParam(s("n"), employee.value_or(0));
    cardRows.open();
    Platform::Report report = Platform::Report::fromTemplate(s("frWKarneeh"));
    // The report is handed a pointer to cardRows, so it depends on this object, and another call
    // refills the same rows.
    report.setDataset(s("frworker"), &cardRows);
    return report;
}

} // namespace Payroll
