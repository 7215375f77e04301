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
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString escapedKey = QString::fromLatin1(QUrl::toPercentEncoding(key));
    return path.isEmpty() ? escapedKey : path + QLatin1Char('/') + escapedKey;
}

}  // namespace

UserSettingsStore::UserSettingsStore(QString directory) : directory_(std::move(directory))
{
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
    QDir().mkpath(directory_);
    QSettings settings(fileName(application), QSettings::IniFormat);
    settings.setValue(settingsPath(section, key), value);
}

SettingsStore& ServiceDefault<SettingsStore>::instance()
{
    static UserSettingsStore store;
    return store;
}

}  // namespace platform
