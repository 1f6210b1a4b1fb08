// A job's options read as CUPS's own library reads them: the filter does it
// without that library, so every answer is compared with the library's.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <strings.h>

#include <random>
#include <string>
#include <vector>

#include "platform/spool/CupsOptions.h"

namespace {

// What CUPS's library makes of an argument, name by name.
std::vector<std::pair<std::string, std::string>> CupsReading(const std::string& arg)
{
    cups_option_t* pOptions = nullptr;
    const int n = cupsParseOptions(arg.c_str(), 0, &pOptions);
    std::vector<std::pair<std::string, std::string>> options;
    for (int i = 0; i < n; ++i)
        options.emplace_back(pOptions[i].name, pOptions[i].value);
    cupsFreeOptions(n, pOptions);
    return options;
}

// Every name CUPS found has its value, and no word of the argument is a name
// that CUPS did not find.
void ExpectSameReading(const std::string& arg)
{
    const CCupsOptions options(arg.c_str());
    const auto cups = CupsReading(arg);
    for (const auto& [name, value] : cups) {
        const char* pszValue = options.Get(name.c_str());
        ASSERT_NE(pszValue, nullptr) << "[" << arg << "] " << name;
        EXPECT_EQ(pszValue, value) << "[" << arg << "] " << name;
    }
    std::string word;
    for (size_t i = 0; i <= arg.size(); ++i) {
        const char ch = i < arg.size() ? arg[i] : ' ';
        if (ch != ' ' && ch != '=' && ch != '\t' && ch != '\n') {
            word += ch;
            continue;
        }
        for (const std::string& name : {word, word.size() > 2 ? word.substr(2) : std::string()}) {
            bool bCups = false;
            for (const auto& option : cups)
                bCups = bCups || strcasecmp(option.first.c_str(), name.c_str()) == 0;
            if (!name.empty() && !bCups) {
                EXPECT_EQ(options.Get(name.c_str()), nullptr) << "[" << arg << "] " << name;
            }
        }
        word.clear();
    }
}

TEST(CupsOptionsTest, ReadAsCupsReadsThem)
{
    const char* const cases[] = {
        "",
        "copies=2 media=A4 lumo-options='1 L couriernew b n 10 bolla.bmp'",
        "lumo-options=\"2 P\" job-uuid=urn:uuid:1 finishings=3 number-up=1",
        "nocollate landscape noLANDSCAPE no",
        "media = Letter  sides=two-sided-long-edge\tfit-to-page",
        "{copies=3 media=A4}",
        "{copies=3",
        "a=b,c,'d e',\"f\\\" g\" h=\\'x\\' i=x'y z'",
        "coll={a=1 b={c=2 d=\\}} e=3} after=1",
        "unclosed='abc def",
        "trailing=back\\",
        "A=1 a=2 print-quality=5 cupsPrintQuality=High",
        "cupsPrintQuality=Draft print-quality=3",
        "=x y= z",
    };
    for (const char* pszArg : cases)
        ExpectSameReading(pszArg);
}

// An argument of a hundred thousand names reads as a short one does: each
// name has its last value, found case aside, and of the two names of print
// quality only the last given is kept.
TEST(CupsOptionsTest, HundredThousandNamesKeepTheirLastValues)
{
    constexpr int kNames = 100000;
    std::string arg;
    for (int n = 0; n < kNames; ++n)
        arg += "opzione-" + std::to_string(n) + "=" + std::to_string(n) + " ";
    for (int n = 0; n < kNames; n += 1000)
        arg += "OPZIONE-" + std::to_string(n) + "=ultimo ";
    arg += "print-quality=3 cupsPrintQuality=High noLandscape lumo-options='1 L'";
    const CCupsOptions options(arg.c_str());
    for (int n = 0; n < kNames; n += 997) {
        const char* pszValue = options.Get(("Opzione-" + std::to_string(n)).c_str());
        ASSERT_NE(pszValue, nullptr) << n;
        EXPECT_EQ(pszValue, n % 1000 == 0 ? std::string("ultimo") : std::to_string(n)) << n;
    }
    EXPECT_EQ(options.Get("opzione-100000"), nullptr);
    EXPECT_EQ(options.Get("print-quality"), nullptr);
    EXPECT_STREQ(options.Get("cupsprintquality"), "High");
    EXPECT_STREQ(options.Get("landscape"), "false");
    EXPECT_STREQ(options.Get("lumo-options"), "1 L");
}

// Arguments made of the characters that matter to the rules, at random.
TEST(CupsOptionsTest, RandomArgumentsReadAsCupsReadsThem)
{
    static const char kAlphabet[] = "abnoNO=='\"{}\\,  \t\n-1";
    std::mt19937 random(20261218);
    for (int n = 0; n < 20000; ++n) {
        std::string arg(random() % 24, ' ');
        for (char& ch : arg)
            ch = kAlphabet[random() % (sizeof kAlphabet - 1)];
        ExpectSameReading(arg);
        if (HasFailure())
            return;
    }
}

} // namespace
