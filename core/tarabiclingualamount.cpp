/*
 * Spells out a decimal number as Arabic words that agree with a currency and its parts in gender,
 * number and case. setNumber stores the digits, lowest first; computeWords passes them in groups
 * of three, highest group first, to appendGroup, which adds tokens, and the fraction follows as
 * group -1. Tokens stay abstract until wordOf picks their text, so computeWords can still change
 * the last counted word and choose the adjective. Changes of number, naming system or inflection
 * run computeWords again, which ends in rebuildWithPS; prefix and suffix need only that last step.
 */
#include "tarabiclingualamount.h"

#include "platform/errors.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Core::ArabNum::dualLetter;
using Core::ArabNum::feminineOf;
using Core::ArabNum::pluralLetter;

// The dual is not stored: wordOf builds it from the singular and the dual letter of the current
// context.
struct ScaleWord
{
    QString singular;
    QString plural;
};

// Scale words of groups 1 to 7 (thousands, millions, ...) by naming system.
const ScaleWord scaleWords[3][7] = {
    // American
    {{QStringLiteral("ألف"), QStringLiteral("آلاف")},
      {QStringLiteral("مليون"), QStringLiteral("ملايين")},
      {QStringLiteral("بليون"), QStringLiteral("بليونات")},
      {QStringLiteral("ترليون"), QStringLiteral("ترليونات")},
      {QStringLiteral("كَدْريليون"), QStringLiteral("كَدْريليونات")},
      {QStringLiteral("كِنتِليون"), QStringLiteral("كِنتِليونات")},
      {QStringLiteral("سَّكْسْتِلْيُوْن"), QStringLiteral("سَّكْسْتِلْيُوْنات")},
    },
    // AmericanWithMilliard
    {{QStringLiteral("ألف"), QStringLiteral("آلاف")},
      {QStringLiteral("مليون"), QStringLiteral("ملايين")},
      {QStringLiteral("مليار"), QStringLiteral("مليارات")},
      {QStringLiteral("ترليون"), QStringLiteral("ترليونات")},
      {QStringLiteral("كَدْريليون"), QStringLiteral("كَدْريليونات")},
      {QStringLiteral("كِنتِليون"), QStringLiteral("كِنتِليونات")},
      {QStringLiteral("سَّكْسْتِلْيُوْن"), QStringLiteral("سَّكْسْتِلْيُوْنات")},
    },
    // European
    {{QStringLiteral("ألف"), QStringLiteral("آلاف")},
      {QStringLiteral("مليون"), QStringLiteral("ملايين")},
      {QStringLiteral("مليار"), QStringLiteral("مليارات")},
      {QStringLiteral("بليون"), QStringLiteral("بليونات")},
      {QStringLiteral("بليار"), QStringLiteral("بليارات")},
      {QStringLiteral("ترليون"), QStringLiteral("ترليونات")},
      {QStringLiteral("ترليار"), QStringLiteral("ترليارات")},
    },
};

// Index = the hundreds digit, with the joining word in front. Entry 0 serves groups without
// hundreds; 100 and 200 are built in appendGroup, because the ending of 200 depends on the
// context.
const QString hundredsWords[10] = {
    QString(), QString(), QString(),
    QStringLiteral(" و ثلاثمئة"), QStringLiteral(" و أربعمئة"), QStringLiteral(" و خمسمئة"),
    QStringLiteral(" و ستمئة"), QStringLiteral(" و سبعمئة"), QStringLiteral(" و ثمانمئة"),
    QStringLiteral(" و تسعمئة")};

// Numerals 3 to 9 counting a masculine word and counting a feminine one.
const QString masculineUnits[10] = {
    QString(), QString(), QString(),
    QStringLiteral("ثلاثة"), QStringLiteral("أربعة"), QStringLiteral("خمسة"), QStringLiteral("ستة"),
    QStringLiteral("سبعة"), QStringLiteral("ثمانية"), QStringLiteral("تسعة")};
// Read only for units of 3 and more. appendGroup writes one and two itself, since alone they have
// no numeral and beside tens they take other forms.
const QString feminineUnits[10] = {
    QString(), QString(), QString(),
    QStringLiteral("ثلاث"), QStringLiteral("أربع"), QStringLiteral("خمس"), QStringLiteral("ست"),
    QStringLiteral("سبع"), QStringLiteral("ثماني"), QStringLiteral("تسع")};

// Stems of the tens 20 to 90 (index = tens digit).
const QString tensStems[10] = {
    QString(), QString(),
    QStringLiteral("عشر"), QStringLiteral("ثلاث"), QStringLiteral("أربع"), QStringLiteral("خمس"),
    QStringLiteral("ست"), QStringLiteral("سبع"), QStringLiteral("ثمان"), QStringLiteral("تسع")};

// Also the text computeWords searches for when it changes the spelling of hundred, so
// hundredsWords must contain exactly this spelling.
const QString hundred = QStringLiteral("مئة");

QString nonDigitsMessage()
{
    return QStringLiteral("الرقم المعطى لكائن التفقيط يحتوي رموزاً غير رقمية");
}

QString tooLargeMessage()
{
    return QStringLiteral("الرقم المدخل أكبر من أن يستطيع كائن التفقيط تفقيطه");
}

// True for an empty text too, so setNumber takes ".5", "5." and an empty string, which counts as
// zero. Only the digits 0 to 9 of ASCII pass; setNumber relies on that when it subtracts '0'.
bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// One piece of the words being built: plain text, the counted word of a group (a name or a
// scale word in one of its forms, with the case it stands in), or the adjective of origin. The
// words are assembled from these pieces rather than from text with markers, so names may hold
// any character.
struct TArabicLingualAmount::Token
{
    enum class Kind { Text, Word, Adjective };
    // ConstructDual is a dual without its final letter, as it stands before the noun it governs;
    // computeWords sets it on scale words alone. Feminine is used for adjectives.
    enum class Form { Singular, Dual, ConstructDual, Plural, Feminine };
    // Only adjectiveAfter reads the case; wordOf picks the text by the form. Context marks the
    // counted word that stands for a lone one.
    enum class Case { None, Accusative, Genitive, Context };

    Kind kind = Kind::Text;
    QString text;
    int group = 0;          // -1 the fraction, 0 the currency, 1 to 7 the scale words
    Form form = Form::Singular;
    Case grammaticalCase = Case::None;

    static Token plain(const QString &text)
    {
        return {Kind::Text, text, 0, Form::Singular, Case::None};
    }
    static Token word(int group, Form form, Case grammaticalCase)
    {
        return {Kind::Word, QString(), group, form, grammaticalCase};
    }
};

// The form of the adjective that follows a counted word: a plural takes the feminine
// singular (دنانير أردنية), a full dual the dual, every other form the masculine singular.
TArabicLingualAmount::Token TArabicLingualAmount::adjectiveAfter(const Token &last, int group)
{
    Token adjective;
    adjective.kind = Token::Kind::Adjective;
    adjective.group = group;
    adjective.form = Token::Form::Singular;
    if (last.kind != Token::Kind::Word)
        return adjective;
    switch (last.grammaticalCase) {
    // After one, and after 11 to 99, the counted word is singular and so is its adjective.
    case Token::Case::Accusative:
    case Token::Case::Context:
        break;
    // Genitive covers both the plural after 3 to 10 and the singular after a hundred or a scale
    // word. The form tells them apart: 3 gives Feminine, 100 keeps Singular.
    case Token::Case::Genitive:
        if (last.form != Token::Form::Singular)
            adjective.form = Token::Form::Feminine;
        break;
    case Token::Case::None:
        if (last.form == Token::Form::Dual || last.form == Token::Form::ConstructDual)
            adjective.form = Token::Form::Dual;
        else if (last.form == Token::Form::Plural)
            adjective.form = Token::Form::Feminine;
        break;
    }
    return adjective;
}

TArabicLingualAmount::TArabicLingualAmount(QObject *owner)
    : QObject(owner)
    , m_prefix(QStringLiteral("فقط "))
    , m_suffix(QStringLiteral(" لا غير"))
    , m_currency(std::make_unique<TCurrency>(*this))
{
    rebuildWithPS();
}

TArabicLingualAmount::~TArabicLingualAmount() = default;

// m_fraction holds a count of the currency's parts, lowest digit first, not the decimals typed.
// With 1000 parts, .5 is stored as 0, 0, 5 and gives 500.
int TArabicLingualAmount::fractionCount() const
{
    return m_fraction[0] + 10 * m_fraction[1] + 100 * m_fraction[2];
}

// Rebuilds the number from the stored digits, so it returns the rounded value and not the text
// passed in: with 100 parts, "007.126" comes back as "7.13".
QString TArabicLingualAmount::number() const
{
    QString whole;
    bool leading = true;
    for (int i = int(m_whole.size()) - 1; i >= 0; --i) {
        if (leading && m_whole[i] == 0)
            continue;
        leading = false;
        whole += QChar(u'0' + m_whole[i]);
    }
    if (whole.isEmpty())
        whole = QStringLiteral("0");

    const int parts = m_currency->fracsInUnit();
    // Without parts there is no fraction to write, and the remainder and division below need a
    // divisor above 0.
    if (parts <= 0)
        return whole;
    // The count is read from as many stored digits as the largest count (parts - 1) has.
    const int digits = int(QString::number(parts - 1).size());
    int count = 0;
    for (int i = digits - 1; i >= 0; --i)
        count = count * 10 + m_fraction[i];
    // Without this return a zero count would be stripped down to a bare point below.
    if (count % parts == 0)
        return whole;
    QString fraction = QString::number(double(count) / parts, 'f', 3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Only the text from the point on is used: 25 of 100 goes from "0.250" to "0.25" to ".25".
    return whole + fraction.mid(fraction.indexOf(QLatin1Char('.')));
}

// Characters are checked before any member changes, so a refused text leaves the old number in
// place. A number that is too large behaves differently: its low digits are stored and the words
// computed before the exception is thrown at the end. The fraction is counted in the parts the
// currency has at the time of the call.
void TArabicLingualAmount::setNumber(const QString &number)
{
    const QString text = number.trimmed();
    // Only the first point splits the text. A second one stays in fractionText and is refused as a
    // non-digit, as a sign is in wholeText.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString wholeText = point < 0 ? text : text.left(point);
    QString fractionText = point < 0 ? QString() : text.mid(point + 1);
    if (!allDigits(wholeText) || !allDigits(fractionText))
        throw Platform::RuleError(nonDigitsMessage());

    // Leading zeros go before the length test, so they cannot make a number too large. One digit
    // is kept when all are zeros.
    while (wholeText.size() > 1 && wholeText.startsWith(QLatin1Char('0')))
        wholeText.remove(0, 1);
    bool tooLarge = wholeText.size() > qsizetype(m_whole.size());

    // Clears the high places that a shorter number would otherwise leave over from the previous
    // one.
    m_whole.fill(0);
    for (int i = 0; i < int(m_whole.size()) && i < wholeText.size(); ++i)
        m_whole[i] = wholeText.at(wholeText.size() - 1 - i).unicode() - u'0';

    // Four fraction digits, as a count of the currency's parts rounded half to even.
    fractionText = fractionText.left(4).leftJustified(4, QLatin1Char('0'));
    const qint64 parts = m_currency->fracsInUnit();
    // With 100 parts, .125 gives 1250 * 100 = 125000: count 12, remainder 5000, a tie that stays
    // at the even 12. .135 gives 13 with the same remainder and goes up to 14. Digits after the
    // fourth were cut off, not rounded.
    const qint64 scaled = fractionText.toLongLong() * parts;
    qint64 count = scaled / 10000;
    const qint64 remainder = scaled % 10000;
    if (remainder > 5000 || (remainder == 5000 && count % 2 == 1))
        ++count;
    if (parts > 0 && count >= parts) {
        // A fraction that rounds up to a whole unit counts one more unit.
        count = 0;
        // Carries one unit through the trailing nines: with 100 parts, 199.9999 becomes 200. When
        // all places hold 9 the carry has nowhere to go, and the number is too large.
        int i = 0;
        for (; i < int(m_whole.size()) && m_whole[i] == 9; ++i)
            m_whole[i] = 0;
        if (i < int(m_whole.size()))
            ++m_whole[i];
        else
            tooLarge = true;
    }
    m_fraction = {int(count % 10), int(count / 10 % 10), int(count / 100 % 10)};

    computeWords();
    if (tooLarge)
        throw Platform::RuleError(tooLargeMessage());
}

void TArabicLingualAmount::setPrefix(const QString &prefix)
{
    m_prefix = prefix;
    rebuildWithPS();
}

void TArabicLingualAmount::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    rebuildWithPS();
}

void TArabicLingualAmount::setNumberNamingSystem(TNumberNamingSystem system)
{
    m_namingSystem = system;
    computeWords();
}

void TArabicLingualAmount::setInflectionalContext(TArabicInflection context)
{
    // Jazm is a mood of verbs and gives nouns and numerals no ending, so the request is ignored
    // and the old context stays.
    if (context == TArabicInflection::ArbInf_Jazm)
        return;
    m_context = context;
    computeWords();
}

void TArabicLingualAmount::setTashkeel(TTashkeelType tashkeel)
{
    m_tashkeel = tashkeel;
    computeWords();
    if (tashkeel == TTashkeelType::ttFull)
        throw Platform::RuleError(QStringLiteral("التشكيل الكامل غير مدعوم في الإصدار الحالي"));
}

// The framed text is a stored copy, so this must run after each change of the words, the prefix or
// the suffix.
void TArabicLingualAmount::rebuildWithPS()
{
    m_lingualNumberWithPS = m_prefix + m_lingualNumber + m_suffix;
}

// Adds the tokens of one group of three digits and the word it counts. The pieces start with their
// own joining word, so groups can simply follow one another; computeWords removes the first one. A
// group that is not zero yields at least one Word token, which lastWord in computeWords depends
// on.
void TArabicLingualAmount::appendGroup(std::vector<Token> &tokens, int group, int hundreds,
                                       int tens, int units) const
{
    if (hundreds == 0 && tens == 0 && units == 0)
        return;
    // Scale words (groups 1 to 7) count as masculine; only the currency and its parts bring a
    // gender of their own.
    const TGender gender = group == 0 ? m_currency->gender()
        : group == -1 ? m_currency->fracGender() : TGender::Masculine;
    const bool feminine = gender == TGender::Feminine;
    const QString a = dualLetter(m_context);

    QString h;
    if (hundreds == 1)
        h = QStringLiteral(" و ") + hundred;
    else if (hundreds == 2)
        h = QStringLiteral(" و مئت") + a + QStringLiteral("ن");
    else
        h = hundredsWords[hundreds];

    // The units, with their own counted word when they stand alone (one, two).
    std::vector<Token> u;
    // The tens text below starts with a blank, so this joining word needs none after it.
    if (units == 0) {
        if (tens >= 1)
            u.push_back(Token::plain(QStringLiteral(" و")));
    } else if (units == 1) {
        // Units stand before tens with a second joining word: 21 is "one and twenty". 11 gets
        // none, because its two halves form one numeral.
        if (tens >= 2)
            u.push_back(Token::plain(feminine ? QStringLiteral(" و إحدى و")
                                              : QStringLiteral(" و واحد و")));
        else if (tens == 1)
            u.push_back(Token::plain(feminine ? QStringLiteral(" و إحدى")
                                              : QStringLiteral(" و أحد")));
        else {
            // A lone one has no numeral: the counted word in the singular says it.
            u.push_back(Token::plain(QStringLiteral(" و ")));
            u.push_back(Token::word(group, Token::Form::Singular, Token::Case::Context));
        }
    } else if (units == 2) {
        const QString two = feminine ? QString(QStringLiteral(" و اثنت") + a)
                                     : QString(QStringLiteral(" و اثن") + a);
        // The dual keeps its final letter before a joining word, as in 22, and loses it in 12,
        // where the ten follows directly.
        if (tens >= 2)
            u.push_back(Token::plain(two + QStringLiteral("ن و")));
        else if (tens == 1)
            u.push_back(Token::plain(two));
        else {
            // A lone two is said by the dual of the counted word.
            u.push_back(Token::plain(QStringLiteral(" و ")));
            u.push_back(Token::word(group, Token::Form::Dual, Token::Case::None));
        }
    } else {
        QString numeral = feminine ? feminineUnits[units] : masculineUnits[units];
        if (tens >= 2) {
            // The feminine eight drops its last letter in 28, 38 and so on, except in the
            // accusative context.
            if (feminine && units == 8 && m_context != TArabicInflection::ArbInf_Nasb)
                numeral = QStringLiteral("ثمان");
            u.push_back(Token::plain(QStringLiteral(" و ") + numeral + QStringLiteral(" و")));
        } else {
            u.push_back(Token::plain(QStringLiteral(" و ") + numeral));
        }
    }

    QString t;
    if (tens == 1) {
        // Ten by itself takes the gender opposite to the counted word, but agrees with it in 11 to
        // 19. For a masculine word, 10 is therefore the long form and 15 the short one; for a
        // feminine word it is the reverse.
        const bool longForm = feminine ? units != 0 : units == 0;
        t = longForm ? QStringLiteral(" عشرة") : QStringLiteral(" عشر");
    } else if (tens >= 2) {
        t = QStringLiteral(" ") + tensStems[tens] + pluralLetter(m_context) + QStringLiteral("ن");
    }

    if (!t.isEmpty()) {
        // Tens: exactly ten counts a genitive plural, 11 to 99 an accusative singular.
        tokens.push_back(Token::plain(h));
        tokens.insert(tokens.end(), u.begin(), u.end());
        tokens.push_back(Token::plain(t));
        tokens.push_back(tens == 1 && units == 0
                             ? Token::word(group, Token::Form::Plural, Token::Case::Genitive)
                             : Token::word(group, Token::Form::Singular, Token::Case::Accusative));
    } else if (units >= 3) {
        // 3 to 9, with or without hundreds: the units decide the form of the counted word, so 105
        // takes a genitive plural just as 5 does.
        tokens.push_back(Token::plain(h));
        tokens.insert(tokens.end(), u.begin(), u.end());
        tokens.push_back(Token::word(group, Token::Form::Plural, Token::Case::Genitive));
    } else if (!h.isEmpty()) {
        // A hundred and the word it counts in construct: مئة ألف, مئتا ألف.
        if (hundreds == 2)
            h.chop(1);
        tokens.push_back(Token::plain(h));
        tokens.push_back(Token::word(group, Token::Form::Singular, Token::Case::Genitive));
        // Units of 1 or 2 come after the hundred's own counted word because they carry another:
        // 102 dinars reads "a hundred dinar and two dinars", the last as a dual.
        tokens.insert(tokens.end(), u.begin(), u.end());
    } else {
        tokens.insert(tokens.end(), u.begin(), u.end());
    }
}

QString TArabicLingualAmount::wordOf(const Token &token) const
{
    const TCurrency &currency = *m_currency;
    if (token.kind == Token::Kind::Adjective) {
        const bool fraction = token.group == -1;
        const QString adjective = fraction ? currency.fractionAdjective()
                                           : currency.toOriginCountry();
        // computeWords leaves out an empty adjective together with its blank.
        if (adjective.isEmpty())
            return {};
        switch (token.form) {
        case Token::Form::Feminine:
            return feminineOf(adjective);
        case Token::Form::Dual:
            return fraction ? currency.dualFractionAdjective() : currency.dualAdjective();
        default:
            return adjective;
        }
    }

    if (token.group == 0 || token.group == -1) {
        const bool fraction = token.group == -1;
        switch (token.form) {
        case Token::Form::Dual:
        case Token::Form::ConstructDual:
            return fraction ? currency.dualFractionName() : currency.dualName();
        case Token::Form::Plural:
            return fraction ? currency.fracInPlural() : currency.inPlural();
        default:
            return fraction ? currency.fracInSingle() : currency.inSingle();
        }
    }

    // The rows must follow the order of the naming system's values. Groups 1 to 7 map to columns 0
    // to 6; groups 0 and -1 have returned above and would fall outside the row.
    const ScaleWord &scale = scaleWords[int(m_namingSystem)][token.group - 1];
    switch (token.form) {
    case Token::Form::Dual:
        return scale.singular + dualLetter(m_context) + QStringLiteral("ن");
    case Token::Form::ConstructDual:
        return scale.singular + dualLetter(m_context);
    case Token::Form::Plural:
        return scale.plural;
    default:
        return scale.singular;
    }
}

void TArabicLingualAmount::computeWords()
{
    // Zero is written as a single word without a currency name. Without this test no group would
    // add a token and the text would be empty.
    const bool zero = std::all_of(m_whole.begin(), m_whole.end(), [](int d) { return d == 0; })
        && fractionCount() == 0;
    if (zero) {
        m_lingualNumber = QStringLiteral("صفر");
        rebuildWithPS();
        return;
    }

    std::vector<Token> tokens;
    // Group n takes digits 3n to 3n + 2, so group 7 reads up to index 23. For 12,003, group 1 adds
    // twelve with a singular thousand, and group 0 adds three with a plural currency name.
    for (int group = 7; group >= 0; --group)
        appendGroup(tokens, group, m_whole[3 * group + 2], m_whole[3 * group + 1],
                    m_whole[3 * group]);
    // Dereferences without a test, so it may be called only when at least one group has added
    // tokens.
    auto lastWord = [&tokens]() -> Token & {
        auto it = std::find_if(tokens.rbegin(), tokens.rend(),
                               [](const Token &t) { return t.kind == Token::Kind::Word; });
        return *it;
    };
    if (!tokens.empty()) {
        // False when the last three whole digits are all zero, as in 12,000: then no group has
        // named the currency yet.
        const bool countsCurrency = std::any_of(tokens.begin(), tokens.end(), [](const Token &t) {
            return t.kind == Token::Kind::Word && t.group == 0;
        });
        if (!countsCurrency) {
            // Only scale words: the last one stands in construct before the currency's name
            // (ألفا دينار, مئة ألف دينار).
            Token &last = lastWord();
            last.grammaticalCase = Token::Case::None;
            if (last.form == Token::Form::Dual)
                last.form = Token::Form::ConstructDual;
            // The push can move the tokens in memory, so last must be changed before it and not
            // used after it.
            tokens.push_back(Token::word(0, Token::Form::Singular, Token::Case::Genitive));
        }
        tokens.push_back(adjectiveAfter(lastWord(), 0));
    }

    // Taken before the fraction is added. The parts get their adjective only when there are no
    // whole units, since otherwise the currency's adjective has already been written.
    const bool wholeEmpty = tokens.empty();
    const int count = fractionCount();
    appendGroup(tokens, -1, count / 100 % 10, count / 10 % 10, count % 10);
    if (wholeEmpty && !tokens.empty())
        tokens.push_back(adjectiveAfter(lastWord(), -1));

    QString text;
    for (const Token &token : tokens) {
        if (token.kind == Token::Kind::Text) {
            text += token.text;
        } else {
            const QString word = wordOf(token);
            if (!word.isEmpty() || token.kind == Token::Kind::Word)
                text += QLatin1Char(' ') + word;
        }
    }
    // The words start with a joining " و " that nothing precedes.
    text.remove(0, text.startsWith(QStringLiteral(" و")) ? 3 : 1);
    // When the first piece is a counted word, as for 1, its own blank follows the joining word and
    // is still there after the three characters are removed.
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    // Double blanks arise where a piece ending in a blank meets a word that brings its own. The
    // replacement covers the whole text, names included.
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    text.replace(blanks, QStringLiteral(" "));
    if (m_nakhlastyle) {
        // Changes the finished text, so 300 to 900 are covered too, as they contain the same word.
        // 200 needs the second replacement because its stem ends in a different letter.
        text.replace(hundred, QStringLiteral("مائة"));
        text.replace(QStringLiteral("مئت"), QStringLiteral("مائت"));
    }
    m_lingualNumber = text;
    rebuildWithPS();
}
