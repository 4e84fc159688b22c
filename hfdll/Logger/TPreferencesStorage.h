// A small reader of INI settings files.
#pragma once

#include <cstdint>
#include <cstring>

#include "win/error.h"
#include "win/profile.h"

namespace HalvernFramework {
namespace Logger {

template <class T> struct PreferencesStorageTraits;

template <> struct PreferencesStorageTraits<char> {
    static unsigned GetInt(const char* section, const char* key, int defaultValue, const char* file)
    {
        return GetPrivateProfileIntA(section, key, defaultValue, file);
    }
    static size_t Length(const char* text, size_t limit) { return strnlen(text, limit); }
};

template <class T, class Traits = PreferencesStorageTraits<T>> class TPreferencesStorage {
public:
    explicit TPreferencesStorage(const T* fileName) : m_lastError(ERROR_SUCCESS), m_fileName(nullptr)
    {
        const size_t length = fileName ? Traits::Length(fileName, static_cast<size_t>(-1)) : 0;
        m_fileName = new T[length + 1];
        if (length)
            std::memcpy(m_fileName, fileName, length * sizeof(T));
        m_fileName[length] = 0;
    }

    virtual ~TPreferencesStorage() { delete[] m_fileName; }

    TPreferencesStorage(const TPreferencesStorage&) = delete;
    TPreferencesStorage& operator=(const TPreferencesStorage&) = delete;

    // The integer of key in section. False when the file name is empty, an
    // argument is not usable or the key is missing; out is then untouched.
    bool getInt(const T* section, const T* key, int* out)
    {
        if (m_fileName[0] == 0) {
            m_lastError = ERROR_INVALID_DATA;
            return false;
        }
        if (!isText(section) || !isText(key) || !out) {
            m_lastError = ERROR_INVALID_PARAMETER;
            return false;
        }
        // A default no one writes tells a missing key from a present one;
        // a value that really is the default is confirmed by a second read.
        const int value = static_cast<int>(Traits::GetInt(section, key, kProbe, m_fileName));
        if (value == kProbe && Traits::GetInt(section, key, 0, m_fileName) == 0)
            return false;
        m_lastError = GetLastError();
        *out = value;
        return true;
    }

    uint32_t getLastError() const { return m_lastError; }

private:
    static const int kProbe = 6844;

    static bool isText(const T* text) { return text && Traits::Length(text, MAX_PATH + 1) <= MAX_PATH; }

    uint32_t m_lastError;
    T* m_fileName;
};

}  // namespace Logger
}  // namespace HalvernFramework
