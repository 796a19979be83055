#pragma once

#include "reportexpression.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Platform {

// Report geometry is measured in report units of 1/96 inch (about 0.265 mm), the unit of the
// templates: an A4 page is 794 x 1123 units, 30 units are about 8 mm.
constexpr double ReportUnitsPerInch = 96.0;
constexpr double ReportUnitsPerMillimetre = ReportUnitsPerInch / 25.4;

enum class ReportBandType {
    Title,          // once, on the first page below the page header
    PageHeader,     // top of every page
    ColumnHeader,   // below the title on the first page, below the page header on the others
    GroupHeader,    // before the next master band's rows, again whenever its condition changes
    MasterData,     // once per row of its dataset (once when it has none)
    DetailData,     // once per row of its dataset, for each row of the master band above it
    DetailFooter,   // after the detail rows of each master row
    GroupFooter,    // closes the group header written before the master band
    MasterFooter,   // after the last row of the master band above it
    Summary,        // once, after all data
    PageFooter,     // bottom of every page
};

enum class ReportObjectType { Text, RichText, Picture, Line, Shape, SubReport, Barcode };

// Where an object is put inside its band: as designed, or moved to the band's left or right
// edge, centred, or stretched over the band's whole width (the values templates write).
enum class ReportBandAlign { None = 0, Left = 1, Right = 2, Center = 3, Width = 4 };

enum class ReportShape { Rectangle, RoundRect, Ellipse };

enum class ReportDirection { Auto, RightToLeft, LeftToRight };

namespace ReportFrame {
enum Side { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
}

struct ReportFont
{
    QString family;           // empty: the program's Arabic face
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// One object of a band. Positions are in report units relative to the band's top left.
struct ReportObject
{
    ReportObjectType type = ReportObjectType::Text;
    QString name;
    QRectF rect;
    // Text objects: the text with [expressions]. Rich text, pictures and barcodes: the source
    // expression (for example "[GroupOptions.Ahead]"). Sub-reports: the name of the page
    // section.
    QString text;
    ReportFont font;
    QColor color = Qt::black;
    QColor fill;                                   // invalid: transparent
    Qt::Alignment horizontalAlign = Qt::AlignRight;
    Qt::Alignment verticalAlign = Qt::AlignVCenter;
    ReportDirection direction = ReportDirection::Auto;
    bool wordWrap = true;
    // Grows downwards to fit its text; the band grows with it, what lies below it moves
    // down, and the objects drawn over the band's whole height (a row's cells) grow along.
    bool stretch = false;
    bool hideZero = false;    // numbers equal to zero print as nothing
    QString format;           // display format of numbers and dates
    int frame = ReportFrame::None;
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    ReportBandAlign bandAlign = ReportBandAlign::None;
    bool visible = true;
    double lineWidth = 1;     // lines and shape outlines
    ReportShape shape = ReportShape::Rectangle;
    bool keepAspect = true;   // pictures
    bool centerPicture = true;
    // Barcodes: the symbology (ReportBarcode), a check digit, the text under the bars.
    QString symbology;
    bool checkDigit = false;
    bool showText = true;
    // Text objects: turned by 90 or 270 degrees (counter-clockwise), printed as a picture.
    int rotation = 0;

    // The parsed text; rebuilt by compile() after `text` changes.
    std::shared_ptr<const ReportText> compiled;
    // Parses `text` (throws ReportError naming the object on a bad expression).
    void compile();
};

struct ReportBand
{
    ReportBandType type = ReportBandType::MasterData;
    QString name;
    double height = 0;
    QString dataset;          // data bands: the dataset they walk
    QString condition;        // group headers: the expression whose change starts a group
    bool visible = true;
    bool stretch = false;     // grows to fit its stretching objects
    bool newPageAfter = false;
    bool onFirstPage = true;  // page headers and footers: also on the first page
    QString scriptText;       // runs before every printing of the band
    std::vector<ReportObject> objects;

    std::shared_ptr<const ReportExpression> compiledCondition;
    std::shared_ptr<const ReportScript> compiledScript;
    void compile();

    ReportObject *findObject(const QString &name);
};

struct ReportPageSetup
{
    QString paper = QStringLiteral("A4");    // A4, A5, A3, Letter, roll80, roll58 or custom
    QSizeF size{794, 1123};                  // units; a roll's height grows with its content
    QMarginsF margins{38, 38, 38, 38};
    Qt::LayoutDirection direction = Qt::RightToLeft;
    bool roll = false;
};

// A page section of a template: its paper and bands. A section marked as a sub-report is not
// printed on its own; a sub-report object prints it inside a band.
struct ReportSection
{
    QString name;
    ReportPageSetup page;
    bool subReport = false;
    std::vector<ReportBand> bands;

    ReportBand *findBand(const QString &name);
    double contentWidth() const
    {
        return page.size.width() - page.margins.left() - page.margins.right();
    }
};

enum class ReportDatasetMode { CurrentRow, AllRows };

struct ReportDatasetDeclaration
{
    QString name;
    ReportDatasetMode mode = ReportDatasetMode::AllRows;
};

// A report layout as read from its template file (see templateparser.h for the format). The
// window that prints it may change bands and objects by name before preparing; preparing works
// on a copy, so scripts never change the template itself.
class ReportTemplate
{
public:
    QString name;
    QString folder;                                  // where the file was read; pictures by path
    QStringList variables;                           // declared variables, as written
    std::vector<ReportDatasetDeclaration> datasets;
    QString scriptText;                              // runs once before preparing
    std::shared_ptr<const ReportScript> compiledScript;
    std::vector<ReportSection> sections;

    // The first band / object of that name in any section (case-insensitive), or nullptr.
    ReportBand *findBand(const QString &name);
    ReportObject *findObject(const QString &name);
    ReportSection *findSection(const QString &name);
    const ReportDatasetDeclaration *findDataset(const QString &name) const;

    // Parses every expression and script again (after changes made from C++).
    void compile();
};

} // namespace Platform
