// The entry of the Windows test programs. A run whose every selected test
// skipped ends with VELMOR_SKIPPED_EXIT_CODE instead of 0, which the test
// run knows as "skipped": a suite that only skips is then never counted as
// passed. A failure still ends with 1.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  const bool onlySkipped = run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count();
  return failed == 0 && onlySkipped ? VELMOR_SKIPPED_EXIT_CODE : failed;
}
