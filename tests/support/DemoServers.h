#pragma once
// The embedded demo servers as the window tests, the snapshots and the start-up tests
// use them: the small generation (seed 7, today 13 December 2026) made once per test
// program, private copies for tests that write, and the start files beside a fake
// executable.

#include <QString>

namespace testing_support {

// The directory of the shared generation; tests that write must use a copy.
const QString& GeneratedDemoServers();
// Copies the generated servers into dir (made when missing); returns dir.
QString CopyDemoServers(const QString& dir);
// Makes the embedded server on dir, with the demo procedures, the server that
// "embedded" connections reach.
void InstallDemoServer(const QString& dir);
// Deployment.ini of the checkout and a StartInfo.ini naming the embedded server, in dir.
void WriteStartFiles(const QString& dir);

}  // namespace testing_support
