// Judging a run from its reports: complete, stopped (reports of equal or of
// different lengths) or empty.
#include <gtest/gtest.h>

#include "reportTool/runReports.h"

namespace {

// Reports whose last values are of `lastYear`, that of gdp.txt `gdpLastYear`
// (each report holding only the years of its schedule).
std::vector<ReportValues> reportsEndingIn(int lastYear, int gdpLastYear) {
  std::vector<ReportValues> reports;
  for (const ReportLayout& layout : reportLayouts) {
    ReportValues report;
    report.layout = &layout;
    int last = layout.fileName == "gdp.txt" ? gdpLastYear : lastYear;
    for (int year = layout.firstYear; year <= last; year += layout.yearStep) {
      ReportValue value;
      value.year = year;
      value.country = 1;
      report.values.push_back(value);
    }
    reports.push_back(report);
  }
  return reports;
}

TEST(JudgeRun, CompleteStoppedOrEmpty) {
  struct Case {
    int lastYear, gdpLastYear;
    bool complete;
    int stopYear;
  };
  for (const Case& c : {Case{102, 102, true, 0}, Case{59, 59, false, 60}, Case{59, 60, false, 60},
                        Case{102, 101, false, 102}, Case{0, 1, false, 1}}) {
    RunStatus status = judgeRun(reportsEndingIn(c.lastYear, c.gdpLastYear), "run");
    EXPECT_EQ(status.complete, c.complete) << c.lastYear << " " << c.gdpLastYear;
    EXPECT_EQ(status.stopYear, c.stopYear) << c.lastYear << " " << c.gdpLastYear;
    EXPECT_EQ(statusText(status), c.complete ? "complete" : "stopped in year " + std::to_string(c.stopYear));
  }
  // poprates.txt ends with the review of year 100 in a complete run.
  EXPECT_TRUE(judgeRun(reportsEndingIn(102, 102), "run").problems.empty());
  EXPECT_THROW(judgeRun(reportsEndingIn(0, 0), "run"), ReportFileError);
}

}  // namespace
