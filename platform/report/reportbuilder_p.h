#pragma once

#include "preparedreport.h"
#include "report.h"
#include "reportexpression.h"
#include "reporttemplate.h"

#include <QHash>
#include <QImage>

#include <limits>
#include <vector>

namespace Platform {

class Dataset;
class Report;

// Lays a report out into pages: walks the bands of each page section over the datasets,
// evaluates the objects' texts, breaks pages and keeps the running totals. Made and used once
// by Report::prepare(); it works on its own copy of the template, so scripts change nothing
// outside one preparation. Pages go into the PreparedReport it is given, each followed by a
// call of `pageReady`.
class ReportBuilder : public ReportContext
{
public:
    ReportBuilder(Report &report, PreparedReport &pages, Report::PageReady pageReady);
    void build();

    std::optional<QVariant> value(const QStringList &parts) override;
    std::optional<QVariant> call(const QString &name, const QVariantList &arguments) override;
    QVariant aggregate(const ReportAggregate &aggregate) override;
    void assign(const QStringList &target, const QVariant &value) override;

private:
    struct Flow
    {
        std::vector<ReportItem> *items = nullptr;
        double left = 0;
        double width = 0;
        double y = 0;
        double top = 0;       // where the content starts below the headers
        double bottom = std::numeric_limits<double>::infinity();
        bool paged = false;
    };

    struct DetailPart
    {
        ReportBand *data = nullptr;
        ReportBand *footer = nullptr;
    };

    struct Block
    {
        std::vector<ReportBand *> groupHeaders;
        ReportBand *master = nullptr;
        std::vector<DetailPart> details;
        std::vector<ReportBand *> groupFooters;
        ReportBand *masterFooter = nullptr;
    };

    struct Plan
    {
        ReportBand *title = nullptr;
        ReportBand *pageHeader = nullptr;
        ReportBand *columnHeader = nullptr;
        ReportBand *summary = nullptr;
        ReportBand *pageFooter = nullptr;
        std::vector<Block> blocks;
    };

    struct Accumulator
    {
        double sum = 0;
        int count = 0;
        double minimum = 0;
        double maximum = 0;
    };

    Plan plan(ReportSection &section);
    void registerAggregates(ReportSection &section, const Plan &plan);
    void buildSection(ReportSection &section);
    void runBody(Plan &plan, Flow &flow);
    void runBlock(Block &block, Flow &flow);
    void walkDetail(DetailPart &detail, Flow &flow);
    void placeBand(ReportBand &band, Flow &flow, bool canBreak);
    double bandItems(ReportBand &band, double width, std::vector<ReportItem> &items);
    void subReportItems(const ReportObject &object, QRectF &rect, std::vector<ReportItem> &items);
    void startPage();
    void finishPage();
    bool footerOnThisPage() const;

    Dataset *datasetOf(const ReportBand &band) const;
    // The text of a text object. When the text is one expression, `shownValue` (if given)
    // receives the number or date it shows.
    QString evaluateText(const ReportObject &object, QVariant *shownValue = nullptr);
    QVariant evaluateSource(const ReportObject &object);
    QString formatValue(const QVariant &value, const ReportObject &object,
                        QVariant *shownValue = nullptr) const;
    QImage pictureOf(const QVariant &value);
    std::optional<QVariant> fieldValue(Dataset *dataset, const QString &field,
                                       const QString &datasetName) const;
    void accumulate(const ReportBand &band);
    void reset(const ReportBand &band);

    Report &m_report;
    ReportTemplate m_layout;
    QHash<QString, QVariant> m_variables;
    PreparedReport &m_result;
    Report::PageReady m_pageReady;

    ReportSection *m_section = nullptr;
    Plan *m_plan = nullptr;
    ReportPage m_page;
    Flow m_pageFlow;
    int m_pageNumber = 0;
    int m_sectionPage = 0;
    int m_line = 0;
    ReportBand *m_band = nullptr;
    Flow *m_flow = nullptr;       // where the band being placed goes (FreeSpace, newpage)
    bool m_inData = false;
    bool m_newPagePending = false;

    QHash<const ReportAggregate *, Accumulator> m_accumulators;
    QHash<const ReportBand *, std::vector<const ReportAggregate *>> m_accumulateOn;
    QHash<const ReportBand *, std::vector<const ReportAggregate *>> m_resetAfter;
    QHash<QByteArray, QImage> m_pictures;
};

} // namespace Platform
