#pragma once
// The command buttons' pictures, drawn at run time.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace printing {

// The pictures of the data views' command buttons, drawn at run time (16, 24, 32 and
// 48 pixels) on a transparent ground. The windows are right to left, so the step
// "forward" points left.
//
//   BACKOVER  arrow pointing left             SkipTop1  arrow to a bar, pointing left
//   NextOver  arrow pointing right            SkipTop2  arrow to a bar, pointing right
//   mNew      sheet with a green plus         mEdit     pencil
//   XDel3     red cross                       mFind     magnifier
//   mFilter   funnel                          mDataeX   two circling arrows
//   mPrint    printer                         mClose    door with an arrow leaving it
//   mSave     disk                            F1        arrow bending back (undo)
//
// Names compare without regard to case; an unknown name gives a null icon.
QIcon CommandIcon(const QString& resourceName);

// Every name CommandIcon knows, in the order above.
QStringList CommandIconNames();

}  // namespace printing
