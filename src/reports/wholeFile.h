// A file written whole at once, every step of it checked.
#pragma once

#include <functional>
#include <string_view>

// Writes `text` as the whole of the file at `path`, replacing it. False when
// the open, a write or the close fails, with that failure's errno in `error`.
bool writeWholeText(const char* path, std::string_view text, int& error);

// The same, but written under a temporary name in the same directory
// (NAME.partial, or one of this process if that is taken),
// synced and then renamed to `path`: a reader sees the old file or the whole
// new one, never a part, and a hard link to the old file keeps the old text.
// On failure the temporary file is removed and `path` is left as it was.
bool replaceWholeText(const char* path, std::string_view text, int& error);

// The same with the text in pieces: `produce` calls its argument with each
// piece in turn (which returns false once a write has failed) and returns
// false to give up; so a file larger than memory can be replaced.
using TextPieces = std::function<bool(const std::function<bool(std::string_view piece)>& write)>;
bool replaceWholeTextInPieces(const char* path, const TextPieces& produce, int& error);
