// libFuzzer target for the two input readers. One fuzz input holds both
// files: the bytes before the first NUL are input.txt, the bytes after it
// inpop.txt (no NUL: all of it is input.txt and inpop.txt is empty). They are
// read as a run reads them: the world lines, the world values copied into the
// seven countries, the seven country sections, then the seven population
// sections.
//
// A read either completes or stops with a RunError whose number is one the
// program documents for bad input; any other number aborts, and so does
// anything the sanitizers catch or an exception of another type.
//
// Floating-point traps stay off here (a trap would end the fuzzer process):
// an overflow while the readers build the cohorts gives infinity instead of
// the run's stop with 205, which is fine for what is checked.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "model/countryData.h"
#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "model/populationData.h"
#include "model/runError.h"
#include "model/worldValues.h"

namespace {


bool isDocumentedNumber(int number) {
  switch (number) {
    case fileNotFound:
    case pathNotFound:
    case accessDenied:
    case readFault:
    case writeFault:
    case invalidNumericFormat:
    case divisionByZero:
    case floatingOverflow:
    case invalidFloatingOperation:
      return true;
    default:
      return false;
  }
}

InputFile inMemory(const char* name, std::string content) {
  InputFile file;
  file.name = name;
  file.content = std::move(content);
  file.warnedAtEnd = true;  // keeps the end-of-file warning off standard error
  return file;
}

// A reader must never leave its position beyond the end or its line count
// below 1.
void checkPosition(const InputFile& file) {
  if (file.position > file.content.size() || file.line < 1) {
    std::abort();
  }
}

void readBothFiles(InputFile& input, InputFile& inpop) {
  const WorldValues world = readWorldValues(input);
  checkPosition(input);
  // A number that was read is finite: one beyond the range of a double stops
  // the read with 205 instead.
  const ProductionValues& p = world.production;
  for (double value : {p.worldIndustryProductivity, p.worldServiceProductivity,
                       p.worldResourceProductivity, p.worldIndustryLabourExponent,
                       p.worldIndustryCapitalExponent, p.worldIndustryResourceExponent,
                       p.worldServiceLabourExponent, p.worldServiceCapitalExponent,
                       p.worldServiceResourceExponent, p.worldResourceLabourExponent,
                       p.worldResourceCapitalExponent, world.prices.servicePrice,
                       world.prices.industryPrice, world.prices.resourcePrice,
                       world.depreciationRate}) {
    if (!std::isfinite(value)) {
      std::abort();
    }
  }
  static CountryRecord countries[countryCount + 1];
  for (int k = 1; k <= countryCount; ++k) {
    countries[k] = CountryRecord{};
    copyWorldValues(p, countries[k]);
  }
  for (int k = 1; k <= countryCount; ++k) {
    readCountryData(input, countries[k], {});
    checkPosition(input);
    if (countries[k].name.size() != 10 || countries[k].name[9] != ' ') {
      std::abort();
    }
  }
  for (int k = 1; k <= countryCount; ++k) {
    readPopulationData(inpop, countries[k], {});
    checkPosition(inpop);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* separator = std::memchr(bytes, '\0', size);
  size_t inputSize = separator == nullptr ? size : static_cast<size_t>(static_cast<const char*>(separator) - bytes);
  InputFile input = inMemory("input.txt", std::string(bytes, inputSize));
  InputFile inpop = inMemory(
      "inpop.txt", separator == nullptr ? std::string() : std::string(bytes + inputSize + 1, size - inputSize - 1));
  try {
    readBothFiles(input, inpop);
  } catch (const RunError& error) {
    if (!isDocumentedNumber(error.number)) {
      std::abort();
    }
  }
  return 0;
}
