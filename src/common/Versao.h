#pragma once

namespace velt {

// The program's version: the main window's caption, the about box, the printed reports and the
// layout version of every transmission line.
inline constexpr const char* kVersao = "1.0.5.0";

}  // namespace velt
