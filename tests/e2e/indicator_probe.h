#pragma once

#include "x_session.h"

namespace tickwell::testing {

// Where the speaker picture is in the client area.
inline constexpr int kIndicatorX = 15, kIndicatorY = 246;

// Whether the indicator shows the sounding speaker: its waves are the only green in the window.
inline bool speakerOnShown(XSession& x, Window window) {
  for (int row = 0; row < 34; ++row) {
    for (int column = 17; column < 32; column += 2) {
      const unsigned long rgb = x.pixel(window, kIndicatorX + column, kIndicatorY + row);
      const int r = static_cast<int>(rgb >> 16), g = static_cast<int>(rgb >> 8 & 0xff), b = static_cast<int>(rgb & 0xff);
      if (g > r + 40 && g > b + 40) return true;
    }
  }
  return false;
}

}  // namespace tickwell::testing
