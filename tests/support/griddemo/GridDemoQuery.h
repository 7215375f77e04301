#pragma once
// The example report, part 1 of 4: its query. The inputs as plain values and the
// statement built from them; Qt Core only, so that anything can build it. Numbers
// reach SQL as numbers, texts through the one literal helper.
//
// The example reports the customers of a distributing company by branch, seller and
// customer group: how many, how many active, the active share. Every report window
// is built in these four parts (docs/layout.md, "A report in four parts"):
// GridDemoQuery, GridDemoDress, GridDemoRun and the window frmGridDemo.

#include <QString>

namespace testing_support {

struct GridDemoInputs {
    // Only this branch (BranchID); 0: every branch.
    int branch = 0;
    // Only customer groups whose name holds this text; empty: every group.
    QString group;
};

struct GridDemoQuery {
    // The rows of the report, grouped; without ORDER BY (a data view adds its own).
    static QString Statement(const GridDemoInputs& inputs);
    static QString OrderBy();
    // The statement with its order, as a run without the window sends it.
    static QString OrderedStatement(const GridDemoInputs& inputs);
};

}  // namespace testing_support
