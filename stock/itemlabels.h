#pragma once

#include "platform/report/report.h"

#include <QString>
#include <QStringList>

namespace Platform {
class Dataset;
}

namespace Stock {

// The barcode labels the item card prints for its current item: eleven layouts (report
// templates of the same names), each encoding the item's original number M_orgn in its
// symbology. A label is printed only when that number can be encoded; otherwise it is refused
// with a message naming the item and the layout.
class ItemLabels
{
public:
    struct Layout
    {
        const char *caption;     // the entry of the label menu
        const char *report;      // the template
        const char *symbology;   // Platform::ReportBarcode
        bool checkDigit;
    };

    static int count();
    static const Layout &layout(int index);
    static QStringList captions();

    // The refusal of layout `index` for an item named `itemName` whose original number is
    // `original`; empty when the label can be printed.
    static QString refusal(int index, const QString &itemName, const QString &original);

    // The label report of layout `index` for the current row of `items` (finmast), with the
    // variables m1 (`companyName`), mname, mprice, morgn and mname1. Throws RuleError with the
    // refusal when the original number cannot be encoded, ReportError when the template cannot
    // be read.
    static Platform::Report report(int index, Platform::Dataset &items,
                                   const QString &companyName);
};

} // namespace Stock
