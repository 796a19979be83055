/*
 * Streams a report into a PDF file with several drawing threads and one writer. The threads claim
 * page numbers in order, build and deflate the contents, and leave them in a map; the calling
 * thread takes them out in page order and writes them, together with pictures named so far. One
 * mutex and one condition variable guard the map, the two counters and the failure flag. Fonts and
 * pictures gather in sets shared by the whole file, and the objects that list them are written
 * last, under numbers reserved at the start.
 */
#include "reportpdf.h"

#include "pdffontset.h"
#include "pdfpagecontent.h"
#include "pdfwriter.h"
#include "reportpainter.h"

#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

// PDF measures in points, 72 to the inch: with 96 units to the inch a unit is 0.75 points, so a
// page 800 units wide becomes 600 points.
constexpr double PointsPerUnit = 72.0 / ReportUnitsPerInch;

// The pictures of a file, each written once however many pages show it (a company logo).
class ImageSet
{
public:
    // Called from the drawing threads, hence the lock. The cache key belongs to the shared pixel
    // data, so copies of one QImage get one name, while the same picture loaded twice counts as
    // two.
    int nameOf(const QImage &image)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_names.constFind(image.cacheKey());
        if (found != m_names.constEnd())
            return *found;
        const int name = int(m_images.size());
        m_images.push_back(image);
        m_names.insert(image.cacheKey(), name);
        return name;
    }

    // The pictures named since the last call, with their names.
    std::vector<std::pair<int, QImage>> takeNew()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<int, QImage>> result;
        for (; m_taken < int(m_images.size()); ++m_taken) {
            result.emplace_back(m_taken, m_images[size_t(m_taken)]);
            // Lets go of the pixels but keeps the slot, because the names are positions in this
            // list. The key stays in m_names, so later pages still find the name.
            m_images[size_t(m_taken)] = QImage();
        }
        return result;
    }

private:
    std::mutex m_mutex;
    std::vector<QImage> m_images;
    QHash<qint64, int> m_names;
    // Pictures before this position have already been handed to the writer.
    int m_taken = 0;
};

void writeImage(PdfWriter &pdf, int number, const QImage &source)
{
    // A picture with an alpha channel is stored as RGB even when its colours are all grey.
    const bool gray = source.isGrayscale() && !source.hasAlphaChannel();
    const QImage image = source.convertToFormat(gray ? QImage::Format_Grayscale8
                                                     : QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    const int channels = gray ? 1 : 3;
    QByteArray pixels;
    pixels.reserve(qsizetype(width) * height * channels);
    // Copied row by row because QImage pads its rows to four bytes and PDF does not: a row of 5
    // RGB pixels is 15 bytes in the file but 16 in the image.
    for (int y = 0; y < height; ++y)
        pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)),
                      qsizetype(width) * channels);
    QByteArray dictionary = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width)
        + " /Height " + QByteArray::number(height) + " /ColorSpace "
        + (gray ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8";
    // PDF keeps transparency outside the picture, in a grey image of the same size with one byte
    // per pixel, which the picture points to through /SMask.
    if (source.hasAlphaChannel()) {
        const QImage alpha = source.convertToFormat(QImage::Format_ARGB32);
        QByteArray mask;
        mask.reserve(qsizetype(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
            for (int x = 0; x < width; ++x)
                mask += char(qAlpha(line[x]));
        }
        const int maskNumber = pdf.reserve();
        pdf.writeStream(maskNumber,
                        "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width)
                            + " /Height " + QByteArray::number(height)
                            + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                        mask, true);
        dictionary += " /SMask " + QByteArray::number(maskNumber) + " 0 R";
    }
    pdf.writeStream(number, dictionary, pixels, true);
}

} // namespace

bool ReportPdf::write(const PreparedReport &report, const QString &path, int threads)
{
    const int count = report.pageCount();
    if (count == 0)
        return false;
    PdfWriter pdf(path);
    if (!pdf.open())
        return false;
    // These numbers are handed out early because each page object refers to the page tree and the
    // resources, whose contents are known only after the last page.
    const int catalog = pdf.reserve();
    const int pageTree = pdf.reserve();
    const int resources = pdf.reserve();
    const int info = pdf.reserve();

    PdfFontSet fonts;
    ImageSet images;
    // Resolved once here, before the threads need it.
    ReportPainter::defaultFamily();

    struct Drawn
    {
        QByteArray content;
        QSizeF size;
    };
    std::mutex mutex;
    std::condition_variable changed;
    // Pages drawn but not yet taken by the writer, by page index. This and the three variables
    // below are touched only under the mutex while the threads run.
    std::map<int, Drawn> drawn;
    int next = 0;
    // How many pages the writer has taken; it moves the window in which threads may claim pages.
    int written = 0;
    bool failed = false;
    // Each drawing thread holds its own fonts and the pages it draws ahead: past eight, more
    // threads add memory faster than speed.
    const int workers = std::clamp(threads > 0 ? threads : std::min(QThread::idealThreadCount(), 8),
                                   1, std::min(count, 16));
    // Pages drawn ahead of the one being written wait in memory; this bounds how many.
    const int ahead = 2 * workers + 2;

    const auto work = [&] {
        // Each thread has its own builder, but all of them feed the same fonts and images.
        PdfPageContent builder(fonts, [&images](const QImage &image) {
            return images.nameOf(image);
        });
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(mutex);
                // With 8 workers the window is 18 pages, so at the start pages 0 to 17 can be
                // claimed and page 18 waits until the writer takes page 0. Pages are claimed in
                // order, so the one the writer needs next is never held back by the window.
                changed.wait(lock, [&] {
                    return failed || next >= count || next < written + ahead;
                });
                if (failed || next >= count)
                    return;
                index = next++;
            }
            try {
                // Reading, building and deflating run outside the lock, so the threads work side
                // by side and lock just to store the result.
                const ReportPage page = report.page(index);
                Drawn result{PdfWriter::deflate(builder.build(page)), page.size};
                std::lock_guard lock(mutex);
                drawn.emplace(index, std::move(result));
                changed.notify_all();
            } catch (...) {
                // An exception must not leave the thread function. The flag also wakes the writer,
                // which would otherwise wait forever for this page.
                std::lock_guard lock(mutex);
                failed = true;
                changed.notify_all();
                return;
            }
        }
    };
    std::vector<std::unique_ptr<QThread>> pool;
    for (int i = 0; i < workers; ++i) {
        pool.emplace_back(QThread::create(work));
        pool.back()->start();
    }

    QByteArray kids;
    QByteArray imageResources;
    for (int i = 0; i < count; ++i) {
        Drawn page;
        {
            std::unique_lock lock(mutex);
            // Waits for page i itself, since threads may finish later pages first.
            changed.wait(lock, [&] { return failed || drawn.count(i) > 0; });
            if (failed)
                break;
            page = std::move(drawn[i]);
            drawn.erase(i);
            // Opens the window by one page. Writer and workers wait on the same condition
            // variable, so all are woken and each checks its own condition.
            written = i + 1;
            changed.notify_all();
        }
        // A page's pictures are named while it is built, before it enters the map, so those of
        // this page have been handed over by now. Some may belong to later pages, which does no
        // harm because all pages share one resource list.
        for (const auto &[name, image] : images.takeNew()) {
            const int number = pdf.reserve();
            writeImage(pdf, number, image);
            imageResources += "/Im" + QByteArray::number(name) + ' ' + QByteArray::number(number)
                + " 0 R ";
        }
        const int content = pdf.reserve();
        // The worker has already deflated the content, so the filter is named here.
        pdf.writeStream(content, "/Filter /FlateDecode", page.content, false);
        const int pageObject = pdf.reserve();
        pdf.writeObject(pageObject,
            "<< /Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /MediaBox [0 0 "
            + PdfWriter::number(page.size.width() * PointsPerUnit) + ' '
            + PdfWriter::number(page.size.height() * PointsPerUnit) + "] /Resources "
            + QByteArray::number(resources) + " 0 R /Contents " + QByteArray::number(content)
            + " 0 R >>");
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    // The threads use local variables by reference and must end before this function returns, on
    // failure too. The fonts are also complete only once no page is being built.
    for (const auto &thread : pool)
        thread->wait();
    if (failed) {
        pdf.finish(catalog, info);
        QFile::remove(path);
        return false;
    }

    const QByteArray fontResources = fonts.write(pdf);
    pdf.writeObject(resources, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << "
                                   + fontResources + ">> /XObject << " + imageResources + ">> >>");
    pdf.writeObject(pageTree, "<< /Type /Pages /Count " + QByteArray::number(count) + " /Kids [ "
                                  + kids + "] >>");
    // The first page decides for the whole file. The entry tells a viewer the reading order, for
    // example when it shows pages side by side.
    const bool rightToLeft = report.page(0).direction == Qt::RightToLeft;
    pdf.writeObject(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R"
                                 + (rightToLeft ? " /ViewerPreferences << /Direction /R2L >>" : "")
                                 + " >>");
    pdf.writeObject(info, "<< /Title " + PdfWriter::textString(report.name)
                              + " /Creator (Dafatir) /Producer (Dafatir) >>");
    // A failure at the end is treated like a failed page: the file is removed.
    if (!pdf.finish(catalog, info)) {
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace Platform
