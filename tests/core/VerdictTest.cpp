#include "core/Verdict.h"

#include <gtest/gtest.h>

#include <string>

namespace quill {
namespace {

std::string Utf8(const Text& text) {
    return std::string(text.begin(), text.end()); // the texts here are ASCII
}

// Every way a run can end, and what the row says and whether its output is published.
TEST(JudgeRun, DecidesStatusAndPublishing) {
    static const Text unreadable =
        u"Cannot read the encoder log: The process cannot access the file";
    struct Case {
        const char* name;
        RunFacts facts;
        const char16_t* status;
        bool publish;
    };
    const auto facts = [](auto change) {
        RunFacts f;
        f.exitCode = 0;
        f.outputSize = 100000;
        f.privateName = u"Converted-clip.~quill-1a2b.mp4";
        f.finalName = u"Converted-clip.mp4";
        change(f);
        return f;
    };
    const Case cases[] = {
        {"a good run", facts([](RunFacts&) {}), u"Converted", true},
        {"5001 bytes pass", facts([](RunFacts& f) { f.outputSize = 5001; }), u"Converted", true},
        {"5000 bytes fail", facts([](RunFacts& f) { f.outputSize = 5000; }),
         u"Error: Cannot convert this file", false},
        {"no output", facts([](RunFacts& f) { f.outputSize = -1; }),
         u"Error: Cannot convert this file", false},
        {"stopped, however complete", facts([](RunFacts& f) { f.stopped = true; }), u"Stopped",
         false},
        {"stopped after an error", facts([](RunFacts& f) {
             f.stopped = true;
             f.knownError = u"DURATION_EMPTY";
         }),
         u"Stopped", false},
        {"a missing source", facts([](RunFacts& f) {
             f.knownError = u"Cannot find the file";
             f.exitCode.reset();
             f.outputSize = -1;
         }),
         u"Error: Cannot find the file", false},
        // A quick encoder finished before the end reached it: the error still decides.
        {"an error seen while watched, output complete",
         facts([](RunFacts& f) { f.knownError = u"Stream map '0:1' matches no streams"; }),
         u"Error: Stream map '0:1' matches no streams", false},
        {"an error known wins over the exit code's failure", facts([](RunFacts& f) {
             f.knownError = u"DURATION_UNKNOWN";
             f.exitCode = 1;
             f.catalogued = u"Invalid argument";
         }),
         u"Error: DURATION_UNKNOWN", false},
        {"exit code 1: the catalogued error", facts([](RunFacts& f) {
             f.exitCode = 1;
             f.catalogued = u"Invalid argument";
             f.lastErrorLine = u"Error writing trailer of Converted-clip.~quill-1a2b.mp4";
         }),
         u"Error: Invalid argument", false},
        {"exit code 1: the last error line, naming the final output", facts([](RunFacts& f) {
             f.exitCode = 1;
             f.lastErrorLine = u"Error writing trailer of Converted-clip.~quill-1a2b.mp4: No "
                               u"space left on device";
         }),
         u"Error: Error writing trailer of Converted-clip.mp4: No space left on device", false},
        {"exit code 1, an unreadable log: the last error line", facts([](RunFacts& f) {
             f.exitCode = 1;
             f.logRead = false;
             f.catalogued = u"Invalid argument";
             f.lastErrorLine = u"x: Permission denied";
         }),
         u"Error: x: Permission denied", false},
        {"exit code 3 and nothing said", facts([](RunFacts& f) { f.exitCode = 3; }),
         u"Error: Cannot convert this file", false},
        {"ended from outside: no exit code, no error known",
         facts([](RunFacts& f) { f.exitCode.reset(); }), u"Error: Cannot convert this file", false},
        {"exit code 0, small output, an error in the log", facts([](RunFacts& f) {
             f.outputSize = 48;
             f.catalogued = u"Invalid argument";
         }),
         u"Error: Cannot convert this file", false},
        // As the design keeps it: a good output of a log holding a catalogued error stays.
        {"exit code 0, good output, a catalogued error",
         facts([](RunFacts& f) { f.catalogued = u"Audio conversion failed"; }),
         u"Error: Audio conversion failed", true},
        {"exit code 0, good output, the log unreadable", facts([](RunFacts& f) {
             f.logRead = false;
             f.logUnreadable = unreadable;
         }),
         u"Error: Cannot read the encoder log: The process cannot access the file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = JudgeRun(c.facts);
        EXPECT_EQ(Utf8(verdict.status), Utf8(c.status));
        EXPECT_EQ(verdict.publish, c.publish);
        const Text expectedError =
            verdict.status.rfind(u"Error: ", 0) == 0 ? verdict.status.substr(7) : Text();
        if (!c.facts.stopped) {
            EXPECT_EQ(Utf8(verdict.errorText), Utf8(expectedError));
        }
    }
}

TEST(ReplaceAllOf, ReplacesEveryOccurrenceAndNothingForAnEmptyPattern) {
    EXPECT_EQ(ReplaceAllOf(u"a.tmp b.tmp", u".tmp", u".mp4"), u"a.mp4 b.mp4");
    EXPECT_EQ(ReplaceAllOf(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(ReplaceAllOf(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(ReplaceAllOf(u"", u"a", u"x"), u"");
}

} // namespace
} // namespace quill
