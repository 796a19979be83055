/*
 * Shows employees' work cards one at a time and previews them for printing, singly or all
 * together. The cards come from the window's own IdentityCards object, whose frworker dataset is
 * opened at the first showing; its current row decides both what is on screen and which single
 * card is previewed. The card labels are not bound to that dataset, so every move must be followed
 * by LoadPicture. The two header boxes, by contrast, are bound to the shared company options in
 * Dm1F and write back to them.
 */
#include "tw_karneah.h"

#include "identitycards.h"

#include "admin/richtextbox.h"
#include "core/formsetup.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "personnel/tdm_workers.h"
#include "platform/picturefile.h"
#include "platform/report/report.h"
#include "platform/widgets/reporterrors.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A photograph file as a picture; one too large to show is refused with the reason.
Platform::PictureFile::Picture photo(const QString &path)
{
    // An employee without a photograph gets a result with no image and no refusal, which shows as
    // an empty frame.
    if (path.isEmpty())
        return {};
    return Platform::PictureFile::read(path);
}

} // namespace

Tw_karneah::Tw_karneah(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_cards(std::make_unique<Payroll::IdentityCards>(
          *DM_WORKERS, Dm1F ? Dm1F->CurGroupCode : QString()))
{
    setObjectName(s("w_karneah"));
    setWindowTitle(s("بطاقة العمل"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildHeaders());
    auto *card = new QGroupBox(this);
    auto *row = new QHBoxLayout(card);
    auto *fields = new QFormLayout;
    // Takes the member pointer by reference, so that the label created here is stored in the
    // window's own field for LoadPicture to fill.
    const auto value = [card](QLabel *&label, const char *name) {
        label = new QLabel(card);
        label->setObjectName(s(name));
        label->setMinimumWidth(260);
    };
    value(WNum, "WNum");
    value(WName, "WName");
    value(WId, "WId");
    value(WJob, "WJob");
    value(WAddress, "WAddress");
    fields->addRow(s("الرقم"), WNum);
    fields->addRow(s("الإسم"), WName);
    fields->addRow(s("رقم الهوية"), WId);
    fields->addRow(s("المهنة"), WJob);
    fields->addRow(s("العنوان"), WAddress);
    row->addLayout(fields, 1);
    Image1 = new QLabel(card);
    Image1->setObjectName(s("Image1"));
    Image1->setFixedSize(120, 150);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    row->addWidget(Image1);
    layout->addWidget(card);

    QList<QPushButton *> buttons;
    const struct { const char *name; const char *caption; } captions[] = {
        {"BFirst", "الاول"},       {"BPrior", "السابق"},    {"BNext", "التالي"},
        {"BLast", "الاخير"},       {"BPreview", "معاينة"}, {"BPreviewAll", "معاينة الكل"},
        {"BClose", "إغلاق"},
    };
    for (const auto &button : captions)
        buttons.append(addButton(button.name, button.caption));
    layout->addLayout(buttonLines(buttons));
    Platform::Dataset &list = m_cards->frworker;
    // Moves the list and then refreshes the card in one guarded call; if the move throws, the
    // refresh is skipped and the error reported.
    const auto move = [this](QPushButton *button, auto step) {
        connect(button, &QPushButton::clicked, this, [this, step] {
            Platform::runReportingErrors([this, step] {
                step(m_cards->frworker);
                LoadPicture();
            });
        });
    };
    // The buttons are taken by their position in the captions array above, so reordering or
    // inserting a caption there means changing these indexes too.
    move(buttons[0], [](Platform::Dataset &d) { d.first(); });
    move(buttons[1], [](Platform::Dataset &d) { d.prior(); });
    move(buttons[2], [](Platform::Dataset &d) { d.next(); });
    move(buttons[3], [](Platform::Dataset &d) { d.last(); });
    connect(buttons[4], &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { preview(false); }); });
    connect(buttons[5], &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { preview(true); }); });
    connect(buttons[6], &QPushButton::clicked, this, &QWidget::close);
    Q_UNUSED(list);
    resize(640, 440);
    Core::MyOnFormCreate(this);
}

Tw_karneah::~Tw_karneah() = default;

// Returns a layout without a parent; the constructor adds it to the window's layout, which then
// owns it. The company options need not be open yet, as showEvent opens them later.
QLayout *Tw_karneah::buildHeaders()
{
    auto *row = new QHBoxLayout;
    const struct { const char *name; const char *field; const char *caption; bool latin; }
        headers[] = {{"Rich2", "kar_ahead", "الترويسة العربية", false},
                     {"Rich1", "kar_ehead", "الترويسة الإنجليزية", true}};
    for (const auto &header : headers) {
        auto *frame = new QGroupBox(s(header.caption), this);
        auto *inside = new QVBoxLayout(frame);
        auto *box = new Admin::RichTextBox(frame);
        box->setObjectName(s(header.name));
        box->setToolTip(s("لتعديل وتنسيق الترويسة: نقر مزدوج داخل مربع الكتابة"));
        box->setFixedHeight(64);
        frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        if (header.latin)
            box->setLayoutDirection(Qt::LeftToRight);
        // Without the company options the boxes are still created, but stay unbound.
        if (Dm1F)
            box->setDataField(&Dm1F->TGroupOptions, s(header.field));
        // A header changed in the editor is stored at once: the next card prints it.
        connect(box, &Admin::RichTextBox::written, this, [] {
            Platform::runReportingErrors([] {
                Platform::Dataset &options = Dm1F->TGroupOptions;
                // Posting is done only when the write has put the row into edit.
                if (options.isEditing())
                    options.post();
            });
        });
        inside->addWidget(box);
        row->addWidget(frame, 1);
        (header.latin ? Rich1 : Rich2) = box;
    }
    return row;
}

void Tw_karneah::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Later show events must not open the list again, so the user keeps the card that was current.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        // The options are shared with other windows and may already be open, in which case they
        // are left as they are.
        if (Dm1F && !Dm1F->TGroupOptions.isActive())
            Dm1F->TGroupOptions.open();
        m_cards->open();
        LoadPicture();
    });
}

void Tw_karneah::LoadPicture()
{
    Platform::Dataset &list = m_cards->frworker;
    // With a closed or empty list each label is cleared, so no details of an earlier employee
    // remain on screen.
    const bool has = list.isActive() && !list.isEmpty();
    const auto text = [&](const char *field) {
        return has ? list.field(s(field)).asString() : QString();
    };
    WNum->setText(text("W_NUM"));
    WName->setText(text("W_NAME"));
    WId->setText(text("W_IDNO"));
    WJob->setText(text("w_job_name"));
    WAddress->setText(text("W_ADDRS"));
    const Platform::PictureFile::Picture read = photo(text("PhotoFile"));
    const QImage &picture = read.image;
    if (picture.isNull()) {
        Image1->clear();
        // A photograph that was refused shows its reason in place of the picture; if there is no
        // reason, the text is empty.
        Image1->setText(read.refusal);
    } else {
        // The picture keeps its proportions inside the 120 × 150 frame: one of 600 × 600 becomes
        // 120 × 120 and is centred.
        Image1->setPixmap(QPixmap::fromImage(
            picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

Platform::Report Tw_karneah::cardReport(bool all)
{
    Platform::Dataset &list = m_cards->frworker;
    // No value stands for all cards. It also stays unset when the list is closed or empty, since
    // there is then no current employee whose number could be read.
    std::optional<qint64> one;
    if (!all && list.isActive() && !list.isEmpty())
        one = list.field(s("W_NUM")).asLongLong();
    Platform::Report report = m_cards->report(one);
    // The report calls this by name with the path of a photograph. A missing argument reads as an
    // empty path, and a picture that cannot be shown gives an empty value, so the card prints
    // without it and the refusal text is not used. The function captures nothing from the window,
    // so it does not depend on the window staying open.
    report.registerFunction(s("Photo"), [](const QVariantList &arguments) -> QVariant {
        const QImage picture = photo(arguments.value(0).toString()).image;
        return picture.isNull() ? QVariant() : QVariant(picture);
    });
    return report;
}

void Tw_karneah::preview(bool all)
{
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = cardReport(all);
    // The last argument is fixed at false, so the cards go to the preview and not directly to the
    // printer.
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}
