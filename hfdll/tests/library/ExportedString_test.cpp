#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "hfdll/THFString.h"

using HalvernFramework::Inner::THFCharAllocator;
using HalvernFramework::Inner::THFCharTraits;
using HalvernFramework::Inner::THFString;

namespace {

// The file of the module that defines the code at address.
template <class F> std::string ModuleOf(F* function)
{
    Dl_info info = {};
    if (!dladdr(reinterpret_cast<void*>(function), &info) || !info.dli_fname)
        return "(unknown)";
    return info.dli_fname;
}

bool IsFrameworkLibrary(const std::string& file)
{
    const std::string name = "/libHFDLL.so";
    return file.size() > name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0;
}

}  // namespace

// The string's members are compiled into this program, but every buffer they
// touch comes from and goes back to the framework library, so strings may
// cross the library boundary in either direction.
TEST(ExportedString, BuffersAreManagedByTheFrameworkLibrary)
{
    EXPECT_TRUE(IsFrameworkLibrary(ModuleOf(&THFCharAllocator<wchar_t>::Alloc)));
    EXPECT_TRUE(IsFrameworkLibrary(ModuleOf(&THFCharAllocator<wchar_t>::Dealloc)));
    EXPECT_TRUE(IsFrameworkLibrary(ModuleOf(&THFCharAllocator<char>::Alloc)));
    EXPECT_TRUE(IsFrameworkLibrary(ModuleOf(&THFCharAllocator<char>::Dealloc)));
    EXPECT_TRUE(IsFrameworkLibrary(ModuleOf(&THFCharTraits<wchar_t>::Length)));

    // A buffer the library allocated, given to a string here and destroyed here.
    THFString<wchar_t> model(L"TQ-2020");
    THFString<wchar_t> copy(model);
    copy.append(L" Printer");
    const THFString<wchar_t> tail = copy.substr(8, 100);
    EXPECT_STREQ(&tail[0], L"Printer");
    EXPECT_EQ(copy.compare(THFString<wchar_t>(L"TQ-2020 Printer")), 0);
    THFString<char> narrow("abc");
    EXPECT_EQ(narrow.findFirstNotOf("a", 0, 0), 1u);
}
