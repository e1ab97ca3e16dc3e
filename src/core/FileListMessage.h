#pragma once
// The message by which a second start of the program hands the files named on its command
// line to the copy already running. The receiver takes nothing but a well-formed list of
// full paths that arrives in time: any process of the session can send a window this kind
// of message, so everything in it is checked before a path is used.
//
// Layout (little-endian): 8 bytes, the sender's deadline in milliseconds of the system's
// tick count; then the paths in UTF-16, each ended by a NUL.

#include "core/Text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quill {

// The tag a file list carries in the message's own number field ("QFL1").
inline constexpr std::uint32_t FileListMessageTag = 0x51464C31;
// The largest list taken: far above what a command line can hold.
inline constexpr std::size_t MaxFileListBytes = 16u << 20;
// The longest path Windows can name.
inline constexpr std::size_t MaxHandedPathLength = 32767;

struct FileListMessage {
    std::uint64_t deadline = 0;
    std::vector<Text> paths;
};

// The message's bytes for the paths. Paths are written as given.
std::vector<std::uint8_t> EncodeFileList(const FileListMessage& message);

// The list in the bytes, or nothing when they are not a well-formed list of full paths:
// too short or too long, an odd number of text bytes, no closing NUL, an empty path, or a
// path that is not a full local or network path of a file (see IsHandedPath).
std::optional<FileListMessage> DecodeFileList(const std::uint8_t* data, std::size_t size);

// True for a full path of a file or folder of the forms "X:\...", "\\server\share...",
// "\\?\X:\..." and "\\?\UNC\server\share...", with no control character, none of < > " | * ?
// (beyond the "\\?\" prefix) and no colon beyond the drive's: no relative name, no device, no
// alternate data stream.
bool IsHandedPath(TextView path);

} // namespace quill
