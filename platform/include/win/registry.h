// The registry: keys, values and their types, kept in one SQLite database.
//
// Results are Windows error numbers returned as the LONG result (the calls do
// not change the thread's last error): ERROR_FILE_NOT_FOUND for a missing key
// or value, ERROR_ACCESS_DENIED for a write through a key opened without the
// right, ERROR_INVALID_HANDLE for a stale or foreign handle, ERROR_KEY_DELETED
// for a handle whose key was deleted meanwhile, ERROR_MORE_DATA (with the needed
// size written back) for a buffer too small, ERROR_NO_MORE_ITEMS at the end of
// an enumeration. A database that cannot be used gives ERROR_REGISTRY_IO_FAILED
// (ERROR_BADDB when the file is not a registry database).
//
// Sizes. Data sizes are bytes, as on the original platform, but a byte count
// that crosses a wide (W) call is counted in bytes of this platform's wchar_t
// for the text types REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ: a REG_SZ of "ab"
// with its terminator has cbData 3 * sizeof(WCHAR) = 12. Callers therefore
// size their buffers as count * sizeof(WCHAR) and never as count * 2. The
// narrow (A) calls count bytes of UTF-8 text. Other types are raw bytes. A
// text whose cbData is not a whole number of wchar_t loses the partial one.
// Name lengths (cch) are counted in wchar_t elements (UTF-16 code units).
// The database keeps text as UTF-16LE, whichever call wrote it.
//
// Names. Key and value names compare without regard to case: each UTF-16 code
// unit is upper-cased (ASCII, Latin-1, Latin Extended-A, Latin Extended
// Additional, Greek, Cyrillic, Armenian and fullwidth Latin letters; other
// units compare exactly). A name keeps the spelling it was created with. Paths
// separate keys with '\'; a path may not begin with '\' (ERROR_BAD_PATHNAME).
// Empty path elements ("a\\b") are skipped. A key name has at most 255
// characters (longer: ERROR_INVALID_PARAMETER on creation). The empty value
// name (or null) is the key's default value.
//
// Enumeration. RegEnumKeyExW returns subkeys sorted by their upper-cased names
// (code-point order); RegEnumValueW returns values in the order they were first
// set (overwriting a value keeps its place).
//
// Roots. HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_USERS are separate
// trees; HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Roots and
// those two keys cannot be deleted. There is one view: KEY_WOW64_32KEY and
// KEY_WOW64_64KEY are accepted and change nothing. Volatile keys are kept like
// others.
//
// The machine. The first processor's "Identifier" (REG_SZ, the original's
// form: "Intel64 Family 6 Model 158 Stepping 10") under
// HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\CentralProcessor\0 is
// written from the machine when a database is opened without it.
//
// Storage. TESSEL_REGISTRY names the database file; without it the file is
// $XDG_DATA_HOME/tessel/registry.db (XDG_DATA_HOME defaults to
// ~/.local/share). File and folder are created on first use. Every call is one
// transaction that reads the latest committed data, so several processes may
// share the database; a process killed during a write leaves the previous
// value. See src/registry_store.cpp for the schema.
#pragma once

#include "win/error.h"
#include "win/types.h"

typedef DWORD REGSAM;
typedef DWORD* PREGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

// Access rights of a key handle.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_RES 0x0300
#define KEY_READ 0x20019
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

// RegCreateKeyExW options and dispositions.
#define REG_OPTION_RESERVED 0x0000
#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_OPTION_CREATE_LINK 0x0002
#define REG_OPTION_BACKUP_RESTORE 0x0004
#define REG_OPTION_OPEN_LINK 0x0008
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

// RegGetValueW flags: the types the caller accepts, and how.
#define RRF_RT_REG_NONE 0x00000001
#define RRF_RT_REG_SZ 0x00000002
#define RRF_RT_REG_EXPAND_SZ 0x00000004
#define RRF_RT_REG_BINARY 0x00000008
#define RRF_RT_REG_DWORD 0x00000010
#define RRF_RT_REG_MULTI_SZ 0x00000020
#define RRF_RT_REG_QWORD 0x00000040
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFF
#define RRF_SUBKEY_WOW6464KEY 0x00010000
#define RRF_SUBKEY_WOW6432KEY 0x00020000
#define RRF_NOEXPAND 0x10000000
#define RRF_ZEROONFAILURE 0x20000000

PLATFORM_API LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
PLATFORM_API LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Full access; a null or empty subkey gives back hKey itself.
PLATFORM_API LONG RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);

// Creates the missing keys of the path (the handle needs KEY_CREATE_SUB_KEY
// for that) and opens the last; lpdwDisposition tells which.
PLATFORM_API LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                  REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition);
PLATFORM_API LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                                  REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition);
// Full access; a null or empty subkey gives back hKey itself.
PLATFORM_API LONG RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);

// Closing a predefined root succeeds and does nothing.
PLATFORM_API LONG RegCloseKey(HKEY hKey);

// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some) and its
// values. An empty subkey deletes hKey's own key.
PLATFORM_API LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
PLATFORM_API LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
PLATFORM_API LONG RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved);
// Deletes the subkey with everything below it; a null subkey deletes hKey's
// subkeys and values but keeps the key.
PLATFORM_API LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

PLATFORM_API LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                   LPDWORD lpcbData);
PLATFORM_API LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                   LPDWORD lpcbData);
// The default value of a subkey as text; a key without one answers "", one
// of a type other than REG_SZ or REG_EXPAND_SZ ERROR_INVALID_DATA.
PLATFORM_API LONG RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData);
// Reads a value of one of the types that dwFlags accepts (else
// ERROR_UNSUPPORTED_TYPE), optionally below a subkey. Text comes back
// terminated; REG_EXPAND_SZ is expanded from the environment and reported as
// REG_SZ unless RRF_NOEXPAND is given.
PLATFORM_API LONG RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                               PVOID pvData, LPDWORD pcbData);

PLATFORM_API LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData);
PLATFORM_API LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData);
PLATFORM_API LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
PLATFORM_API LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

// Name sizes are in characters: in, the buffer's room with the terminator;
// out, the name's length without it, or with ERROR_MORE_DATA the room needed
// (with the terminator).
PLATFORM_API LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
PLATFORM_API LONG RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);
PLATFORM_API LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts, and the longest names (characters, without terminator) and data
// (bytes, as RegQueryValueExW would report them) among the key's subkeys and values.
PLATFORM_API LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                   LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                   LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                   LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
// Every call is committed when it returns; nothing to flush.
PLATFORM_API LONG RegFlushKey(HKEY hKey);
