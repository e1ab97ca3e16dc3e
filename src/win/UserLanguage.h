#pragma once
// The language the user reads: Windows' display language, the one its own windows and menus
// are in. Under Wine it follows the environment (LANG=de_DE.UTF-8 makes a German user).

#include <string>

namespace quill::win {

// The display language as a locale name ("de-DE", "sr-Latn-RS"); empty when it cannot be told.
std::wstring UserDisplayLanguage();

} // namespace quill::win
