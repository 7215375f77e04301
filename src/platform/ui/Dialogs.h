#pragma once
// The file and colour dialog services: the real dialogs, and the interface tests
// script.

#include "platform/os/Service.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace platform::ui {

// File dialogs. The filter is in the program's form, "Description (*.ext)|*.ext|…";
// the result is the chosen path, or empty when the user cancelled.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString defaultExtension;  // with or without the leading dot
    QString fileName;          // proposed name or path
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
};

class ColorDialog {
public:
    virtual ~ColorDialog() = default;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
};

class QtFileDialogs : public FileDialogs {
public:
    QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFileName(QWidget* parent, const FileDialogRequest& request) override;
};

class QtColorDialog : public ColorDialog {
public:
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
};

// "Text (*.txt)|*.txt|All (*.*)|*.*" → "Text (*.txt);;All (*.*)"
QString qtFilterOf(const QString& programFilter);

}  // namespace platform::ui

namespace platform {
template <>
struct ServiceDefault<ui::FileDialogs> {
    static ui::FileDialogs& instance();
};
template <>
struct ServiceDefault<ui::ColorDialog> {
    static ui::ColorDialog& instance();
};
}  // namespace platform

namespace platform::ui {
inline FileDialogs& fileDialogs() { return ServiceSlot<FileDialogs>::get(); }
inline ColorDialog& colorDialog() { return ServiceSlot<ColorDialog>::get(); }
}  // namespace platform::ui
