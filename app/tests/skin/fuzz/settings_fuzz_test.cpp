// Generated hostile settings for the stores: a fixed number of documents
// from a seeded generator (the same ones on every run) in each store's own
// form - INI files, XML documents, registry keys and archives - with
// hostile counts, numbers beyond every type, long and odd texts, damaged
// binary text and nested sections, loaded through every typed exchange, the
// enumerators and the image manager's icon sets, then stored again. The
// sanitizers judge; the test asserts that every load returns, that no
// exception leaves a store, and that a walk stays within what was stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/skin/image/SKImageManager.h"
#include "app/skin/settings/SKPropExchangeArchive.h"
#include "app/skin/settings/SKPropExchangeIniFile.h"
#include "app/skin/settings/SKPropExchangeRegistry.h"
#include "app/skin/settings/SKPropExchangeXMLNode.h"
#include "sim/harness/TempRegistry.h"
#include "testing/temp_folder.h"
#include "win/profile.h"
#include "win/registry.h"

namespace {

constexpr int kSettingsInputs = 60;

class SettingsGenerator {
public:
    explicit SettingsGenerator(uint32_t seed) : random_(seed) {}

    uint32_t Next(uint32_t bound) { return bound ? uint32_t(random_() % bound) : 0; }
    bool Chance(uint32_t inTen) { return Next(10) < inTen; }

    std::wstring Text()
    {
        static const wchar_t* const hostile[] = {L"0",
                                                 L"-1",
                                                 L"2147483647",
                                                 L"-2147483648",
                                                 L"4294967295",
                                                 L"4294967296",
                                                 L"9999999999999999999999",
                                                 L"1e308",
                                                 L"-1e309",
                                                 L"nan",
                                                 L"inf",
                                                 L"0x10",
                                                 L"1, 2, 3, 4",
                                                 L"1,2",
                                                 L"2009-25-12",
                                                 L"99-99-99",
                                                 L"25:61:61",
                                                 L"PBAK",
                                                 L"PBA",
                                                 L"ZZZZ",
                                                 L"",
                                                 L"\\",
                                                 L"\\t\\\\",
                                                 L"<none>",
                                                 L"CSKImageManagerIcons",
                                                 L"AAAAAAAAAAAAAAAA"};
        const uint32_t pick = Next(sizeof hostile / sizeof hostile[0] + 2);
        if (pick == sizeof hostile / sizeof hostile[0])
            return std::to_wstring(int32_t(random_()));
        if (pick > sizeof hostile / sizeof hostile[0])
            return std::wstring(1 + Next(Chance(1) ? 5000 : 300), wchar_t(L'A' + Next(16)));
        return hostile[pick];
    }

    std::wstring Name()
    {
        static const wchar_t* const names[] = {L"Count", L"Width", L"Id",     L"CheckSum", L"Data", L"Name",
                                               L"Rect",  L"Size",  L"Point",  L"Date",     L"Real", L"Flag",
                                               L"Bytes", L"Value", L"Schema", L"Locale",   L"Class"};
        return names[Next(sizeof names / sizeof names[0])];
    }

    std::wstring SectionName()
    {
        static const wchar_t* const prefixes[] = {L"Item", L"Icon", L"IconSet"};
        std::wstring name = prefixes[Next(3)];
        name += Chance(8)   ? std::to_wstring(Next(6))
                : Chance(5) ? std::to_wstring(Next(5000))
                            : std::to_wstring(int32_t(random_()));
        return name;
    }

    std::mt19937& engine() { return random_; }

private:
    std::mt19937 random_;
};

// Every typed exchange of the store's values, then the numbered walks of
// its sections and the image manager's icon sets. Nothing may leave but
// what the image manager throws by design for a damaged icon set.
void LoadEverything(CSKPropExchange* px, int depth = 0)
{
    BYTE byteValue = 0;
    SHORT shortValue = 0;
    LONG longValue = 0;
    ULONG ulongValue = 0;
    int intValue = 0;
    BOOL boolValue = FALSE;
    float floatValue = 0;
    double doubleValue = 0;
    CString text;
    COleDateTime date;
    SIZE size{};
    POINT point{};
    RECT rect{};
    LONGLONG wide = 0;
    static const wchar_t* const names[] = {L"Count", L"Width", L"Id",   L"CheckSum", L"Data", L"Name",  L"Rect",
                                           L"Size",  L"Point", L"Date", L"Real",     L"Flag", L"Bytes", L"Value"};
    // Each name read as two of the types in turn; the sections below read
    // fewer names.
    for (int n = 0; n < (depth == 0 ? 14 : 4); ++n) {
        const wchar_t* name = names[n];
        switch ((n + depth) % 7) {
        case 0:
            ExchangeByte(px, name, byteValue, 1);
            ExchangeShort(px, name, shortValue, 1);
            break;
        case 1:
            ExchangeLong(px, name, longValue, 1);
            ExchangeULong(px, name, ulongValue, 1);
            break;
        case 2:
            ExchangeInt(px, name, intValue, 1);
            ExchangeBool(px, name, boolValue, TRUE);
            break;
        case 3:
            ExchangeFloat(px, name, floatValue, 1.0f);
            ExchangeDouble(px, name, doubleValue, 1.0);
            break;
        case 4:
            ExchangeString(px, name, text, L"x");
            ExchangeDateTime(px, name, date);
            break;
        case 5:
            ExchangeSize(px, name, size, SIZE{1, 1});
            ExchangePoint(px, name, point, POINT{1, 1});
            break;
        default:
            ExchangeRect(px, name, rect, RECT{1, 1, 1, 1});
            ExchangeInt64(px, name, wide, 1);
            break;
        }
        BYTE* bytes = nullptr;
        DWORD count = 0;
        if (ExchangeBinaryData(px, name, &bytes, &count))
            std::free(bytes);
    }
    if (depth >= 2)
        return;
    for (LPCWSTR prefix : {L"Item", L"Icon"}) {
        std::unique_ptr<CSKPropExchangeEnumerator> walk(px->CreateEnumerator(prefix));
        int position = walk->Begin(0);
        int walked = 0;
        while (position) {
            CSKPropExchange* section = walk->Next(position);
            if (!section)
                break;
            ++walked;
            LoadEverything(section, depth + 1);
            section->InternalRelease();
            // A walk goes no further than the sections stored (the generator
            // stores at most 16 at a level) and the absent ones it may pass.
            ASSERT_LE(walked, 17 + CSKPropExchangeEnumerator::kMostAbsentSections);
        }
    }
    if (depth == 0) {
        CSKImageManager manager;
        try {
            manager.ExchangeAllIconSets(px);
        } catch (CException* exception) {
            exception->Delete();  // a damaged icon set, refused as such
        }
    }
}

// Random values and sections stored through the exchange's own calls, some
// with stored counts beyond the sections.
void StoreRandom(CSKPropExchange* px, SettingsGenerator& generator, int depth = 0)
{
    const int values = int(generator.Next(12));
    for (int i = 0; i < values; ++i) {
        CString text = generator.Text().c_str();
        ExchangeString(px, generator.Name().c_str(), text, L"");
    }
    if (depth >= 2)
        return;
    const int sections = int(generator.Next(depth == 0 ? 16 : 4));
    for (int i = 0; i < sections; ++i) {
        CSKPropExchange* section = px->OpenSection(generator.SectionName().c_str());
        StoreRandom(section, generator, depth + 1);
        section->InternalRelease();
    }
}

class SettingsFuzz : public testing::Test {
protected:
    tessel::harness::TempRegistry registry_;
    CWinApp app_{L"SettingsFuzz"};
    void SetUp() override
    {
        app_.SetRegistryKey(L"Halvern");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(SettingsFuzz, GeneratedHostileSettingsLoadInEveryStore)
{
    SettingsGenerator generator(0xC0FFEE11u);
    TempFolder folder;
    for (int input = 0; input < kSettingsInputs; ++input) {
        SCOPED_TRACE(testing::Message() << "input " << input);
        switch (input % 4) {
        case 0: {
            // An INI file written line by line, some lines damaged.
            const std::wstring path = folder.Path(L"fuzz" + std::to_wstring(input) + L".ini");
            const int lines = int(generator.Next(40));
            std::wstring section = L"Settings";
            for (int i = 0; i < lines; ++i) {
                if (generator.Chance(2))
                    section = L"Settings\\" + generator.SectionName();
                WritePrivateProfileStringW(section.c_str(), generator.Name().c_str(), generator.Text().c_str(),
                                           path.c_str());
            }
            CSKPropExchangeIniFile px(TRUE, nullptr, L"Settings");
            px.AssignFile(path.c_str());
            EXPECT_NO_THROW(LoadEverything(&px));
            px.SetLoading(FALSE);
            EXPECT_NO_THROW(StoreRandom(&px, generator));
            break;
        }
        case 1: {
            // An XML document of the store's own making, its values then
            // replaced by hostile texts.
            CString xml;
            {
                CSKPropExchangeXMLNode out(FALSE, nullptr, L"Settings");
                out.SetCompactMode(generator.Chance(7));
                StoreRandom(&out, generator);
                xml = out.GetXML();
            }
            if (generator.Chance(5))
                xml.Replace(L"<Settings", (L"<Settings Count=\"" + generator.Text() + L"\"").c_str());
            CSKPropExchangeXMLNode in(TRUE, nullptr, L"Settings");
            if (in.LoadXML(xml)) {
                EXPECT_NO_THROW(LoadEverything(&in));
                const std::wstring path = folder.Path(L"fuzz" + std::to_wstring(input) + L".xml");
                EXPECT_NO_THROW(in.SaveToFile(path.c_str(), generator.Chance(5)));
            }
            break;
        }
        case 2: {
            // Registry keys with values of every kind and size.
            {
                CSKPropExchangeRegistry out(FALSE, nullptr, L"Settings");
                StoreRandom(&out, generator);
            }
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvern\\SettingsFuzz\\Settings", 0, KEY_WRITE, &key) ==
                ERROR_SUCCESS) {
                const int values = int(generator.Next(10));
                for (int i = 0; i < values; ++i) {
                    std::vector<BYTE> data(generator.Next(64));
                    for (BYTE& b : data)
                        b = BYTE(generator.Next(256));
                    static const DWORD types[] = {REG_DWORD, REG_SZ, REG_BINARY, REG_QWORD, REG_NONE};
                    RegSetValueExW(key, generator.Name().c_str(), 0, types[generator.Next(5)], data.data(),
                                   DWORD(data.size()));
                }
                RegCloseKey(key);
            }
            CSKPropExchangeRegistry in(TRUE, nullptr, L"Settings");
            EXPECT_NO_THROW(LoadEverything(&in));
            CSKPropExchangeRegistry clear(FALSE, nullptr, L"Settings");
            clear.ClearSection();
            break;
        }
        default: {
            // An archive of random bytes, and an image manager's own stream
            // with bytes changed.
            std::vector<BYTE> bytes(generator.Next(400));
            for (BYTE& b : bytes)
                b = BYTE(generator.Next(256));
            if (generator.Chance(5) && bytes.size() >= 4) {
                const uint32_t hostile[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 3, 0};
                const uint32_t value = hostile[generator.Next(5)];
                std::memcpy(bytes.data(), &value, 4);
            }
            {
                CMemFile file(bytes.data(), UINT(bytes.size()));
                CArchive ar(&file, CArchive::load);
                CSKPropExchangeArchive px(ar);
                try {
                    LoadEverything(&px);
                } catch (CException* exception) {
                    exception->Delete();  // the archive's end, as CArchive reports it
                }
            }
            {
                CMemFile file(bytes.data(), UINT(bytes.size()));
                CArchive ar(&file, CArchive::load);
                CSKImageManager manager;
                EXPECT_NO_THROW(manager.Serialize(ar));
            }
            break;
        }
        }
    }
}

}  // namespace
