#pragma once

#include <QDateEdit>
#include <QTimeEdit>

#include <optional>

namespace Platform {

// What the date box and the time box share: a date or time edit into which the date or time is
// typed whole, as it is read, instead of section by section.
//
// The text is a plain line reading left to right, also in a right-to-left window (at the
// window's reading edge there). A key is taken as the box's keyOf() says (digits of any script,
// the separators) or not at all. Entering the box, by the keyboard or by a click, selects its
// text, so that what is typed replaces it (a second click places the caret); Tab leaves the box. Enter, leaving the box, Up and Down and a save
// (DataControl::commit) read the typed text with valueOf(); a text that cannot be read is
// refused with refusalOf()'s message: the box keeps the focus and the text to be corrected, its
// value stays as it was and nothing else hears that the box was left. Up and Down (and the
// wheel) step the value. The box reads its typed text first, before the window's own filters of
// the box see the key or the focus leave.
//
// Edit is QDateEdit or QTimeEdit, so that the boxes stay what their callers take them for.
template<class Edit>
class TypedDateTimeEdit : public Edit
{
public:
    explicit TypedDateTimeEdit(QWidget *parent);

    // Reads the typed text into the value when it differs from the value's text (the value's
    // signals are sent when it changes). Returns false when the text cannot be read: the message
    // has been shown, the box has the focus back with its text selected, the value is unchanged.
    bool takeTypedText();
    // Whether the box shows the person's typing rather than its value.
    bool hasTypedText() const;

    // Wide enough for the widest value, never less (also where a window sets a smaller least
    // width).
    QSize minimumSizeHint() const override;

protected:
    // The text shown for `value`.
    virtual QString textOf(const QDateTime &value) const = 0;
    // The value a typed text stands for; nothing when it stands for none.
    virtual std::optional<QDateTime> valueOf(const QString &text) const = 0;
    // The message refusing a typed text.
    virtual QString refusalOf(const QString &text) const = 0;
    // The character a typed one is taken as; a null QChar when the box does not take it.
    virtual QChar keyOf(QChar typed) const = 0;
    // The value `steps` steps (Up, Down, the wheel) from the one the box holds.
    virtual QDateTime steppedBy(int steps) const = 0;
    // The person has changed the text (bound boxes start editing here).
    virtual void textTyped() {}

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void stepBy(int steps) override;
    QAbstractSpinBox::StepEnabled stepEnabled() const override;
    QString textFromDateTime(const QDateTime &value) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &position) const override;
    void fixup(QString &text) const override;

private:
    void showValue(const QDateTime &value);
    void alignText();

    // The typed text has just been refused (until the events being handled are done), and that
    // text.
    bool m_justRefused = false;
    QString m_refusedText;
    // The box has just been entered by a click, its text selected: the click's own press,
    // moves and release do not place the caret.
    bool m_selectedByClick = false;
};

extern template class TypedDateTimeEdit<QDateEdit>;
extern template class TypedDateTimeEdit<QTimeEdit>;

} // namespace Platform
