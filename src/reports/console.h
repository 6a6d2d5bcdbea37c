// The progress console: whole lines in program order, on standard output.
#pragma once

#include <string_view>

void consoleLine(std::string_view text);

// Makes the lines written so far reach the terminal (once a year at least).
void flushConsole();
