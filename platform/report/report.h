#pragma once

#include "preparedreport.h"
#include "reporttemplate.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace Platform {

class Dataset;

// One report to print: a template plus what the printing window hands it — variables,
// datasets and functions. Prepare it into pages, then preview, print or export those.
//
//   Report report = Report::fromTemplate(QStringLiteral("SandPrint"));
//   report.setVariable(QStringLiteral("NoInWords"), words);
//   report.setDataset(QStringLiteral("fbills"), &dm.fbills);
//   report.printed = [&] { markPrinted(); };
//   PreparedReport pages = report.prepare();
class Report
{
public:
    using Function = std::function<QVariant(const QVariantList &arguments)>;

    Report() = default;
    explicit Report(ReportTemplate layout);

    // Reads templates/<name> from the template folder. Throws ReportError.
    static Report fromTemplate(const QString &name);
    // The folder of the templates: set here, or "templates" in the share folder.
    static QString templateFolder();
    static void setTemplateFolder(const QString &folder);

    // The layout; windows may change bands and objects by name before preparing.
    ReportTemplate &layout() { return m_layout; }
    const ReportTemplate &layout() const { return m_layout; }
    const QString &name() const { return m_layout.name; }

    // Variables: one table, names without regard to case.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;
    bool hasVariable(const QString &name) const;
    void clearVariables() { m_variables.clear(); }
    const QHash<QString, QVariant> &variables() const { return m_variables; }

    // Hands a dataset to the report under `name`. The mode comes from the template's
    // declaration unless given; the report does not own the dataset. Data bands walk an
    // all-rows dataset from its first row and put it back on the row it was on.
    void setDataset(const QString &name, Dataset *dataset);
    void setDataset(const QString &name, Dataset *dataset, ReportDatasetMode mode);
    Dataset *dataset(const QString &name) const;
    bool hasDataset(const QString &name) const { return m_datasets.contains(name.toLower()); }
    ReportDatasetMode datasetMode(const QString &name) const;
    QStringList datasetNames() const;
    // Makes every text object that prints one field of dataset `name` and nothing else (its
    // text is "[name.Field]"), or the field's sum ("[SUM([name.Field])]"), print it in the
    // display format the field has on the screen, so that a figure and its total read on paper
    // as in the window's grid or box. Objects of fields without a display format keep the
    // template's. Call after setDataset(); nothing happens for a name without a dataset.
    void printAsShown(const QString &name);

    // Named number formats, for every report: a template may write format=localamount,
    // format=currencyamount or format=price in place of a pattern, and preparing prints such an
    // object in the pattern the name stands for, so that one layout prints money in the
    // decimals of whichever company prints it (the opening of a company sets the patterns:
    // local amounts in the local currency's decimals, amounts in a foreign currency in the
    // default currency's, prices in the price decimals). A name never set stands for two
    // decimals, grouped ("##,###,###,##0.00"); a prepared page keeps the pattern itself, so that
    // a saved report and its exports read the same in another company.
    static void setNamedFormat(const QString &name, const QString &pattern);
    // Forgets the patterns set: every name stands for two decimals again.
    static void clearNamedFormats();
    // The pattern `format` names (names without regard to case), or `format` itself when it is
    // a pattern.
    static QString resolvedFormat(const QString &format);

    // Functions the templates may call by name, for this report or for every report.
    void registerFunction(const QString &name, Function function);
    static void registerGlobalFunction(const QString &name, Function function);
    const Function *function(const QString &name) const;

    // Called after the prepared report went to a printer (from the preview or directly);
    // copied into every PreparedReport made by prepare().
    std::function<void()> printed;

    // Lays the report out into pages. Throws ReportError for a template mistake (an unknown
    // name, a dataset not handed over) and whatever a dataset throws while it is read.
    PreparedReport prepare();

    // Called after each page is laid out, with the pages so far (still preparing, so their
    // number of pages is not yet known). Whatever it throws stops the preparation and passes out
    // of prepare(); the datasets are put back on their rows all the same.
    using PageReady = std::function<void(const PreparedReport &pages)>;
    // Lays the report out into `pages` (emptied first), calling `pageReady` after each page, so
    // that a window can show the first pages while the later ones are laid out. The pages come
    // out exactly as prepare() makes them. Throws as prepare() does.
    void prepare(PreparedReport &pages, const PageReady &pageReady);

private:
    struct DatasetEntry
    {
        QString name;
        QPointer<Dataset> dataset;
        ReportDatasetMode mode = ReportDatasetMode::AllRows;
    };

    ReportTemplate m_layout;
    QHash<QString, QVariant> m_variables;   // lower-case names
    QHash<QString, DatasetEntry> m_datasets;  // lower-case names
    QStringList m_datasetOrder;
    QHash<QString, Function> m_functions;   // upper-case names
};

} // namespace Platform
