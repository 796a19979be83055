#pragma once

#include "documentviewer.h"

namespace Platform {

// Opens documents with the desktop's own opener (QDesktopServices, xdg-open on Linux). It
// reports failure when the opener cannot be started; an opener that starts but finds no viewer
// for the kind of file tells the user itself.
class DesktopDocumentViewer : public DocumentViewer
{
public:
    bool openDocument(const QString &path) override;
};

} // namespace Platform
