/*
 * Fixed pixel size and screen place of the main window, and the start of its title.
 */
#pragma once

namespace tickwell {

inline constexpr int kClientWidth = 300;
inline constexpr int kClientHeight = 280;
inline constexpr int kWindowX = 200;
inline constexpr int kWindowY = 200;
inline constexpr const char* kTitlePrefix = "Tickwell V";

}  // namespace tickwell
