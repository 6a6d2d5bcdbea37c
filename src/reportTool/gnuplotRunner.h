// Runs gnuplot on a script file, without a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// `text` as a gnuplot string constant: in single quotes, each quote
// doubled (gnuplot expands nothing inside single quotes); control characters,
// which could end the string's line, become '?'.
std::string gnuplotString(std::string_view text);

// Runs `gnuplot scriptName` with `workingDirectory` as its working directory
// and standard input from /dev/null, and waits for it. Throws
// std::runtime_error when gnuplot cannot be started or fails.
void runGnuplot(const std::filesystem::path& workingDirectory, const std::string& scriptName);
