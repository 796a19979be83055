#pragma once

#include "datacontrol.h"

#include <QCheckBox>

namespace Platform {

// A check box bound to a boolean field (see DataControl). A click puts the dataset in edit
// state and writes the new value at once; a read-only check box ignores clicks and Space.
class DataCheckBox : public QCheckBox, public DataControl
{
    Q_OBJECT

public:
    explicit DataCheckBox(QWidget *parent = nullptr);
    explicit DataCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;

    void nextCheckState() override;

private:
    void onClicked(bool checked);

    bool m_controlReadOnly = true;
};

} // namespace Platform
