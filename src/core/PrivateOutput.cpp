#include "core/PrivateOutput.h"

#include <string>

namespace quill {

namespace {

constexpr TextView kMarker = u".~quill";
constexpr TextView kExtension = u".mp4";

Text Decimal(std::uint32_t value) {
    const std::string digits = std::to_string(value);
    return Text(digits.begin(), digits.end());
}

bool AllDigits(TextView text) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

bool EndsWithMp4(TextView path) {
    if (path.size() < kExtension.size()) {
        return false;
    }
    const TextView end = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        char16_t c = end[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != kExtension[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

Text PrivateOutputPath(TextView finalPath, std::uint32_t process, std::uint32_t number) {
    const TextView stem = EndsWithMp4(finalPath)
                              ? finalPath.substr(0, finalPath.size() - kExtension.size())
                              : finalPath;
    Text path(stem);
    path.append(kMarker).append(Decimal(process)).append(u"-").append(Decimal(number));
    path.append(kExtension);
    return path;
}

Text FinalPathOfPrivate(TextView privatePath) {
    if (!EndsWithMp4(privatePath)) {
        return {};
    }
    const TextView body = privatePath.substr(0, privatePath.size() - kExtension.size());
    const std::size_t marker = body.rfind(kMarker);
    if (marker == TextView::npos) {
        return {};
    }
    const TextView numbers = body.substr(marker + kMarker.size());
    const std::size_t dash = numbers.find(u'-');
    if (dash == TextView::npos || !AllDigits(numbers.substr(0, dash)) ||
        !AllDigits(numbers.substr(dash + 1))) {
        return {};
    }
    const TextView stem = body.substr(0, marker);
    // The stem must leave a file name: no private name stands for "<folder>\.mp4".
    if (stem.empty() || stem.back() == u'\\' || stem.back() == u'/' || stem.back() == u':') {
        return {};
    }
    Text final(stem);
    final.append(kExtension);
    return final;
}

} // namespace quill
