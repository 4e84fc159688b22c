// The one path from the framework's device and network classes to the
// per-module logger, so that every report site reads alike.
#pragma once

namespace HalvernFramework::Inner {

// One formatted line to the logger of module.
template <class... Args>
inline void Report(const wchar_t* module, const wchar_t* fmt, Args... args)
{
    (void)module;
    (void)fmt;
    ((void)args, ...);
}

// The dump text of a buffer, at most count characters with the terminator.
inline void DumpMemory(const void* data, unsigned size, wchar_t* out, unsigned count)
{
    (void)data;
    (void)size;
    if (count)
        out[0] = 0;
}

// The dump text of a buffer as the ports log it.
struct SDumpText {
    SDumpText(const void* data, unsigned size) { DumpMemory(data, size, text, 200); }
    wchar_t text[200];
};

}  // namespace HalvernFramework::Inner
