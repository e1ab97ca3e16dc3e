// The exception types, the operating-system error text and the text conversions.
#include "win/Errors.h"
#include "win/WinText.h"

#include <gtest/gtest.h>

using namespace quill::win;

TEST(ErrorsTest, OSErrorMessageGivesTheCodeThenTheSystemText) {
    // The system text ("Access is denied." on Windows, "Access denied" on Wine)
    // loses its closing full stop and line break; the error report puts the full
    // stop back.
    wchar_t raw[512] = {};
    ASSERT_GT(::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               ERROR_ACCESS_DENIED, 0, raw, 512, nullptr),
              0u);
    const std::wstring text = SystemErrorText(ERROR_ACCESS_DENIED);
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(std::wstring(raw).rfind(text, 0), 0u) << "not the system's text";
    EXPECT_EQ(text.find_first_of(L".\r\n"), std::wstring::npos);
    EXPECT_EQ(OSErrorMessage(ERROR_ACCESS_DENIED), L"System Error.  Code: 5.\r\n" + text);
    // A code the system has no text for gives the first line alone.
    EXPECT_EQ(SystemErrorText(0x2ABCDEF), L"");
    EXPECT_EQ(OSErrorMessage(0x2ABCDEF), L"System Error.  Code: 44813807.");
}

TEST(ErrorsTest, RaiseLastOSErrorCarriesTheThreadsLastError) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        RaiseLastOSError();
    } catch (const OSError& error) {
        EXPECT_EQ(error.Code(), DWORD(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(error.Message(), OSErrorMessage(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(std::string(error.what()), WideToUtf8(OSErrorMessage(ERROR_FILE_NOT_FOUND)));
        return;
    }
    ADD_FAILURE() << "no OSError raised";
}

TEST(ErrorsTest, MessagesTravelAsUtf8) {
    const std::wstring text = L"Cannot open file \"C:\\Vid\u00E9os\\\u65E5\u672C\\\U0001F3AC.avi\"";
    const Error error(text);
    EXPECT_EQ(
        std::string(error.what()),
        "Cannot open file \"C:\\Vid\xC3\xA9os\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x8E\xAC.avi\"");
    EXPECT_EQ(error.Message(), text);
    EXPECT_EQ(ExceptionMessage(error), text);
    EXPECT_EQ(ExceptionMessage(std::runtime_error("plain \xC3\xA9")), L"plain \u00E9");
}

TEST(WinTextTest, ConversionsKeepEveryUnit) {
    const std::wstring wide = L"a\u00E9\u0416\U0001F3AC";
    EXPECT_EQ(ToText(wide), u"a\u00E9\u0416\U0001F3AC");
    EXPECT_EQ(ToWide(ToText(wide)), wide);
    EXPECT_EQ(Utf8ToWide(WideToUtf8(wide)), wide);
    EXPECT_EQ(WideToUtf8(L""), "");
}

TEST(WinTextTest, WidenAnsiUsesTheAnsiCodePageAndKeepsNullBytes) {
    EXPECT_EQ(WidenAnsi(std::string("time=\0x", 7)), quill::Text(u"time=\0x", 7));
    EXPECT_EQ(WidenAnsi(""), u"");
    if (::GetACP() == 1252) {
        EXPECT_EQ(WidenAnsi("caf\xE9 \x80"), u"caf\u00E9 \u20AC");
    }
}
