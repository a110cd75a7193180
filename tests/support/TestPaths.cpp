// Every test program knows where the source tree and the build tree are: VH_SOURCE_DIR and
// VH_BINARY_DIR are set before any test runs (values from the environment win, so a test can
// be pointed elsewhere by hand).
#include <stdlib.h>

namespace {

const bool pathsSet = [] {
    setenv("VH_SOURCE_DIR", VH_TEST_SOURCE_DIR, 0);
    setenv("VH_BINARY_DIR", VH_TEST_BINARY_DIR, 0);
    return true;
}();

} // namespace
