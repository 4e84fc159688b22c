// Switches the framework library's character-type locale for one test and
// restores the "C" locale afterwards (the process starts in it).
#pragma once

class CrtLocaleScope {
public:
    enum Locale {
        C,     // bytes 0x00-0xFF are U+0000-U+00FF
        User,  // the user's default locale, as after the SNMP start-up: UTF-8
    };
    explicit CrtLocaleScope(Locale locale);
    ~CrtLocaleScope();
    CrtLocaleScope(const CrtLocaleScope&) = delete;
    CrtLocaleScope& operator=(const CrtLocaleScope&) = delete;
};
