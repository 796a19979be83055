#pragma once

#include "recordpictures.h"

#include <QString>

class QWidget;

// The picture routines of the item card, the account card and the employee file. Each works
// on the window's picture label named "image1" (a QLabel); the record is the one whose serial
// the caller passes (finmast.M_SerNo, facmast.Ms_SerNo, TWORKER.W_SerNo) and `pictures` names
// the open company's picture folders. Windows without "image1" are left alone.

// Lets the user choose a picture file ("*.bmp;*.gif;*.jpg") and stores it for the record
// (StoreImageFile). Nothing happens when the user cancels.
void SaveImageFile(QWidget *window, const Core::RecordPictures &pictures,
                   Core::RecordPictures::Kind kind, qint64 serial);

// Stores `chosenFile` as the record's picture, replacing its earlier one of any extension, and
// shows it in "image1". A file that is not a .bmp, .jpg or .gif picture is refused with
// "لا يمكن تحميل هذه الصورة", as is showing it in a window without "image1"; a picture too large
// to show (Platform::PictureFile) is refused with the reason and not stored; a copy that fails
// is silent. Returns true when the picture was stored.
bool StoreImageFile(QWidget *window, const Core::RecordPictures &pictures,
                    Core::RecordPictures::Kind kind, qint64 serial, const QString &chosenFile);

// Shows the record's picture in "image1", or clears it when the record has none; a picture too
// large to show has the reason shown in its place.
void LoadImageFile(QWidget *window, const Core::RecordPictures &pictures,
                   Core::RecordPictures::Kind kind, qint64 serial);

// Deletes the record's picture files and clears "image1".
void DeleteImageFiles(QWidget *window, const Core::RecordPictures &pictures,
                      Core::RecordPictures::Kind kind, qint64 serial);

// Switches "image1" between its natural size and stretched to the label.
void ToggleImageStretch(QWidget *window);
