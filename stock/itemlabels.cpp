/*
 * Prints barcode labels for an item from a fixed table of layouts. A layout is addressed by its
 * position in that table, and captions returns the menu entries in the same order, so a menu
 * position can be passed straight to refusal or report. report calls refusal first and loads a
 * template only when the number can be encoded.
 */
#include "itemlabels.h"

#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/report/reportbarcode.h"

#include <iterator>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Reordering or inserting entries shifts the index by which callers choose a layout. Only the
// first entry asks for a check digit.
const ItemLabels::Layout Layouts[] = {
    {"باركود نموذج 1", "InvbarCodePrint", "codabar", true},
    {"باركود نموذج 2", "InvbarCodePrint1", "code93", false},
    {"باركود نموذج 3", "InvbarCodePrint2", "ean128c", false},
    {"باركود نموذج 4", "InvbarCodePrint3", "code128c", false},
    {"لصق واحد", "Invbarposterman", "code128a", false},
    {"طباعة على ورق A4", "A4CodePrint1", "code128c", false},
    {"لصق واحد 2", "BarCodeOne", "code128a", false},
    {"ملصق 1 الاسم والموديل والسعر 4*3سم", "BCNameModelPrice", "code128a", false},
    {"ملصق 1 الاسم والموديل بدون سعر 4*3سم", "BCNameModelNoPrice", "code128a", false},
    {"ملصق 1 الاسم والموديل والسعر 6*4سم", "BCNameModelPrice6x4Cm", "code128a", false},
    {"ملصق 1 الاسم والموديل بدون السعر 6*4سم", "BCNameModelNoPrice6x4Cm", "code128a", false},
};

} // namespace

int ItemLabels::count()
{
    return int(std::size(Layouts));
}

// The index must lie between 0 and count() - 1, as it does for refusal and report.
const ItemLabels::Layout &ItemLabels::layout(int index)
{
    return Layouts[index];
}

QStringList ItemLabels::captions()
{
    QStringList result;
    for (const Layout &entry : Layouts)
        result.append(text(entry.caption));
    return result;
}

QString ItemLabels::refusal(int index, const QString &itemName, const QString &original)
{
    const Layout &entry = Layouts[index];
    const QString layoutName = text(entry.caption);
    if (original.trimmed().isEmpty())
        return text("لا يطبع الملصق \"") + layoutName + text("\" للصنف \"") + itemName.trimmed()
            + text("\": الرقم الأصلي فارغ");
    // The number is encoded as a trial with the symbology and check digit setting of the layout,
    // so what is acceptable depends on both: the same original number may suit one layout and be
    // refused by another.
    if (!Platform::ReportBarcode::encode(text(entry.symbology), original, entry.checkDigit))
        return text("لا يطبع الملصق \"") + layoutName + text("\" للصنف \"") + itemName.trimmed()
            + text("\": الرقم الأصلي \"") + original.trimmed()
            + text("\" لا يصلح لهذا الباركود");
    return {};
}

Platform::Report ItemLabels::report(int index, Platform::Dataset &items,
                                    const QString &companyName)
{
    // Takes the text as displayed, so a price is printed with the formatting of its field.
    auto value = [&items](const char *name) {
        return items.field(text(name)).displayText().trimmed();
    };
    const QString refused = refusal(index, value("M_name"), value("M_orgn"));
    if (!refused.isEmpty())
        throw Platform::RuleError(refused);
    Platform::Report report = Platform::Report::fromTemplate(text(Layouts[index].report));
    // Limits the report to the current row; otherwise the choice of item would not carry over to
    // the label.
    report.setDataset(text("finmast"), &items, Platform::ReportDatasetMode::CurrentRow);
    report.setVariable(text("m1"), companyName.trimmed());
    report.setVariable(text("mname"), value("M_name"));
    report.setVariable(text("mprice"), value("M_slpr1"));
    report.setVariable(text("morgn"), value("M_orgn"));
    report.setVariable(text("mname1"), value("M_orgn2"));
    return report;
}

} // namespace Stock
