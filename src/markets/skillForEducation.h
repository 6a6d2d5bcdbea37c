// Human capital of the entrants to working age, read off a curve through
// the education spending typical of the poor, middle and rich groups.
#pragma once

// Skill reached with education spending `spending` per school-age child:
// a square-root rise up to the poor benchmark, straight lines between the
// benchmarks, proportional growth up to twice the rich benchmark and
// square-root growth beyond it.
double skillForEducation(double poorBenchmark, double middleBenchmark,
                         double richBenchmark, double richLevel,
                         double middleLevel, double poorLevel,
                         double spending);
