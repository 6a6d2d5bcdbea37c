// The current simulated year, 1..102. Readable by every routine (many behave
// differently in the first years); only the yearly cycle changes it.
#pragma once

extern int year;
