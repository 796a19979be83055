#pragma once

#include "accounting/tdmac.h"

#include "platform/clock.h"
#include "core/rateprompt.h"
#include "tests/core/businessfixture.h"

#include <memory>
#include <optional>

// Company 1 opened with the main and the accounting data modules, a chart of a few accounts
// (one in dollars, currency 2, at 1.5 today) and a rate prompt that answers what the test
// queues.
class JournalTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        dmAc = std::make_unique<TDmAc>(*dm1f);
        DmAc = dmAc.get();
        previousPrompt = Core::setRatePrompt(&rates);
        addCurrency(2, "دولار");
        db().execute(s("UPDATE CurTypes SET Cur_Short = 'USD' WHERE Cur_Code = 2"));
        addRate(2, Platform::Clock::today(), 1.5);
        addAccount(1101, "الصندوق");
        addAccount(1201, "البنك بالدولار", 2);
        addAccount(2101, "زبون");
        addAccount(3101, "مورد بالدولار", 2);
        addAccount(4101, "المبيعات");
        dm->facmast.open();
        dm->TCurType.open();
    }

    void TearDown() override
    {
        Core::setRatePrompt(previousPrompt);
        dmAc.reset();
        BusinessTest::TearDown();
    }

    double balance(double account) { return accountColumn(account, "MS_LBAL"); }
    double foreignBalance(double account) { return accountColumn(account, "MS_LBAL2"); }

    std::unique_ptr<TDmAc> dmAc;
    ScriptedRates rates;
    Core::RatePrompt *previousPrompt = nullptr;
};
