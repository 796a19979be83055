#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Core {

// The picture files of items, accounts and employees. A record's picture is a file named by
// its autonumber serial (finmast.M_SerNo, facmast.Ms_SerNo, TWORKER.W_SerNo) with the extension
// ".bmp", ".jpg" or ".gif", in the kind's folder below the company's folder of the data root:
// <data root>/<company code>/InvImages, AccImages or Workers. The company code is the open
// company's (Dm1F.CurGroupCode); the data root is read from Platform::Paths at each call.
//
// Used by the picture routines of the cards (SaveImageFile, LoadImageFile, DeleteImageFiles);
// this class only handles the files.
class RecordPictures
{
public:
    enum class Kind { Item = 1, Account = 2, Employee = 3 };

    explicit RecordPictures(const QString &companyCode);

    // The picture extensions in the order they are looked for: ".bmp", ".jpg", ".gif".
    static QStringList extensions();

    // The extension a chosen picture file is stored with, from its own extension in any case
    // (".JPG" and ".jpeg" give ".jpg"); nothing for a file that is none of the three kinds.
    static std::optional<QString> extensionFor(const QString &chosenFile);

    QString folder(Kind kind) const;
    QString filePath(Kind kind, qint64 serial, const QString &extension) const;

    // The record's picture: of the files that exist, the last in the order of extensions();
    // nothing when there is none.
    std::optional<QString> find(Kind kind, qint64 serial) const;

    // The bytes of the record's picture file (find), read as Platform::RegularFile reads a
    // picture; empty when there is none, or when it is no regular file or too large for a
    // picture (never read then).
    QByteArray pictureBytes(Kind kind, qint64 serial) const;

    // Copies `chosenFile` as the record's picture, creating the folders when missing. The new
    // picture replaces the record's earlier one, whatever its extension; until the copy has
    // succeeded the earlier one stays. The chosen file is read as Platform::RegularFile reads a
    // picture. Returns the stored file, or nothing when the chosen file is not a picture kind
    // that can be stored, is no regular file or too large for a picture, or cannot be copied.
    std::optional<QString> store(Kind kind, qint64 serial, const QString &chosenFile) const;

    // Deletes the record's picture files of every extension; missing files are skipped.
    void remove(Kind kind, qint64 serial) const;

private:
    QString m_companyCode;
};

} // namespace Core
