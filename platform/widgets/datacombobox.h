#pragma once

#include "datacontrol.h"

#include <QComboBox>

namespace Platform {

// A drop-down list of fixed strings bound to a field (see DataControl). The field holds the
// chosen item's text, its index (0 for the first item) or the number the item stands for
// (setItemValues: status 1 and 2, kinds 1 to 3). Picking an item puts the dataset
// in edit state and writes at once. A value that is not in the list shows no item. A read-only
// combo box does not open and ignores the wheel and keys that change the item.
//
//     vatKind->setItems({QStringLiteral("بدون"), QStringLiteral("شامل")});
//     vatKind->setValueMode(DataComboBox::ValueMode::Index);
//     vatKind->setDataField(&bills, QStringLiteral("Bl_IncVat"));
class DataComboBox : public QComboBox, public DataControl
{
    Q_OBJECT

public:
    enum class ValueMode { Text, Index, Value };

    explicit DataComboBox(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    // The whole numbers the items stand for, one per item in order; selects ValueMode::Value.
    void setItemValues(const QList<int> &values);
    ValueMode valueMode() const { return m_valueMode; }
    void setValueMode(ValueMode mode);

    void showPopup() override;

protected:
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;

    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ValueMode m_valueMode = ValueMode::Text;
    bool m_controlReadOnly = true;
};

} // namespace Platform
