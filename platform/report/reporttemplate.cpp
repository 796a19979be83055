/*
 * Parses the template's texts, conditions and scripts, and finds its parts by name. Compiling goes
 * from the top down: the template's script, then for each band its condition, its script and its
 * objects. The first bad expression stops it with a ReportError, leaving later parts with their
 * earlier parse.
 */
#include "reporttemplate.h"

namespace Platform {

void ReportObject::compile()
{
    try {
        // A sub-report's text names a page section, so it is not parsed as a text with
        // expressions.
        compiled = type == ReportObjectType::SubReport ? ReportText::parse(QString())
                                                       : ReportText::parse(text);
    } catch (const ReportError &error) {
        throw ReportError(QString(QStringLiteral("object ") + name + QStringLiteral(": ")
                                  + error.userMessage()));
    }
}

void ReportBand::compile()
{
    try {
        // Blank sources reset the pointer, so clearing a condition or script and compiling again
        // also drops its old parse.
        compiledCondition = condition.trimmed().isEmpty() ? nullptr
                                                          : ReportExpression::parse(condition);
        compiledScript = scriptText.trimmed().isEmpty() ? nullptr
                                                        : ReportScript::parse(scriptText);
    } catch (const ReportError &error) {
        throw ReportError(QString(QStringLiteral("band ") + name + QStringLiteral(": ")
                                  + error.userMessage()));
    }
    // Outside the try block, so an object's error keeps its own prefix and does not get the band's
    // as well.
    for (ReportObject &object : objects)
        object.compile();
}

// The pointer leads into `objects`; adding or removing objects can make it dangle. The same holds
// for the other lookups and their lists.
ReportObject *ReportBand::findObject(const QString &objectName)
{
    for (ReportObject &object : objects)
        if (object.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return &object;
    return nullptr;
}

ReportBand *ReportSection::findBand(const QString &bandName)
{
    for (ReportBand &band : bands)
        if (band.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

ReportBand *ReportTemplate::findBand(const QString &bandName)
{
    for (ReportSection &section : sections)
        if (ReportBand *band = section.findBand(bandName))
            return band;
    return nullptr;
}

ReportObject *ReportTemplate::findObject(const QString &objectName)
{
    for (ReportSection &section : sections)
        for (ReportBand &band : section.bands)
            if (ReportObject *object = band.findObject(objectName))
                return object;
    return nullptr;
}

ReportSection *ReportTemplate::findSection(const QString &sectionName)
{
    for (ReportSection &section : sections)
        if (section.name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

const ReportDatasetDeclaration *ReportTemplate::findDataset(const QString &datasetName) const
{
    for (const ReportDatasetDeclaration &dataset : datasets)
        if (dataset.name.compare(datasetName, Qt::CaseInsensitive) == 0)
            return &dataset;
    return nullptr;
}

void ReportTemplate::compile()
{
    compiledScript = scriptText.trimmed().isEmpty() ? nullptr : ReportScript::parse(scriptText);
    for (ReportSection &section : sections)
        for (ReportBand &band : section.bands)
            band.compile();
}

} // namespace Platform
