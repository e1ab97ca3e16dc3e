#include "encoder/CommandLine.h"

#include "win/Handles.h"

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <memory>
#include <utility>

namespace quill::encoder {

namespace {

bool NeedsQuotes(const std::wstring& argument) {
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring::npos;
}

} // namespace

std::vector<std::wstring> SplitCommandLine(const wchar_t* commandLine) {
    int count = 0;
    const win::LocalMemPtr<LPWSTR> argv(CommandLineToArgvW(commandLine, &count));
    std::vector<std::wstring> arguments;
    if (!argv) {
        return arguments;
    }
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.emplace_back(argv.get()[i]);
    }
    return arguments;
}

std::wstring QuoteArgument(const std::wstring& argument) {
    if (!NeedsQuotes(argument)) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a double quote: there 2n+1 of them give n and the quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote must not be escaped by backslashes that end the argument.
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring BuildCommandLine(const std::wstring& programPath,
                              const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = L"\"" + programPath + L"\"";
    for (const std::wstring& argument : arguments) {
        commandLine += L' ';
        commandLine += QuoteArgument(argument);
    }
    return commandLine;
}

void ReplaceRetiredAudioEncoder(std::vector<std::wstring>& arguments) {
    for (std::wstring& argument : arguments) {
        if (argument == kRetiredAudioEncoder) {
            argument = kNativeAudioEncoder;
        }
    }
}

void DropRemovedEncoderOption(std::vector<std::wstring>& arguments) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == kRemovedEncoderOption && i + 1 < arguments.size()) {
            ++i; // its value goes with it
            continue;
        }
        if (kept != i) {
            arguments[kept] = std::move(arguments[i]);
        }
        ++kept;
    }
    arguments.resize(kept);
}

} // namespace quill::encoder
