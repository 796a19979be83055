/*
 * Checks how pictures of items, accounts and employees are stored, found and removed as files
 * under the data root, and how the window routines show them in a label named "image1". Picture
 * files are made in a temporary folder, passed to store or StoreImageFile, and then looked up by
 * record number in the company's folder. A scripted message service collects what the user would
 * be told, so refusals can be compared word for word. The last test is separate and checks that a
 * print job can choose its printer by name.
 */
#include "core/imagefiles.h"
#include "core/printers.h"
#include "core/recordpictures.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using Core::RecordPictures;
using Kind = RecordPictures::Kind;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A data root in a temporary folder, pictures of company "A1", and picture files to choose.
class RecordPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousRoot = Platform::Paths::dataRoot();
        // The data root is shared by the whole process, which is why the old one is saved above
        // and put back in TearDown. The new root is a subfolder, so the chosen files lie outside
        // it.
        Platform::Paths::setDataRoot(folder.filePath(QStringLiteral("DafatirDB")));
        QDir(folder.path()).mkdir(QStringLiteral("chosen"));
    }

    void TearDown() override { Platform::Paths::setDataRoot(previousRoot); }

    // A picture file of `width` by 4 pixels in the folder of chosen files.
    QString picture(const QString &name, int width = 4)
    {
        const QString path = folder.filePath(QStringLiteral("chosen/") + name);
        // The width asked for is ignored for a GIF, so tests that compare widths need another
        // format.
        if (name.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
            // Qt reads GIF but does not write it: a 1 by 1 picture.
            static const unsigned char gif[] = {
                'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0,
                '!', 0xf9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0,
                ';'};
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // The bytes are sure to be on disk only when `file` is destroyed at the end of this
            // block, which happens before the path is returned.
            file.write(reinterpret_cast<const char *>(gif), sizeof gif);
        } else {
            QImage image(width, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            // The format comes from the suffix in lower case, so "SECOND.JPG" is written as a real
            // JPEG while its name keeps the capitals.
            const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
            EXPECT_TRUE(image.save(path, format == "jpeg" ? "jpg" : format.constData()));
        }
        return path;
    }

    // Expected paths are put together here by hand, apart from RecordPictures::filePath, so a
    // change in the folder layout makes the tests fail. "A1" must match the company given to
    // `pictures`.
    QString stored(const char *relative) const
    {
        return Platform::Paths::dataRoot() + QStringLiteral("/A1/") + s(relative);
    }

    QTemporaryDir folder;
    QString previousRoot;
    RecordPictures pictures{QStringLiteral("A1")};
    Platform::ScriptedMessageService messages;
    // Declared after `messages`, so it is destroyed first and the scope ends while the service it
    // points to still exists.
    Platform::MessageServiceScope scope{&messages};
};

} // namespace

TEST_F(RecordPicturesTest, ExtensionOfTheChosenFile)
{
    // A null extension stands for a refusal. Only the last suffix counts, so "a.jpg.bmp" is a BMP,
    // and "/x/jpg" has no suffix at all. Both JPEG spellings give ".jpg", so a record's JPEG has
    // one possible name.
    const std::pair<const char *, const char *> cases[] = {
        {"/x/photo.jpg", ".jpg"}, {"/x/PHOTO.JPG", ".jpg"}, {"/x/photo.jpeg", ".jpg"},
        {"/x/a.Bmp", ".bmp"},     {"/x/a.gif", ".gif"},     {"/x/a.jpg.bmp", ".bmp"},
        {"/x/a.png", nullptr},    {"/x/jpg", nullptr},
    };
    for (const auto &[file, extension] : cases) {
        const std::optional<QString> found = RecordPictures::extensionFor(s(file));
        if (extension)
            EXPECT_EQ(found, s(extension)) << file;
        else
            EXPECT_FALSE(found.has_value()) << file;
    }
}

TEST_F(RecordPicturesTest, EachKindHasItsFolderBelowTheCompany)
{
    EXPECT_EQ(pictures.filePath(Kind::Item, 7, QStringLiteral(".jpg")), stored("InvImages/7.jpg"));
    EXPECT_EQ(pictures.filePath(Kind::Account, 8, QStringLiteral(".bmp")),
              stored("AccImages/8.bmp"));
    EXPECT_EQ(pictures.filePath(Kind::Employee, 9, QStringLiteral(".gif")),
              stored("Workers/9.gif"));
}

TEST_F(RecordPicturesTest, ANewPictureReplacesOneOfAnotherExtension)
{
    EXPECT_EQ(pictures.store(Kind::Item, 7, picture(QStringLiteral("first.bmp"))),
              stored("InvImages/7.bmp"));
    EXPECT_EQ(pictures.find(Kind::Item, 7), stored("InvImages/7.bmp"));

    EXPECT_EQ(pictures.store(Kind::Item, 7, picture(QStringLiteral("SECOND.JPG"))),
              stored("InvImages/7.jpg"));
    // The check on the file itself is needed: find prefers JPG to BMP, so it would return the new
    // picture even if the old one had been left behind.
    EXPECT_FALSE(QFile::exists(stored("InvImages/7.bmp")));
    EXPECT_EQ(pictures.find(Kind::Item, 7), stored("InvImages/7.jpg"));

    // The same extension again: the file is replaced.
    const QString wide = picture(QStringLiteral("third.jpg"), 9);
    ASSERT_TRUE(pictures.store(Kind::Item, 7, wide).has_value());
    // The earlier pictures are 4 pixels wide, so a width of 9 proves that the content was replaced
    // and not just the name kept.
    EXPECT_EQ(QImage(stored("InvImages/7.jpg")).width(), 9);
    // Choosing the stored file itself keeps it.
    ASSERT_TRUE(pictures.store(Kind::Item, 7, stored("InvImages/7.jpg")).has_value());
    // Source and target are the same file here; a store that removed the old picture before
    // reading the new one would lose it.
    EXPECT_EQ(QImage(stored("InvImages/7.jpg")).width(), 9);
}

TEST_F(RecordPicturesTest, TheLastOfBmpJpgGifIsFound)
{
    // QFile::copy creates no folders, and these files are placed without store, so the folder has
    // to be made first.
    QDir().mkpath(pictures.folder(Kind::Account));
    QFile::copy(picture(QStringLiteral("a.gif")), stored("AccImages/5.gif"));
    QFile::copy(picture(QStringLiteral("a.bmp")), stored("AccImages/5.bmp"));
    // The GIF was copied before the BMP, so it is found by the order of extensions and not by
    // being the newest.
    EXPECT_EQ(pictures.find(Kind::Account, 5), stored("AccImages/5.gif"));
    EXPECT_FALSE(pictures.find(Kind::Account, 6).has_value());

    pictures.remove(Kind::Account, 5);
    EXPECT_FALSE(pictures.find(Kind::Account, 5).has_value());
    // An empty folder shows that remove took both files; find alone would stop at the first one
    // left.
    EXPECT_TRUE(QDir(pictures.folder(Kind::Account)).isEmpty());
}

TEST_F(RecordPicturesTest, FilesThatCannotBeStored)
{
    // The name has an accepted extension but no file exists, so the refusal comes from the failed
    // copy or read and not from the extension.
    EXPECT_FALSE(pictures.store(Kind::Employee, 3, folder.filePath(QStringLiteral("none.jpg"))));
    const QString png = folder.filePath(QStringLiteral("chosen/photo.png"));
    QImage(2, 2, QImage::Format_RGB32).save(png, "png");
    // This is a sound picture that Qt can read; it is refused for its extension alone.
    EXPECT_FALSE(pictures.store(Kind::Employee, 3, png));
    EXPECT_FALSE(pictures.find(Kind::Employee, 3).has_value());
}

TEST_F(RecordPicturesTest, WindowRoutinesShowTheRecordsPictureInImage1)
{
    QWidget window;
    auto *image1 = new QLabel(&window);
    image1->setObjectName(QStringLiteral("image1"));

    EXPECT_TRUE(StoreImageFile(&window, pictures, Kind::Employee, 12,
                               picture(QStringLiteral("face.jpg"), 6)));
    ASSERT_FALSE(image1->pixmap().isNull());
    EXPECT_EQ(image1->pixmap().width(), 6);

    // Record 13 has no picture, and the label must be emptied or it would go on showing the face
    // of record 12.
    LoadImageFile(&window, pictures, Kind::Employee, 13);
    EXPECT_TRUE(image1->pixmap().isNull());
    LoadImageFile(&window, pictures, Kind::Employee, 12);
    EXPECT_EQ(image1->pixmap().width(), 6);

    ToggleImageStretch(&window);
    EXPECT_TRUE(image1->hasScaledContents());
    ToggleImageStretch(&window);
    EXPECT_FALSE(image1->hasScaledContents());

    DeleteImageFiles(&window, pictures, Kind::Employee, 12);
    EXPECT_TRUE(image1->pixmap().isNull());
    EXPECT_FALSE(pictures.find(Kind::Employee, 12).has_value());
    // None of the steps above may tell the user anything, not even loading a record without a
    // picture.
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(RecordPicturesTest, WindowRoutinesRefuseWithAMessage)
{
    QWidget window;
    auto *image1 = new QLabel(&window);
    image1->setObjectName(QStringLiteral("image1"));
    const QString png = folder.filePath(QStringLiteral("chosen/photo.png"));
    QImage(2, 2, QImage::Format_RGB32).save(png, "png");
    EXPECT_FALSE(StoreImageFile(&window, pictures, Kind::Item, 1, png));
    EXPECT_EQ(messages.shownTexts(), QStringList{s("لا يمكن تحميل هذه الصورة")});

    // A window without "image1" stores the picture but cannot show it.
    messages.clear();
    QWidget bare;
    EXPECT_TRUE(StoreImageFile(&bare, pictures, Kind::Item, 1, picture(QStringLiteral("b.bmp"))));
    EXPECT_EQ(pictures.find(Kind::Item, 1), stored("InvImages/1.bmp"));
    // The one message comes from failing to show the picture, although the store itself returned
    // true. It is compared before the two calls below, which here need only return without a
    // crash.
    EXPECT_EQ(messages.shownTexts(), QStringList{s("لا يمكن تحميل هذه الصورة")});
    LoadImageFile(&bare, pictures, Kind::Item, 1);
    ToggleImageStretch(&bare);
}

// A file that is no picture, or a damaged one, under a picture's name is refused with the
// reason and not stored; the record keeps the picture it had.
TEST_F(RecordPicturesTest, AFileThatIsNoPictureIsRefusedWithAMessage)
{
    QWidget window;
    auto *image1 = new QLabel(&window);
    image1->setObjectName(QStringLiteral("image1"));
    // The record starts with a GIF while the bad files are named JPG or BMP. Storing one of them
    // would replace the GIF, so finding it again shows that nothing was changed.
    ASSERT_TRUE(StoreImageFile(&window, pictures, Kind::Item, 4, picture(QStringLiteral("a.gif"))));
    QByteArray bmp;
    {
        QFile file(picture(QStringLiteral("whole.bmp"), 40));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bmp = file.readAll();
    }
    // All the names carry accepted extensions, so only the contents can give the files away.
    // Thirty bytes end inside the BMP headers, which take at least 54 in a file Qt writes. The
    // last row passes its length because a zero byte would otherwise end the text early.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text.jpg", "ceci n'est pas une image"},
        {"text.bmp", "BM but nothing after the mark"},
        {"cut.bmp", bmp.left(30)},
        {"cut.jpg", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("chosen/") + s(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // The file must be closed before it is offered, or its bytes might still sit in the buffer
        // and a different file would be tested.
        file.close();
        messages.clear();
        EXPECT_FALSE(StoreImageFile(&window, pictures, Kind::Item, 4, path));
        EXPECT_EQ(messages.shownTexts(),
                  QStringList{s("لا يمكن تحميل هذه الصورة\nالملف ليس صورة أو أنه تالف، اختر ملف "
                                "صورة سليماً: ")
                              + QDir::toNativeSeparators(path)});
        EXPECT_EQ(pictures.find(Kind::Item, 4), stored("InvImages/4.gif"));
    }
}

// A photograph whose header claims 65,500 by 65,500 pixels (12 GB decoded) is refused when it
// is chosen, with the reason, and not stored; one put in the folder by other means shows the
// reason in the picture's place. Nothing is decoded either way.
TEST_F(RecordPicturesTest, APictureTooLargeToShowIsRefusedWithTheReason)
{
    QWidget window;
    auto *image1 = new QLabel(&window);
    image1->setObjectName(QStringLiteral("image1"));
    const QString chosen = picture(QStringLiteral("huge.jpg"), 6);
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The marker FF C0 opens the frame header of a baseline JPEG. Two bytes of length and one
        // of precision follow it, so the height starts at offset 5 and the width at 7, both
        // big-endian.
        const qsizetype frame = bytes.indexOf(QByteArrayLiteral("\xff\xc0"));
        ASSERT_GT(frame, 0);
        for (const int at : {5, 7})
            qToBigEndian(quint16(65500), bytes.data() + frame + at);
        // Reading left the position at the end; without going back, the changed bytes would be
        // appended after the original picture, whose header would still say 6 by 4.
        file.seek(0);
        file.write(bytes);
    }
    const QString tooLarge = s("الصورة كبيرة جداً: 65500 × 65500 نقطة");

    EXPECT_FALSE(StoreImageFile(&window, pictures, Kind::Employee, 12, chosen));
    ASSERT_EQ(messages.shownTexts().size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(tooLarge)) << messages.lastText().toStdString();
    EXPECT_FALSE(pictures.find(Kind::Employee, 12).has_value());

    // The file is copied past StoreImageFile, which would refuse it, to reach the check made on
    // loading.
    QDir().mkpath(pictures.folder(Kind::Employee));
    ASSERT_TRUE(QFile::copy(chosen, pictures.filePath(Kind::Employee, 12, QStringLiteral(".jpg"))));
    LoadImageFile(&window, pictures, Kind::Employee, 12);
    EXPECT_TRUE(image1->pixmap().isNull());
    EXPECT_TRUE(image1->text().startsWith(tooLarge)) << image1->text().toStdString();
}

TEST(PrintersTest, AJobChoosesItsPrinterByName)
{
    QPrinter printer;
    const QString before = printer.printerName();
    // A name that is not found returns false and leaves the printer as it was, so the caller can
    // go on with the earlier choice.
    EXPECT_FALSE(Core::Printers::usePrinter(printer, QStringLiteral("no printer has this name")));
    EXPECT_EQ(printer.printerName(), before);
    EXPECT_FALSE(Core::Printers::usePrinter(printer, QString()));

    const QStringList names = Core::Printers::printerNames();
    const QString systemDefault = Core::Printers::defaultPrinterName();
    EXPECT_TRUE(systemDefault.isEmpty() || names.contains(systemDefault));
    // The refusals above are checked on a machine without printers too; only the successful choice
    // needs one.
    if (names.isEmpty())
        GTEST_SKIP() << "no printer installed";
    EXPECT_TRUE(Core::Printers::usePrinter(printer, names.last()));
    EXPECT_EQ(printer.printerName(), names.last());
    // The choice belongs to this QPrinter alone and must not change the default printer of the
    // system.
    EXPECT_EQ(Core::Printers::defaultPrinterName(), systemDefault);
}
