#pragma once
// The main window's image list: the pictures the report windows take for their
// buttons by key. Drawn here, one small set in the program's colours.

#include <QIcon>
#include <QStringList>

namespace shell {

// "PicTreeBack", "Report1", "Blank", "Exit", "Excel", "right", "Report", "left",
// "Label", "Mouse", "lt"; a null icon for any other key.
QIcon ImageListPicture(const QString& key);
QStringList ImageListPictureKeys();

}  // namespace shell
