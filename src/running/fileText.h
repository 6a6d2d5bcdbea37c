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

// A text made piece by piece: `produce` calls `put` with each piece in turn.
using TextSink = std::function<void(std::string_view piece)>;
using TextProducer = std::function<void(const TextSink& put)>;

// replaceWholeFile with the text of `produce`, written a megabyte at a time,
// so that no more of it is ever held.
void replaceWholeFile(const std::filesystem::path& file, const TextProducer& produce);

// Whether `file` holds exactly the text of `produce`, compared a block at a
// time; false for a file that does not exist. Throws as readWholeFile.
bool fileHoldsText(const std::filesystem::path& file, const TextProducer& produce);

// The SHA-1 digest of `text` in hexadecimal.
std::string digestOf(std::string_view text);
