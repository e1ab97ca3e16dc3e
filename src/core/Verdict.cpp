#include "core/Verdict.h"

namespace quill {

namespace {

constexpr char16_t CannotConvert[] = u"Cannot convert this file";

// Why a run that failed by itself failed: its catalogued error, else its last error line,
// else the plain failure.
Text FailureText(const RunFacts& facts) {
    if (facts.logRead && !facts.catalogued.empty()) {
        return facts.catalogued;
    }
    if (!facts.lastErrorLine.empty()) {
        return ReplaceAllOf(facts.lastErrorLine, facts.privateName, facts.finalName);
    }
    return CannotConvert;
}

} // namespace

Text ReplaceAllOf(TextView text, TextView from, TextView to) {
    Text out;
    if (from.empty()) {
        return Text(text);
    }
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != TextView::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

Verdict JudgeRun(const RunFacts& facts) {
    if (facts.stopped) {
        // Nothing a stopped run wrote stays, however complete it looks.
        return {u"Stopped", facts.knownError, false};
    }
    // An encoder that failed, or that something else ended, left nothing worth keeping. With
    // no exit code and no error known, nothing tells how the run went: it failed.
    const bool encoderFailed = facts.exitCode ? *facts.exitCode != 0 : facts.knownError.empty();
    const bool outputFailed = facts.outputSize <= FailedOutputLimit;
    // An error seen while the run was watched ended it, however far a quick encoder got
    // before the end reached it.
    const bool endedForError = !facts.knownError.empty();

    Verdict verdict;
    verdict.publish = !(encoderFailed || outputFailed || endedForError);
    // An error known before the run ended says more than anything found after it.
    if (endedForError) {
        verdict.errorText = facts.knownError;
    } else if (encoderFailed) {
        verdict.errorText = FailureText(facts);
    } else if (outputFailed) {
        verdict.errorText = CannotConvert;
    } else if (facts.logRead) {
        // A good output whose log holds a catalogued error is kept, and the row says the error.
        verdict.errorText = facts.catalogued;
    } else {
        // The output may be good, but nothing tells: it is kept, and the row says why it
        // cannot tell.
        verdict.errorText = facts.logUnreadable;
    }
    verdict.status =
        verdict.errorText.empty() ? Text(u"Converted") : u"Error: " + verdict.errorText;
    return verdict;
}

} // namespace quill
