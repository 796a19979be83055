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

// The faces the screen and the printed reports draw every text in, in this order: the Arabic
// face (arabicFace) for Arabic letters, digits and the decimal point, then the first installed
// of Noto Sans and DejaVu Sans for what the Arabic face lacks (Latin letters, the slash of a
// date, the colon of a time). Named together, they draw a date's slash in the same face beside
// Arabic words as alone in a box; left to the font fallback, the face of the slash would follow
// the script of the words around it. Empty when no Arabic face is installed.
QStringList programFaces(const QStringList &installed);

} // namespace Platform
