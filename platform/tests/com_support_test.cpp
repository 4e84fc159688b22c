// Apartments, class creation, automation values and the COM support classes.
#include <gtest/gtest.h>

#include <cwchar>
#include <thread>

#include "win/comutil.h"
#include "win/xmldom.h"

namespace {

// Runs f on a thread of its own, which starts without COM.
template <class F> void OnFreshThread(F f)
{
    std::thread thread(f);
    thread.join();
}

// The sequence depends on per-thread counting: S_OK and S_FALSE each add one initialisation, while
// RPC_E_CHANGED_MODE adds none. Here the count reaches two, so two CoUninitialize calls are needed
// before the thread can pick another model.
TEST(ComApartment, InitialisationsAreCountedPerThread)
{
    OnFreshThread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE), S_FALSE);  // still the multithreaded kind
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);                 // not counted
        // The inner thread asks for the apartment-threaded model and gets S_OK even though the
        // outer thread is multithreaded. This shows the count and the model belong to the outer
        // thread alone.
        OnFreshThread([] {
            EXPECT_EQ(CoInitialize(nullptr), S_OK);  // another thread starts afresh
            CoUninitialize();
        });
        CoUninitialize();
        // The count went from two to one, and the earlier failed call added nothing. The thread is
        // therefore still multithreaded, and an apartment-threaded request is refused again.
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);  // one initialisation is left
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), S_OK);  // the thread left its apartment
        CoUninitialize();
        CoUninitialize();  // one too many does nothing
        // With the count back at zero the thread may choose a different model, so the
        // apartment-threaded request now succeeds instead of failing with RPC_E_CHANGED_MODE.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
        int reserved = 0;
        // The first parameter is reserved and must be null, so a non-null pointer is refused with
        // E_INVALIDARG.
        EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
    });
}

TEST(ComApartment, CreationNeedsAnInitialisedThread)
{
    OnFreshThread([] {
        // The out pointer starts as a non-null sentinel so the test can see that the failing call
        // clears it rather than leaving it untouched.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(
            CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_NOTINITIALIZED);
        EXPECT_EQ(object, nullptr);

        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        // The version-independent DOM document class and the 3.0 class are each expected to offer
        // the same interfaces.
        for (const CLSID& clsid : {CLSID_DOMDocument, CLSID_DOMDocument30}) {
            IXMLDOMDocument* document = nullptr;
            ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IXMLDOMDocument,
                                       reinterpret_cast<void**>(&document)),
                      S_OK);
            IXMLDOMDocument2* second = nullptr;
            EXPECT_EQ(document->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&second)), S_OK);
            IDispatch* dispatch = nullptr;
            EXPECT_EQ(document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
            IXMLDOMElement* element = nullptr;
            // Asking for an interface the document lacks must return E_NOINTERFACE and null the
            // out pointer, taking no reference.
            EXPECT_EQ(document->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)), E_NOINTERFACE);
            EXPECT_EQ(element, nullptr);
            // Each successful QueryInterface added a reference, so both are released first. The
            // document's own Release returning 0 then shows that every reference taken in this
            // iteration was balanced.
            dispatch->Release();
            second->Release();
            EXPECT_EQ(document->Release(), 0u);
        }
        // A class identifier expected to have no registered class, so creation fails with
        // REGDB_E_CLASSNOTREG.
        const CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
        void* object2 = nullptr;
        EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &object2), REGDB_E_CLASSNOTREG);
        IXMLDOMDocumentPtr first(CLSID_DOMDocument);
        // Passing a live object as the outer unknown requests aggregation, which the DOM document
        // class refuses with CLASS_E_NOAGGREGATION.
        EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, first, CLSCTX_ALL, IID_IUnknown, &object2),
                  CLASS_E_NOAGGREGATION);
        // Assigning nullptr releases the document now, while the thread is still initialised.
        // Otherwise the release would run at scope end, after CoUninitialize.
        first = nullptr;
        CoUninitialize();
    });
}

TEST(ComVariants, ChangeTypeConvertsTextNumbersAndBooleans)
{
    // One conversion: source text, target type and expected HRESULT. The value is checked only
    // when the HRESULT is S_OK.
    struct Case {
        const wchar_t* text;
        VARTYPE to;
        HRESULT hr;
        long long value;
    };
    // Surrounding spaces are accepted. Overflow is reported when the number exceeds the target's
    // range (70000 is above the VT_I2 maximum of 32767, -1 is below zero for VT_UI4). Trailing
    // junk or empty text is a type mismatch, and booleans become VARIANT_TRUE (-1) or
    // VARIANT_FALSE (0).
    const Case cases[] = {
        {L"42", VT_I4, S_OK, 42},
        {L"  -7 ", VT_I2, S_OK, -7},
        {L"70000", VT_I2, DISP_E_OVERFLOW, 0},
        {L"255", VT_UI1, S_OK, 255},
        {L"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {L"4x", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"True", VT_BOOL, S_OK, VARIANT_TRUE},
        {L"0", VT_BOOL, S_OK, VARIANT_FALSE},
        {L"9223372036854775807", VT_I8, S_OK, 9223372036854775807LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << testing::PrintToString(std::wstring(c.text)) << "\" to " << c.to);
        _variant_t source(c.text);
        VARIANT result;
        // VariantInit sets VT_EMPTY, so the conversion starts from a destination that holds
        // nothing to free.
        VariantInit(&result);
        ASSERT_EQ(VariantChangeType(&result, &source, 0, c.to), c.hr);
        if (c.hr != S_OK)
            continue;
        EXPECT_EQ(result.vt, c.to);
        // Each type keeps its value in a different union member, so reading the wrong one would
        // compare unrelated bits. The default branch serves only VT_I4, because the single VT_UI4
        // case fails before this point.
        switch (c.to) {
        case VT_I2:
            EXPECT_EQ(result.iVal, c.value);
            break;
        case VT_UI1:
            EXPECT_EQ(result.bVal, c.value);
            break;
        case VT_BOOL:
            EXPECT_EQ(result.boolVal, c.value);
            break;
        case VT_I8:
            EXPECT_EQ(result.llVal, c.value);
            break;
        default:
            EXPECT_EQ(result.lVal, c.value);
        }
    }

    _variant_t boolean(true);
    VARIANT text;
    VariantInit(&text);
    ASSERT_EQ(VariantChangeType(&text, &boolean, 0, VT_BSTR), S_OK);
    // Without flags a boolean converts to its numeric value, and VARIANT_TRUE is -1.
    EXPECT_STREQ(text.bstrVal, L"-1");
    // VARIANT_ALPHABOOL asks for the word instead of the number when converting the same source
    // again.
    ASSERT_EQ(VariantChangeType(&text, &boolean, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_STREQ(text.bstrVal, L"True");
    VariantClear(&text);
    EXPECT_EQ(text.vt, VT_EMPTY);

    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // VT_NULL has no text form, so conversion to VT_BSTR fails with DISP_E_TYPEMISMATCH. The text
    // variant was cleared just before, so it holds nothing.
    EXPECT_EQ(VariantChangeType(&text, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

TEST(ComVariants, ArraysOfBytes)
{
    // One dimension of 4 elements with lower bound 0, so the upper bound read below is 0 + 4 - 1 =
    // 3.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(array, nullptr);
    BYTE* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    memcpy(data, "abcd", 4);
    // While SafeArrayAccessData holds the lock, destroying fails and the array stays valid, which
    // is why it can still be unlocked and measured.
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    LONG low = -1, high = -1;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3);

    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_UI1;
    holder.parray = array;
    VARIANT copy;
    VariantInit(&copy);
    // VariantCopy duplicates the array itself, so the copy points at different storage holding the
    // same bytes.
    ASSERT_EQ(VariantCopy(&copy, &holder), S_OK);
    ASSERT_NE(copy.parray, array);
    EXPECT_EQ(memcmp(copy.parray->pvData, "abcd", 4), 0);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    // Clearing the holder destroys the original array, because the variant took it over; no
    // separate SafeArrayDestroy follows.
    EXPECT_EQ(VariantClear(&holder), S_OK);
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);  // only plain values
}

TEST(ComSupport, BstrTextSharesConvertsAndCompares)
{
    _bstr_t a(L"caf\u00e9");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));  // shared
    EXPECT_STREQ(static_cast<const char*>(a), "caf\xc3\xa9");                   // the ANSI code page is UTF-8
    // Appending gives b a string of its own, so a keeps its old text. The length of 5 counts wide
    // characters, with the accented letter counting as one.
    b += L"!";
    EXPECT_STREQ(static_cast<const wchar_t*>(a), L"caf\u00e9");
    EXPECT_STREQ(static_cast<const wchar_t*>(b), L"caf\u00e9!");
    EXPECT_EQ(b.length(), 5u);
    // A default, null _bstr_t equals an empty one and tests false with !, so these operators treat
    // null and empty alike.
    EXPECT_TRUE(_bstr_t() == _bstr_t(L""));
    EXPECT_TRUE(!_bstr_t());
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a == L"caf\u00e9");
    EXPECT_TRUE(_bstr_t("x") + L"y" == L"xy");
    // Detach hands the BSTR to the caller, who must free it with SysFreeString, and leaves b
    // empty.
    BSTR detached = b.Detach();
    EXPECT_EQ(SysStringLen(detached), 5u);
    SysFreeString(detached);
    EXPECT_EQ(b.length(), 0u);
}

TEST(ComSupport, VariantsConvertOrThrow)
{
    _variant_t number(L"42");
    // The extractor converts the BSTR holding "42" to a long.
    EXPECT_EQ(static_cast<long>(number), 42);
    _variant_t small(static_cast<short>(5));
    EXPECT_EQ(small.vt, VT_I2);
    _variant_t value(5);
    EXPECT_EQ(value.vt, VT_I4);
    _bstr_t text = value;
    EXPECT_TRUE(text == L"5");
    try {
        // A failed conversion throws _com_error carrying the conversion's HRESULT instead of
        // returning a value. static_cast<void> discards the unused result.
        static_cast<void>(static_cast<long>(_variant_t(L"five")));
        FAIL() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
        EXPECT_NE(std::wstring(error.ErrorMessage()), L"");
    }
}

TEST(ComSupport, SmartPointersQueryAndThrowOnNull)
{
    // Creating instances needs an initialised thread. The inner block ends every smart pointer
    // before CoUninitialize.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
        IXMLDOMDocumentPtr empty;
        try {
            // Calling through a null smart pointer throws _com_error with E_POINTER instead of
            // dereferencing null.
            empty->put_async(VARIANT_FALSE);
            FAIL() << "no exception";
        } catch (const _com_error& error) {
            EXPECT_EQ(error.Error(), E_POINTER);
        }

        IXMLDOMDocumentPtr document;
        ASSERT_EQ(document.CreateInstance(__uuidof(DOMDocument30)), S_OK);
        IXMLDOMDocument2Ptr second(document);  // asked for by QueryInterface
        ASSERT_TRUE(second);
        // The two pointers have different interface types but refer to one object, and the
        // comparison succeeds for that object.
        EXPECT_TRUE(second == document);
        IXMLDOMNodePtr node = document;
        EXPECT_TRUE(node == document);
        // A failed query leaves the smart pointer null and throws nothing.
        IXMLDOMElementPtr element(document);  // a document is no element
        EXPECT_FALSE(element);
        EXPECT_TRUE(element == nullptr);
    }
    CoUninitialize();
}

}  // namespace
