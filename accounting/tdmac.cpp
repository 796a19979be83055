#include "tdmac.h"

#include "core/tdm1f.h"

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
