/*
 * Checks that expression, script and report text is parsed and then gives the right results. The
 * tests hand source text to a parse function and run the result on a TableContext, which stands in
 * for report data. Its single hash serves both reads and assignments, so a script can read back
 * what it assigned and the test can look into the hash afterwards. Bad syntax and unknown names
 * both have to surface as ReportError.
 */
#include "platform/report/reportexpression.h"

#include <QDate>
#include <QHash>

#include <gtest/gtest.h>

namespace {

using Platform::ReportAggregate;
using Platform::ReportError;
using Platform::ReportExpression;
using Platform::ReportScript;

// Names of one table, no datasets; assignments land in the same table.
class TableContext : public Platform::ReportContext
{
public:
    std::optional<QVariant> value(const QStringList &parts) override
    {
        // Lookup ignores case because the key is lowered here: fbills.Bl_type is found as
        // "fbills.bl_type". An entry of m_values with a capital letter in its key could never be
        // found.
        const QString key = parts.join(QLatin1Char('.')).toLower();
        if (m_values.contains(key))
            return m_values.value(key);
        // No value means the name is unknown, which is different from a known name holding an
        // empty QVariant.
        return std::nullopt;
    }
    std::optional<QVariant> call(const QString &name, const QVariantList &arguments) override
    {
        // A missing argument counts as 0, since QList::value gives a default QVariant out of
        // range.
        if (name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) == 0)
            return arguments.value(0).toDouble() * 2;
        return std::nullopt;
    }
    // Constant, so SUM(x) giving 42 shows only that the call was routed here: call() knows no SUM.
    QVariant aggregate(const ReportAggregate &) override { return 42.0; }
    void assign(const QStringList &target, const QVariant &value) override
    {
        // Builds the same key as value(), otherwise Count := Count + 1 would not see the earlier
        // Count := 1.
        m_values.insert(target.join(QLatin1Char('.')).toLower(), value);
    }

    // The last key has Arabic vowel marks inside a Latin name; it checks that such marks are kept
    // as part of an identifier.
    QHash<QString, QVariant> m_values{
        {QStringLiteral("noinwords"), QStringLiteral("فقط مئة دينار")},
        {QStringLiteral("fbills.bl_type"), 57.0},
        {QStringLiteral("actit"), QStringLiteral("1")},
        {QStringLiteral("locfrctn"), 3},
        {QStringLiteral("fbills.bl_ِِaccur"), 2.0},
    };
};

TEST(ReportExpressionTest, EvaluatesTableOfCases)
{
    struct Case
    {
        const char *expression;
        QVariant expected;
    };
    // Some cases pin less obvious rules: 7 div 2 + 7 mod 2 is 3 + 1, Copy counts characters from
    // 1, a doubled quote stands for one, and the text "1" of AcTiT equals the number 1.
    const Case cases[] = {
        {"1 + 2 * 3", 7.0},
        {"(1 + 2) * 3", 9.0},
        {"7 div 2 + 7 mod 2", 4.0},
        {"10 / 4", 2.5},
        {"-3 + 1", -2.0},
        {"'أ' + 'ب'", QStringLiteral("أب")},
        {"'It''s'", QStringLiteral("It's")},
        {"[NOINWORDS]", QStringLiteral("فقط مئة دينار")},
        {"fbills.Bl_type = 57", true},
        {"[fbills.Bl_type] <> 57 or AcTiT = 1", true},
        {"AcTiT = 1 and not (LocFrctn > 3)", true},
        {"IIF(LocFrctn = 3, '0.000', '0.00')", QStringLiteral("0.000")},
        {"FormatFloat('##,##0.00', 1234.5)", QStringLiteral("1,234.50")},
        {"FormatDateTime('yyyy/mm/dd', Date) = FormatDateTime('yyyy/mm/dd', Now)", true},
        {"Copy('abcdef', 2, 3) + UpperCase('x')", QStringLiteral("bcdX")},
        {"Round(2.346, 2)", 2.35},
        {"Twice(21)", 42.0},
        {"SUM(x)", 42.0},
        {"fbills.Bl_ِِAcCur", 2.0},
        {"\"noinwords\"", QStringLiteral("فقط مئة دينار")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        TableContext context;
        const auto expression = ReportExpression::parse(QString::fromUtf8(c.expression));
        EXPECT_EQ(expression->evaluate(context), c.expected);
    }
}

TEST(ReportExpressionTest, RefusesBadTextAndUnknownNames)
{
    // In turn: a missing operand, an open parenthesis, an open string, two names without an
    // operator, and a character that is no operator.
    for (const char *text : {"1 +", "(1", "'open", "a b", "1 ? 2"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReportExpression::parse(QString::fromLatin1(text)), ReportError);
    }
    TableContext context;
    // The syntax is valid here; the error comes from the context answering nullopt, first for a
    // name and then for a function.
    EXPECT_THROW(ReportExpression::parse(QStringLiteral("Missing + 1"))->evaluate(context),
                 ReportError);
    EXPECT_THROW(ReportExpression::parse(QStringLiteral("NoSuch(1)"))->evaluate(context),
                 ReportError);
}

TEST(ReportExpressionTest, ScriptsBranchAndAssign)
{
    TableContext context;
    // The first statement ends at a line break without a semicolon. With LocFrctn at 3 the test
    // for 4 fails and the else-if branch sets '0.000'.
    ReportScript::parse(QStringLiteral(
                            "if [fbills.Bl_type] = 57 then Sign3.Visible := False\n"
                            "if LocFrctn = 4 then Pay.Format := '0.0000'\n"
                            "else if LocFrctn = 3 then Pay.Format := '0.000'\n"
                            "else Pay.Format := '0.00';\n"
                            "begin Count := 1; Count := Count + 1 end"))
        ->execute(context);
    EXPECT_EQ(context.m_values.value(QStringLiteral("sign3.visible")), QVariant(false));
    EXPECT_EQ(context.m_values.value(QStringLiteral("pay.format")), QVariant(QStringLiteral("0.000")));
    EXPECT_EQ(context.m_values.value(QStringLiteral("count")), QVariant(2.0));
    EXPECT_THROW(ReportScript::parse(QStringLiteral("if 1 = 1 Sign3.Visible := False")),
                 ReportError);
}

TEST(ReportTextTest, SplitsLiteralsAndExpressions)
{
    const auto text = Platform::ReportText::parse(
        QStringLiteral("صفحة [Page#] من [TotalPages] [IIF([a] = 'x]', 1, 2)]"));
    // Six segments: two words of text, three expressions and the single blank between the last two
    // brackets. The inner [a] and the quoted ']' must not close the IIF expression.
    ASSERT_EQ(text->segments().size(), 6u);
    EXPECT_EQ(text->segments()[0].literal, QStringLiteral("صفحة "));
    EXPECT_EQ(text->segments()[1].expression->text(), QStringLiteral("Page#"));
    EXPECT_EQ(text->segments()[5].expression->text(), QStringLiteral("IIF([a] = 'x]', 1, 2)"));
    EXPECT_THROW(Platform::ReportText::parse(QStringLiteral("[open")), ReportError);
}

} // namespace
