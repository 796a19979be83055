/*
 * Gathers what a report prints from, namely its layout, variables, datasets and functions, and
 * hands it to ReportBuilder to lay out into pages. The template folder, the named formats and the
 * global functions are shared by all reports in the process, and nothing here locks them.
 * Variables, datasets and functions are stored under case-folded names, so each setter and its
 * lookup must fold the same way. Datasets are set before printAsShown(), which edits the layout
 * that prepare() later reads.
 */
#include "report.h"

#include "reportbuilder_p.h"
#include "templateparser.h"

#include "platform/dataset.h"
#include "platform/paths.h"

#include <QDir>

namespace Platform {

namespace {

QString &templateFolderSetting()
{
    // Built on first use, so it is ready even when called while other statics are still being
    // initialised. The caller gets a reference and writes through it.
    static QString folder;
    return folder;
}

QHash<QString, Report::Function> &globalFunctions()
{
    static QHash<QString, Report::Function> functions;
    return functions;
}

// The patterns of the named formats set for every report (lower-case names).
QHash<QString, QString> &namedFormats()
{
    static QHash<QString, QString> formats;
    return formats;
}

// A field's display format in the templates' letters: a date or time pattern of the fields
// (Qt's: "dd/MM/yyyy", "HH:mm", M the month, m the minute) is written as templates write theirs
// (m the month, n the minute); a number format stays as it is.
QString templateFormat(const QString &shown)
{
    if (shown.contains(QLatin1Char('#')) || shown.contains(QLatin1Char('0')))
        return shown;
    QString format;
    // Each character is mapped once, in a single pass. Two successive replacements would turn the
    // months into n as well; here "dd/MM/yyyy HH:mm" becomes "dd/mm/yyyy HH:nn".
    for (const QChar c : shown)
        format += c == QLatin1Char('M') ? QChar(QLatin1Char('m'))
                                        : (c == QLatin1Char('m') ? QChar(QLatin1Char('n')) : c);
    return format;
}

} // namespace

Report::Report(ReportTemplate layout) : m_layout(std::move(layout))
{
}

Report Report::fromTemplate(const QString &name)
{
    return Report(TemplateParser::parseFile(QDir(templateFolder()).filePath(name)));
}

QString Report::templateFolder()
{
    // Setting an empty folder brings the default back.
    if (!templateFolderSetting().isEmpty())
        return templateFolderSetting();
    return QDir(Paths::shareFolder()).filePath(QStringLiteral("templates"));
}

void Report::setTemplateFolder(const QString &folder)
{
    templateFolderSetting() = folder;
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toLower(), value);
}

QVariant Report::variable(const QString &name) const
{
    return m_variables.value(name.toLower());
}

bool Report::hasVariable(const QString &name) const
{
    return m_variables.contains(name.toLower());
}

void Report::setDataset(const QString &name, Dataset *dataset)
{
    const ReportDatasetDeclaration *declared = m_layout.findDataset(name);
    setDataset(name, dataset, declared ? declared->mode : ReportDatasetMode::AllRows);
}

void Report::setDataset(const QString &name, Dataset *dataset, ReportDatasetMode mode)
{
    const QString key = name.toLower();
    // Tested before the insert below. A name set again keeps its place and first spelling in the
    // order list, while its entry is replaced whole.
    if (!m_datasets.contains(key))
        m_datasetOrder << name;
    m_datasets.insert(key, DatasetEntry{name, dataset, mode});
}

Dataset *Report::dataset(const QString &name) const
{
    const auto it = m_datasets.constFind(name.toLower());
    // The QPointer turns null when the dataset is destroyed, so null means either an unknown name
    // or a dataset that is gone; hasDataset() still says true for the latter.
    return it == m_datasets.constEnd() ? nullptr : it->dataset.data();
}

void Report::printAsShown(const QString &name)
{
    Dataset *rows = dataset(name);
    if (!rows)
        return;
    // "[name.Field]" alone, or its sum "[SUM([name.Field])]".
    const QString prefix = QLatin1Char('[') + name + QLatin1Char('.');
    const QString sumPrefix = QStringLiteral("[SUM(") + prefix;
    const QString sumSuffix = QStringLiteral("])]");
    for (ReportSection &section : m_layout.sections)
        for (ReportBand &band : section.bands)
            for (ReportObject &object : band.objects) {
                const QString &text = object.text;
                if (object.type != ReportObjectType::Text)
                    continue;
                QString field;
                // The bracket count rules out texts such as "[a.X] [a.Y]", which start and end the
                // same way. For "[fbills.Total]" the prefix takes 8 of 14 characters and the
                // closing bracket 1, leaving the 5 of "Total".
                if (text.startsWith(prefix, Qt::CaseInsensitive) && text.endsWith(QLatin1Char(']'))
                    && text.count(QLatin1Char('[')) == 1)
                    field = text.mid(prefix.size(), text.size() - prefix.size() - 1);
                else if (text.startsWith(sumPrefix, Qt::CaseInsensitive)
                         && text.endsWith(sumSuffix) && text.count(QLatin1Char('[')) == 2)
                    field = text.mid(sumPrefix.size(),
                                     text.size() - sumPrefix.size() - sumSuffix.size());
                else
                    continue;
                const Field *shown = rows->findField(field);
                // Overwrites the format in this report's own layout, so it holds for every later
                // prepare().
                if (shown && !shown->displayFormat().isEmpty())
                    object.format = templateFormat(shown->displayFormat());
            }
}

ReportDatasetMode Report::datasetMode(const QString &name) const
{
    const auto it = m_datasets.constFind(name.toLower());
    return it == m_datasets.constEnd() ? ReportDatasetMode::AllRows : it->mode;
}

QStringList Report::datasetNames() const
{
    return m_datasetOrder;
}

void Report::setNamedFormat(const QString &name, const QString &pattern)
{
    namedFormats().insert(name.toLower(), pattern);
}

void Report::clearNamedFormats()
{
    namedFormats().clear();
}

QString Report::resolvedFormat(const QString &format)
{
    // A number pattern starts with # or 0; a date or time pattern is no name set.
    if (format.isEmpty() || !format.front().isLetter())
        return format;
    const QString name = format.toLower();
    // A pattern that was set wins over the built-in default below, and names other than those
    // three can be set too.
    const auto set = namedFormats().constFind(name);
    if (set != namedFormats().constEnd())
        return *set;
    static const QStringList money{QStringLiteral("localamount"),
                                   QStringLiteral("currencyamount"), QStringLiteral("price")};
    // Anything that is no known name goes back as it was given, not lower-cased, since case can
    // matter in a pattern.
    return money.contains(name) ? QStringLiteral("##,###,###,##0.00") : format;
}

void Report::registerFunction(const QString &name, Function function)
{
    m_functions.insert(name.toUpper(), std::move(function));
}

void Report::registerGlobalFunction(const QString &name, Function function)
{
    globalFunctions().insert(name.toUpper(), std::move(function));
}

const Report::Function *Report::function(const QString &name) const
{
    const QString key = name.toUpper();
    auto it = m_functions.constFind(key);
    // The report's own function hides a global one of the same name. The pointer leads into the
    // hash, so it must not be kept across a later registration.
    if (it != m_functions.constEnd())
        return &*it;
    auto global = globalFunctions().constFind(key);
    return global == globalFunctions().constEnd() ? nullptr : &*global;
}

PreparedReport Report::prepare()
{
    PreparedReport pages;
    prepare(pages, {});
    return pages;
}

void Report::prepare(PreparedReport &pages, const PageReady &pageReady)
{
    // Drops the earlier pages, name and printed callback. Copies made before keep their pages,
    // since only this object's share of the store is released.
    pages = PreparedReport();
    ReportBuilder builder(*this, pages, pageReady);
    builder.build();
}

} // namespace Platform
