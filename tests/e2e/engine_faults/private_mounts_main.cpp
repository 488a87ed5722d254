// The fault runs' main: the process takes a mount namespace of its own
// before any thread exists, so that a test can put the rewind cache on a
// small disk that nobody else sees.
#include "tests/e2e/support/private_mounts.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  e2e::EnterPrivateMountNamespace();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
