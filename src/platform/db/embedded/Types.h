#pragma once
// SQL Server types as the embedded engine reasons about them: declared types of
// columns, types of expressions, and SQL Server's rules for combining them.

#include "platform/db/Value.h"

#include <QString>
#include <QStringView>

namespace db::embedded {

enum class Kind : unsigned char { Null, Bit, Int, Decimal, Float, Text, DateTime, Binary, Variant };

struct SqlType {
    Kind kind = Kind::Variant;
    int size = 0;       // Int: bytes (1, 2, 4, 8); Text, Binary: length, -1 = max
    int precision = 0;  // Decimal
    int scale = 0;      // Decimal
    bool fixed = false;     // char, nchar, binary
    bool unicode = false;   // nchar, nvarchar
    bool dateOnly = false;  // date

    static SqlType null() { return {Kind::Null}; }
    static SqlType bit() { return {Kind::Bit}; }
    static SqlType integer(int bytes = 4) { return {Kind::Int, bytes}; }
    static SqlType decimal(int precision, int scale) { return {Kind::Decimal, 0, precision, scale}; }
    static SqlType floating() { return {Kind::Float, 8}; }
    static SqlType text(int length, bool fixed = false, bool unicode = false)
    {
        SqlType t{Kind::Text, length};
        t.fixed = fixed;
        t.unicode = unicode;
        return t;
    }
    static SqlType dateTime() { return {Kind::DateTime}; }
    static SqlType binary(int length) { return {Kind::Binary, length}; }
    static SqlType variant() { return {Kind::Variant}; }

    bool isNumeric() const { return kind == Kind::Bit || kind == Kind::Int || kind == Kind::Decimal || kind == Kind::Float; }
    bool isText() const { return kind == Kind::Text; }
    // The SQL Server spelling: "decimal(18,3)", "varchar(200)", "int".
    QString name() const;
    // The value type of a result column of this type.
    Type valueType() const;
    // Digits of an exact number: int is decimal(10,0) and so on.
    int numericPrecision() const;
    int numericScale() const { return kind == Kind::Decimal ? scale : 0; }
    // SQL Server's data type precedence: the higher wins an implicit conversion.
    int precedence() const;

    friend bool operator==(const SqlType&, const SqlType&) = default;
};

// A column's declared type as SQLite keeps it ("decimal(18,3)", "INTEGER", "nvarchar(max)",
// "int identity(1,1)"); an empty or unknown declaration is Variant. identity is set when
// the declaration carries IDENTITY.
SqlType parseDeclaredType(QStringView declared, bool* identity = nullptr);

// Types of operators, as SQL Server derives them.
SqlType higherOf(const SqlType& a, const SqlType& b);
SqlType addResult(const SqlType& a, const SqlType& b);  // + and - on numbers
SqlType multiplyResult(const SqlType& a, const SqlType& b);
SqlType divideResult(const SqlType& a, const SqlType& b);

// Codes of the conversion function tsql_cast.
enum class CastTarget : int { Bit = 1, Int = 2, Decimal = 3, Float = 4, Text = 5, DateTime = 6, Binary = 7 };
CastTarget castTargetOf(const SqlType& t);

}  // namespace db::embedded
