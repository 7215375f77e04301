// CDataView: new, edited and deleted rows written through the connection.

#include "datalib/CDataView.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

#include <QRegularExpression>

namespace datalib {

namespace {

// Table and column names come from the program; still, only plain names reach SQL.
bool plainName(const QString& name)
{
    // Accepts one to three dot-joined identifiers, and only the first may start with '#'.
    // "dbo.Kala" and "#tmp" pass. "a.b.c.d", or any name holding a space, bracket or quote, fails.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_#][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*){0,2}$"));
    return pattern.match(name).hasMatch();
}

db::Error nameError(const QString& name)
{
    // The failure is a db::Error so that the write methods' catch reports it like a failure of the
    // server.
    return db::Error(QStringLiteral("'%1' is not a table or column name the data view can write.").arg(name));
}

}  // namespace

// ---------------------------------------------------------------- editing

void CDataView::AddNew()
{
    // New starts only from browse. Each field takes its default, and the details are filled with
    // fetched set to false.
    if (!CommandEnabled(kCmdNew) || state_ != kStateBrowse)
        return;
    state_ = kStateNew;
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.Item(i)->SetValue(fields_.Item(i)->DefaultValue());
    if (raiser_)
        raiser_->DataView_FillDetailsWithData(&fields_, false);
    updateCommands();
}

void CDataView::Edit()
{
    platform::grid::FlexGrid* g = Grid();
    // Edit needs a data row to be current. It changes only the state; the fields keep what
    // rowChanged loaded.
    if (!CommandEnabled(kCmdEdit) || state_ != kStateBrowse || !g || g->Row() < g->FixedRows())
        return;
    state_ = kStateEdit;
    updateCommands();
}

void CDataView::Delete()
{
    platform::grid::FlexGrid* g = Grid();
    // Subtotal rows are refused here, while DeleteRecord itself does not check them. No check on
    // state_ is made.
    if (!CommandEnabled(kCmdDelete) || !g || g->Row() < g->FixedRows() || g->IsSubtotal(g->Row()))
        return;
    // An empty deleteQuestion_ falls back to the built-in question.
    const QString question = deleteQuestion_.isEmpty() ? QStringLiteral("آيا اين سطر حذف شود؟") : deleteQuestion_;
    CSystem* system = SystemObject();
    const int yes = 6;
    // Without a system object no question is asked and the row is deleted.
    if (system && system->MsgBox(question, 4 + 32 + 0x80000 + 0x100000, QStringLiteral("توجه")) != yes)
        return;
    DeleteRecord();
}

void CDataView::executeBound(const QString& sql, const std::vector<db::Value>& values, bool oneRow)
{
    // A missing connection or session throws, so callers report it through the same catch as a
    // server failure.
    if (!connection_ || !connection_->Connection().session())
        throw db::Error(QStringLiteral("Operation is not allowed when the object is closed."));
    db::Session* session = connection_->Connection().session();
    session->executeBound(sql, values);
    // A key that finds no row (changed or deleted by someone else meanwhile) is a
    // failure, not a save; -1 is a driver that cannot tell.
    if (oneRow && session->rowsAffected() == 0)
        throw db::Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

bool CDataView::DeleteRecord()
{
    platform::grid::FlexGrid* g = Grid();
    // The key is read from keyColumn(), the first data column of the current row.
    if (!CommandEnabled(kCmdDelete) || !g || g->Row() < g->FixedRows() || keyColumn() < 0)
        return false;
    const QString keyName = g->ColKey(keyColumn());
    const QString keyText = g->TextMatrix(g->Row(), keyColumn());
    // A key text that parses as a decimal is bound as a decimal, any other text as text. Example:
    // "1205" binds as a decimal and "A-12" as text.
    const db::Value key = db::Decimal::fromString(keyText) ? db::Value::decimal(*db::Decimal::fromString(keyText))
                                                           : db::Value::text(keyText);
    try {
        if (!deleteSP_.isEmpty()) {
            // A non-zero result from the procedure ends with false, with no refresh and no
            // after-event.
            if (connection_->CallSP(deleteSP_, {SPArg(key)}) != 0)
                return false;
            if (raiser_)
                raiser_->DataView_AfterSPExecute(kCmdDelete, nullptr);
        } else {
            // With no table name the view name is written to.
            const QString table = tableName_.isEmpty() ? viewName_ : tableName_;
            if (!plainName(table))
                throw nameError(table);
            if (!plainName(keyName))
                throw nameError(keyName);
            executeBound(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyName), {key}, true);
        }
        // Refresh is inside the try, so its failure is reported and the result is false even
        // though the delete already ran.
        Refresh();
    } catch (const db::Error& error) {
        ReportError(error);
        return false;
    }
    return true;
}

// Collects every field's name and value in field order. It then either calls the insert or update
// procedure or builds an INSERT or UPDATE on the table. Failures are reported here and give false.
bool CDataView::writeRow(bool insert)
{
    QStringList names;
    std::vector<db::Value> values;
    for (int i = 0; i < fields_.Count(); ++i) {
        const CField* field = fields_.Item(i);
        names << field->Name();
        // A field's default stands in for a missing value of a new row only: an edit
        // writes what the row holds, null included.
        values.push_back(insert && field->Value().isNull() ? field->DefaultValue() : field->Value());
    }
    const QString procedure = insert ? insertSP_ : updateSP_;
    try {
        if (!procedure.isEmpty()) {
            // Every field is passed as a variable, so that what the procedure forms
            // (a key made on the server) comes back into the field.
            std::vector<db::Value> variables = values;
            std::vector<SPArg> arguments;
            arguments.reserve(variables.size());
            for (db::Value& variable : variables)
                arguments.emplace_back(&variable);
            if (connection_->CallSP(procedure, std::span<const SPArg>(arguments)) != 0)
                return false;
            // Only fields whose variable came back changed are set again, for example a key the
            // server generated.
            for (int i = 0; i < fields_.Count(); ++i)
                if (!(variables[size_t(i)] == values[size_t(i)]))
                    fields_.Item(i)->SetValue(variables[size_t(i)]);
            if (raiser_)
                raiser_->DataView_AfterSPExecute(insert ? kCmdNew : kCmdEdit, nullptr);
            return true;
        }
        const QString table = tableName_.isEmpty() ? viewName_ : tableName_;
        if (!plainName(table))
            throw nameError(table);
        for (const QString& name : names)
            if (!plainName(name))
                throw nameError(name);
        // With no fields there is nothing to write, so the result is false.
        if (names.isEmpty())
            return false;
        if (insert) {
            QStringList marks;
            // There is one placeholder per field. Fields A, B and C give "INSERT INTO T (A, B, C)
            // VALUES (?, ?, ?)".
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            executeBound(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values);
        } else {
            // The first field is the key.
            QStringList sets;
            std::vector<db::Value> ordered;
            // The values follow the SET placeholders and the key goes last. Fields Id, Name and
            // Qty give "UPDATE T SET Name = ?, Qty = ? WHERE Id = ?" bound as Name, Qty, Id.
            for (qsizetype i = 1; i < names.size(); ++i) {
                sets << names[i] + QStringLiteral(" = ?");
                ordered.push_back(values[size_t(i)]);
            }
            // With only the key field there is nothing to set, so it counts as saved and no
            // statement runs.
            if (sets.isEmpty())
                return true;
            ordered.push_back(values.front());
            executeBound(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), names.front()),
                         ordered, true);
        }
    } catch (const db::Error& error) {
        ReportError(error);
        return false;
    }
    return true;
}

bool CDataView::Save()
{
    if (state_ == kStateBrowse || !CommandEnabled(kCmdSave))
        return false;
    // The controls are read into the fields before validation, so the handler sees what is on
    // screen.
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.Item(i)->ReadControl();
    QStringList errors;
    if (raiser_)
        raiser_->DataView_GetDataValidation(&fields_, &errors);
    // On any validation error the messages are shown one per line, and the state stays new or edit
    // so the user can correct them.
    if (!errors.isEmpty()) {
        if (CSystem* system = SystemObject())
            system->MsgBox(errors.join(u'\n'), 48 + 0x80000 + 0x100000, QStringLiteral("خطا"));
        return false;
    }
    const bool insert = state_ == kStateNew;
    if (!writeRow(insert))
        return false;
    // The key is taken before Refresh, because the refilled grid selects its first row and
    // rowChanged then overwrites the fields.
    const QString key = fields_.Count() ? fields_.Item(0)->Value().toString() : QString();
    state_ = kStateBrowse;
    // A failed refresh is only reported; the row is already written, so Save still returns true.
    try {
        Refresh();
    } catch (const db::Error& error) {
        ReportError(error);
    }
    if (!key.isEmpty())
        SetCurrentKey(key);
    updateCommands();
    return true;
}

// The fields are reloaded from the current row, which drops what was typed. Nothing is written.
void CDataView::Abort()
{
    if (state_ == kStateBrowse)
        return;
    state_ = kStateBrowse;
    FetchCurRecord();
    updateCommands();
}

}  // namespace datalib
