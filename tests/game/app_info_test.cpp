/*
 * Checks that the engine's version constant links and is not empty.
 */
#include <gtest/gtest.h>
#include "engine/core/app_info.h"
TEST(GameBuild, LinksWithEngine) { EXPECT_FALSE(engine::kAppVersion.empty()); }
