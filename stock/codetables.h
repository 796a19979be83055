#pragma once

#include <QDate>
#include <QString>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Stock {

// The rules of the small code tables the code-table window edits, by the window's Tag:
//
//   Tag  table         page        type  a row is in use while
//   0    INVENTORY     sub-stores   45   a document line names the store (Fborder.Or_InvNo) or
//                                        an item holds an opening quantity in it
//   1    Hales         halls       201   a document names the hall (Fbills.Bl_HaleNo)
//   2    CreditCard    general     210   a document names the card type (Bl_CrCard)
//   3    Kitchens      kitchens    202   an item names the kitchen (Finmast.M_Ktchn)
//   4    Nadel         general     211   a restaurant document (Bl_Class 3) names the waiter
//   5    InvTypes      general     220   an item has the type (M_type); 0 to 2 are built in
//   6    UnitsTypes    general     225   an item has the unit (M_UType) or wholesale unit
//   7    Classif       general     226   an account has it (Ms_Classif); below 7 built in
//   8    AcLocation    geography   227   a second-level row or an account is in the region
//   9-12 AcFamily, AcIncome, AcJob, AcFeah  227  an account has it (Ms_Family ... Ms_Feah)
//   13   Projects      general     227   a document names the project (Bl_Project)
//   14-16 WDegree, WCertif, WSpecial  228  an employee has it (Worker.W_Degree, W_Certif,
//                                        W_Special)
//
// Every table is keyed by a whole number (INVN_NO for the stores, Num otherwise); numbers are
// always bound values. The routines that write check what they need themselves (numbers, the
// protected rows, use elsewhere, the user's rights for the table's document type) and write
// all or nothing; refusals are RuleErrors with the message to show.
class CodeTables
{
public:
    enum class Page { SubStores, Halls, Kitchens, Geography, General };

    struct Table
    {
        int tag;
        const char *table;          // its name in the company database
        const char *numberColumn;   // INVN_NO or Num
        Page page;
        int docType;                // the rights category (DataModule1.DocType of the menu)
    };

    // The table of a Tag; nullptr outside 0 to 16.
    static const Table *byTag(int tag);

    explicit CodeTables(Platform::Connection &connection);

    // Item types 0 to 2 (Tag 5) and account classifications below 7 (Tag 7) are built in:
    // they can be neither edited nor deleted.
    static bool isProtected(int tag, double number);

    // How many records use `number` of the table of `tag` (see the class comment); 0 for a tag
    // whose users are not in this company (no employee table yet).
    int usage(int tag, double number) const;

    // The largest number of `table` + 1, or 1 when it is empty.
    qint64 nextNumber(const QString &table, const QString &numberColumn) const;

    // Whether a row of `table` other than the one of rowid `exceptKey` (0: none) has `number`.
    bool numberTaken(const QString &table, const QString &numberColumn, double number,
                     qint64 exceptKey = 0) const;

    // The message refusing to delete row `number` of the table of `tag`, or empty when it may
    // go: "لا يمكن حذف هذه التصنيفات" for a built-in row, "يوجد ملفات مرتبطة به  .. لا يمكن
    // حذفه" for a row in use.
    QString deleteRefusal(int tag, double number) const;

    // Checks and posts the row being added or edited in `table` (the code table of `tag`):
    // the user's Add or Edit right for the table's type, a number (whole, above or equal to 0:
    // "يجب تسجيل الرقم"), no other row with it ("خطأ : الرقم مسجل"), a built-in row unchanged
    // ("لا يمكن تعديل هذه التصنيفات"). Nothing when no row is being edited.
    void saveRow(int tag, Platform::Dataset &table) const;

    // Deletes the current row of `table` after the same checks as deleteRefusal and the Edit
    // right, in one transaction with what belongs to it: a hall's tables (HalesTables), a
    // store's item rows (INVMAST, all empty by then).
    void removeRow(int tag, Platform::Dataset &table) const;

    // The geography levels below the regions. `level` 2 is AcSLocation (Num, Num2), 3 is
    // AcSLocation3 (Num, Num2, Num3). A row is in use while the level below has rows under it
    // or an account is placed in it (Ms_Location, Ms_SLocation, SLocation3).
    int geographyUsage(int level, double num, double num2, double num3 = 0) const;
    // The level (1 the region, 2, 3) whose number the level row being edited lacks, the row's
    // own before those above it; 0 when it has them all or is not being edited.
    static int geographyNumberMissing(int level, Platform::Dataset &table);
    // Posts the level row being edited when it has a name. A new row without one (nothing typed
    // but the proposed number) is dropped; a row changed to have none is left as it is. Before
    // any statement, a named row lacking a number is refused with "يجب تسجيل الرقم في" and the
    // caption of the level to fill ("الرئيسي", "المستوى الثاني", "المستوى الثالث"), then the
    // user's rights are asked and a number another row under the same parent has is refused
    // ("خطأ : الرقم مسجل"). True when the row was posted.
    bool saveGeographyRow(int level, Platform::Dataset &table) const;
    // Deletes the current level row, refused with "يوجد ملفات مرتبطة به  .. لا يمكن حذفه"
    // while it is in use.
    void removeGeographyRow(int level, Platform::Dataset &table) const;

    // Adds a row (quantities 0) of `store` to every item that has none, in one transaction.
    // Refused with "لا توجد مخازن فرعية لإضافتها" for store 0 and "لا توجد إصناف لإضافة مخازن
    // فرعية" when there are no items. Returns the number of rows added.
    int addStoreToAllItems(int store) const;

    // Frees every table booked (Flag 1) for a day before `today`: Flag 0, no name, mobile,
    // notes, period or booking date. Returns how many were freed.
    int cancelPastBookings(const QDate &today) const;

    // The store statistics of the sub-stores page: per store INV_NO, INVN_DESC and cinv_num
    // (its item rows), and the item rows of all stores (cinv_num). Sets the statements only.
    static void prepareStoreStatistics(Platform::Dataset &perStore, Platform::Dataset &total);

private:
    void checkRights(int tag, bool adding) const;

    Platform::Connection &m_connection;
};

} // namespace Stock
