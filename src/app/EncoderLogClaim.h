#pragma once
// The encoder log of this copy: "conversion_output1.txt" in the temporary folder, or when a
// running copy holds that one, the next number no running copy holds ("...2.txt", ...).

#include <string>

namespace quill::app {

// This copy's log path, claimed on first use (and anew when the temporary folder has changed)
// for the copy's lifetime: a named mutex per log path, which the system lets go when the copy
// ends in whatever way.
std::wstring LogFilePath();

// The name of a named kernel object that stands for a path: `prefix`, then a hash of the path
// with its ASCII letters folded (Windows names compare so).
std::wstring PathClaimName(const std::wstring& prefix, const std::wstring& path);

} // namespace quill::app
