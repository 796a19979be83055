/*
 * Fills a drop-down from the rows of a lookup dataset, each item showing the name and carrying the
 * key as its data. setLookup ties the lookup's signals to reloadItems, which rebuilds the items
 * and then has the bound field shown again. A row picked by the user goes the other way, its key
 * being written to the field. QComboBox has no read-only mode, so a flag is tested in the popup,
 * key, wheel and write paths.
 */
#include "datalookupcombobox.h"

#include "lookupkey.h"
#include "openlistkeys.h"
#include "readonlylook.h"

#include "platform/dataset.h"
#include "platform/field.h"

#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace Platform {

DataLookupComboBox::DataLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , DataControl(this)
{
    // QComboBox emits activated for the user's choice and not for setCurrentIndex, so showing a
    // field does not write it back.
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_controlReadOnly)
            writeUserValue(userValue());
    });
    giveOpenListKeysToItsRows(this);
    updateReadOnly();
}

void DataLookupComboBox::setLookup(Dataset *lookupDataset, const QString &keyField,
                                   const QString &listField)
{
    // Without this the former dataset would go on reloading the list, and a second call with the
    // same dataset would reload it twice for each change.
    for (const QMetaObject::Connection &connection : std::as_const(m_lookupConnections))
        disconnect(connection);
    m_lookupConnections.clear();
    m_lookup = lookupDataset;
    m_keyField = keyField;
    m_listField = listField;
    if (lookupDataset) {
        auto reload = [this] { reloadItems(); };
        m_lookupConnections = {
            connect(lookupDataset, &Dataset::rowsReset, this, reload),
            connect(lookupDataset, &Dataset::rowInserted, this, reload),
            connect(lookupDataset, &Dataset::rowRemoved, this, reload),
            connect(lookupDataset, &Dataset::stateChanged, this, [this](DatasetState state) {
                if (state == DatasetState::Browse)
                    reloadItems();   // a posted row may have a new name or key
            }),
        };
    }
    reloadItems();
}

Dataset *DataLookupComboBox::lookupDataset() const
{
    return m_lookup;
}

void DataLookupComboBox::reloadItems()
{
    // Clearing and adding items moves the current index; the blocker keeps those changes from
    // being signalled until the function ends.
    const QSignalBlocker blocker(this);
    clear();
    // The items are already cleared here, so a lookup that is closed or in the middle of an edit
    // leaves the list empty; its return to Browse fills it again.
    if (m_lookup && m_lookup->isActive() && !m_lookup->isEditing()) {
        Field *key = m_lookup->findField(m_keyField);
        Field *name = m_lookup->findField(m_listField);
        if (key && name) {
            for (int row = 0; row < m_lookup->recordCount(); ++row) {
                const QVariant nameValue = m_lookup->valueAt(row, name->index());
                addItem(Field::displayTextOf(nameValue, name->type(), name->displayFormat()),
                        m_lookup->valueAt(row, key->index()));
            }
        }
    }
    // clear() also dropped the selected row, so the field's key is looked for again in the new
    // items.
    refresh();
}

int DataLookupComboBox::indexOfKey(const QVariant &key) const
{
    // The first match wins when two rows share a key; -1 means that no row has it.
    for (int i = 0; i < count(); ++i)
        if (sameLookupKey(itemData(i), key))
            return i;
    return -1;
}

void DataLookupComboBox::showField(const Field *field)
{
    // Index -1 leaves the box without a chosen row, both when there is no field and when its key
    // is not in the list.
    setCurrentIndex(field ? indexOfKey(field->value()) : -1);
}

void DataLookupComboBox::applyReadOnly(bool readOnly)
{
    m_controlReadOnly = readOnly;
}

QVariant DataLookupComboBox::userValue() const
{
    return currentData();
}

void DataLookupComboBox::showPopup()
{
    if (!m_controlReadOnly)
        QComboBox::showPopup();
}

void DataLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_controlReadOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DataLookupComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_controlReadOnly) {
        // An ignored wheel event passes on to the parent, so a scrolling area around the box can
        // still scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DataLookupComboBox::paintEvent(QPaintEvent *)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    paintComboAsField(this, option);
}

} // namespace Platform
