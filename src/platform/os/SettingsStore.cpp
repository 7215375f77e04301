/*
 * Keeps per-user settings in one INI file per application through QSettings, opening the file
 * afresh on every call so nothing is held between calls. Section backslashes become slashes, so
 * sub-levels turn into nested INI groups, and keys are percent-encoded so each key stays one entry
 * of its group. section() decodes the keys it lists, so a key comes back as it was given; only
 * setValues syncs at once and reports a folder or write failure.
 */
#include "platform/os/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace platform {
namespace {

// QSettings reserves both slashes; sub-levels of a section become nested groups and a
// key keeps any other character through percent-encoding.
QString settingsPath(const QString& section, const QString& key)
{
    // For section "ViewerSettings\42\frmReportTree" and key "a/b" this gives
    // "ViewerSettings/42/frmReportTree/a%2Fb"; an empty section leaves the key at the file's top
    // level.
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString escapedKey = QString::fromLatin1(QUrl::toPercentEncoding(key));
    return path.isEmpty() ? escapedKey : path + QLatin1Char('/') + escapedKey;
}

QString groupPath(const QString& section)
{
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

}  // namespace

UserSettingsStore::UserSettingsStore(QString directory) : directory_(std::move(directory))
{
    // GenericConfigLocation is the user's configuration folder, such as ~/.config on Linux.
    if (directory_.isEmpty())
        directory_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                     + QStringLiteral("/management-reports");
}

QString UserSettingsStore::fileName(const QString& application) const
{
    return QDir(directory_).filePath(application + QStringLiteral(".ini"));
}

QString UserSettingsStore::value(const QString& application, const QString& section, const QString& key,
                                 const QString& defaultValue) const
{
    QSettings settings(fileName(application), QSettings::IniFormat);
    return settings.value(settingsPath(section, key), defaultValue).toString();
}

void UserSettingsStore::setValue(const QString& application, const QString& section, const QString& key,
                                 const QString& value)
{
    // mkpath also succeeds when the folder already exists, so every write can make sure of it
    // first.
    QDir().mkpath(directory_);
    QSettings settings(fileName(application), QSettings::IniFormat);
    settings.setValue(settingsPath(section, key), value);
}

QHash<QString, QString> UserSettingsStore::section(const QString& application, const QString& section) const
{
    // One parse of the file for the whole section.
    QSettings settings(fileName(application), QSettings::IniFormat);
    const QString group = groupPath(section);
    // An empty section lists the file's top-level keys; childKeys never includes keys of
    // sub-groups, so sub-levels stay out.
    if (!group.isEmpty())
        settings.beginGroup(group);
    QHash<QString, QString> values;
    for (const QString& key : settings.childKeys())
        values.insert(QUrl::fromPercentEncoding(key.toLatin1()), settings.value(key).toString());
    return values;
}

bool UserSettingsStore::setValues(const QString& application, const QString& section,
                                  const QList<std::pair<QString, QString>>& values, QString* error)
{
    const QString file = fileName(application);
    if (!QDir().mkpath(directory_)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(directory_));
        return false;
    }
    QSettings settings(file, QSettings::IniFormat);
    for (const auto& [key, value] : values)
        settings.setValue(settingsPath(section, key), value);
    // sync writes now so status() tells about this write; left to the destructor, a failed save
    // could not be seen.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

SettingsStore& ServiceDefault<SettingsStore>::instance()
{
    // Made on first use, with the default folder.
    static UserSettingsStore store;
    return store;
}

}  // namespace platform
