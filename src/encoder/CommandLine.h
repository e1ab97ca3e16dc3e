#pragma once

#include <string>
#include <vector>

namespace quill::encoder {

// The audio encoder name the presets were written for; no FFmpeg since 3.0 has it.
inline constexpr wchar_t kRetiredAudioEncoder[] = L"libvo_aacenc";
// FFmpeg's own AAC encoder, which takes the same bit-rate, rate and channel options.
inline constexpr wchar_t kNativeAudioEncoder[] = L"aac";
// The B-frame decision scale option the presets pass. FFmpeg 5.0 removed it (FFmpeg 5 stops
// with "Unrecognized option 'brd_scale'"); libx264 never read it, so leaving it out changes
// nothing in the output.
inline constexpr wchar_t kRemovedEncoderOption[] = L"-brd_scale";

// Splits a command line the way CommandLineToArgvW does (and so the way FFmpeg reads its own).
// Element 0 is the program; the result is empty only when the system is out of memory.
std::vector<std::wstring> SplitCommandLine(const wchar_t* commandLine);

// Writes one argument so that CommandLineToArgvW reads it back unchanged: as it stands when it
// holds no blank, tab, line break or double quote and is not empty; otherwise in double quotes,
// with each quote escaped and the backslashes before a quote (or before the closing quote)
// doubled.
std::wstring QuoteArgument(const std::wstring& argument);

// The command line of a new process: the program path in double quotes (a Windows path holds
// no double quote), then each argument quoted as needed, separated by single blanks.
std::wstring BuildCommandLine(const std::wstring& programPath,
                              const std::vector<std::wstring>& arguments);

// Replaces every argument that is exactly the retired audio encoder name by the native one.
// Anything else, a path or option that merely contains the name included, stays untouched.
void ReplaceRetiredAudioEncoder(std::vector<std::wstring>& arguments);

// Drops every argument that is exactly the removed encoder option, together with the value
// that follows it. A trailing option without a value stays, for FFmpeg to report.
void DropRemovedEncoderOption(std::vector<std::wstring>& arguments);

} // namespace quill::encoder
