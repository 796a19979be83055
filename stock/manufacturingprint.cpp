#include "manufacturingprint.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

} // namespace

Platform::Report formulaReport()
{
    TDataModule1 &dm = module();
    Platform::Report report = Platform::Report::fromTemplate(s("MakerDetPrint"));
    report.setDataset(s("MakerMast"), &dm.MakerMast);
    report.setDataset(s("MakerDetail"), &dm.MakerDetail);
    return report;
}

Platform::Report operationReport(Platform::Dataset &lines)
{
    TDataModule1 &dm = module();
    Platform::Report report = Platform::Report::fromTemplate(s("MakerMastPrint"));
    report.setDataset(s("fbills"), &dm.fbills);
    lines.close();
    lines.setConnection(&dm.connection());
    lines.setSql(s("SELECT Or_InvNum, Or_desc, Or_unit, Or_qnt FROM Fborder "
                   "WHERE Or_BlSerNo = :s ORDER BY Or_SerNo"));
    lines.setParam(s("s"), dm.fbills.field(s("Bl_SerNo")).asLongLong());
    lines.open();
    report.setDataset(s("Fborder"), &lines);
    return report;
}

} // namespace Stock
