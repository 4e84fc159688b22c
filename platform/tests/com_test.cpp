// Automation strings, the thread's COM error object and MIME sniffing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "win/objbase.h"
#include "win/oleacc.h"
#include "win/oleauto.h"
#include "win/urlmon.h"

// The thread's error slot holds one error object. Another thread sees none, and reading it hands
// the object to the reader and empties the slot.
TEST(ErrorInfo, IsPerThreadAndTakenByTheReader)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(L"broken"));
    IErrorInfo* info = nullptr;
    // ICreateErrorInfo fills the object in, and IErrorInfo, obtained from the same object, is the
    // side that SetErrorInfo and the reader use.
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    create->Release();
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    // The local references are released right after SetErrorInfo, yet GetErrorInfo below still
    // returns the description.
    info->Release();

    HRESULT other = S_OK;
    // The lambda captures other by reference, and join finishes before it is read. S_FALSE there
    // shows the slot set above is not visible from another thread.
    std::thread([&] {
        IErrorInfo* none = nullptr;
        other = GetErrorInfo(0, &none);
    }).join();
    EXPECT_EQ(other, S_FALSE);

    IErrorInfo* got = nullptr;
    // GetErrorInfo gives the caller the reference and clears the slot. That is why the second call
    // at the end returns S_FALSE and sets the pointer to null.
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(got->GetDescription(&text), S_OK);
    EXPECT_STREQ(text, L"broken");
    // SysStringLen counts characters, so "broken" gives 6.
    EXPECT_EQ(SysStringLen(text), 6u);
    SysFreeString(text);
    got->Release();
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST(FindMimeFromData, SniffsTheLeadingBytes)
{
    struct Case {
        // Buffer and its byte count, an optional URL, and the MIME type expected back.
        const char* data;
        size_t size;
        const wchar_t* url;
        const wchar_t* type;
    };
    // Recognised leading bytes decide the type even after leading spaces. Unrecognised bytes give
    // application/octet-stream unless the URL's extension names a type, and empty data with a URL
    // falls back to the extension alone.
    const Case cases[] = {
        {"GIF89a....", 10, nullptr, L"image/gif"},
        {"\x89PNG\r\n\x1A\n....", 12, nullptr, L"image/x-png"},
        {"%PDF-1.4", 8, nullptr, L"application/pdf"},
        {"  <html><body>", 14, nullptr, L"text/html"},
        {"<?xml version='1.0'?>", 21, nullptr, L"text/xml"},
        {"plain words\r\n", 13, nullptr, L"text/plain"},
        {"\x01\x02\x03\x00\xFF", 5, nullptr, L"application/octet-stream"},
        {"\x01\x02\x03\x00\xFF", 5, L"fw.zip", L"application/x-zip-compressed"},
        {"", 0, L"page.htm", L"text/html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LPWSTR type = nullptr;
        // The bind context, proposed type, flags and reserved word are all null or zero, so only
        // the URL and the buffer drive the result.
        ASSERT_EQ(FindMimeFromData(nullptr, c.url, const_cast<char*>(c.data), static_cast<DWORD>(c.size), nullptr, 0,
                                   &type, 0),
                  S_OK);
        EXPECT_STREQ(type, c.type);
        // The returned string is allocated for the caller and freed with CoTaskMemFree.
        CoTaskMemFree(type);
    }
    LPWSTR type = nullptr;
    // With neither a URL nor any data there is nothing to examine, so E_INVALIDARG is returned.
    EXPECT_EQ(FindMimeFromData(nullptr, nullptr, nullptr, 0, nullptr, 0, &type, 0), E_INVALIDARG);
}

TEST(CoCreateGuid, GivesDistinctVersion4Guids)
{
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    // Two generated GUIDs are expected to differ.
    EXPECT_FALSE(IsEqualGUID(a, b));
    // The top four bits of Data3 hold the version, so for example a Data3 of 0x4A7F shifted right
    // by 12 gives 4.
    EXPECT_EQ(a.Data3 >> 12, 4);
}

// An object written on IAccessible is reached through the interface
// pointer's table in the original's slot order (IUnknown's 3, IDispatch's 4,
// its own 21), each slot the member of that name with its arguments in place.
TEST(AccessibleInterface, MembersInTheirSlotOrder)
{
    // Each member records its name and returns S_OK so the call order can be compared with slot
    // order. AddRef and Release return fixed counts because the object lives on the stack and is
    // never freed. lastLong keeps integer arguments so the test can check they arrive in the right
    // position.
    struct Recorder : IAccessible {
        std::vector<std::string> calls;
        LONG lastLong = 0;
        HRESULT Record(const char* name)
        {
            calls.push_back(name);
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return Record("QueryInterface"); }
        ULONG STDMETHODCALLTYPE AddRef() override { return Record("AddRef"), 2; }
        ULONG STDMETHODCALLTYPE Release() override { return Record("Release"), 1; }
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return Record("GetTypeInfoCount"); }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Record("GetTypeInfo"); }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
        {
            return Record("GetIDsOfNames");
        }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
        {
            return Record("Invoke");
        }
        HRESULT STDMETHODCALLTYPE get_accParent(IDispatch**) override { return Record("get_accParent"); }
        HRESULT STDMETHODCALLTYPE get_accChildCount(LONG*) override { return Record("get_accChildCount"); }
        HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch**) override { return Record("get_accChild"); }
        HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR*) override { return Record("get_accName"); }
        HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR*) override { return Record("get_accValue"); }
        HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override { return Record("get_accDescription"); }
        HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT*) override { return Record("get_accRole"); }
        HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT*) override { return Record("get_accState"); }
        HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return Record("get_accHelp"); }
        HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, LONG*) override
        {
            return Record("get_accHelpTopic");
        }
        HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override
        {
            return Record("get_accKeyboardShortcut");
        }
        HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT*) override { return Record("get_accFocus"); }
        HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT*) override { return Record("get_accSelection"); }
        HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override
        {
            return Record("get_accDefaultAction");
        }
        HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT) override
        {
            lastLong = flags;
            return Record("accSelect");
        }
        HRESULT STDMETHODCALLTYPE accLocation(LONG*, LONG*, LONG*, LONG*, VARIANT) override
        {
            return Record("accLocation");
        }
        HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT, VARIANT*) override
        {
            lastLong = direction;
            return Record("accNavigate");
        }
        HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT*) override
        {
            // Packing both coordinates as x * 1000 + y makes 12 and 34 give 12034, whereas swapped
            // arguments would give 34012.
            lastLong = x * 1000 + y;
            return Record("accHitTest");
        }
        HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return Record("accDoDefaultAction"); }
        HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return Record("put_accName"); }
        HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return Record("put_accValue"); }
    } recorder;

    // Each slot called as the original's callers call it: the function at
    // that place of the table, with the object first.
    IAccessible* object = &recorder;
    // The object's first pointer-sized word points at its table of function pointers, which is
    // read here as an array indexed by slot.
    void* const* table = *reinterpret_cast<void* const* const*>(object);
    using Self = IAccessible*;
    // VARIANT{} zeroes every field, so the child argument is VT_I4 with lVal 0.
    VARIANT child{};
    child.vt = VT_I4;
    LONG number = 0;
    BSTR text = nullptr;
    VARIANT answer{};
    IDispatch* other = nullptr;
    void* any = nullptr;
    UINT count = 0;
    // Each slot is cast to a plain function taking the object first, then that member's arguments,
    // passing VARIANTs by value.
    reinterpret_cast<HRESULT (*)(Self, REFIID, void**)>(table[0])(object, IID_IAccessible, &any);
    reinterpret_cast<ULONG (*)(Self)>(table[1])(object);
    reinterpret_cast<ULONG (*)(Self)>(table[2])(object);
    reinterpret_cast<HRESULT (*)(Self, UINT*)>(table[3])(object, &count);
    reinterpret_cast<HRESULT (*)(Self, UINT, LCID, ITypeInfo**)>(table[4])(object, 0, 0, nullptr);
    reinterpret_cast<HRESULT (*)(Self, REFIID, LPOLESTR*, UINT, LCID, DISPID*)>(table[5])(object, IID_IUnknown, nullptr,
                                                                                          0, 0, nullptr);
    reinterpret_cast<HRESULT (*)(Self, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)>(table[6])(
        object, 0, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr);
    reinterpret_cast<HRESULT (*)(Self, IDispatch**)>(table[7])(object, &other);
    reinterpret_cast<HRESULT (*)(Self, LONG*)>(table[8])(object, &number);
    reinterpret_cast<HRESULT (*)(Self, VARIANT, IDispatch**)>(table[9])(object, child, &other);
    // Slots 10 to 12 share the (VARIANT, BSTR*) signature, so one cast serves all three.
    for (int index : {10, 11, 12})
        reinterpret_cast<HRESULT (*)(Self, VARIANT, BSTR*)>(table[index])(object, child, &text);
    for (int index : {13, 14})
        reinterpret_cast<HRESULT (*)(Self, VARIANT, VARIANT*)>(table[index])(object, child, &answer);
    reinterpret_cast<HRESULT (*)(Self, VARIANT, BSTR*)>(table[15])(object, child, &text);
    reinterpret_cast<HRESULT (*)(Self, BSTR*, VARIANT, LONG*)>(table[16])(object, &text, child, &number);
    reinterpret_cast<HRESULT (*)(Self, VARIANT, BSTR*)>(table[17])(object, child, &text);
    for (int index : {18, 19})
        reinterpret_cast<HRESULT (*)(Self, VARIANT*)>(table[index])(object, &answer);
    reinterpret_cast<HRESULT (*)(Self, VARIANT, BSTR*)>(table[20])(object, child, &text);
    // Passing 3 and then reading lastLong shows that the LONG reached the member's first
    // parameter.
    reinterpret_cast<HRESULT (*)(Self, LONG, VARIANT)>(table[21])(object, 3, child);
    EXPECT_EQ(recorder.lastLong, 3);
    reinterpret_cast<HRESULT (*)(Self, LONG*, LONG*, LONG*, LONG*, VARIANT)>(table[22])(object, &number, &number,
                                                                                        &number, &number, child);
    reinterpret_cast<HRESULT (*)(Self, LONG, VARIANT, VARIANT*)>(table[23])(object, 7, child, &answer);
    EXPECT_EQ(recorder.lastLong, 7);
    reinterpret_cast<HRESULT (*)(Self, LONG, LONG, VARIANT*)>(table[24])(object, 12, 34, &answer);
    EXPECT_EQ(recorder.lastLong, 12034);
    reinterpret_cast<HRESULT (*)(Self, VARIANT)>(table[25])(object, child);
    for (int index : {26, 27})
        reinterpret_cast<HRESULT (*)(Self, VARIANT, BSTR)>(table[index])(object, child, nullptr);

    // Entry i names the member expected at table slot i.
    const std::vector<std::string> order = {"QueryInterface",
                                            "AddRef",
                                            "Release",
                                            "GetTypeInfoCount",
                                            "GetTypeInfo",
                                            "GetIDsOfNames",
                                            "Invoke",
                                            "get_accParent",
                                            "get_accChildCount",
                                            "get_accChild",
                                            "get_accName",
                                            "get_accValue",
                                            "get_accDescription",
                                            "get_accRole",
                                            "get_accState",
                                            "get_accHelp",
                                            "get_accHelpTopic",
                                            "get_accKeyboardShortcut",
                                            "get_accFocus",
                                            "get_accSelection",
                                            "get_accDefaultAction",
                                            "accSelect",
                                            "accLocation",
                                            "accNavigate",
                                            "accHitTest",
                                            "accDoDefaultAction",
                                            "put_accName",
                                            "put_accValue"};
    // Comparing whole vectors checks both the count of 28 calls and their order, so a missing or
    // shifted slot fails.
    EXPECT_EQ(recorder.calls, order);
    // The IID that __uuidof attaches to the interface type must equal the exported IID constant.
    EXPECT_TRUE(IsEqualIID(__uuidof(IAccessible), IID_IAccessible));
}
