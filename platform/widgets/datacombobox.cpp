/*
 * Maps between the bound field and the current item, by text, by index or by the number kept as
 * item data. showField() turns the field's value into an item and userValue() turns the item back
 * into a value, so the two must agree on every mode. A pick is written from activated(), which
 * setCurrentIndex() does not emit, so showing a value does not write it back.
 */
#include "datacombobox.h"

#include "openlistkeys.h"
#include "readonlylook.h"

#include "platform/field.h"

#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace Platform {

DataComboBox::DataComboBox(QWidget *parent)
    : QComboBox(parent)
    , DataControl(this)
{
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_controlReadOnly)
            writeUserValue(userValue());
    });
    giveOpenListKeysToItsRows(this);
    updateReadOnly();
}

void DataComboBox::setItems(const QStringList &items)
{
    // clear() drops the item data too, so in Value mode setItemValues() has to follow each
    // setItems().
    clear();
    addItems(items);
    refresh();
}

void DataComboBox::setItemValues(const QList<int> &values)
{
    for (int i = 0; i < count() && i < values.size(); ++i)
        setItemData(i, values[i]);
    m_valueMode = ValueMode::Value;
    refresh();
}

void DataComboBox::setValueMode(ValueMode mode)
{
    m_valueMode = mode;
    refresh();
}

void DataComboBox::showField(const Field *field)
{
    if (!field || field->isNull()) {
        setCurrentIndex(-1);
        return;
    }
    if (m_valueMode == ValueMode::Index) {
        const int index = field->asInt();
        // With two items, 1 selects the second, while 2 or -1 selects none.
        setCurrentIndex(index >= 0 && index < count() ? index : -1);
    } else if (m_valueMode == ValueMode::Value) {
        setCurrentIndex(findData(field->asInt()));
    } else {
        setCurrentIndex(findText(field->asString()));
    }
}

void DataComboBox::applyReadOnly(bool readOnly)
{
    m_controlReadOnly = readOnly;
}

QVariant DataComboBox::userValue() const
{
    if (currentIndex() < 0)
        return {};
    switch (m_valueMode) {
    case ValueMode::Index:
        return currentIndex();
    case ValueMode::Value:
        return currentData();
    case ValueMode::Text:
        break;
    }
    return currentText();
}

void DataComboBox::showPopup()
{
    if (!m_controlReadOnly)
        QComboBox::showPopup();
}

void DataComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_controlReadOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DataComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_controlReadOnly) {
        // Once ignored, the wheel event goes on to the parent widget, so a scrolling page can
        // still move under the pointer.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DataComboBox::paintEvent(QPaintEvent *)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    paintComboAsField(this, option);
}

} // namespace Platform
