#pragma once

#include "datacontrol.h"

#include <QLabel>

namespace Platform {

// A label showing a field's display text on the current row (see DataControl); never edited,
// and left in its own colours.
class DataLabel : public QLabel, public DataControl
{
    Q_OBJECT

public:
    explicit DataLabel(QWidget *parent = nullptr);

protected:
    void showField(const Field *field) override;
    void changeEvent(QEvent *event) override;
    void applyReadOnly(bool) override {}
    QVariant userValue() const override { return {}; }
    bool paintsReadOnlyLook() const override { return false; }
};

} // namespace Platform
