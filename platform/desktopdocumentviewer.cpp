/*
 * Turns the local path into a file URL and hands it to the desktop.
 */
#include "desktopdocumentviewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace Platform {

bool DesktopDocumentViewer::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Platform
