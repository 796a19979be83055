#pragma once

#include <QList>
#include <QString>

#include <deque>

namespace Platform {

// How the program talks to the user in messages: the plain message box (information and
// errors) and the right-to-left system box (confirmations and critical errors). Business rules
// call messages(); the program installs the window implementation, tests a scripted one.
class MessageService
{
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Question, Warning, Stop };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message
    {
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        Answer defaultAnswer = Answer::Ok;
        bool isQuestion = false;
    };

    virtual ~MessageService() = default;

    // The plain message box: one sentence and OK.
    virtual void showMessage(const QString &text) = 0;
    // The system box, read right to left, right aligned.
    virtual Answer ask(const Message &message) = 0;

    // Shortcuts for the boxes the program uses most.
    // A destructive question: Yes/No, stop icon, No by default; true for Yes.
    bool confirm(const QString &text, const QString &title = QString());
    // A question with Yes by default; true for Yes.
    bool askYesNo(const QString &text, const QString &title = QString(),
                  Answer defaultAnswer = Answer::No, Icon icon = Icon::Question);
    // A critical error: OK and the stop icon.
    void critical(const QString &text, const QString &title = QString());
};

class AppError;

// Shows `error` in the plain message box as messageToShow() words it (its detail goes to the
// log); an Abort shows nothing, its rule having told the user already.
void showError(const AppError &error);

// The service in use. Until one is installed, a headless service writes messages to the
// standard error and answers every question with its default button.
MessageService &messages();
void setMessageService(MessageService *service);

// A service for tests and headless runs: answers come from a queue, and everything shown is
// recorded. A question with no queued answer takes its default button and is counted in
// unansweredQuestions().
class ScriptedMessageService : public MessageService
{
public:
    void queueAnswer(Answer answer) { m_answers.push_back(answer); }
    const QList<Message> &shown() const { return m_shown; }
    QStringList shownTexts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int unansweredQuestions() const { return m_unanswered; }
    void clear();

    void showMessage(const QString &text) override;
    Answer ask(const Message &message) override;

private:
    std::deque<Answer> m_answers;
    QList<Message> m_shown;
    int m_unanswered = 0;
};

// Installs a service for the lifetime of a scope and restores the previous one.
class MessageServiceScope
{
public:
    explicit MessageServiceScope(MessageService *service);
    ~MessageServiceScope();
    MessageServiceScope(const MessageServiceScope &) = delete;
    MessageServiceScope &operator=(const MessageServiceScope &) = delete;

private:
    MessageService *m_previous;
};

} // namespace Platform
