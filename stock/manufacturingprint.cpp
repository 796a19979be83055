#include "manufacturingprint.h"

#include "core/tdatamodule1.h"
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

} // namespace Stock
