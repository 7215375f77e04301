#pragma once
// The menu table: one row per report window, read in one loop by the main window (its
// menu item opens the window through the window host) and by the headless runner (the
// row's Run, inputs and right). A new report adds its row here and nothing else in the
// shell.

#include "grids/ReportRun.h"
#include "grids/WindowHost.h"

#include <QString>

#include <optional>
#include <vector>

namespace shell {

struct ReportMenuEntry {
    // The menu item's control name; also the name of the right that opens the window.
    QString menuName;
    // The window's given name: its single instance, its log rows, the runner's name.
    QString windowName;
    grids::WindowFactory make;
    grids::OpenOptions options;
    // How the report runs without its window; empty for windows that cannot.
    std::optional<grids::ReportRun> run;
};

// Every report window of the program.
const std::vector<ReportMenuEntry>& ReportMenu();

}  // namespace shell
