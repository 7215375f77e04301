#pragma once
// The embedded demo servers as the window tests, the snapshots and the start-up tests
// use them: the small generation (seed 7) that the test run makes once into the build
// tree (the demo_servers fixture), at the tests' fixed today, 13 December 2026, and at
// 9 April 2021 (1400/01/20, a few weeks after the turn of the century of the two-digit
// years). A test program works on copies of its own, made once per process.

#include <QDate>
#include <QString>

namespace testing_support {

enum class DemoToday {
    Fixed,    // 2026-12-13, 22 Azar 1405
    NewYear,  // 2021-04-09, 20 Farvardin 1400
};

QDate DemoServersToday(DemoToday which = DemoToday::Fixed);
inline constexpr unsigned kDemoServersSeed = 7;

// This process's copy of the generated servers; tests that write should use a copy of
// their own.
const QString& GeneratedDemoServers(DemoToday which = DemoToday::Fixed);
// Copies the generated servers into dir (made when missing); returns dir.
QString CopyDemoServers(const QString& dir, DemoToday which = DemoToday::Fixed);
// Makes the embedded server on dir, with the demo procedures, the server that
// "embedded" connections reach.
void InstallDemoServer(const QString& dir);
// Deployment.ini of the checkout and a StartInfo.ini naming the embedded server, in dir.
void WriteStartFiles(const QString& dir);

}  // namespace testing_support
