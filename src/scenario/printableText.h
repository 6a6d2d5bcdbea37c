// User text made safe to print in a one-line message.
#pragma once

#include <string>
#include <string_view>

// `text` with each control byte (a NUL, a line end, an escape, DEL) shown
// as \xNN; everything else, UTF-8 included, as it is. Of a text longer than
// 1000 bytes only the first 400 and the last 300 are shown, with how many
// bytes are left out between them.
std::string printableText(std::string_view text);
