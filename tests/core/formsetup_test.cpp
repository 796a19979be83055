/*
 * Checks how windows are sized, placed and coloured when they are made, how classification lists
 * are filled, and that the built-in pictures decode. The sizing tests set dm->ScreenWidth before
 * calling MyOnFormCreate: that value picks the layout, while the position is worked out from the
 * real desktop. The colour tests go from text to colour and back, and the last window test applies
 * two such names to a form. Only the classification test opens a company; the picture test needs
 * no fixture at all.
 */
#include "core/formsetup.h"
#include "core/picturepanel.h"
#include "platform/jpegimage.h"
#include "tests/core/startupfixture.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class FormSetupTest : public StartUpFixture
{
};

// Below 800 the window is left alone, at exactly 800 it is maximised, and above that it gets a
// client area of 784 x 540. Centring counts a frame of 16 x 38 as well, hence 800 x 578: on a
// desktop of 1280 x 1024 at the origin the window goes to (240, 223).
TEST_F(FormSetupTest, AWindowIsSizedByTheScreenWidth)
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const struct { int width; bool maximised; QSize size; } cases[] = {
        {799, false, QSize(300, 200)},   // as designed
        {800, true, QSize()},
        {801, false, QSize(784, 540)},
        {1024, false, QSize(784, 540)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        QWidget form;
        form.resize(300, 200);
        form.move(5, 5);
        dm->ScreenWidth = c.width;
        Core::MyOnFormCreate(&form);
        EXPECT_EQ(form.isMaximized(), c.maximised);
        // A maximised window takes its size from the screen, so there is no fixed size or position
        // to compare.
        if (c.maximised)
            continue;
        EXPECT_EQ(form.size(), c.size);
        const QPoint expected = c.width > 800
            ? QPoint(desktop.x() + (desktop.width() - 800) / 2,
                     desktop.y() + (desktop.height() - 578) / 2)
            : QPoint(5, 5);
        EXPECT_EQ(form.pos(), expected);
    }
}

// A window whose controls need more than 784 x 540 comes up as large as they need, centred by
// that size so that it lies whole on the screen.
TEST_F(FormSetupTest, AWindowNeedingMoreRoomIsCentredWholeOnTheScreen)
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // With 38 for the frame the window is 18 higher than the desktop. Plain centring would put its
    // top 9 above the edge, title bar included, so the top is held at the desktop's edge.
    const int tall = desktop.height() - 20;   // with its frame, taller than the screen
    QWidget form;
    // 600 is less than the standard width, so the width stays at 784 and only the height grows.
    form.setMinimumSize(600, tall);
    dm->ScreenWidth = 1280;
    Core::MyOnFormCreate(&form);
    EXPECT_EQ(form.size(), QSize(784, tall));
    const QSize frame = form.size() + QSize(16, 38);
    EXPECT_EQ(form.pos(), QPoint(desktop.x() + std::max(0, (desktop.width() - frame.width()) / 2),
                                 desktop.y()));
}

// The menu hides the parts of a report window it does not need after the window was made: the
// window is centred by the size it is shown at, not by the wider one it had when made; once shown
// it stays where it is put.
TEST_F(FormSetupTest, AWindowIsCentredBySizeItIsShownAt)
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *wide = new QWidget(&form);
    // Wider than the desktop, so the position worked out at creation is held at the left edge.
    // That makes the later move to the centre visible.
    wide->setMinimumWidth(desktop.width() + 200);
    layout->addWidget(wide);
    auto *narrow = new QWidget(&form);
    narrow->setMinimumSize(300, 200);
    layout->addWidget(narrow);
    dm->ScreenWidth = 1280;
    Core::MyOnFormCreate(&form);
    EXPECT_EQ(form.pos().x(), desktop.x());
    // A layout leaves hidden widgets out of its minimum size, so from here on the form fits into
    // 784 x 540.
    wide->hide();
    form.show();
    const QSize frame = form.size() + QSize(16, 38);
    EXPECT_EQ(form.size(), QSize(784, 540));
    EXPECT_EQ(form.pos(), QPoint(desktop.x() + (desktop.width() - frame.width()) / 2,
                                 desktop.y() + std::max(0, (desktop.height() - frame.height()) / 2)));
    // Centring belongs to the first showing only. If it ran on each one, a window the user had
    // moved would jump back when shown again.
    form.hide();
    form.move(desktop.topLeft() + QPoint(10, 10));
    form.show();
    EXPECT_EQ(form.pos(), desktop.topLeft() + QPoint(10, 10));
}

// Names are matched without regard to case. In a number the lowest byte is red: 65535 is $00FFFF,
// so red and green are 255 and blue is 0, which is yellow. $000080FF likewise has red 255, green
// 128 and blue 0.
TEST_F(FormSetupTest, ColoursAreReadAsTheOldNamesAndNumbers)
{
    const struct { const char *text; QColor expected; } cases[] = {
        {"clYellow", QColor(255, 255, 0)},
        {"clyellow", QColor(255, 255, 0)},
        {"clNavy", QColor(0, 0, 128)},
        {"65535", QColor(255, 255, 0)},        // blue-green-red order
        {"16711680", QColor(0, 0, 255)},
        {"$000080FF", QColor(255, 128, 0)},
        {"clBtnFace", QGuiApplication::palette().color(QPalette::Button)},
        {"-16777201", QGuiApplication::palette().color(QPalette::Button)},   // clBtnFace as a number
        {"clWindow", QGuiApplication::palette().color(QPalette::Base)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QColor> color = Core::colorFromName(s(c.text));
        // Fatal, because the optional is dereferenced on the next line.
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(color->rgb(), c.expected.rgb());
    }
    // No colour is reported as an empty optional, which callers can tell from black. A plain
    // "yellow" fails because the names need their cl prefix.
    for (const char *none : {"clNone", "", "yellow", "536870912"})
        EXPECT_FALSE(Core::colorFromName(s(none)).has_value()) << none;
}

// A colour with a known name is stored by that name, otherwise as $00 followed by blue, green and
// red. So (1, 2, 3) becomes $00030201. Reading the text back has to give the same colour.
TEST_F(FormSetupTest, AColourIsStoredByItsNameOrItsNumber)
{
    const struct { QColor color; const char *stored; } cases[] = {
        {QColor(255, 0, 0), "clRed"},
        {QColor(0xC0, 0xC0, 0xC0), "clSilver"},      // clLtGray has the same colour
        {QColor(0xA6, 0xCA, 0xF0), "clSkyBlue"},
        {QColor(0x40, 0xFF, 0x80), "$0080FF40"},     // blue, green, red
        {QColor(1, 2, 3), "$00030201"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Core::colorToName(c.color), s(c.stored));
        EXPECT_EQ(Core::colorFromName(s(c.stored))->rgb(), c.color.rgb());
    }
}

// The first colour goes to the window and its label, the second to every other grid row over a
// white base. Alternating rows must be switched on as well, or the view would not paint the second
// colour.
TEST_F(FormSetupTest, AWindowTakesTheTypesColours)
{
    QWidget form;
    auto *label = new QLabel(s("الحساب"), &form);
    auto *grid = new QTableView(&form);
    Core::SetFormColors(&form, s("clYellow"), s("clSkyBlue"));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(grid->palette().color(QPalette::AlternateBase), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_TRUE(grid->alternatingRowColors());
}

TEST_F(FormSetupTest, ClassificationListsFillOnlyTheirBox)
{
    ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("الشركة الأولى"),
                                                  root));
    // Existing rows are removed so that the count is known. Number 2 goes in before number 1, so
    // the expected list shows that the box does not simply follow the order of insertion. Its
    // first entry, for all classifications, is not in the table.
    dm1f->ADOAccnt.executeScript(s("DELETE FROM Classif;"
                                   "INSERT INTO Classif (Num, Name) VALUES (2, 'موردون');"
                                   "INSERT INTO Classif (Num, Name) VALUES (1, 'عملاء');"));
    QWidget form;
    auto *box = new QComboBox(&form);
    box->setObjectName(s("ComboBox333"));
    Core::FillAcClassifComboBox(&form, *dm);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, QStringList({s("كل تصنيفات الحسابات"), s("عملاء"), s("موردون")}));
    Core::FillInvTypeComboBox(&form, *dm);   // no "ComboBox222": nothing happens
    EXPECT_EQ(box->count(), 3);
}

// The sizes are those of the decoded images, so a picture that failed to load would show up as an
// empty size.
TEST(JpegPictureTest, TheProgramsPicturesDecodeThroughLibjpeg)
{
    const struct { Core::Picture picture; QSize size; } pictures[] = {
        {Core::Picture::Splash, QSize(478, 400)},
        {Core::Picture::Launcher, QSize(800, 578)},
        {Core::Picture::Menu, QSize(800, 578)},
        {Core::Picture::Personnel, QSize(800, 578)},
    };
    for (const auto &p : pictures) {
        const QImage image = Core::PicturePanel::load(p.picture);
        EXPECT_EQ(image.size(), p.size);
    }
    // These bytes begin with the JPEG start marker but hold no image, so the decoder itself has to
    // fail and return a null image. The space after \xd8 also ends the hex escape, which would
    // otherwise take in any hex digits that followed.
    EXPECT_TRUE(Platform::JpegImage::decode(QByteArrayLiteral("\xff\xd8 not a picture")).isNull());
    EXPECT_TRUE(Platform::JpegImage::decode(QByteArray()).isNull());
}
