#pragma once

#include "platform/datamodule.h"

class TDm1F;

// The accounting data module: services the accounting windows share (grid sorting, scratch
// tables of the balance reports). Created at start after the main data module.
class TDmAc : public Platform::DataModule
{
    Q_OBJECT

public:
    explicit TDmAc(TDm1F &dm1f, QObject *parent = nullptr);
    ~TDmAc() override;

private:
    TDm1F &m_dm1f;
};

// The single instance, created at start.
extern TDmAc *DmAc;
