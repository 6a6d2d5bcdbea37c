// A lower layer that includes a higher one.
#pragma once
#include "model/record.h"
#include "run/cycle.h"
