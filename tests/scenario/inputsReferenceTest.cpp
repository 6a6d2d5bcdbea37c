// docs/inputs.md is generated from the input table and must not fall behind it.

#include <gtest/gtest.h>

#include "run/worldRun.h"
#include "scenario/inputsReference.h"

namespace {

TEST(InputsReference, DocsPageIsUpToDate) {
  const std::string path = std::string(WORLDSIM_SOURCE_DIR "/") + inputsReferencePath;
  // Comparing inside EXPECT_TRUE keeps a failure down to the hint below; EXPECT_EQ would also
  // print both whole pages.
  EXPECT_TRUE(readWholeFile(path) == inputsReference())
      << path << " is stale: regenerate it with `make inputs-doc` and commit it";
}

TEST(InputsReference, ListsEveryNameOnce) {
  const std::string page = inputsReference();
  for (const InputSection section :
       {InputSection::world, InputSection::country, InputSection::population}) {
    for (const InputDefinition& d : inputsOf(section)) {
      // The closing backtick keeps a name from matching the start of a longer one.
      const std::string name = std::string(section == InputSection::world ? "`world." : "`COUNTRY.") +
                               d.name + "`";
      EXPECT_NE(page.find(name), std::string::npos) << name;
      // A missing name gives npos from both searches, so only the check above reports it.
      EXPECT_EQ(page.find(name), page.rfind(name)) << name;
    }
  }
}

}  // namespace
