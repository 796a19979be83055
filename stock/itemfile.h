#pragma once

#include <QString>

class TDataModule1;

namespace Stock {

// Saving and removing the current item of the shared items table (DataModule1->finmast) as the
// item card does it. Each routine checks what it needs itself (the user's rights included), so
// that a refused save or removal changes nothing whatever the window's buttons allowed, and
// writes all or nothing. Refusals are RuleErrors carrying the message to show.
//
//     Stock::ItemFile file(*DataModule1, rightsType);   // rights of the card's document type
//     file.save();                                      // F8
//     file.remove(Stock::ItemFile::Removal::Delete);    // after the user confirmed
class ItemFile
{
public:
    enum class Removal {
        Delete,             // the delete button: refused with the reason while in use
        DiscardAbandoned,   // closing the card: an abandoned item goes, anything else stays
    };

    // `rightsType` is the document type whose rights apply (40, the items, from the menu).
    ItemFile(TDataModule1 &dataModule, int rightsType);

    // Checks the row being added or edited and posts it; the table's rules then complete it and
    // give a new item its store rows. A store row being typed for a stored item (INVMAST) is
    // posted first, an untouched new one dropped. With sub-stores the item's figures then follow
    // its stores (Core::RecalcItemBalance): the openings typed in the grid make its opening and
    // balance. Nothing else when no row is being edited. Refused,
    // the row left as it is, with:
    //   no Add right (new item) or Edit right: "ليس لديك صلاحيات التعامل مع المستند" and
    //     "راجع الصلاحيات من مدير النظام" on two lines;
    //   a number that is no whole number of 1 to 10 digits: "يجب تسجيل الرقم";
    //   a new item's number another item holds: "خطأ : رقم الصنف مسجل لصنف آخر";
    //   a stored item's number changed: "لا يمكن تعديل رقم الصنف";
    //   no name: "يجب تسجيل اسم الصنف";
    //   the original number of another item: "تكرار الرقم الأصلي";
    //   the opening quantity changed without the right to change it (CanRebalItems; with
    //     sub-stores it comes from the stores and is not checked here):
    //     "ليس لديك صلاحية تعديل الرصيد الافتتاحي للأصناف".
    void save();

    // Removes the current item. A new row not yet saved is only cancelled. A stored item is
    // removed in one transaction with its store rows (INVMAST), expiry rows (INVExpDate),
    // customer prices (the table's delete rule) and its own formulas (MakerMast, MakerDetail);
    // its picture files are deleted once that has been committed.
    // Delete: needs the Edit right and refuses with ItemRules::removalRefusal while document
    //   lines (of cancelled documents too), member items or formulas using it exist.
    // DiscardAbandoned: only an abandoned item (isAbandoned) goes, and only when it is unused
    //   and the user may add or edit items; otherwise nothing happens and nothing is said.
    // Returns whether a stored item was removed.
    bool remove(Removal removal);

    // Deletes the current store row of the item (INVMAST). Refused without the Edit right, and
    // with "يوجد حركات مسجلة على المخزن الفرعي .. لا يمكن حذفه" while document lines take the item
    // from or into that store.
    void removeStoreRow();

    // The current item has no name, an opening quantity of 0 and no document line.
    bool isAbandoned() const;

private:
    TDataModule1 &m_dm;
    int m_rightsType;
};

} // namespace Stock
