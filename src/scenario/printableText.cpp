/*
 * Tests each byte as unsigned, so that bytes from 128 up (UTF-8) pass unchanged while a line end
 * becomes \x0A.
 */
#include "scenario/printableText.h"

#include <cstdio>

std::string printableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}
