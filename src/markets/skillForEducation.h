// Human capital of the entrants to working age, read off a curve through
// the education spending typical of the poor, middle and rich groups.
#pragma once

#include "model/groupValues.h"
#include "model/recentResults.h"

// Skill reached with education spending `spending` per school-age child:
// a square-root rise up to the poor benchmark, straight lines between the
// benchmarks, proportional growth up to twice the rich benchmark and
// square-root growth beyond it.
// `benchmarks` are the groups' spending, `levels` the skills they reach; the
// power of twice the rich benchmark is kept in `richRoot` (the planner's
// trials of one year ask for it again and again).
double skillForEducation(const EducationBenchmarks& benchmarks, const StartHumanCapitals& levels,
                         double spending, RecentPowers<1>& richRoot);
