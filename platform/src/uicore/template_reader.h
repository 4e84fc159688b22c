// Reading dialog and menu templates: little-endian fields and 16-bit texts,
// every read checked against the template's end.
#pragma once

#include <cstring>
#include <string>

#include "win/types.h"

namespace tessel::platform::user {

class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    // How far a caller's template may be read: to the end of the resource
    // it lies in, of the global block it starts, else kUnknownBound.
    static constexpr size_t kUnknownBound = 0x10000;
    static size_t BoundOf(const void* data);

    bool Word(WORD* value) { return Read(value, 2); }
    bool Dword(DWORD* value) { return Read(value, 4); }
    bool Short(short* value) { return Read(value, 2); }
    bool Byte(BYTE* value) { return Read(value, 1); }
    // Text up to its zero unit.
    bool Text(std::wstring* text)
    {
        text->clear();
        for (WORD c;;) {
            if (!Word(&c))
                return false;
            if (!c)
                return true;
            text->push_back(static_cast<wchar_t>(c));
        }
    }
    // A field that holds nothing (0), a number (0xFFFF and the number) or a text.
    bool TextOrNumber(std::wstring* text, WORD* number)
    {
        *number = 0;
        text->clear();
        WORD first;
        if (at_ + 2 > size_)
            return false;
        std::memcpy(&first, data_ + at_, 2);
        if (first == 0xFFFF) {
            at_ += 2;
            return Word(number);
        }
        return Text(text);
    }
    bool Skip(size_t bytes)
    {
        if (bytes > size_ - at_)
            return false;
        at_ += bytes;
        return true;
    }
    bool Align(size_t n)
    {
        size_t aligned = (at_ + n - 1) / n * n;
        return aligned <= size_ ? (at_ = aligned, true) : false;
    }
    size_t At() const { return at_; }
    const BYTE* Here() const { return data_ + at_; }

private:
    bool Read(void* value, size_t n)
    {
        if (n > size_ - at_)
            return false;
        std::memcpy(value, data_ + at_, n);
        at_ += n;
        return true;
    }

    const BYTE* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace tessel::platform::user
