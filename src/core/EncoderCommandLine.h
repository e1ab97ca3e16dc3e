#pragma once
// The text of one encoder run: the preset argument templates with the two
// paths put in, and the command line the encoder is started with.

#include "core/Text.h"

namespace quill {

// The presets, in the order of the preset selector's items.
constexpr int PresetCount = 4;

// The selector's item text of a preset, or nullptr outside 0..PresetCount-1.
const char16_t* PresetCaption(int index);

// The name of the encoder's executable, and of its folder beside the program.
inline constexpr char16_t EncoderExeName[] = u"ffmpeg.exe";
inline constexpr char16_t EncoderFolderName[] = u"ffmpeg\\";

// The encoder folder of a program that lies in `programFolder`: that folder
// with a trailing backslash, then "ffmpeg\".
Text EncoderFolderIn(TextView programFolder);

// The full path of the encoder's executable in `encoderFolder` (which ends in
// a backslash); the image path the encoder's processes are found by.
Text EncoderImagePath(TextView encoderFolder);

// The preset's argument text (72 tokens) with %SOURCE% and %DEST% replaced by
// the two paths. Placeholders are matched in the template's own text only and
// without regard to case; the paths go in unchanged. Empty for an index
// outside 0..PresetCount-1.
Text BuildEncoderArguments(int presetIndex, TextView sourcePath, TextView destPath);

// The encoder's whole command line: "program" then the argument text as it is.
Text BuildProcessCommandLine(TextView programPath, TextView argumentText);

} // namespace quill
