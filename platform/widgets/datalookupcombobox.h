#pragma once

#include "datacontrol.h"

#include <QComboBox>
#include <QPointer>

namespace Platform {

// A drop-down list over the rows of a lookup dataset, bound to a field (see DataControl): it
// shows the lookup rows' name column (`listField`) and stores the chosen row's `keyField` in
// the bound field. The list follows the lookup dataset when it is opened, re-read or changed;
// the lookup dataset does not move. Picking a row puts the dataset in edit state and writes at
// once. A read-only lookup combo box does not open and ignores the wheel and keys.
//
//     currency->setLookup(&currencies, QStringLiteral("Cur_No"), QStringLiteral("Cur_Name"));
//     currency->setDataField(&bills, QStringLiteral("Bl_Cur"));
class DataLookupComboBox : public QComboBox, public DataControl
{
    Q_OBJECT

public:
    explicit DataLookupComboBox(QWidget *parent = nullptr);

    void setLookup(Dataset *lookupDataset, const QString &keyField, const QString &listField);
    Dataset *lookupDataset() const;
    const QString &keyField() const { return m_keyField; }
    const QString &listField() const { return m_listField; }
    // The key of the row shown, invalid when none.
    QVariant currentKey() const { return currentData(); }

    void showPopup() override;

protected:
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;

    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reloadItems();
    int indexOfKey(const QVariant &key) const;

    QPointer<Dataset> m_lookup;
    QString m_keyField;
    QString m_listField;
    QList<QMetaObject::Connection> m_lookupConnections;
    bool m_controlReadOnly = true;
};

} // namespace Platform
