#pragma once

#include "platform/connection.h"
#include "platform/datamodule.h"
#include "platform/dataset.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class TDm1F;

namespace Core {
class AccountCardView;
class ItemCardView;
} // namespace Core

// The main data module: the shared datasets of the company database (documents, lines,
// accounts, items, journal, cheques, currencies, options, code tables) with the events that
// carry the business rules, and the program-wide state every window reads: the current
// document type and its options, the company's options, the logged-in user's rights and the
// values windows hand to one another. No dataset is opened when the module is created; windows
// open what they need and leave it open.
class TDataModule1 : public Platform::DataModule
{
    Q_OBJECT

public:
    // The module binds its datasets to the company connection of `dm1f`.
    explicit TDataModule1(TDm1F &dm1f, QObject *parent = nullptr);
    ~TDataModule1() override;

    // Fills the name lists and clears the search presets.
    void DataModuleCreate();

    // Loads the options of the current document type (DocType, taken first from the current
    // fbills row when there is one) from its Counters row. Returns false when the type has no
    // row; its options are then all cleared, never left from the previous type, and the caller
    // refuses to go on. When the row has both colours, `colors` receives them for
    // SetFormColors.
    struct FormColors
    {
        QString color1;
        QString color2;
    };
    bool RefreshCountersOptions(std::optional<FormColors> *colors = nullptr);

    // How a newly created window is sized: maximised, 800 by 578 centred (client 784 by 540),
    // or left at its designed size.
    enum class FormPlacement { Maximised, Centred800, Designed };
    FormPlacement MyOnFormCreatePlacement() const;

    // Whether any document type shows the count column; also stored in ShowCntr.
    bool SetShowCntrValue();

    // The company's one way of showing money, in the grids, boxes and prints alike: amounts
    // grouped by thousands in the decimals of their currency ("##,###,###,##0.00"), local
    // amounts in the local decimals (2 to 4, else 2), prices in the price decimals (2 to 5,
    // else 2). Amount fields take these formats before their datasets open; number boxes and
    // grid cells then take no more decimals than their field shows.
    static QString amountFormat(int decimals);
    int shownLocalDecimals() const;
    int shownPriceDecimals() const;
    QString localAmountFormat() const { return amountFormat(shownLocalDecimals()); }
    QString priceFormat() const { return amountFormat(shownPriceDecimals()); }
    // Amounts in the default foreign currency, in its decimals (2 to 4, else 2).
    QString defaultCurrencyFormat() const
    {
        return amountFormat(DefCurDecimals >= 2 && DefCurDecimals <= 4 ? DefCurDecimals : 2);
    }
    // Gives the report engine the company's money under the names its layouts print money by
    // (Platform::Report::setNamedFormat): "localamount" localAmountFormat(), "currencyamount"
    // defaultCurrencyFormat(), "price" the format a document line's prices show in
    // (Core::keptPriceFormat), so that every print reads as the screen. The company opening
    // calls it once the decimals are read; the module's end sets the names back to two decimals.
    void showMoneyInPrints() const;
    // Gives the named columns of `dataset` the company's formats: `amounts` the local amount
    // format, `prices` (prices and costs) the price format; columns the dataset lacks are passed
    // over. Lists read through queries of their own call it before they open
    // (a column keeps its format while the query is read again), so that their money reads as
    // the documents' own figures do.
    void showMoney(Platform::Dataset &dataset, const QStringList &amounts,
                   const QStringList &prices = {}) const;
    // Gives the named price columns the format prices show in (Core::keptPriceFormat, or the
    // price decimals alone) and, for a price typed finer, the place its decimals are set.
    void showPrices(Platform::Dataset &dataset, const QStringList &fields,
                    bool inPriceDecimals = false) const;
    // Gives a cheque's two amounts (Ch_Amnt1 local, Ch_Amnt2 in its voucher's currency) the
    // local amount format, as the voucher's totals of both currencies show: in Checks and in
    // every list of cheques read with their columns.
    void showChequeAmounts(Platform::Dataset &dataset) const;
    // Whether the lines' prices (fborder's Or_prc, Or_descnt, Or_prc2) show in the price
    // decimals alone instead of with the further digits a price kept finer keeps: the point of
    // sale, whose net prices are shelf prices with their VAT divided out (2.155172... shows
    // 2.16). Applies at once and whenever the lines open again, until set back.
    void showLinePricesInPriceDecimals(bool inPriceDecimals);
    bool linePricesInPriceDecimals() const { return m_linePricesInPriceDecimals; }

    // -- dataset events: documents and lines
    // Document headers (fbills): defaults of a new document by its type, clean-up, rounding of
    // sales bills and the audit columns before every post (with the remaining amount
    // Bl_StillAm), the checks and copies made when the document's account changes (their
    // outcome in SearchPicked), and the re-reading of the datasets after a delete.
    void fbillsNewRecord(Platform::Dataset &dataset);
    void fbillsBeforePost(Platform::Dataset &dataset);
    void fbillsCalcFields(Platform::Dataset &dataset);
    void fbillsBl_acnoChange(Platform::Field &field);
    void fbillsAfterDelete(Platform::Dataset &dataset);
    // Copies the details of the account facmast is on (name, address, taxpayer number,
    // currency and its rate, VAT percent, due date, salesman) into the document row.
    void fbillsCopyAccountDetails(Platform::Dataset &dataset);
    // Set while the account of the current document was refused as a duplicate of another
    // document's number and account (its details not taken); the save settles it.
    bool AccountDetailsRefused = false;
    // The message of a refused stale write of a document's row: the document by its type's
    // name and number, who saved it last and when (Bl_user2, UpdDate).
    QString DocumentStaleMessage(Platform::Dataset &dataset,
                                 const Platform::Dataset::StaleRow &row);
    // Before a document row is deleted: erases what goes with it (Core::EraseDocumentCascade:
    // entries, lines, cheques, its automatic voucher, manufacturing documents and twin, links).
    void fbillsBeforeDelete(Platform::Dataset &dataset);
    // Binds the document rules to fbills; the field rules once the fields are known. While a
    // document is current, QBillItems holds the items it had when it became current, so that a
    // save also re-balances items whose lines were removed.
    void bindDocumentRules();
    void bindDocumentFieldRules();
    // -- dataset events: lines
    // Document lines (fborder): the defaults of a new line from its document and type; the
    // item's name, unit, prices, size rule and direction when the item is entered (finmast is
    // moved to it); the previous pump reading of a fuel-station line; the quantity from the
    // wholesale quantity, the sizes or the weights. Before every post an empty line (no item,
    // item 0, no quantity, or no pump in the fuel-station window) is discarded: a new one
    // cancelled, a stored one deleted, and the post stops with Platform::Abort. Otherwise the
    // rule sets the quantity or price of total-driven items, the discounted price and total,
    // the local and item-currency prices (net of VAT under the VAT-inclusive rule) and the local
    // total that the posting and the balances read; a missing rate of the item's currency is
    // asked for, and refused with a RuleError when none is given. After a post an incoming line
    // with an expiry date adds its INVExpDate row when the item has none for that date (for a
    // line the user typed, held until the save, the save adds it: Core::ApplyDocumentEdits).
    void fborderNewRecord(Platform::Dataset &dataset);
    void fborderBeforePost(Platform::Dataset &dataset);
    void fborderAfterPost(Platform::Dataset &dataset);
    void fborderOr_InvNumChange(Platform::Field &field);
    void fborderOr_InvNoChange(Platform::Field &field);
    void fborderOr_JmlhQntChange(Platform::Field &field);
    void fborderOr_LenghtChange(Platform::Field &field);
    void fborderOr_WidthChange(Platform::Field &field);
    void fborderOr_HeightChange(Platform::Field &field);
    void fborderOr_CntrChange(Platform::Field &field);
    // A line refused for an item number the file does not hold, when it is a new line: it is
    // dropped and a new empty line started in its place, so that the number typed next goes
    // into a line of its own and never into the item of the line above (nor into a grid left
    // without a line). Returns false, leaving it alone, for a stored line.
    bool RestartRefusedNewLine();
    // Derives the quantity of the current line from its sizes (or, for poultry, its gross
    // weight less the crates' tare), then its discounted price and total rounded to the price
    // decimals; nothing while a size the line's rule needs is empty, quantity 0 without a count.
    void CalcFborderQnt();
    // Serial numbers of a line (FBordSNo) belong to the current line; a line not yet saved is
    // posted first, so that the serials have its key.
    void FBordSNoNewRecord(Platform::Dataset &dataset);
    // Opens QSumOrdQnt on the lines of the current fbills document as fborder shows them (held
    // lines and the line being typed included): the sums SOrdQnt (Or_qnt),
    // SOrdcntr (Or_Cntr), SOrdWidth (Or_Width), SOrdTotal (Or_total) and SOrdHeight
    // (Or_Height times Or_Cntr).
    void OpenQSumOrdQnt();
    Platform::Dataset QSumOrdQnt;
    // Opens QSanfBills on the earlier lines of item `item` for account `account`: the item's
    // lines on the other stored documents (serial other than `serial`) of that account whose
    // type is DocType's kind (a sales return 2 looks at sales bills 1, a purchase return 4 at
    // purchase bills 3), newest date first, with Bl_Type, Bl_Num, Bl_acno, Bl_date, Or_InvNum,
    // Or_qnt, Or_prc, Or_descnt, Or_prc2 and Or_qnt2. One query that reaches the documents
    // and their lines by index (the account's documents by type, or the item's lines).
    void ShowAccntPrices(double account, double item, qint64 serial);
    Platform::Dataset QSanfBills;
    // The figures of an item the document windows show beside their line grid, as displayed
    // text: balance M_LBAL, last purchase price M_lprpr and its item-currency twin M_Lprpr2,
    // sale price M_slpr1 and its item-currency twin M_slpr11.
    struct InvPrices
    {
        QString balance;
        QString lastPurchase;
        QString lastPurchaseForeign;
        QString salePrice;
        QString salePriceForeign;
    };
    // The figures of item `item`, read by its key; nullopt when Finmast has no such item.
    std::optional<InvPrices> ShowInvPrices(double item) const;
    // Binds the rules above to fborder and FBordSNo; the field rules once the fields are known.
    void bindLineRules();
    void bindLineFieldRules();
    // -- dataset events: accounts and items
    // Accounts (facmast) and items (finmast): numbering and defaults of new rows, cleaning
    // before posting, dependent rows removed before deleting, the stored derived columns, new
    // items' store rows and the refresh of an open card; the location tree, classification
    // names and account contacts. The *CalcFields rules compute columns that are stored in the
    // table, so they run while the row is being posted (from the before-post rule) and in the
    // re-balance, and need the row in edit or insert state.
    void facmastNewRecord(Platform::Dataset &dataset);
    void facmastBeforePost(Platform::Dataset &dataset);
    void facmastBeforeDelete(Platform::Dataset &dataset);
    void facmastCalcFields(Platform::Dataset &dataset);
    void facmastAfterScroll(Platform::Dataset &dataset);
    void finmastNewRecord(Platform::Dataset &dataset);
    void finmastBeforePost(Platform::Dataset &dataset);
    void finmastAfterPost(Platform::Dataset &dataset);
    void finmastBeforeDelete(Platform::Dataset &dataset);
    void finmastCalcFields(Platform::Dataset &dataset);
    void finmastAfterScroll(Platform::Dataset &dataset);
    // Rows of the accounts list QAcMastL, from the account's journal (entries not cancelled):
    // a group account (one with children) shows "+++ " name " +++" as MS_DESC and "+++++" as
    // ms_mobile; MS_LDATE is the latest entry date (the stored one when there is none) and Days
    // the whole days from it to today; MS_LBAL and MS_LBAL2 the final balances (opening + debit
    // - credit; MS_LBAL2 0 for a local-currency account); BDbtBal, BCrdBal, LDbtBal, LCrdBal and
    // the same ending in 2 the opening and final balances split by sign. These are calculated
    // columns: the query brings the stored name, mobile and last date as StoredDesc,
    // StoredMobile and StoredLDate.
    void QAcMastLCalcFields(Platform::Dataset &dataset);
    // The text of QAcMastL without conditions or order: the chart joined to currencies,
    // classifications, sections and every account's journal totals.
    static QString AccountsListSql();
    // After QAcMastL closes: while the accounts list is open with Tag 0 (AcmastListSortedSql
    // set), the query takes back the list's text with the order last chosen, so that it reopens
    // in that order.
    void QAcMastLAfterClose(Platform::Dataset &dataset);
    // Set by the accounts list while it is open with Tag 0 and cleared when it closes: its base
    // text followed by the grid-sort order clause.
    std::function<QString()> AcmastListSortedSql;
    void ClassifGrpNumChange(Platform::Field &field);
    void AcLocationNewRecord(Platform::Dataset &dataset);
    void AcSLocationNewRecord(Platform::Dataset &dataset);
    void AcSLocation3NewRecord(Platform::Dataset &dataset);
    void AcMConNewRecord(Platform::Dataset &dataset);
    // The account card and the item card while they are open (each sets and clears its own).
    Core::AccountCardView *AcmastForm = nullptr;
    Core::ItemCardView *InMstform = nullptr;
    // Binds the rules above to their datasets; the field rules once the fields are known.
    void bindMasterRules();
    void bindMasterFieldRules();
    // -- dataset events: journal, cheques, extra lines, small tables
    // Journal entries (AcDaly, Actran), cheques, the extra account lines of documents
    // (BlAcNext) and the small tables: keys and defaults of new rows, cleaning before posting,
    // conversions between local and account-currency amounts, and rows discarded instead of
    // saved (a before-post rule that discards a row cancels it and throws Platform::Abort).
    void AcDalyNewRecord(Platform::Dataset &dataset);
    void AcDalyBeforePost(Platform::Dataset &dataset);
    void AcDalyBeforeDelete(Platform::Dataset &dataset);
    void ActranNewRecord(Platform::Dataset &dataset);
    void ActranBeforePost(Platform::Dataset &dataset);
    void ChecksNewRecord(Platform::Dataset &dataset);
    void ChecksBeforePost(Platform::Dataset &dataset);
    void ChecksAfterPost(Platform::Dataset &dataset);
    void ChecksAfterScroll(Platform::Dataset &dataset);
    void ChecksCh_BankChange(Platform::Field &field);
    void BlAcNextNewRecord(Platform::Dataset &dataset);
    void BlAcNextBeforePost(Platform::Dataset &dataset);
    void BlAcNextAfterPost(Platform::Dataset &dataset);
    void BlAcNextBeforeDelete(Platform::Dataset &dataset);
    void BlAcNextBe_Amnt1Change(Platform::Field &field);
    void BlAcNextBe_Amnt2Change(Platform::Field &field);
    void BlAcNextBe_Amnt11Change(Platform::Field &field);
    void BlAcNextBe_Amnt22Change(Platform::Field &field);
    void BlAcNextBe_CurPriceChange(Platform::Field &field);
    void BlAcNextInVNumChange(Platform::Field &field);
    void BlAcNextCalcLocal();
    void BlAcNextCalcForamnt();
    void INVMASTNewRecord(Platform::Dataset &dataset);
    void INVMASTBeforePost(Platform::Dataset &dataset);
    void INVMASTINV_BBALChange(Platform::Field &field);
    void SalePriceBeforePost(Platform::Dataset &dataset);
    void CountersBeforePost(Platform::Dataset &dataset);
    void TCurPricesAfterPost(Platform::Dataset &dataset);
    void TCurTypeBeforePost(Platform::Dataset &dataset);
    void HalesTablesNewRecord(Platform::Dataset &dataset);
    void HalesTablesBeforePost(Platform::Dataset &dataset);
    void MakerDetailBeforePost(Platform::Dataset &dataset);
    void MakerDetailAfterPost(Platform::Dataset &dataset);
    void AccntsBeforePost(Platform::Dataset &dataset);
    void VatMasterCalcFields(Platform::Dataset &dataset);
    void VatDetailCalcFields(Platform::Dataset &dataset);
    // The voucher window and the fuel-station sale window while they are open.
    bool SndfrmOpen = false;
    bool PetrSaleBilFOpen = false;
    // The lines of the entry the journal writer is writing: AcTran rows of one entry
    // (parameter KaedSerNo) with Actran's rules, so that writing lines never reads the whole
    // journal. Not a component windows open.
    Platform::Dataset KaedLines;
    // Binds the rules above to their datasets; the field rules once the fields are known.
    void bindJournalRules();
    void bindJournalFieldRules();
    // -- routines of the module
    // The amount in words of `amount` in currency `currencyCode` (the report variable
    // "NoInWords"): Arabic, or English when the company asks for it, framed by the currency's
    // names from CurTypes. An amount the words cannot express shows the refusal message and
    // gives an empty text.
    QString ArabicTafqeet(double amount, int currencyCode);
    // Cancels (true) or restores (false) the current fbills document: the document, its
    // entries, its automatic cash voucher with the voucher's entries, the automatic
    // manufacturing documents of a sale and the twin of a transfer take the mark, in one
    // transaction, and the accounts and items they touch are re-balanced
    // (Core::MarkDocumentDeleted). Needs the logged-in user's edit right for the document's
    // type (RuleError otherwise, nothing changed).
    void BillMarkDeleted(bool mark);
    // Cancels (true) or restores (false) entry `serial` and re-balances its accounts. A missing
    // entry shows "AcKaedMarkDeleted Error Locate AcDaly SerNo " with the serial. Needs the
    // edit right of the multiple entries (249) for one of theirs, of the journal entries (250)
    // for any other (RuleError otherwise, nothing changed).
    void AcKaedMarkDeleted(qint64 serial, bool mark);
    // Removes every entry of the current fbills document and re-balances their accounts.
    void DeleteAllBillKaeds();
    // Makes, updates or removes the automatic cash voucher (57 for bill types 1, 4 and 11, else
    // 58) of bill `serial` of type `type`, current in fbills, from its cash part Bl_CashAm, posts
    // the voucher's entry and links the two through BL_bill. Leaves fbills on the bill.
    void MakeSanad(int type, qint64 serial);
    // Adds the voucher of an instalment payment (57 for instalment type 67, 58 for 68) for
    // instalment `chequeSerial` paid into `cashAccount` on `date`, pointing (Bl_rcrd) to the
    // payment's entry, the current AcDaly row; leaves its serial in OpenBillSerNo. The voucher
    // gets no entry of its own.
    void MakeKistSanad(int type, qint64 chequeSerial, double cashAccount, const QDate &date);
    // Rebuilds the twin of saved transfer `serial` (type 30 or 31) in one transaction after
    // showing "عدد الأصناف " with its number of lines (Core::MakeTransferTwin);
    // SaveDocument does the same inside a transfer's save.
    void DoInOutIrsliah(qint64 serial);
    // The entries of the current fbills document that are not cancelled, by serial
    // (Core::DocumentEntriesSql lists them with their sums for the journal report); AcDaly is
    // left on the first and OpenKaedSerNo holds it (0 when there is none). The button engine's
    // "BShowKaed" runs it and then shows them (Core::setBillShowKaed).
    QList<qint64> BillShowKaed();

    Platform::Connection &connection() const { return m_connection; }

    // ---- datasets of the company database
    Platform::Dataset fbills, fborder, FBordSNo, BlAcNext, Checks;
    Platform::Dataset facmast, AcMCon, finmast, INVMAST, INVExpDate;
    Platform::Dataset AcDaly, Actran, Counters, Accnts, TCurType, TCurPrices, SalePrice;
    Platform::Dataset MakerMast, MakerDetail, Hales, HalesTables, VatMaster, VatDetail;
    Platform::Dataset GrpOptions, Temp, AcLocation, AcSLocation, AcSLocation3;
    Platform::Dataset SmsMessage, SmArchv;
    // code tables
    Platform::Dataset INVENTORY, InvTypes, UnitsTypes, Classif, AcFamily, AcIncome, AcJob,
        AcFeah, SMNesbah, SMSefah, Projects, CreditCard, Kitchens, Nadel, ItemsSort, TableCase,
        TablePeriod, AcMSalePrice, TabtInvnt, TAcType, WBANK;
    // per-currency accounts
    Platform::Dataset CashAccnts, ChecksInAc, ChecksOutAc, BanksAc, ChecksBnkIn;
    // queries
    Platform::Dataset QAcNames, QInNames, QBlDalySN, QMakeSanad, QBillItems;
    // the accounts list: every account in number order with its currency, classification and
    // section names (the list window gives it its own conditions and order)
    Platform::Dataset QAcMastL;
    Platform::Dataset Query1, Query2, ADOQuery1;

    // ---- name lists
    std::array<QString, 5> ChequeStateNames;
    std::array<QString, 8> WeekDayNames;        // 1..7, 1 = Sunday
    std::array<QString, 8> WeekDayShortNames;   // 1..7

    // ---- current document type and its Counters options
    int DocType = 0;
    int PrevDocType = 0;
    int CountersFlag = 0;
    int DuplPolicy = 0;
    int DefSalePrice = 0;
    bool VatFromTot = false;
    bool SerNoMaxNext = false;
    bool GiveSerNo = false;
    bool CurDate = false;
    bool Notes2AcKaed = false;
    bool CounterAccnt = false;
    bool PrintOrgnNo = false;
    bool IrsliahNoPricePrint = false;
    bool PrintPricesDisount = false;
    bool ShowBalPrint = false;
    bool ShowBonus = false;
    bool ExpDate = false;
    bool A5Paper = false;
    bool SkipNameUnit = false;
    bool BillPrintSmall = false;
    bool ShowSalesMan = false;
    bool ShowDiscAmnt = false;
    bool ShowJmlhQnt = false;
    bool ShowProject = false;
    bool ShowSerNo = false;
    bool NoUpdAftrPrint = false;
    bool ShowCntr = false;

    // ---- company options, copied when a company is opened
    int WorkType = 0;
    int LocalDecimals = 2;
    int DefCurDecimals = 2;
    int PriceDecimals = 2;
    int MainInvNum = 0;
    bool UseSubStores = false;
    int SmsCompany = 0;
    int ServicePercent = 0;
    bool UseServicePC = false;
    bool MinCharge = false;
    double MinChargeAdult = 0;
    double MinChargeChild = 0;
    bool MergeDispatchQty = false;
    bool RoundSalePayment = false;
    bool LedgerShowDueCheques = false;
    bool LedgerShowUnbilled = false;
    bool OrgnAsBarcode = false;
    bool AlwaysMaxScrn = false;
    bool PostDispatchRetail = false;
    bool EndServiceLastAttendance = false;
    bool SnfUseSize = false, SnfLenght = false, SnfWidth = false, SnfHeight = false, SnfCntr = false;
    bool BilPayAmnt = false;
    bool BillHPay = false;
    bool EradNoTradPrfLos = false;
    bool SumOrdQnt = false;
    bool InvEngSrch = false;
    bool EnglishNoInWords = false;
    bool AutoBackUp = false;
    QString BackUpDrive;
    bool DueChequeAlert = false, GrpExpDateShow = false, GrpInvMinRepShow = false,
         GrpInvMaxRepShow = false;
    bool GrpInvOrgn2Show = false;
    bool UseAcClassif = false;
    bool DoNotChkQnt = false;
    bool AddAllSubInvToSenf = false;
    QDate FiscalBegin, FiscalEnd, NoUpdateBefore;
    int InSearchMode = 0;

    // ---- user, company and rights
    QString CurUserCode;
    QString CurGroupName;
    QString DataDrive;
    QString DataFolder;
    bool IsAdmin = false;
    bool CanRebalAccounts = false;
    bool CanRebalItems = false;
    bool CanRenumber = false;
    bool CanEditPrices = false;
    bool PurchaseAllRight = false;

    // ---- hand-over values between windows
    qint64 OpenBillSerNo = 0;
    qint64 OpenKaedSerNo = 0;
    double OpenBillNum = 0;
    qint64 OpenRecNo = 0;
    double CardNum = 0;
    qint64 LinkSerNo = 0;
    bool SearchPicked = false;
    double PickedNum = 0;
    double LineItemNo = 0;
    int AcSearchClassif = 0;
    int AcSearchClassifAll = 0;
    int InSearchType = 0;
    int InSearchTypeAll = 0;
    int AcSearchMode = 0;
    int DocSide = 0;
    double RetailSalesAccount = 0;
    qint64 DiscountAccount = 0;
    qint64 CommissionAccount = 0;
    double BillCashAccount = 0;
    QString DefaultPrinterName;

    // ---- button engine and printing
    bool BrowseMode = true;
    bool NewRecordMode = false;
    bool DocChanged = false;
    bool PrintDirect = false;
    bool BlAcNextEditing = false;

    // ---- line-entry scratch
    double LinePrice = 0;
    double LineTotal = 0;
    double LineQty = 0;

    // ---- list and report state
    int ListPeriodMode = 0;
    int DateFilter = 0;
    bool RelocateList = false;
    std::array<int, 13> AcListFilterFlags{};
    std::array<qint64, 14> AcListFilterValues{};
    double RepBal1 = 0, RepBal2 = 0, RepBal3 = 0, RepBal4 = 0;
    double LedgerBal1 = 0, LedgerBal2 = 0;
    double ScratchSum = 0;
    int ListRowDocType = 0;
    QString RebalCaption;
    int ScreenWidth = 0;

private:
    void defineDatasets();
    void clearCountersOptions();
    static void setDisplayFormats(Platform::Dataset &dataset, const QStringList &fields,
                                  const QString &format);

    Platform::Connection &m_connection;
    bool m_linePricesInPriceDecimals = false;
};

namespace Core {
// The documents' account-currency column of Fbills: "Bl_", two kasra marks (U+0650), "AcCur".
const QString &accountCurrencyColumn();
} // namespace Core

// The single instance, created at start.
extern TDataModule1 *DataModule1;
