/*
 * Saves and removes the current row of the shared items table, together with the store rows,
 * expiry rows and formulas that belong to it. ItemFile keeps only a reference to the data module
 * and the document type whose rights apply; the row and its editing state are read from the
 * datasets on each call. Saving settles a store row being typed, checks the item, posts it and
 * then lets the balance follow the stores. Removing first establishes whether the item is in use,
 * then deletes dependent rows and item in one transaction, and the pictures last.
 */
#include "itemfile.h"

#include "itemrules.h"

#include "core/balances.h"
#include "core/datasettransaction.h"
#include "core/docrights.h"
#include "core/recordpictures.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/errors.h"

#include <QLatin1Char>

#include <cmath>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Being noreturn, it lets save use the number right after the check that it is present.
[[noreturn]] void refuse(const char *message)
{
    throw Platform::RuleError(text(message));
}

[[noreturn]] void refuseRights()
{
    throw Platform::RuleError(text("ليس لديك صلاحيات التعامل مع المستند") + QLatin1Char('\n')
                              + text("راجع الصلاحيات من مدير النظام"));
}

// A whole number of 1 to 10 digits, or nothing.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The upper bound is exclusive: 9999999999 passes and 10000000000 does not. 0, negative
    // numbers and fractions such as 12.5 give nothing as well.
    if (!ok || number < 1 || number >= 1e10 || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

} // namespace

ItemFile::ItemFile(TDataModule1 &dataModule, int rightsType)
    : m_dm(dataModule)
    , m_rightsType(rightsType)
{
}

void ItemFile::save()
{
    Platform::Dataset &items = m_dm.finmast;
    const bool adding = items.state() == Platform::DatasetState::Insert;
    const Core::DocRights rights = Core::DocRightsOf(m_rightsType);
    // The store row being typed in the card's sub-store grid (the grid is entered once the
    // item is stored): stored as a move to another row would store it.
    Platform::Dataset &stores = m_dm.INVMAST;
    // A new item is left out because its store rows exist only once it is stored.
    if (!adding && stores.isActive() && stores.isEditing()) {
        if (!rights.canEdit)
            refuseRights();
        stores.checkBrowseMode();
    }
    // With sub-stores the item's opening quantity is its stores' openings: a store's opening
    // typed in the grid (stored as the grid leaves its row or here) shows in the item's opening
    // and balance once saved.
    const auto followStores = [this, &items] {
        // Skipped while the item row is being edited, so the recalculation only meets a posted
        // row.
        if (m_dm.UseSubStores && items.isActive() && !items.isEmpty() && !items.isEditing())
            Core::RecalcItemBalance();
    };
    if (!items.isEditing()) {
        // Even with no item edit pending, a store row posted above or earlier by the grid may have
        // changed an opening, so the balance is still brought up to date.
        followStores();
        return;
    }
    if (adding ? !rights.canAdd : !rights.canEdit)
        refuseRights();

    Platform::Connection &db = m_dm.connection();
    ItemRules rules(db);
    const std::optional<qint64> number = wholeNumber(items.field(text("M_NUM")).value());
    if (!number)
        refuse("يجب تسجيل الرقم");
    // Stays 0 for a new item, so giving one an opening quantity counts as a change and needs the
    // same permission as altering a stored one.
    double storedOpening = 0;
    if (adding) {
        if (rules.exists(*number))
            refuse("خطأ : رقم الصنف مسجل لصنف آخر");
    } else {
        // The stored number and opening are read from the table because the dataset's row already
        // contains the typed values. The row is found by its key, which does not depend on the
        // number.
        Platform::Statement stored(db,
                                   text("SELECT M_NUM, M_BBAL FROM Finmast WHERE M_SerNo = :k"));
        stored.bind({{text("k"), items.currentKey()}});
        if (stored.next()) {
            if (stored.value(0).toDouble() != double(*number))
                refuse("لا يمكن تعديل رقم الصنف");
            storedOpening = stored.value(1).toDouble();
        }
    }
    if (items.field(text("M_name")).asString().trimmed().isEmpty())
        refuse("يجب تسجيل اسم الصنف");
    if (rules.originalNumberTaken(items.field(text("M_orgn")).asString(), double(*number)))
        refuse("تكرار الرقم الأصلي");
    // The opening is compared with the stored one, so an item with opening 12 can be saved by a
    // user without the permission as long as 12 stays.
    if (!m_dm.UseSubStores && !m_dm.CanRebalItems
        && items.field(text("M_BBAL")).asFloat() != storedOpening)
        refuse("ليس لديك صلاحية تعديل الرصيد الافتتاحي للأصناف");
    items.post();
    followStores();
}

bool ItemFile::isAbandoned() const
{
    Platform::Dataset &items = m_dm.finmast;
    // A row being inserted is examined even if the table has no rows yet.
    if (!items.isActive() || (items.isEmpty() && items.state() != Platform::DatasetState::Insert))
        return false;
    return items.field(text("M_name")).asString().trimmed().isEmpty()
        && items.field(text("M_BBAL")).asFloat() == 0
        && ItemRules(m_dm.connection()).usage(items.field(text("M_NUM")).asFloat()).lines == 0;
}

bool ItemFile::remove(Removal removal)
{
    Platform::Dataset &items = m_dm.finmast;
    if (!items.isActive())
        return false;
    if (items.state() == Platform::DatasetState::Insert) {
        // Closing the card cancels a new row only if it is abandoned; one with a name or an
        // opening stays in the dataset for the caller to deal with. The result is false either
        // way, as no stored item was removed.
        if (removal == Removal::Delete || isAbandoned())
            items.cancel();
        return false;
    }
    if (items.isEmpty())
        return false;
    const Core::DocRights rights = Core::DocRightsOf(m_rightsType);
    const double item = items.field(text("M_NUM")).asFloat();
    const ItemRules::Usage usage = ItemRules(m_dm.connection()).usage(item);
    // isAbandoned looks only at name, opening and document lines, so isUnused is asked too: it
    // also covers the other uses of an item. A row being edited is never discarded.
    if (removal == Removal::DiscardAbandoned) {
        if (items.isEditing() || !isAbandoned() || !usage.isUnused()
            || !(rights.canAdd || rights.canEdit))
            return false;
    } else {
        if (!rights.canEdit)
            refuseRights();
        const QString refusal = ItemRules::removalRefusal(usage);
        if (!refusal.isEmpty())
            throw Platform::RuleError(refusal);
    }

    // Serial and item number are read before the deletion, after which they can no longer be taken
    // from the current row.
    const qint64 serial = items.field(text("M_SerNo")).asLongLong();
    Platform::Connection &db = m_dm.connection();
    Core::DatasetTransaction tx(db, {&items, &m_dm.INVMAST, &m_dm.INVExpDate, &m_dm.MakerMast,
                                     &m_dm.MakerDetail});
    const Platform::Params itemParam{{text("item"), item}};
    // The dependent rows go first. The formulas removed are those that produce the item, matched
    // by MK_SANF.
    db.execute(text("DELETE FROM INVMAST WHERE INV_NUM = :item"), itemParam);
    db.execute(text("DELETE FROM INVExpDate WHERE INV_NUM = :item"), itemParam);
    db.execute(text("DELETE FROM MakerDetail WHERE MK_SANF = :item"), itemParam);
    db.execute(text("DELETE FROM MakerMast WHERE MK_SANF = :item"), itemParam);
    // Goes through the dataset and not a direct statement so that the table's own delete rule
    // runs.
    items.deleteRecord();
    tx.commit();
    // Files cannot be rolled back with the database, so they are deleted only after the commit.
    Core::RecordPictures(Dm1F ? Dm1F->CurGroupCode : QString())
        .remove(Core::RecordPictures::Kind::Item, serial);
    return true;
}

void ItemFile::removeStoreRow()
{
    Platform::Dataset &stores = m_dm.INVMAST;
    const bool inserting = stores.state() == Platform::DatasetState::Insert;
    if (!stores.isActive() || (stores.isEmpty() && !inserting))
        return;
    // A store row not yet stored is merely cancelled, which needs no right and no check for
    // movements.
    if (inserting) {
        stores.cancel();
        return;
    }
    if (!Core::DocRightsOf(m_rightsType).canEdit)
        refuseRights();
    const double item = stores.field(text("INV_NUM")).asFloat();
    if (ItemRules(m_dm.connection()).storeLines(item, stores.field(text("INV_NO")).asInt()) > 0)
        refuse("يوجد حركات مسجلة على المخزن الفرعي .. لا يمكن حذفه");
    stores.deleteRecord();
}

} // namespace Stock
