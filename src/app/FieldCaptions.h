#pragma once
// The field caption dictionary: the Persian caption of every column the data library
// shows, registered on the report connection at login.

#include <QList>
#include <QString>

#include <functional>

namespace app {

// One column caption that the data library shows in its grids and data views.
struct FieldCaption {
    QString field;   // "Table.Column" or a bare column name, exactly as registered
    QString caption; // empty for columns the user never sees by name
};

// The fixed dictionary, table by table, in the order it is registered. The same bare
// name occurs under several tables; a later entry follows an earlier one, so the
// order is part of the data.
const QList<FieldCaption>& FieldCaptionDictionary();

// Registers every entry, in order, through defineField (a report connection's
// DefineField).
void DefineFieldCaptions(const std::function<void(const QString& field, const QString& caption)>& defineField);

}  // namespace app
