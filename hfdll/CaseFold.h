// Case folding of the framework library's current character-type locale.
// Internal to the library: every case-insensitive routine folds through here.
#pragma once

namespace HalvernFramework::Inner {

unsigned FoldLower(char ch);
unsigned FoldLower(wchar_t ch);
unsigned FoldUpper(char ch);
unsigned FoldUpper(wchar_t ch);

}  // namespace HalvernFramework::Inner
