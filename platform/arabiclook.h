#pragma once

#include <QString>

class QApplication;

namespace Platform {

// Gives the application its Arabic face: right-to-left layout, a style that keeps Arabic
// captions with "&" keys joined (the key letter is not underlined), and an Arabic font chosen
// by name (Noto Sans Arabic, then Noto Naskh Arabic, then Amiri) so that text never depends on
// a fallback font. Returns the family chosen, empty when none of them is installed.
QString applyArabicLook(QApplication &application);

} // namespace Platform
