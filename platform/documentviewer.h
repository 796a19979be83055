#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// How the program hands a document (a PDF guide) to the desktop's viewer. The program installs
// the desktop implementation; tests install a recording one and see what was asked without a
// viewer being started. A viewer is asked for a whole document: the desktop's opener takes a
// file, not a page of it.
class DocumentViewer
{
public:
    virtual ~DocumentViewer() = default;

    // Opens the file at `path` in the viewer the desktop has for its kind. False when no viewer
    // could be started; the caller tells the user where the file is.
    virtual bool openDocument(const QString &path) = 0;
};

// The viewer in use. Until one is installed, no document can be opened (openDocument returns
// false), so a headless run never starts a program.
DocumentViewer &documentViewer();
void setDocumentViewer(DocumentViewer *viewer);

// A viewer for tests: records every path asked for and answers `opens`.
class RecordingDocumentViewer : public DocumentViewer
{
public:
    bool openDocument(const QString &path) override
    {
        opened.append(path);
        return opens;
    }

    QStringList opened;
    bool opens = true;
};

} // namespace Platform
