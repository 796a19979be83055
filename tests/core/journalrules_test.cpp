/*
 * Drives the datasets of `dm` as typing in a form would: open, append or edit, set fields, post.
 * It then checks what their event rules filled in, rounded, refused or removed. The rules run
 * inside those calls, so the order of the calls is part of each test. Detail records take their
 * parent from the record the master stands on, so masters are opened and positioned first. Lines
 * held until their document is saved show in the dataset while their table is still empty.
 */
#include "businessfixture.h"

#include <QDateTime>

class JournalRulesTest : public BusinessTest
{
};

TEST_F(JournalRulesTest, EntriesAreNumberedAndDatedAsTheBooksKeepThem)
{
    Platform::Dataset &entries = dm->AcDaly;
    entries.open();
    // Both cases run on one table, in this order: the first post takes 1, the setup then adds 7,
    // and the next post takes 8 although 2 to 6 are free.
    const struct { const char *setup; int number; } cases[] = {
        {"", 1},                                                          // the first entry
        {"INSERT INTO AcDaly (Dl_rcrd) VALUES (7)", 8},                   // highest + 1, gaps stay
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        if (*c.setup)
            db().execute(s(c.setup));
        entries.append();
        // The time of day is there to be lost: 16:45 on 2 April must reach the table as the bare
        // date.
        entries.field(s("Dl_Date")).setValue(QDateTime(QDate(2026, 4, 2), QTime(16, 45)));
        entries.post();
        EXPECT_EQ(entries.field(s("Dl_rcrd")).asInt(), c.number);
        EXPECT_EQ(value("SELECT Dl_Date FROM AcDaly WHERE Dl_rcrd = :n", {{s("n"), c.number}}).toString(),
                  s("2026-04-02"));
        EXPECT_EQ(entries.field(s("Dl_User")).asString(), s("1"));
        EXPECT_FALSE(entries.field(s("UpdDate")).isNull());
    }
    // A line takes its entry and its local amount is rounded to the local decimals.
    dm->Actran.open();
    // `entries` still stands on entry 8, posted last, and the new line takes its Tr_DlSerNo and
    // its date from there.
    dm->Actran.append();
    dm->Actran.field(s("Tr_Num")).setValue(2101);
    dm->Actran.field(s("Tr_Amnt1")).setValue(10.125);
    dm->Actran.post();
    EXPECT_EQ(dm->Actran.field(s("Tr_DlSerNo")).asLongLong(), entries.field(s("Dl_SerNo")).asLongLong());
    // 10.125 is exact in binary, so this is a true tie: it goes to the even 10.12, where rounding
    // halves up would give 10.13.
    EXPECT_DOUBLE_EQ(dm->Actran.field(s("Tr_Amnt1")).asFloat(), 10.12);
    EXPECT_EQ(dm->Actran.field(s("Tr_Date")).asDate(), QDate(2026, 4, 2));
    // Deleting an entry deletes its lines.
    entries.deleteRecord();
    EXPECT_EQ(count("AcTran"), 0);
}

TEST_F(JournalRulesTest, ChequesTakeTheirDefaultsAndEmptyOnesDisappear)
{
    // A new cheque takes its Ch_Bank from this row, so it has to be set before the append.
    db().execute(s("UPDATE Accnts SET acno = 1190 WHERE no = 10"));
    addDocument(57, 1, QDate(2026, 3, 1), 2101);
    Platform::Dataset &cheques = dm->Checks;
    cheques.open();
    cheques.append();
    EXPECT_EQ(cheques.field(s("Ch_Bank")).asFloat(), 1190);
    EXPECT_EQ(cheques.field(s("Ch_Type")).asInt(), 0);
    EXPECT_EQ(cheques.field(s("Ch_Flag")).asInt(), 0);
    EXPECT_TRUE(cheques.field(s("Ch_Num")).isNull());
    cheques.field(s("Ch_Num")).setValue(1000);
    cheques.field(s("Ch_Amnt1")).setValue(250);
    cheques.post();
    EXPECT_EQ(cheques.field(s("Ch_Bank2")).asFloat(), 1190);   // the holder starts as booked
    cheques.append();
    EXPECT_EQ(cheques.field(s("Ch_Num")).asInt(), 1001);
    EXPECT_THROW(cheques.post(), Platform::Abort);                // no amount: not kept
    EXPECT_EQ(cheques.recordCount(), 1);
    EXPECT_EQ(count("Checks"), 0);   // held until the voucher is saved

    // With this flag set and the record in edit, a change of Ch_Bank is carried to Ch_Bank2 at
    // once, before any post.
    dm->SndfrmOpen = true;
    cheques.edit();
    cheques.field(s("Ch_Bank")).setValue(1191);
    EXPECT_EQ(cheques.field(s("Ch_Bank2")).asFloat(), 1191);
    cheques.cancel();
}

TEST_F(JournalRulesTest, MultipleEntryLinesConvertBetweenCurrenciesOnce)
{
    addDocument(249, 1, QDate(2026, 3, 1), 0);
    Platform::Dataset &lines = dm->BlAcNext;
    lines.open();
    lines.append();
    lines.field(s("Be_Next")).setValue(2101);
    lines.field(s("Be_Cur")).setValue(2);
    lines.field(s("Be_CurPrice")).setValue(1.5);
    lines.field(s("Be_Amnt1")).setValue(150);
    // Be_Amnt1 divided by the price: 150 / 1.5 = 100. The other pair, further down, multiplies:
    // 100 * 1.5 = 150.
    EXPECT_DOUBLE_EQ(lines.field(s("Be_Amnt11")).asFloat(), 100);
    // A conversion posts the line with both amounts (held until the document is saved) and
    // leaves it in edit for more typing.
    EXPECT_EQ(lines.state(), Platform::DatasetState::Edit);
    EXPECT_TRUE(Platform::Dataset::isProvisionalKey(lines.currentKey()));
    // The key lets `held` look the line up among the dataset's records, so a value found there has
    // been posted and not just typed.
    const qint64 line = lines.currentKey();
    auto held = [&lines, line](const char *column) {
        return lines.lookup(s("Be_SerNo"), {line}, s(column)).toDouble();
    };
    EXPECT_EQ(held("Be_Amnt11"), 100);
    lines.field(s("Be_Amnt22")).setValue(100);
    EXPECT_DOUBLE_EQ(lines.field(s("Be_Amnt2")).asFloat(), 150);
    EXPECT_DOUBLE_EQ(lines.field(s("Be_Amnt1")).asFloat(), 150);   // not converted back
    EXPECT_EQ(held("Be_Amnt2"), 150);
    EXPECT_EQ(lines.state(), Platform::DatasetState::Edit);
    EXPECT_TRUE(dm->BlAcNextEditing);
    lines.post();
    // The conversions have already posted this line, and the final post must not add it a second
    // time.
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(count("FbExAcNext"), 0);

    // A line still without its account converts but is not stored, which would drop it.
    lines.append();
    lines.field(s("Be_Cur")).setValue(2);
    lines.field(s("Be_CurPrice")).setValue(1.5);
    lines.field(s("Be_Amnt1")).setValue(30);
    EXPECT_DOUBLE_EQ(lines.field(s("Be_Amnt11")).asFloat(), 20);
    // Still Insert, unlike the line above: the conversion 30 / 1.5 = 20 filled the field without
    // posting.
    EXPECT_EQ(lines.state(), Platform::DatasetState::Insert);
    EXPECT_THROW(lines.post(), Platform::Abort);                    // no account: not kept
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(count("FbExAcNext"), 0);
}

TEST_F(JournalRulesTest, SmallTablesKeepTheirDefaults)
{
    addAccount(4101, "المبيعات");
    dm->TCurType.open();
    dm->TCurType.append();
    dm->TCurType.field(s("Cur_Code")).setValue(2);
    dm->TCurType.field(s("Cur_Frctn")).setValue(1);
    dm->TCurType.post();
    EXPECT_EQ(value("SELECT Cur_Frctn FROM CurTypes WHERE Cur_Code = 2").toInt(), 2);

    dm->TCurPrices.open();
    // Posting the zero price raises nothing but leaves no price behind; group_concat over the
    // whole table would otherwise show it beside 1.25.
    for (double price : {0.0, 1.25}) {
        dm->TCurPrices.append();
        dm->TCurPrices.field(s("Cur_Code")).setValue(2);
        dm->TCurPrices.field(s("Cur_Price")).setValue(price);
        dm->TCurPrices.post();
    }
    EXPECT_EQ(value("SELECT group_concat(Cur_Price) FROM CurPrice").toString(), s("1.25"));

    dm->Classif.open();
    ASSERT_TRUE(dm->Classif.locate(s("Num"), 2));
    dm->Classif.edit();
    dm->Classif.field(s("GrpNum")).setValue(4101);
    EXPECT_EQ(dm->Classif.field(s("GrpName")).asString(), s("المبيعات"));
    // Zero stands for no account, so the name found for 4101 must be cleared and not left behind.
    dm->Classif.field(s("GrpNum")).setValue(0);
    EXPECT_TRUE(dm->Classif.field(s("GrpName")).asString().isEmpty());
    dm->Classif.cancel();

    // The detail costing 100 belongs to (10, 2). With the master on (10, 1) the total must be 2.5
    // + 4.0 = 6.5, without that 100 and without multiplying by MK_KHAM.
    db().executeScript(s("INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (10, 1), (10, 2);"
                         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_COSTT) VALUES (10, 2, 5, 100);"));
    dm->MakerMast.open();
    dm->MakerDetail.open();
    ASSERT_TRUE(dm->MakerMast.locate(s("MK_SANF;MK_TYPE"), {10, 1}));
    for (double cost : {2.5, 4.0}) {
        dm->MakerDetail.append();
        dm->MakerDetail.field(s("MK_KHAM")).setValue(7);
        dm->MakerDetail.field(s("MK_COSTT")).setValue(cost);
        dm->MakerDetail.post();
    }
    // Posting a detail puts the new total into the master and leaves it in edit, so the master
    // needs a post of its own to keep it.
    EXPECT_EQ(dm->MakerMast.state(), Platform::DatasetState::Edit);
    EXPECT_DOUBLE_EQ(dm->MakerMast.field(s("Mk_CostTot")).asFloat(), 6.5);
    dm->MakerMast.post();

    dm->VatMaster.open();
    dm->VatMaster.append();
    dm->VatMaster.field(s("Vat_year")).setValue(2026);
    dm->VatMaster.field(s("Vat_Month")).setValue(3);
    dm->VatMaster.field(s("Vat_KabdAm")).setValue(90);
    dm->VatMaster.field(s("Vat_PayedAm")).setValue(30);
    dm->VatMaster.post();
    EXPECT_EQ(value("SELECT Vat_BalAm FROM VatMaster").toDouble(), 60);
    dm->VatDetail.open();
    dm->VatDetail.append();
    dm->VatDetail.field(s("Vat_Type")).setValue(1);
    dm->VatDetail.field(s("Vat_BasAm")).setValue(100);
    dm->VatDetail.field(s("Vat_VatAm")).setValue(16);
    dm->VatDetail.post();
    EXPECT_DOUBLE_EQ(dm->VatDetail.field(s("Vat_Total")).asFloat(), 116);
    // The same event is the options row's, which has no VAT columns to add up.
    ASSERT_TRUE(dm->GrpOptions.onCalcFields);
    dm->GrpOptions.open();
    EXPECT_NO_THROW(dm->GrpOptions.onCalcFields(dm->GrpOptions));
    EXPECT_FALSE(dm->GrpOptions.isEmpty());
}
