/*
 * Tests the number-format helpers. FormatNumber renders a double through a pattern.
 * NumberFormat::parse returns an empty optional for texts that are not patterns. ParseNumber reads
 * a cell's text back into a number. spreadsheetFormat turns a parsed pattern and the value being
 * shown into a workbook format string of a positive and a negative section, so that a workbook
 * displays what the grid displays.
 */
#include "platform/format/NumberFormat.h"

#include <gtest/gtest.h>

using namespace platform::format;

TEST(NumberFormat, FormatsByPattern)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // The cases show the pattern rules. "#" digits print nothing for a value that rounds to zero
    // (0, 0.4 and -0.4 under "#,#"), while "0" digits force a digit. Halves round away from zero
    // (1234.5 gives 1,235 and -1234.5 gives -1,235). Optional "#" decimals drop trailing zeros.
    // Parentheses are literals, with the minus placed inside them.
    const Case cases[] = {
        {"#,#", 1234567, "1,234,567"},
        {"#,#", 0, ""},
        {"#,#", 0.4, ""},
        {"#,#", 1234.5, "1,235"},
        {"#,#", -1234.5, "-1,235"},
        {"#,#.#", 1234.56, "1,234.6"},
        {"#,#.#", 1234, "1,234"},
        {"#,#.#", 0, ""},
        {"#,#.#", 0.25, "0.3"},
        {"#,#.##", 12.5, "12.5"},
        {"#,#.###", 2.0005, "2.001"},
        {"#,#.####", 33.333333, "33.3333"},
        {"#,#.000", 1234.5, "1,234.500"},
        {"#,#.000", 0, "0.000"},
        {"(#,#)", 1234, "(1,234)"},
        {"(#,#)", -1234, "(-1,234)"},
        {"(#.#)", 1234.56, "(1234.6)"},
        {"(#,#.000)", -0.5, "(-0.500)"},
        {"#,###", 1234567, "1,234,567"},
        {"#", 1234567, "1234567"},
        {"#", 0, ""},
        {"0.00", 0.5, "0.50"},
        {"0.00", 12.345, "12.35"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,#0", 0, "0"},
        {"##,##", 98765, "98,765"},
        {"#,#", -0.4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

TEST(NumberFormat, UnknownPatternsAreNotFormats)
{
    // Empty text, words, a date pattern, a second decimal point and bare parentheses are all
    // refused.
    for (const char* p : {"", "General", "yyyy/mm/dd", "#.#.#", "Currency", "()"})
        EXPECT_FALSE(NumberFormat::parse(QString::fromLatin1(p)).has_value()) << p;
}

TEST(NumberFormat, ParsesCellTexts)
{
    // Grouping commas are dropped, and parentheses mean a negative value. Persian digits are read
    // as digits. A trailing percent sign is dropped without dividing by 100. Text that is not a
    // number, and an empty string, give no value.
    EXPECT_EQ(ParseNumber(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_EQ(ParseNumber(QStringLiteral(" (12) ")), -12);
    EXPECT_EQ(ParseNumber(QStringLiteral("۱۲۳")), 123);
    EXPECT_EQ(ParseNumber(QStringLiteral("25.00%")), 25);
    EXPECT_FALSE(ParseNumber(QStringLiteral("سرجمع")).has_value());
    EXPECT_FALSE(ParseNumber(QString()).has_value());
}

// A workbook shows each number as the grid does: the same digits and literals, no
// percentage scaling, the minus inside the literals, nothing where the grid shows
// nothing.
TEST(NumberFormat, SpreadsheetFormatShowsWhatTheGridShows)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // Each expected string is a positive section, then a negative one. The value picks the section
    // text. Under "#,#.##", 12.5 gets one decimal, 12 none, and 0.25 two. A value the grid shows
    // as empty gives ";;;". Percent signs, parentheses and the minus become quoted literals.
    const Case cases[] = {
        {"#,#", 1234567, "#,###;#,###"},
        {"#,#", 0, ";;;"},
        {"#,#", -1234, "#,###;\"-\"#,###"},
        {"#,#.##", 12.5, "#,##0.0;#,##0.0"},
        {"#,#.##", 12, "#,###;#,###"},
        {"#,#.##", 0.25, "#,##0.00;#,##0.00"},
        {"0.00", 3, "0.00;0.00"},
        {"(#,#.000)", -2.5, "\"(\"#,##0.000\")\";\"(-\"#,##0.000\")\""},
        {"#,#%", 40, "#,###\"%\";#,###\"%\""},
        {"000", 7, "000;000"},
        {"#,0000", 5, "#,0000;#,0000"},
        {"#.#", -0.04, ";;;"},
        {"0.0", -0.04, "0.0;0.0"},
    };
    for (const Case& c : cases) {
        const auto format = NumberFormat::parse(QString::fromLatin1(c.pattern));
        ASSERT_TRUE(format.has_value()) << c.pattern;
        EXPECT_EQ(format->spreadsheetFormat(c.value), QString::fromLatin1(c.expected))
            << c.pattern << " " << c.value;
    }
}
