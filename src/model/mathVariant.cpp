#include "model/mathVariant.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

struct Probe {
  bool isExp;
  double argument;
  std::uint64_t withFma, withoutFma;  // the bits of the result
};

// Arguments whose results differ between the two kinds.
constexpr Probe probes[] = {
    {true, 0x1.a7d0ea60286ep+1, 0x403b6a0c8c5434a3, 0x403b6a0c8c5434a2},
    {true, -0x1.687622458aap-4, 0x3fed4de37165d2cf, 0x3fed4de37165d2ce},
    {true, 0x1.cab7bde725a3p+2, 0x4094423692a17005, 0x4094423692a17006},
    {false, 0x1.41a2156ba6893p+7, 0x40145230d47b2077, 0x40145230d47b2076},
    {false, 0x1.2fd096084f55p+8, 0x4016dd9cc040b10c, 0x4016dd9cc040b10d},
};

}  // namespace

const char* mathVariant() {
  bool fma = true, noFma = true;
  for (const Probe& probe : probes) {
    // Read at run time: a constant argument would be computed by the compiler.
    volatile double argument = probe.argument;
    const double result = probe.isExp ? std::exp(argument) : std::log(argument);
    const auto bits = std::bit_cast<std::uint64_t>(result);
    fma = fma && bits == probe.withFma;
    noFma = noFma && bits == probe.withoutFma;
  }
  return fma ? "fma" : noFma ? "no-fma" : "unknown";
}

bool mathReproducesKeptOutputs() { return mathVariant()[0] == 'f'; }

std::string mathVariantWarning() {
  return std::string("warning: this machine's exp and log are of another kind (") + mathVariant() +
         ") than those the kept outputs were made with (fma): results may differ in their last digits";
}
