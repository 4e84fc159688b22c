// What the library's class templates share: the throw routine of their side,
// overflow-guarded sizes, and text copies on the C heap.
#pragma once

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "engine/http/HttpClientException.h"
#include "win/error.h"

namespace Tarvo {

// An argument or state check failed: code 0 with a fixed narrow text, widened on the wide side.
template <class Tool> [[noreturn]] void HttpThrowText(const char* szText)
{
    if constexpr (Tool::IsAnsi)
        ThrowHttpClientExceptionA(szText, 0);
    else
        ThrowHttpClientExceptionFromAnsi(szText, 0, 0);
}

template <class Tool> [[noreturn]] void HttpThrowCode(DWORD nErrorCode, DWORD dwLastError = 0)
{
    if constexpr (Tool::IsAnsi)
        ThrowHttpClientExceptionA(nErrorCode, dwLastError);
    else
        ThrowHttpClientExceptionW(nErrorCode, dwLastError);
}

template <class Tool>
[[noreturn]] void HttpThrowCode(DWORD nErrorCode, DWORD dwLastError, const typename Tool::CharType* szArg)
{
    if constexpr (Tool::IsAnsi)
        ThrowHttpClientExceptionA(nErrorCode, dwLastError, szArg);
    else
        ThrowHttpClientExceptionW(nErrorCode, dwLastError, szArg);
}

template <class Tool> [[noreturn]] void HttpThrowArithmetic(const CHttpArithmeticError& e)
{
    if constexpr (Tool::IsAnsi)
        ThrowArithmeticErrorA(e);
    else
        ThrowArithmeticErrorW(e);
}

// Foreign exceptions become library errors: arithmetic failures by their
// code, standard exceptions as 108 with their text, anything else as 100.
template <class Tool, class F> auto HttpTranslateForeign(F f) -> decltype(f())
{
    try {
        return f();
    } catch (const httpclientexceptionA&) {
        throw;
    } catch (const httpclientexceptionW&) {
        throw;
    } catch (const CHttpArithmeticError& e) {
        HttpThrowArithmetic<Tool>(e);
    } catch (const std::exception& e) {
        if constexpr (Tool::IsAnsi)
            ThrowHttpClientExceptionA(e.what(), HTTPCLIENT_ERR_STD_EXCEPTION);
        else
            ThrowHttpClientExceptionFromAnsi(e.what(), HTTPCLIENT_ERR_STD_EXCEPTION, 0);
    } catch (...) {
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_UNEXPECTED_ERROR);
    }
}

template <class Tool> DWORD HttpAdd(DWORD a, DWORD b)
{
    return Tool::IsAnsi ? HttpSafeAddA(a, b) : HttpSafeAddW(a, b);
}

template <class Tool> DWORD HttpMul(DWORD a, DWORD b)
{
    return Tool::IsAnsi ? HttpSafeMulA(a, b) : HttpSafeMulW(a, b);
}

// A text length as a 32-bit count.
template <class Tool, class Char> DWORD HttpLen(const Char* sz)
{
    if (!sz)
        return 0;
    size_t n = std::char_traits<Char>::length(sz);
    if (n >= 0xFFFFFFFFu)
        HttpThrowArithmetic<Tool>(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    return static_cast<DWORD>(n);
}

// A buffer of `count` characters from the C heap; 102 when there is none.
template <class Tool, class Char> Char* HttpAlloc(DWORD count)
{
    DWORD bytes = HttpMul<Tool>(count, sizeof(Char));
    auto* p = static_cast<Char*>(malloc(bytes ? bytes : 1));
    if (!p)
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_OUT_OF_MEMORY);
    return p;
}

// A copy of the text (length + 1 characters) from the C heap; null for null.
template <class Tool, class Char> Char* HttpDup(const Char* sz)
{
    if (!sz)
        return nullptr;
    DWORD count = HttpAdd<Tool>(HttpLen<Tool>(sz), 1);
    Char* copy = HttpAlloc<Tool, Char>(count);
    memcpy(copy, sz, count * sizeof(Char));
    return copy;
}

// Owns a C-heap text until released.
template <class Char> class HttpHeapText {
public:
    explicit HttpHeapText(Char* sz = nullptr) : m_sz(sz) {}
    ~HttpHeapText() { free(m_sz); }
    HttpHeapText(const HttpHeapText&) = delete;
    HttpHeapText& operator=(const HttpHeapText&) = delete;
    Char* Get() const { return m_sz; }
    Char* Release()
    {
        Char* sz = m_sz;
        m_sz = nullptr;
        return sz;
    }
    void Reset(Char* sz = nullptr)
    {
        free(m_sz);
        m_sz = sz;
    }

private:
    Char* m_sz;
};

// Literals in the tool's character type (ASCII only).
template <class Char> struct HttpLiteral {
    explicit HttpLiteral(const char* sz)
    {
        for (; *sz; ++sz)
            m_text += static_cast<Char>(*sz);
    }
    operator const Char*() const { return m_text.c_str(); }
    std::basic_string<Char> m_text;
};

}  // namespace Tarvo
