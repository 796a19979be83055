#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// A template that cannot be read or prepared: a syntax error, an unknown name, a missing
// dataset. The user message says what and where in Arabic-free technical text; windows show
// it as "خطأ : " followed by the text.
class ReportError : public AppError
{
public:
    explicit ReportError(const QString &text) : AppError(text, text) {}
};

class ReportAggregate;

// What expressions read and scripts write: the report being prepared answers names
// (variables, dataset fields, object properties, page numbers), user functions, running
// totals and assignments.
class ReportContext
{
public:
    virtual ~ReportContext() = default;
    // The value of a name written as dotted parts ("NoInWords", "fbills.Bl_num"); nullopt when
    // the name means nothing here.
    virtual std::optional<QVariant> value(const QStringList &parts) = 0;
    // A function registered from C++; nullopt when there is none of that name.
    virtual std::optional<QVariant> call(const QString &name, const QVariantList &arguments) = 0;
    // The running value of a SUM, COUNT, AVG, MIN or MAX.
    virtual QVariant aggregate(const ReportAggregate &aggregate) = 0;
    // A script's "target := value". Throws ReportError for a target it does not know.
    virtual void assign(const QStringList &target, const QVariant &value) = 0;
};

struct ReportExpressionNode;

// A parsed expression of a template: literals ('text', 12.5, True), names (NoInWords,
// fbills.Bl_num, "رقم الحساب"), the operators + - * / div mod = <> < > <= >= and or not,
// parentheses and square brackets, and function calls. Built-in functions: IIF, FormatFloat,
// FormatDateTime, Str, Copy, Length, Trim, UpperCase, LowerCase, Round, Abs, Int, Frac, Date,
// Time, Now; the names Page# (Page), TotalPages, Line# (Line), Date and Time; the running
// totals SUM, COUNT, AVG, MIN and MAX (expression[, data band name]).
class ReportExpression
{
public:
    ~ReportExpression();
    // Throws ReportError with the position of the mistake.
    static std::shared_ptr<const ReportExpression> parse(const QString &text);

    // Throws ReportError for an unknown name or function.
    QVariant evaluate(ReportContext &context) const;
    const QString &text() const { return m_text; }
    // The running totals written in this expression, in order.
    const std::vector<const ReportAggregate *> &aggregates() const { return m_aggregates; }

    // Helpers shared with the report engine.
    static bool isNumber(const QVariant &value);
    static bool isTrue(const QVariant &value);
    static QString toText(const QVariant &value);

private:
    friend class ReportExpressionParser;
    ReportExpression() = default;

    QString m_text;
    std::unique_ptr<ReportExpressionNode> m_root;
    std::vector<const ReportAggregate *> m_aggregates;
};

// A running total found in an expression: the function, what it adds up and the data band
// whose printed rows it follows (empty: the band the engine chooses).
class ReportAggregate
{
public:
    QString function;                               // upper case: SUM, COUNT, AVG, MIN, MAX
    std::shared_ptr<const ReportExpression> argument;  // null for COUNT()
    QString band;
};

// The text of a text object: literal pieces and [expressions] in turn.
class ReportText
{
public:
    struct Segment
    {
        QString literal;
        std::shared_ptr<const ReportExpression> expression;   // null for a literal piece
    };

    // Throws ReportError for an unclosed bracket or a bad expression.
    static std::shared_ptr<const ReportText> parse(const QString &text);
    const std::vector<Segment> &segments() const { return m_segments; }
    bool isConstant() const;

private:
    std::vector<Segment> m_segments;
};

struct ReportStatement;

// The script of a template, statements in this form:
//   if [fbills.Bl_type] = 57 then Sign3.Visible := False
//   if LocFrctn = 4 then PayFig.Format := '##########0.0000' else PayFig.Format := '#0.00'
//   if FreeSpace <= (23 * [NoOfRow]) then newpage
//   begin ... end groups statements; ";" between statements is optional. A name alone is a
//   procedure the context runs through call() without arguments.
class ReportScript
{
public:
    ~ReportScript();
    static std::shared_ptr<const ReportScript> parse(const QString &text);
    void execute(ReportContext &context) const;
    // Every running total written in the script.
    const std::vector<const ReportAggregate *> &aggregates() const { return m_aggregates; }

private:
    friend class ReportExpressionParser;
    ReportScript() = default;

    std::vector<std::unique_ptr<ReportStatement>> m_statements;
    std::vector<const ReportAggregate *> m_aggregates;
    std::vector<std::shared_ptr<const ReportExpression>> m_expressions;
};

} // namespace Platform
