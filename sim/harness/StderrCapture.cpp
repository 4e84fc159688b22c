/*
 * Redirects descriptor 2 to a temporary file for the object's lifetime and restores the saved
 * descriptor afterwards; Text reads the file back.
 */
#include "sim/harness/StderrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessel::harness {

StderrCapture::StderrCapture()
{
    char pattern[] = "/tmp/tessel-stderr-XXXXXX";
    const int file = ::mkstemp(pattern);
    // Without a file nothing is redirected, and Text reports that.
    if (file < 0)
        return;
    m_path = pattern;
    // Flushed first so that output buffered earlier goes to the old standard error, not into the
    // capture.
    std::fflush(stderr);
    m_saved = ::dup(2);
    ::dup2(file, 2);
    ::close(file);
}

StderrCapture::~StderrCapture()
{
    if (m_saved >= 0) {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

std::string StderrCapture::Text() const
{
    if (m_path.empty())
        return "<standard error not captured>";
    std::fflush(stderr);
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tessel::harness
