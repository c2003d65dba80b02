/*
 * Checks that the application's version string is not empty.
 */
#include <gtest/gtest.h>
#include "engine/core/app_info.h"
TEST(AppInfo, VersionIsSet) { EXPECT_FALSE(engine::kAppVersion.empty()); }
