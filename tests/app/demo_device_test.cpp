// --demo's device: on Linux the simulator on a pseudo-terminal, on Windows inside the program on the
// in-memory transport; either way the editor's link finds it, once, and it identifies itself.
#include <gtest/gtest.h>

#include "app/demo_device.h"
#include "tests/device/device_test_support.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

TEST(DemoDevice, ItsFinderConnectsTheLinkToTheDemoDeviceOnce) {
  QString error;
  const std::unique_ptr<DemoDevice> demo = StartDemoDevice(&error);
  ASSERT_TRUE(demo) << error.toStdString();
  const std::unique_ptr<DeviceFinder> finder = demo->MakeFinder();
  test::RecordingReporter reporter;
  DeviceLink link(reporter);
  ASSERT_TRUE(finder->Connect(link));
  EXPECT_TRUE(link.identified());
  EXPECT_EQ(FromShiftJis(link.label()), QString::fromUtf8("LED検査カウンタ LC-20 ver2.0"));
  EXPECT_EQ(finder->PresentPorts(), std::vector<std::string>{link.portPath()});
  EXPECT_FALSE(finder->Connect(link));  // the port it holds is not found again
  EXPECT_TRUE(reporter.messages.empty());
}

}  // namespace
}  // namespace vordane
