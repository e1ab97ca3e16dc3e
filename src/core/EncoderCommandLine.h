#pragma once
// The text of one encoder run: the preset argument templates with the two
// paths put in, and the command line the encoder is started with.

#include "core/Text.h"

#include <vector>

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

// The preset's argument text (72 tokens; 70 for the two HD presets, whose square pixels need
// no display aspect) with %SOURCE% and %DEST% replaced by the two paths. Placeholders are
// matched in the template's own text only and without regard to case; the paths go in
// unchanged. Empty for an index outside 0..PresetCount-1.
Text BuildEncoderArguments(int presetIndex, TextView sourcePath, TextView destPath);

// The encoder's whole command line: "program" then the argument text as it is.
Text BuildProcessCommandLine(TextView programPath, TextView argumentText);

// ---- What FFmpeg itself is given -------------------------------------------------------------
// The presets were written for an FFmpeg of 2015. Today's FFmpeg is given them with these
// changes, made on whole arguments only:
// - the retired audio encoder name becomes FFmpeg's own AAC encoder;
// - the B-frame decision scale option (removed in FFmpeg 5.0, never read by libx264, so its
//   output does not change) is left out with its value;
// - the frame size option becomes a chain of video filters that fits the source's picture,
//   as a player shows it, into that frame without stretching it (FitFilters in the .cpp),
//   and the display aspect option, which that chain carries out, is left out with its value;
// - the level is the lowest H.264 level that the frame size at the frame rate meets.
// Everything else, the paths included, reaches FFmpeg exactly as the preset text holds it.

inline constexpr char16_t RetiredAudioEncoder[] = u"libvo_aacenc";
inline constexpr char16_t NativeAudioEncoder[] = u"aac";
inline constexpr char16_t RemovedEncoderOption[] = u"-brd_scale";
inline constexpr char16_t FrameSizeOption[] = u"-s";          // WxH
inline constexpr char16_t DisplayAspectOption[] = u"-aspect"; // X:Y, the whole frame's
inline constexpr char16_t FrameRateOption[] = u"-r";
inline constexpr char16_t LevelOption[] = u"-level";
inline constexpr char16_t VideoFiltersOption[] = u"-vf";

// Splits an argument text the way a Windows program reads its command line
// (CommandLineToArgvW, after the program's name): blanks and tabs separate arguments outside
// double quotes; 2n backslashes before a quote give n and the quote opens or closes a quoted
// part, 2n+1 give n and a literal quote; a doubled quote inside a quoted part is a literal
// quote; other backslashes stand as they are.
std::vector<Text> SplitArguments(TextView argumentText);

// Writes one argument so that SplitArguments reads it back unchanged: as it stands when it
// holds no blank, tab, line break or double quote and is not empty; otherwise in double
// quotes, each quote escaped and the backslashes before a quote (or the closing one) doubled.
Text QuoteArgument(TextView argument);

// The preset's argument text made into what FFmpeg needs: split, then
// - every argument that is exactly the retired audio encoder replaced by the native one;
// - every argument that is exactly the removed option dropped with the argument after it;
// - when the first frame size option reads WxH (each side 1 to 5 digits) and the first display
//   aspect option, if there is one, reads X:Y: each frame size option and its value replaced
//   by "-vf" and the filter chain that fits the picture into a WxH frame whose pixels have
//   the sample aspect X*H:Y*W (square without a display aspect), and each display aspect
//   option dropped with its value;
// - when the frame size reads so and the first frame rate option reads as a positive decimal
//   or fraction: the value of each level option replaced by the lowest level (30, 31, 32, 40,
//   41) that a frame of that size at that rate meets, 41 when none does.
// An option that ends the text without a value stays as it is, for FFmpeg to report. The
// arguments are joined again with single blanks, each quoted as needed.
Text FfmpegArguments(TextView argumentText);

} // namespace quill
