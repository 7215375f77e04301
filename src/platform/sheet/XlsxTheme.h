#pragma once
// The theme part every workbook carries: the spreadsheet's default theme, which the
// default font and the theme colours of the styles refer to.

namespace platform::sheet {

extern const char kOfficeTheme[];

}  // namespace platform::sheet
