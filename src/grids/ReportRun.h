#pragma once
// What a report needs to run without its window (tests, benchmarks, the headless
// runner, later scheduled runs): its inputs as name=value texts, the list of inputs it
// takes, and the one step every Run shares, a statement on a connection's session
// filled into a bare grid with the captions and the font its window would give.

#include "platform/grid/GridData.h"

#include <QFont>
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace datalib {
class CConnection;
}

namespace grids {

// A report's inputs by name, as texts: the runner's name=value words.
using ReportInputs = std::map<QString, QString>;

// One input a report takes: its name, what it means (shown by the runner's list), and
// the value it has when not given.
struct ReportInput {
    QString name;
    QString meaning;
    QString defaultValue;
};

// An input that is missing, unknown or not of its kind; the message says which.
class ReportInputError : public std::runtime_error {
public:
    explicit ReportInputError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A report as the runner knows it: its caption (the workbook's sheet, the PDF's
// title), its inputs, and its Run, which fills and dresses the grid and throws
// db::Error when the database fails and ReportInputError for a wrong input.
struct ReportRun {
    QString caption;
    std::vector<ReportInput> inputs;
    std::function<void(const ReportInputs& inputs, platform::grid::GridData& grid)> run;
};

// The session's reporting connection, which headless runs use; a db::Error when the
// login left none.
datalib::CConnection& RunConnection();

// The runner of a report whose Run part has Inputs(), FromInputs(given) and
// Run(connection, inputs, grid): its inputs read, then run on the reporting connection.
template <class RunPart>
ReportRun RunnerOf(const QString& caption)
{
    ReportRun run;
    run.caption = caption;
    run.inputs = RunPart::Inputs();
    run.run = [](const ReportInputs& given, platform::grid::GridData& grid) {
        RunPart::Run(RunConnection(), RunPart::FromInputs(given), grid);
    };
    return run;
}

// Readers of an input's text: the given value, else the default of the list.
QString InputText(const ReportInputs& inputs, const std::vector<ReportInput>& declared, const QString& name);
// A whole number; a text that is not one is a ReportInputError.
int InputNumber(const ReportInputs& inputs, const std::vector<ReportInput>& declared, const QString& name);
// Every given input must be declared; a ReportInputError names the first that is not.
void CheckInputs(const ReportInputs& inputs, const std::vector<ReportInput>& declared);

// The font every window's grid gets at set-up (Tahoma 8, not bold): a grid filled
// without a window measures its widths with it.
QFont GridFont();

// Runs the statement on the connection's own session (its temp tables seen) and fills
// the grid from the rows as a data view does, captions from the connection's
// dictionary, the grid's font the windows' one. Throws db::Error.
void FillFromStatement(datalib::CConnection& connection, const QString& sql, platform::grid::GridData& grid);

}  // namespace grids
