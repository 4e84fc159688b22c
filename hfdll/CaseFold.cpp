#include "hfdll/CaseFold.h"

namespace HalvernFramework::Inner {

// The "C" locale, where only A-Z and a-z fold. The library stays in it until
// its SNMP start-up switches to the user's locale; that switch belongs to the
// platform's code-page layer, and these four are the place to follow it.
namespace {
unsigned Lower(unsigned ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
}
unsigned Upper(unsigned ch)
{
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}
}  // namespace

unsigned FoldLower(char ch)
{
    return Lower(static_cast<unsigned char>(ch));
}
unsigned FoldLower(wchar_t ch)
{
    return Lower(static_cast<unsigned>(ch));
}
unsigned FoldUpper(char ch)
{
    return Upper(static_cast<unsigned char>(ch));
}
unsigned FoldUpper(wchar_t ch)
{
    return Upper(static_cast<unsigned>(ch));
}

}  // namespace HalvernFramework::Inner
