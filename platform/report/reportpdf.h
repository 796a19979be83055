#pragma once

#include "preparedreport.h"

#include <QString>

namespace Platform {

// Writes a prepared report as a PDF file. The pages are drawn on several threads and written
// in their order as they are done, so that a report of thousands of pages is neither held in
// memory nor drawn on one core. Text is laid out as on the screen and on paper and written with
// embedded font subsets that know the text of each glyph, so that a reader can find and copy
// every word of the page, joined letters (لا) and punctuation included.
class ReportPdf
{
public:
    // Writes the report to `path`; `threads` 0 uses the machine's cores, eight at most.
    // Returns false, leaving no file behind, when the report has no pages, the file cannot be
    // written or a page cannot be read back.
    static bool write(const PreparedReport &report, const QString &path, int threads = 0);
};

} // namespace Platform
