#pragma once
// The per-user settings store (column choices and other per-user values), a service
// that tests replace with one in memory.

#include "platform/os/Service.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace platform {

// Per-user application settings addressed by application, section and key. A section
// may name sub-levels separated by backslashes ("ViewerSettings\42\frmReportTree").
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or defaultValue when nothing is stored under the key.
    virtual QString value(const QString& application, const QString& section, const QString& key,
                          const QString& defaultValue = QString()) const = 0;
    virtual void setValue(const QString& application, const QString& section, const QString& key,
                          const QString& value) = 0;

    // Every key of a section (not of its sub-levels) with its text, read at once.
    virtual QHash<QString, QString> section(const QString& application, const QString& section) const = 0;
    // Writes the keys of a section in one go. False, with the reason in *error, when
    // the store could not be written; nothing is then promised to be kept.
    virtual bool setValues(const QString& application, const QString& section,
                           const QList<std::pair<QString, QString>>& values, QString* error = nullptr) = 0;
};

// Kept in the user's configuration directory, one INI file per application.
class UserSettingsStore : public SettingsStore {
public:
    // An empty directory means the platform's per-user configuration location.
    explicit UserSettingsStore(QString directory = QString());
    QString value(const QString& application, const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const override;
    void setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override;
    QHash<QString, QString> section(const QString& application, const QString& section) const override;
    bool setValues(const QString& application, const QString& section,
                   const QList<std::pair<QString, QString>>& values, QString* error = nullptr) override;
    QString fileName(const QString& application) const;

private:
    QString directory_;
};

template <>
struct ServiceDefault<SettingsStore> {
    static SettingsStore& instance();
};

inline SettingsStore& settingsStore() { return ServiceSlot<SettingsStore>::get(); }

}  // namespace platform
