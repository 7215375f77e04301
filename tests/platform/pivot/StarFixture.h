#pragma once
// A small star on the embedded server for the cube engine's tests: three field sets
// (branches by region, dates by year, month and day, products), sixteen facts with
// money beyond a double's exact range, stock that follows time, a null and an
// orphan branch, a branch with no sales; and its catalog, with a few bad rows.

#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/pivot/CellSet.h"
#include "platform/pivot/CubeConnection.h"
#include "support/Printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pivot_test {

class StarFixture : public ::testing::Test {
protected:
    StarFixture();
    ~StarFixture() override;

    platform::pivot::CubeConnection connection(const platform::pivot::CubeCredentials& credentials = {}) const;
    std::unique_ptr<db::Session> session() const;

    QTemporaryDir dir_;
    std::shared_ptr<db::embedded::EmbeddedServer> server_;
};

// The cells as text: the column headers, then one line per row header, indented by
// its depth, "*" on subtotals, the values of each column separated by " | " and the
// totals of a column by " / ", "-" for an empty cell.
QString table(const platform::pivot::CellSet& cells);

}  // namespace pivot_test
