#pragma once

#include "platform/report/preparedreport.h"

#include <QString>

#include <optional>
#include <vector>

namespace Help {

// A guide written as HTML (docs/help) laid out as printed pages: a contents page with each
// section's page, then the text, headings kept with what follows them, pictures scaled to the
// page, a page number at the foot of each page. The pages go through the report engine's PDF
// writer, so that the Arabic text is shaped, read right to left, and can be searched and copied.
//
// A section is a heading (h1, h2) that holds an anchor, <a name="610"></a>: the window's help
// context number or a name; headings without one are titles only.
class GuideBook
{
public:
    struct Section
    {
        QString anchor;
        QString title;
        int level = 2;      // 1 or 2
    };

    // Reads the guide at `htmlPath` (UTF-8); pictures are found beside it. Nullopt when the
    // file cannot be read.
    static std::optional<GuideBook> load(const QString &htmlPath);
    // A guide from its HTML; `folder` is where its pictures are.
    GuideBook(const QString &html, const QString &folder);

    // The guide's title: its first h1, else the HTML title.
    QString title() const { return m_title; }
    // The sections in the order of the text.
    const std::vector<Section> &sections() const { return m_sections; }

    // The guide as pages of A4.
    Platform::PreparedReport pages() const;
    // Writes the pages as a PDF file; false when it cannot be written.
    bool writePdf(const QString &pdfPath) const;

private:
    QString m_html;
    QString m_folder;
    QString m_title;
    std::vector<Section> m_sections;
};

} // namespace Help
