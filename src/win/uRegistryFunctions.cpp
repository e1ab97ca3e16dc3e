#include "win/uRegistryFunctions.h"

#include "win/Handles.h"

namespace quill::win {

namespace {

// Opens (creating when missing) the key below the root; an empty owner when that fails.
UniqueRegKey OpenKey(HKEY rootKey, const std::wstring& keyPath) {
    const std::wstring subKey =
        (!keyPath.empty() && keyPath.front() == L'\\') ? keyPath.substr(1) : keyPath;
    UniqueRegKey key;
    if (::RegCreateKeyExW(rootKey, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        key.reset();
    }
    return key;
}

[[noreturn]] void RaiseRegistryError(LONG code, const wchar_t* format,
                                     const std::wstring& valueName) {
    // The formats hold one %s for the value name.
    std::wstring message(format);
    message.replace(message.find(L"%s"), 2, valueName);
    throw RegistryError(static_cast<DWORD>(code), message);
}

// Type and byte size of the value; false when it does not exist.
bool QueryValueInfo(HKEY key, const std::wstring& valueName, DWORD& type, DWORD& size) {
    type = REG_NONE;
    size = 0;
    return ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
           ERROR_SUCCESS;
}

void SetValue(HKEY key, const std::wstring& valueName, DWORD type, const void* data, DWORD size) {
    const LONG status =
        ::RegSetValueExW(key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (status != ERROR_SUCCESS) {
        RaiseRegistryError(status, L"Failed to set data for '%s'", valueName);
    }
}

} // namespace

bool RegValueExists(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName) {
    const UniqueRegKey key = OpenKey(rootKey, keyPath);
    if (!key) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    return QueryValueInfo(key.get(), valueName, type, size);
}

void RegWriteBool(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName,
                  bool value) {
    const UniqueRegKey key = OpenKey(rootKey, keyPath);
    if (!key) {
        return;
    }
    const DWORD number = value ? 1 : 0;
    SetValue(key.get(), valueName, REG_DWORD, &number, sizeof(number));
}

void RegWriteString(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName,
                    const std::wstring& value) {
    const UniqueRegKey key = OpenKey(rootKey, keyPath);
    if (!key) {
        return;
    }
    // The characters and the null unit after them.
    const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    SetValue(key.get(), valueName, REG_SZ, value.c_str(), size);
}

std::wstring RegReadString(HKEY rootKey, const std::wstring& keyPath,
                           const std::wstring& valueName) {
    const UniqueRegKey key = OpenKey(rootKey, keyPath);
    DWORD type = 0;
    DWORD size = 0;
    if (!key || !QueryValueInfo(key.get(), valueName, type, size) || size == 0) {
        return {};
    }
    // Room for every byte, also an odd last one; the text keeps whole units only.
    std::wstring text((size + 1) / sizeof(wchar_t), L'\0');
    const LONG status = ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(text.data()), &size);
    if (status != ERROR_SUCCESS) {
        RaiseRegistryError(status, L"Failed to get data for '%s'", valueName);
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        RaiseRegistryError(ERROR_INVALID_DATATYPE, L"Invalid data type for '%s'", valueName);
    }
    text.resize(size / sizeof(wchar_t));
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos) {
        text.resize(end);
    }
    return text;
}

bool RegReadBool(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName) {
    const UniqueRegKey key = OpenKey(rootKey, keyPath);
    DWORD type = 0;
    DWORD size = 0;
    if (!key || !QueryValueInfo(key.get(), valueName, type, size)) {
        return false;
    }
    DWORD number = 0;
    size = sizeof(number);
    const LONG status = ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(&number), &size);
    if (status != ERROR_SUCCESS) {
        RaiseRegistryError(status, L"Failed to get data for '%s'", valueName);
    }
    if (type != REG_DWORD) {
        RaiseRegistryError(ERROR_INVALID_DATATYPE, L"Invalid data type for '%s'", valueName);
    }
    return number != 0;
}

} // namespace quill::win
