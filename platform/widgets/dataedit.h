#pragma once

#include "datacontrol.h"
#include "inputfilter.h"

#include <QLineEdit>

namespace Platform {

// A line edit bound to a field (see DataControl). Shows the field's display text (display
// format, dates as dd/MM/yyyy) and, while it has the focus, the plain value to edit. Typing
// puts the dataset in edit state; the text is written when the focus leaves the edit or Enter
// is pressed. Fields that take Latin text set latinInput (and latinCapsLock); such a box holds
// its digits in Latin form whatever digits were typed or pasted (Platform::latinDigits), so that
// an account number typed on the Arabic keyboard matches the same number typed in Latin. A box
// bound to a number field takes only what can be part of a number unless the window sets its
// own filter (fieldNumberFilter).
class DataEdit : public QLineEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(bool latinInput READ latinInput WRITE setLatinInput)
    Q_PROPERTY(bool latinCapsLock READ latinCapsLock WRITE setLatinCapsLock)

public:
    explicit DataEdit(QWidget *parent = nullptr);

    using DataControl::isReadOnly;
    using DataControl::setReadOnly;

    // Latin layout while the edit has the focus, Arabic again when it leaves; digits typed in
    // Arabic-Indic or Persian form show and are stored as Latin ones.
    bool latinInput() const { return m_latinInput; }
    void setLatinInput(bool latin);
    // With latinInput: Caps Lock on while the edit has the focus.
    bool latinCapsLock() const { return m_latinCapsLock; }
    void setLatinCapsLock(bool on);

    // A filter over the characters typed (digits only, one decimal point...); empty goes back
    // to the bound field's own (fieldNumberFilter). A Latin box hands it its digits in Latin
    // form.
    void setInputFilter(InputFilter filter);

    // A field may narrow to a few digits' width when its window is small (a line edit's own
    // least width follows the widest glyph of the Arabic font).
    QSize minimumSizeHint() const override;

protected:
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;

    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextEdited();
    QChar fieldKey(QChar typed, const QString &text, int position) const;
    void updateLatinInput();
    void alignText();

    bool m_latinInput = false;
    bool m_latinCapsLock = false;
};

} // namespace Platform
