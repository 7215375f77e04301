#pragma once
// Running a report without its window or a display:
//
//   reports --run <window> --out <file.xlsx|file.txt|file.pdf> <user code> <credential>
//           [location=<serial>] [name=value …]
//   reports --run --list
//
// The user logs in without windows (a user with several locations names one), the
// right of the window's menu item is checked, a "Form" row of the activity log is
// written, the report's Run fills and dresses a grid, and the grid is written by the
// file's extension: a dressed workbook, tab-separated text, or a PDF. Messages go
// through the message service (standard error when run from the command line).

#include "shell/ReportMenu.h"

#include <QStringList>

namespace shell {

// Exit codes of a run.
enum RunResult {
    kRunWritten = 0,
    kRunFailed = 1,    // the database or the file failed
    kRunWrongCall = 2, // usage, an unknown report or input
    kRunRefused = 3,   // the login, the location or the right
};

// The words after "--run". The table is the program's menu table unless given.
int RunReportCommand(const QStringList& words);
int RunReportCommand(const QStringList& words, const std::vector<ReportMenuEntry>& table);

// What "--list" prints: each runnable report under its window name with its caption,
// then its inputs with their meaning and default.
QString RunnableReportsText(const std::vector<ReportMenuEntry>& table);

}  // namespace shell
