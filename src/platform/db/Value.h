#pragma once
// Typed values of the database layer, with SQL Server's kinds of data.

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace db {

enum class Type { Null, Bit, Integer, Decimal, Double, Text, DateTime, Binary };

QString typeName(Type type);

// An exact decimal: an integer count of 10^-scale units (scale 0..18). Enough for
// SQL Server's money and the decimal(18, 4) serials of the system.
class Decimal {
public:
    Decimal() = default;
    Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}
    static Decimal fromInteger(std::int64_t value) { return Decimal(value, 0); }
    // "-12.3400", "7", ".5"; nullopt for anything else or a value that does not fit.
    static std::optional<Decimal> fromString(QStringView text);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    // The same value at another scale; rounds half away from zero when shortening.
    // nullopt when it does not fit.
    std::optional<Decimal> rescaled(int scale) const;
    double toDouble() const;
    // Whole part, truncated towards zero.
    std::int64_t toInteger() const;
    QString toString() const;  // every digit of the scale: "12.3400"

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::partial_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    std::int64_t units_ = 0;
    int scale_ = 0;
};

class Value {
public:
    Value() = default;  // null
    static Value null() { return Value(); }
    static Value bit(bool v) { return Value(Storage(std::in_place_index<1>, v)); }
    static Value integer(std::int64_t v) { return Value(Storage(std::in_place_index<2>, v)); }
    static Value decimal(Decimal v) { return Value(Storage(std::in_place_index<3>, v)); }
    static Value real(double v) { return Value(Storage(std::in_place_index<4>, v)); }
    static Value text(QString v) { return Value(Storage(std::in_place_index<5>, std::move(v))); }
    static Value dateTime(QDateTime v) { return Value(Storage(std::in_place_index<6>, std::move(v))); }
    static Value binary(QByteArray v) { return Value(Storage(std::in_place_index<7>, std::move(v))); }

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return storage_.index() == 0; }

    // Conversions as a caller reading a field would use them. Null gives 0, false or
    // the empty text; ok (when given) tells whether the value converted.
    bool toBool(bool* ok = nullptr) const;
    std::int64_t toInt64(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    std::optional<Decimal> toDecimal() const;
    QString toString() const;
    QDateTime toDateTime() const;
    QByteArray toBinary() const;

    friend bool operator==(const Value& a, const Value& b) { return a.storage_ == b.storage_; }

private:
    using Storage = std::variant<std::monostate, bool, std::int64_t, Decimal, double, QString, QDateTime, QByteArray>;
    explicit Value(Storage s) : storage_(std::move(s)) {}
    Storage storage_;
};

// A text as a T-SQL string literal: enclosed in quote marks, each quote mark doubled.
// The one way the program splices a text into a statement.
QString SqlLiteral(const QString& text);

}  // namespace db
