#pragma once
// The kinds of video file the queue takes: the open-file dialog's filter, and the same
// patterns applied to files dropped onto the list.

#include "core/Text.h"

namespace quill {

// The dialog's one filter entry: a description, then the patterns, joined by "|".
inline constexpr char16_t VideoFilesFilter[] =
    u"Video Files|*.mov;*.avi;*.mpeg;*.mpg;*.mp4;*.mkv;*.asf;*.3gp;*.flv;*.rm;*.rmvb;*.webm;"
    u"*.vob;*.wmv;*.divx;*.3gp2;*.amv;*.ogv;";

// True when the file name's extension matches one of the filter's patterns, ignoring
// the case of ASCII letters.
bool HasVideoExtension(TextView fileName);

} // namespace quill
