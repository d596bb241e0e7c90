/*
 * Checks that localPathArgument wraps a path in double quotes only when it contains a space, and
 * leaves an already quoted path as it is.
 */
#include "bridge/local_path_argument.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalPathArgument, QuotedOnlyWhenItHoldsABlank) {
  EXPECT_EQ(localPathArgument("C:/shots/a.png"), "C:/shots/a.png");
  EXPECT_EQ(localPathArgument("C:/My Shots/a.png"), "\"C:/My Shots/a.png\"");
  EXPECT_EQ(localPathArgument("D:\\apk\\我的 应用.apk"), "\"D:\\apk\\我的 应用.apk\"");
  EXPECT_EQ(localPathArgument("\"C:/My Shots/a.png\""), "\"C:/My Shots/a.png\"");
}

}  // namespace
