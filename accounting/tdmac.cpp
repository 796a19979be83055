#include "tdmac.h"

#include "core/tdm1f.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/dataset.h"

TDmAc *DmAc = nullptr;

TDmAc::TDmAc(TDm1F &dm1f, QObject *parent)
    : Platform::DataModule(parent)
    , m_dm1f(dm1f)
{
}

TDmAc::~TDmAc()
{
    if (DmAc == this)
        DmAc = nullptr;
}

void TDmAc::WwDbgridSort(Platform::Dataset &dataset, const QString &fieldName)
{
    SortDesc = 1 - SortDesc;
    SortField = fieldName;
    Platform::Field *field = dataset.isActive() ? dataset.findField(fieldName) : nullptr;
    if (!field || field->kind() != Platform::FieldKind::Data)
        return;
    const QString direction = SortDesc == 1 ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    dataset.setIndexFieldNames(field->name() + direction);
    SortOrderSql = QStringLiteral(" Order by ") + Platform::quoteName(field->name()) + direction;
}

std::optional<Qt::SortOrder> TDmAc::WwDbgridTitImg(const QString &fieldName) const
{
    if (SortField.isEmpty() || fieldName.compare(SortField, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return SortDesc == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void TDmAc::RemoveAcFinalTemp(const QString &tableName)
{
    Platform::Connection &company = m_dm1f.ADOAccnt;
    if (!company.tables().contains(tableName, Qt::CaseSensitive))
        return;
    Platform::TransactionGuard transaction(company);
    company.execute(QStringLiteral("Drop Table ") + Platform::quoteName(tableName));
    transaction.commit();
    company.schemaChanged();
}
