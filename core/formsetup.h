#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;
class TDataModule1;

// Setting up a newly created window the same way everywhere: its size and place by the
// screen width and the company's options, the colours of a document type, and the lists of
// account classifications and item types. Windows call these from their constructors and show
// handlers.
namespace Core {

// Sizes a window that has just been created, as the main module's placement says: maximised
// (an 800-pixel screen, or the company always wants it), centred with an 800 by 578 frame
// (client area 784 by 540) on a wider screen, or left as designed on a narrower one. A window
// whose controls need more than 784 by 540 is centred by the size they need, whole on the
// screen.
void MyOnFormCreate(QWidget *form, const TDataModule1 &dataModule);
// The same with the program's main module; does nothing before it exists.
void MyOnFormCreate(QWidget *form);

// A colour as the document types' options store it: a name ("clYellow", "clBtnFace"), a decimal
// number in blue-green-red order ("65535" is yellow), or "$00FF0000" / "0x00FF0000". System
// colours (names or numbers) come from the application's palette. Empty for "clNone",
// "clDefault" and text that is no colour.
std::optional<QColor> colorFromName(const QString &name);
// The text a colour is stored as: its standard name ("clRed") when it has one, otherwise "$"
// and eight hexadecimal digits 00BBGGRR ("$0080FF40"). colorFromName reads it back.
QString colorToName(const QColor &color);

// Colours a window: the window, its labels, panels and group boxes take colour 1; its grids
// get a white background, titles in colour 1, the current row in the active-caption gradient
// colour and alternate rows in colour 2. A colour that cannot be read leaves its part alone.
void SetFormColors(QWidget *form, const QString &color1, const QString &color2);

// Fills the window's combo box "ComboBox333" with "كل تصنيفات الحسابات" and then the names
// of the account classifications in number order; nothing when the window has no such box.
void FillAcClassifComboBox(QWidget *form, TDataModule1 &dataModule);
// Fills the window's combo box "ComboBox222" with the names of the item types in number order
// (no "all" item); nothing when the window has no such box.
void FillInvTypeComboBox(QWidget *form, TDataModule1 &dataModule);

} // namespace Core
