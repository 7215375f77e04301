/*
 * Checks db::Decimal, a fixed-point number built from an unscaled integer and a count of decimal
 * places (Decimal(123456, 4) is 12.3456). Also checks db::Value, a typed cell whose conversions
 * are tried from each kind, null included, to text, integers, booleans, decimals and date-times.
 */
#include "platform/db/Value.h"

#include <gtest/gtest.h>

namespace {

using db::Decimal;
using db::Value;

TEST(Decimal, ParsesAndPrintsEveryScaleDigit)
{
    // Printing keeps every scale digit the text gave, so trailing zeros survive. A missing integer
    // part gains a 0, and a plus sign and surrounding spaces are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"12.3400", "12.3400"}, {"-0.5", "-0.5"}, {".5", "0.5"}, {"+7", "7"},
        {" 42 ", "42"},         {"0.0001", "0.0001"}, {"-12", "-12"},
    };
    for (auto [text, printed] : cases) {
        const auto d = Decimal::fromString(QString::fromLatin1(text));
        ASSERT_TRUE(d.has_value()) << text;
        EXPECT_EQ(d->toString(), QString::fromLatin1(printed)) << text;
    }
    // These are rejected: empty text, a lone sign or point, two points, letters, an exponent, and
    // twenty nines, which is more than a signed 64-bit integer holds.
    for (const char* bad : {"", "-", ".", "1.2.3", "12a", "1e5", "99999999999999999999"})
        EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Decimal, RescalesWithRoundingAndComparesAcrossScales)
{
    // 12.3456 to two places is 12.35, and the next line turns -12.3450 into -12.35, so a half
    // rounds away from zero.
    EXPECT_EQ(Decimal(123456, 4).rescaled(2)->toString(), QStringLiteral("12.35"));
    EXPECT_EQ(Decimal(-123450, 4).rescaled(2)->toString(), QStringLiteral("-12.35"));
    EXPECT_EQ(Decimal(5, 0).rescaled(4)->toString(), QStringLiteral("5.0000"));
    // INT64_MAX / 10 times 10^4 does not fit, so rescaling reports failure with an empty optional
    // instead of a wrapped number.
    EXPECT_FALSE(Decimal(INT64_MAX / 10, 0).rescaled(4).has_value());
    // Comparison ignores scale: 1.0 equals 1, and -1 is below 0.0001.
    EXPECT_EQ(Decimal(10, 1), Decimal(1, 0));
    EXPECT_LT(Decimal(-1, 0), Decimal(1, 4));
    // toInteger drops the fraction toward zero, giving 12 and -12 for the two signs.
    EXPECT_EQ(Decimal(123456, 4).toInteger(), 12);
    EXPECT_EQ(Decimal(-123456, 4).toInteger(), -12);
}

TEST(Value, ConversionsAsAFieldReaderUsesThem)
{
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value().toString(), QString());
    bool ok = true;
    // A null has no integer form, so 0 comes back with ok cleared.
    EXPECT_EQ(Value().toInt64(&ok), 0);
    EXPECT_FALSE(ok);

    EXPECT_EQ(Value::bit(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Value::bit(false).toInt64(), 0);
    EXPECT_EQ(Value::text(QStringLiteral(" 102 ")).toInt64(&ok), 102);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Value::text(QStringLiteral("x1")).toInt64(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Value::text(QStringLiteral("True")).toBool());
    EXPECT_TRUE(Value::text(QStringLiteral("-1")).toBool());
    EXPECT_FALSE(Value::text(QStringLiteral("0")).toBool());
    EXPECT_EQ(Value::decimal(Decimal(420000, 4)).toString(), QStringLiteral("42.0000"));
    EXPECT_EQ(Value::decimal(Decimal(420000, 4)).toInt64(), 42);
    EXPECT_DOUBLE_EQ(Value::integer(7).toDouble(), 7.0);
    EXPECT_EQ(Value::integer(7).toDecimal()->toString(), QStringLiteral("7"));
    // A date-time prints with a space between date and time and with milliseconds. Text in ISO
    // form with a T reads back as the same moment.
    EXPECT_EQ(Value::dateTime(QDateTime(QDate(2013, 9, 1), QTime(14, 5, 33))).toString(),
              QStringLiteral("2013-09-01 14:05:33.000"));
    EXPECT_EQ(Value::text(QStringLiteral("2013-09-01T14:05:33")).toDateTime(),
              QDateTime(QDate(2013, 9, 1), QTime(14, 5, 33)));
    EXPECT_EQ(Value::integer(1).type(), db::Type::Integer);
    // Equality compares the type too, so integer 1 and text "1" differ.
    EXPECT_NE(Value::integer(1), Value::text(QStringLiteral("1")));
}

}  // namespace
