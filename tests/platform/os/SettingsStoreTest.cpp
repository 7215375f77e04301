#include "platform/os/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UserSettingsStore, KeepsValuesPerApplicationSectionAndKey)
{
    QTemporaryDir dir;
    const QString section42 = QStringLiteral("ViewerSettings\\42\\frmReportTree");
    const QString section43 = QStringLiteral("ViewerSettings\\43\\frmReportTree");
    {
        platform::UserSettingsStore store(dir.path());
        store.setValue(QStringLiteral("reports"), section42, QStringLiteral("KalaCode"), QStringLiteral("False"));
        store.setValue(QStringLiteral("reports"), section42, QStringLiteral("a/b\\c"), QStringLiteral("True"));
    }
    // A new store object reads what the earlier one wrote (another run of the program).
    platform::UserSettingsStore store(dir.path());
    EXPECT_EQ(store.value(QStringLiteral("reports"), section42, QStringLiteral("KalaCode")), QStringLiteral("False"));
    EXPECT_EQ(store.value(QStringLiteral("reports"), section42, QStringLiteral("a/b\\c")), QStringLiteral("True"));
    EXPECT_EQ(store.value(QStringLiteral("reports"), section43, QStringLiteral("KalaCode"), QStringLiteral("unset")),
              QStringLiteral("unset"));
    EXPECT_EQ(store.value(QStringLiteral("other"), section42, QStringLiteral("KalaCode")), QString());
    EXPECT_TRUE(store.fileName(QStringLiteral("reports")).startsWith(dir.path()));
}

}  // namespace
