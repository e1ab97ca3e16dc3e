// What a row's stream choice weighs besides its source, as the program gathers it on Windows:
// the user's display language, the options as the settings give them, and the subtitle files
// beside the source. This program runs as a German user: Wine takes the display language from
// LC_ALL, which tests/win/CMakeLists.txt sets to de_DE.UTF-8 for it.
#include "TestSupport.h"

#include "app/RowStreams.h"
#include "core/Languages.h"
#include "win/UserLanguage.h"
#include "win/WinText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

using namespace quill;

TEST(UserDisplayLanguage, IsTheLanguageTheUserIsGiven) {
    const char* expected = std::getenv("QUILL_TEST_USER_LANGUAGE");
    ASSERT_NE(expected, nullptr) << "the test is run without the language it is to find";
    EXPECT_EQ(win::WideToUtf8(win::UserDisplayLanguage()), expected);
}

TEST(StreamWishesFor, GathersTheLanguageTheOptionsAndTheSubtitleFilesBesideTheSource) {
    test::TempFolder folder;
    for (const wchar_t* name : {L"Film.mkv", L"Film.srt", L"film.DE.forced.SRT", L"Film.part2.srt",
                                L"Film.en.vtt", L"Film 2.srt", L"Other.srt", L"Film.fr.srt"}) {
        test::WriteFileBytes(folder / name, "1\r\n00:00:01,000 --> 00:00:02,000\r\nx\r\n");
    }
    // Explorer shows neither a hidden file nor a folder: neither is the user's subtitle file.
    ASSERT_TRUE(::SetFileAttributesW((folder / L"Film.fr.srt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::CreateDirectoryW((folder / L"Film.it.srt").c_str(), nullptr));

    struct Case {
        bool sound;
        bool subtitles;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        app::BatchOptions options;
        options.soundInMyLanguage = c.sound;
        options.subtitlesInMyLanguage = c.subtitles;
        const StreamWishes wishes = app::StreamWishesFor(folder / L"Film.mkv", options);
        EXPECT_TRUE(SameLanguage(wishes.userLanguage, u"ger"))
            << win::WideToUtf8(win::ToWide(wishes.userLanguage));
        EXPECT_EQ(wishes.soundInMyLanguage, c.sound);
        EXPECT_EQ(wishes.subtitlesInMyLanguage, c.subtitles);
        std::wstring found;
        for (const SubtitleFile& file : wishes.subtitleFiles) {
            found += win::ToWide(file.path) + L" [" + win::ToWide(file.language) + L"]" +
                     (file.forced ? L" forced" : L"") + L"\n";
        }
        EXPECT_EQ(found, (folder / L"film.DE.forced.SRT [de] forced\n") +
                             (folder / L"Film.en.vtt [en]\n") + (folder / L"Film.srt []\n"));
    }
    // A folder that cannot be listed gives none.
    EXPECT_TRUE(app::StreamWishesFor(folder / L"missing\\Film.mkv", {}).subtitleFiles.empty());
}
