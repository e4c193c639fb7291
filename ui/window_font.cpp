// SPDX-License-Identifier: MIT
#include "window_font.hpp"

#include <QFontDatabase>

#include <array>

namespace morvane {

namespace {

// The 11-digit total of the longest run and the longest row label leave no
// room for a font of normal width at 11 pixels: Liberation Sans and DejaVu
// Sans Condensed both clip them. A narrow family keeps the design's size.
constexpr std::array kChoices = {
    WindowFontChoice{"Liberation Sans Narrow", 11},
    WindowFontChoice{"DejaVu Sans Condensed", 10},
};

}  // namespace

std::span<const WindowFontChoice> WindowFontChoices() { return kChoices; }

QFont FontOf(const WindowFontChoice& choice) {
  QFont font(QString::fromLatin1(choice.family));
  font.setPixelSize(choice.pixelSize);
  return font;
}

QFont WindowFont() {
  for (const WindowFontChoice& choice : kChoices)
    if (QFontDatabase::hasFamily(QString::fromLatin1(choice.family))) return FontOf(choice);
  return FontOf(kChoices.front());
}

}  // namespace morvane
