/*
 * Brings a stored text, whether RTF, HTML or plain, to HTML, and derives the plain text and the
 * blank test from that HTML. RTF goes through RtfReader, which walks the source once: braces push
 * and pop a character state, control words change it, and text is wrapped in tags for the state in
 * force and added to the current paragraph. Alignment and direction belong to the reader and not
 * to the brace groups.
 */
#include "richtext.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QTextDocument>

namespace Platform {

namespace {

// Bytes are read as UTF-8; null and invalid values become an empty text, for which toHtml()
// returns nothing.
QString textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

bool isRtf(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

// Reads the text, paragraphs, alignment and character styles of an RTF document into HTML.
// Destinations (font and colour tables, pictures, document information) are skipped.
class RtfReader
{
public:
    explicit RtfReader(const QString &rtf) : m_rtf(rtf) {}

    QString html()
    {
        parse();
        // Writes out the last paragraph, which need not end with \par.
        closeParagraph();
        return m_html;
    }

private:
    struct State
    {
        // Copied into each nested group, so everything inside a skipped destination is skipped
        // too, until its closing brace brings back the outer state.
        bool skip = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int fontSize = 0;   // half points
        int skipAfterUnicode = 1;
    };

    void parse()
    {
        std::vector<State> stack{State()};
        const int n = int(m_rtf.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_rtf[i];
            if (c == QLatin1Char('{')) {
                stack.push_back(stack.back());
                ++i;
            } else if (c == QLatin1Char('}')) {
                // The bottom state stays even when there are too many closing braces, because
                // stack.back() is read on every step.
                if (stack.size() > 1)
                    stack.pop_back();
                ++i;
            } else if (c == QLatin1Char('\\')) {
                i = controlWord(i, stack);
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // Line breaks in the source are only layout; \par and \line make the real ones.
                ++i;
            } else {
                if (!stack.back().skip)
                    append(QString(c), stack.back());
                ++i;
            }
        }
    }

    // Takes the position of a backslash and returns the position after the whole control,
    // including its number and delimiter. It never pushes or pops, so the `state` reference stays
    // valid throughout.
    int controlWord(int i, std::vector<State> &stack)
    {
        State &state = stack.back();
        const int n = int(m_rtf.size());
        ++i;
        if (i >= n)
            return i;
        const QChar c = m_rtf[i];
        if (c == QLatin1Char('\'')) {
            // Here i is at the quote, so the control ends at i + 3: \'c7 adds the byte 0xC7 and
            // moves past the quote and two digits.
            const int byte = m_rtf.mid(i + 1, 2).toInt(nullptr, 16);
            if (!state.skip)
                m_bytes.append(char(byte));
            flushBytesLater(i + 3, state);
            return i + 3;
        }
        // \* marks a destination that a reader may ignore, so the rest of the group is skipped.
        if (c == QLatin1Char('*')) {
            state.skip = true;
            return i + 1;
        }
        if (!c.isLetter()) {
            if (!state.skip && (c == QLatin1Char('\\') || c == QLatin1Char('{')
                                || c == QLatin1Char('}')))
                append(QString(c), state);
            return i + 1;
        }
        int j = i;
        while (j < n && m_rtf[j].isLetter())
            ++j;
        const QString word = m_rtf.mid(i, j - i);
        int k = j;
        if (k < n && (m_rtf[k] == QLatin1Char('-') || m_rtf[k].isDigit()))
            ++k;
        while (k < n && m_rtf[k].isDigit())
            ++k;
        const bool hasNumber = k > j;
        // A word without a number counts as 1.
        const int number = hasNumber ? m_rtf.mid(j, k - j).toInt() : 1;
        // One space after a control word only ends it and is not text: "\b Total" gives "Total".
        if (k < n && m_rtf[k] == QLatin1Char(' '))
            ++k;
        static const QStringList destinations = {
            QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"),
            QStringLiteral("info"), QStringLiteral("pict"), QStringLiteral("header"),
            QStringLiteral("footer"), QStringLiteral("generator"), QStringLiteral("listtable"),
            QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"), QStringLiteral("themedata")};
        if (destinations.contains(word)) {
            state.skip = true;
        } else if (word == QLatin1String("ansicpg")) {
            m_codePage = number;
        } else if (state.skip) {
            // nothing
        } else if (word == QLatin1String("par") || word == QLatin1String("line")) {
            if (word == QLatin1String("par"))
                closeParagraph();
            else
                m_paragraph += QStringLiteral("<br/>");
        } else if (word == QLatin1String("pard")) {
            // Only \pard clears these; \par does not, so alignment and direction carry over to the
            // following paragraphs.
            m_align.clear();
            m_rightToLeft = false;
        } else if (word == QLatin1String("tab")) {
            append(QStringLiteral("\t"), state);
        } else if (word == QLatin1String("qc")) {
            m_align = QStringLiteral("center");
        } else if (word == QLatin1String("qr")) {
            m_align = QStringLiteral("right");
        } else if (word == QLatin1String("ql")) {
            m_align = QStringLiteral("left");
        } else if (word == QLatin1String("qj")) {
            m_align = QStringLiteral("justify");
        } else if (word == QLatin1String("rtlpar")) {
            m_rightToLeft = true;
        } else if (word == QLatin1String("b")) {
            state.bold = !hasNumber || number != 0;
        } else if (word == QLatin1String("i")) {
            state.italic = !hasNumber || number != 0;
        } else if (word == QLatin1String("ul")) {
            state.underline = !hasNumber || number != 0;
        } else if (word == QLatin1String("ulnone")) {
            state.underline = false;
        } else if (word == QLatin1String("plain")) {
            state.bold = state.italic = state.underline = false;
            state.fontSize = 0;
        } else if (word == QLatin1String("fs")) {
            state.fontSize = number;
        } else if (word == QLatin1String("uc")) {
            state.skipAfterUnicode = number;
        } else if (word == QLatin1String("u")) {
            // RTF writes the code as a signed 16-bit number: -1280 becomes 65536 - 1280 = 64256,
            // which is U+FB00.
            append(QString(QChar(char16_t(number < 0 ? number + 65536 : number))), state);
            // Drops the fallback for readers without Unicode, or the character would appear twice.
            // An escaped byte such as \'c7 counts as one character though it takes four places.
            for (int skipped = 0; skipped < state.skipAfterUnicode && k < n; ++skipped) {
                if (m_rtf[k] == QLatin1Char('\\') && k + 1 < n && m_rtf[k + 1] == QLatin1Char('\''))
                    k += 4;
                else
                    ++k;
            }
        }
        return k;
    }

    // Waits while another \' escape follows, so that a character made of several bytes is decoded
    // whole. The last escape of the run decodes them all in the code page read so far, or as
    // Latin-1 when there is no decoder for it.
    void flushBytesLater(int next, const State &state)
    {
        if (next + 1 < int(m_rtf.size()) && m_rtf[next] == QLatin1Char('\\')
            && m_rtf[next + 1] == QLatin1Char('\''))
            return;
        QStringDecoder decoder(QString(QStringLiteral("windows-") + QString::number(m_codePage)).toLatin1());
        const QString text = decoder.isValid() ? decoder.decode(m_bytes) : QString::fromLatin1(m_bytes);
        m_bytes.clear();
        append(text, state);
    }

    // Each piece opens and closes its own tags, so no tag reaches across a paragraph or group
    // border. Size 21 is written as 10.5pt; 0 leaves the size to the surrounding text.
    void append(const QString &text, const State &state)
    {
        QString piece = text.toHtmlEscaped();
        if (state.bold)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        if (state.italic)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (state.underline)
            piece = QStringLiteral("<u>") + piece + QStringLiteral("</u>");
        if (state.fontSize > 0)
            piece = QStringLiteral("<span style=\"font-size:") + QString::number(state.fontSize / 2.0)
                + QStringLiteral("pt\">") + piece + QStringLiteral("</span>");
        m_paragraph += piece;
    }

    // An empty paragraph is written as well, which keeps the blank lines of the source.
    void closeParagraph()
    {
        QString attributes;
        if (!m_align.isEmpty())
            attributes += QStringLiteral(" align=\"") + m_align + QStringLiteral("\"");
        if (m_rightToLeft)
            attributes += QStringLiteral(" dir=\"rtl\"");
        m_html += QStringLiteral("<p") + attributes + QStringLiteral(">") + m_paragraph
            + QStringLiteral("</p>");
        m_paragraph.clear();
    }

    QString m_rtf;
    QString m_html;
    QString m_paragraph;
    QString m_align;
    bool m_rightToLeft = false;
    QByteArray m_bytes;
    int m_codePage = 1256;
};

} // namespace

QString RichText::toHtml(const QVariant &value)
{
    const QString text = textOf(value);
    if (text.trimmed().isEmpty())
        return {};
    if (isRtf(text))
        return RtfReader(text).html();
    if (Qt::mightBeRichText(text))
        return text;
    // Escaping comes first, otherwise the <br/> tags would be escaped too.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

QString RichText::toPlainText(const QVariant &value)
{
    const QString html = toHtml(value);
    if (html.isEmpty())
        return {};
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

bool RichText::isBlank(const QVariant &value)
{
    // Empty paragraphs leave only line breaks in the plain text, and trimming removes them.
    return toPlainText(value).trimmed().isEmpty();
}

} // namespace Platform
