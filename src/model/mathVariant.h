// Which exp and log this machine computes. The C library picks its code for
// them when the program starts, by what the processor offers, and the kinds
// differ in the last bit of a few results in a thousand: the kept outputs
// are reproduced bit for bit only where exp and log are of their kind.
#pragma once

#include <string>

// "fma" (x86-64 with fused multiply-add, the kind the kept outputs were
// made with), "no-fma" (x86-64 without it) or "unknown" (another kind),
// told by the bits of a few exp and log results.
const char* mathVariant();

// True when mathVariant() is the kind the kept outputs were made with.
bool mathReproducesKeptOutputs();

// "warning: ..." for a machine where that is not so.
std::string mathVariantWarning();
