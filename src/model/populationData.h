// One country's section of inpop.txt: population, vital rates and age
// structure.
#pragma once

#include <functional>
#include <string_view>

#include "model/countryRecord.h"
#include "model/inputFile.h"

// Reads the next section into `country` (whose name and human capital the
// country data have set), leaving `inpopFile` at the start of the following
// section. The lines are laid out by the input table (inputTable.h); after
// the first three, which are free text, writeLine gets "%%%%%%%%%" and the
// ten characters of the name (the console line). The eighteen age-structure
// shares may run over several lines. Builds the cohorts, the age groups and
// the labour force from them.
void readPopulationData(InputFile& inpopFile, CountryRecord& country,
                        const std::function<void(std::string_view)>& writeLine);
