#include "core/VideoFiles.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

struct ExtensionCase {
    const char16_t* name;
    bool video;
};

class HasVideoExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(HasVideoExtensionTest, MatchesTheDialogFilter) {
    EXPECT_EQ(HasVideoExtension(GetParam().name), GetParam().video);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HasVideoExtensionTest,
    ::testing::Values(ExtensionCase{u"C:\\a\\clip.avi", true},
                      ExtensionCase{u"C:\\a\\CLIP.MKV", true}, // ASCII case ignored
                      ExtensionCase{u"C:\\a\\b.3gp2", true},   // the last pattern but two
                      ExtensionCase{u"C:\\a\\b.ogv", true},    // the last pattern
                      ExtensionCase{u"C:\\a\\b.3g", false},    // a prefix of a pattern
                      ExtensionCase{u"C:\\a\\b.mp4x", false},  // a pattern as prefix
                      ExtensionCase{u"C:\\a\\notes.txt", false},
                      ExtensionCase{u"C:\\a.avi\\noext", false}, // the dot is in a folder
                      ExtensionCase{u"C:\\a\\.avi", true},       // a name that is all extension
                      ExtensionCase{u"C:\\a\\avi", false}, ExtensionCase{u"", false}));

} // namespace
} // namespace quill
