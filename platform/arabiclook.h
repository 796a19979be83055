#pragma once

#include <QString>

class QApplication;

namespace Platform {

// Gives the application its Arabic face: right-to-left layout, a style that keeps Arabic
// captions with "&" keys joined (the key letter is not underlined), Qt's own file, print and
// input dialogs with Qt's Arabic translations (loadQtArabicTranslations), and the program's
// faces (programFaces: an Arabic face chosen by name with its Latin partner) so that text never
// depends on a fallback font. Returns the Arabic face chosen, empty when none is installed.
QString applyArabicLook(QApplication &application);

// Installs Qt's own Arabic translations (the captions of Qt's dialogs and standard buttons,
// from the translations folder of the Qt installation). Returns false when they are not
// installed; the dialogs then stay in English.
bool loadQtArabicTranslations(QApplication &application);

} // namespace Platform
