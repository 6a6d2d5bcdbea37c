// The array tasks of a Slurm job: the cluster's MaxArraySize read from
// `scontrol show config`, and the default task count that respects it.
#include <gtest/gtest.h>

#include "running/slurmJob.h"

TEST(SlurmArrayLimit, MaxArraySizeIsReadFromTheConfigurationOrZero) {
  // The longer key MaxArraySizeHint comes first, so a search that matched only the start of a key
  // would return 7 instead of 40001.
  const char* config =
      "Configuration data as of 2027-01-04T22:00:00\n"
      "MailProg                = /bin/mail\n"
      "MaxArraySizeHint        = 7\n"
      "MaxArraySize            = 40001\n"
      "MaxJobCount             = 10000\n";
  EXPECT_EQ(maxArraySize(config), 40001);
  EXPECT_EQ(maxArraySize("MaxArraySize=1001"), 1001);
  EXPECT_EQ(maxArraySize("  MaxArraySize = 5 \r\n"), 5);
  // Zero stands for no usable limit: key absent, no number, trailing characters, no equals sign,
  // or a value beyond a 32-bit int.
  for (const char* none : {"", "MaxJobCount = 10000\n", "MaxArraySize = (null)\n", "MaxArraySize = 12x\n",
                           "MaxArraySize = 99999999999\n", "MaxArraySize\n"})
    EXPECT_EQ(maxArraySize(none), 0) << none;
}

TEST(SlurmArrayLimit, DefaultTasksTakeAboutAThousandRunsEachWithinTheArray) {
  struct Case {
    long long runs;
    int limit, tasks;
  };
  // Runs divide by 1000 rounding up, so 1001 runs need 2 tasks; the cap is one below the limit, so
  // 10,000,000 runs get 1000 tasks at 1001. An unknown limit, 0, still gives one task.
  for (const Case& c : {Case{1, 1001, 1}, Case{1000, 1001, 1}, Case{1001, 1001, 2}, Case{1'000'000, 1001, 1000},
                        Case{10'000'000, 1001, 1000}, Case{10'000'000, 40001, 10000}, Case{10'000'000, 2, 1},
                        Case{10'000'000, 0, 1}})
    EXPECT_EQ(defaultTaskCount(c.runs, c.limit), c.tasks) << c.runs << " runs, MaxArraySize " << c.limit;
}
