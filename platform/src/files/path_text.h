// Lexical path work shared by the path functions.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace tessel::platform {

// The separator a path already uses (its first one), else '/'.
wchar_t PathSeparatorOf(std::wstring_view path);

// Length of the root: a leading "X:" plus one separator, or one separator, or
// a bare "X:". 0 for a relative path.
size_t PathRootLength(std::wstring_view path);

// Resolves "." and ".." elements and runs of separators without touching the
// file system. The root and a trailing separator are kept; ".." never climbs
// above the root; the path's own separator is used throughout.
std::wstring CanonicalPath(std::wstring_view path);

// The original's convention for texts returned into a caller's buffer: when
// text and null fit, copies them and returns the length; otherwise returns
// the size needed, null included, and leaves the buffer alone.
DWORD StoreText(const std::wstring& text, LPWSTR buffer, DWORD size);

}  // namespace tessel::platform
