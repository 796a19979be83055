/*
 * Filters a box's events and swallows those whose text would take it past its limit. Each key,
 * paste or input method commit is first reduced to a number of added characters, then measured
 * against the text that would remain once the selection is replaced. The limit and the caption are
 * asked for at the time of use, so they may change while the box lives.
 */
#include "textlimit.h"

#include "platform/field.h"
#include "platform/messageservice.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace Platform {

TextLimit::TextLimit(QWidget *box, Width width, Caption caption)
    : QObject(box)
    , m_box(box)
    , m_width(std::move(width))
    , m_caption(std::move(caption))
{
    box->installEventFilter(this);
}

void TextLimit::install(QWidget *box, Width width, Caption caption)
{
    if (!box)
        return;
    // At most one limit stays on a box: two would each filter the same keys. The box owns the new
    // one and deletes it with itself.
    delete box->findChild<TextLimit *>(QString(), Qt::FindDirectChildrenOnly);
    new TextLimit(box, std::move(width), std::move(caption));
}

QString TextLimit::refusal(const QString &caption, int width)
{
    const QString box = caption.isEmpty() ? QStringLiteral("هذا الحقل")
                                          : QStringLiteral("«") + caption + QStringLiteral("»");
    return QStringLiteral("النص أطول مما يتسع له %1 (الحد %2 حرفاً)").arg(box).arg(width);
}

int TextLimit::widthOf(const Field *field)
{
    if (!field || field->type() != FieldType::Text || field->kind() != FieldKind::Data)
        return 0;
    return field->width();
}

// The selection is not counted, since typing replaces it: 50 characters with 10 selected and 5
// added make 45. Any other kind of widget gives 0.
int TextLimit::lengthWith(int added) const
{
    if (const auto *line = qobject_cast<const QLineEdit *>(m_box))
        return int(line->text().size() - line->selectedText().size()) + added;
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(m_box)) {
        const QTextCursor cursor = memo->textCursor();
        return int(memo->toPlainText().size() - (cursor.selectionEnd() - cursor.selectionStart()))
            + added;
    }
    return 0;
}

bool TextLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return false;
    // Left for another control (not for a message or a list's popup): the next refusal tells.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_toldAt = -1;
    }
    int added = 0;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            added = int(QApplication::clipboard()->text().size());
        } else if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QString typed = key->text();
            // Enter's text is a control character that the printable test below would skip, yet in
            // a memo it adds one character.
            const bool newLine = qobject_cast<QPlainTextEdit *>(m_box)
                && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
            if (newLine)
                added = 1;
            else if (!typed.isEmpty() && typed.at(0).isPrint())
                added = int(typed.size());
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Only committed text counts; text still being composed is let through.
        added = int(static_cast<QInputMethodEvent *>(event)->commitString().size());
    }
    if (added == 0)
        return false;
    const int width = m_width ? m_width() : 0;
    const auto *line = qobject_cast<const QLineEdit *>(m_box);
    const auto *memo = qobject_cast<const QPlainTextEdit *>(m_box);
    const bool readOnly = (line && line->isReadOnly()) || (memo && memo->isReadOnly());
    if (width <= 0 || readOnly || lengthWith(added) <= width)
        return false;
    const int length = lengthWith(0);
    // With a limit of 50, a key refused at 50 is told once and later ones are silent; a paste of
    // 10 refused at 45 is told again because the length differs.
    if (m_toldAt != length) {
        m_toldAt = length;
        messages().showMessage(refusal(m_caption ? m_caption() : QString(), width));
    }
    return true;
}

} // namespace Platform
