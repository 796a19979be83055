/*
 * Writes a PDF to disk as it is produced, counting bytes because the cross-reference table needs
 * the offset of each object. After open(), reserve() hands out numbers, writeObject() and
 * writeStream() note the current offset under a number, and finish() turns the offsets into the
 * table. A failed write sets a flag that stops later writes, so finish() can report it. The static
 * helpers use no writer's state.
 */
#include "pdfwriter.h"

#include <cmath>
#include <cstdio>

#include <zlib.h>

namespace Platform {

PdfWriter::PdfWriter(const QString &path) : m_file(path)
{
}

// The header goes through write() so that it counts in the offsets: it takes 15 bytes, so the
// first object starts at offset 15.
bool PdfWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The binary comment marks the file as holding 8-bit data.
    write(QByteArrayLiteral("%PDF-1.6\n%\xe2\xe3\xcf\xd3\n"));
    return !m_failed;
}

int PdfWriter::reserve()
{
    // The number is the index plus one, so the first call returns 1; object 0 is the head of the
    // free list, which finish() writes itself.
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void PdfWriter::write(const QByteArray &data)
{
    if (m_failed)
        return;
    if (m_file.write(data) != data.size())
        m_failed = true;
    m_offset += data.size();
}

void PdfWriter::writeObject(int number, const QByteArray &body)
{
    m_offsets[size_t(number - 1)] = m_offset;
    write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

void PdfWriter::writeStream(int number, const QByteArray &dictionary, const QByteArray &data,
                            bool compress)
{
    const QByteArray stored = compress ? deflate(data) : data;
    m_offsets[size_t(number - 1)] = m_offset;
    QByteArray head = QByteArray::number(number) + " 0 obj\n<< " + dictionary;
    if (compress)
        head += " /Filter /FlateDecode";
    head += " /Length " + QByteArray::number(stored.size()) + " >>\nstream\n";
    write(head);
    write(stored);
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

bool PdfWriter::finish(int catalog, int info)
{
    const qint64 xref = m_offset;
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size() + 1))
        + "\n0000000000 65535 f \n";
    char entry[24];
    for (const qint64 offset : m_offsets) {
        if (offset < 0)
            m_failed = true;
        // A table entry must take exactly 20 bytes, the space before the line feed included, since
        // readers find entries by multiplying.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        table += entry;
    }
    table += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size() + 1))
        + " /Root " + QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info)
        + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
    m_file.close();
    return !m_failed && m_file.error() == QFileDevice::NoError;
}

QByteArray PdfWriter::deflate(const QByteArray &data)
{
    // One compressor per thread, reset for each stream: setting one up costs more than
    // compressing a page. The fastest level: content streams compress well at any level.
    struct Compressor
    {
        z_stream stream{};
        bool ready = false;
        Compressor() { ready = deflateInit(&stream, Z_BEST_SPEED) == Z_OK; }
        ~Compressor()
        {
            if (ready)
                deflateEnd(&stream);
        }
    };
    thread_local Compressor compressor;
    // qCompress puts a four-byte length before its zlib data; FlateDecode expects the zlib data
    // alone.
    if (!compressor.ready)
        return qCompress(data, 1).mid(4);
    z_stream &stream = compressor.stream;
    deflateReset(&stream);
    QByteArray out;
    // With room for the worst case, a single Z_FINISH call can take the whole input.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (::deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return qCompress(data, 1).mid(4);
    out.resize(qsizetype(stream.total_out));
    return out;
}

QByteArray PdfWriter::textString(const QString &text)
{
    QByteArray result = "<FEFF";
    // Characters outside the basic plane come out as their two surrogates: U+1F600 becomes
    // D83DDE00.
    for (const QChar c : text) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", unsigned(c.unicode()));
        result += hex;
    }
    return result + '>';
}

void PdfWriter::appendNumber(QByteArray &out, double value)
{
    // Works in thousandths and fills the buffer from its end: 1.05 gives 1050, so whole 1 and
    // fraction 50, cut to 5 with two digits left; the loop writes 5, then the 0 that keeps the
    // place. A value such as -0.0004 rounds to 0 and gets no minus sign.
    long long scaled = std::llround(value * 1000);
    char text[32];
    char *end = text + sizeof text;
    char *at = end;
    const bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    int fraction = int(scaled % 1000);
    long long whole = scaled / 1000;
    if (fraction != 0) {
        int digits = 3;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--at = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--at = '.';
    }
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative && scaled != 0)
        *--at = '-';
    out.append(at, end - at);
}

QByteArray PdfWriter::number(double value)
{
    QByteArray result;
    appendNumber(result, value);
    return result;
}

} // namespace Platform
