/*
 * Turns a click into an immediate write through writeUserValue(), and blocks both halves of a
 * click, the change of the tick and the write, while the control is read-only.
 */
#include "datacheckbox.h"

#include "platform/field.h"

namespace Platform {

DataCheckBox::DataCheckBox(QWidget *parent)
    : DataCheckBox(QString(), parent)
{
}

DataCheckBox::DataCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , DataControl(this)
{
    connect(this, &QCheckBox::clicked, this, &DataCheckBox::onClicked);
    updateReadOnly();
}

void DataCheckBox::showField(const Field *field)
{
    setChecked(field && field->asBool());
}

void DataCheckBox::applyReadOnly(bool readOnly)
{
    m_controlReadOnly = readOnly;
}

QVariant DataCheckBox::userValue() const
{
    return isChecked();
}

void DataCheckBox::nextCheckState()
{
    if (!m_controlReadOnly)
        QCheckBox::nextCheckState();
}

void DataCheckBox::onClicked(bool checked)
{
    // QAbstractButton emits clicked() even when nextCheckState() left the tick alone, so the write
    // needs its own guard.
    if (m_controlReadOnly)
        return;
    writeUserValue(checked);
}

} // namespace Platform
