// A file written whole at once, every step of it checked.
#pragma once

#include <string_view>

// Writes `text` as the whole of the file at `path`, replacing it. False when
// the open, a write or the close fails, with that failure's errno in `error`.
bool writeWholeText(const char* path, std::string_view text, int& error);
