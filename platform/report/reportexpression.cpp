/*
 * Turns the text of report expressions, bracketed texts and scripts into trees, and runs those
 * trees against a ReportContext that supplies fields, functions and aggregate results. Text passes
 * through tokenize and ReportExpressionParser; evaluateNode then computes values and
 * executeStatement carries out script statements. Parsing needs no context and evaluation does not
 * change the tree, so one parsed object can be run repeatedly. Aggregates are not computed here:
 * the parser lists them on the expression or script that contains them, and evaluation asks the
 * context for the result. Malformed text and unknown names end in a ReportError.
 */
#include "reportexpression.h"

#include "platform/clock.h"
#include "platform/displayformat.h"
#include "platform/rounding.h"
#include "platform/typednumber.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace Platform {

// One node of an expression tree. The kind decides which of the other fields are filled;
// evaluateNode reads only those, so a new kind needs both a parser branch and a case there.
struct ReportExpressionNode
{
    enum class Kind { Literal, Name, Unary, Binary, Call, Aggregate };
    Kind kind = Kind::Literal;
    QVariant value;
    QStringList parts;          // names
    QString op;                 // operators (lower case), function names (upper case)
    // Operands in source order: one for Unary, two for Binary, as many as were written for Call.
    // evaluateNode indexes them without checking, so the parser must keep to these counts.
    std::vector<std::unique_ptr<ReportExpressionNode>> arguments;
    // Owned here while raw pointers to it sit in the m_aggregates lists of the expression and the
    // script, so those pointers hold only as long as this tree lives.
    std::unique_ptr<ReportAggregate> aggregate;
};

// One statement of a script. Nested statements are owned through body and elseBody, so a script is
// a tree that executeStatement walks recursively.
struct ReportStatement
{
    enum class Kind { Assign, If, Block, Call };
    Kind kind = Kind::Block;
    // The dotted name to assign to, or the single procedure name for Call.
    QStringList target;
    // The value for Assign and the condition for If; Block and Call leave it null.
    std::shared_ptr<const ReportExpression> expression;
    // The statements of a Block, or the one statement after "then".
    std::vector<std::unique_ptr<ReportStatement>> body;
    std::vector<std::unique_ptr<ReportStatement>> elseBody;
};

namespace {

struct Token
{
    enum class Type { End, Number, String, Name, Symbol };
    Type type = Type::End;
    QString text;               // names as written, symbols, string contents
    // Set for Number tokens only; the other types carry their content in text.
    double number = 0;
    // Zero-based offset of the token's first character. Error messages add 1 to it, and
    // expressionObject uses it to cut an expression's source out of the whole text.
    int position = 0;
};

// Non-spacing marks are accepted along with letters, so a name may hold combining signs such as
// Arabic vowel marks without being cut in two.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.category() == QChar::Mark_NonSpacing;
}

// Digits and "#" may follow but not start a name: "Line#2" is one name, while "#2" is an
// unexpected character.
bool isNamePart(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('#') || c.isMark();
}

// Splits the text into tokens and closes the list with an End token, so the result is never empty.
// Signs are separate symbols: "-3" gives "-" and 3, and the parser applies the minus.
std::vector<Token> tokenize(const QString &text)
{
    std::vector<Token> tokens;
    int i = 0;
    const int n = int(text.size());
    // i still points at the start of the current token whenever this is called, so the message
    // gives the one-based place where the bad token begins, not where reading stopped.
    auto fail = [&](const QString &what) {
        throw ReportError(QString(what + QStringLiteral(" at ") + QString::number(i + 1)
                                  + QStringLiteral(" in: ") + text));
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        token.position = i;
        // Only ASCII digits start a number, because QChar::isDigit also accepts the digits of
        // other scripts. Every digit and dot in the run is taken, so "1.2.3" is read whole and
        // then refused as a bad number instead of being split.
        if (c.isDigit() && c.unicode() < 128) {
            int j = i;
            while (j < n && ((text[j].isDigit() && text[j].unicode() < 128)
                             || text[j] == QLatin1Char('.')))
                ++j;
            token.type = Token::Type::Number;
            token.text = text.mid(i, j - i);
            bool ok = false;
            token.number = token.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number"));
            i = j;
        } else if (c == QLatin1Char('\'')) {
            QString value;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(QStringLiteral("unclosed string"));
                if (text[j] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the string: 'it''s' yields it's.
                    // Both characters are skipped together, otherwise the second would end the
                    // string.
                    if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            token.type = Token::Type::String;
            token.text = value;
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            // A quoted name runs to the next double quote and has no escape. Blanks and dots
            // inside it belong to the name, so "a.b" in quotes is one part, whereas a.b without
            // quotes is two.
            const int close = int(text.indexOf(QLatin1Char('"'), i + 1));
            if (close < 0)
                fail(QStringLiteral("unclosed quoted name"));
            token.type = Token::Type::Name;
            token.text = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (isNameStart(c)) {
            int j = i;
            while (j < n && isNamePart(text[j]))
                ++j;
            token.type = Token::Type::Name;
            token.text = text.mid(i, j - i);
            i = j;
        } else {
            static const QStringList twoChar = {QStringLiteral(":="), QStringLiteral("<>"),
                                                QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("!=")};
            const QString pair = text.mid(i, 2);
            token.type = Token::Type::Symbol;
            // Pairs are tried before single characters, otherwise "<=" would come out as "<" and
            // "=". A colon is valid only as part of ":=".
            if (twoChar.contains(pair)) {
                token.text = pair;
                i += 2;
            } else if (QStringLiteral("+-*/=<>()[],.;").contains(c)) {
                token.text = QString(c);
                ++i;
            } else {
                fail(QString(QStringLiteral("unexpected '") + c + QStringLiteral("'")));
            }
        }
        tokens.push_back(token);
    }
    // The End token lies just past the text, so an error there, or the source of the last
    // expression, is measured to the full length.
    Token end;
    end.position = n;
    tokens.push_back(end);
    return tokens;
}

// Keywords are ordinary Name tokens to the tokenizer and gain their meaning only where the parser
// asks for them, in any letter case.
bool isKeyword(const Token &token, const char *word)
{
    return token.type == Token::Type::Name
        && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token &token, const char *symbol)
{
    return token.type == Token::Type::Symbol && token.text == QLatin1String(symbol);
}

// Names that become Aggregate nodes when "(" follows, in upper case to match the converted name.
// They are tested before ordinary calls, so the context's call function is not asked for them.
const QStringList &aggregateNames()
{
    static const QStringList names = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                      QStringLiteral("AVG"), QStringLiteral("MIN"),
                                      QStringLiteral("MAX")};
    return names;
}

} // namespace

// Recursive-descent parser of expressions and scripts.
class ReportExpressionParser
{
public:
    ReportExpressionParser(const QString &text, std::vector<Token> tokens)
        : m_text(text), m_tokens(std::move(tokens))
    {
    }

    // Requires the expression to use up the text. "Account No" stops after the first name and
    // fails here, which is what lets parseBracket try it again as a name with blanks.
    std::shared_ptr<const ReportExpression> wholeExpression()
    {
        auto expression = expressionObject();
        if (peek().type != Token::Type::End)
            fail(QStringLiteral("unexpected text"));
        return expression;
    }

    std::shared_ptr<const ReportScript> wholeScript()
    {
        std::shared_ptr<ReportScript> script(new ReportScript);
        // From here each expression also reports its aggregates to the script. This must be set
        // before the first statement, since scriptExpression uses the pointer without checking it.
        m_script = script.get();
        while (peek().type != Token::Type::End) {
            // Semicolons are skipped wherever a statement could begin, so empty statements and a
            // trailing ";" are accepted.
            if (isSymbol(peek(), ";")) {
                ++m_index;
                continue;
            }
            script->m_statements.push_back(statement());
        }
        return script;
    }

private:
    const Token &peek(int ahead = 0) const
    {
        // Looking past the end gives the End token again, so callers may look ahead without
        // checking the length.
        const size_t index = std::min(m_index + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[index];
    }
    const Token &take() { return m_tokens[std::min(m_index++, m_tokens.size() - 1)]; }

    // Never returns, which is why the switch in primary needs no break after it. The position is
    // that of the next unread token.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QString(what + QStringLiteral(" at ")
                                  + QString::number(peek().position + 1) + QStringLiteral(" in: ")
                                  + m_text));
    }

    void expectSymbol(const char *symbol)
    {
        if (!isSymbol(peek(), symbol))
            fail(QString(QStringLiteral("expected '") + QLatin1String(symbol)
                         + QStringLiteral("'")));
        ++m_index;
    }

    // An expression as its own object, so that scripts and aggregates can keep it.
    std::shared_ptr<const ReportExpression> expressionObject()
    {
        const int start = peek().position;
        std::shared_ptr<ReportExpression> expression(new ReportExpression);
        std::vector<const ReportAggregate *> *outer = m_aggregates;
        m_aggregates = &expression->m_aggregates;
        expression->m_root = orExpression();
        m_aggregates = outer;
        if (outer)
            outer->insert(outer->end(), expression->m_aggregates.begin(),
                          expression->m_aggregates.end());
        // The script's list grows expression by expression in source order. The entries point into
        // trees that the script keeps alive through its statements and m_expressions.
        if (m_script)
            m_script->m_aggregates.insert(m_script->m_aggregates.end(),
                                          expression->m_aggregates.begin(),
                                          expression->m_aggregates.end());
        // The next unread token marks where the expression ends. For "Sum(Price * 2)" the argument
        // starts at "Price" and stops at ")", so its text is "Price * 2".
        expression->m_text = m_text.mid(start, peek().position - start).trimmed();
        return expression;
    }

    using Node = std::unique_ptr<ReportExpressionNode>;

    Node binary(const QString &op, Node left, Node right)
    {
        auto node = std::make_unique<ReportExpressionNode>();
        node->kind = ReportExpressionNode::Kind::Binary;
        node->op = op;
        node->arguments.push_back(std::move(left));
        node->arguments.push_back(std::move(right));
        return node;
    }

    // The loosest level; and, comparison, additive, multiplicative and unary each bind tighter. As
    // comparisons bind tighter than "and", "a > 1 and b < 2" needs no parentheses, unlike in
    // Pascal. The loop groups equal operators from the left.
    Node orExpression()
    {
        Node left = andExpression();
        while (isKeyword(peek(), "or") || isKeyword(peek(), "xor")) {
            const QString op = take().text.toLower();
            left = binary(op, std::move(left), andExpression());
        }
        return left;
    }

    Node andExpression()
    {
        Node left = comparison();
        while (isKeyword(peek(), "and")) {
            ++m_index;
            left = binary(QStringLiteral("and"), std::move(left), comparison());
        }
        return left;
    }

    Node comparison()
    {
        Node left = additive();
        static const char *ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (;;) {
            bool matched = false;
            for (const char *op : ops) {
                if (isSymbol(peek(), op)) {
                    ++m_index;
                    QString name = QLatin1String(op);
                    // Both spellings of "not equal" are stored as "<>", the only one evaluateNode
                    // knows.
                    if (name == QLatin1String("!="))
                        name = QStringLiteral("<>");
                    left = binary(name, std::move(left), additive());
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return left;
        }
    }

    Node additive()
    {
        Node left = multiplicative();
        while (isSymbol(peek(), "+") || isSymbol(peek(), "-")) {
            const QString op = take().text;
            // The tree so far becomes the left operand, so 10 - 4 - 3 is (10 - 4) - 3 = 3 and not
            // 10 - (4 - 3) = 9.
            left = binary(op, std::move(left), multiplicative());
        }
        return left;
    }

    Node multiplicative()
    {
        Node left = unary();
        while (isSymbol(peek(), "*") || isSymbol(peek(), "/") || isKeyword(peek(), "div")
               || isKeyword(peek(), "mod")) {
            const QString op = take().text.toLower();
            left = binary(op, std::move(left), unary());
        }
        return left;
    }

    // Calls itself for the operand, so signs can be stacked: - -3 gives 3. It binds tighter than
    // the binary operators, hence "not a = b" means "(not a) = b" and a negated comparison needs
    // parentheses.
    Node unary()
    {
        if (isSymbol(peek(), "-") || isKeyword(peek(), "not") || isSymbol(peek(), "+")) {
            const QString op = take().text.toLower();
            auto node = std::make_unique<ReportExpressionNode>();
            node->kind = ReportExpressionNode::Kind::Unary;
            node->op = op;
            node->arguments.push_back(unary());
            return node;
        }
        return primary();
    }

    QStringList dottedName()
    {
        QStringList parts;
        parts << take().text;
        // The dot is consumed only when a name follows; otherwise it stays unread and the caller
        // reports it.
        while (isSymbol(peek(), ".") && peek(1).type == Token::Type::Name) {
            ++m_index;
            parts << take().text;
        }
        return parts;
    }

    // Reads a literal, a group, a call, an aggregate or a name. The token reference stays valid
    // while m_index moves on, because the token list does not change during parsing.
    Node primary()
    {
        const Token &token = peek();
        auto node = std::make_unique<ReportExpressionNode>();
        switch (token.type) {
        case Token::Type::Number:
            node->value = take().number;
            return node;
        case Token::Type::String:
            node->value = take().text;
            return node;
        case Token::Type::Symbol:
            if (isSymbol(token, "(")) {
                ++m_index;
                Node inner = orExpression();
                expectSymbol(")");
                return inner;
            }
            // Square brackets group just as parentheses do, so a field may be written as [Total]
            // inside a larger expression.
            if (isSymbol(token, "[")) {
                ++m_index;
                Node inner = orExpression();
                expectSymbol("]");
                return inner;
            }
            fail(QStringLiteral("unexpected symbol"));
        case Token::Type::End:
            fail(QStringLiteral("expression expected"));
        case Token::Type::Name:
            break;
        }
        if (isKeyword(token, "true") || isKeyword(token, "false")) {
            node->value = isKeyword(take(), "true");
            return node;
        }
        const QStringList parts = dottedName();
        // Only a name without dots can be called. After "a.b" an opening parenthesis is left
        // unread and ends in an error further up.
        if (parts.size() == 1 && isSymbol(peek(), "(")) {
            ++m_index;
            // Function names are stored in upper case because builtin compares them that way, so
            // context.call also receives the upper-case name for a written call.
            const QString function = parts.first().toUpper();
            if (aggregateNames().contains(function))
                return aggregateCall(function);
            node->kind = ReportExpressionNode::Kind::Call;
            node->op = function;
            if (!isSymbol(peek(), ")")) {
                node->arguments.push_back(orExpression());
                while (isSymbol(peek(), ",")) {
                    ++m_index;
                    node->arguments.push_back(orExpression());
                }
            }
            expectSymbol(")");
            return node;
        }
        node->kind = ReportExpressionNode::Kind::Name;
        node->parts = parts;
        return node;
    }

    // Entered with the opening parenthesis already consumed. The forms are Count(), Sum(Price) and
    // Sum(Price, Band1); with empty parentheses both the argument and the band stay unset.
    Node aggregateCall(const QString &function)
    {
        auto node = std::make_unique<ReportExpressionNode>();
        node->kind = ReportExpressionNode::Kind::Aggregate;
        node->aggregate = std::make_unique<ReportAggregate>();
        node->aggregate->function = function;
        if (!isSymbol(peek(), ")")) {
            std::vector<const ReportAggregate *> *outer = m_aggregates;
            ReportScript *script = m_script;
            // The argument is an expression of its own. With both lists detached, an aggregate
            // nested in it is recorded on the argument alone and not also on the surrounding
            // expression or script.
            m_aggregates = nullptr;
            m_script = nullptr;
            node->aggregate->argument = expressionObject();
            m_aggregates = outer;
            m_script = script;
            if (isSymbol(peek(), ",")) {
                ++m_index;
                if (peek().type != Token::Type::Name)
                    fail(QStringLiteral("band name expected"));
                node->aggregate->band = take().text;
            }
        }
        expectSymbol(")");
        // Recorded after the lists are restored, so the outer expression lists this aggregate
        // itself.
        if (m_aggregates)
            m_aggregates->push_back(node->aggregate.get());
        return node;
    }

    // Parses one statement, leaving a following ";" to the caller. Branches of "if" hold exactly
    // one statement each, so several need begin and end.
    std::unique_ptr<ReportStatement> statement()
    {
        auto result = std::make_unique<ReportStatement>();
        if (isKeyword(peek(), "begin")) {
            ++m_index;
            result->kind = ReportStatement::Kind::Block;
            while (!isKeyword(peek(), "end")) {
                if (peek().type == Token::Type::End)
                    fail(QStringLiteral("'end' expected"));
                if (isSymbol(peek(), ";")) {
                    ++m_index;
                    continue;
                }
                result->body.push_back(statement());
            }
            ++m_index;
            return result;
        }
        if (isKeyword(peek(), "if")) {
            ++m_index;
            result->kind = ReportStatement::Kind::If;
            result->expression = scriptExpression();
            if (!isKeyword(peek(), "then"))
                fail(QStringLiteral("'then' expected"));
            ++m_index;
            result->body.push_back(statement());
            // Pascal forbids ";" before "else", but here it is accepted. The look-ahead makes sure
            // the semicolon is dropped only when "else" really follows; otherwise it stays as a
            // separator.
            if (isSymbol(peek(), ";") && isKeyword(peek(1), "else"))
                ++m_index;
            // A nested "if" reaches this test first, so an "else" belongs to the nearest "if"
            // before it.
            if (isKeyword(peek(), "else")) {
                ++m_index;
                result->elseBody.push_back(statement());
            }
            return result;
        }
        // The target may stand in brackets, as in [Total] := 5. A bracketed or dotted name must be
        // followed by ":=", because only a plain single name can be a procedure.
        const bool bracketed = isSymbol(peek(), "[");
        if (bracketed)
            ++m_index;
        if (peek().type != Token::Type::Name)
            fail(QStringLiteral("statement expected"));
        result->target = dottedName();
        if (bracketed)
            expectSymbol("]");
        // A name alone is a procedure of the report ("newpage").
        if (!bracketed && result->target.size() == 1 && !isSymbol(peek(), ":=")) {
            result->kind = ReportStatement::Kind::Call;
            return result;
        }
        result->kind = ReportStatement::Kind::Assign;
        expectSymbol(":=");
        result->expression = scriptExpression();
        return result;
    }

    // For use while m_script is set, that is below wholeScript. The expression is shared between
    // its statement and the script's flat list.
    std::shared_ptr<const ReportExpression> scriptExpression()
    {
        auto expression = expressionObject();
        m_script->m_expressions.push_back(expression);
        return expression;
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_index = 0;
    // Where aggregates found now are recorded; null outside an expression.
    std::vector<const ReportAggregate *> *m_aggregates = nullptr;
    // The script being built, or null when a single expression or the argument of an aggregate is
    // parsed.
    ReportScript *m_script = nullptr;
};

// ---- values

bool ReportExpression::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

// The truth rule for conditions and logical operators. Null is false and a number is true unless
// zero. Other values are judged by their text, which is compared and not converted: blank, "0" and
// "false" are false, anything else is true.
bool ReportExpression::isTrue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && text != QLatin1String("0")
        && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString ReportExpression::toText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return plainFigure(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date-time at midnight prints as a date alone, so a date held in a date-time value
        // shows no 00:00:00.
        if (dateTime.time() == QTime(0, 0))
            return dateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

namespace {

// Returns whether the value can be read as a number. Null and blank text succeed with 0; other
// text must parse as a whole, so "12 kg" fails; dates fail.
bool asNumber(const QVariant &value, double *number)
{
    if (!value.isValid() || value.isNull()) {
        *number = 0;
        return true;
    }
    if (ReportExpression::isNumber(value) || value.typeId() == QMetaType::Bool) {
        *number = value.toDouble();
        return true;
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString text = value.toString().trimmed();
        *number = text.isEmpty() ? 0 : text.toDouble(&ok);
        return ok || text.isEmpty();
    }
    return false;
}

// Returns -1, 0 or 1 for numbers and dates, and the sign of a text comparison otherwise. One
// numeric side is enough to try numbers: '10' against 9 compares 10 with 9. Two texts are compared
// as text, case-sensitively, so '10' comes before '9'.
int compareValues(const QVariant &left, const QVariant &right)
{
    const bool leftNumber = ReportExpression::isNumber(left) || left.typeId() == QMetaType::Bool;
    const bool rightNumber =
        ReportExpression::isNumber(right) || right.typeId() == QMetaType::Bool;
    double a = 0;
    double b = 0;
    if ((leftNumber || rightNumber) && asNumber(left, &a) && asNumber(right, &b))
        return a < b ? -1 : (a > b ? 1 : 0);
    if (left.typeId() == QMetaType::QDate && right.typeId() == QMetaType::QDate)
        return left.toDate() < right.toDate() ? -1 : (left.toDate() > right.toDate() ? 1 : 0);
    // A plain date converts to midnight of that day, so it equals a date-time only when that one
    // is at midnight too.
    if (left.typeId() == QMetaType::QDateTime || right.typeId() == QMetaType::QDateTime
        || left.typeId() == QMetaType::QDate || right.typeId() == QMetaType::QDate) {
        const QDateTime x = left.toDateTime();
        const QDateTime y = right.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(ReportExpression::toText(left), ReportExpression::toText(right));
}

// Lenient reading for arithmetic and function arguments: whatever asNumber refuses counts as 0
// instead of raising an error.
double numberOf(const QVariant &value)
{
    double number = 0;
    asNumber(value, &number);
    return number;
}

// Date patterns such as dd/mm/yyyy and hh:nn:ss (nn for minutes) to Qt's.
QString qtDatePattern(const QString &pattern)
{
    QString result;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('m'))
            result += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            result += QLatin1Char('m');
        else
            result += c;
    }
    return result;
}

// Computes a built-in function whose name must already be in upper case. known tells an unknown
// name apart from a result that happens to be null, so callers must test it and not the value.
QVariant builtin(const QString &name, const QVariantList &a, bool *known)
{
    *known = true;
    // A missing argument reads as null, which then becomes 0 or empty text; no function checks how
    // many arguments it got.
    auto argument = [&](int i) { return i < a.size() ? a.at(i) : QVariant(); };
    // Both alternatives were evaluated before this call, so an unknown name in the unused one
    // still raises an error.
    if (name == QLatin1String("IIF") || name == QLatin1String("IF"))
        return ReportExpression::isTrue(argument(0)) ? argument(1) : argument(2);
    if (name == QLatin1String("FORMATFLOAT"))
        return formatNumber(numberOf(argument(1)), ReportExpression::toText(argument(0)));
    if (name == QLatin1String("FORMATDATETIME")) {
        const QString pattern = qtDatePattern(ReportExpression::toText(argument(0)));
        const QVariant value = argument(1);
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(pattern);
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().toString(pattern);
        return value.toDateTime().toString(pattern);
    }
    if (name == QLatin1String("STR") || name == QLatin1String("INTTOSTR")
        || name == QLatin1String("FLOATTOSTR"))
        return ReportExpression::toText(argument(0));
    if (name == QLatin1String("COPY")) {
        const QString text = ReportExpression::toText(argument(0));
        // Positions count from 1 as in Pascal: COPY('ABCDE', 2, 3) becomes mid(1, 3), which is
        // BCD. A start below 1 is taken as 1.
        return text.mid(qMax(0, int(numberOf(argument(1))) - 1), int(numberOf(argument(2))));
    }
    // Returned as double, the type number literals have as well.
    if (name == QLatin1String("LENGTH"))
        return double(ReportExpression::toText(argument(0)).size());
    if (name == QLatin1String("TRIM"))
        return ReportExpression::toText(argument(0)).trimmed();
    if (name == QLatin1String("UPPERCASE"))
        return ReportExpression::toText(argument(0)).toUpper();
    if (name == QLatin1String("LOWERCASE"))
        return ReportExpression::toText(argument(0)).toLower();
    if (name == QLatin1String("ROUND"))
        return roundTo(numberOf(argument(0)), int(numberOf(argument(1))));
    if (name == QLatin1String("ABS"))
        return std::abs(numberOf(argument(0)));
    if (name == QLatin1String("INT") || name == QLatin1String("TRUNC"))
        return std::trunc(numberOf(argument(0)));
    if (name == QLatin1String("FRAC")) {
        const double x = numberOf(argument(0));
        // The fraction keeps the sign: -2.75 gives -2.75 - (-2) = -0.75.
        return x - std::trunc(x);
    }
    if (name == QLatin1String("DATE"))
        return Platform::Clock::today();
    if (name == QLatin1String("TIME"))
        return Platform::Clock::timeNow();
    if (name == QLatin1String("NOW"))
        return Platform::Clock::now();
    *known = false;
    return {};
}

// Computes a node by first computing its operands, asking the context for what the tree cannot
// know. Exceptions pass straight through to the caller of evaluate.
QVariant evaluateNode(const ReportExpressionNode &node, ReportContext &context)
{
    using Kind = ReportExpressionNode::Kind;
    switch (node.kind) {
    case Kind::Literal:
        return node.value;
    case Kind::Name: {
        // A bare name is looked up as a value of the report first, so a field called Date hides
        // the built-in one. Then come the built-ins without arguments, and last the context's
        // functions, which get the name as written.
        if (auto value = context.value(node.parts))
            return *value;
        if (node.parts.size() == 1) {
            bool known = false;
            const QVariant result = builtin(node.parts.first().toUpper(), {}, &known);
            if (known)
                return result;
            if (auto value = context.call(node.parts.first(), {}))
                return *value;
        }
        throw ReportError(QString(QStringLiteral("unknown name ") + node.parts.join(QLatin1Char('.'))));
    }
    case Kind::Unary: {
        const QVariant value = evaluateNode(*node.arguments[0], context);
        if (node.op == QLatin1String("not"))
            return !ReportExpression::isTrue(value);
        if (node.op == QLatin1String("-"))
            return -numberOf(value);
        return numberOf(value);
    }
    case Kind::Binary: {
        const QString &op = node.op;
        const QVariant left = evaluateNode(*node.arguments[0], context);
        // "and" and "or" stop at a left side that settles the result, so the right side is neither
        // computed nor able to raise an error. "xor" needs both sides.
        if (op == QLatin1String("and") && !ReportExpression::isTrue(left))
            return false;
        if (op == QLatin1String("or") && ReportExpression::isTrue(left))
            return true;
        const QVariant right = evaluateNode(*node.arguments[1], context);
        if (op == QLatin1String("and") || op == QLatin1String("or"))
            return ReportExpression::isTrue(right);
        if (op == QLatin1String("xor"))
            return ReportExpression::isTrue(left) != ReportExpression::isTrue(right);
        if (op == QLatin1String("=")) return compareValues(left, right) == 0;
        if (op == QLatin1String("<>")) return compareValues(left, right) != 0;
        if (op == QLatin1String("<")) return compareValues(left, right) < 0;
        if (op == QLatin1String(">")) return compareValues(left, right) > 0;
        if (op == QLatin1String("<=")) return compareValues(left, right) <= 0;
        if (op == QLatin1String(">=")) return compareValues(left, right) >= 0;
        if (op == QLatin1String("+")) {
            double a = 0;
            double b = 0;
            const bool textual = left.typeId() == QMetaType::QString
                || right.typeId() == QMetaType::QString;
            // One text operand is enough to join: '1' + 2 gives "12", not 3. Null counts as 0
            // beside a number and as empty text beside a text. Values without a numeric reading,
            // such as dates, are joined as text too.
            if (textual || !asNumber(left, &a) || !asNumber(right, &b))
                return QString(ReportExpression::toText(left) + ReportExpression::toText(right));
            return a + b;
        }
        const double a = numberOf(left);
        const double b = numberOf(right);
        if (op == QLatin1String("-")) return a - b;
        if (op == QLatin1String("*")) return a * b;
        // Dividing by zero gives 0, so a zero or blank divisor prints a figure instead of
        // infinity. A text divisor that is not a number also counts as zero.
        if (op == QLatin1String("/")) return b == 0 ? 0.0 : a / b;
        if (op == QLatin1String("div"))
            return b == 0 ? 0.0 : std::trunc(a / b);
        if (op == QLatin1String("mod"))
            return b == 0 ? 0.0 : std::fmod(std::trunc(a), std::trunc(b));
        return {};
    }
    case Kind::Call: {
        QVariantList arguments;
        for (const auto &argument : node.arguments)
            arguments << evaluateNode(*argument, context);
        // The context is asked before the built-ins, so a report function can replace a built-in
        // of the same name. For bare names the order is the reverse.
        if (auto value = context.call(node.op, arguments))
            return *value;
        bool known = false;
        const QVariant result = builtin(node.op, arguments, &known);
        if (!known)
            throw ReportError(QString(QStringLiteral("unknown function ") + node.op));
        return result;
    }
    case Kind::Aggregate:
        return context.aggregate(*node.aggregate);
    }
    return {};
}

void executeStatement(const ReportStatement &statement, ReportContext &context)
{
    switch (statement.kind) {
    case ReportStatement::Kind::Assign:
        // The value is computed before the assignment, so a target may appear in its own
        // expression, as in Total := Total + 1.
        context.assign(statement.target, statement.expression->evaluate(context));
        break;
    case ReportStatement::Kind::If: {
        // A condition that is false without an "else" picks the empty elseBody, and nothing runs.
        const auto &branch = ReportExpression::isTrue(statement.expression->evaluate(context))
            ? statement.body
            : statement.elseBody;
        for (const auto &inner : branch)
            executeStatement(*inner, context);
        break;
    }
    case ReportStatement::Kind::Block:
        for (const auto &inner : statement.body)
            executeStatement(*inner, context);
        break;
    case ReportStatement::Kind::Call:
        // Procedures come from the context alone; the built-ins are not tried. The returned value
        // is dropped, but an empty result means the name is unknown, so a procedure must return
        // something.
        if (!context.call(statement.target.first(), {}))
            throw ReportError(QString(QStringLiteral("unknown procedure ")
                                      + statement.target.first()));
        break;
    }
}

} // namespace

// Defined here because destroying the tree needs the complete ReportExpressionNode type.
ReportExpression::~ReportExpression() = default;

std::shared_ptr<const ReportExpression> ReportExpression::parse(const QString &text)
{
    ReportExpressionParser parser(text, tokenize(text));
    return parser.wholeExpression();
}

QVariant ReportExpression::evaluate(ReportContext &context) const
{
    return evaluateNode(*m_root, context);
}

namespace {

// The inside of [ ]: an expression, or a field name with blanks ("[رقم الحساب]").
std::shared_ptr<const ReportExpression> parseBracket(const QString &inside)
{
    // An expression is tried first, so "a mod b" is always a calculation. Only text that fails is
    // tried as a name: "Cust.Account No" becomes "Cust"."Account No", each part quoted so that its
    // blanks survive the tokenizer.
    try {
        return ReportExpression::parse(inside);
    } catch (const ReportError &) {
        // The Unicode option lets \w match letters beyond ASCII, such as Arabic ones. Operators
        // and quotes do not match, so a faulty formula keeps its original error and the quoting
        // below cannot be broken by a quote in the name.
        static const QRegularExpression plainName(QStringLiteral("^[\\w\\s.]+$"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
        const QString trimmed = inside.trimmed();
        if (!plainName.match(trimmed).hasMatch())
            throw;
        QStringList parts = trimmed.split(QLatin1Char('.'));
        for (QString &part : parts)
            part = QLatin1Char('"') + part.trimmed() + QLatin1Char('"');
        return ReportExpression::parse(parts.join(QLatin1Char('.')));
    }
}

} // namespace

// Splits a text into literal segments and bracketed expressions, in order. Literal segments carry
// a null expression, which is how isConstant tells them apart. A "]" outside brackets is plain
// text.
std::shared_ptr<const ReportText> ReportText::parse(const QString &text)
{
    auto result = std::make_shared<ReportText>();
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // Finds the matching "]" by counting. In "[Sum([Price])]" the depth goes 1, 2, 1, 0, so
        // the whole call is taken. Brackets inside quotes are not counted, which keeps a string
        // such as ']' from ending the expression early.
        int depth = 0;
        int j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= n)
            throw ReportError(QString(QStringLiteral("unclosed '[' in: ") + text));
        // The literal before the bracket is stored first to keep the order; empty ones are left
        // out, so adjacent brackets give adjacent expressions.
        if (!literal.isEmpty()) {
            result->m_segments.push_back({literal, nullptr});
            literal.clear();
        }
        result->m_segments.push_back({QString(), parseBracket(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        result->m_segments.push_back({literal, nullptr});
    return result;
}

// True as well for an empty text, which has no segments.
bool ReportText::isConstant() const
{
    for (const Segment &segment : m_segments)
        if (segment.expression)
            return false;
    return true;
}

// Defined here because the statement tree can be destroyed only where ReportStatement is complete.
ReportScript::~ReportScript() = default;

std::shared_ptr<const ReportScript> ReportScript::parse(const QString &text)
{
    ReportExpressionParser parser(text, tokenize(text));
    return parser.wholeScript();
}

// Runs the statements in order. An error stops the script at that point, and assignments already
// made stay in the context.
void ReportScript::execute(ReportContext &context) const
{
    for (const auto &statement : m_statements)
        executeStatement(*statement, context);
}

} // namespace Platform
