// Names, patterns, the reading of changes and scenario lines, and the
// making of changes in the text of a world.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "model/inputFile.h"
#include "run/runWorld.h"
#include "run/worldRun.h"
#include "scenario/changes.h"
#include "scenario/effectiveWorld.h"
#include "scenario/scenarioError.h"

namespace {

// Checks the scenario code in-process, from the table of input names up to the effective world
// that a run takes. Command line arguments and scenario lines are parsed into changes,
// applyChanges works these into the loaded example texts, and the result is judged by its value
// texts, warnings, rewritten files and, in one test, the reports of two real runs. Failures are
// expected as a thrown ScenarioError, whose exit code and message exitCodeOf brings back. Many
// expected numbers rest on the example world's contents, such as an educationShare of 0.05 for
// rich1, so an edit to that world can break tests here.
const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";

// Returned by value, so a test can cut or rewrite its own texts without disturbing the others.
WorldTexts exampleWorld() { return loadWorld(exampleDirectory); }

// The exit code a call throws with, 0 when it does not throw.
template <typename Call>
int exitCodeOf(Call call, std::string* message = nullptr) {
  // Only ScenarioError is turned into a code. Another kind of exception passes through and fails
  // the test instead of being taken for an expected exit.
  try {
    call();
  } catch (const ScenarioError& error) {
    if (message != nullptr) *message = error.what();
    return error.exitCode;
  }
  return 0;
}

// Gives the text of the value, not its number, so comparisons also pin how it is spelt: "0.12" and
// "0.120" would differ. The position comes from indexOf, which ties an entry of namedInputs() to
// its slot in world.values.
std::string valueOf(const EffectiveWorld& world, const std::string& name) {
  for (const NamedInput& input : namedInputs()) {
    if (input.name == name) return world.values[indexOf(input)].text;
  }
  // A name misspelt in a test ends up in the failure output instead of reading out of bounds.
  return "<no such input>";
}

TEST(InputNames, EveryValueHasOneNameAndTheIssuesNamesExist) {
  std::set<std::string> names;
  for (const NamedInput& input : namedInputs()) names.insert(input.name);
  // The set drops duplicates, so equal sizes mean that no two inputs share a name.
  EXPECT_EQ(names.size(), namedInputs().size());
  // 15 values of the world, then for each of seven countries 15 values and 37 more: 15 + 7 * 52 =
  // 379. Adding an input means changing this sum and perhaps the pattern counts in the next test.
  EXPECT_EQ(namedInputs().size(), 15u + 7u * (15u + 37u));
  for (const char* name : {"world.industry.labourExponent", "world.depreciationRate",
                           "rich1.educationShare", "poor2.population", "middle1.fertility.20-29",
                           "rich2.mortality.65-69", "poor1.ageShare.15-19", "rich1.name"}) {
    EXPECT_EQ(inputsMatching(name).size(), 1u) << name;
  }
}

TEST(InputNames, PatternsStandForTheNumbersTheyMatch) {
  struct Case {
    const char* pattern;
    size_t count;
  };
  // Patterns leave out country names, which are text: "rich1.*" finds 14 + 37 values, not 15 + 37,
  // and "*" finds seven fewer than there are. The last case shows that a pattern must cover the
  // whole name, since "rich1.fertility" is only the beginning of five names.
  for (const Case& c : {Case{"*.educationShare", 7}, Case{"poor*.interestRate", 2},
                        Case{"rich1.fertility.*", 5}, Case{"rich1.*", 14 + 37},
                        Case{"*", namedInputs().size() - 7}, Case{"world.*Exponent", 8},
                        Case{"*.mortality.6*", 2 * 7}, Case{"rich1.fertility", 0}}) {
    EXPECT_EQ(inputsMatching(c.pattern).size(), c.count) << c.pattern;
  }
  // The first star takes "xx" and the second "yy". Without the final c the next text fails,
  // because what follows the last star must still be found at the end.
  EXPECT_TRUE(matchesPattern("a*b*c", "axxbyyc"));
  EXPECT_FALSE(matchesPattern("a*b*c", "axxbyy"));
  // The plus sign stands for itself here, not for repetition as in a regular expression.
  EXPECT_TRUE(matchesPattern("*.80+", "poor2.mortality.80+"));
}

// The resource sector's values, also in the spelling of the other sectors.
TEST(InputNames, TheResourceSectorSpeltAsTheOtherSectors) {
  const auto names = [](const char* pattern) {
    std::vector<std::string> found;
    for (const NamedInput* input : inputsMatching(pattern)) found.push_back(input->name);
    return found;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("world.resource.productivity"), Names{"world.resourceProductivity"});
  EXPECT_EQ(names("world.resource.labourExponent"), Names{"world.resourceLabourExponent"});
  EXPECT_EQ(names("world.resource.capitalExponent"), Names{"world.resourceCapitalExponent"});
  EXPECT_EQ(names("rich1.resource.capital"), Names{"rich1.resourceCapital"});
  EXPECT_EQ(names("*.resource.capital"), names("*.resourceCapital"));
  EXPECT_EQ(names("world.resource.capital*"), names("world.resourceCapital*"));
  EXPECT_EQ(names("world.resourceProductivity"), Names{"world.resourceProductivity"});  // as ever
  // The second spelling reaches only values that exist; it does not make a new name out of a
  // resource prefix.
  EXPECT_EQ(names("world.resource.price"), Names{});
}

TEST(InputNames, NearestNamesOfAMisspelling) {
  const std::vector<std::string> nearest = nearestNames("rich1.educatonShare");
  ASSERT_EQ(nearest.size(), 3u);
  EXPECT_EQ(nearest[0], "rich1.educationShare");
}

// The text written for a scaled value must read back, through the input
// files' own reader, as the very same double.
TEST(NumberText, ReadsBackExactlyThroughTheInputReader) {
  // The fixed seed gives the same engine sequence in each run, so a failing value can be met
  // again.
  std::mt19937_64 random(20261223);
  std::uniform_real_distribution<double> factor(0.5, 2.0);
  // Edge cases first: products that need many digits, the smallest subnormal, the largest double,
  // both zeros, the smallest normal value and an integer above 2^53.
  std::vector<double> values = {0.1 * 3, 92.9 * 1.1, 7.47854E-06 * 1.25, 5e-324, 1.7976931348623157e308,
                                -0.0, 0.0, 2.2250738585072014e-308, 123456789012345680.0};
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach the whole range of exponents, but some are infinities or NaN,
    // which are not numbers an input can hold, so these are skipped. The ldexp values add ordinary
    // magnitudes, with exponents from -100 to 99.
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    values.push_back(std::ldexp(factor(random), static_cast<int>(random() % 200) - 100));
  }
  for (double value : values) {
    const std::string text = numberText(value);
    ASSERT_TRUE(isNumberToken(text)) << text;
    const double back = readValueText(text, "test", "value");
    // Compares the bytes because -0.0 == 0.0 holds, so a plain comparison would miss a lost sign.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(ScenarioText, ReadsChangesCommentsAndBlankLines) {
  // Mixes CR LF and LF endings on purpose. The quoted name holds a '#', which must not start a
  // comment there.
  const std::vector<Change> changes = parseScenarioText(
      "# a scenario\r\n\r\n"
      "rich1.educationShare = 0.06   # comment after a change\r\n"
      "  *.interestRate *= 1.1\n"
      "rich2.name = \"New #Land\"\n"
      "poor1.ageShare.0=0.05\n",
      "s.txt");
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].kind, ChangeKind::set);
  EXPECT_EQ(changes[0].pattern, "rich1.educationShare");
  EXPECT_EQ(changes[0].number, 0.06);
  EXPECT_EQ(changes[1].kind, ChangeKind::scale);
  EXPECT_EQ(changes[1].targets.size(), 7u);
  // Comment and blank lines count: the second change stands on the fourth line of the text, and
  // error messages rely on the same numbering.
  EXPECT_EQ(changes[1].origin, "s.txt line 4");
  EXPECT_EQ(changes[2].value, "New #Land");
  EXPECT_EQ(changes[3].number, 0.05);
}

TEST(ChangeYears, ReadOnTheCommandLineAndInFilesAlikeAndWrittenBack) {
  struct Case {
    const char* argument;  // --set
    const char* line;      // the same in a scenario file
    ChangeYears years;
  };
  // Without a year a change belongs to the start, {1, 1}. A single year gives {20, 20}, and a
  // range keeps both ends. The tab and the double blank show that the spacing between the words is
  // free.
  const Case cases[] = {
      {"poor1.educationShare=0.06", "poor1.educationShare = 0.06", {1, 1}},
      {"poor1.educationShare=0.06@1", "poor1.educationShare = 0.06 from 1", {1, 1}},
      {"poor1.educationShare=0.06@20", "poor1.educationShare = 0.06 from 20", {20, 20}},
      {"poor1.educationShare=0.06@20-30", "poor1.educationShare = 0.06\tfrom 20  to 30", {20, 30}},
      {"rich*.humanCapital=2@102", "rich*.humanCapital = 2 from 102  # a comment", {102, 102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const Change argument = parseChangeArgument(ChangeKind::set, c.argument);
    const std::vector<Change> line = parseScenarioText(c.line, "s.txt");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(argument.years, c.years);
    EXPECT_EQ(line[0].years, c.years);
    EXPECT_EQ(argument.number, line[0].number);
    // A change is timed only if it begins after year 1, so "@1" means the same as no year at all.
    EXPECT_EQ(isTimed(argument), c.years.first > 1);
    // Round trip: the text rebuilt from the parsed parts must parse to the same years, whichever
    // way they were first written.
    const std::string text = changeArgument(argument.pattern, argument.value, argument.years);
    EXPECT_EQ(parseChangeArgument(ChangeKind::set, text).years, c.years) << text;
  }
  // A name may hold '@' or " from" (and has no later years).
  EXPECT_EQ(parseChangeArgument(ChangeKind::set, "poor1.name=A@B").value, "A@B");
  EXPECT_EQ(parseScenarioText("poor1.name = Far from", "s.txt").at(0).value, "Far from");
  // A number after the '@' is read as a year, which a name may not have, so this is refused, while
  // "A@B" above stays a name.
  EXPECT_EQ(exitCodeOf([] { parseChangeArgument(ChangeKind::set, "poor1.name=A@12"); }), 64);
}

TEST(ScenarioText, EveryBadLineHasItsExitCodeAndNamesFileAndLine) {
  struct Case {
    const char* line;
    int exitCode;
    const char* named;  // beyond "s.txt line 2"
  };
  // Similar mistakes get different codes. A misspelt plain name is a usage error that suggests the
  // nearest name, while a pattern that finds nothing has a code of its own. In "rich1.*=2" the
  // star could end the pattern or belong to "*=", so the message speaks of a blank. "Freedonia2"
  // has ten characters, one more than a name may have.
  for (const Case& c : {Case{"rich1.educationShare 0.06", badLineExit, "NAME = VALUE"},
                        Case{"rich1.*=2", badLineExit, "blank"},
                        Case{"= 5", badLineExit, "NAME = VALUE"},
                        Case{"rich1.name = \"open", badLineExit, "quote"},
                        Case{"rich1.educatonShare = 1", usageExit, "rich1.educationShare"},
                        Case{"*.nothing = 1", noMatchExit, "*.nothing"},
                        Case{"rich1.educationShare = abc", malformedValueExit, "abc"},
                        Case{"rich1.educationShare = 1e999", malformedValueExit, "too large"},
                        Case{"rich1.educationShare *= 1,1", malformedValueExit, "1,1"},
                        Case{"rich1.educationShare =", malformedValueExit, "not a number"},
                        Case{"rich1.name *= 2", malformedValueExit, "cannot be scaled"},
                        Case{"rich1.name = Freedonia2", malformedValueExit, "1 to 9"}}) {
    std::string message;
    // The comment line put in front makes the bad line the second one, so a line number fixed at 1
    // would be noticed.
    EXPECT_EQ(exitCodeOf([&] { parseScenarioText(std::string("# first\n") + c.line, "s.txt"); },
                         &message),
              c.exitCode)
        << c.line;
    EXPECT_NE(message.find("s.txt line 2"), std::string::npos) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
  EXPECT_EQ(exitCodeOf([] { parseChangeArgument(ChangeKind::set, "rich1.educationShare"); }),
            usageExit);
  EXPECT_EQ(exitCodeOf([] { readScenarioFile("/no/such/scenario.txt"); }), unreadableFileExit);
}

// A huge value is shown by its start and end, never whole.
TEST(ScenarioText, AHugeValueIsShownByItsEnds) {
  // 30 << 20 is 31,457,280 zeros; the final x makes the value malformed, so the message has to
  // quote it.
  const std::string huge = "0.06" + std::string(30 << 20, '0') + "x";
  std::string message;
  EXPECT_EQ(exitCodeOf([&] { parseChangeArgument(ChangeKind::set, "rich1.educationShare=" + huge); }, &message),
            malformedValueExit);
  EXPECT_LT(message.size(), 1100u);
  // rfind with position 0 tests for a prefix: the message must begin with this text.
  EXPECT_EQ(message.rfind("--set rich1.educationShare: value '0.0600", 0), 0u) << message.substr(0, 100);
  EXPECT_NE(message.find(" bytes left out) ... "), std::string::npos);
  EXPECT_TRUE(message.ends_with("000x' is not a number")) << message.substr(message.size() - 100);
}

TEST(ApplyChanges, InOrderTheLaterWinningAndScalingTheValueAtItsPlace) {
  const WorldTexts world = exampleWorld();
  const auto set = [](const char* argument) { return parseChangeArgument(ChangeKind::set, argument); };
  const auto scale = [](const char* argument) {
    return parseChangeArgument(ChangeKind::scale, argument);
  };
  // Order matters: 0.06 set and then doubled gives 0.12, while doubling first is lost to the later
  // set.
  EffectiveWorld e = applyChanges(world, {set("rich1.educationShare=0.06"), scale("rich1.educationShare=2")});
  EXPECT_EQ(valueOf(e, "rich1.educationShare"), "0.12");
  e = applyChanges(world, {scale("rich1.educationShare=2"), set("rich1.educationShare=0.06")});
  EXPECT_EQ(valueOf(e, "rich1.educationShare"), "0.06");
  e = applyChanges(world, {scale("poor*.interestRate=2"), set("poor2.interestRate=0.3")});
  EXPECT_EQ(valueOf(e, "poor1.interestRate"), "0.22");
  EXPECT_EQ(valueOf(e, "poor2.interestRate"), "0.3");
  // One entry for each value changed, not for each change: poor2.interestRate is scaled and then
  // set but counts once, and before holds the text from the world as read.
  ASSERT_EQ(e.changed.size(), 2u);
  EXPECT_EQ(e.changed[0].before, "0.11");
  // Only the changed tokens differ; the comments after them stay.
  std::string expected = world.input;
  // The neighbouring numbers pick out the right country, as 0.11 alone occurs for both poor ones.
  // The new token may be shorter or longer than the old, and the text after it moves along.
  for (const auto& [before, after] : {std::pair{"0.047 0.11 5000", "0.047 0.22 5000"},
                                      std::pair{"0.02 0.11 8000", "0.02 0.3 8000"}}) {
    const size_t at = expected.find(before);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, std::strlen(before), after);
  }
  EXPECT_EQ(e.texts.input, expected);
}

// The run takes the texts read with the changed values typed; it runs as
// the rewritten texts do, names, scaled values and age shares included.
TEST(ApplyChanges, TheRunTakesTheChangesOfTheStartAsTypedValues) {
  WorldTexts world = exampleWorld();
  const size_t at = world.input.find("rich2\r\n");
  ASSERT_NE(at, std::string::npos);
  world.input.replace(at, 5, "Freedonia with a comment");
  const EffectiveWorld e =
      applyChanges(world, {parseChangeArgument(ChangeKind::set, "rich2.name=Ruritan"),
                           parseChangeArgument(ChangeKind::scale, "*.humanCapital=1.1"),
                           parseChangeArgument(ChangeKind::set, "poor2.ageShare.80+=0.05"),
                           parseChangeArgument(ChangeKind::set, "world.depreciationRate=0.065")});
  // The texts for the run stay as read, and the changes travel beside them in startValues, whereas
  // e.texts has them written in.
  EXPECT_EQ(e.run.input, world.input);
  EXPECT_EQ(e.run.inpop, world.inpop);
  EXPECT_EQ(e.run.startValues.size(), e.changed.size());
  ASSERT_FALSE(e.run.startValues.empty());
  // The world's value was the last change given yet comes first, so startValues does not follow
  // the order of the changes.
  EXPECT_EQ(e.run.startValues.front().section, InputSection::world);
  const std::string scratch = makeScratchDirectory();
  ASSERT_TRUE(runWorld(e.run, RunOutput{.reportDirectory = scratch + "/typed"}).completed());
  ASSERT_TRUE(runWorld(e.texts, RunOutput{.reportDirectory = scratch + "/rewritten"}).completed());
  EXPECT_EQ(reportDifferences(scratch + "/rewritten", scratch + "/typed"), "");
  // Guards against both runs ignoring the changes, in which case their reports would agree as
  // well.
  EXPECT_NE(readWholeFile(scratch + "/typed/poprates.txt").find("Ruritan"), std::string::npos);
}

TEST(ApplyChanges, ANameKeepsTheRestOfItsLineUnread) {
  WorldTexts world = exampleWorld();
  const size_t at = world.input.find("rich2\r\n");
  ASSERT_NE(at, std::string::npos);
  world.input.replace(at, 5, "Freedonia with a comment");
  const EffectiveWorld e =
      applyChanges(world, {parseChangeArgument(ChangeKind::set, "rich2.name=Ruritan")});
  // The name fills a field of nine characters: "Ruritan" has seven, so two blanks replace the rest
  // of "Freedonia" and the comment keeps its place. 9 + 15 characters make the 24 compared.
  EXPECT_EQ(e.texts.input.substr(at, 24), "Ruritan   with a comment");
  EXPECT_EQ(valueOf(e, "rich2.name"), "Ruritan  ");
}

TEST(ApplyChanges, AValueBeyondTheEndOfItsFileCannotBeChanged) {
  WorldTexts world = exampleWorld();
  // Half of the file is enough to lose poor2.population, so there is no text to put the new value
  // into.
  world.inpop.resize(world.inpop.size() / 2);
  EXPECT_EQ(exitCodeOf([&] {
              applyChanges(world, {parseChangeArgument(ChangeKind::set, "poor2.population=1")});
            }),
            missingValueExit);
  EXPECT_EQ(exitCodeOf([&] {
              // Scaling beyond the range of a double is a malformed value. The pattern covers
              // poor2.population too, which the cut file lacks, so this also pins that the
              // overflow is reported ahead of the missing value.
              applyChanges(world, {parseChangeArgument(ChangeKind::scale, "*.population=1e308"),
                                   parseChangeArgument(ChangeKind::scale, "rich1.population=10")});
            }),
            malformedValueExit);
}

TEST(ApplyChanges, WarnsAboutChangedValuesOutsideTheirRange) {
  const EffectiveWorld e =
      applyChanges(exampleWorld(), {parseChangeArgument(ChangeKind::set, "rich2.mortality.65-69=1.5"),
                                    parseChangeArgument(ChangeKind::scale, "poor1.ageShare.0=2"),
                                    parseChangeArgument(ChangeKind::set, "rich1.educationShare=0.06")});
  // Three changes but two warnings, as 0.06 is within its range. Neither warning stops
  // applyChanges. The second concerns a sum: doubling one age share upsets the total of its
  // country, whatever the single value is.
  ASSERT_EQ(e.warnings.size(), 2u);
  EXPECT_NE(e.warnings[0].find("rich2.mortality.65-69 = 1.5 lies outside its range [0, 1]"),
            std::string::npos)
      << e.warnings[0];
  EXPECT_NE(e.warnings[1].find("age shares of poor1 add up to"), std::string::npos) << e.warnings[1];
}

}  // namespace
