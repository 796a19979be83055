// Every report layout the program ships, printed for a company of two decimals and for one of
// three with rows whose every field has a value (dates, times, amounts, prices, negatives, long
// Arabic names) and read back as the page draws it: no Latin letters but those of the layout's
// own bilingual captions (no English word the program writes, no letters of a format that was
// not understood), no figure with more decimals than it keeps, every amount of money in its
// company's decimals and every price in at least the price decimals, one way of writing a
// negative (the minus in front, "-41.80") and every caption whole.

#include "platform/report/report.h"
#include "platform/report/reportpainter.h"
#include "platform/report/templateparser.h"

#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "tests/support/drawntext.h"
#include "tests/support/printedasshown.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

using namespace Platform;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// What a field holds, as the page prints it: text, an amount of money (kept in the company's
// decimals), a code or count, a quantity (kept in three decimals), a price (in the price
// decimals, or finer where it is kept finer), a rate or percentage (kept finer), a date or a
// time of day.
enum class Kind { Text, Amount, Whole, Quantity, Price, Rate, Date, Time };

// A company whose layouts are printed: the decimals of its local currency and of its prices,
// which its opening gives the report engine as the patterns of the named formats (the foreign
// currency's amounts here in the local decimals too). The two differ, so that a price printed
// as an amount, or an amount as a price, shows.
struct Company
{
    int amountDecimals;
    int priceDecimals;
};

// The named formats as the opening of `company` sets them.
void openCompany(const Company &company)
{
    const QString grouped = QStringLiteral("##,###,###,##0.");
    const QString amount = grouped + QString(company.amountDecimals, QLatin1Char('0'));
    Report::setNamedFormat(QStringLiteral("localamount"), amount);
    Report::setNamedFormat(QStringLiteral("currencyamount"), amount);
    Report::setNamedFormat(QStringLiteral("price"),
                           grouped + QString(company.priceDecimals, QLatin1Char('0'))
                               + QString(6 - company.priceDecimals, QLatin1Char('#')));
}

// The decimals a figure of `kind` keeps in `company`.
int keptDecimals(Kind kind, const Company &company)
{
    switch (kind) {
    case Kind::Quantity:
        return 3;
    case Kind::Price:
    case Kind::Rate:
        return 6;
    case Kind::Amount:
        return company.amountDecimals;
    default:
        return 0;
    }
}

// What a number column of the books holds, by its name: most are amounts of money; numbers of
// documents, accounts and items, quantities and rates are named so.
Kind numberKind(const QString &column)
{
    // Quantities, item balances, measures, days (of leave or reward) and hours may have
    // fractions; the quantities of a list's items stand in columns by the item's place.
    static const QRegularExpression quantity(QStringLiteral(
        "qnt|qty|wared|sader|offer|dlvry|^or_bill$|width|height|lenght|^m_lbal$|^m_bbal$|"
        "^lbal$|^bbal$|^m_min$|^m_max$|snfbal|^m_sbill$|^m_pbill$|^m_wtot$|^m_stot$|^wa_hol$|"
        "^wa_mka$|hr$|^item\\d$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression code(QStringLiteral(
        "(num|no|acno|acnext|flw|_bill|cntr|rcrd\\d?|serno|_year|_mon|days|kham|sanf|proj)$"),
        QRegularExpression::CaseInsensitiveOption);
    // A currency's rate is named like a price ("Bl_CurPrice").
    static const QRegularExpression rate(QStringLiteral(
        "cur_?pri?ce?|rate|pc$|pcent|cal$|share|hrday|descnt"),
        QRegularExpression::CaseInsensitiveOption);
    // A price list's discount and its amount off a price are prices.
    static const QRegularExpression price(QStringLiteral(
        "prc|price|cost|lprpr|slpr|salpr|minpur|maxpur|minsal|maxsal|^discount$|^ramnt$"),
        QRegularExpression::CaseInsensitiveOption);
    if (quantity.match(column).hasMatch())
        return Kind::Quantity;
    if (code.match(column).hasMatch())
        return Kind::Whole;
    if (rate.match(column).hasMatch())
        return Kind::Rate;
    if (price.match(column).hasMatch())
        return Kind::Price;
    return Kind::Amount;
}

// The kind of every column of the company's tables, by name (case-insensitive).
QHash<QString, Kind> schemaKinds()
{
    QHash<QString, Kind> kinds;
    static const QRegularExpression column(QStringLiteral("^\\s*\"(\\w+)\"\\s+(\\w+)"),
                                           QRegularExpression::MultilineOption);
    const QDir folder(QStringLiteral(DAFATIR_SCHEMA_DIR));
    for (const QString &file : folder.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        QFile sql(folder.filePath(file));
        if (!sql.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(sql.readAll());
        for (auto match = column.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            const QString type = m.captured(2).toUpper();
            const Kind kind = type == QLatin1String("REAL")      ? numberKind(m.captured(1))
                : type == QLatin1String("INTEGER")               ? Kind::Whole
                : type == QLatin1String("BOOLEAN")               ? Kind::Whole
                : type == QLatin1String("DATETIME")              ? Kind::Date
                                                                 : Kind::Text;
            kinds.insert(m.captured(1).toLower(), kind);
        }
    }
    return kinds;
}

// The kind a format prints: a number format (a pattern, or money by name), a time ("hh:nn") or
// a date.
std::optional<Kind> kindOfFormat(const QString &format)
{
    if (format.isEmpty())
        return std::nullopt;
    if (Report::resolvedFormat(format) != format)
        return Kind::Amount;
    // A percentage or a coefficient: a few places, its decimals shown only when there are any
    // ("##0.##").
    static const QRegularExpression percentage(QStringLiteral("^[#0]{1,3}\\.#+$"));
    if (percentage.match(format).hasMatch())
        return Kind::Rate;
    if (format.contains(QLatin1Char('#')) || format.contains(QLatin1Char('0')))
        return Kind::Amount;
    if (format.contains(QLatin1Char('y')) || format.contains(QLatin1Char('d')))
        return Kind::Date;
    return Kind::Time;
}

// A long name of the kind people give their firms, employees and items.
const char *const LongText = "مؤسسة النور للتجارة العامة والمقاولات فرع الشمال";

// Rows of a dataset: an amount below zero with one decimal (the company's two decimals show it
// as -98,765.40) and a smaller one above, so that their sum is below zero too; whole numbers, a
// date and a time.
QVariant valueOf(Kind kind, int row)
{
    switch (kind) {
    case Kind::Amount:
    case Kind::Quantity:
        return row == 0 ? -98765.4 : 1234.5;
    case Kind::Price:
    case Kind::Rate:
        return row == 0 ? 3.75 : 0.5;
    case Kind::Whole:
        return row == 0 ? 1234 : 7;
    case Kind::Date:
        return row == 0 ? s("2026-12-13") : s("2026-01-05");
    case Kind::Time:
        return row == 0 ? s("08:30:00") : s("17:45:00");
    case Kind::Text:
        break;
    }
    return s(LongText);
}

QString sqlType(Kind kind)
{
    switch (kind) {
    case Kind::Amount:
    case Kind::Quantity:
    case Kind::Price:
    case Kind::Rate:
        return QStringLiteral("REAL");
    case Kind::Whole:
        return QStringLiteral("INTEGER");
    case Kind::Date:
    case Kind::Time:
        return QStringLiteral("DATETIME");
    case Kind::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

// A finding on a printed page: the object and what is wrong with what it prints.
struct Finding
{
    QString object;
    QString what;
};

class EveryLayout : public TestSupport::DatabaseTest
{
protected:
    // The fields of each dataset the layout names, with the kind each prints as.
    std::map<QString, std::map<QString, Kind>> fieldsOf(const ReportTemplate &layout)
    {
        std::map<QString, std::map<QString, Kind>> fields;
        for (const ReportDatasetDeclaration &declared : layout.datasets)
            fields[declared.name.toLower()];
        for (const ReportSection &section : layout.sections)
            for (const ReportBand &band : section.bands)
                if (!band.dataset.isEmpty())
                    fields[band.dataset.toLower()];
        static const QRegularExpression named(QStringLiteral("\\b(\\w+)\\.(\\w+)\\b"));
        const auto add = [&](const QString &text, const QString &format) {
            for (auto match = named.globalMatch(text); match.hasNext();) {
                const auto m = match.next();
                const QString dataset = m.captured(1).toLower();
                if (!fields.count(dataset))
                    continue;
                const QString field = m.captured(2);
                auto &kinds = fields[dataset];
                const auto known = m_kinds.constFind(field.toLower());
                std::optional<Kind> kind = kindOfFormat(format);
                const bool knownNumber = known != m_kinds.constEnd() && *known != Kind::Text
                    && *known != Kind::Date;
                if (kind == Kind::Amount)
                    kind = knownNumber ? *known : numberKind(field);
                else if (!kind)
                    kind = known != m_kinds.constEnd() ? *known : Kind::Text;
                if (!kinds.count(field) || kinds[field] == Kind::Text)
                    kinds[field] = *kind;
            }
        };
        for (const ReportSection &section : layout.sections)
            for (const ReportBand &band : section.bands) {
                add(band.scriptText, QString());
                add(band.condition, QString());
                for (const ReportObject &object : band.objects)
                    add(object.text, object.format);
            }
        add(layout.scriptText, QString());
        // Columns named like amounts that hold something else in one report: the distribution
        // of gas by shares holds whole quantities, and the income-tax table prints its amounts
        // as its own window shows them ("00.00").
        static const struct { const char *layout, *dataset, *field; Kind kind; } otherwise[] = {
            {"SalesDbtAnNew", "qsalesdbt", "SalesAm", Kind::Whole},
            {"SalesDbtAnNew", "qsalesdbt", "JarSales", Kind::Whole},
            {"frQWTaxTable", "tax_calc", nullptr, Kind::Rate},
        };
        for (const auto &column : otherwise)
            if (layout.name == QLatin1String(column.layout) && fields.count(s(column.dataset)))
                for (auto &[field, kind] : fields[s(column.dataset)])
                    if (!column.field || field == QLatin1String(column.field))
                        kind = column.kind;
        return fields;
    }

    // A table of two rows for `dataset`, opened as a dataset the report walks.
    Dataset &table(const QString &dataset, const std::map<QString, Kind> &fields)
    {
        const QString name = QStringLiteral("t_") + dataset;
        QStringList columns{QStringLiteral("Id INTEGER PRIMARY KEY")};
        for (const auto &[field, kind] : fields)
            columns << QStringLiteral("\"%1\" %2").arg(field, sqlType(kind));
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + name + QStringLiteral("; CREATE TABLE ")
             + name + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(")"));
        for (int row = 0; row < 2; ++row) {
            QStringList values{QString::number(row + 1)};
            for (const auto &[field, kind] : fields) {
                const QVariant value = valueOf(kind, row);
                values << (value.typeId() == QMetaType::QString
                               ? QLatin1Char('\'') + value.toString() + QLatin1Char('\'')
                               : value.toString());
            }
            exec(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (")
                 + values.join(QStringLiteral(", ")) + QStringLiteral(")"));
        }
        auto rows = std::make_unique<Dataset>(m_connection.get());
        rows->setTableName(name);
        rows->open();
        // The screen's formats of dates and times, which a print of the window's rows takes.
        for (const auto &[field, kind] : fields)
            if (kind == Kind::Date || kind == Kind::Time)
                rows->field(field).setDisplayFormat(kind == Kind::Date ? s("dd/MM/yyyy")
                                                                       : s("HH:mm"));
        m_tables.push_back(std::move(rows));
        return *m_tables.back();
    }

    PreparedReport print(const QString &file)
    {
        Report report = Report::fromTemplate(file);
        for (const auto &[dataset, fields] : fieldsOf(report.layout())) {
            report.setDataset(dataset, &table(dataset, fields));
            report.printAsShown(dataset);
        }
        for (const QString &variable : report.layout().variables)
            report.setVariable(variable, s(LongText));
        // The functions a window gives its layouts (pictures of employees and items, the first
        // day of a month) give nothing here.
        static const QRegularExpression unknown(QStringLiteral("unknown function (\\w+)"));
        bool numbers = false;
        for (int attempt = 0; attempt < 8; ++attempt) {
            try {
                return report.prepare();
            } catch (const ReportError &error) {
                const auto function = unknown.match(error.userMessage());
                if (function.hasMatch()) {
                    report.registerFunction(function.captured(1),
                                            [](const QVariantList &) { return QVariant(); });
                    continue;
                }
                if (numbers)
                    throw;
                // Variables that scripts test or count with: numbers.
                numbers = true;
                for (const QString &variable : report.layout().variables)
                    report.setVariable(variable, 1);
            }
        }
        return report.prepare();
    }

    QHash<QString, Kind> m_kinds = schemaKinds();
    std::vector<std::unique_ptr<Dataset>> m_tables;
};

// The text of one item as the page draws it, its runs in the order they stand on the line from
// left to right.
QString drawnLeftToRight(const ReportItem &item, const QSizeF &size)
{
    ReportPage alone;
    alone.size = size;
    alone.items.push_back(item);
    TestSupport::DrawnText drawn(size.toSize());
    {
        QPainter painter(&drawn);
        ReportPainter::paintPage(painter, alone);
    }
    QList<TestSupport::DrawnText::Run> runs = drawn.runs();
    std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) {
        if (std::abs(a.box.center().y() - b.box.center().y()) > a.box.height() / 2)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    QString text;
    for (const auto &run : runs) {
        QString part = run.text;
        part.remove(marks);
        // A run of figures reads left to right; any other is a right-to-left run, whose text
        // is held in reading order: turned round, it reads as it stands on the line.
        if (!part.contains(digit))
            std::reverse(part.begin(), part.end());
        text += part;
    }
    return text;
}

// Whether `caption` breaks a word across two lines of its box.
bool breaksAWord(const ReportItem &item)
{
    QPointF origin;
    const std::unique_ptr<QTextLayout> layout = ReportPainter::textLayout(item, origin);
    const QString &text = layout->text();
    for (int index = 0; index + 1 < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        const int end = line.textStart() + line.textLength();
        if (end <= 0 || end >= text.size())
            continue;
        if (!text.at(end - 1).isSpace() && !text.at(end).isSpace())
            return true;
    }
    return false;
}

// What the objects of a layout print: the names of its captions (text objects that print no
// expression), and for the others the decimals their figures keep, whether they print amounts
// of money only and may print them without a format, whether they print only amounts or only
// prices, and the Latin words the layout itself writes around them.
struct Objects
{
    Company company;
    std::set<QString> captions;
    QHash<QString, int> decimals;
    QHash<QString, bool> money;
    QHash<QString, std::optional<Kind>> prints;   // Amount or Price, or nothing of one kind
    QHash<QString, QString> literal;

    Objects(const ReportTemplate &layout,
            const std::map<QString, std::map<QString, Kind>> &fields, const Company &company)
        : company(company)
    {
        std::set<QString> computed;
        static const QRegularExpression named(QStringLiteral("\\b(\\w+)\\.(\\w+)\\b"));
        static const QRegularExpression expression(QStringLiteral("\\[[^\\]]*\\]+"));
        for (const ReportSection &section : layout.sections)
            for (const ReportBand &band : section.bands)
                for (const ReportObject &object : band.objects) {
                    if (object.type != ReportObjectType::Text)
                        continue;
                    literal[object.name] += QString(object.text).remove(expression);
                    if (!object.text.contains(QLatin1Char('['))) {
                        captions.insert(object.name);
                        continue;
                    }
                    computed.insert(object.name);
                    int kept = -1;
                    bool amounts = !object.text.contains(QLatin1String("* 100"));
                    std::set<Kind> kinds;
                    for (auto m = named.globalMatch(object.text); m.hasNext();) {
                        const auto match = m.next();
                        const auto dataset = fields.find(match.captured(1).toLower());
                        if (dataset == fields.end())
                            continue;
                        const auto field = dataset->second.find(match.captured(2));
                        if (field == dataset->second.end() || field->second == Kind::Text
                            || field->second == Kind::Date || field->second == Kind::Time)
                            continue;
                        kept = std::max(kept, keptDecimals(field->second, company));
                        amounts = amounts && field->second == Kind::Amount;
                        kinds.insert(field->second);
                    }
                    // An object the layout names a quantity prints one, whatever its column.
                    if (object.name.contains(QLatin1String("Qnt"))) {
                        kept = std::max(kept, keptDecimals(Kind::Quantity, company));
                        amounts = false;
                        kinds.insert(Kind::Quantity);
                    }
                    std::optional<Kind> alone;
                    if (kinds.size() == 1 && !object.text.contains(QLatin1String("* 100"))
                        && (*kinds.begin() == Kind::Amount || *kinds.begin() == Kind::Price))
                        alone = *kinds.begin();
                    // An object of one name in several bands prints one kind only if all do.
                    const bool differs =
                        prints.contains(object.name) && prints.value(object.name) != alone;
                    prints.insert(object.name, differs ? std::nullopt : alone);
                    // A format that gives an amount its decimals only when it has any writes it
                    // as a plain figure would.
                    const int point = int(object.format.indexOf(QLatin1Char('.')));
                    amounts = amounts
                        && (object.format.isEmpty()
                            || (point >= 0 && object.format.mid(point + 1).startsWith(QLatin1Char('#'))));
                    decimals[object.name] = std::max(decimals.value(object.name, -1),
                                                     kept < 0 ? company.amountDecimals : kept);
                    money[object.name] = money.value(object.name, true) && kept >= 0 && amounts;
                }
        for (const QString &name : computed)
            captions.erase(name);
    }
};

// What is wrong on `page` of a layout whose objects are `objects`.
QList<Finding> findings(const ReportPage &page, const Objects &objects)
{
    const std::set<QString> &captions = objects.captions;
    QList<Finding> found;
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression figure(QStringLiteral("\\d[\\d,]*(\\.(\\d+))?"));
    static const QRegularExpression trailingMinus(QStringLiteral("\\d-(?!\\d)"));
    static const QRegularExpression bracketed(QStringLiteral("\\(\\d[\\d,]*\\.\\d+\\)"));
    for (const ReportItem &item : page.items) {
        if (item.kind != ReportItemKind::Text || item.plainText().isEmpty())
            continue;
        const QString drawn = drawnLeftToRight(item, page.size);
        const QString plain = item.plainText();
        // Latin words only where the layout itself writes them (its bilingual captions).
        const QString written = objects.literal.value(item.name);
        for (auto match = latin.globalMatch(plain); match.hasNext();) {
            const QString word = match.next().captured();
            if (!written.contains(word)) {
                found.append({item.name, QStringLiteral("Latin \"%1\" in \"%2\"")
                                             .arg(word, plain)});
                break;
            }
        }
        const int kept = objects.decimals.value(item.name, objects.company.amountDecimals);
        const bool money = objects.money.value(item.name, false);
        const std::optional<Kind> only = objects.prints.value(item.name);
        for (auto match = figure.globalMatch(plain); match.hasNext();) {
            const auto m = match.next();
            const int decimals = int(m.captured(2).size());
            // Money shows to the last unit of the company's currency, prices in at least the
            // price decimals.
            if (only == Kind::Amount && decimals != objects.company.amountDecimals)
                found.append({item.name, QStringLiteral("an amount in %1 decimals \"%2\" in a "
                                                        "company of %3")
                                             .arg(decimals)
                                             .arg(plain)
                                             .arg(objects.company.amountDecimals)});
            else if (only == Kind::Price && decimals < objects.company.priceDecimals)
                found.append({item.name, QStringLiteral("a price in %1 decimals \"%2\" in a "
                                                        "company of %3")
                                             .arg(decimals)
                                             .arg(plain)
                                             .arg(objects.company.priceDecimals)});
            if (decimals > kept)
                found.append({item.name, QStringLiteral("%1 decimals in \"%2\"")
                                             .arg(decimals).arg(plain)});
            else if (!money)
                continue;
            else if (decimals == 1)
                found.append({item.name, QStringLiteral("an amount without its format \"%1\"")
                                             .arg(plain)});
            else if (decimals == 0 && m.captured().size() > 4 && !m.captured().contains(',')
                     && !plain.contains(QLatin1Char('/')) && !plain.contains(QLatin1Char(':')))
                found.append({item.name, QStringLiteral("an amount without grouping \"%1\"")
                                             .arg(plain)});
        }
        if (trailingMinus.match(drawn).hasMatch() || bracketed.match(plain).hasMatch())
            found.append({item.name, QStringLiteral("a negative written \"%1\"").arg(drawn)});
        if (captions.count(item.name)) {
            ReportPage alone;
            alone.items.push_back(item);
            if (!TestSupport::textsCutAtTheSides(alone).isEmpty() || breaksAWord(item))
                found.append({item.name, QStringLiteral("caption cut \"%1\"").arg(plain)});
            const double line = ReportPainter::textHeight(QStringLiteral("0"), item.font,
                                                          item.rect.width(), false, item.direction);
            const double height = ReportPainter::textHeight(item.text, item.font, item.rect.width(),
                                                            item.wordWrap, item.direction);
            if (int(height / line + 0.5) > std::max(1, int((item.rect.height() + 0.5) / line)))
                found.append({item.name, QStringLiteral("caption taller than its box \"%1\": "
                                                        "%2 high in %3")
                                             .arg(plain)
                                             .arg(height, 0, 'f', 1)
                                             .arg(item.rect.height())});
        }
    }
    return found;
}


// The reading of a page sees each fault it looks for, and passes a figure written right.
TEST_F(EveryLayout, ReadingAPageSeesEachFault)
{
    const ReportTemplate layout = TemplateParser::parse(s(R"(
report Faults
dataset Rows all
page Main size=A4 margins=20,20,20,20 direction=rtl
band Data type=masterdata dataset=Rows height=24
  text Amount left=0 top=0 width=200 height=24 text="[Rows.WR_BASAM]"
  text Price left=0 top=0 width=200 height=24 text="[Rows.M_slpr1]" format="price"
  text Caption left=300 top=0 width=40 height=24 text="م.استقطاعات" size=8
)"));
    // A company of three decimals whose prices show two.
    const Objects objects(layout, fieldsOf(layout), Company{3, 2});
    const struct { const char *object; QString printed; const char *fault; } cases[] = {
        {"Amount", s("08:MM"), "Latin"},
        {"Amount", s("0.416666666666667"), "decimals"},
        {"Amount", s("-1234.5"), "without its format"},
        {"Amount", s("الرصيد -287"), "negative"},
        {"Amount", s("(1,234.500)"), "negative"},
        {"Amount", isolatedFigure(s("-1,234.50")), "an amount in 2 decimals"},
        {"Amount", isolatedFigure(s("-1,234")), "an amount in 0 decimals"},
        {"Amount", isolatedFigure(s("-1,234.500")), ""},
        {"Amount", s("الرصيد ") + isolatedFigure(s("-287.000")), ""},
        {"Price", s("3.7"), "a price in 1 decimals"},
        {"Price", s("3.75"), ""},
        {"Price", s("1,234.5675"), ""},
        {"Caption", s("م.استقطاعات"), "caption"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed.toStdString());
        ReportPage page;
        page.size = QSizeF(794, 1123);
        ReportItem item;
        item.name = s(c.object);
        item.text = c.printed;
        item.rect = QRectF(s(c.object) == s("Caption") ? 300 : 0, 0,
                           s(c.object) == s("Caption") ? 40 : 200, 24);
        item.font.pointSize = s(c.object) == s("Caption") ? 8 : 10;
        page.items.push_back(item);
        QStringList seen;
        for (const Finding &finding : findings(page, objects))
            seen << finding.what;
        if (*c.fault == 0)
            EXPECT_TRUE(seen.isEmpty()) << seen.join(s(" | ")).toStdString();
        else
            EXPECT_TRUE(seen.join(s(" | ")).contains(s(c.fault), Qt::CaseInsensitive))
                << seen.join(s(" | ")).toStdString();
    }
}

TEST_F(EveryLayout, PrintsEveryFieldAsTheProgramWritesIt)
{
    const QDir folder(QStringLiteral(DAFATIR_TEMPLATES_DIR));
    Report::setTemplateFolder(folder.path());
    QStringList layouts = folder.entryList(QDir::Files);
    layouts.removeIf([](const QString &name) { return name.contains(QLatin1Char('.'))
                                                      || name == QLatin1String("CMakeLists"); });
    ASSERT_GT(layouts.size(), 200);
    // The rows printed are the test's own: their tables need not wait for the disk.
    exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // A firm in a currency of two decimals whose prices show three, and a firm in a currency of
    // three (a dinar) whose prices show two.
    const Company companies[] = {{2, 3}, {3, 2}};
    QStringList all;
    for (const Company &company : companies) {
        openCompany(company);
        for (const QString &name : layouts) {
            SCOPED_TRACE(name.toStdString());
            PreparedReport pages;
            try {
                pages = print(name);
            } catch (const AppError &error) {
                ADD_FAILURE() << "does not print: " << error.userMessage().toStdString();
                continue;
            }
            ASSERT_GE(pages.pageCount(), 1);
            const ReportTemplate layout = Report::fromTemplate(name).layout();
            const Objects objects(layout, fieldsOf(layout), company);
            std::set<QString> seen;
            for (int page = 0; page < std::min(pages.pageCount(), 2); ++page)
                for (const Finding &finding : findings(pages.page(page), objects))
                    if (seen.insert(finding.object + finding.what).second)
                        all << QStringLiteral("%1 (%2 decimals) %3: %4")
                                   .arg(name)
                                   .arg(company.amountDecimals)
                                   .arg(finding.object, finding.what);
            m_tables.clear();
        }
    }
    Report::clearNamedFormats();
    EXPECT_TRUE(all.isEmpty()) << all.size() << " findings:\n"
                               << all.join(QLatin1Char('\n')).toStdString();
}

} // namespace
