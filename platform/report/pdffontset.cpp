/*
 * Gathers the glyphs and characters that pages draw with each font face, then embeds those faces
 * in the PDF with widths and a map back to text. faceOf reads a font's tables into an Entry; use,
 * learn and layerCode add to that entry while pages are built; write comes last and emits the
 * entries that were drawn with. A face's number is its index in m_entries, which is how the later
 * calls find the entry again. One mutex guards all entries, while a Face is read without it. The
 * helpers at the top read and build big-endian OpenType data.
 */
#include "pdffontset.h"

#include "pdfwriter.h"

#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Platform {

namespace {

// Reads big-endian. Outside the data it gives 0, so the code below can read fields of a missing or
// cut-off table without checking its size first.
quint16 u16(const QByteArray &data, qsizetype offset)
{
    if (offset < 0 || offset + 2 > data.size())
        return 0;
    return quint16((uchar(data[offset]) << 8) | uchar(data[offset + 1]));
}

// The same 16 bits taken as two's complement: 0xFF38 gives -200.
qint16 s16(const QByteArray &data, qsizetype offset)
{
    return qint16(u16(data, offset));
}

quint32 u32(const QByteArray &data, qsizetype offset)
{
    return (quint32(u16(data, offset)) << 16) | u16(data, offset + 2);
}

// Overwrites in place; the caller makes sure that both bytes exist.
void put16(QByteArray &data, qsizetype offset, quint16 value)
{
    data[offset] = char(value >> 8);
    data[offset + 1] = char(value & 0xff);
}

void append16(QByteArray &data, quint16 value)
{
    data += char(value >> 8);
    data += char(value & 0xff);
}

void append32(QByteArray &data, quint32 value)
{
    append16(data, quint16(value >> 16));
    append16(data, quint16(value & 0xffff));
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow and filling the last word
// with zeros: the bytes 00 00 00 01 80 00 give 1 + 0x80000000 = 0x80000001.
quint32 tableChecksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? uchar(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// An OpenType file made of the given tables.
QByteArray sfnt(const std::vector<std::pair<QByteArray, QByteArray>> &tables, quint32 version)
{
    // The OpenType table directory must be in order of tag, since readers may search it by halves.
    auto sorted = tables;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    const quint16 count = quint16(sorted.size());
    quint16 selector = 0;
    // Finds the largest power of two not above the count, for the directory's search fields. With
    // 9 tables the selector ends at 3, the search range is 16 * 8 = 128 and the rest 144 - 128 =
    // 16.
    while ((2u << selector) <= count)
        ++selector;
    const quint16 searchRange = quint16(16u << selector);
    QByteArray out;
    append32(out, version);
    append16(out, count);
    append16(out, searchRange);
    append16(out, selector);
    append16(out, quint16(count * 16 - searchRange));
    // The data starts after the 12-byte header and 16 bytes for each table: at 156 for 9 tables.
    quint32 offset = 12 + 16u * count;
    for (const auto &[tag, data] : sorted) {
        out += tag;
        append32(out, tableChecksum(data));
        append32(out, offset);
        append32(out, quint32(data.size()));
        // The directory holds the true length while the offset moves on by the padded one: 10
        // bytes take up 12. The loop below pads by the same rule, otherwise the offsets would miss
        // their tables.
        offset += quint32((data.size() + 3) & ~3);
    }
    for (const auto &[tag, data] : sorted) {
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    return out;
}

// The PostScript name in the font's naming table, or an empty array.
QByteArray postScriptName(const QByteArray &name)
{
    // The naming table has its record count at 2, the start of its strings at 4 and 12-byte
    // records from 6 on.
    const quint16 count = u16(name, 2);
    const quint16 strings = u16(name, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(name, record);
        const quint16 id = u16(name, record + 6);
        const quint16 length = u16(name, record + 8);
        const qsizetype start = strings + qsizetype(u16(name, record + 10));
        // Name id 6 is the PostScript name; a record whose string runs past the table is passed
        // over.
        if (id != 6 || start + length > name.size())
            continue;
        QByteArray result;
        // Platforms 0 and 3 store UTF-16, of which the low 7 bits are enough for an ASCII name;
        // platform 1 stores one byte per character.
        if (platform == 3 || platform == 0) {
            for (qsizetype k = 0; k + 1 < length; k += 2)
                result += char(u16(name, start + k) & 0x7f);
        } else if (platform == 1) {
            result = name.mid(start, length);
        }
        if (!result.isEmpty())
            return result;
    }
    return {};
}

// Keeps only characters that can stand unescaped in a PDF name: a space, a delimiter or # would
// end or change it. "Noto Sans-Bold" becomes "NotoSans-Bold", and a name with nothing left becomes
// "Font".
QByteArray sanitizedName(const QByteArray &name)
{
    QByteArray result;
    for (const char c : name)
        if (c > 32 && c < 127 && !QByteArray("()<>[]{}/%#").contains(c))
            result += c;
    return result.isEmpty() ? QByteArrayLiteral("Font") : result;
}

// Four digits for each UTF-16 unit, as the text map wants them: lam and alef give 06440627, and a
// character beyond U+FFFF gives its surrogate pair.
QByteArray utf16Hex(const QString &text)
{
    QByteArray result;
    char hex[5];
    for (const QChar c : text) {
        std::snprintf(hex, sizeof hex, "%04X", unsigned(c.unicode()));
        result += hex;
    }
    return result;
}

} // namespace

// What the set keeps of one face: the font's tables, its metrics and what pages have drawn with
// it. Entries live on the heap, so a Face handed out stays in place when m_entries grows.
struct PdfFontSet::Entry
{
    Face face;
    QByteArray baseName;
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    bool trueType = false;
    int numGlyphs = 0;
    // The vertical metrics and the box are in thousandths of an em, the unit of a PDF font
    // descriptor; the values here stand in where the font lacks the table.
    double ascent = 800;
    double descent = -200;
    double capHeight = 700;
    double italicAngle = 0;
    int box[4] = {0, -200, 1000, 800};
    // One flag per glyph number, set by use().
    std::vector<bool> used;
    // Set by a glyph or by a text layer character; write() leaves out the faces where it is still
    // false.
    bool anyUsed = false;
    QHash<quint32, QString> text;
    std::vector<char32_t> layer;            // the character of each code past the glyphs
    // The way back from a character to its position in layer, so each character gets one code.
    QHash<char32_t, int> layerIndex;

    const QByteArray &table(const char *tag) const
    {
        // Lets the function return a reference for a missing table as well; callers see an empty
        // array.
        static const QByteArray none;
        for (const auto &[name, data] : tables)
            if (name == tag)
                return data;
        return none;
    }

    QByteArray trueTypeSubset() const;
};

// Glyphs past the stored advances share the last one, because the font's metrics table leaves out
// a repeated tail. A face without advances gives 0.
double PdfFontSet::Face::advance(quint32 glyph) const
{
    if (m_advances.empty())
        return 0;
    // In whole thousandths, as the file's width table gives it.
    const double units = m_advances[std::min<size_t>(glyph, m_advances.size() - 1)];
    // An advance of 1229 in a 2048-unit em is 600.098 thousandths, rounded to 0.6; writeFace
    // writes 600, so page positions and the file's widths agree.
    return std::round(units * 1000 / m_unitsPerEm) / 1000;
}

PdfFontSet::PdfFontSet() = default;
PdfFontSet::~PdfFontSet() = default;

// The lock is held while the tables are read, so two threads asking for the same new face register
// it once.
const PdfFontSet::Face &PdfFontSet::faceOf(const QRawFont &font)
{
    const QString key = font.familyName() + QLatin1Char('|') + font.styleName();
    std::lock_guard lock(m_mutex);
    if (Entry *found = m_byKey.value(key))
        return found->face;

    auto entry = std::make_unique<Entry>();
    // Must equal the index the entry gets in m_entries below, as the other methods look it up by
    // this number.
    entry->face.m_number = int(m_entries.size());
    for (const char *tag : {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cvt ", "fpgm",
                            "prep", "OS/2", "post", "name", "cmap", "CFF "}) {
        const QByteArray data = font.fontTable(tag);
        if (!data.isEmpty())
            entry->tables.emplace_back(QByteArray(tag), data);
    }
    const QByteArray &head = entry->table("head");
    const QByteArray &hhea = entry->table("hhea");
    const QByteArray &hmtx = entry->table("hmtx");
    const QByteArray &os2 = entry->table("OS/2");
    const QByteArray &post = entry->table("post");
    // Both tables are needed to cut out single glyphs; without them writeFace embeds the face
    // whole.
    entry->trueType = !entry->table("glyf").isEmpty() && !entry->table("loca").isEmpty();
    entry->numGlyphs = u16(entry->table("maxp"), 4);
    // A missing or zero em size becomes 1000, since every metric is divided by it.
    const double unitsPerEm = u16(head, 18) ? u16(head, 18) : 1000;
    entry->face.m_unitsPerEm = unitsPerEm;
    const quint16 metrics = u16(hhea, 34);
    // Each record is 4 bytes, the advance first; the loop also ends where the table does, whatever
    // count the header gives.
    for (quint16 g = 0; g < metrics && 4 * qsizetype(g) + 2 <= hmtx.size(); ++g)
        entry->face.m_advances.push_back(u16(hmtx, 4 * qsizetype(g)));
    const auto scaled = [unitsPerEm](double value) { return value * 1000 / unitsPerEm; };
    if (!head.isEmpty())
        for (int i = 0; i < 4; ++i)
            entry->box[i] = int(scaled(s16(head, 36 + 2 * i)));
    if (!hhea.isEmpty()) {
        entry->ascent = scaled(s16(hhea, 4));
        entry->descent = scaled(s16(hhea, 6));
    }
    // The capital height exists only from version 2 of the OS/2 table on; older fonts use the
    // ascent.
    entry->capHeight = u16(os2, 0) >= 2 && os2.size() > 90 ? scaled(s16(os2, 88)) : entry->ascent;
    // The angle is a 16.16 fixed-point number: 0xFFF40000 gives -12 degrees.
    entry->italicAngle = qint32(u32(post, 4)) / 65536.0;
    // Without an OS/2 table the bold bit of the head table decides between 700 and 400.
    entry->face.m_weight = os2.isEmpty() ? (u16(head, 44) & 1 ? 700 : 400) : u16(os2, 4);
    entry->face.m_italic = (u16(os2, 62) & 1) || (u16(head, 44) & 2);
    QByteArray name = postScriptName(entry->table("name"));
    if (name.isEmpty())
        name = (font.familyName() + QLatin1Char('-') + font.styleName()).toLatin1();
    entry->baseName = sanitizedName(name);
    entry->used.assign(size_t(std::max(entry->numGlyphs, 1)), false);

    // m_byKey keeps a plain pointer to the entry that m_entries owns, so it is taken before the
    // move.
    Entry *stored = entry.get();
    m_entries.push_back(std::move(entry));
    m_byKey.insert(key, stored);
    return stored->face;
}

bool PdfFontSet::use(const Face &face, const QList<quint32> &glyphs)
{
    std::lock_guard lock(m_mutex);
    Entry &entry = *m_entries[size_t(face.m_number)];
    bool known = true;
    for (const quint32 glyph : glyphs) {
        if (glyph < entry.used.size()) {
            entry.used[glyph] = true;
            entry.anyUsed = true;
        }
        // After the first unknown glyph only the text lookups stop; the remaining glyphs are still
        // marked as used. Glyph 0 needs no text.
        if (known && glyph != 0 && !entry.text.contains(glyph))
            known = false;
    }
    return known;
}

void PdfFontSet::learn(const Face &face, quint32 glyph, const QString &text)
{
    std::lock_guard lock(m_mutex);
    Entry &entry = *m_entries[size_t(face.m_number)];
    // An empty text counts as told too: use() no longer reports the glyph, and writeFace leaves it
    // out of the text map.
    if (!entry.text.contains(glyph))
        entry.text.insert(glyph, text);
}

QString PdfFontSet::textOf(const Face &face, quint32 glyph) const
{
    std::lock_guard lock(m_mutex);
    return m_entries[size_t(face.m_number)]->text.value(glyph);
}

// Builds a font file holding only the outlines needed. Glyphs keep their numbers and dropped ones
// become empty, so the codes in the pages and the copied metrics tables stay valid.
QByteArray PdfFontSet::Entry::trueTypeSubset() const
{
    const QByteArray &loca = table("loca");
    const QByteArray &glyf = table("glyf");
    // The head table tells how glyph offsets are stored: 1 means 32 bits, otherwise 16 bits
    // holding half the offset, so 100 stands for byte 200.
    const bool longOffsets = s16(table("head"), 50) == 1;
    const auto offsetOf = [&](int glyph) -> qsizetype {
        return longOffsets ? qsizetype(u32(loca, 4 * qsizetype(glyph)))
                           : 2 * qsizetype(u16(loca, 2 * qsizetype(glyph)));
    };
    // The glyphs used, glyph 0 and every part a composite glyph is made of.
    std::vector<bool> keep = used;
    keep.resize(size_t(numGlyphs), false);
    keep[0] = true;
    std::vector<int> pending;
    for (int g = 0; g < numGlyphs; ++g)
        if (keep[size_t(g)])
            pending.push_back(g);
    // Follows composite glyphs to their parts, and to the parts of those. A part is flagged before
    // it is queued, so none is queued twice and glyphs that refer to each other cannot loop
    // forever.
    while (!pending.empty()) {
        const int glyph = pending.back();
        pending.pop_back();
        const qsizetype start = offsetOf(glyph);
        const qsizetype end = offsetOf(glyph + 1);
        // A glyph starts with a 10-byte header whose first number is negative for a composite;
        // empty and simple glyphs have no parts.
        if (end - start < 10 || s16(glyf, start) >= 0)
            continue;
        qsizetype at = start + 10;
        for (;;) {
            const quint16 flags = u16(glyf, at);
            const quint16 part = u16(glyf, at + 2);
            if (part < numGlyphs && !keep[part]) {
                keep[part] = true;
                pending.push_back(part);
            }
            // Steps over one part: 4 bytes of flags and glyph number, its two arguments as words
            // or bytes, then one scale, two scales or a 2x2 matrix. With word arguments and a
            // single scale that is 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            // Flag 0x20 announces another part; the check against the end stops a list that would
            // run out of its glyph.
            if (!(flags & 0x20) || at >= end)
                break;
        }
    }
    QByteArray newGlyf;
    QByteArray newLoca;
    for (int g = 0; g < numGlyphs; ++g) {
        // Written for dropped glyphs as well: two equal offsets in a row mean a glyph without an
        // outline.
        append32(newLoca, quint32(newGlyf.size()));
        if (!keep[size_t(g)])
            continue;
        const qsizetype start = offsetOf(g);
        const qsizetype end = std::min(offsetOf(g + 1), glyf.size());
        if (end > start) {
            newGlyf += glyf.mid(start, end - start);
            newGlyf.append((4 - newGlyf.size() % 4) % 4, '\0');
        }
    }
    // The offsets have one entry more than there are glyphs, which gives the last glyph its end.
    append32(newLoca, quint32(newGlyf.size()));
    QByteArray head = table("head");
    // The checksum adjustment belonged to the font the table came from and is cleared; the offset
    // format becomes 1 because newLoca holds 32-bit offsets.
    if (head.size() >= 54) {
        put16(head, 8, 0);
        put16(head, 10, 0);
        put16(head, 50, 1);
    }
    std::vector<std::pair<QByteArray, QByteArray>> parts{
        {"head", head}, {"loca", newLoca}, {"glyf", newGlyf}};
    // The metrics tables fit unchanged because the glyph count is the same; the other three serve
    // the hinting of the outlines.
    for (const char *tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"})
        if (!table(tag).isEmpty())
            parts.emplace_back(QByteArray(tag), table(tag));
    return sfnt(parts, 0x00010000);
}

// Codes follow the font's own glyphs: in a face of 1000 glyphs the first new character gets 1000,
// the next 1001, and asking for the first again gives 1000.
quint32 PdfFontSet::layerCode(const Face &face, char32_t character)
{
    std::lock_guard lock(m_mutex);
    Entry &entry = *m_entries[size_t(face.m_number)];
    auto found = entry.layerIndex.constFind(character);
    if (found == entry.layerIndex.constEnd()) {
        found = entry.layerIndex.insert(character, int(entry.layer.size()));
        entry.layer.push_back(character);
        // A face used only for its text layer has to be written too.
        entry.anyUsed = true;
    }
    return quint32(entry.numGlyphs) + quint32(*found);
}

QByteArray PdfFontSet::write(PdfWriter &writer)
{
    std::lock_guard lock(m_mutex);
    QByteArray resources;
    for (const auto &entry : m_entries) {
        // A face never drawn with is left out but keeps its number, so the /F names in the file
        // may have gaps.
        if (!entry->anyUsed)
            continue;
        const int type0 = writer.reserve();
        writeFace(writer, *entry, type0);
        resources += "/F" + QByteArray::number(entry->face.m_number) + ' '
            + QByteArray::number(type0) + " 0 R ";
    }
    return resources;
}

// Writes the objects of one face. Their numbers are reserved first because the objects refer to
// one another; type0 is the number that write() lists in the resources.
void PdfFontSet::writeFace(PdfWriter &writer, Entry &entry, int type0)
{
    const int cidFont = writer.reserve();
    const int descriptor = writer.reserve();
    const int fontFile = writer.reserve();
    const int toUnicode = writer.reserve();
    // Stays 0 without a text layer; a TrueType face then maps its codes to glyphs by identity.
    const int glyphMap = entry.layer.empty() ? 0 : writer.reserve();

    std::vector<quint32> glyphs;
    for (size_t g = 0; g < entry.used.size(); ++g)
        if (entry.used[g])
            glyphs.push_back(quint32(g));
    // Six capital letters naming the subset.
    size_t hash = size_t(entry.face.m_number) * 7919u;
    for (const quint32 g : glyphs)
        hash = hash * 31u + g;
    // Takes the hash as base-26 digits, lowest first: 27 would give BBAAAA.
    QByteArray tag;
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += char('A' + hash % 26);
    // The prefix marks a subset, so a face embedded whole goes without it.
    const QByteArray name = "/" + (entry.trueType ? tag + '+' : QByteArray()) + entry.baseName;

    QByteArray widths;
    // Groups glyphs with consecutive numbers under their first one: glyphs 3, 4, 5 and 9 come out
    // as "3 [500 520 500 ] 9 [600 ] ".
    for (size_t i = 0; i < glyphs.size();) {
        size_t end = i;
        while (end + 1 < glyphs.size() && glyphs[end + 1] == glyphs[end] + 1)
            ++end;
        widths += QByteArray::number(glyphs[i]) + " [";
        for (size_t k = i; k <= end; ++k)
            widths += QByteArray::number(qRound(entry.face.advance(glyphs[k]) * 1000)) + ' ';
        widths += "] ";
        i = end + 1;
    }

    // The text layer: one em wide, drawn by glyph 0.
    if (!entry.layer.empty())
        widths += QByteArray::number(entry.numGlyphs) + ' '
            + QByteArray::number(entry.numGlyphs + qsizetype(entry.layer.size()) - 1) + " 1000 ";

    QByteArray map;
    std::vector<std::pair<quint32, QString>> texts;
    for (const quint32 g : glyphs) {
        const QString text = entry.text.value(g);
        // A glyph whose text was never told is still drawn, but has no entry in the text map.
        if (!text.isEmpty())
            texts.emplace_back(g, text);
    }
    for (size_t i = 0; i < entry.layer.size(); ++i)
        texts.emplace_back(quint32(entry.numGlyphs) + quint32(i),
                           QString::fromUcs4(&entry.layer[i], 1));
    // The code space is declared as two bytes, matching the Identity-H encoding of the font below.
    map += "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries: 250 texts make blocks of 100, 100 and 50.
    for (size_t i = 0; i < texts.size(); i += 100) {
        const size_t end = std::min(texts.size(), i + 100);
        map += QByteArray::number(qsizetype(end - i)) + " beginbfchar\n";
        char code[8];
        for (size_t k = i; k < end; ++k) {
            std::snprintf(code, sizeof code, "<%04X>", unsigned(texts[k].first));
            map += code;
            map += " <" + utf16Hex(texts[k].second) + ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writer.writeStream(toUnicode, QByteArray(), map, true);

    if (entry.trueType) {
        // /Length1 is the length of the font program before any compression.
        const QByteArray file = entry.trueTypeSubset();
        writer.writeStream(fontFile, "/Length1 " + QByteArray::number(file.size()), file, true);
    } else {
        std::vector<std::pair<QByteArray, QByteArray>> tables;
        for (const auto &[tagName, data] : entry.tables)
            if (tagName != "loca" && tagName != "glyf")
                tables.emplace_back(tagName, data);
        writer.writeStream(fontFile, "/Subtype /OpenType", sfnt(tables, 0x4F54544F), true);
    }

    // In a PDF font descriptor 4 marks a symbolic font, one outside the standard Latin set, and 64
    // an italic one.
    const int flags = 4 | (entry.face.m_italic ? 64 : 0);
    writer.writeObject(descriptor,
        "<< /Type /FontDescriptor /FontName " + name + " /Flags " + QByteArray::number(flags)
        + " /FontBBox [" + QByteArray::number(entry.box[0]) + ' '
        + QByteArray::number(entry.box[1]) + ' ' + QByteArray::number(entry.box[2]) + ' '
        + QByteArray::number(entry.box[3]) + "] /ItalicAngle "
        + PdfWriter::number(entry.italicAngle) + " /Ascent " + PdfWriter::number(entry.ascent)
        + " /Descent " + PdfWriter::number(entry.descent) + " /CapHeight "
        + PdfWriter::number(entry.capHeight) + " /StemV 80 "
        + (entry.trueType ? "/FontFile2 " : "/FontFile3 ") + QByteArray::number(fontFile)
        + " 0 R >>");
    // Only used codes are listed in /W; any other falls back to the default width 0. /CIDToGIDMap
    // belongs to TrueType descendants alone.
    writer.writeObject(cidFont,
        "<< /Type /Font /Subtype " + QByteArray(entry.trueType ? "/CIDFontType2" : "/CIDFontType0")
        + " /BaseFont " + name
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
        + " /FontDescriptor " + QByteArray::number(descriptor) + " 0 R /DW 0 /W [" + widths
        + "]"
        + (!entry.trueType ? QByteArray()
           : glyphMap ? " /CIDToGIDMap " + QByteArray::number(glyphMap) + " 0 R"
                      : QByteArray(" /CIDToGIDMap /Identity"))
        + " >>");
    if (glyphMap) {
        // Codes of the font's glyphs draw those glyphs; codes of the text layer glyph 0.
        QByteArray table;
        // Two bytes for each code, high byte first: 1000 glyphs and 3 layer characters take 2006
        // bytes, and code 999 is stored as 03 E7.
        table.reserve(2 * (entry.numGlyphs + qsizetype(entry.layer.size())));
        for (int g = 0; g < entry.numGlyphs; ++g) {
            table += char(g >> 8);
            table += char(g & 0xff);
        }
        table.append(2 * qsizetype(entry.layer.size()), '\0');
        writer.writeStream(glyphMap, QByteArray(), table, true);
    }
    // The font that pages select: Identity-H takes each two-byte code as the descendant font's
    // character number, and /ToUnicode turns the same code back into text.
    writer.writeObject(type0,
        "<< /Type /Font /Subtype /Type0 /BaseFont " + name
        + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont)
        + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
}

} // namespace Platform
