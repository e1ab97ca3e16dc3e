#include "app/RowStreams.h"

#include "core/SubtitleFiles.h"
#include "win/Files.h"
#include "win/UserLanguage.h"
#include "win/WinText.h"

#include <vector>

namespace quill::app {

StreamWishes StreamWishesFor(const std::wstring& source, const BatchOptions& options) {
    StreamWishes wishes;
    wishes.userLanguage = win::ToText(win::UserDisplayLanguage());
    wishes.soundInMyLanguage = options.soundInMyLanguage;
    wishes.subtitlesInMyLanguage = options.subtitlesInMyLanguage;
    // Only names that start with the source's name and a dot can be its subtitle files.
    const std::size_t slash = source.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : source.substr(0, slash + 1);
    const std::wstring name = source.substr(slash == std::wstring::npos ? 0 : slash + 1);
    std::vector<Text> names;
    for (const std::wstring& found :
         win::FileNamesStartingWith(folder, name.substr(0, name.rfind(L'.')) + L".")) {
        names.push_back(win::ToText(found));
    }
    wishes.subtitleFiles = SubtitleFilesFor(win::ToText(source), names);
    return wishes;
}

} // namespace quill::app
