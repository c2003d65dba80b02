/*
 * Passes without running product code, once the test binary builds.
 */
#include <gtest/gtest.h>
TEST(Placeholderserver, Builds) { SUCCEED(); }
