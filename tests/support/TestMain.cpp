// Test main: the program's application object, offscreen, so window tests run without a
// display, and the window fonts of the program.
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application object, so that tests go through its last catch.
    platform::ui::Application app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    platform::ui::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
