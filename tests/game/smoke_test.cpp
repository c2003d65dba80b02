/*
 * One empty test that passes as soon as the binary links and runs.
 */
#include <gtest/gtest.h>
TEST(Placeholdergame, Builds) { SUCCEED(); }
