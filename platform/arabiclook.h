#pragma once

#include <QString>

class QApplication;

namespace Platform {

// Gives the application its Arabic face: right-to-left layout, a style that keeps Arabic
// captions with "&" keys joined (the key letter is not underlined), Qt's own file, print and
// input dialogs with Qt's Arabic translations (loadQtArabicTranslations), and an Arabic font
// chosen by name (Noto Sans Arabic, then Noto Naskh Arabic, then Amiri) so that text never
// depends on a fallback font. Returns the family chosen, empty when none of them is installed.
QString applyArabicLook(QApplication &application);

// Installs Qt's own Arabic translations (the captions of Qt's dialogs and standard buttons,
// from the translations folder of the Qt installation). Returns false when they are not
// installed; the dialogs then stay in English.
bool loadQtArabicTranslations(QApplication &application);

} // namespace Platform
