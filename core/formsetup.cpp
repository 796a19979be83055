/*
 * Places new windows, turns stored colour texts into colours and back, paints a window's controls
 * and fills two combo boxes from tables. Placement is decided by the data module, and a centred
 * window gets a one-time event filter that centres it again at its first Show. Colour texts pass
 * through colorFromName, which tries the standard names, then the system names, then numbers;
 * SetFormColors builds on it and skips a part whose text gives no colour. System colours are
 * looked up in the application palette on each call, while standard colours are fixed.
 */
#include "formsetup.h"

#include "tdatamodule1.h"

#include "platform/dataset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Core {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The system colours by their index in the stored colour numbers ($FF0000xx or $800000xx), and
// where each is found in a Qt palette.
struct SystemColor
{
    const char *name;
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index 25 has no entry, so a stored number with that index gives no colour. Names are compared in
// lower case, so their spelling here is free in case only.
constexpr SystemColor systemColors[] = {
    {"clScrollBar", 0, QPalette::Active, QPalette::Window},
    {"clBackground", 1, QPalette::Active, QPalette::Window},
    {"clActiveCaption", 2, QPalette::Active, QPalette::Highlight},
    {"clInactiveCaption", 3, QPalette::Inactive, QPalette::Highlight},
    {"clMenu", 4, QPalette::Active, QPalette::Window},
    {"clWindow", 5, QPalette::Active, QPalette::Base},
    {"clWindowFrame", 6, QPalette::Active, QPalette::Shadow},
    {"clMenuText", 7, QPalette::Active, QPalette::WindowText},
    {"clWindowText", 8, QPalette::Active, QPalette::Text},
    {"clCaptionText", 9, QPalette::Active, QPalette::HighlightedText},
    {"clActiveBorder", 10, QPalette::Active, QPalette::Window},
    {"clInactiveBorder", 11, QPalette::Active, QPalette::Window},
    {"clAppWorkSpace", 12, QPalette::Active, QPalette::Mid},
    {"clHighlight", 13, QPalette::Active, QPalette::Highlight},
    {"clHighlightText", 14, QPalette::Active, QPalette::HighlightedText},
    {"clBtnFace", 15, QPalette::Active, QPalette::Button},
    {"clBtnShadow", 16, QPalette::Active, QPalette::Dark},
    {"clGrayText", 17, QPalette::Disabled, QPalette::Text},
    {"clBtnText", 18, QPalette::Active, QPalette::ButtonText},
    {"clInactiveCaptionText", 19, QPalette::Inactive, QPalette::HighlightedText},
    {"clBtnHighlight", 20, QPalette::Active, QPalette::Light},
    {"cl3DDkShadow", 21, QPalette::Active, QPalette::Shadow},
    {"cl3DLight", 22, QPalette::Active, QPalette::Midlight},
    {"clInfoText", 23, QPalette::Active, QPalette::ToolTipText},
    {"clInfoBk", 24, QPalette::Active, QPalette::ToolTipBase},
    {"clHotLight", 26, QPalette::Active, QPalette::Link},
    {"clGradientActiveCaption", 27, QPalette::Active, QPalette::Highlight},
    {"clGradientInactiveCaption", 28, QPalette::Inactive, QPalette::Highlight},
    {"clMenuHighlight", 29, QPalette::Active, QPalette::Highlight},
    {"clMenuBar", 30, QPalette::Active, QPalette::Window},
};

QColor systemColor(const SystemColor &entry)
{
    // Read afresh on each call, so a changed application palette shows in the next colour asked
    // for, though not in widgets already painted.
    const QPalette palette = QApplication::palette();
    QColor color = palette.color(entry.group, entry.role);
    // The gradient caption colours are the lighter end of the caption gradient.
    if (entry.index == 27 || entry.index == 28)
        color = color.lighter(160);
    return color;
}

// The standard colours, as red-green-blue.
const QHash<QString, QRgb> &standardColors()
{
    // Keys must be lower case because both lookups lower the name first. The values carry no alpha
    // byte, which is why colorToName masks it off before comparing.
    static const QHash<QString, QRgb> colors = {
        {s("clblack"), 0x000000}, {s("clmaroon"), 0x800000}, {s("clgreen"), 0x008000},
        {s("clolive"), 0x808000}, {s("clnavy"), 0x000080}, {s("clpurple"), 0x800080},
        {s("clteal"), 0x008080}, {s("clgray"), 0x808080}, {s("clsilver"), 0xC0C0C0},
        {s("clred"), 0xFF0000}, {s("cllime"), 0x00FF00}, {s("clyellow"), 0xFFFF00},
        {s("clblue"), 0x0000FF}, {s("clfuchsia"), 0xFF00FF}, {s("claqua"), 0x00FFFF},
        {s("clltgray"), 0xC0C0C0}, {s("cldkgray"), 0x808080}, {s("clwhite"), 0xFFFFFF},
        {s("clmoneygreen"), 0xC0DCC0}, {s("clskyblue"), 0xA6CAF0}, {s("clcream"), 0xFFFBF0},
        {s("clmedgray"), 0xA4A0A0},
    };
    return colors;
}

std::optional<QColor> colorFromNumber(qint64 number)
{
    // Negative decimals are accepted through this cast: -2147483633 becomes 0x8000000F, which is
    // system index 15, clBtnFace.
    const quint32 value = quint32(number);
    if (value == 0x1FFFFFFF || value == 0x20000000)   // clNone, clDefault
        return std::nullopt;
    // Only the low byte picks the system colour: 0x80000005 gives index 5, clWindow, found as the
    // palette's Base. An index missing from the table ends as no colour and is not read as
    // blue-green-red.
    if ((value & 0xFF000000) == 0xFF000000 || (value & 0xFF000000) == 0x80000000) {
        const int index = int(value & 0xFF);
        for (const SystemColor &entry : systemColors)
            if (entry.index == index)
                return systemColor(entry);
        return std::nullopt;
    }
    if (value > 0x00FFFFFF)
        return std::nullopt;
    // Red sits in the low byte, the reverse of QRgb: 65535 is 0x00FFFF, so red 255, green 255,
    // blue 0, which is yellow.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Centres a window on its screen by the size its controls need (at least its own), with the
// frame of an 800 by 578 window around a 784 by 540 client area: whole on the screen, never off
// its right or lower edge.
void centreOnScreen(QWidget &form)
{
    // 16 pixels of width and 38 of height stand for borders and title bar, since the real frame
    // may not be known before the window is shown.
    const QSize frameAllowance(800 - 784, 578 - 540);
    // The largest of the current size, the layout's minimum hint and the set minimum, taken for
    // each dimension on its own.
    const QSize client = form.size().expandedTo(form.minimumSizeHint())
                             .expandedTo(form.minimumSize());
    const QSize frame = client + frameAllowance;
    QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A 784 by 540 client on a 1024 by 768 desktop lands at 112, 95: (1024 - 800) / 2 and (768 -
    // 578) / 2. A frame larger than the desktop would give a negative offset; holding it at 0
    // keeps the top left corner in view.
    form.move(desktop.x() + std::max(0, (desktop.width() - frame.width()) / 2),
              desktop.y() + std::max(0, (desktop.height() - frame.height()) / 2));
}

// Centres its window once more when it is first shown, by the size it has come to then; it
// goes away afterwards, so a window the person moves and shows again stays where it was put.
class CentreWhenShown : public QObject
{
public:
    // The form is the parent, so it owns the filter and eventFilter can recognise it by parent().
    // The object name is how MyOnFormCreate finds a filter that is still waiting.
    explicit CentreWhenShown(QWidget *form)
        : QObject(form)
    {
        setObjectName(name());
    }

    static QString name() { return QStringLiteral("centreWhenShown"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *form = static_cast<QWidget *>(watched);
            // A form embedded in another widget, or maximised or full screen by the time it shows,
            // is not moved, but the filter is used up all the same.
            if (form->isWindow()
                && !(form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                centreOnScreen(*form);
            form->removeEventFilter(this);
            // Deleted later rather than at once, because this object's own eventFilter is still
            // running.
            deleteLater();
        }
        // The Show event is only observed; returning true would keep it from the form.
        return false;
    }
};

void paint(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    // Works on a copy of the widget's palette, so its other roles stay as they were; the colour is
    // set for the active, inactive and disabled groups alike.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

void fillComboBox(QWidget *form, const char *comboName, Platform::Dataset &table,
                  const QString &allItem)
{
    if (!form)
        return;
    auto *combo = form->findChild<QComboBox *>(s(comboName));
    if (!combo)
        return;
    // A closed table is opened and stays open afterwards. The walk moves the table's cursor and
    // leaves it at the end, so a caller that relies on the current row must place it again.
    if (!table.isActive())
        table.open();
    // The table may stand on any row from earlier use; without this the box would miss the names
    // before it.
    table.first();
    combo->clear();
    if (!allItem.isEmpty())
        combo->addItem(allItem);
    while (!table.eof()) {
        combo->addItem(table.field(s("Name")).asString());
        table.next();
    }
}

} // namespace

// A centred window is centred again when it is first shown, by the size it has then: the menu
// and the window's own code show or hide parts of it between its making and its showing.
void MyOnFormCreate(QWidget *form, const TDataModule1 &dataModule)
{
    if (!form)
        return;
    switch (dataModule.MyOnFormCreatePlacement()) {
    case TDataModule1::FormPlacement::Maximised:
        // Added to the present state flags, so the others are kept.
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        break;
    case TDataModule1::FormPlacement::Centred800:
        // The maximised and full-screen flags are cleared first, so that the size and place set
        // next are those of a normal window.
        form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        form->resize(784, 540);
        centreOnScreen(*form);
        // Calling this again before the window is shown adds no second filter.
        if (!form->findChild<QObject *>(CentreWhenShown::name(), Qt::FindDirectChildrenOnly))
            form->installEventFilter(new CentreWhenShown(form));
        break;
    case TDataModule1::FormPlacement::Designed:
        break;
    }
}

void MyOnFormCreate(QWidget *form)
{
    if (DataModule1)
        MyOnFormCreate(form, *DataModule1);
}

// Surrounding blanks and letter case do not matter. Names are tried before numbers, and text that
// is neither fails the number conversion and gives an empty result.
std::optional<QColor> colorFromName(const QString &name)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString key = text.toLower();
    if (key == QLatin1String("clnone") || key == QLatin1String("cldefault"))
        return std::nullopt;
    const auto standard = standardColors().constFind(key);
    if (standard != standardColors().cend())
        return QColor::fromRgb(*standard);
    for (const SystemColor &entry : systemColors)
        if (key == QString::fromLatin1(entry.name).toLower())
            return systemColor(entry);
    bool ok = false;
    qint64 number = 0;
    // "$00FF0000" is read as hexadecimal after the sign, and colorFromNumber then makes it pure
    // blue, as the high colour byte is blue.
    if (text.startsWith(QLatin1Char('$')))
        number = text.mid(1).toLongLong(&ok, 16);
    else if (key.startsWith(QLatin1String("0x")))
        number = text.mid(2).toLongLong(&ok, 16);
    else
        number = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return colorFromNumber(number);
}

QString colorToName(const QColor &color)
{
    // The standard colours by their usual names; where two names share a colour the first wins.
    static const char *const names[] = {
        "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray",
        "clSilver", "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite",
        "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray",
    };
    const QRgb rgb = color.rgb() & 0x00FFFFFF;
    for (const char *name : names)
        if (standardColors().value(QString::fromLatin1(name).toLower()) == rgb)
            return QString::fromLatin1(name);
    // Red 64, green 255, blue 128 gives 0x800000 | 0xFF00 | 0x40, written as "$0080FF40". The
    // padding to eight digits keeps the top byte 00, which colorFromNumber needs to take it as a
    // plain colour.
    const quint32 bgr = quint32(color.blue()) << 16 | quint32(color.green()) << 8
        | quint32(color.red());
    return QLatin1Char('$') + QStringLiteral("%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

void SetFormColors(QWidget *form, const QString &color1, const QString &color2)
{
    if (!form)
        return;
    const std::optional<QColor> first = colorFromName(color1);
    const std::optional<QColor> second = colorFromName(color2);
    if (first) {
        // Without this a child widget would not fill its own background with the Window colour.
        form->setAutoFillBackground(true);
        paint(form, QPalette::Window, *first);
    }
    // Dereferenced without a check because this name has an entry in systemColors; removing that
    // entry would break this line.
    const QColor currentRow = *colorFromName(s("clGradientActiveCaption"));
    // The search goes through all levels, so the headers inside grids come up as children of their
    // own.
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Must come before the grid test: QHeaderView is itself a QAbstractItemView and would
        // otherwise get the white base and row colours of a grid.
        if (auto *header = qobject_cast<QHeaderView *>(child)) {
            if (first) {
                paint(header, QPalette::Button, *first);
                paint(header, QPalette::Window, *first);
            }
            continue;
        }
        if (auto *grid = qobject_cast<QAbstractItemView *>(child)) {
            QPalette palette = grid->palette();
            palette.setColor(QPalette::Base, Qt::white);
            palette.setColor(QPalette::Highlight, currentRow);
            palette.setColor(QPalette::HighlightedText, Qt::black);
            // White base and current-row colours are set in any case; alternate rows are switched
            // on only when the second colour can be read.
            if (second) {
                palette.setColor(QPalette::AlternateBase, *second);
                grid->setAlternatingRowColors(true);
            }
            grid->setPalette(palette);
            continue;
        }
        // Panels are plain frames; the frames inside other controls keep their colours.
        const bool panel = qstrcmp(child->metaObject()->className(), "QFrame") == 0;
        if (first && (qobject_cast<QLabel *>(child) || qobject_cast<QGroupBox *>(child) || panel)) {
            child->setAutoFillBackground(true);
            paint(child, QPalette::Window, *first);
        }
    }
}

void FillAcClassifComboBox(QWidget *form, TDataModule1 &dataModule)
{
    // The item for all classifications takes index 0, so the first row of the table is at index 1.
    fillComboBox(form, "ComboBox333", dataModule.Classif, s("كل تصنيفات الحسابات"));
}

void FillInvTypeComboBox(QWidget *form, TDataModule1 &dataModule)
{
    // The empty text means no leading item, so the first row of the table is at index 0.
    fillComboBox(form, "ComboBox222", dataModule.InvTypes, QString());
}

} // namespace Core
