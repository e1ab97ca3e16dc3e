#pragma once
// Test, read and write one named value below a registry key. Every call opens the
// key (creating it when missing) with full access, does its one operation and
// closes the key again; nothing is cached between calls.
//
// The key path is given from the root key, with a leading backslash:
// "\Software\Orbelund\Quillmere\". A key that cannot be opened or created reads
// as absent values and makes the writers do nothing, silently.
//
// Formats: a Boolean is a REG_DWORD, 1 or 0 (any non-zero number reads as True);
// a string is a REG_SZ with its null unit; REG_EXPAND_SZ is read too, unexpanded,
// and a string ends at its first null unit.
//
// Errors (quill::win::RegistryError, with the value name for %s):
//   "Failed to set data for '%s'"  the system refused a write
//   "Failed to get data for '%s'"  the value could not be read into its buffer
//   "Invalid data type for '%s'"   the value is not of a type the reader accepts

#include "win/Errors.h"

#include <windows.h>

#include <string>

namespace quill::win {

class RegistryError : public OSError {
public:
    using OSError::OSError;
};

bool RegValueExists(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName);

void RegWriteBool(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName,
                  bool value);
void RegWriteString(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName,
                    const std::wstring& value);

// The stored text, or the empty text when the value is absent.
std::wstring RegReadString(HKEY rootKey, const std::wstring& keyPath,
                           const std::wstring& valueName);
// The stored Boolean, or False when the value is absent.
bool RegReadBool(HKEY rootKey, const std::wstring& keyPath, const std::wstring& valueName);

} // namespace quill::win
