// The settings exchange through its stores: the same values stored and
// loaded back through an archive in memory, registry keys of a registry of
// the test's own, an INI file and XML text; then what each store keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/skin/resource/SKResourceManager.h"
#include "app/skin/settings/SKPropExchangeArchive.h"
#include "app/skin/settings/SKPropExchangeIniFile.h"
#include "app/skin/settings/SKPropExchangeRegistry.h"
#include "app/skin/settings/SKPropExchangeXMLNode.h"
#include "sim/harness/TempRegistry.h"
#include "win/file.h"
#include "win/path.h"
#include "win/process.h"
#include "win/profile.h"
#include "win/rect.h"

namespace {

// An object that keeps its data in the class library's archives.
class CStoresBlob : public CObject {
    // DECLARE_SERIAL with the IMPLEMENT_SERIAL below lets an archive build this class from its
    // stored name, with schema 1.
    DECLARE_SERIAL(CStoresBlob)

public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // Number first, then text; the load branch must read in the same order.
            ar << number << text;
        } else {
            ar >> number >> text;
        }
    }
    LONG number = 0;
    CString text;
};
IMPLEMENT_SERIAL(CStoresBlob, CObject, 1)

// Throws an archive exception half-way through storing.
class CStoresBrokenBlob : public CObject {
    DECLARE_SERIAL(CStoresBrokenBlob)

public:
    void Serialize(CArchive& ar) override
    {
        // One value is written before the throw, so the archive holds part of an object when the
        // exception leaves Serialize.
        ar << static_cast<LONG>(1);
        AfxThrowArchiveException(CArchiveException::genericException);
    }
};
IMPLEMENT_SERIAL(CStoresBrokenBlob, CObject, 1)

// A class made by name whose name has a letter outside ASCII, in code page
// 1252 ("CStores\xC4rger": A with diaeresis).
class CStoresAccented : public CObject {
public:
    // A run-time class written by hand instead of by macro, so its name can hold a byte outside
    // ASCII.
    static const CRuntimeClass classAccented;
    CRuntimeClass* GetRuntimeClass() const override { return const_cast<CRuntimeClass*>(&classAccented); }
};
CObject* MakeStoresAccented()
{
    return new CStoresAccented;
}
// Name, object size, schema, creation function and base class; MakeStoresAccented is what lets a
// loader create the object from its name.
const CRuntimeClass CStoresAccented::classAccented = {"CStores\xC4rger", static_cast<int>(sizeof(CStoresAccented)),
                                                      0xFFFF, MakeStoresAccented, RUNTIME_CLASS(CObject)};
// AFX_CLASSINIT adds the class to the module's class list during static initialisation, which is
// where a lookup by name searches.
const AFX_CLASSINIT kStoresAccentedInit(&CStoresAccented::classAccented);

// Values chosen to test each store's encoding: a negative short, a string with a tab and
// backslashes, a time with no date part, a number above 32 bits and bytes above 0x7F.
struct Values {
    SHORT minusOne = -1;
    LONG same = 5;  // equal to its default
    LONG width = 640;
    BOOL flag = TRUE;
    BYTE byte = 200;
    float single = 0.5f;
    double real = -2.25;
    CString text = L"tab\there \\ back";
    COleDateTime christmas = COleDateTime(2009, 12, 25, 0, 0, 0);
    COleDateTime sixOClock = COleDateTime(1899, 12, 30, 6, 0, 0);
    RECT rect = {1, 2, 3, 4};
    SIZE size = {7, -8};
    LONGLONG big = 0x123456789ALL;
    std::vector<BYTE> bytes = {0x1F, 0xA0};
    LONG blobNumber = 42;
    std::vector<CString> items = {L"one", L"two", L"three"};
};

// Values that differ from every stored one.
Values Poisoned()
{
    // Each field differs from the stored one, so a load that skipped a value would fail
    // ExpectSameValues.
    Values v;
    v.minusOne = 3;
    v.same = 9;
    v.width = 1;
    v.flag = FALSE;
    v.byte = 1;
    v.single = 9.f;
    v.real = 9.;
    v.text = L"x";
    v.christmas = COleDateTime(2000, 1, 1, 0, 0, 0);
    v.sixOClock = COleDateTime(2000, 1, 1, 0, 0, 0);
    v.rect = {9, 9, 9, 9};
    v.size = {9, 9};
    v.big = 9;
    v.bytes.clear();
    v.blobNumber = 0;
    v.items.clear();
    return v;
}

// What a store can hold: the registry keeps neither dates nor variants.
struct Abilities {
    // Tests of the registry pass {false}, which leaves the dates out of both the exchange and the
    // comparison.
    bool dates = true;
};

// One routine that stores and loads, as the toolkit's classes write theirs.
void ExchangeAll(CSKPropExchange* px, Values& v, const Abilities& can)
{
    // Each call passes a default: a stored value equal to it is not written, as Same shows, and a
    // missing value loads as it.
    EXPECT_TRUE(ExchangeShort(px, L"MinusOne", v.minusOne, static_cast<SHORT>(0)));
    EXPECT_TRUE(ExchangeLong(px, L"Same", v.same, 5));
    EXPECT_TRUE(ExchangeLong(px, L"Width", v.width, 0));
    EXPECT_TRUE(ExchangeBool(px, L"Flag", v.flag, FALSE));
    EXPECT_TRUE(ExchangeByte(px, L"Byte", v.byte, 0));
    EXPECT_TRUE(ExchangeFloat(px, L"Single", v.single, 0.f));
    EXPECT_TRUE(ExchangeDouble(px, L"Real", v.real, 0.));
    EXPECT_TRUE(ExchangeString(px, L"Text", v.text, L""));
    if (can.dates) {
        EXPECT_TRUE(ExchangeDateTime(px, L"Christmas", v.christmas));
        EXPECT_TRUE(ExchangeDateTime(px, L"SixOClock", v.sixOClock));
    }
    EXPECT_TRUE(ExchangeRect(px, L"Rect", v.rect, RECT{}));
    EXPECT_TRUE(ExchangeSize(px, L"Size", v.size, SIZE{}));
    EXPECT_TRUE(ExchangeInt64(px, L"Big", v.big, 0));
    // Storing passes the vector's bytes; loading passes null so the exchange allocates the buffer
    // and sets count.
    BYTE* buffer = px->IsLoading() ? nullptr : v.bytes.data();
    DWORD count = static_cast<DWORD>(v.bytes.size());
    EXPECT_TRUE(ExchangeBinaryData(px, L"Bytes", &buffer, &count));
    if (px->IsLoading() && buffer) {
        v.bytes.assign(buffer, buffer + count);
        // The loaded buffer is copied into the vector, then given back with std::free.
        std::free(buffer);
    }
    CStoresBlob blob;
    blob.number = v.blobNumber;
    // Only the number is compared; the text is the same on both sides.
    blob.text = L"blob";
    EXPECT_TRUE(ExchangeSerializedObject(px, L"Blob", &blob));
    v.blobNumber = blob.number;
    // Repeated sections; and an empty list, which writes nothing.
    std::unique_ptr<CSKPropExchangeEnumerator> items(px->CreateEnumerator(L"Item"));
    // On store Begin takes the item count; on load the walk follows what the store holds, as
    // StoresLoadItems shows with 0.
    int position = items->Begin(static_cast<int>(v.items.size()));
    if (px->IsLoading())
        v.items.clear();
    // Next moves position on, and a position of 0 ends the walk.
    for (int i = 0; position; ++i) {
        CSKPropExchange* section = items->Next(position);
        // Loading starts each name empty, to be filled by the section.
        CString text = px->IsLoading() ? CString() : v.items[static_cast<size_t>(i)];
        EXPECT_TRUE(ExchangeString(section, L"Name", text, L""));
        if (px->IsLoading())
            v.items.push_back(text);
        // Each section from Next is released here.
        section->InternalRelease();
    }
    CSKPropExchange* none = px->OpenSection(L"Empty");
    // An enumerator begun with 0 writes nothing, not even a count; the INI and XML tests check
    // that no Nothing entry appears.
    std::unique_ptr<CSKPropExchangeEnumerator> nothing(none->CreateEnumerator(L"Nothing"));
    EXPECT_EQ(nothing->Begin(0), 0);
    none->InternalRelease();
}

void ExpectSameValues(const Values& a, const Values& b, const Abilities& can)
{
    EXPECT_EQ(a.minusOne, b.minusOne);
    EXPECT_EQ(a.same, b.same);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.byte, b.byte);
    // Exact comparison holds here because 0.5 and -2.25 are exactly representable.
    EXPECT_EQ(a.single, b.single);
    EXPECT_EQ(a.real, b.real);
    EXPECT_EQ(a.text, b.text);
    if (can.dates) {
        EXPECT_EQ(a.christmas, b.christmas);
        EXPECT_EQ(a.sixOClock, b.sixOClock);
    }
    EXPECT_TRUE(EqualRect(&a.rect, &b.rect));
    EXPECT_EQ(a.size.cx, b.size.cx);
    EXPECT_EQ(a.size.cy, b.size.cy);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.blobNumber, b.blobNumber);
    EXPECT_EQ(a.items, b.items);
}

std::wstring TempFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    // The temporary path ends with a backslash, so callers append file names directly.
    GetTempPathW(MAX_PATH, folder);
    return folder;
}

// The "skt" files of the temporary folder.
int TemporaryStoreFiles()
{
    int count = 0;
    WIN32_FIND_DATAW found;
    // The INI store keeps an skt temporary file while it lives; the INI test counts these before,
    // during and after.
    const std::wstring pattern = TempFolder() + L"skt*.tmp";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    // No match gives a count of 0.
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

std::wstring UniqueFile(const wchar_t* name)
{
    // The process id keeps files of tests running side by side apart.
    return TempFolder() + L"stores-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

std::string ReadBytesOf(const std::wstring& path)
{
    std::string narrow(path.begin(), path.end());
    std::ifstream in(narrow, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteBytesTo(const std::wstring& path, const std::string& bytes)
{
    std::string narrow(path.begin(), path.end());
    // The temporary stream is written and closed at the end of the statement.
    std::ofstream(narrow, std::ios::binary) << bytes;
}

CString IniText(const std::wstring& file, LPCWSTR section, LPCWSTR key)
{
    wchar_t text[512] = {};
    GetPrivateProfileStringW(section, key, L"<none>", text, 512, file.c_str());
    return text;
}

// A registry of the test's own and an application that names its key.
class RegistryStore : public testing::Test {
protected:
    CString Stored(LPCWSTR section, LPCWSTR name, DWORD* type = nullptr)
    {
        HKEY key = nullptr;
        const std::wstring path = std::wstring(L"Software\\Halvern\\StoresTest\\") + section;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return L"<no key>";
        BYTE data[512] = {};
        // One wide character less than the zeroed buffer, so string data without a terminator
        // still ends in zero.
        DWORD size = sizeof data - sizeof(wchar_t);
        DWORD valueType = 0;
        const LONG result = RegQueryValueExW(key, name, nullptr, &valueType, data, &size);
        RegCloseKey(key);
        if (type)
            *type = valueType;
        if (result != ERROR_SUCCESS)
            return L"<none>";
        if (valueType == REG_SZ)
            return reinterpret_cast<const wchar_t*>(data);
        CString bytes;
        // Worked example: 640 as a REG_DWORD is 0x280, stored little-endian as 80 02 00 00, read
        // back as 80020000.
        for (DWORD i = 0; i < size; ++i)
            bytes.AppendFormat(L"%02X", data[i]);
        return bytes;
    }

    tessel::harness::TempRegistry registry_;
    CWinApp app_{L"StoresTest"};
    // The registry key name makes the application's profile keys live under the path that Stored
    // and the tests open.
    void SetUp() override { app_.SetRegistryKey(L"Halvern"); }
};

}  // namespace

namespace {

// Three sections Item0 to Item2 (Name "n0" to "n2") stored with their count
// through the exchange's numbered enumerator.
void StoresStoreItems(CSKPropExchange* px)
{
    CSKPropExchangeEnumerator items(px, L"Item");
    // Storing three sections also writes Count = 3, which the INI case reads back before changing
    // it.
    int position = items.Begin(3);
    for (int i = 0; position; ++i) {
        CSKPropExchange* section = items.Next(position);
        ASSERT_NE(section, nullptr);
        CString name;
        name.Format(L"n%i", i);
        ExchangeString(section, L"Name", name, L"");
        section->InternalRelease();
    }
}

// The names of the sections a load walks (at most 100: the test's own
// bound, where an unbounded walk is cut).
std::vector<CString> StoresLoadItems(CSKPropExchange* px)
{
    std::unique_ptr<CSKPropExchangeEnumerator> items(px->CreateEnumerator(L"Item"));
    std::vector<CString> names;
    // When loading, the count argument is not used; the walk follows the store.
    int position = items->Begin(0);
    // The cap of 100 stops the walk if a stored count were followed beyond the sections.
    while (position && names.size() < 100) {
        CSKPropExchange* section = items->Next(position);
        // A null section also ends the walk.
        if (!section)
            break;
        CString name;
        ExchangeString(section, L"Name", name, L"");
        names.push_back(name);
        section->InternalRelease();
    }
    return names;
}

}  // namespace

// A stored "Count" beyond the sections the store holds walks only as far as
// the last of them, in each store that keeps sections of its own.
TEST_F(RegistryStore, AStoredCountIsBoundedByTheSectionsTheStoreHolds)
{
    const std::vector<CString> three{L"n0", L"n1", L"n2"};
    // The largest positive LONG, and a count that is merely too large.
    for (LPCWSTR count : {L"2147483647", L"1000"}) {
        SCOPED_TRACE(testing::Message() << "Count " << count);
        {
            SCOPED_TRACE("INI file");
            const std::wstring path = UniqueFile(L"count.ini");
            DeleteFileW(path.c_str());
            {
                CSKPropExchangeIniFile px(FALSE, nullptr, L"Settings");
                StoresStoreItems(&px);
                EXPECT_TRUE(px.SaveToFile(path.c_str()));
            }
            // Confirms the store wrote 3 before the count is overwritten.
            ASSERT_EQ(IniText(path, L"Settings", L"Count"), CString(L"3"));
            WritePrivateProfileStringW(L"Settings", L"Count", count, path.c_str());
            CSKPropExchangeIniFile px(TRUE, nullptr, L"Settings");
            ASSERT_TRUE(px.LoadFromFile(path.c_str()));
            EXPECT_EQ(StoresLoadItems(&px), three);
            DeleteFileW(path.c_str());
        }
        {
            SCOPED_TRACE("registry");
            {
                CSKPropExchangeRegistry px(FALSE, nullptr, L"Settings");
                StoresStoreItems(&px);
            }
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvern\\StoresTest\\Settings", 0, KEY_WRITE, &key),
                      ERROR_SUCCESS);
            // The text is parsed as a 64-bit number and narrowed to a DWORD; both counts fit.
            const DWORD value = DWORD(std::wcstoll(count, nullptr, 10));
            RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
            RegCloseKey(key);
            CSKPropExchangeRegistry px(TRUE, nullptr, L"Settings");
            EXPECT_EQ(StoresLoadItems(&px), three);
            // Loading did not create the section that Count named.
            EXPECT_FALSE(px.SectionExists(L"Item3")) << "no section is made by the load";
        }
        {
            SCOPED_TRACE("XML document");
            // The XML store needs COM; each CoInitialize is paired with CoUninitialize.
            ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
            CString xml;
            {
                CSKPropExchangeXMLNode px(FALSE, nullptr, L"Settings");
                StoresStoreItems(&px);
                xml = px.GetXML();
            }
            // Replace returns how many it changed, so nonzero proves the count was stored as the
            // Count="3" attribute.
            ASSERT_NE(xml.Replace(L"Count=\"3\"", CString(L"Count=\"") + count + L"\""), 0) << xml.GetString();
            {
                CSKPropExchangeXMLNode px(TRUE, nullptr, L"Settings");
                ASSERT_TRUE(px.LoadXML(xml));
                EXPECT_EQ(StoresLoadItems(&px), three);
                EXPECT_FALSE(px.SectionExists(L"Item3")) << "no section is made by the load";
            }
            CoUninitialize();
        }
    }
}

TEST(PropExchangeStores, ArchiveRoundTripAndVersionMarker)
{
    const Abilities can;
    Values stored;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CSKPropExchangeArchive px(ar);
        // The version marker goes first in the stream.
        px.ExchangeVersion();
        BSTR nothing = SysAllocString(L"never written");
        EXPECT_TRUE(ExchangeBstr(&px, L"Bstr", nothing, L""));
        SysFreeString(nothing);
        ExchangeAll(&px, stored, can);
    }
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        CSKPropExchangeArchive px(ar);
        // Zeroed, so the 34 can only come from the marker in the stream.
        px.m_nVersion = 0;
        px.ExchangeVersion();
        EXPECT_EQ(px.m_nVersion, 34u);
        BSTR nothing = nullptr;
        // Returns TRUE but leaves the pointer null and does not apply the default x.
        EXPECT_TRUE(ExchangeBstr(&px, L"Bstr", nothing, L"x"));
        EXPECT_EQ(nothing, nullptr);  // no bytes, nothing read
        Values loaded = Poisoned();
        ExchangeAll(&px, loaded, can);
        ExpectSameValues(stored, loaded, can);
    }

    // A stream without the marker: version 17 and the first value intact.
    CMemFile old;
    {
        CArchive ar(&old, CArchive::store);
        // A stream of one LONG and no marker.
        ar << static_cast<LONG>(1234);
    }
    old.SeekToBegin();
    CArchive ar(&old, CArchive::load);
    CSKPropExchangeArchive px(ar);
    // Without the marker the version is 17, and no bytes are consumed: the LONG still reads as
    // 1234.
    px.ExchangeVersion();
    EXPECT_EQ(px.m_nVersion, 17u);
    LONG first = 0;
    EXPECT_TRUE(ExchangeLong(&px, L"First", first));
    EXPECT_EQ(first, 1234);
}

TEST(PropExchangeStores, AnArchiveExceptionStaysInsideTheSerialisedObject)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CSKPropExchangeArchive archiveStore(ar);
    CStoresBrokenBlob broken;
    // The archive exception is caught in the exchange, which reports FALSE instead of passing it
    // on.
    EXPECT_FALSE(ExchangeSerializedObject(&archiveStore, L"Broken", &broken));

    // A text store stores nothing of an object that failed half-way.
    const std::wstring path = UniqueFile(L"broken.ini");
    DeleteFileW(path.c_str());
    {
        CSKPropExchangeIniFile ini(FALSE, nullptr, L"Settings");
        // AssignFile binds the file directly, without the temporary copy made by LoadFromFile.
        ini.AssignFile(path.c_str());
        EXPECT_FALSE(ExchangeSerializedObject(&ini, L"Broken", &broken));
        EXPECT_EQ(IniText(path, L"Settings", L"Broken"), CString(L"<none>"));
        // Loading what is not an archive of the object fails without a throw.
        WritePrivateProfileStringW(L"Settings", L"Blob", L"BABA", path.c_str());
        // SetLoading turns the same exchange into a loading one.
        ini.SetLoading(TRUE);
        CStoresBlob blob;
        EXPECT_FALSE(ExchangeSerializedObject(&ini, L"Blob", &blob));
    }
    DeleteFileW(path.c_str());
}

TEST_F(RegistryStore, RoundTripAndWhatTheKeysHold)
{
    // Dates are left out, because the registry store does not keep them.
    const Abilities can{false};
    Values stored;
    {
        CSKPropExchangeRegistry px(FALSE, nullptr, L"Settings");
        ExchangeAll(&px, stored, can);
        COleDateTime date(2009, 12, 25, 0, 0, 0);
        // Returns FALSE because registry keys hold no dates.
        EXPECT_FALSE(ExchangeDateTime(&px, L"Date", date));  // not kept by registry keys
    }
    // Expected data of each value. MinusOne: the SHORT -1 is 0xFFFF, zero-extended to 0x0000FFFF
    // and stored FF FF 00 00. Same equals its default, so it is absent; REG_NONE marks a case
    // whose type is not checked. Text is kept without escapes.
    struct Case {
        LPCWSTR name;
        DWORD type;
        CString text;
    } cases[] = {
        {L"MinusOne", REG_DWORD, L"FFFF0000"},  // zero-extended
        {L"Same", REG_NONE, L"<none>"},          {L"Width", REG_DWORD, L"80020000"},
        {L"Single", REG_BINARY, L"0000003F"},    {L"Real", REG_BINARY, L"00000000000002C0"},
        {L"Text", REG_SZ, L"tab\there \\ back"},  // as it is
        {L"Rect", REG_SZ, L"1, 2, 3, 4"},        {L"Size", REG_SZ, L"7, -8"},
        {L"Bytes", REG_BINARY, L"1FA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = REG_NONE;
        EXPECT_EQ(Stored(L"Settings", c.name, &type), c.text);
        // Only cases with a real type check the stored type.
        if (c.type != REG_NONE)
            EXPECT_EQ(type, c.type);
    }
    Values loaded = Poisoned();
    CSKPropExchangeRegistry px(TRUE, nullptr, L"Settings");
    ExchangeAll(&px, loaded, can);
    ExpectSameValues(stored, loaded, can);
    EXPECT_TRUE(px.ValueExists(L"Width"));
    // Same was never written, so it does not exist.
    EXPECT_FALSE(px.ValueExists(L"Same"));
    EXPECT_TRUE(px.SectionExists(L"Item0"));
    EXPECT_FALSE(px.SectionExists(L"Item3"));
}

TEST_F(RegistryStore, DefaultsDeleteUntilTheSectionIsClearedAndTextsParse)
{
    {
        CSKPropExchangeRegistry px(FALSE, nullptr, L"Settings");
        LONG width = 7;
        ExchangeLong(&px, L"Width", width, 0);
        // Height is stored from the same variable, so it holds 7 too.
        ExchangeLong(&px, L"Height", width, 0);
    }
    ASSERT_EQ(Stored(L"Settings", L"Width"), CString(L"07000000"));
    {
        // Storing the default removes the old value.
        CSKPropExchangeRegistry px(FALSE, nullptr, L"Settings");
        LONG width = 0;
        // Storing the default deletes the old value instead of writing it.
        EXPECT_TRUE(ExchangeLong(&px, L"Width", width, 0));
        EXPECT_EQ(Stored(L"Settings", L"Width"), CString(L"<none>"));
        // After clearing, the key is new: nothing is deleted any more.
        px.ClearSection();
        EXPECT_EQ(Stored(L"Settings", L"Height"), CString(L"<no key>"));
        EXPECT_TRUE(px.m_bEmptied);
        LONG height = 3;
        EXPECT_TRUE(ExchangeLong(&px, L"Height", height, 0));
        // A value other than its default creates the key again.
        EXPECT_EQ(Stored(L"Settings", L"Height"), CString(L"03000000"));
    }

    // Texts of sizes and rectangles: "%i, %i" with or without the blank.
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, L"Software\\Halvern\\StoresTest\\Texts",
                                                       L"Comma", L"1,2"));
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, L"Software\\Halvern\\StoresTest\\Texts",
                                                       L"Semicolon", L"1;2"));
    CSKPropExchangeRegistry px(TRUE, nullptr, L"Texts");
    SIZE size = {};
    // A comma with no blank still parses.
    EXPECT_TRUE(ExchangeSize(&px, L"Comma", size, SIZE{5, 6}));
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(size.cy, 2);
    // A semicolon does not parse; the call still returns TRUE, and the size takes its default.
    EXPECT_TRUE(ExchangeSize(&px, L"Semicolon", size, SIZE{5, 6}));
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 6);
    // Loading a missing section makes its key; values take their defaults.
    CSKPropExchangeRegistry missing(TRUE, nullptr, L"Missing");
    LONG value = 1;
    // A missing value with a default succeeds and gives 77.
    EXPECT_TRUE(ExchangeLong(&missing, L"Value", value, 77));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(Stored(L"Missing", L"Value"), CString(L"<none>"));
    // Without a default a missing value fails and the variable keeps its value.
    value = 1;
    // With no default, the missing value fails and the variable stays 1.
    EXPECT_FALSE(ExchangeLong(&missing, L"Value", value));
    EXPECT_EQ(value, 1);
}

TEST(PropExchangeStores, IniFileRoundTripNestingAndLongValues)
{
    const Abilities can;
    const std::wstring path = UniqueFile(L"settings.ini");
    DeleteFileW(path.c_str());
    // Counted first, so skt files already in the folder do not affect the checks.
    const int before = TemporaryStoreFiles();
    Values stored;
    {
        CSKPropExchangeIniFile px(FALSE, nullptr, L"Settings");
        ExchangeAll(&px, stored, can);
        // While the storing exchange lives, one more skt file exists.
        EXPECT_EQ(TemporaryStoreFiles(), before + 1);
        EXPECT_TRUE(px.SaveToFile(path.c_str()));
    }
    EXPECT_EQ(TemporaryStoreFiles(), before);  // the "skt" file goes with the exchange
    // SHORT -1 is written unsigned as 65535; Same is absent; tab and backslash are escaped; nested
    // sections join their names with a backslash; the empty list writes no Count, while the item
    // list writes 3.
    struct Case {
        LPCWSTR section;
        LPCWSTR key;
        LPCWSTR text;
    } cases[] = {
        {L"Settings", L"MinusOne", L"65535"},
        {L"Settings", L"Same", L"<none>"},
        {L"Settings", L"Text", L"tab\\there \\\\ back"},
        {L"Settings", L"Christmas", L"2009-25-12"},
        {L"Settings", L"SixOClock", L"06:00:00"},
        {L"Settings", L"Bytes", L"PBAK"},
        {L"Settings", L"Rect", L"1, 2, 3, 4"},
        {L"Settings", L"Single", L"0.5"},
        {L"Settings\\Item1", L"Name", L"two"},
        {L"Settings\\Empty\\Nothing", L"Count", L"<none>"},
        {L"Settings", L"Count", L"3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " / " << c.key);
        EXPECT_EQ(IniText(path, c.section, c.key), CString(c.text));
    }
    {
        CSKPropExchangeIniFile px(TRUE, nullptr, L"Settings");
        EXPECT_TRUE(px.LoadFromFile(path.c_str()));
        Values loaded = Poisoned();
        ExchangeAll(&px, loaded, can);
        ExpectSameValues(stored, loaded, can);
    }
    EXPECT_EQ(TemporaryStoreFiles(), before);

    // Long values load whole; an empty value and odd binary text do not.
    const CString v255(L'a', 255), v300(L'b', 300), v20000(L'c', 20000);
    WritePrivateProfileStringW(L"Long", L"V255", v255, path.c_str());
    WritePrivateProfileStringW(L"Long", L"V300", v300, path.c_str());
    WritePrivateProfileStringW(L"Long", L"V20000", v20000, path.c_str());
    WritePrivateProfileStringW(L"Long", L"Empty", L"", path.c_str());
    WritePrivateProfileStringW(L"Long", L"Odd", L"PBA", path.c_str());
    {
        CSKPropExchangeIniFile px(TRUE, nullptr, L"Long");
        px.AssignFile(path.c_str());
        for (const CString* expected : {&v255, &v300, &v20000}) {
            CString text;
            CString name;
            // The key name comes from the length, giving V255, V300 and V20000.
            name.Format(L"V%i", expected->GetLength());
            EXPECT_TRUE(ExchangeString(&px, name, text, L""));
            EXPECT_EQ(text.GetLength(), expected->GetLength());
            EXPECT_EQ(text, *expected);
        }
        LONG width = 0;
        // An empty value counts as missing and gives the default 12.
        EXPECT_TRUE(ExchangeLong(&px, L"Empty", width, 12));
        EXPECT_EQ(width, 12);
        BYTE kept[2] = {1, 2};
        BYTE* buffer = kept;
        DWORD count = 2;
        // Binary text that does not decode fails, leaving the caller's buffer and count as they
        // were.
        EXPECT_FALSE(ExchangeBinaryData(&px, L"Odd", &buffer, &count));
        EXPECT_EQ(kept[0], 1);
        EXPECT_EQ(count, 2u);
    }
    DeleteFileW(path.c_str());
}

// A value longer than the longest read is not cut: its read fails and
// gives the default, and the values around it still read.
TEST(PropExchangeStores, AnIniValueBeyondTheLongestReadIsReportedNotCut)
{
    const std::wstring path = UniqueFile(L"huge.ini");
    DeleteFileW(path.c_str());
    // A value of exactly kLongestValue characters is already too long to read.
    const CString huge(L'h', int(CSKPropExchangeIniFile::kLongestValue));
    WritePrivateProfileStringW(L"Long", L"Before", L"kept", path.c_str());
    WritePrivateProfileStringW(L"Long", L"Huge", huge, path.c_str());
    WritePrivateProfileStringW(L"Long", L"After", L"kept too", path.c_str());
    CSKPropExchangeIniFile px(TRUE, nullptr, L"Long");
    px.AssignFile(path.c_str());
    CString text = L"poison";
    // The failed read replaces the poison with the default.
    EXPECT_FALSE(ExchangeString(&px, L"Huge", text, L"default"));
    EXPECT_EQ(text, CString(L"default"));
    CString before, after;
    EXPECT_TRUE(ExchangeString(&px, L"Before", before, L""));
    EXPECT_TRUE(ExchangeString(&px, L"After", after, L""));
    EXPECT_EQ(before, CString(L"kept"));
    EXPECT_EQ(after, CString(L"kept too"));
    DeleteFileW(path.c_str());
}

TEST(PropExchangeStores, IniClearSectionRemovesTheNestedSectionsOnly)
{
    const std::wstring path = UniqueFile(L"clear.ini");
    // Sections A, A\B, A\B\C, AB and Z; AB starts like A but is not nested in it.
    WriteBytesTo(path, "[A]\r\nk=1\r\n[A\\B]\r\nk=1\r\n[A\\B\\C]\r\nk=1\r\n[AB]\r\nk=1\r\n[Z]\r\nk=1\r\n");
    CSKPropExchangeIniFile top(FALSE, nullptr, L"A");
    top.AssignFile(path.c_str());
    CSKPropExchange* nested = top.OpenSection(L"B");
    // OpenSection joins the nested path with a backslash.
    EXPECT_EQ(static_cast<CSKPropExchangeIniFile*>(nested)->m_strSectionPath, CString(L"A\\B"));
    nested->InternalRelease();
    // Clearing A removes A and every section below it.
    top.ClearSection();
    wchar_t names[256] = {};
    // Names are separated by zero characters; the returned length leaves out the final terminator.
    const DWORD length = GetPrivateProfileSectionNamesW(names, 256, path.c_str());
    std::wstring list(names, length);
    for (wchar_t& c : list)
        if (c == L'\0')
            c = L'|';
    // Each zero becomes a bar, so AB and Z, each followed by a bar, are all that remain.
    EXPECT_EQ(list, L"AB|Z|");
    DeleteFileW(path.c_str());
}

// Date variants with and without a date locale.
TEST(PropExchangeStores, DateVariantsFollowTheDateLocale)
{
    const std::wstring path = UniqueFile(L"variants.ini");
    DeleteFileW(path.c_str());
    struct Case {
        LCID locale;
        LPCWSTR text;
        VARTYPE loaded;
    } cases[] = {{static_cast<LCID>(-1), L"2009-25-12", VT_DATE}, {1033, L"12/25/2009", VT_BSTR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // A static setting, so it is set before each store and reset after the loop.
        CSKPropExchange::SetDateLocale(c.locale);
        {
            CSKPropExchangeIniFile px(FALSE, nullptr, L"Variants");
            px.AssignFile(path.c_str());
            // On store ExchangeLocale writes the current date locale into the file.
            px.ExchangeLocale();
            COleVariant when(COleDateTime(2009, 12, 25, 0, 0, 0));
            EXPECT_TRUE(ExchangeVariant(&px, L"When", when, COleVariant()));
        }
        EXPECT_EQ(IniText(path, L"Variants", L"When"), CString(c.text));
        // Another locale is set, so the load's ExchangeLocale must bring back the stored one.
        CSKPropExchange::SetDateLocale(0x0407);
        CSKPropExchangeIniFile px(TRUE, nullptr, L"Variants");
        px.AssignFile(path.c_str());
        px.ExchangeLocale();
        EXPECT_EQ(CSKPropExchange::GetDateLocale(), c.locale);
        COleVariant when;
        EXPECT_TRUE(ExchangeVariant(&px, L"When", when, COleVariant()));
        EXPECT_EQ(when.vt, c.loaded);
        if (c.loaded == VT_DATE)
            EXPECT_EQ(COleDateTime(when.date), COleDateTime(2009, 12, 25, 0, 0, 0));
        else
            EXPECT_STREQ(when.bstrVal, c.text);
    }
    // Restores the setting so later tests do not see 1033.
    CSKPropExchange::SetDateLocale(static_cast<LCID>(-1));
    DeleteFileW(path.c_str());
}

// The text forms of the abstract exchange.
TEST(PropExchangeStores, TextFormsEscapesAndComparisons)
{
    CSKPropExchangeIniFile px(FALSE, nullptr, L"Forms");
    // A backslash, newline, carriage return and tab, each escaped on store.
    CString text = L"a\\b\nc\rd\te";
    px.EscapeText(text);
    EXPECT_EQ(text, CString(L"a\\\\b\\nc\\rd\\te"));
    // A loading exchange unescapes the same text back.
    px.SetLoading(TRUE);
    px.EscapeText(text);
    EXPECT_EQ(text, CString(L"a\\b\nc\rd\te"));
    CString tricky = L"\\\\n";  // an escaped backslash, then n
    // The escaped backslash is consumed before the n, so the result is a backslash and n, not a
    // newline.
    px.EscapeText(tricky);
    EXPECT_EQ(tricky, CString(L"\\n"));

    struct Case {
        LPCWSTR text;
        bool ok;
        COleDateTime date;
    } dates[] = {
        {L"2009-25-12T08:05:00", true, COleDateTime(2009, 12, 25, 8, 5, 0)},
        {L"2009-25-12T08:05", true, COleDateTime(2009, 12, 25, 8, 5, 0)},
        {L"06:00", true, COleDateTime(1899, 12, 30, 6, 0, 0)},
        {L"noon", false, COleDateTime()},
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(c.text);
        CString t = c.text;
        // 1.0 marks a date that a failed parse must leave alone.
        COleDateTime date(1.0);
        // With or without seconds, or a time alone, the text parses; the time alone gets the zero
        // date.
        EXPECT_EQ(px.DateText(t, date) != FALSE, c.ok);
        if (c.ok)
            EXPECT_EQ(date, c.date);
        else
            EXPECT_EQ(date.m_dt, 1.0);  // unchanged
    }
    COleDateTime nullA, nullB(5.0);
    nullA.SetStatus(COleDateTime::null);
    nullB.SetStatus(COleDateTime::null);
    // Two null dates count as the same whatever their values.
    EXPECT_TRUE(CSKPropExchange::IsSameValue(SKPT_DATE, &nullA, &nullB));
    COleDateTime invalidA, invalidB;
    invalidA.SetStatus(COleDateTime::invalid);
    invalidB.SetStatus(COleDateTime::invalid);
    // Two invalid dates never count as the same.
    EXPECT_FALSE(CSKPropExchange::IsSameValue(SKPT_DATE, &invalidA, &invalidB));
    LONG one = 1;
    // A null second value never matches.
    EXPECT_FALSE(CSKPropExchange::IsSameValue(SKPT_LONG, &one, nullptr));
    // Strings report size 0, having no fixed size.
    EXPECT_EQ(CSKPropExchange::TypeSize(SKPT_STRING), 0u);
    EXPECT_EQ(CSKPropExchange::TypeSize(SKPT_DATE), 12u);
    CY cy = {};
    // Text is not converted to a currency value; ConvertText returns FALSE.
    EXPECT_FALSE(px.ConvertText(text, SKPT_CURRENCY, &cy, nullptr));
}

TEST(PropExchangeStores, XmlTextRoundTrip)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const Abilities can;
    Values stored;
    CString xml;
    {
        CSKPropExchangeXMLNode px(FALSE, nullptr, L"Settings");
        ExchangeAll(&px, stored, can);
        xml = px.GetXML();
    }
    // Attributes hold the same text forms as the INI keys.
    for (LPCWSTR part : {L"MinusOne=\"65535\"", L"Text=\"tab\\there \\\\ back\"", L"Christmas=\"2009-25-12\"",
                         L"SixOClock=\"06:00:00\"", L"Bytes=\"PBAK\"", L"Rect=\"1, 2, 3, 4\""}) {
        SCOPED_TRACE(part);
        EXPECT_NE(xml.Find(part), -1);
    }
    // Same equals its default, and the empty list writes no element.
    EXPECT_EQ(xml.Find(L"Same="), -1);
    EXPECT_EQ(xml.Find(L"Nothing"), -1);
    {
        CSKPropExchangeXMLNode px(TRUE, nullptr, L"Settings");
        ASSERT_TRUE(px.LoadXML(xml));
        Values loaded = Poisoned();
        ExchangeAll(&px, loaded, can);
        ExpectSameValues(stored, loaded, can);
    }
    CoUninitialize();
}

// Class names travel in the code page of the resource manager's language:
// under German (1252) the stored name is the wide form of the 1252 bytes and
// finds the class again; the same text read in the ANSI code page (UTF-8,
// English) names no class. A missing "Class" gives the expected class.
TEST(PropExchangeStores, ClassNamesTravelInTheResourceLanguagesCodePage)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    CSKResourceManager* manager = SKResourceManagerInstance();
    // Language 1031 means code page 1252 for class names.
    manager->SetLanguageById(1031);
    CString xml;
    {
        CSKPropExchangeXMLNode px(FALSE, nullptr, L"Settings");
        CStoresAccented accented;
        CObject* object = &accented;
        // ExchangeObject stores the object's class name as a Class attribute.
        EXPECT_TRUE(px.ExchangeObject(object, RUNTIME_CLASS(CObject)));
        xml = px.GetXML();
    }
    // The wide form of the 1252 byte appears in the XML text.
    EXPECT_NE(xml.Find(L"Class=\"CStores\u00C4rger\""), -1) << xml.GetString();
    for (const WORD language : {WORD(1031), WORD(1033)}) {
        SCOPED_TRACE(language);
        manager->SetLanguageById(language);
        CSKPropExchangeXMLNode px(TRUE, nullptr, L"Settings");
        ASSERT_TRUE(px.LoadXML(xml));
        CObject* loaded = nullptr;
        // Under 1033 the name finds no class, the call fails and loaded stays null, so the delete
        // below does nothing.
        const BOOL found = px.ExchangeObject(loaded, RUNTIME_CLASS(CObject));
        EXPECT_EQ(found != FALSE, language == 1031);
        EXPECT_EQ(loaded && loaded->GetRuntimeClass() == &CStoresAccented::classAccented, language == 1031);
        delete loaded;
    }
    {
        CSKPropExchangeXMLNode px(TRUE, nullptr, L"Settings");
        // An element without a Class attribute.
        ASSERT_TRUE(px.LoadXML(L"<Settings/>"));
        CRuntimeClass* runtimeClass = nullptr;
        // With no stored name, the expected class is returned.
        EXPECT_TRUE(px.ExchangeClass(L"Class", runtimeClass, RUNTIME_CLASS(CStoresBlob)));
        EXPECT_EQ(runtimeClass, RUNTIME_CLASS(CStoresBlob));
    }
    // Restores English for the tests that follow.
    manager->SetLanguageById(1033);
    CoUninitialize();
}
