/*
 * Checks a number's syntax in one pass from left to right, and converts a token that has passed.
 */
#include "model/numberText.h"

#include <cfenv>
#include <cstdlib>
#include <string>

namespace {

size_t countDigits(std::string_view text, size_t& i) {
  size_t start = i;
  while (i < text.size() && isDigit(text[i])) {
    ++i;
  }
  return i - start;
}

}  // namespace

bool isNumberToken(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  size_t digits = countDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += countDigits(text, i);
  }
  // Rejects "-." and an empty text, while "5." and ".5" pass.
  if (digits == 0) {
    return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    if (countDigits(text, i) == 0) {
      return false;
    }
  }
  // Anything left over, as in "1.5x", makes it no number.
  return i == text.size();
}

double numberTokenValue(std::string_view token) {
  const std::string text(token);
  std::fenv_t savedEnvironment;
  // Overflow or rounding in strtod then cannot trap, and fesetenv drops the flags it raised.
  std::feholdexcept(&savedEnvironment);
  const double value = std::strtod(text.c_str(), nullptr);
  std::fesetenv(&savedEnvironment);
  return value;
}
