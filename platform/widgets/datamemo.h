#pragma once

#include "datacontrol.h"

#include <QPlainTextEdit>

namespace Platform {

// A multi-line text box bound to a text field (see DataControl). Typing puts the dataset in
// edit state; the text is written when the focus leaves the box. Enter starts a new line.
class DataMemo : public QPlainTextEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(bool latinInput READ latinInput WRITE setLatinInput)

public:
    explicit DataMemo(QWidget *parent = nullptr);

    using DataControl::isReadOnly;
    using DataControl::setReadOnly;

    // Latin layout while the box has the focus, Arabic again when it leaves.
    bool latinInput() const { return m_latinInput; }
    void setLatinInput(bool latin);

protected:
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;

    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextChanged();

    bool m_latinInput = false;
};

} // namespace Platform
