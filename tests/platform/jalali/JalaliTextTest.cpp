#include "platform/jalali/JalaliText.h"

#include <gtest/gtest.h>

namespace {

// year/month/day/yearDigits, or "-" for a text that is not of the form.
std::string read(const char* text, jalali::DigitForm form)
{
    const auto d = jalali::readDigitDate(QString::fromUtf8(text), form);
    if (!d)
        return "-";
    return std::to_string(d->year) + "/" + std::to_string(d->month) + "/" + std::to_string(d->day) + " " +
           std::to_string(d->yearDigits);
}

TEST(JalaliText, ReadsTheDigitFormsAndExpandsTwoDigitYears)
{
    const jalali::DigitForm plain;
    const jalali::DigitForm typed{.separators = true, .nativeDigits = true};
    const struct {
        const char* text;
        std::string plain;
        std::string typed;
    } cases[] = {
        {"050922", "1405/9/22 2", "1405/9/22 2"},
        {"990112", "1399/1/12 2", "1399/1/12 2"},
        {"000115", "1400/1/15 2", "1400/1/15 2"},
        {"490101", "1449/1/1 2", "1449/1/1 2"},
        {"500101", "1350/1/1 2", "1350/1/1 2"},
        {"13920815", "1392/8/15 4", "1392/8/15 4"},
        {"1405/9/3", "-", "1405/9/3 4"},
        {"05.09.22", "-", "1405/9/22 2"},
        {"۱۴۰۵/۰۹/۲۳", "-", "1405/9/23 4"},
        {"٠٥٠٩٢٢", "-", "1405/9/22 2"},
        {"051322", "1405/13/22 2", "1405/13/22 2"},  // read as written; validity is the caller's
        {"0509", "-", "-"},
        {"1405/09", "-", "-"},
        {"105/09/22", "-", "-"},
        {"05-09-22", "-", "-"},
        {"", "-", "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text, plain), c.plain) << c.text;
        EXPECT_EQ(read(c.text, typed), c.typed) << c.text;
    }
}

TEST(JalaliText, KeysOrderDatesAcrossTheCentury)
{
    auto key = [](const char* text) { return jalali::sortKey(*jalali::readDigitDate(QString::fromLatin1(text))); };
    EXPECT_LT(key("991230"), key("000101"));
    EXPECT_LT(key("13991230"), key("000101"));
    EXPECT_EQ(key("000101"), key("14000101"));
    EXPECT_EQ(key("050922"), 14050922);
}

}  // namespace
