#pragma once

#include <QChar>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

namespace Platform {

// Decides about one typed character of a line edit, given the edit's text before it: returns
// the character to insert (the same one or another), or a null QChar to swallow it. Number
// fields use it to keep digits and one decimal point.
using InputFilter = std::function<QChar(QChar typed, const QString &text)>;

// Runs an InputFilter on the printable characters typed into a line edit (editing keys,
// shortcuts and pasted text pass unfiltered). The hook is a child of the edit.
//
//     InputFilterHook::install(edit, [](QChar c, const QString &) {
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
