#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace Platform {

// Writes the objects of a PDF file one after the other and the cross-reference table at the
// end, so that a file of thousands of pages never has to be held in memory. Object numbers are
// handed out by reserve() and may be written in any order; every reserved number must be
// written before finish().
//
//   PdfWriter pdf(path);
//   const int catalog = pdf.reserve();
//   ...
//   pdf.writeObject(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
//   pdf.finish(catalog, info);
class PdfWriter
{
public:
    explicit PdfWriter(const QString &path);

    // Creates the file and writes the header. False when it cannot be created.
    bool open();
    bool isOpen() const { return m_file.isOpen(); }

    int reserve();
    // Writes `body` (a PDF object in text form) as object `number`.
    void writeObject(int number, const QByteArray &body);
    // Writes a stream object: `dictionary` holds the entries without "<<", ">>" and /Length.
    // `data` is written as given; with `deflate` it is compressed first and marked FlateDecode.
    void writeStream(int number, const QByteArray &dictionary, const QByteArray &data,
                     bool deflate);

    // Writes the cross-reference table and trailer and closes the file. False when a write
    // failed on the way (a full disk).
    bool finish(int catalog, int info);

    // zlib data for FlateDecode.
    static QByteArray deflate(const QByteArray &data);
    // A PDF text string: UTF-16 with a byte-order mark, written in hex.
    static QByteArray textString(const QString &text);
    // Appends a number with at most three decimals and no exponent (content streams hold
    // millions of them).
    static void appendNumber(QByteArray &out, double value);
    static QByteArray number(double value);

private:
    void write(const QByteArray &data);

    QFile m_file;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets;    // by object number; -1 while not written
    bool m_failed = false;
};

} // namespace Platform
