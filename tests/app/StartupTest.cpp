/*
 * Checks the startup helpers: deriving the executable name and the directory for its working
 * files, and registering the data library file. It also checks that PrepareStart creates the
 * shared datalib system object and names its log and set files, and covers the --encode command of
 * RunApplication. SetAppPaths fills one shared AppPaths record that appPaths() returns, so each
 * test sets it before reading. PrepareStartTest releases the system object after each test, so the
 * next one starts without it.
 */
#include "app/Startup.h"

#include "datalib/CSystem.h"
#include "support/Doubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The directory is dropped, and a trailing "exe" is removed in any letter case, with or without
// the dot, so "Reportsexe" becomes "Reports". Earlier dots stay, as in "my.reports".
TEST(ExeName, DropsTheExtensionAndTrailingExe)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Reports", "Reports"},       {"reports", "reports"},   {"Reports.exe", "Reports"},
        {"REPORTS.EXE", "REPORTS"},   {"Reportsexe", "Reports"}, {"ReportsEXE", "Reports"},
        {"/opt/mr/Reports", "Reports"}, {"my.reports.exe", "my.reports"},
    };
    for (auto [file, name] : cases)
        EXPECT_EQ(app::ExeNameOf(QString::fromLatin1(file)), QString::fromLatin1(name)) << file;
}

// A separator is added only when missing, so the root "/" stays a single slash.
TEST(ApplicationDirectory, GetsExactlyOneTrailingSeparator)
{
    EXPECT_EQ(app::WithTrailingSeparator(QStringLiteral("/opt/reports")), QStringLiteral("/opt/reports/"));
    EXPECT_EQ(app::WithTrailingSeparator(QStringLiteral("/opt/reports/")), QStringLiteral("/opt/reports/"));
    EXPECT_EQ(app::WithTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

// With one argument, every working file sits beside the executable. The start-info and connection
// files have fixed names, while the log and set files take the executable's name.
TEST(WorkingFiles, NamedAfterTheExecutableBesideIt)
{
    QTemporaryDir dir;
    app::SetAppPaths(dir.filePath(QStringLiteral("Reports")));
    const app::AppPaths& paths = app::appPaths();
    const QString base = dir.path() + QLatin1Char('/');
    EXPECT_EQ(paths.exeName, QStringLiteral("Reports"));
    EXPECT_EQ(paths.appDirectory, base);
    EXPECT_EQ(paths.startInfoFile(), base + QStringLiteral("StartInfo.ini"));
    EXPECT_EQ(paths.connectionIniFile(), base + QStringLiteral("TarvenixCom.dbi"));
    EXPECT_EQ(paths.logFile(), base + QStringLiteral("Reports.log"));
    EXPECT_EQ(paths.setFile(), base + QStringLiteral("Reports.set"));
}

TEST(WorkingFiles, GoToTheDataDirectoryWhenTheProgramsDirectoryIsReadOnly)
{
    // Not even root may create files in /proc.
    QTemporaryDir data;
    // The program's directory cannot take new files here. The start-info file still points there,
    // but the log and set files move to the data directory given as the second argument, named
    // after the executable name as passed.
    app::SetAppPaths(QStringLiteral("/proc/self/reports"), data.path());
    const app::AppPaths& paths = app::appPaths();
    EXPECT_EQ(paths.appDirectory, QStringLiteral("/proc/self/"));
    EXPECT_EQ(paths.startInfoFile(), QStringLiteral("/proc/self/StartInfo.ini"));
    EXPECT_EQ(paths.logFile(), data.path() + QStringLiteral("/reports.log"));
    EXPECT_EQ(paths.setFile(), data.path() + QStringLiteral("/reports.set"));
}

// An existing file counts as registrable even when it is empty; an empty path or a missing file
// does not.
TEST(RegisterDataLibrary, NothingToRegisterWithoutAFile)
{
    QTemporaryDir dir;
    QFile library(dir.filePath(QStringLiteral("library.so")));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.close();
    EXPECT_FALSE(app::RegisterDataLibrary(QString()));
    EXPECT_TRUE(app::RegisterDataLibrary(library.fileName()));
    EXPECT_FALSE(app::RegisterDataLibrary(dir.filePath(QStringLiteral("absent.so"))));
}

class PrepareStartTest : public ::testing::Test {
protected:
    // Releases the shared system object so that PrepareStart in the next test creates it anew.
    void TearDown() override { datalib::ReleaseSystemObject(); }
    testing_support::ServiceDoubles services;
    QTemporaryDir dir;
};

TEST_F(PrepareStartTest, CreatesTheSystemObjectAndNamesTheWorkingFiles)
{
    // The executable path lies in the temporary directory, so the log and set names land there
    // too, and the date format starts at 0.
    ASSERT_TRUE(app::PrepareStart(dir.filePath(QStringLiteral("reports"))));
    datalib::CSystem* system = datalib::SystemObject();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->DateFormat(), 0);
    EXPECT_EQ(system->LogFileName(), dir.filePath(QStringLiteral("reports.log")));
    EXPECT_EQ(system->SetFileName(), dir.filePath(QStringLiteral("reports.set")));
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_FALSE(services.exit.exitRequested());
}

TEST_F(PrepareStartTest, FailingLibraryCheckShowsTheRegistrationMessageAndEnds)
{
    // An invalid current time makes the library check fail. PrepareStart then returns false after
    // one registration message with flags 17.
    services.clock.setNow(QDateTime());  // the library's date service cannot answer
    EXPECT_FALSE(app::PrepareStart(dir.filePath(QStringLiteral("reports"))));
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("Template not registered !?"));
    EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("ERROR Registering Template"));
    EXPECT_EQ(services.messages.calls[0].flags, 17);
}

TEST(EncodeCommand, PrintsTheStoredFormAndWipesTheArgument)
{
    // The arguments are writable arrays because the command overwrites the secret argument in
    // place. The printed form ends with a newline, and the call returns 0.
    char program[] = "reports";
    char option[] = "--encode";
    char secret[] = "abc";
    char* argv[] = {program, option, secret, nullptr};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::RunApplication(3, argv, nullptr), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "C6A682\n");
    EXPECT_STREQ(argv[2], "");
}

}  // namespace
