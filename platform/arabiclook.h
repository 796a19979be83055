#pragma once

#include <QString>

class QApplication;

namespace Platform {

// Gives the application its Arabic face: right-to-left layout and an Arabic font chosen by
// name (Noto Naskh Arabic, then Noto Sans Arabic, then Amiri) so that text never depends on a
// fallback font. Returns the family chosen, empty when none of them is installed.
QString applyArabicLook(QApplication &application);

} // namespace Platform
