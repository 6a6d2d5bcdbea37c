// The ensemble's whole-file reads and writes, each failing loudly: a file
// that cannot be read or written is an error naming it, never "" or false.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The whole of `file`. Throws std::runtime_error "cannot read FILE: why".
std::string readWholeFile(const std::filesystem::path& file);
// The same into `text`, whose storage is reused from call to call.
void readWholeFile(const std::filesystem::path& file, std::string& text);

// Calls `each(line, start, whole)` for every line of `file` in order, read a
// block at a time: the line without its line end, its offset in the file
// and whether a line end closes it (only the last line may lack one).
// Throws as readWholeFile.
void forEachFileLine(const std::filesystem::path& file,
                     const std::function<void(std::string_view line, std::uint64_t start, bool whole)>& each);

// Replaces `file` by a whole new one (written under a temporary name, synced,
// renamed): a reader never sees part of it. Throws "cannot write FILE: why".
void replaceWholeFile(const std::filesystem::path& file, const std::string& text);

// The SHA-1 digest of `text` in hexadecimal.
std::string digestOf(std::string_view text);
