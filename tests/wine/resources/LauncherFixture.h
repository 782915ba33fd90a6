#pragma once
#include <gtest/gtest.h>

#include "LauncherImage.h"
#include "support/TestText.h"

namespace velmor::test {

// Every test here needs the built launcher; without it each fails at once
// with the path it looked at.
class LauncherResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = OpenLauncherResources();
    ASSERT_TRUE(module_) << "cannot open the built launcher at " << Narrow(LauncherPath())
                         << " (error " << ::GetLastError() << "); it is built from src/app";
  }
  HMODULE module() const { return module_.get(); }

 private:
  ModuleHandle module_;
};

}  // namespace velmor::test
