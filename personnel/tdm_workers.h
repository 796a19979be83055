#pragma once

#include "platform/datamodule.h"

#include <QString>

#include <array>

class TDm1F;

// The personnel and payroll data module. Its datasets live on the payroll connection, which
// always follows the company connection. Created at start after the users-and-options module.
class TDM_WORKERS : public Platform::DataModule
{
    Q_OBJECT

public:
    explicit TDM_WORKERS(TDm1F &dm1f, QObject *parent = nullptr);
    ~TDM_WORKERS() override;

    // Fills the salary-type names.
    void DataModuleCreate();

    // Salary types 1 monthly, 2 daily, 3 hourly or piece (index 1..3).
    std::array<QString, 4> SalaryTypeNames;

    // Hand-over values of the personnel windows.
    qint64 PickedWorkerNo = 0;
    bool WorkerPicked = false;
    qint64 OpenWorkerNo = 0;

private:
    TDm1F &m_dm1f;
};

// The single instance, created at start.
extern TDM_WORKERS *DM_WORKERS;
