// Runs of the program with changes: they give the reports of the same change
// made by hand, record a world that repeats the run, apply files and options
// in the order given, and on every error leave all directories as they were.

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <map>

#include <sys/wait.h>

#include "run/worldRun.h"

namespace fs = std::filesystem;

namespace {

const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";

// A scratch directory holding a copy of the example world in "world/" and
// an empty "work/" to run in.
std::string scratchWithWorld() {
  const std::string scratch = makeScratchDirectory();
  fs::create_directories(scratch + "/world");
  fs::create_directories(scratch + "/work");
  copyWorld(exampleDirectory, scratch + "/world");
  return scratch;
}

// Every file of a directory tree with its content.
std::map<std::string, std::string> snapshot(const std::string& directory) {
  // Keys are paths relative to the directory and the map sorts them, so two snapshots compare
  // equal whatever order the iterator visits the files in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string relative = fs::relative(entry.path(), directory).string();
    // Directories get an entry too, so a run that merely creates an empty directory also changes
    // the snapshot.
    files[relative] = entry.is_regular_file() ? readWholeFile(entry.path().string()) : "<dir>";
  }
  return files;
}

void replaceOnce(const std::string& path, const std::string& before, const std::string& after) {
  std::string text = readWholeFile(path);
  const size_t at = text.find(before);
  // A failed ASSERT returns before the write, so the file is edited exactly once or not at all.
  ASSERT_NE(at, std::string::npos) << before;
  // Searching from at + 1, not from the end of the match, also finds a second occurrence that
  // overlaps the first.
  ASSERT_EQ(text.find(before, at + 1), std::string::npos) << before << " is not unique";
  text.replace(at, before.size(), after);
  writeWholeFile(path, text);
}

std::string shortestText(double value) {
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double. It
  // adds no terminator, so the string is built from the returned end pointer; 32 characters hold
  // any double in this form.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

struct HandEdit {
  const char* option;    // the change on the command line
  const char* file;      // the file the hand edit changes
  // Both begin with a newline, which ties the match to the start of a row, and carry enough of
  // what follows the value to be unique in the file.
  std::string before, after;  // the text around the value, before and after the edit
};

TEST(ScenarioRun, SetAndScaleGiveTheReportsOfTheSameHandEdit) {
  // The scaled population is computed here with the same double multiplication, 92.9 * 1.1,
  // instead of a rounded literal, because the input files are compared byte for byte below.
  const HandEdit edits[] = {
      {"--set rich1.educationShare=0.06", "input.txt", "\n0.05 0.05 38000", "\n0.06 0.05 38000"},
      {"--scale poor2.population=1.1", "inpop.txt", "\n92.9 ",
       std::string("\n").append(shortestText(92.9 * 1.1)).append(" ")},
  };
  for (const HandEdit& edit : edits) {
    const std::string scratch = scratchWithWorld();
    fs::create_directories(scratch + "/byHand");
    fs::copy(scratch + "/world", scratch + "/byHand");
    replaceOnce(scratch + "/byHand/" + edit.file, edit.before, edit.after);
    // Without options the program reads the world in its working directory and writes the reports
    // beside it, so byHand serves as both input and output.
    const WorldRun byHand = runProgramApart(scratch + "/byHand", "");
    ASSERT_EQ(byHand.exitCode, 0) << byHand.errors;
    const WorldRun changed = runProgramApart(
        scratch + "/work", std::string("--in ../world --out ../out ") + edit.option);
    ASSERT_EQ(changed.exitCode, 0) << changed.errors;
    EXPECT_EQ(changed.console, byHand.console) << edit.option;
    EXPECT_EQ("", reportDifferences(scratch + "/byHand", scratch + "/out")) << edit.option;
    for (const char* name : {"input.txt", "inpop.txt"}) {
      // The output directory also receives the world as changed, and its number formatting must
      // match the hand edit exactly.
      EXPECT_EQ(readWholeFile(scratch + "/out/" + name), readWholeFile(scratch + "/byHand/" + name))
          << edit.option << " " << name;
    }
    // Guards against a change that both runs ignore: their reports would agree with each other,
    // but then also with the stored baseline.
    EXPECT_NE(readWholeFile(scratch + "/out/gdp.txt"),
              readWholeFile(WORLDSIM_SOURCE_DIR "/tests/data/baseline/expected/gdp.txt"))
        << edit.option << " changed nothing";
  }
}

TEST(ScenarioRun, TheRecordedRunRepeatsItself) {
  const std::string scratch = scratchWithWorld();
  writeWholeFile(scratch + "/work/scenario.txt",
                 "# poorer schooling, dearer capital\n*.educationShare *= 0.9\n"
                 "poor*.interestRate = 0.12\nrich1.name = \"Atlantis\"\n");
  const WorldRun first = runProgramApart(
      scratch + "/work",
      "--in ../world --scenario scenario.txt --scale world.depreciationRate=1.1 --out ../first");
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const std::string record = readWholeFile(scratch + "/first/changes.txt");
  EXPECT_NE(record.find("*.educationShare *= 0.9  # scenario.txt line 2"), std::string::npos) << record;
  EXPECT_NE(record.find("world.depreciationRate *= 1.1  # --scale"), std::string::npos) << record;
  EXPECT_NE(record.find("rich1.name: \"rich1\" -> \"Atlantis\""), std::string::npos) << record;

  // The recorded directory run again with no options.
  fs::create_directories(scratch + "/again");
  copyWorld(scratch + "/first", scratch + "/again");
  const WorldRun again = runProgramApart(scratch + "/again", "");
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_EQ(again.console, first.console);
  EXPECT_EQ("", reportDifferences(scratch + "/first", scratch + "/again"));

  // The record applied to the world again makes the same files.
  const WorldRun replayed = runProgramApart(
      scratch + "/work", "--in ../world --scenario ../first/changes.txt --list-inputs");
  // The input files in ../first already hold the changes: rich1.educationShare went from 0.05 to
  // 0.045. Were the recorded factor 0.9 applied to them once more, this listing would show 0.0405
  // and differ from the replay.
  const WorldRun original = runProgramApart(scratch + "/work", "--in ../first --list-inputs");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
  EXPECT_EQ(replayed.console, original.console);
}

TEST(ScenarioRun, FilesAndOptionsApplyInTheOrderGiven) {
  const std::string scratch = scratchWithWorld();
  writeWholeFile(scratch + "/work/a.txt", "rich1.educationShare = 0.06\n");
  writeWholeFile(scratch + "/work/b.txt", "rich1.educationShare *= 2\n");
  struct Case {
    const char* arguments;
    const char* value;
  };
  // Each change acts on the value left by the one before it, whether it comes from a file or an
  // option. With a.txt first, b.txt doubles 0.06 to 0.12; with b.txt first, its 0.1 is overwritten
  // by 0.06. In the scale case 0.05 * 3 * 2 ends in ...04 because nothing is rounded between the
  // steps.
  for (const Case& c : {Case{"--scenario a.txt --set rich1.educationShare=0.07", "0.07"},
                        Case{"--set rich1.educationShare=0.07 --scenario a.txt", "0.06"},
                        Case{"--scenario a.txt --scenario b.txt", "0.12"},
                        Case{"--scenario b.txt --scenario a.txt", "0.06"},
                        Case{"--scale rich1.educationShare=3 --scenario b.txt", "0.30000000000000004"},
                        Case{"", "0.05"}}) {
    const WorldRun listed = runProgramApart(
        scratch + "/work", std::string("--in ../world --list-inputs ") + c.arguments);
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    // The newline and the tabs bound the match to one whole name and one whole value, so 0.06
    // cannot match a longer number that starts with it.
    const std::string line = std::string("\nrich1.educationShare\t") + c.value + "\t";
    EXPECT_NE(listed.console.find(line), std::string::npos) << c.arguments;
  }
}

TEST(ScenarioRun, AValueOutsideItsRangeWarnsAndTheRunGoesOn) {
  const std::string scratch = scratchWithWorld();
  // A number outside its range only warns, unlike text that is no number, which ends the run with
  // exit code 65 in the next test.
  const WorldRun warned = runProgramApart(
      scratch + "/work", "--in ../world --out ../out --set rich2.mortality.80+=1.2");
  EXPECT_EQ(warned.exitCode, 0) << warned.errors;
  EXPECT_NE(warned.errors.find("warning: rich2.mortality.80+ = 1.2 lies outside its range [0, 1]"),
            std::string::npos)
      << warned.errors;
}

TEST(ScenarioRun, EveryErrorHasItsExitCodeAndTouchesNothing) {
  const std::string scratch = scratchWithWorld();
  const std::string work = scratch + "/work";
  writeWholeFile(work + "/bad.txt", "# a scenario\n\nrich1.educationShare 0.06\n");
  writeWholeFile(work + "/unknown.txt", "rich1.educatonShare = 0.06\n");
  // The explicit length keeps the zero byte, at which a plain C string would end: 24 characters up
  // to the 1, then the zero byte, x and the newline make 27.
  writeWholeFile(work + "/nul.txt", std::string("rich1.educationShare = 1\0x\n", 27));
  // Reports of an earlier run in the output directory, and a world of its own.
  fs::create_directories(scratch + "/out");
  // The old reports have content no run would write, so overwriting or removing even one of them
  // shows in the snapshot.
  for (const std::string& name : reportNames()) writeWholeFile(scratch + "/out/" + name, "old\r\n");
  writeWholeFile(scratch + "/out/changes.txt", "# an earlier run\n");
  fs::create_directories(scratch + "/foreign");
  // An input.txt with no changes.txt beside it: the program must take this for somebody's own
  // world and refuse to write here.
  writeWholeFile(scratch + "/foreign/input.txt", "mine\n");
  fs::create_directories(scratch + "/short");
  writeWholeFile(scratch + "/short/input.txt", readWholeFile(exampleDirectory + "/input.txt"));
  const std::string inpop = readWholeFile(exampleDirectory + "/inpop.txt");
  // Cutting the file in half makes it end before the poor2 population that one of the cases sets.
  writeWholeFile(scratch + "/short/inpop.txt", inpop.substr(0, inpop.size() / 2));

  struct Case {
    const char* arguments;
    int exitCode;
    const char* named;
  };
  // The exit code follows the kind of mistake, not where it was typed: an unknown name gives 64
  // and a bad number 65, both on the command line and in a file. The arguments pass through a
  // shell, so patterns are quoted to keep the asterisk, and printf produces a real escape byte,
  // which the message must show as \x1B. Six letters of two UTF-8 bytes each make the name of 12
  // bytes, which shows that the limit counts bytes.
  const Case cases[] = {
      {"--set rich1.educatonShare=0.06", 64, "nearest: rich1.educationShare, rich2.educationShare"},
      {"--scenario unknown.txt", 64, "unknown.txt line 1: unknown input 'rich1.educatonShare'"},
      {"--set rich1.educationShare", 64, "--set NAME=VALUE"},
      {"--set rich1.educationShare=0.0x6", 65, "'0.0x6' is not a number"},
      {"--scale '*.interestRate=1.1.'", 65, "'1.1.' is not a number"},
      {"--scenario missing.txt", 66, "missing.txt"},
      {"--set '*.nothing=1'", 67, "'*.nothing' matches no input"},
      {"--scenario bad.txt", 68, "bad.txt line 3"},
      {"--set poor2.population=1 --in ../short", 69, "ends before poor2.population"},
      {"--set rich1.educationShare=0.06 --out ../world", 64, "never writes into the world it reads"},
      {"--set rich1.educationShare=0.06 --out ../foreign", 64, "holds a world of its own"},
      // changes.txt keeps a name in double quotes: one inside could not be replayed.
      {"--set 'rich1.name=a\"b'", 65, "a country name holds no double quote"},
      {"--set rich1.name=\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", 65, "not 12 bytes (6 characters"},
      {"--set \"$(printf 'rich1.educationShare=1\\033[2J')\"", 65, "'1\\x1B[2J' is not a number"},
      {"--scenario nul.txt", 65, "'1\\x00x' is not a number"},
  };
  // Taken after all the setup and shared by every case, since each must leave the whole scratch
  // tree unchanged, the input world included.
  const auto before = snapshot(scratch);
  for (const Case& c : cases) {
    // The defaults come first because the last --in or --out wins, which lets a case replace them
    // with its own.
    std::string arguments = std::string("--in ../world --out ../out ") + c.arguments;
    const WorldRun refused = runProgramApart(work, arguments);
    EXPECT_EQ(refused.exitCode, c.exitCode) << c.arguments << "\n" << refused.errors;
    // A result of 0 from rfind with position 0 means that the text starts with the prefix.
    EXPECT_EQ(refused.errors.rfind("worldsim: ", 0), 0u) << refused.errors;
    EXPECT_NE(refused.errors.find(c.named), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.console, "") << c.arguments;
    EXPECT_TRUE(snapshot(scratch) == before) << c.arguments << " touched a file";
  }
}

// A run directory copied as hard links (cp -al) shares every file with the
// original: a run into the copy must leave the original as it was.
TEST(ScenarioRun, ARunIntoAHardLinkedCopyLeavesTheOriginal) {
  const std::string scratch = scratchWithWorld();
  const WorldRun first = runProgramApart(
      scratch + "/work", "--in ../world --out ../a --set world.depreciationRate=0.06");
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  fs::create_directories(scratch + "/b");
  for (const auto& entry : fs::directory_iterator(scratch + "/a")) {
    fs::create_hard_link(entry.path(), scratch + "/b/" + entry.path().filename().string());
  }
  const auto original = snapshot(scratch + "/a");
  const WorldRun second = runProgramApart(
      scratch + "/work", "--in ../a --out ../b --set poor1.educationShare=0.09");
  EXPECT_EQ(second.exitCode, 5) << second.errors;
  EXPECT_NE(second.errors.find("it has other hard links"), std::string::npos) << second.errors;
  EXPECT_TRUE(snapshot(scratch + "/a") == original) << "the run wrote through a hard link";
  EXPECT_TRUE(snapshot(scratch + "/b") == original) << "the refused run changed the copy's record";
}

// The files of an output directory describe the reports beside them: a run
// without changes into a recorded run's directory records the unchanged
// world there, one into a world of its own is refused.
TEST(ScenarioRun, ARunWithoutChangesIntoARecordedRunLeavesARecordOfItself) {
  const std::string scratch = scratchWithWorld();
  ASSERT_EQ(runProgramApart(scratch + "/work", "--in ../world --out ../school --set rich1.educationShare=0.06").exitCode, 0);
  const WorldRun plain = runProgramApart(scratch + "/work", "--in ../world --out ../school");
  ASSERT_EQ(plain.exitCode, 0) << plain.errors;
  EXPECT_EQ(readWholeFile(scratch + "/school/input.txt"), readWholeFile(scratch + "/world/input.txt"));
  EXPECT_NE(readWholeFile(scratch + "/school/changes.txt").find("# No value differs from the world read."),
            std::string::npos);
  const WorldRun again = runProgramApart(scratch + "/school", "");
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_EQ(again.console, plain.console);

  fs::create_directories(scratch + "/foreign");
  writeWholeFile(scratch + "/foreign/input.txt", "mine\n");
  const auto before = snapshot(scratch + "/foreign");
  const WorldRun refused = runProgramApart(scratch + "/work", "--in ../world --out ../foreign");
  EXPECT_EQ(refused.exitCode, 64) << refused.errors;
  EXPECT_NE(refused.errors.find("holds a world of its own"), std::string::npos) << refused.errors;
  EXPECT_TRUE(snapshot(scratch + "/foreign") == before);
}

// Each change's line in changes.txt names its file: many changes from a file
// with a long name make a record larger than a run reads, refused before
// anything is written.
TEST(ScenarioRun, ARecordTooLargeToBeReadAgainIsRefusedBeforeAnythingIsWritten) {
  const std::string scratch = scratchWithWorld();
  const std::string name(250, 's');
  std::string lines;
  for (int i = 0; i < 230000; ++i) lines += "world.depreciationRate *= 1\n";
  writeWholeFile(scratch + "/work/" + name, lines);
  const WorldRun refused = runProgramApart(scratch + "/work", "--in ../world --out ../big --scenario " + name);
  EXPECT_EQ(refused.exitCode, 66) << refused.errors.substr(0, 400);
  EXPECT_NE(refused.errors.find("changes.txt of this run would be larger than 64 MB"), std::string::npos)
      << refused.errors.substr(0, 400);
  EXPECT_FALSE(fs::exists(scratch + "/big"));
}

// A world file that cannot be written in full leaves no part of it, and
// the same command succeeds once the cause is gone.
TEST(ScenarioRun, AFailedWriteOfTheWorldLeavesNothingThatRefusesARetry) {
  const std::string scratch = scratchWithWorld();
  const std::string command = "--in ../world --out ../out --set rich1.educationShare=0.06";
  // Four blocks of 512 bytes: changes.txt fits, input.txt does not.
  const std::string limited = "cd '" + scratch + "/work' && ulimit -f 4 && exec '" WORLDSIM_BINARY "' " +
                              command + " > /dev/null 2> ../errors.txt";
  const int status = std::system(limited.c_str());
  // By default, exceeding the file size limit kills a process with SIGXFSZ. A normal exit shows
  // that the program met the failed write as an error and could report it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101) << readWholeFile(scratch + "/errors.txt");
  EXPECT_NE(readWholeFile(scratch + "/errors.txt").find("cannot write ../out/input.txt"), std::string::npos)
      << readWholeFile(scratch + "/errors.txt");
  // Other files such as changes.txt may remain. A leftover input.txt could make the directory look
  // like a world of its own, which the program refuses with exit code 64.
  for (const auto& entry : fs::directory_iterator(scratch + "/out")) {
    EXPECT_NE(entry.path().filename(), "input.txt");
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
  }
  // The same command goes into the same directory without any cleaning up, so whatever the failed
  // run left there must not stand in the way.
  const WorldRun retried = runProgramApart(scratch + "/work", command);
  EXPECT_EQ(retried.exitCode, 0) << retried.errors;
}

}  // namespace
