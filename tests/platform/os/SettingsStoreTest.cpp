#include "platform/os/SettingsStore.h"

#include <QDir>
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

TEST(UserSettingsStore, ASectionIsReadAndWrittenWholeAndAWriteThatFailsSaysSo)
{
    QTemporaryDir dir;
    const QString app = QStringLiteral("reports");
    const QString sub = QStringLiteral("ViewerSettings\\42\\frmReportTree\\Deeper");
    platform::UserSettingsStore store(dir.path());
    QString error;
    ASSERT_TRUE(store.setValues(app, QStringLiteral("ViewerSettings\\42\\frmReportTree"),
                                {{QStringLiteral("KalaCode"), QStringLiteral("False")},
                                 {QStringLiteral("نام كالا/۲"), QStringLiteral("True")}},
                                &error))
        << error.toStdString();
    store.setValue(app, sub, QStringLiteral("Other"), QStringLiteral("x"));
    const QHash<QString, QString> read = store.section(app, QStringLiteral("ViewerSettings\\42\\frmReportTree"));
    EXPECT_EQ(read, (QHash<QString, QString>{{QStringLiteral("KalaCode"), QStringLiteral("False")},
                                             {QStringLiteral("نام كالا/۲"), QStringLiteral("True")}}))
        << "a sub-level's keys are not the section's";
    EXPECT_TRUE(store.section(app, QStringLiteral("Nothing")).isEmpty());

    // A folder where the file should be: the write cannot succeed, and says so.
    ASSERT_TRUE(QDir().mkpath(store.fileName(QStringLiteral("blocked"))));
    EXPECT_FALSE(store.setValues(QStringLiteral("blocked"), QStringLiteral("S"), {{QStringLiteral("k"), QStringLiteral("v")}},
                                 &error));
    EXPECT_EQ(error, QStringLiteral("The file %1 cannot be written.").arg(store.fileName(QStringLiteral("blocked"))));
}

}  // namespace
