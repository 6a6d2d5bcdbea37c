// One country's section of inpop.txt: population, vital rates and age
// structure.
#pragma once

#include <string_view>

#include "model/countryRecord.h"
#include "model/inputFile.h"

// Reads the next section into `country` (whose name and human capital the
// country data have set), leaving `inpopFile` at the start of the following
// section. The section (see inputTable.h): three lines of free text; then
// writeLine gets "%%%%%%%%%" and the ten characters of the name (the console
// line); one more line of free text; population, elderly participation and
// the five fertility rates; the twelve mortality rates; eighteen
// age-structure shares (age 0, ages 1-4, fifteen five-year bands 5-9 ..
// 75-79, age 80 and over), which may run over several lines. Builds the
// cohorts, the age groups and the labour force from them.
void readPopulationData(InputFile& inpopFile, CountryRecord& country,
                        void (*writeLine)(std::string_view));
