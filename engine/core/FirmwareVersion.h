// Firmware version texts ("V3.00.01.21 2023/05/01"): whether a version
// belongs to a model, and which of two versions is newer.
#pragma once

#include "win/cstring.h"

// The version in a printer's version reply: its first ";"-separated field
// (leading ";" skipped) without "Main Firmware Version@"; empty for an
// empty reply or one of ";" alone.
CString VersionTextOfReply(const CString& reply);
// The number part of a version: what follows its first "V", cut before the
// first blank after it ("V3.00.01.21 date" gives "3.00.01.21").
CString VersionNumberPart(const CString& version);
// 1 when the version holds the model code directly followed by "_"
// (case-sensitive); else 0, traced.
int MatchModelCodeInVersion(const CString& version, const CString& modelCode);
// 0 when a text is empty, 1 when the device's version is older, 2 when the
// same, 3 when newer. Texts equal without regard to case are the same;
// otherwise the dotted parts of the number parts are compared from the third
// on, as many as the new version has: the first two do not take part, and a
// part the device's version lacks counts as 0.
int CompareFirmwareVersions(const CString& deviceVersion, const CString& newVersion);
// The device's version against a reference version (taken as it is, not
// cut to its number part): 0 for an empty device version, 1 when the
// device's is newer, 2 the same, 3 older, 4 when a text lacks the dots of a
// four-part version. Only the third part and the first two characters of
// the fourth are compared.
int CheckVersionScriptAgainst(const CString& deviceVersion, const CString& referenceVersion);
// The same against the new version of the engine's last initialisation
// (defined with the engine's version check, VersionCheck.cpp).
int CheckVersionScript(const CString& deviceVersion);
