#pragma once

#include <QString>
#include <QVariant>

namespace Platform {

// The rich texts kept in the database (company header and footer texts): RTF as the company
// files hold it, HTML, or plain UTF-8 text. The report engine prints them as HTML.
class RichText
{
public:
    // HTML for any of the three forms; empty for an empty or null value.
    static QString toHtml(const QVariant &value);
    // The text a reader sees, without formatting.
    static QString toPlainText(const QVariant &value);
    // True when the value shows no text at all (blanks and empty paragraphs count as none).
    static bool isBlank(const QVariant &value);
};

} // namespace Platform
