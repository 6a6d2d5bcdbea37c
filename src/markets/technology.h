// Technology growth from research, and the poor countries' catching up on
// the technology of the countries that invest in them.
#pragma once

#include <array>

// Smooths research spending into `smoothedResearch` (never below 1), applies
// the gain that entered the ten-year pipeline ten years ago to all three
// sectors, and puts this year's gain at the end of the pipeline.
void advanceTechnology(int year, std::array<double, 11>& technologyPipeline,
                       double& serviceTechnology, double& industryTechnology,
                       double& resourceTechnology, double& smoothedResearch,
                       double researchSpending, double diffusionCoefficient,
                       double humanCapital);

// Moves one poor-country sector's `technology` towards the investors'
// `sourceTechnology` in proportion to the share of its capital that arrived
// this year; a sector at or above the investors' level keeps its own.
void catchUpTechnology(double& technology, double relativeSkill,
                       double inflowShare, double sourceTechnology);
