#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace quill::encoder::test {

// The argument text of the "Standard Quality - Xbox PAL TV" preset exactly as Quillmere passes
// it, before the two paths are put in.
inline constexpr wchar_t kPresetTwoTemplate[] =
    L"-y -strict experimental -i \"%SOURCE%\" -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 "
    L"-preset faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 "
    L"-mixed-refs 1 -me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 "
    L"-trellis 2 -subq 7 -brd_scale 1 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 "
    L"-r 25.000000 -s 720x576 -b:v 1500000 -aspect 4:3 -acodec libvo_aacenc -b:a 128000 "
    L"-ar 44100 -ac 2 -f mp4 -async 1 -threads 0 \"%DEST%\"";

inline std::wstring ReplaceAll(std::wstring text, const std::wstring& from,
                               const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// The argument text with the paths put in, as Quillmere hands it to ffmpeg.exe.
inline std::wstring PresetTwoArguments(const std::wstring& source, const std::wstring& dest) {
    return ReplaceAll(ReplaceAll(kPresetTwoTemplate, L"%SOURCE%", source), L"%DEST%", dest);
}

// The tokens of the template, each path in place of its quoted placeholder.
inline std::vector<std::wstring> PresetTwoTokens(const std::wstring& source,
                                                 const std::wstring& dest) {
    std::vector<std::wstring> tokens;
    const std::wstring text = kPresetTwoTemplate;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L' ', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        const std::wstring token = text.substr(start, end - start);
        tokens.push_back(token == L"\"%SOURCE%\"" ? source : token == L"\"%DEST%\"" ? dest : token);
        start = end + 1;
    }
    return tokens;
}

// The tokens as the real encoder must receive them from the front-end: "aac" in place of
// "libvo_aacenc", and without "-brd_scale 1", which FFmpeg 5 no longer knows.
inline std::vector<std::wstring> PresetTwoTokensForTheEncoder(const std::wstring& source,
                                                              const std::wstring& dest) {
    std::vector<std::wstring> tokens = PresetTwoTokens(source, dest);
    std::replace(tokens.begin(), tokens.end(), std::wstring(L"libvo_aacenc"), std::wstring(L"aac"));
    const auto option = std::find(tokens.begin(), tokens.end(), std::wstring(L"-brd_scale"));
    if (option != tokens.end() && option + 1 != tokens.end() && option[1] == L"1") {
        tokens.erase(option, option + 2);
    }
    return tokens;
}

} // namespace quill::encoder::test
