/*
 * Routes messages to the installed service, or to one that writes to standard error when the
 * pointer is null. The shortcuts fill a Message and pass it to the virtual ask(), so each service
 * decides how an answer is obtained. The scripted service takes answers from a queue in order, and
 * MessageServiceScope swaps the shared pointer for a while.
 */
#include "messageservice.h"

#include "errors.h"

#include <QStringList>

#include <cstdio>

namespace Platform {

namespace {

class HeadlessMessageService : public MessageService
{
public:
    void showMessage(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    Answer ask(const Message &message) override
    {
        std::fprintf(stderr, "%s\n", message.text.toUtf8().constData());
        // Nobody is there to answer, so confirm() gives false here, its default being No.
        return message.defaultAnswer;
    }
};

HeadlessMessageService headless;
MessageService *current = nullptr;

} // namespace

MessageService &messages()
{
    return current ? *current : headless;
}

void setMessageService(MessageService *service)
{
    current = service;
}

void showError(const AppError &error)
{
    if (!dynamic_cast<const Abort *>(&error))
        messages().showMessage(messageToShow(error));
}

bool MessageService::confirm(const QString &text, const QString &title)
{
    return askYesNo(text, title, Answer::No, Icon::Stop);
}

bool MessageService::askYesNo(const QString &text, const QString &title, Answer defaultAnswer,
                              Icon icon)
{
    Message message;
    message.text = text;
    message.title = title;
    message.buttons = Buttons::YesNo;
    message.icon = icon;
    message.defaultAnswer = defaultAnswer;
    message.isQuestion = true;
    // Any answer other than Yes counts as a refusal.
    return ask(message) == Answer::Yes;
}

void MessageService::critical(const QString &text, const QString &title)
{
    Message message;
    message.text = text;
    message.title = title;
    message.buttons = Buttons::Ok;
    message.icon = Icon::Stop;
    ask(message);
}

QStringList ScriptedMessageService::shownTexts() const
{
    QStringList texts;
    for (const Message &message : m_shown)
        texts.append(message.text);
    return texts;
}

void ScriptedMessageService::clear()
{
    m_answers.clear();
    m_shown.clear();
    m_unanswered = 0;
}

void ScriptedMessageService::showMessage(const QString &text)
{
    Message message;
    message.text = text;
    m_shown.append(message);
}

MessageService::Answer ScriptedMessageService::ask(const Message &message)
{
    m_shown.append(message);
    // A plain OK box uses up no queued answer: with Yes queued, critical() followed by confirm()
    // still gives true.
    if (!message.isQuestion && message.buttons == Buttons::Ok)
        return Answer::Ok;
    if (m_answers.empty()) {
        ++m_unanswered;
        return message.defaultAnswer;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// The service is not owned and must outlive its use here. Nested scopes must end in reverse order,
// since each puts back the pointer it found.
MessageServiceScope::MessageServiceScope(MessageService *service)
    : m_previous(current)
{
    current = service;
}

MessageServiceScope::~MessageServiceScope()
{
    current = m_previous;
}

} // namespace Platform
