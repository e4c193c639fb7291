// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/shared_parts_image.hpp"

#include <cstddef>
#include <vector>

namespace morvane::test_support {

// A store saved into an image and loaded back; `whole` tells whether the
// load read the image to its end.
template <class Store>
Store ReadBack(const Store& store, bool& whole) {
  ImageWriter writer;
  store.Save(writer);
  const std::vector<std::byte> image = writer.Take();
  ImageReader reader(image);
  Store read;
  read.Load(reader);
  whole = reader.AtEnd();
  return read;
}

}  // namespace morvane::test_support
