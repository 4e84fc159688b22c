// Automation strings, the thread's COM error object and MIME sniffing.
#include <gtest/gtest.h>

#include <thread>

#include "win/objbase.h"
#include "win/oleauto.h"
#include "win/urlmon.h"

TEST(ErrorInfo, IsPerThreadAndTakenByTheReader)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(L"broken"));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    create->Release();
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release();

    HRESULT other = S_OK;
    std::thread([&] {
        IErrorInfo* none = nullptr;
        other = GetErrorInfo(0, &none);
    }).join();
    EXPECT_EQ(other, S_FALSE);

    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(got->GetDescription(&text), S_OK);
    EXPECT_STREQ(text, L"broken");
    EXPECT_EQ(SysStringLen(text), 6u);
    SysFreeString(text);
    got->Release();
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST(FindMimeFromData, SniffsTheLeadingBytes)
{
    struct Case {
        const char* data;
        size_t size;
        const wchar_t* url;
        const wchar_t* type;
    };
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
        ASSERT_EQ(FindMimeFromData(nullptr, c.url, const_cast<char*>(c.data), static_cast<DWORD>(c.size), nullptr, 0,
                                   &type, 0),
                  S_OK);
        EXPECT_STREQ(type, c.type);
        CoTaskMemFree(type);
    }
    LPWSTR type = nullptr;
    EXPECT_EQ(FindMimeFromData(nullptr, nullptr, nullptr, 0, nullptr, 0, &type, 0), E_INVALIDARG);
}

TEST(CoCreateGuid, GivesDistinctVersion4Guids)
{
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_FALSE(IsEqualGUID(a, b));
    EXPECT_EQ(a.Data3 >> 12, 4);
}
