// The input table for people: the listing of --list-inputs (every name with
// its value in a world) and the reference page docs/inputs.md.
#pragma once

#include <string>
#include <vector>

#include "scenario/effectiveWorld.h"

// An input's role for people: "parameter", "starting state", "first years
// only (years 1-5)" ...
std::string roleText(const InputUse& use);

// One line per input, tab-separated: name, value, unit, range; a header
// line first.
std::string listInputs(const std::vector<InputValue>& values);

// The whole text of docs/inputs.md.
std::string inputsReference();

// The reference page's place in the source tree, from the project's root.
constexpr const char* inputsReferencePath = "docs/inputs.md";
