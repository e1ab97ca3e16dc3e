#include "win/UserLanguage.h"

#include <windows.h>

namespace quill::win {

std::wstring UserDisplayLanguage() {
    const LCID locale = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) {
        return std::wstring();
    }
    return name;
}

} // namespace quill::win
