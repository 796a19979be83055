/*
 * Routes the message calls to a scripted service, so that answers can be queued beforehand and the
 * boxes read back in the order they were raised.
 */
#include "platform/messageservice.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(MessageServiceTest, ScriptedAnswersAndRecordsWhatWasShown)
{
    ScriptedMessageService scripted;
    MessageServiceScope scope(&scripted);
    messages().showMessage(QStringLiteral("تم الحفظ"));
    scripted.queueAnswer(MessageService::Answer::Yes);
    EXPECT_TRUE(messages().confirm(QStringLiteral("هل تريد الإلغاء ؟")));
    // Nothing queued: the question takes its default button, No for destructive questions.
    EXPECT_FALSE(messages().confirm(QStringLiteral("هل تريد الحذف ؟")));
    EXPECT_EQ(scripted.unansweredQuestions(), 1);
    messages().critical(QStringLiteral("خطأ"));
    // Entry 0 is the notice, 1 the question answered Yes, 2 the unanswered one and 3 the critical
    // box.
    ASSERT_EQ(scripted.shown().size(), 4);
    EXPECT_EQ(scripted.shown()[1].icon, MessageService::Icon::Stop);
    // The default stays No although the queued answer was Yes.
    EXPECT_EQ(scripted.shown()[1].defaultAnswer, MessageService::Answer::No);
    EXPECT_EQ(scripted.shown()[1].buttons, MessageService::Buttons::YesNo);
    EXPECT_EQ(scripted.shownTexts().first(), QStringLiteral("تم الحفظ"));
    EXPECT_EQ(scripted.unansweredQuestions(), 1);   // the critical box is not a question
}
