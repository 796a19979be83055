#pragma once

#include "tests/core/postingfixture.h"

#include "documents/pointofsale.h"

#include <functional>

// A counter company: items 30 (barcode 6281000000017, 116 with VAT, cost 80) and 31 (barcode
// 6281000000024, 11.6 with VAT, no cost), 16 % VAT on the four point-of-sale types. Documents
// are typed through the point-of-sale routines as the window runs them.
class PointOfSaleTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        dm->IsAdmin = true;
        dm->VatFromTot = false;
        db().execute(s("UPDATE Counters SET VatPc = 16 WHERE Counter_No IN (1, 2, 3, 4)"));
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, M_orgn, "
                       "M_slpr1, M_lprpr) VALUES "
                       "(30, 'حليب', 0, 50, 50, '6281000000017', 116, 80), "
                       "(31, 'خبز', 0, 50, 50, '6281000000024', 11.6, 0)"));
    }

    // A new point-of-sale document of `type` as New starts it, on `account`.
    void startSale(int type, double account = Customer)
    {
        startDocument(type, 0);
        dm->BrowseMode = false;
        Documents::StartPointOfSaleDocument();
        setColumn("Bl_acno", account);
        dm->fbills.post();
    }

    double headerValue(const char *column) { return dm->fbills.field(s(column)).asFloat(); }
    double lineValue(const char *column) { return dm->fborder.field(s(column)).asFloat(); }

    void saveSale()
    {
        Core::TAcntKaed kaed;
        Documents::SavePointOfSale(kaed);
    }

    QString refusal(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Platform::RuleError &error) {
            return error.userMessage();
        }
        return QString();
    }
};
