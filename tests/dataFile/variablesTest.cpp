// The variable dictionary: one entry per name, each with a unit and a
// meaning; every report field is one variable's; docs/variables.md is made
// from it.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/variables.h"
#include "model/inputTable.h"
#include "run/worldRun.h"

namespace {

TEST(VariableDictionary, NamesAreUniqueAndEveryEntryIsDescribed) {
  std::set<std::string_view> names;
  for (const Variable& variable : variables()) {
    EXPECT_TRUE(names.insert(variable.name).second) << variable.name << " is there twice";
    EXPECT_FALSE(variable.unit.empty()) << variable.name;
    EXPECT_FALSE(variable.meaning.empty()) << variable.name;
    EXPECT_FALSE(variable.steps.empty()) << variable.name << " names no step of the model page";
    EXPECT_EQ(variable.name.find(','), std::string_view::npos) << variable.name;
    EXPECT_EQ(&variable, findVariable(variable.name));
  }
  EXPECT_EQ(nullptr, findVariable("noSuchVariable"));
}

// So that the report tool can name every column it reads by the dictionary.
TEST(VariableDictionary, EveryReportFieldIsOneVariable) {
  std::set<const Variable*> used;
  for (const ReportLayout& report : reportLayouts) {
    for (const LineGroup& group : report.period) {
      for (const LineLayout& line : group.lines) {
        for (const SegmentLayout& segment : line.segments) {
          for (const FieldLayout& field : segment.fields) {
            const Variable* variable = variableOfReportField(field);
            ASSERT_NE(nullptr, variable) << report.fileName << " " << field.variable;
            EXPECT_TRUE(used.insert(variable).second || reportFilesOf(field).find(',') !=
                                                            std::string::npos)
                << variable->name << " holds two report fields";
          }
        }
      }
    }
  }
}

// An input and a variable of the same name are the same record field: they
// share the unit. Names of inputs that are no variable must not be taken
// by a different quantity either, so only the ones in both are compared.
TEST(VariableDictionary, SharesUnitsWithTheInputsOfTheSameName) {
  int shared = 0;
  for (InputSection section : {InputSection::world, InputSection::country, InputSection::population}) {
    for (const InputDefinition& input : inputsOf(section)) {
      const Variable* variable = findVariable(input.name);
      if (variable == nullptr) continue;
      ++shared;
      EXPECT_EQ(std::string_view(input.unit), variable->unit) << input.name;
      EXPECT_EQ(section == InputSection::world, variable->scope == VariableScope::world)
          << input.name;
    }
  }
  EXPECT_GE(shared, 10);
}

TEST(VariableDictionary, DocumentIsUpToDate) {
  const std::string path = WORLDSIM_SOURCE_DIR "/docs/variables.md";
  std::string written;
  try {
    written = readWholeFile(path);
  } catch (const std::exception&) {
  }
  EXPECT_TRUE(written == variablesMarkdown())
      << "docs/variables.md is stale: the dictionary in src/data/variables.cpp changed. "
         "Regenerate it with `make variables-doc` and commit it.";
}

}  // namespace
