// The registry value helpers against the real registry of the test's Wine prefix.
#include "win/Handles.h"
#include "win/uRegistryFunctions.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <functional>
#include <vector>

using namespace quill::win;

namespace {

const std::wstring kKeyPath = L"\\Software\\Orbelund\\QuillmereTest\\";
const wchar_t* const kSubKey = L"Software\\Orbelund\\QuillmereTest";

// A value as the registry holds it: its type and its bytes.
struct RawValue {
    DWORD type;
    std::string bytes;
};

std::string Bytes(const void* data, std::size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

// The UTF-16 units of a text, nulls included, as stored bytes.
std::string Units(const std::wstring& units) {
    return Bytes(units.data(), units.size() * sizeof(wchar_t));
}

UniqueRegKey OpenTestKey(REGSAM access = KEY_ALL_ACCESS) {
    UniqueRegKey key;
    ::RegOpenKeyExW(HKEY_CURRENT_USER, kSubKey, 0, access, key.put());
    return key;
}

void StoreRaw(const wchar_t* name, const RawValue& value) {
    UniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.get(), name, 0, value.type,
                               reinterpret_cast<const BYTE*>(value.bytes.data()),
                               static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
}

RawValue LoadRaw(const wchar_t* name) {
    RawValue value{REG_NONE, std::string(1024, '\0')};
    DWORD size = 1024;
    const UniqueRegKey key = OpenTestKey(KEY_READ);
    EXPECT_EQ(::RegQueryValueExW(key.get(), name, nullptr, &value.type,
                                 reinterpret_cast<BYTE*>(value.bytes.data()), &size),
              ERROR_SUCCESS);
    value.bytes.resize(size);
    return value;
}

// Runs the call and returns the text of the RegistryError it raises ("" if none).
std::wstring ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RegistryError& error) {
        return error.Message();
    }
    return L"";
}

} // namespace

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kSubKey); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kSubKey); }
};

TEST_F(RegistryTest, TheFirstCallCreatesTheEmptyKey) {
    ASSERT_FALSE(OpenTestKey()) << "the test key was left behind";

    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1"));

    // Created below the root under the path less its leading backslash, and empty.
    const UniqueRegKey key = OpenTestKey(KEY_READ);
    ASSERT_TRUE(key);
    DWORD subKeys = 1;
    DWORD values = 1;
    ASSERT_EQ(::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                 &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
}

TEST_F(RegistryTest, AbsentValuesReadAsTheDefaults) {
    EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox2"));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKeyPath, L"edOutputDir"), L"");
}

TEST_F(RegistryTest, BooleansAreStoredAsDwordOneOrZero) {
    RegWriteBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1", true);
    const DWORD one = 1;
    const RawValue stored = LoadRaw(L"CheckBox1");
    EXPECT_EQ(stored.type, DWORD(REG_DWORD));
    EXPECT_EQ(stored.bytes, Bytes(&one, 4));
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1"));
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1"));

    RegWriteBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1", false);
    const DWORD zero = 0;
    EXPECT_EQ(LoadRaw(L"CheckBox1").bytes, Bytes(&zero, 4));
    EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1"));
}

TEST_F(RegistryTest, AnyNonZeroNumberReadsTrueAndIsWrittenBackAsOne) {
    const DWORD two = 2;
    StoreRaw(L"CheckBox2", {REG_DWORD, Bytes(&two, 4)});

    const bool value = RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox2");
    EXPECT_TRUE(value);
    RegWriteBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox2", value);
    const DWORD one = 1;
    EXPECT_EQ(LoadRaw(L"CheckBox2").bytes, Bytes(&one, 4));
}

TEST_F(RegistryTest, StringsAreStoredWithTheirNullUnit) {
    const std::wstring folder = L"C:\\Users\\\u0416\u65E5\\Videos\\";
    RegWriteString(HKEY_CURRENT_USER, kKeyPath, L"edOutputDir", folder);

    const RawValue stored = LoadRaw(L"edOutputDir");
    EXPECT_EQ(stored.type, DWORD(REG_SZ));
    EXPECT_EQ(stored.bytes, Units(folder + L'\0'));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKeyPath, L"edOutputDir"), folder);

    RegWriteString(HKEY_CURRENT_USER, kKeyPath, L"edOutputDir", L"");
    EXPECT_EQ(LoadRaw(L"edOutputDir").bytes.size(), 2u);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKeyPath, L"edOutputDir"), L"");
}

TEST_F(RegistryTest, RegReadStringTakesTheTextUpToItsFirstNull) {
    struct Case {
        const wchar_t* label;
        DWORD type;
        std::string bytes;
        std::wstring text;
    };
    const std::wstring expandable = L"%USERPROFILE%\\Videos\\";
    const std::vector<Case> cases = {
        {L"expandable, unexpanded", REG_EXPAND_SZ, Units(expandable + L'\0'), expandable},
        {L"zero bytes", REG_SZ, "", L""},
        {L"only the null unit", REG_SZ, Units(std::wstring(1, L'\0')), L""},
        {L"null inside", REG_SZ, Units(std::wstring(L"C:\\Out\0C:\\Old\0", 14)), L"C:\\Out"},
        {L"no null at all", REG_SZ, Units(L"C:\\Out"), L"C:\\Out"},
        {L"odd byte count", REG_SZ, Units(L"C:\\Out") + "x", L"C:\\Out"},
        {L"zero bytes of another type", REG_BINARY, "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label);
        StoreRaw(L"edOutputDir", {c.type, c.bytes});
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKeyPath, L"edOutputDir"), c.text);
    }
}

TEST_F(RegistryTest, ReadersRefuseValuesOfOtherTypes) {
    const DWORD one = 1;
    const unsigned long long big = 1;
    struct Case {
        const wchar_t* label;
        DWORD type;
        std::string bytes;
        bool readBool; // else RegReadString
        std::wstring error;
    };
    const std::vector<Case> cases = {
        // "1" with its null unit is 4 bytes: it fits the buffer, the type is wrong.
        {L"REG_SZ 1", REG_SZ, Units(std::wstring(L"1\0", 2)), true,
         L"Invalid data type for 'CheckBox1'"},
        // "True" with its null unit is 10 bytes: the query itself fails.
        {L"REG_SZ True", REG_SZ, Units(std::wstring(L"True\0", 5)), true,
         L"Failed to get data for 'CheckBox1'"},
        {L"REG_BINARY 4 bytes", REG_BINARY, Bytes(&one, 4), true,
         L"Invalid data type for 'CheckBox1'"},
        {L"REG_QWORD", REG_QWORD, Bytes(&big, 8), true, L"Failed to get data for 'CheckBox1'"},
        {L"REG_DWORD as text", REG_DWORD, Bytes(&one, 4), false,
         L"Invalid data type for 'CheckBox1'"},
        {L"REG_MULTI_SZ as text", REG_MULTI_SZ, Units(std::wstring(L"a\0b\0\0", 5)), false,
         L"Invalid data type for 'CheckBox1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label);
        StoreRaw(L"CheckBox1", {c.type, c.bytes});
        EXPECT_EQ(ErrorOf([&] {
                      if (c.readBool) {
                          RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1");
                      } else {
                          RegReadString(HKEY_CURRENT_USER, kKeyPath, L"CheckBox1");
                      }
                  }),
                  c.error);
    }
}

TEST_F(RegistryTest, ARefusedWriteRaisesWithTheValueName) {
    // The registry refuses value names longer than 16383 characters.
    const std::wstring name(17000, L'n');
    EXPECT_EQ(ErrorOf([&] { RegWriteBool(HKEY_CURRENT_USER, kKeyPath, name, true); }),
              L"Failed to set data for '" + name + L"'");
    EXPECT_EQ(ErrorOf([&] { RegWriteString(HKEY_CURRENT_USER, kKeyPath, name, L"x"); }),
              L"Failed to set data for '" + name + L"'");
}

TEST_F(RegistryTest, NoCallLeavesAKeyOpen) {
    // A new handle reuses the slot a closed probe left free unless something
    // opened in between is still open; so the same slot before and after means
    // no key was left open. (Wine's GetProcessHandleCount always answers 0.)
    const auto nextHandleSlot = [] {
        const UniqueHandle probe(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        return probe.get();
    };
    const HANDLE before = nextHandleSlot();
    StoreRaw(L"Text", {REG_SZ, Units(std::wstring(L"True\0", 5))});
    const std::wstring longName(17000, L'n');
    for (int i = 0; i < 25; ++i) {
        RegValueExists(HKEY_CURRENT_USER, kKeyPath, L"Text");
        RegWriteBool(HKEY_CURRENT_USER, kKeyPath, L"Flag", true);
        RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"Flag");
        RegWriteString(HKEY_CURRENT_USER, kKeyPath, L"Name", L"x");
        RegReadString(HKEY_CURRENT_USER, kKeyPath, L"Name");
        // Each of these leaves by an error.
        ErrorOf([&] { RegReadBool(HKEY_CURRENT_USER, kKeyPath, L"Text"); });
        ErrorOf([&] { RegReadString(HKEY_CURRENT_USER, kKeyPath, L"Flag"); });
        ErrorOf([&] { RegWriteBool(HKEY_CURRENT_USER, kKeyPath, longName, true); });
    }
    EXPECT_EQ(nextHandleSlot(), before);
}

namespace {

// Puts a DACL given in SDDL on the test key's "ReadOnly" subkey.
bool SetSubKeyDacl(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return false;
    }
    const LocalMemPtr<void> owner(descriptor);
    UniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orbelund\\QuillmereTest\\ReadOnly", 0,
                        WRITE_DAC, key.put()) != ERROR_SUCCESS) {
        return false;
    }
    return ::RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
}

} // namespace

TEST_F(RegistryTest, AKeyTheUserMayNotWriteActsAsEmptyAndSilent) {
    const std::wstring path = kKeyPath + L"ReadOnly\\";
    RegWriteBool(HKEY_CURRENT_USER, path, L"CheckBox1", true);
    RegWriteString(HKEY_CURRENT_USER, path, L"edOutputDir", L"C:\\Out\\");
    // Everyone may read the key, nobody may change it.
    ASSERT_TRUE(SetSubKeyDacl(L"D:P(A;;KR;;;WD)"));
    {
        UniqueRegKey probe;
        const LONG status =
            ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orbelund\\QuillmereTest\\ReadOnly", 0,
                            KEY_ALL_ACCESS, probe.put());
        if (status == ERROR_SUCCESS) {
            SetSubKeyDacl(L"D:(A;;KA;;;WD)");
            GTEST_SKIP() << "this registry does not enforce key permissions";
        }
    }

    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, path, L"CheckBox1"));
    EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, path, L"CheckBox1"));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, path, L"edOutputDir"), L"");
    EXPECT_NO_THROW(RegWriteBool(HKEY_CURRENT_USER, path, L"CheckBox1", false));
    EXPECT_NO_THROW(RegWriteString(HKEY_CURRENT_USER, path, L"edOutputDir", L"D:\\"));

    ASSERT_TRUE(SetSubKeyDacl(L"D:(A;;KA;;;WD)"));
    // Nothing was changed.
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, path, L"CheckBox1"));
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, path, L"edOutputDir"), L"C:\\Out\\");
}
