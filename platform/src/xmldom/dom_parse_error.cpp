// The parseError object of a document.
#include "xmldom/dom_parse_error.h"

#include <new>

#include "xmldom/dom_object.h"

namespace tessel::platform::xmldom {
namespace {

// The parseError object keeps its own copy of a load's outcome, so it reads the same after the
// document loads again; each getter only reads that copy.
class ParseError final : public SimpleObject<IXMLDOMParseError> {
public:
    explicit ParseError(const ParseErrorInfo& info) : info_(info) {}

    HRESULT STDMETHODCALLTYPE get_errorCode(LONG* code) override { return Number(info_.errorCode, code); }
    HRESULT STDMETHODCALLTYPE get_url(BSTR* url) override { return ReturnWide(info_.url, url); }
    HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) override { return ReturnWide(info_.reason, reason); }
    HRESULT STDMETHODCALLTYPE get_srcText(BSTR* text) override { return ReturnWide(info_.srcText, text); }
    HRESULT STDMETHODCALLTYPE get_line(LONG* line) override { return Number(info_.line, line); }
    HRESULT STDMETHODCALLTYPE get_linepos(LONG* position) override { return Number(info_.linepos, position); }
    HRESULT STDMETHODCALLTYPE get_filepos(LONG* position) override { return Number(info_.filepos, position); }

private:
    // Shared by the LONG getters: a null out pointer gives E_POINTER, otherwise the stored value
    // is written and S_OK returned.
    static HRESULT Number(LONG value, LONG* out)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    ParseErrorInfo info_;
};

}  // namespace

// A null out pointer fails before any allocation; with nothrow new, a failed allocation leaves
// *error null and reports E_OUTOFMEMORY.
HRESULT CreateParseError(const ParseErrorInfo& info, IXMLDOMParseError** error)
{
    if (!error)
        return E_POINTER;
    *error = new (std::nothrow) ParseError(info);
    return *error ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tessel::platform::xmldom
