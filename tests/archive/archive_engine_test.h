#pragma once
// A test run once per archive engine, each with a throwaway archive of its own: skipped when the engine
// is not at hand, failed when the server refused a test database.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archive/archive.h"
#include "tests/archive/archive_location.h"

namespace vordane::test {

class ArchiveEngineTest : public ::testing::TestWithParam<ArchiveUrl::Engine> {
 protected:
  void SetUp() override {
    QString skip;
    QString failure;
    location_ = ArchiveLocation::Make(GetParam(), &skip, &failure);
    if (!failure.isEmpty()) FAIL() << failure.toStdString();
    if (!location_) GTEST_SKIP() << skip.toStdString();
  }

  // The test's archive opened (and made when new); null after a failure.
  std::unique_ptr<Archive> OpenArchive(const ArchiveOptions& options = {}) const {
    QString error;
    std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error, options);
    EXPECT_TRUE(archive) << error.toStdString();
    return archive;
  }

  std::unique_ptr<ArchiveLocation> location_;
};

inline std::string EngineLabel(const ::testing::TestParamInfo<ArchiveUrl::Engine>& info) {
  return EngineName(info.param);
}

}  // namespace vordane::test
