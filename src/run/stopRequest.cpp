/*
 * Builds the message of a requested stop and raises it as an error.
 */
#include "run/stopRequest.h"

#include <string>

void StopRequest::raiseStop(const StopCause& cause, int year) {
  raiseRunError(cause.number, std::string(cause.name) + " at the start of year " + std::to_string(year) +
                                  "; the reports hold the years before it");
}
