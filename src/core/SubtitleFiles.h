#pragma once
// Subtitle files a user puts beside a video for it: the video's name, then any of a language
// code, "forced" and "sdh" or "cc" (for the hearing impaired) each after a dot, then ".srt",
// ".ass", ".ssa" or ".vtt" ("Film.srt", "Film.eng.srt", "Film.en.forced.srt" for "Film.mkv").
// Letter case is folded for ASCII letters alone, as in the rest of the program's names. A name
// with any other part between ("Film.part2.srt") is another video's.

#include "core/SourceSurvey.h"
#include "core/Text.h"

#include <vector>

namespace quill {

// The subtitle files made for the source among the names of the entries in its folder (the
// names alone), in the order of their names with ASCII case folded; each with its full path.
std::vector<SubtitleFile> SubtitleFilesFor(TextView sourcePath, const std::vector<Text>& names);

} // namespace quill
