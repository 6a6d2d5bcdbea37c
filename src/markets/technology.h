// Technology growth from research, and the poor countries' catching up on
// the technology of the countries that invest in them.
#pragma once

#include <array>

#include "model/countryRecord.h"

// Smooths the country's research spending into `smoothedResearch` (never
// below 1), applies the gain that entered its ten-year `technologyPipeline`
// ten years ago to all three sectors' technology, and puts this year's gain
// (which grows with its service human capital) at the end of the pipeline.
void advanceTechnology(int year, CountryRecord& country, double diffusionCoefficient);

// Moves one poor-country sector's `technology` towards the investors'
// `sourceTechnology` in proportion to the share of its capital that arrived
// this year; a sector at or above the investors' level keeps its own.
void catchUpTechnology(double& technology, double relativeSkill,
                       double inflowShare, double sourceTechnology);
