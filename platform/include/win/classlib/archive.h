// The class library's archives: values, counts, strings, classes and
// objects written to and read from a CFile through a buffer, in the class
// library's binary form (little-endian):
//
// - counts: below 0xFFFF a 16-bit value, otherwise 0xFFFF and a 32-bit value;
// - strings: 0xFF, the 16-bit marker 0xFFFE, the length in characters (an
//   8-bit value below 0xFF, else 0xFF and a 16-bit value below 0xFFFE, else
//   0xFF, 0xFFFF and a 32-bit value), then UTF-16 code units; a string stored
//   without the marker is narrow text in the ANSI code page;
// - classes: 0xFFFF, the 16-bit schema, the 16-bit length and the narrow
//   name at a class's first appearance, afterwards 0x8000 | its number;
// - objects: 0 for none, the class then the object's own data at its first
//   appearance, afterwards its number (classes and objects share one
//   numbering from 1; numbers from 0x7FFF on are written as 0x7FFF and a
//   32-bit value, classes then with bit 31 set).
//
// Reading checks what it reads: a count, string length or class name longer
// than the data that remain, a class or object number the archive has not
// seen, a class this module does not know or of the wrong kind, and a
// schema that differs from the class's all throw CArchiveException before
// anything is allocated for them; values past the end throw it with
// endOfFile. Read() itself gives fewer bytes at the end, as CFile does.
#pragma once

#include <unordered_map>
#include <vector>

#include "win/classlib/file.h"

// A class whose schema carries this bit reads every stored schema; its
// Serialize asks GetObjectSchema() which one it reads.
#define VERSIONABLE_SCHEMA (0x80000000u)

class CArchive;

// A class that archives store and load: dynamically creatable, with a
// schema number (IMPLEMENT_SERIAL), and read with ar >> pointer.
#define DECLARE_SERIAL(class_name)                                                                                     \
    DECLARE_DYNCREATE(class_name)                                                                                      \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                                          \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject)                              \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                          \
    CArchive& operator>>(CArchive& ar, class_name*& object)                                                            \
    {                                                                                                                  \
        object = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                                   \
        return ar;                                                                                                     \
    }

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)

public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, bufferFull };

    explicit CArchiveException(int cause = none, LPCWSTR fileName = nullptr);
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, LPCWSTR fileName = nullptr);

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // The file stays the caller's. bufferSize is at least 128; a caller's
    // buffer of that size is used instead of one of the archive's own.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // A storing archive that was not closed is flushed (unless
    // bNoFlushOnDelete); failures are dropped, a destructor does not throw.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // Raw bytes: Read gives fewer at the end of the data.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Storing: the buffer goes to the file. Loading: the file is put back to
    // just after what was read.
    void Flush();
    // Flush, then the archive lets go of the file.
    void Close();
    // Lets go of the file without writing; never throws.
    void Abort();
    // Loading: at least bytesNeeded (up to the buffer's size) unread bytes
    // in the buffer from m_lpBufCur on; throws endOfFile when the data end first.
    void FillBuffer(UINT bytesNeeded);

    DWORD_PTR ReadCount();
    // Counts above 0xFFFFFFFF cannot be stored (genericException).
    void WriteCount(DWORD_PTR count);

    void WriteClass(const CRuntimeClass* runtimeClass);
    // The class that comes next; it must be derived from requested (when
    // given). schema receives the stored schema. A reference to an object
    // instead gives null with its number in objectTag (badClass without one).
    CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr,
                             DWORD* objectTag = nullptr);
    // WriteClass or ReadClass, as the archive goes.
    void SerializeClass(const CRuntimeClass* runtimeClass);

    void WriteObject(const CObject* object);
    // The object that comes next, made and read at its first appearance;
    // it must be of the requested class (when given).
    CObject* ReadObject(const CRuntimeClass* requested);
    // Gives the object the next number, as if it had been stored or read
    // here, so that later references to it resolve (nothing for none).
    void MapObject(const CObject* object);

    // The schema of the object being read, once (then (UINT)-1).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(char value);
    CArchive& operator<<(bool value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(short value);
    CArchive& operator<<(wchar_t value);  // one UTF-16 code unit: 16 bits
    CArchive& operator<<(DWORD value);
    CArchive& operator<<(LONG value);
    CArchive& operator<<(LONGLONG value);
    CArchive& operator<<(ULONGLONG value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);

    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(char& value);
    CArchive& operator>>(bool& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(short& value);
    CArchive& operator>>(wchar_t& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(LONGLONG& value);
    CArchive& operator>>(ULONGLONG& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);

    // The buffer: loading reads from m_lpBufCur up to m_lpBufMax, storing
    // writes at m_lpBufCur up to m_lpBufMax.
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;
    BYTE* m_lpBufStart;
    CString m_strFileName;
    UINT m_nObjectSchema;

protected:
    friend CArchive& operator>>(CArchive& ar, CString& text);

    // The bytes that remain to be read: in the buffer and in the file.
    ULONGLONG Remaining() const;
    [[noreturn]] void Fail(int cause) const;

    template <class T> void Put(T value);
    template <class T> T Take();

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    BOOL m_bUserBuf;

    // Storing: the number of each class and object written; loading: what
    // each number stands for (entry 0 is none).
    struct Loaded {
        const void* pointer;
        bool isClass;
        UINT schema;  // a class's stored schema
    };
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<Loaded> m_loadArray;
    DWORD m_nMapCount;
};

CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);
CArchive& operator<<(CArchive& ar, const CObject* object);
CArchive& operator>>(CArchive& ar, CObject*& object);
CArchive& operator>>(CArchive& ar, const CObject*& object);
