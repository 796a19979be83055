#include "richtextbox.h"

#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/report/richtext.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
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
    auto *tools = new QToolBar(&dialog);
    auto *editor = new QTextEdit(&dialog);
    editor->setObjectName(s("RichEdit1"));
    editor->setAcceptRichText(true);
    // Enter starts a new line of the text; Tab goes on to the buttons, so that the text is
    // accepted by keys alone.
    editor->setTabChangesFocus(true);
    editor->setHtml(Platform::RichText::toHtml(m_value));
    auto *font = new QFontComboBox(&dialog);
    auto *size = new QSpinBox(&dialog);
    size->setRange(6, 72);
    size->setValue(12);
    tools->addWidget(font);
    tools->addWidget(size);
    auto toggle = [tools](const char *caption, const std::function<void(bool)> &apply) {
        QAction *action = tools->addAction(s(caption));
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
        QAction *action = tools->addAction(s(align.caption));
        connect(action, &QAction::triggered, editor,
                [editor, a = align.alignment] { editor->setAlignment(a); });
    }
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
