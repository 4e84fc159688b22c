// The number parsers and the formatted output members of HFStringRoutines.
#include "hfdll/HFFormatEngine.h"
#include "hfdll/HFNumberParser.h"
#include "hfdll/HFStringRoutines.h"

namespace HalvernFramework {

using Inner::HFFormat;

// Each parser overload passes its arguments unchanged to the Inner function of the same name,
// which takes the narrow or wide form from the type of text; the radix, length and failure rules
// live there.
uint32_t HFStringRoutines::StrToUInt32(const char* text, unsigned len, unsigned char radix)
{
    return Inner::StrToUInt32(text, len, radix);
}

uint32_t HFStringRoutines::StrToUInt32(const wchar_t* text, unsigned len, unsigned char radix)
{
    return Inner::StrToUInt32(text, len, radix);
}

// The signed forms go to Inner::StrToSInt32 in the same way, so reading the '-' sign and checking
// the range happen there, not here.
int32_t HFStringRoutines::StrToSInt32(const char* text, unsigned len, unsigned char radix)
{
    return Inner::StrToSInt32(text, len, radix);
}

int32_t HFStringRoutines::StrToSInt32(const wchar_t* text, unsigned len, unsigned char radix)
{
    return Inner::StrToSInt32(text, len, radix);
}

// The variadic forms hand their arguments to the va_list forms.
#define HF_FORWARD_VARIADIC(call, last)                                                                                \
    va_list args;                                                                                                      \
    va_start(args, last);                                                                                              \
    const int count = call;                                                                                            \
    va_end(args);                                                                                                      \
    return count

int HFStringRoutines::Printf(const char* fmt, ...)
{
    // The macro starts args after fmt, the last named parameter, and keeps the count from the
    // va_list form. Only then does it end args, since va_end must run before the function returns.
    HF_FORWARD_VARIADIC(HFFormat<char>::VPrintf(fmt, args), fmt);
}
int HFStringRoutines::Printf(const wchar_t* fmt, ...)
{
    HF_FORWARD_VARIADIC(HFFormat<wchar_t>::VPrintf(fmt, args), fmt);
}
// The va_list forms never call va_start or va_end, so the caller owns args. Once the engine has
// read from it, the caller may only end it, not read it again.
int HFStringRoutines::VPrintf(const char* fmt, va_list args)
{
    return HFFormat<char>::VPrintf(fmt, args);
}
int HFStringRoutines::VPrintf(const wchar_t* fmt, va_list args)
{
    return HFFormat<wchar_t>::VPrintf(fmt, args);
}

int HFStringRoutines::Fprintf(FILE* stream, const char* fmt, ...)
{
    // The overload's character type picks HFFormat<char> or HFFormat<wchar_t>, and with it how the
    // format text is read.
    HF_FORWARD_VARIADIC(HFFormat<char>::VFprintf(stream, fmt, args), fmt);
}
int HFStringRoutines::Fprintf(FILE* stream, const wchar_t* fmt, ...)
{
    HF_FORWARD_VARIADIC(HFFormat<wchar_t>::VFprintf(stream, fmt, args), fmt);
}
int HFStringRoutines::VFprintf(FILE* stream, const char* fmt, va_list args)
{
    return HFFormat<char>::VFprintf(stream, fmt, args);
}
int HFStringRoutines::VFprintf(FILE* stream, const wchar_t* fmt, va_list args)
{
    return HFFormat<wchar_t>::VFprintf(stream, fmt, args);
}

// Sprintf passes no size, so nothing here bounds what the engine writes into buffer.
int HFStringRoutines::Sprintf(char* buffer, const char* fmt, ...)
{
    HF_FORWARD_VARIADIC(HFFormat<char>::VSprintf(buffer, fmt, args), fmt);
}
int HFStringRoutines::Sprintf(wchar_t* buffer, const wchar_t* fmt, ...)
{
    HF_FORWARD_VARIADIC(HFFormat<wchar_t>::VSprintf(buffer, fmt, args), fmt);
}
int HFStringRoutines::VSprintf(char* buffer, const char* fmt, va_list args)
{
    return HFFormat<char>::VSprintf(buffer, fmt, args);
}
int HFStringRoutines::VSprintf(wchar_t* buffer, const wchar_t* fmt, va_list args)
{
    return HFFormat<wchar_t>::VSprintf(buffer, fmt, args);
}

// Snprintf hands size on unchanged; with size 0 the engine is told there is no room at all.
int HFStringRoutines::Snprintf(char* buffer, unsigned size, const char* fmt, ...)
{
    HF_FORWARD_VARIADIC(HFFormat<char>::VSnprintf(buffer, size, fmt, args), fmt);
}
int HFStringRoutines::Snprintf(wchar_t* buffer, unsigned size, const wchar_t* fmt, ...)
{
    HF_FORWARD_VARIADIC(HFFormat<wchar_t>::VSnprintf(buffer, size, fmt, args), fmt);
}
int HFStringRoutines::VSnprintf(char* buffer, unsigned size, const char* fmt, va_list args)
{
    return HFFormat<char>::VSnprintf(buffer, size, fmt, args);
}
int HFStringRoutines::VSnprintf(wchar_t* buffer, unsigned size, const wchar_t* fmt, va_list args)
{
    return HFFormat<wchar_t>::VSnprintf(buffer, size, fmt, args);
}

}  // namespace HalvernFramework
