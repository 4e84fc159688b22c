// Whether a program's output (its standard error among it) holds a report of
// the sanitizers the build runs it with.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline ::testing::AssertionResult HasNoSanitizerReport(const std::string& output)
{
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        const size_t at = output.find(mark);
        if (at != std::string::npos)
            return ::testing::AssertionFailure() << "the output has a sanitizer's report:\n" << output.substr(at, 4000);
    }
    return ::testing::AssertionSuccess();
}
