#include "core/SubtitleFiles.h"

#include "core/Ascii.h"
#include "core/Languages.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace quill {

namespace {

Text Lower(TextView text) {
    Text lower;
    for (const char16_t c : text) {
        lower.push_back(AsciiLower(c));
    }
    return lower;
}

// What a subtitle file's name says between the video's name and its extension: ".en.forced"
// for "Film.en.forced.srt". Nothing when a part says something else, is empty, or names a
// second language.
std::optional<SubtitleFile> ReadTags(TextView tags) {
    SubtitleFile file;
    std::size_t start = 0;
    while (start < tags.size()) {
        // Each part follows a dot.
        std::size_t end = tags.find(u'.', start + 1);
        end = end == TextView::npos ? tags.size() : end;
        const Text part = Lower(tags.substr(start + 1, end - start - 1));
        if (part == u"forced") {
            file.forced = true;
        } else if (part == u"sdh" || part == u"cc") {
            file.hearingImpaired = true;
        } else if (IsLanguageCode(part) && file.language.empty()) {
            file.language = part;
        } else {
            return std::nullopt;
        }
        start = end;
    }
    return file;
}

// The subtitle file `name` is for the video of the stem, if it is one.
std::optional<SubtitleFile> ReadSubtitleName(TextView stem, TextView name) {
    const std::size_t dot = name.rfind(u'.');
    if (name.size() <= stem.size() || dot == TextView::npos || dot < stem.size() ||
        !EqualIgnoringAsciiCase(name.substr(0, stem.size()), stem) || name[stem.size()] != u'.') {
        return std::nullopt;
    }
    const Text extension = Lower(name.substr(dot + 1));
    if (extension != u"srt" && extension != u"ass" && extension != u"ssa" && extension != u"vtt") {
        return std::nullopt;
    }
    return ReadTags(name.substr(stem.size(), dot - stem.size()));
}

} // namespace

std::vector<SubtitleFile> SubtitleFilesFor(TextView sourcePath, const std::vector<Text>& names) {
    const std::size_t slash = sourcePath.find_last_of(u"\\/");
    const TextView folder = slash == TextView::npos ? TextView() : sourcePath.substr(0, slash + 1);
    const TextView sourceName = sourcePath.substr(folder.size());
    const TextView stem = sourceName.substr(0, sourceName.rfind(u'.'));
    std::vector<Text> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Text& a, const Text& b) { return Lower(a) < Lower(b); });
    std::vector<SubtitleFile> files;
    for (const Text& name : sorted) {
        if (std::optional<SubtitleFile> file = ReadSubtitleName(stem, name)) {
            file->path = Text(folder) + name;
            files.push_back(*file);
        }
    }
    return files;
}

} // namespace quill
