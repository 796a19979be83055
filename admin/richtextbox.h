#pragma once

#include "platform/widgets/datacontrol.h"

#include <QTextBrowser>

namespace Admin {

// A company header or footer text (a rich-text BLOB field of GroupOptions) as the options window
// shows it: read-only in place, formatted; a double-click opens an editor with bold, italic,
// underline, alignment, font and size, and what is accepted there is written into the field as
// HTML (which the report templates print). At most `maxLength` characters of text.
class RichTextBox : public QTextBrowser, public Platform::DataControl
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }

    // Writes `html` into the field, as the editor does when accepted; false when the control
    // is read-only, the text is too long (a message is shown) or the field refused it.
    bool writeHtml(const QString &html);
    // Opens the editor on the field's text; returns whether a new text was written.
    bool editText();

signals:
    // A new text was written into the field (by the editor or writeHtml).
    void written();

protected:
    void showField(const Platform::Field *field) override;
    void applyReadOnly(bool) override {}
    QVariant userValue() const override { return m_value; }
    bool paintsReadOnlyLook() const override { return false; }

    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QVariant m_value;
    int m_maxLength = 200;
};

} // namespace Admin
