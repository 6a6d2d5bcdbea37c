/*
 * Passes runWorld an opening step that makes the record, writes it and then opens the run's files.
 * The order matters: the directory must be claimed and its records written before openRunFiles
 * works there.
 */
#include "scenario/recordedWorldRun.h"

#include "run/runFiles.h"
#include "scenario/recordedRun.h"

RunOutcome runRecordedWorld(RunFiles& files, const std::function<RecordedWorld()>& record,
                            const std::string& directory, Observers observers,
                            std::span<const OutputFile> others, const StopRequest* stop) {
  return runWorld(files, observers, [&](RunFiles& opened) {
    const RecordedWorld recorded = record();
    writeRecordedWorld(opened.outputLock, directory, recorded.world, recorded.record);
    WorldTexts texts = recorded.world.run;
    // Names the recorded copies instead of the files the world was read from.
    texts.inputName = pathIn(directory, "input.txt");
    texts.inpopName = pathIn(directory, "inpop.txt");
    openRunFiles(opened, texts, directory, others);
  }, stop);
}
