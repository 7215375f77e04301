#pragma once
// The program's fonts: the Windows font names the windows ask for, mapped once to
// installed fonts.

namespace platform::ui {

// Maps the Windows font names that the windows ask for to installed fonts, and sets
// the application's default font. Call once, after the application object exists.
void installFontSubstitutions();

}  // namespace platform::ui
