#pragma once
// Where the program keeps its settings: one key below HKEY_CURRENT_USER (the registry helpers
// of win/uRegistryFunctions.h take it as an argument), and the names of its values.

namespace quill::app {

inline constexpr wchar_t RegKeyPath[] = L"\\Software\\Orbelund\\Quillmere\\";

// The output folder, with its backslash, as the user last picked it (REG_SZ).
inline constexpr wchar_t OutputFolderValue[] = L"edOutputDir";

} // namespace quill::app
