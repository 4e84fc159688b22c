/*
 * Turns the raw command line into the target and mode settings. The text is split into at most ten
 * lowered tokens, and the first two decide the mode. The target token becomes a USB port or, after
 * an optional name look-up, an IPv4 address.
 */
#include "app/program/CommandLine.h"

#include <cwctype>
#include <vector>

#include "app/program/AddressChecks.h"

namespace {

constexpr size_t kMaxTokens = 10;

std::vector<CString> Tokens(const CString& text)
{
    std::vector<CString> tokens;
    int position = 0;
    for (CString token = text.Tokenize(L" ", position); position >= 0 && tokens.size() < kMaxTokens;
         token = text.Tokenize(L" ", position)) {
        token.MakeLower();
        tokens.push_back(token);
    }
    return tokens;
}

bool HasLetter(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (iswalpha(static_cast<wint_t>(text[i])))
            return true;
    return false;
}

void SetTarget(AppSettings& settings, const CString& token)
{
    // Any token containing "usb", such as "usb001", is taken unchanged as the USB port text,
    // without further checks.
    if (token.Find(L"usb") >= 0) {
        settings.connectionType = 0;
        settings.targetPort = token;
        return;
    }
    settings.connectionType = 1;
    CString address = token;
    if (HasLetter(token)) {
        CString resolved;
        GetIPAddressFromName(token, &resolved);
        // An empty look-up result falls back to the token itself, which is then put to the same
        // IPv4 check as a resolved address.
        address = resolved.IsEmpty() ? token : resolved;
    }
    if (IsValidIPv4Address(address))
        settings.targetPort = address;
}

}  // namespace

void ParseCommandLine(AppSettings& settings)
{
    const std::vector<CString> tokens = Tokens(settings.commandLine);
    settings.commandLine = tokens.empty() ? CString() : tokens[0];
    settings.secondToken = tokens.size() > 1 ? tokens[1] : CString();
    if (tokens.empty())
        return;
    const CString& first = tokens[0];
    if (tokens.size() == 1) {
        if (first.Find(L"/nowelcome") >= 0) {
            settings.skipWelcome = true;
        } else {
            settings.targetGiven = true;
            SetTarget(settings, first);
        }
        return;
    }
    const CString& second = tokens[1];
    if (second.Find(L"/nowelcome") >= 0) {
        settings.noWelcomeTarget = true;
        SetTarget(settings, first);
    } else if (second.Find(L"/noui") >= 0) {
        settings.noUi = true;
        SetTarget(settings, first);
    } else {
        // With two tokens and an unrecognised second one, neither the target nor targetGiven is
        // set.
        settings.noWelcomeTarget = false;
    }
}
