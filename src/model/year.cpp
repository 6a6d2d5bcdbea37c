/*
 * Defines the program's single year counter, which starts at 1.
 */
#include "model/year.h"

int year = 1;
