/*
 * Wires the program's tables and queries to one database connection and keeps the options of the
 * current document type. The constructor first names, links and formats the datasets, then
 * attaches the rules that work on them. Display formats are applied in beforeOpen handlers, so a
 * dataset takes the decimals in force each time it opens, and prints get the same figures through
 * named report formats. RefreshCountersOptions copies one row of Counters into plain members that
 * stay as they are until the next call. Query1 and the Counters cursor are shared state that the
 * methods here move.
 */
#include "tdatamodule1.h"

#include "accountsections.h"
#include "tafqeet.h"
#include "tdm1f.h"
#include "balances.h"
#include "priceformat.h"

#include "platform/report/report.h"

TDataModule1 *DataModule1 = nullptr;

namespace {

// The literals in this code include Arabic text, so they are read as UTF-8; a Latin-1 conversion
// would garble them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// An item's prices: its sale price levels and default purchase prices in both currencies, as
// typed into its card, and the last prices its documents leave.
QStringList itemPriceFields()
{
    QStringList fields;
    for (const char *name : {"M_slpr1", "M_slpr2", "M_slpr3", "M_slpr4", "M_slpr5", "M_slpr6",
                             "M_slpr11", "M_slpr22", "M_slpr33", "M_slpr44", "M_slpr55",
                             "M_slpr66", "M_DefPurPrice", "M_DefPurPrice2", "M_SALPRS",
                             "M_Salpr2", "M_lprpr", "M_Lprpr2"})
        fields.append(s(name));
    return fields;
}

} // namespace

// Datasets get their connection, table and master links before any rule is bound to them.
TDataModule1::TDataModule1(TDm1F &dm1f, QObject *parent)
    : Platform::DataModule(parent)
    , m_connection(dm1f.ADOAccnt)
{
    defineDatasets();
    bindMasterRules();
    bindJournalRules();
    bindDocumentRules();
    bindLineRules();
}

TDataModule1::~TDataModule1()
{
    // Another module may have taken over the global pointer, and then it must be left alone.
    if (DataModule1 == this)
        DataModule1 = nullptr;
    // The named formats belong to the report class and not to this object, so without this they
    // would outlive the module that set them.
    Platform::Report::clearNamedFormats();
}

// Works from two lists, one of tables and one of queries, then adds what the lists cannot express:
// master links, lookup names, a column type and the beforeOpen handlers. A new table needs a row
// in the first list before it can be linked further down.
void TDataModule1::defineDatasets()
{
    const struct { Platform::Dataset *dataset; const char *name; const char *table; const char *order; } tables[] = {
        {&fbills, "fbills", "Fbills", "bl_type;bl_date;bl_num"},
        {&fborder, "fborder", "Fborder", "Or_BlSerNo;Or_SerNo"},
        {&FBordSNo, "FBordSNo", "FBordSNo", "Ord_SerNo"},
        {&BlAcNext, "BlAcNext", "FbExAcNext", "Be_BlSerNo"},
        {&Checks, "Checks", "Checks", "Ch_BlSerNo"},
        {&facmast, "facmast", "Facmast", "ms_num"},
        {&AcMCon, "AcMCon", "AcMCon", "AcNum"},
        {&finmast, "finmast", "Finmast", "m_num"},
        {&INVMAST, "INVMAST", "INVMAST", "INV_NUM"},
        {&INVExpDate, "INVExpDate", "INVExpDate", "INV_NUM"},
        {&AcDaly, "AcDaly", "AcDaly", "Dl_SerNo"},
        {&Actran, "Actran", "AcTran", "Tr_DlSerNo"},
        {&Counters, "Counters", "Counters", ""},
        {&Accnts, "Accnts", "Accnts", "no"},
        {&TCurType, "TCurType", "CurTypes", "Cur_Code"},
        {&TCurPrices, "TCurPrices", "CurPrice", ""},
        {&SalePrice, "SalePrice", "SalePrice", ""},
        {&MakerMast, "MakerMast", "MakerMast", "mk_sanf"},
        {&MakerDetail, "MakerDetail", "MakerDetail", ""},
        {&Hales, "Hales", "Hales", "Num"},
        {&HalesTables, "HalesTables", "HalesTables", "HNum;TNum"},
        {&VatMaster, "VatMaster", "VatMaster", ""},
        {&VatDetail, "VatDetail", "VatDetail", "Vat_year;Vat_Month"},
        {&GrpOptions, "GrpOptions", "GroupOptions", ""},
        {&Temp, "Temp", "Temp", ""},
        {&AcLocation, "AcLocation", "AcLocation", "Num"},
        {&AcSLocation, "AcSLocation", "AcSLocation", "Num"},
        {&AcSLocation3, "AcSLocation3", "AcSLocation3", "Num;Num2"},
        {&SmsMessage, "SmsMessage", "SmsMessage", "SmSerNo"},
        {&SmArchv, "SmArchv", "SmArchv", "SmSerNo"},
        {&INVENTORY, "INVENTORY", "INVENTORY", "INVN_NO"},
        {&InvTypes, "InvTypes", "InvTypes", "NUM"},
        {&UnitsTypes, "UnitsTypes", "UnitsTypes", "Num"},
        {&Classif, "Classif", "Classif", "Num"},
        {&AcFamily, "AcFamily", "AcFamily", "Num"},
        {&AcIncome, "AcIncome", "AcIncome", "Num"},
        {&AcJob, "AcJob", "AcJob", "Num"},
        {&AcFeah, "AcFeah", "AcFeah", "Num"},
        {&SMNesbah, "SMNesbah", "SMNesbah", "Num"},
        {&SMSefah, "SMSefah", "SMSefah", "Num"},
        {&Projects, "Projects", "Projects", "Num"},
        {&CreditCard, "CreditCard", "CreditCard", "Num"},
        {&Kitchens, "Kitchens", "Kitchens", "Num"},
        {&Nadel, "Nadel", "Nadel", "Num"},
        {&ItemsSort, "ItemsSort", "ItemsSort", "Num"},
        {&TableCase, "TableCase", "TableCase", "Num"},
        {&TablePeriod, "TablePeriod", "TablePeriod", "Num"},
        {&AcMSalePrice, "AcMSalePrice", "AcMSalePrice", "Code"},
        {&TabtInvnt, "TabtInvnt", "TabtInvnt", "No"},
        {&TAcType, "TAcType", "AcTypes", ""},
        {&WBANK, "WBANK", "WBANK", ""},
        {&CashAccnts, "CashAccnts", "CashAccnts", "CurCode"},
        {&ChecksInAc, "ChecksInAc", "ChecksInAc", "CurCode"},
        {&ChecksOutAc, "ChecksOutAc", "ChecksOutAc", "CurCode"},
        {&BanksAc, "BanksAc", "BanksAc", "CurCode"},
        {&ChecksBnkIn, "ChecksBnkIn", "ChecksBnkIn", "CurCode"},
    };
    // The registered name and the table may differ: BlAcNext reads the table FbExAcNext ordered by
    // Be_BlSerNo, and TCurType reads CurTypes. An empty order means that no index fields are named
    // for that table.
    for (const auto &table : tables) {
        registerDataset(*table.dataset, s(table.name));
        table.dataset->setConnection(&m_connection);
        table.dataset->setTableName(s(table.table));
        table.dataset->setIndexFieldNames(s(table.order));
    }
    // Each call names the master, the master's key and then the dataset's own matching field.
    // Links can chain: a bill in fbills selects its lines in fborder, and the current line selects
    // its rows in FBordSNo.
    fborder.setMaster(&fbills, s("Bl_SerNo"), s("Or_BlSerNo"));
    FBordSNo.setMaster(&fborder, s("Or_SerNo"), s("Ord_SerNo"));
    BlAcNext.setMaster(&fbills, s("Bl_SerNo"), s("Be_BlSerNo"));
    Checks.setMaster(&fbills, s("Bl_SerNo"), s("Ch_BlSerNo"));
    AcMCon.setMaster(&facmast, s("MS_NUM"), s("AcNum"));
    INVMAST.setMaster(&finmast, s("M_NUM"), s("INV_NUM"));
    INVExpDate.setMaster(&finmast, s("M_NUM"), s("INV_NUM"));
    // For keys of several fields both lists must keep the same order, as the fields are paired by
    // position.
    MakerDetail.setMaster(&MakerMast, s("MK_SANF;MK_TYPE"), s("MK_SANF;MK_TYPE"));
    HalesTables.setMaster(&Hales, s("Num"), s("HNum"));
    VatDetail.setMaster(&VatMaster, s("Vat_year;Vat_Month"), s("Vat_year;Vat_Month"));
    // Another chain: the location selects its sub-locations by Num, and the sub-location selects
    // the third level by Num and Num2 together.
    AcSLocation.setMaster(&AcLocation, s("Num"), s("Num"));
    AcSLocation3.setMaster(&AcSLocation, s("Num;Num2"), s("Num;Num2"));
    SmArchv.setMaster(&SmsMessage, s("SmSerNo"), s("SmSerNo"));
    // Names shown beside codes (their tables must be open for the names to show).
    INVMAST.addLookupField(s("INVDESC"), s("INV_NO"), &INVENTORY, s("INVN_NO"), s("INVN_DESC"));
    // The arguments are the new field, the code field here, the dataset searched, its code field
    // and the field to show: Flag is looked up in TableCase by Num, and the Name found appears as
    // CaseName.
    HalesTables.addLookupField(s("CaseName"), s("Flag"), &TableCase, s("Num"), s("Name"));
    HalesTables.addLookupField(s("PerName"), s("Period"), &TablePeriod, s("Num"), s("Name"));
    // The fuel-station sale's grids: the pump's name, the credit customer's and the fuel's.
    fborder.addLookupField(s("InvDesc"), s("Or_InvNo"), &INVENTORY, s("INVN_NO"), s("INVN_DESC"));
    BlAcNext.addLookupField(s("AcDesc"), s("Be_Next"), &facmast, s("MS_NUM"), s("MS_DESC"));
    BlAcNext.addLookupField(s("InvDesc"), s("InVNum"), &finmast, s("M_NUM"), s("M_name"));

    // The queries with :BlSerNo or :p0 need that parameter bound before they are opened. Those
    // with "SELECT 1" only hold a valid text until a caller sets its own, as SetShowCntrValue does
    // with Query1.
    const struct { Platform::Dataset *dataset; const char *name; const char *sql; } queries[] = {
        {&QAcNames, "QAcNames", "SELECT Facmast.MS_NUM, Facmast.MS_DESC FROM Facmast ORDER BY MS_NUM;"},
        {&QInNames, "QInNames", "SELECT M_NUM, M_Name FROM FInMast ORDER BY M_NUM;"},
        {&QBlDalySN, "QBlDalySN",
         "SELECT  AcDaly.Dl_SerNo FROM    AcDaly WHERE   AcDaly.Dl_BlSerNo=:BlSerNo"},
        {&QMakeSanad, "QMakeSanad", "SELECT * FROM Fbills WHERE Bl_SerNo = :p0"},
        {&QBillItems, "QBillItems",
         "SELECT DISTINCT Or_InvNum AS InvNum FROM Fborder WHERE Or_BlSerNo = :p0"},
        {&Query1, "Query1", "SELECT 1"},
        {&Query2, "Query2", "SELECT 1"},
        {&ADOQuery1, "ADOQuery1", "SELECT 1"},
    };
    for (const auto &query : queries) {
        registerDataset(*query.dataset, s(query.name));
        query.dataset->setConnection(&m_connection);
        query.dataset->setSql(s(query.sql));
    }
    // The accounts list takes every account's totals from one grouped query joined in.
    registerDataset(QAcMastL, s("QAcMastL"));
    QAcMastL.setConnection(&m_connection);
    // AccountsListSql ends without an ORDER BY, so the order is added here.
    QAcMastL.setSql(AccountsListSql() + s(" ORDER BY Facmast.MS_NUM"));
    // The date of an account's last movement comes from a subquery: read as a date.
    QAcMastL.setColumnType(s("TotLastDate"), Platform::FieldType::DateTime);

    // Amount columns take the decimals in force when they open.
    facmast.beforeOpen = [this](Platform::Dataset &d) {
        // Decimals outside 2 to 4 leave the fields' formats untouched, unlike shownLocalDecimals,
        // which falls back to 2.
        if (LocalDecimals >= 2 && LocalDecimals <= 4)
            setDisplayFormats(d, {s("MS_BBAL"), s("MS_LBAL"), s("MS_DBBAL"), s("MS_CRBAL")},
                              amountFormat(LocalDecimals));
        // The columns ending in 2 follow the default currency's decimals, which may differ from
        // the local ones: with 3 and 2, MS_BBAL shows three decimals and MS_BBAL2 two.
        if (DefCurDecimals >= 2 && DefCurDecimals <= 4)
            setDisplayFormats(d, {s("MS_BBAL2"), s("MS_LBAL2"), s("MS_DBBAL2"), s("MS_CRBAL2")},
                              amountFormat(DefCurDecimals));
    };
    Temp.beforeOpen = [this](Platform::Dataset &d) {
        setDisplayFormats(d, {s("Debit"), s("Credit"), s("Balance"), s("DbBal"), s("CrBal")},
                          localAmountFormat());
        setDisplayFormats(d, {s("Bill")}, s("###########.###"));
    };
    // A document's totals, its lines' totals and its prices show as its printed layouts print
    // them: grouped, in the company's decimals (a box being typed into shows the figure in
    // those decimals without the grouping); the second amount of each pair (the local or the
    // other currency's) as the first, so that two totals side by side read alike.
    fbills.beforeOpen = [this](Platform::Dataset &d) {
        setDisplayFormats(d, {s("Bl_total"), s("Bl_redam"), s("Bl_ntotal"), s("Bl_vatam"),
                              s("Bl_expnc2"), s("Bl_pay"), s("Bl_total2"), s("Bl_redam2"),
                              s("Bl_ntotal2"), s("Bl_expnc3"), s("Bl_vatam2"), s("Bl_pay2"),
                              s("Bl_offer"), s("Bl_CashAm"), s("Bl_CashAm2"), s("Bl_StillAm"),
                              s("Bl_SMSAmnt")},
                          localAmountFormat());
    };
    Checks.beforeOpen = [this](Platform::Dataset &d) { showChequeAmounts(d); };
    // Prices in the price decimals, and a price kept finer with the digits it keeps.
    fborder.beforeOpen = [this](Platform::Dataset &d) {
        setDisplayFormats(d, {s("Or_total"), s("Or_SmAmnt")}, localAmountFormat());
        // Repeats the choice last made for the line prices, so that closing and reopening the
        // lines does not lose it.
        showLinePricesInPriceDecimals(m_linePricesInPriceDecimals);
    };
    SalePrice.beforeOpen = [this](Platform::Dataset &d) {
        showPrices(d, {s("SPrice"), s("RAmnt"), s("AirLosePc")}, true);
    };
    // An item's prices and costs in the price decimals (a cost worked out by a declaration's
    // expenses, kept finer, shows so too), which is also what its price boxes take typed; its
    // sums of sales and purchases in the local amounts'.
    finmast.beforeOpen = [this](Platform::Dataset &d) {
        // Only the way these prices are shown changes here; the stored values keep their digits.
        showPrices(d, itemPriceFields(), true);
        setDisplayFormats(d, {s("M_satot"), s("M_Satot2"), s("M_putot"), s("M_Putot2")},
                          localAmountFormat());
    };
}

// Names that the dataset does not have are skipped, so one list can serve datasets whose columns
// differ. The price variant, showPrices, does the same.
void TDataModule1::setDisplayFormats(Platform::Dataset &dataset, const QStringList &fields,
                                     const QString &format)
{
    for (const QString &name : fields)
        if (Platform::Field *field = dataset.findField(name))
            field->setDisplayFormat(format);
}

// Amounts and prices are separate lists because they follow different settings: the local amounts'
// decimals and the price decimals.
void TDataModule1::showMoney(Platform::Dataset &dataset, const QStringList &amounts,
                             const QStringList &prices) const
{
    setDisplayFormats(dataset, amounts, localAmountFormat());
    showPrices(dataset, prices, true);
}

// With inPriceDecimals the fields take the plain price format, otherwise the kept-price format
// that showMoneyInPrints also registers for prints. Both the format and the decimals note are
// fetched once, before the loop, so that every field in the call gets the same pair.
void TDataModule1::showPrices(Platform::Dataset &dataset, const QStringList &fields,
                              bool inPriceDecimals) const
{
    const QString format =
        inPriceDecimals ? priceFormat() : Core::keptPriceFormat(shownPriceDecimals());
    const QString note = Core::PriceDecimalsPlace();
    for (const QString &name : fields) {
        if (Platform::Field *field = dataset.findField(name)) {
            field->setDisplayFormat(format);
            field->setDecimalsNote(note);
        }
    }
}

// Registers the formats under the names that report layouts use. They are texts built at this
// moment, so after a change of the decimals this must be called again before prints follow it.
void TDataModule1::showMoneyInPrints() const
{
    Platform::Report::setNamedFormat(s("localamount"), localAmountFormat());
    Platform::Report::setNamedFormat(s("currencyamount"), defaultCurrencyFormat());
    Platform::Report::setNamedFormat(s("price"), Core::keptPriceFormat(shownPriceDecimals()));
}

void TDataModule1::showChequeAmounts(Platform::Dataset &dataset) const
{
    showMoney(dataset, {s("Ch_Amnt1"), s("Ch_Amnt2")});
}

// Remembers the choice as well as applying it: the fields present now change at once, and the
// beforeOpen handler of fborder applies it again at the next opening.
void TDataModule1::showLinePricesInPriceDecimals(bool inPriceDecimals)
{
    m_linePricesInPriceDecimals = inPriceDecimals;
    showPrices(fborder, {s("Or_prc"), s("Or_descnt"), s("Or_prc2")}, inPriceDecimals);
}

// Appends one zero for each decimal: 3 gives "##,###,###,##0.000". The point is always written, so
// the function expects at least one decimal; the calls in defineDatasets pass 2 to 4.
QString TDataModule1::amountFormat(int decimals)
{
    return s("##,###,###,##0.") + QString(decimals, QLatin1Char('0'));
}

// Replaces a setting outside 2 to 4 by 2, so 3 stays 3 while 0 or 7 becomes 2.
int TDataModule1::shownLocalDecimals() const
{
    return LocalDecimals >= 2 && LocalDecimals <= 4 ? LocalDecimals : 2;
}

// Prices may go one decimal further than amounts: 5 stays 5, but 6 becomes 2.
int TDataModule1::shownPriceDecimals() const
{
    return PriceDecimals >= 2 && PriceDecimals <= 5 ? PriceDecimals : 2;
}

void TDataModule1::DataModuleCreate()
{
    // Indexed from 0, with no blank first entry, unlike the day lists below.
    ChequeStateNames = {s("مستحق"), s("مصروف"), s("مرجع"), s("مجير"), s("مسدد")};
    // The blank first entry makes the index run from 1 for Sunday to 7 for Saturday. Both day
    // lists must keep it, or every name would shift by one day.
    WeekDayNames = {QString(), s("الأحد"), s("الإثنين"), s("الثلاثاء"), s("الأربعاء"),
                    s("الخميس"), s("الجمعة"), s("السبت")};
    WeekDayShortNames = {QString(), s("أحد"), s("إثنين"), s("ثلاثاء"), s("أربعاء"), s("خميس"),
                         s("جمعة"), s("سبت")};
    AcSearchClassif = 0;
    InSearchType = 0;
}

// Finds the Counters row of the current document type and copies its options into the members.
// Returns false when the type has no row, with the options cleared. The caller's colours are
// optional: a null pointer skips them, and otherwise they are set only when the row gives both.
bool TDataModule1::RefreshCountersOptions(std::optional<FormColors> *colors)
{
    // Emptied before anything can return, so that a caller never keeps the colours of the previous
    // type.
    if (colors)
        colors->reset();
    // An existing bill decides the type. While a bill is being inserted, or with no bill at hand,
    // the DocType already set stands.
    if (fbills.isActive() && !fbills.isEmpty() && fbills.state() != Platform::DatasetState::Insert)
        DocType = fbills.field(s("Bl_type")).asInt();
    if (!Counters.isActive())
        Counters.open();
    // The search moves the cursor of Counters, and all the reads below take the row it stops on.
    // After a successful call the cursor stays on that row.
    if (!Counters.locate(s("Counter_No"), DocType)) {
        // A type without its row gets no options at all rather than the last type's.
        clearCountersOptions();
        return false;
    }
    // These two helpers read whatever row Counters is on, so they are right only after the search
    // above has succeeded.
    auto flag = [this](const char *name) { return Counters.field(s(name)).asBool(); };
    auto number = [this](const char *name) { return Counters.field(s(name)).asInt(); };
    PrevDocType = number("PrevType");
    DuplPolicy = number("Dupl");
    CountersFlag = number("Flag");
    // Also written by SetShowCntrValue, which asks about all the types at once; whichever of the
    // two ran last decides the value.
    CounterAccnt = flag("Accnt");
    ShowCntr = flag("ShowCNTR");
    DefSalePrice = number("DefSalePrice");
    VatFromTot = flag("VatFromTot");
    SerNoMaxNext = flag("SerNoMaxNext");
    GiveSerNo = flag("GiveSerNo");
    CurDate = flag("CurDate");
    Notes2AcKaed = flag("Notes2AcKaed");
    PrintOrgnNo = flag("PrintOrgnNo");
    IrsliahNoPricePrint = flag("IrsliahNoPricePrint");
    PrintPricesDisount = flag("PrintPricesDisount");
    ShowBalPrint = flag("ShowBalPrint");
    ShowBonus = flag("ShowBonus");
    ExpDate = flag("ExpDate");
    A5Paper = flag("A5Paper");
    SkipNameUnit = flag("SkipNameUnit");
    BillPrintSmall = flag("BillPrintSmall");
    ShowSalesMan = flag("ShowSalesMan");
    ShowDiscAmnt = flag("ShowDiscAmnt");
    ShowJmlhQnt = flag("ShowJmlhQnt");
    ShowProject = flag("ShowProject");
    ShowSerNo = flag("ShowSerNo");
    NoUpdAftrPrint = flag("NoUpdAftrPrint");
    // Trimmed first, so that a colour made only of blanks counts as missing.
    const QString color1 = Counters.field(s("Color1")).asString().trimmed();
    const QString color2 = Counters.field(s("Color2")).asString().trimmed();
    // One colour without the other is not used: the form then gets none.
    if (colors && !color1.isEmpty() && !color2.isEmpty())
        *colors = FormColors{color1, color2};
    return true;
}

// Has to list every option that RefreshCountersOptions reads. An option added there and forgotten
// here would keep the last type's value when a type has no row. DocType itself is not touched.
void TDataModule1::clearCountersOptions()
{
    PrevDocType = DuplPolicy = CountersFlag = DefSalePrice = 0;
    CounterAccnt = ShowCntr = VatFromTot = SerNoMaxNext = GiveSerNo = CurDate = false;
    Notes2AcKaed = PrintOrgnNo = IrsliahNoPricePrint = PrintPricesDisount = false;
    ShowBalPrint = ShowBonus = ExpDate = A5Paper = SkipNameUnit = BillPrintSmall = false;
    ShowSalesMan = ShowDiscAmnt = ShowJmlhQnt = ShowProject = ShowSerNo = NoUpdAftrPrint = false;
}

// The tests run in order, so AlwaysMaxScrn wins at any width. Without it, a width of 800 gives
// Maximised, 1024 gives Centred800 and 640 gives Designed.
TDataModule1::FormPlacement TDataModule1::MyOnFormCreatePlacement() const
{
    if (AlwaysMaxScrn || ScreenWidth == 800)
        return FormPlacement::Maximised;
    if (ScreenWidth > 800)
        return FormPlacement::Centred800;
    return FormPlacement::Designed;
}

// Tells whether at least one document type has ShowCntr on, and stores the answer in the member
// ShowCntr in place of the current type's own value.
bool TDataModule1::SetShowCntrValue()
{
    // Query1 is shared and may still be open on another text, so it is closed before the new one
    // is set. It is left open on return.
    Query1.close();
    Query1.setSql(s("SELECT Counters.* FROM Counters Where ShowCntr = True"));
    Query1.open();
    ShowCntr = !Query1.isEmpty();
    return ShowCntr;
}

// Reads the currency's names and hands the wording itself to Core::Tafqeet. A code without a row
// is not refused: the amount is then worded with the defaults of CurrencyNames. When no wording
// comes back, the result is an empty string.
QString TDataModule1::ArabicTafqeet(double amount, int currencyCode)
{
    Core::Tafqeet::CurrencyNames currency;
    Platform::Statement row(m_connection, s("SELECT Cur_Desc, Cur_Short, Cur_Frctn, Cur_FrDesc, "
                                           "Cur_FrDEng FROM CurTypes WHERE Cur_Code = :code"));
    row.bind({{s("code"), currencyCode}});
    if (row.next()) {
        // Values are read by their position in the SELECT, so a change to the column order there
        // must be repeated here.
        currency.name = row.value(0).toString();
        currency.shortName = row.value(1).toString();
        // A currency stored without its number of decimals counts as having two; a stored 0 is
        // kept as 0.
        currency.decimals = row.value(2).isNull() ? 2 : row.value(2).toInt();
        currency.fractionName = row.value(3).toString();
        currency.englishFractionName = row.value(4).toString();
    }
    return Core::Tafqeet::arabicTafqeet(amount, currency, EnglishNoInWords).value_or(QString());
}

// Joins the text from its own columns and the parts supplied by Core. The LEFT JOINs keep an
// account in the list even when it has no currency, classification, section or totals. The IS NOT
// NULL in the group test matters because in SQL an IN over a list holding a null yields null
// instead of false for a value not found. No order is set, so a caller can append its own.
QString TDataModule1::AccountsListSql()
{
    // Every account's totals come from one grouped query joined in; the group accounts (those
    // some account follows) are gathered once, not looked for under every account. The section
    // named is the one the account has in the final accounts: its own, else its group's.
    return s("SELECT Facmast.MS_NUM, Facmast.MS_DESC AS StoredDesc, Facmast.MS_TEL, "
          "Facmast.MS_BDATE, Facmast.ms_dbbal, Facmast.ms_crBal, Facmast.ms_mobile AS StoredMobile, "
          "Facmast.ms_fax, Facmast.MS_BBAL, Facmast.MS_LDATE AS StoredLDate, Facmast.MS_FLW, "
          "Facmast.ms_dbbal2, Facmast.ms_crBal2, Facmast.ms_adrs, Facmast.MS_Classif, "
          "Facmast.MS_cur, Facmast.MS_type, Facmast.MS_BBAL2, Facmast.Ms_DescPc, "
          "Facmast.AcNoKaed, Facmast.MS_PROJ, CurTypes.Cur_Short AS CurDesc, "
          "Classif.Name AS ClassifName, AcTypes.TDESC AS AcTypeDesc, "
          "Facmast.MS_NUM IN (SELECT DISTINCT MS_FLW FROM Facmast WHERE MS_FLW IS NOT NULL) "
          "AS IsGroup, ")
        + Core::accountsTotalsColumns(s("Facmast"))
        + s(" FROM ((((Facmast LEFT JOIN CurTypes ON CurTypes.Cur_Code = Facmast.MS_cur) "
          "LEFT JOIN Classif ON Classif.Num = Facmast.MS_Classif) "
          "LEFT JOIN (") + Core::AccountSections::sectionsQuery(s("main"))
        + s(") AS Sections ON Sections.MS_NUM = Facmast.MS_NUM) "
          "LEFT JOIN AcTypes ON AcTypes.SERIAL = Sections.section) "
          "LEFT JOIN (") + Core::accountsTotalsSql()
        + s(") AS Tot ON Tot.TotNum = Facmast.MS_NUM");
}
