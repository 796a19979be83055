#include "richtextbox.h"

#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/report/richtext.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace Admin {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QTextBrowser(parent)
    , Platform::DataControl(this)
{
    QTextBrowser::setReadOnly(true);
    setOpenLinks(false);
    setLayoutDirection(Qt::RightToLeft);
    // Read-only in place, it still shows when the keyboard is on it.
    setStyleSheet(s("QTextBrowser { border: 1px solid palette(mid); }"
                    " QTextBrowser:focus { border: 2px solid palette(highlight); }"));
}

void RichTextBox::showField(const Platform::Field *field)
{
    m_value = field ? field->value() : QVariant();
    setHtml(Platform::RichText::toHtml(m_value));
}

bool RichTextBox::writeHtml(const QString &html)
{
    if (Platform::DataControl::isReadOnly())
        return false;
    if (Platform::RichText::toPlainText(html).trimmed().size() > m_maxLength) {
        Platform::messages().showMessage(s("النص أطول من ") + QString::number(m_maxLength)
                                         + s(" حرفاً"));
        return false;
    }
    const QVariant value = Platform::RichText::isBlank(html) ? QVariant()
                                                              : QVariant(html.toUtf8());
    if (!writeUserValue(value))
        return false;
    emit written();
    return true;
}

bool RichTextBox::editText()
{
    if (Platform::DataControl::isReadOnly())
        return false;
    QDialog dialog(window());
    dialog.setWindowTitle(s("تنسيق النص"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&dialog);
    // The tools stand in one row of buttons, not a tool bar: a tool bar narrower than its tools
    // hides the last of them behind an overflow arrow, where a row widens the dialog instead.
    auto *tools = new QWidget(&dialog);
    tools->setObjectName(s("Tools"));
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    auto *editor = new QTextEdit(&dialog);
    editor->setObjectName(s("RichEdit1"));
    editor->setAcceptRichText(true);
    // Enter starts a new line of the text; Tab goes on to the buttons, so that the text is
    // accepted by keys alone.
    editor->setTabChangesFocus(true);
    editor->setHtml(Platform::RichText::toHtml(m_value));
    auto *font = new QFontComboBox(tools);
    // As wide as a usual font name, not as the longest name installed.
    font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font->setMinimumContentsLength(18);
    auto *size = new QSpinBox(tools);
    size->setRange(6, 72);
    size->setValue(12);
    toolRow->addWidget(font);
    toolRow->addWidget(size);
    auto addTool = [tools, toolRow](const char *caption) {
        auto *action = new QAction(s(caption), tools);
        auto *button = new QToolButton(tools);
        button->setDefaultAction(action);
        // Tools of the mouse, as a tool bar's: Tab goes from the text to the buttons.
        button->setFocusPolicy(Qt::NoFocus);
        toolRow->addWidget(button);
        return action;
    };
    auto toggle = [&addTool, tools](const char *caption, const std::function<void(bool)> &apply) {
        QAction *action = addTool(caption);
        action->setCheckable(true);
        QObject::connect(action, &QAction::toggled, tools, apply);
        return action;
    };
    toggle("غامق", [editor](bool on) { editor->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    toggle("مائل", [editor](bool on) { editor->setFontItalic(on); });
    toggle("تسطير", [editor](bool on) { editor->setFontUnderline(on); });
    const struct { const char *caption; Qt::Alignment alignment; } alignments[] = {
        {"يمين", Qt::AlignRight | Qt::AlignAbsolute},
        {"وسط", Qt::AlignHCenter},
        {"يسار", Qt::AlignLeft | Qt::AlignAbsolute},
    };
    for (const auto &align : alignments) {
        QAction *action = addTool(align.caption);
        connect(action, &QAction::triggered, editor,
                [editor, a = align.alignment] { editor->setAlignment(a); });
    }
    toolRow->addStretch(1);
    connect(font, &QFontComboBox::currentFontChanged, editor,
            [editor](const QFont &chosen) { editor->setFontFamily(chosen.family()); });
    connect(size, &QSpinBox::valueChanged, editor,
            [editor](int points) { editor->setFontPointSize(points); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(s("موافق"));
    buttons->button(QDialogButtonBox::Cancel)->setText(s("إلغاء"));
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (writeHtml(editor->toHtml()))
            dialog.accept();
    });
    layout->addWidget(tools);
    layout->addWidget(editor, 1);
    layout->addWidget(buttons);
    dialog.resize(560, 320);
    return dialog.exec() == QDialog::Accepted;
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    editText();
}

} // namespace Admin
