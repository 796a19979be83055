#include "tdm_workers.h"

#include "core/tdm1f.h"

TDM_WORKERS *DM_WORKERS = nullptr;

TDM_WORKERS::TDM_WORKERS(TDm1F &dm1f, QObject *parent)
    : Platform::DataModule(parent)
    , m_dm1f(dm1f)
{
}

TDM_WORKERS::~TDM_WORKERS()
{
    if (DM_WORKERS == this)
        DM_WORKERS = nullptr;
}

void TDM_WORKERS::DataModuleCreate()
{
    SalaryTypeNames = {QString(), QStringLiteral("شهري"), QStringLiteral("يومي"),
                       QStringLiteral("ساعة/قطعة")};
}
