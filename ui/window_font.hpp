// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

#include <span>

namespace morvane {

// A family and a pixel size in which every text of the window fits its field.
struct WindowFontChoice {
  const char* family;
  int pixelSize;
};

// Best first: the nearest to the design's 8-point sans (11 pixels) first.
std::span<const WindowFontChoice> WindowFontChoices();

// The first choice whose family is installed; the first choice when none is.
QFont WindowFont();

// The choice's font.
QFont FontOf(const WindowFontChoice& choice);

}  // namespace morvane
