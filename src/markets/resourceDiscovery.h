// Resource exploration: spending turns into discoveries that reach the
// resource reserve five years later, with returns that fall as the
// cumulative discoveries approach the initial reserve.
#pragma once

#include "model/countryRecord.h"

// Adds the discovery that matures this year to the reserve, shifts the
// discovery pipeline, and puts this year's discovery from
// `explorationSpending` at its end.
void exploreResources(CountryRecord& country);
