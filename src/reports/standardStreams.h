// Standard input, output and error that are surely open.
#pragma once

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed (as when
// a program is started with 2>&-), so that no file the program opens takes
// its place and receives its messages. Call first thing.
void holdStandardStreams();
