#pragma once
// Result sets: fields and rows of typed values, with a static or forward-only cursor.

#include "platform/db/Value.h"

#include <QList>
#include <QString>

#include <vector>

namespace db {

struct Field {
    QString name;
    Type type = Type::Text;
    int size = 0;       // characters of a text, bytes of a binary value
    int precision = 0;  // digits of a decimal
    int scale = 0;      // decimal places of a decimal
};

using Row = std::vector<Value>;

// The rows of one result set and a cursor over them. Static recordsets hold every row
// on the client and move freely; forward-only ones move only forward (MoveFirst is
// allowed before the first move). Field names may repeat; a look-up by name takes the
// first, without regard to case.
class Recordset {
public:
    enum class Cursor { Static, ForwardOnly };

    Recordset() = default;
    Recordset(QList<Field> fields, std::vector<Row> rows, Cursor cursor = Cursor::Static);

    const QList<Field>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    // -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    Cursor cursor() const { return cursor_; }

    // Rows in the set; -1 for a forward-only set, as callers must not rely on it.
    qsizetype RecordCount() const;
    // The ADO-style position tests: BOF before the first row, EOF after the last. An
    // empty set is at both.
    bool atBOF() const { return rows_.empty() || position_ < 0; }
    bool atEOF() const { return position_ >= static_cast<qsizetype>(rows_.size()); }
    void MoveNext();
    void MoveFirst();
    void MovePrevious();
    void MoveLast();
    qsizetype position() const { return position_; }

    // Values of the current row. Throws db::Error at BOF or EOF or for an unknown field.
    const Value& value(int column) const;
    const Value& value(const QString& fieldName) const;

    // The rows from the current one to the end; the cursor ends at EOF.
    std::vector<Row> GetRows();
    // Every row, whatever the position.
    const std::vector<Row>& rows() const { return rows_; }

    bool isOpen() const { return open_; }
    void Close();

private:
    void requireBackwardMoves(const char* operation) const;

    QList<Field> fields_;
    std::vector<Row> rows_;
    Cursor cursor_ = Cursor::Static;
    qsizetype position_ = 0;
    bool moved_ = false;
    bool open_ = true;
};

}  // namespace db
