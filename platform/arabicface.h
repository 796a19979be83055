#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The program's Arabic face: the first of Noto Sans Arabic, Noto Naskh Arabic and Amiri among
// the `installed` font families, empty when none of them is. The windows (applyArabicLook) and
// the printed reports (ReportPainter) both take it, so that a figure or a date prints in the
// letters the screen shows it in: a face of another design draws the decimal point of "450.00"
// as a slanted mark that reads as a comma at the preview's size.
QString arabicFace(const QStringList &installed);

} // namespace Platform
