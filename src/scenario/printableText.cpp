/*
 * Turns text into one printable line in a single pass that escapes control bytes. Text over the
 * limit is cut in the middle first, and the number of source bytes dropped is stated in the gap.
 */
#include "scenario/printableText.h"

#include <cstdio>

namespace {

// A message longer than this keeps its start and its end.
constexpr size_t longestShown = 1000, shownStart = 400, shownEnd = 300;

// In UTF-8 each byte after a character's first has the bits 10xxxxxx.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void appendPrintable(std::string& shown, std::string_view text) {
  for (char c : text) {
    // Where char is signed, UTF-8 bytes would compare below 32 and be escaped without this
    // conversion.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string shown;
  if (text.size() <= longestShown) {
    shown.reserve(text.size());
    appendPrintable(shown, text);
    return shown;
  }
  // Cut between characters, not inside one.
  size_t head = shownStart, tail = text.size() - shownEnd;
  while (head > 0 && continuesCharacter(text[head])) --head;
  while (tail < text.size() && continuesCharacter(text[tail])) ++tail;
  appendPrintable(shown, text.substr(0, head));
  // For 1200 bytes of ASCII, head is 400 and tail 900, so 500 are reported.
  shown += " ... (" + std::to_string(tail - head) + " bytes left out) ... ";
  appendPrintable(shown, text.substr(tail));
  return shown;
}
