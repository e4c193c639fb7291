// SPDX-License-Identifier: MIT
#include "search/hit_line_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace morvane {

HitLineWriter::HitLineWriter(const RunSettings& run, const PassText& text, const PassRow& row)
    : text_(text),
      row_(row),
      factorials_(run.options.factorials),
      slotCount_(run.factorialSlotCount),
      markers_(FindBracketMarkers(text.text.data(), text.length)),
      slots_(FindFactorialSlots(text.text.data(), text.length)) {
  for (int slot = 0; slot < slots_.count; ++slot) {
    factorialDigits_[slot] = FactorialDigits(slots_.numbers[slot]);
  }
}

void HitLineWriter::Place(const Placement* placement) {
  std::copy_n(text_.text.begin(), text_.length, placed_.begin());
  char* text = placed_.data();
  for (int slot = 0; slot < slots_.count; ++slot) text[slots_.positions[slot]] = ' ';
  placedLength_ = static_cast<int>(std::strlen(text));
  if (placement == nullptr) {
    std::replace(text, text + text_.length, '#', ' ');
    std::replace(text, text + text_.length, '%', ' ');
    return;
  }
  BracketPositions positions{};
  for (int g = 0; g < placement->count; ++g) {
    positions[2 * g] = row_.openingAt[placement->groups[g].first];
    positions[2 * g + 1] = row_.closingAt[placement->groups[g].last];
  }
  PlacePairs(placement->count, text, markers_, positions);
}

bool HitLineWriter::Marked(std::uint32_t mask, int slot) const {
  const int bit = slotCount_ - 1 - slot;
  return bit >= 0 && ((mask >> bit) & 1) != 0;
}

void HitLineWriter::Write(const HitLineKind& kind, std::uint32_t mask, std::int64_t value,
                          std::vector<HitLine>& lines) const {
  // Written into one buffer first: the line is then allocated once.
  // Room for the tag, two texts (the second with up to seven more digits
  // per slot), two " = " and the value.
  std::array<char, 8 + 2 * kTextBufferSize + 7 * kTextBufferSize + 32> buffer;
  char* out = buffer.data();
  const auto put = [&out](const char* from, std::size_t count) {
    std::memcpy(out, from, count);
    out += count;
  };
  const char* placed = placed_.data();
  const auto placedLength = static_cast<std::size_t>(placedLength_);
  put(kind.tag, std::strlen(kind.tag));
  if (factorials_ && kind.showsMarkedText) {
    char* const marked = out;
    put(placed, placedLength);
    for (int slot = 0; slot < slots_.count; ++slot) {
      if (Marked(mask, slot)) marked[slots_.positions[slot]] = '!';
    }
    put(" = ", 3);
  }
  std::size_t from = 0;
  for (int slot = 0; factorials_ && slot < slots_.count; ++slot) {
    if (!Marked(mask, slot)) continue;
    put(placed + from, slots_.numberStarts[slot] - from);
    put(factorialDigits_[slot].data(), factorialDigits_[slot].size());
    from = slots_.positions[slot] + std::size_t{1};
  }
  put(placed + from, placedLength - from);
  put(" = ", 3);
  out = std::to_chars(out, buffer.data() + buffer.size(), value).ptr;
  lines.push_back({std::string(buffer.data(), out), kind.hitKinds});
}

}  // namespace morvane
