// Entry point of the Windows test programs. They are linked with -municode like
// the application, so the C runtime calls wmain.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
