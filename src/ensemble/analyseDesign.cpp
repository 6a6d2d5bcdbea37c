// The analysis's view of a design file, read by the ensemble's design parser.
#include "ensemble/analyse.h"

AnalysisDesign analysisDesignOf(const std::filesystem::path& designFile) {
  throw EnsembleFileError("cannot read " + designFile.string() + ": the design parser is not built yet");
}
