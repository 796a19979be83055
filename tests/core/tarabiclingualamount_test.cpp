/*
 * Pins the Arabic wording of TArabicLingualAmount and the way its state reacts to its setters. The
 * object holds a currency, the grammar settings, a number and the words last computed from them.
 * Some setters compute the words again and others only store their value, so the tests describe
 * the currency first and give the number last. Refused input raises Platform::RuleError, and the
 * tests then read the object back, because what a refusal leaves behind differs from setter to
 * setter.
 */
#include "core/tarabiclingualamount.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Jordanian dinars: both names masculine, 1000 fils to the dinar.
void describeDinar(TArabicLingualAmount &amount)
{
    // This is a reference into the amount, so the setters below change the amount's own currency.
    TCurrency &currency = amount.currency();
    currency.setInSingle(s("دينار"));
    currency.setInPlural(s("دنانير"));
    currency.setFracInSingle(s("فلس"));
    currency.setFracInPlural(s("فلوس"));
    // The genders come after the names, since setting a singular name makes its gender feminine
    // again.
    currency.setGender(TGender::Masculine);
    currency.setFracGender(TGender::Masculine);
    // The adjective follows the genders, because the form used for the fraction is fixed when it
    // is assigned.
    currency.setToOriginCountry(s("أردني"));
    currency.setFracsInUnit(1000);
}

// A feminine currency without adjective, 100 masculine parts.
void describeLira(TArabicLingualAmount &amount)
{
    TCurrency &currency = amount.currency();
    // No setGender call is needed: naming the unit already makes it feminine, hence "ثلاث ليرات"
    // rather than "ثلاثة".
    currency.setInSingle(s("ليرة"));
    currency.setInPlural(s("ليرات"));
    currency.setFracInSingle(s("قرش"));
    currency.setFracInPlural(s("قروش"));
    // Naming the part made it feminine too, so masculine has to be set after the name.
    currency.setFracGender(TGender::Masculine);
    currency.setFracsInUnit(100);
}

// LiraWithoutParts is the lira with its parts per unit set to 0 afterwards.
enum class Money { Dinar, Lira, LiraWithoutParts };

struct LingualCase
{
    Money money;
    TArabicInflection context;
    TNumberNamingSystem system;
    // Chooses the spelling of hundred: "مائة" when true, "مئة" when false.
    bool nakhla;
    const char *number;
    const char *words;
    // What number() returns afterwards: trimmed, without leading zeros and rounded to the
    // currency's parts, so "  007  " reads back as "7".
    const char *readBack;
};

// The context shows in the endings: two dinars are "ديناران" in Raf3 and "دينارين" in Nasb.
constexpr auto Raf3 = TArabicInflection::ArbInf_Raf3;
constexpr auto Nasb = TArabicInflection::ArbInf_Nasb;
constexpr auto Jar = TArabicInflection::ArbInf_Jar;
// The systems differ in the large groups: 1000000000 is "بليون" in American and "مليار" in
// Milliard, while European keeps "بليون" for 1000000000000.
constexpr auto American = TNumberNamingSystem::AmericanSystem;
constexpr auto Milliard = TNumberNamingSystem::AmericanSystemWithMilliard;
constexpr auto European = TNumberNamingSystem::EuropeanSystem;

} // namespace

// The end of the number decides the form of the noun: 3 and 105 take the plural, 11000 and 21 the
// singular, 2 the dual. The dual noun itself stands for the two, so 102 names the dinar twice,
// once after the hundred and once as the dual. In 2000 the dual thousand loses its last letter
// before the noun.
TEST(ArabicLingualAmountTest, Words)
{
    // Fractions are counted in parts of the unit. 1.5 dinars has 500 of 1000 fils; 12.34567 lira
    // has 34.567 of 100 parts, rounded to 35 and read back as 12.35. 1.9996 gives 999.6 fils,
    // rounded to 1000, which carries into a second dinar. With no parts the fraction is cut, not
    // rounded: 12.75 stays 12. When there is no whole unit the adjective moves to the part, as in
    // 0.5.
    const LingualCase cases[] = {
        {Money::Dinar, Raf3, American, false, "3", "ثلاثة دنانير أردنية", "3"},
        {Money::Dinar, Raf3, American, false, "11000", "أحد عشر ألف دينار أردني", "11000"},
        {Money::Dinar, Raf3, American, false, "2000", "ألفا دينار أردني", "2000"},
        {Money::Dinar, Raf3, American, false, "105", "مئة و خمسة دنانير أردنية", "105"},
        {Money::Dinar, Raf3, American, false, "1.5", "دينار أردني و خمسمئة فلس", "1.5"},
        {Money::Dinar, Raf3, American, false, "1000", "ألف دينار أردني", "1000"},
        {Money::Dinar, Raf3, American, false, "10000", "عشرة آلاف دينار أردني", "10000"},
        {Money::Dinar, Raf3, American, false, "200000", "مئتا ألف دينار أردني", "200000"},
        {Money::Dinar, Raf3, American, false, "101000", "مئة ألف و ألف دينار أردني", "101000"},
        {Money::Dinar, Raf3, American, false, "2", "ديناران أردنيان", "2"},
        {Money::Dinar, Raf3, American, false, "102", "مئة دينار و ديناران أردنيان", "102"},
        {Money::Dinar, Raf3, American, false, "21", "واحد و عشرون دينار أردني", "21"},
        {Money::Dinar, Raf3, American, false, "  007  ", "سبعة دنانير أردنية", "7"},
        {Money::Dinar, Raf3, American, false, "0.5", "خمسمئة فلس أردني", "0.5"},
        {Money::Dinar, Raf3, American, false, "0.999", "تسعمئة و تسعة و تسعون فلس أردني",
         "0.999"},
        // a fraction that rounds to a whole unit counts one more dinar
        {Money::Dinar, Raf3, American, false, "1.9996", "ديناران أردنيان", "2"},
        {Money::Dinar, Raf3, American, false, "2000000", "مليونا دينار أردني", "2000000"},
        {Money::Dinar, Raf3, American, false, "1000000000", "بليون دينار أردني", "1000000000"},
        {Money::Dinar, Raf3, Milliard, false, "1000000000", "مليار دينار أردني", "1000000000"},
        {Money::Dinar, Raf3, European, false, "1000000000000", "بليون دينار أردني",
         "1000000000000"},
        {Money::Dinar, Raf3, American, false, "", "صفر", "0"},
        {Money::Dinar, Raf3, American, false, "0", "صفر", "0"},
        {Money::Dinar, Raf3, American, false, "0.0", "صفر", "0"},
        {Money::Dinar, Raf3, American, true, "105", "مائة و خمسة دنانير أردنية", "105"},
        {Money::Dinar, Raf3, American, true, "200", "مائتا دينار أردني", "200"},
        {Money::Dinar, Nasb, American, false, "2", "دينارين أردنيين", "2"},
        {Money::Dinar, Nasb, American, false, "20", "عشرين دينار أردني", "20"},
        {Money::Dinar, Nasb, American, false, "2000", "ألفي دينار أردني", "2000"},
        {Money::Dinar, Jar, American, false, "12", "اثني عشر دينار أردني", "12"},
        {Money::Lira, Raf3, American, false, "3", "ثلاث ليرات", "3"},
        {Money::Lira, Raf3, American, false, "10", "عشر ليرات", "10"},
        {Money::Lira, Raf3, American, false, "11", "إحدى عشرة ليرة", "11"},
        {Money::Lira, Raf3, American, false, "2", "ليرتان", "2"},
        {Money::Lira, Raf3, American, false, "28", "ثمان و عشرون ليرة", "28"},
        {Money::Lira, Nasb, American, false, "28", "ثماني و عشرين ليرة", "28"},
        {Money::Lira, Nasb, American, false, "2", "ليرتين", "2"},
        {Money::Lira, Raf3, American, false, "12.5", "اثنتا عشرة ليرة و خمسون قرش", "12.5"},
        {Money::Lira, Raf3, American, false, "12.34567",
         "اثنتا عشرة ليرة و خمسة و ثلاثون قرش", "12.35"},
        {Money::Lira, Raf3, American, false, "12.9999", "ثلاث عشرة ليرة", "13"},
        {Money::LiraWithoutParts, Raf3, American, false, "12.75", "اثنتا عشرة ليرة", "12"},
    };
    for (const LingualCase &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " context " + std::to_string(int(c.context))
                     + " system " + std::to_string(int(c.system)));
        // A new object for each row, so that no setting is carried over from the row before.
        TArabicLingualAmount amount;
        if (c.money == Money::Dinar)
            describeDinar(amount);
        else
            describeLira(amount);
        // Has to follow describeLira, which sets 100 parts.
        if (c.money == Money::LiraWithoutParts)
            amount.currency().setFracsInUnit(0);
        amount.setInflectionalContext(c.context);
        amount.setNumberNamingSystem(c.system);
        amount.setNakhlastyle(c.nakhla);
        // Given last, because this call computes the words from all that was set above;
        // nakhlastyle in particular does not compute them again by itself.
        amount.setNumber(s(c.number));
        EXPECT_EQ(amount.lingualNumber(), s(c.words));
        EXPECT_EQ(amount.number(), s(c.readBack));
        EXPECT_EQ(amount.lingualNumberWithPS(),
                  QString(s("فقط ") + s(c.words) + s(" لا غير")));
    }
}

TEST(ArabicLingualAmountTest, StartsWithItsDefaults)
{
    TArabicLingualAmount amount;
    // The number reads as 0 but no words exist yet; the word for zero appears once setNumber has
    // run, as the "0" row of the table shows.
    EXPECT_EQ(amount.number(), s("0"));
    EXPECT_TRUE(amount.lingualNumber().isEmpty());
    // The two spaces are those of the default prefix and suffix, with nothing between them.
    EXPECT_EQ(amount.lingualNumberWithPS(), s("فقط  لا غير"));
    EXPECT_EQ(amount.tashkeel(), TTashkeelType::ttTanweenNasbOnAlef);
    EXPECT_EQ(amount.numberNamingSystem(), TNumberNamingSystem::AmericanSystem);
    EXPECT_EQ(amount.inflectionalContext(), TArabicInflection::ArbInf_Raf3);
    EXPECT_FALSE(amount.nakhlastyle());
    EXPECT_EQ(amount.currency().gender(), TGender::Masculine);
    EXPECT_EQ(amount.currency().fracsInUnit(), 0);
    // Choosing a country is not kept: the currency still reports Custom.
    amount.currency().setCountry(TCountry::Jordan);
    EXPECT_EQ(amount.currency().country(), TCountry::Custom);
}

TEST(ArabicLingualAmountTest, RefusesNumbersWithOtherCharacters)
{
    TArabicLingualAmount amount;
    describeDinar(amount);
    // A valid number first, so that the checks after each refusal can tell a kept value from a
    // reset one.
    amount.setNumber(s("3"));
    // A thousands separator, a sign, a second point, a letter, and digits that are not ASCII.
    for (const char *number : {"1,000", "-5", "1.2.3", "12a", "١٢"}) {
        SCOPED_TRACE(number);
        // Caught by hand rather than with EXPECT_THROW, because the text of the message is checked
        // as well.
        try {
            amount.setNumber(s(number));
            ADD_FAILURE() << "accepted";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s("الرقم المعطى لكائن التفقيط يحتوي رموزاً غير رقمية"));
        }
        // The input is refused before anything is stored: number and words are still those of 3.
        EXPECT_EQ(amount.number(), s("3"));
        EXPECT_EQ(amount.lingualNumber(), s("ثلاثة دنانير أردنية"));
    }
}

TEST(ArabicLingualAmountTest, NamesTheLowest24DigitsOfALargerNumber)
{
    TArabicLingualAmount amount;
    describeDinar(amount);
    try {
        // Unlike a wrong character, too many digits raise the error and still change the object.
        // The leading 2 is the 25th digit from the right and is dropped, leaving 3. The object was
        // at 0 before, so the 3 below can only come from this call.
        amount.setNumber(s("2000000000000000000000003"));   // 25 digits
        ADD_FAILURE() << "accepted";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("الرقم المدخل أكبر من أن يستطيع كائن التفقيط تفقيطه"));
    }
    EXPECT_EQ(amount.number(), s("3"));
    EXPECT_EQ(amount.lingualNumber(), s("ثلاثة دنانير أردنية"));
}

TEST(ArabicLingualAmountTest, RefusesFullTashkeelAfterComputing)
{
    TArabicLingualAmount amount;
    describeDinar(amount);
    amount.setNumber(s("3"));
    // The changed plural serves as a marker: it shows up in the words only if they are computed
    // again.
    amount.currency().setInPlural(s("دنانيرُ"));
    // The error comes although the setting is stored and the words are computed anew, so a caller
    // that catches it finds both changed.
    EXPECT_THROW(amount.setTashkeel(TTashkeelType::ttFull), Platform::RuleError);
    EXPECT_EQ(amount.tashkeel(), TTashkeelType::ttFull);
    EXPECT_EQ(amount.lingualNumber(), s("ثلاثة دنانيرُ أردنية"));
}

TEST(ArabicLingualAmountTest, RefusesEmptyNamesAndTooManyParts)
{
    TArabicLingualAmount amount;
    describeDinar(amount);
    TCurrency &currency = amount.currency();
    // An empty name is refused and the earlier one stays.
    EXPECT_THROW(currency.setInSingle(QString()), Platform::RuleError);
    EXPECT_THROW(currency.setInPlural(QString()), Platform::RuleError);
    EXPECT_EQ(currency.inSingle(), s("دينار"));
    EXPECT_EQ(currency.inPlural(), s("دنانير"));
    try {
        // The accepted range is 0 to 1000, with 0 meaning no parts; 1001 and -1 lie just outside
        // it, and both leave the earlier 1000 in place.
        currency.setFracsInUnit(1001);
        ADD_FAILURE() << "accepted";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("أقصى حد مسموح به هو 1000 جزء"));
    }
    EXPECT_THROW(currency.setFracsInUnit(-1), Platform::RuleError);
    EXPECT_EQ(currency.fracsInUnit(), 1000);
}

TEST(ArabicLingualAmountTest, NamingTheCurrencyMakesItFeminineUntilAGenderIsSet)
{
    TArabicLingualAmount amount;
    TCurrency &currency = amount.currency();
    // Set before the name on purpose, to show that the name overrides it. A caller must therefore
    // set the gender after the singular name, as the last lines do.
    currency.setGender(TGender::Masculine);
    currency.setInSingle(s("ليرة"));
    EXPECT_EQ(currency.gender(), TGender::Feminine);
    currency.setFracInSingle(s("قرش"));
    EXPECT_EQ(currency.fracGender(), TGender::Feminine);
    currency.setGender(TGender::Masculine);
    EXPECT_EQ(currency.gender(), TGender::Masculine);
}

TEST(ArabicLingualAmountTest, FractionAdjectiveKeepsTheGendersOfItsAssignment)
{
    TArabicLingualAmount amount;
    TCurrency &currency = amount.currency();
    currency.setGender(TGender::Masculine);
    currency.setFracGender(TGender::Feminine);
    currency.setToOriginCountry(s("أردني"));
    EXPECT_EQ(currency.fractionAdjective(), s("أردنية"));
    // Changing the gender later does not form the adjective again; it keeps the feminine form
    // until setToOriginCountry is called once more.
    currency.setFracGender(TGender::Masculine);
    EXPECT_EQ(currency.fractionAdjective(), s("أردنية"));

    currency.setGender(TGender::Feminine);
    currency.setToOriginCountry(s("سوري"));
    EXPECT_EQ(currency.fractionAdjective(), s("سور"));
}

TEST(ArabicLingualAmountTest, WordsChangeOnlyWhenComputedAgain)
{
    TArabicLingualAmount amount;
    describeDinar(amount);
    amount.setNumber(s("3"));
    // None of these four setters computes the words again, so the old plural remains. Prefix and
    // suffix are joined on when the full text is read, and so take effect at once; a null suffix
    // adds nothing.
    amount.currency().setInPlural(s("دراهم"));
    amount.setNakhlastyle(true);
    amount.setPrefix(s("المبلغ: "));
    amount.setSuffix(QString());
    EXPECT_EQ(amount.lingualNumber(), s("ثلاثة دنانير أردنية"));
    EXPECT_EQ(amount.lingualNumberWithPS(), s("المبلغ: ثلاثة دنانير أردنية"));

    // This setter does compute again, and so brings in the plural stored earlier. The word for
    // three is the same in both contexts, which leaves the noun as the only visible change.
    amount.setInflectionalContext(TArabicInflection::ArbInf_Jar);
    EXPECT_EQ(amount.lingualNumber(), s("ثلاثة دراهم أردنية"));
    EXPECT_EQ(amount.lingualNumberWithPS(), s("المبلغ: ثلاثة دراهم أردنية"));
}
