/*
 * Keeps the viewer in use as a pointer it does not own: an installed viewer must outlive its use,
 * and null brings back the refusing one.
 */
#include "documentviewer.h"

namespace Platform {

namespace {

class NoDocumentViewer : public DocumentViewer
{
public:
    bool openDocument(const QString &) override { return false; }
};

NoDocumentViewer none;
DocumentViewer *current = nullptr;

} // namespace

DocumentViewer &documentViewer()
{
    return current ? *current : none;
}

void setDocumentViewer(DocumentViewer *viewer)
{
    current = viewer;
}

} // namespace Platform
