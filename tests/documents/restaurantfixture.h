#pragma once

#include "documents/restaurant.h"
#include "tests/core/postingfixture.h"

#include "core/documentedits.h"

#include <utility>
#include <vector>

// A restaurant company: halls numbered 1, 3 and 7 (the map goes by number, not by tab), tables
// 1 to 5 in each, waiter 1, kitchens 1 and 2, and items 7 (kitchen 1), 8 (kitchen 2) and 9 (no
// kitchen) beside the posting fixture's items. Orders and bills are typed and saved as the
// restaurant window does it.
class RestaurantTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        dm->WorkType = 3;
        dm->IsAdmin = true;
        db().execute(s("INSERT INTO Hales (Num, Name) VALUES (1, 'الصالة الأولى'), "
                       "(3, 'الحديقة'), (7, 'السطح')"));
        for (int hall : {1, 3, 7})
            for (int table = 1; table <= 5; ++table)
                db().execute(s("INSERT INTO HalesTables (HNum, TNum, Flag) VALUES (:h, :t, 0)"),
                             {{s("h"), hall}, {s("t"), table}});
        db().execute(s("INSERT INTO Nadel (Num, Name) VALUES (1, 'سمير')"));
        db().execute(s("INSERT INTO Kitchens (Num, Name, PrinterName) VALUES "
                       "(1, 'المشاوي', 'Kitchen1'), (2, 'الحلويات', 'Kitchen2')"));
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, M_Ktchn) "
                       "VALUES (7, 'مشاوي مشكلة', 0, 50, 50, 1), (8, 'كنافة', 0, 50, 50, 2), "
                       "(9, 'عصير', 0, 50, 50, NULL)"));
    }

    struct OrderLine
    {
        double item;
        double quantity;
        double price;
    };

    // A new document of `type` (20 order, 1 bill) for hall `hall`, table `table`, as New starts
    // it; not saved.
    void startRestaurant(int type, int hall, int table, double account = Customer)
    {
        startDocument(type, account);
        dm->BrowseMode = false;
        Documents::StartRestaurantDocument();
        setColumn("Bl_acno", account);
        setColumn("Bl_HaleNo", hall);
        setColumn("Bl_TableeNo", table);
        setColumn("Bl_AcNext", 1);
        dm->fbills.post();
    }

    void typeLine(const OrderLine &line)
    {
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(line.item);
        lines.field(s("Or_qnt")).setValue(line.quantity);
        lines.field(s("Or_prc")).setValue(line.price);
        lines.field(s("Or_prc2")).setValue(line.price);
        lines.field(s("Or_total")).setValue(line.quantity * line.price);
        lines.field(s("Or_total2")).setValue(line.quantity * line.price);
        lines.post();
    }

    void saveRestaurant()
    {
        Core::TAcntKaed kaed;
        Documents::SaveRestaurantDocument(kaed, m_picks);
    }

    // A saved order of table `table` in hall `hall`; returns its serial.
    qint64 saveOrder(int hall, int table, const std::vector<OrderLine> &lines)
    {
        startRestaurant(20, hall, table);
        for (const OrderLine &line : lines)
            typeLine(line);
        saveRestaurant();
        return current();
    }

    // A bill of the table with its orders pulled, not saved.
    void startBill(int hall, int table)
    {
        startRestaurant(1, hall, table);
        Documents::PullTableOrders(m_picks);
    }

    int tableState(int hall, int table)
    {
        return value("SELECT Flag FROM HalesTables WHERE HNum = :h AND TNum = :t",
                     {{s("h"), hall}, {s("t"), table}}).toInt();
    }

    QVariant stored(qint64 serial, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}});
    }

    Documents::SourcePicks m_picks;
};
