// The last year of every run.
#pragma once

inline constexpr int finalYear = 102;
