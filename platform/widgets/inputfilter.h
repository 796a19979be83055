#pragma once

#include "platform/columninfo.h"
#include "platform/typednumber.h"

#include <QChar>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

namespace Platform {

// Decides about one typed character of a line edit: `text` is the edit's text as it stays (a
// selection being typed over is not part of it) and `position` is where the character goes in
// it. Returns the character to insert (the same one or another), or a null QChar to refuse it.
// Number boxes use it to take digits in any script, one decimal mark and a leading minus
// (numberKeysFilter).
using InputFilter = std::function<QChar(QChar typed, const QString &text, int position)>;

// The filter of a number box taking `keys` (Platform::numberKey).
InputFilter numberKeysFilter(NumberKeys keys);
// The filter of a box or grid cell bound to a field of `type` for which the window sets none:
// signed whole numbers for INTEGER fields, signed decimals for REAL ones (the field's own rules
// refuse what they do not allow); empty for other types.
InputFilter fieldNumberFilter(FieldType type);

// Runs an InputFilter on the printable characters typed into a line edit (editing keys,
// shortcuts and pasted text pass unfiltered). A refused character is not inserted and the edit
// says so in a tip beside it. The hook is a child of the edit.
//
//     InputFilterHook::install(edit, [](QChar c, const QString &, int) {
//         return c.isDigit() ? c : QChar(); });
class InputFilterHook : public QObject
{
    Q_OBJECT

public:
    // Sets the edit's filter, replacing any earlier one; an empty filter removes it.
    static void install(QLineEdit *edit, InputFilter filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InputFilterHook(QLineEdit *edit, InputFilter filter);

    InputFilter m_filter;
    bool m_replacing = false;
};

} // namespace Platform
