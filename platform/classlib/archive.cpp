// CArchive: the class library's binary form of values, counts, strings,
// classes and objects, read with every length and number checked.
#include "win/classlib/archive.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Object tags: a WORD 0 is a null object, 0xFFFF introduces a new class, a WORD with the 0x8000
// bit refers to a class already read, and 0x7FFF announces a following DWORD reference, where the
// 0x80000000 bit marks a class.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
// Upper bound on the numbers given to classes and objects, checked both when storing and when
// loading.
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;
// After a 0xFF length byte, this WORD marks the string as UTF-16 units rather than a length.
constexpr WORD kUnicodeMarker = 0xFFFE;
// Class names must be shorter than this; it also sizes ReadClass's name buffer, which leaves room
// for a terminating zero.
constexpr UINT kMaxClassName = 64;
// A smaller buffer size is raised to this, and a caller's buffer smaller than this is not used.
constexpr UINT kMinBuffer = 128;

}  // namespace

// The objects of the class library are written by their own Serialize.
void CObject::Serialize(CArchive&)
{
}

// Schema 0xFFFF marks a class that archives cannot hold; WriteClass and ReadClass reject such
// classes too.
BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CArchiveException::CArchiveException(int cause, LPCWSTR fileName) : m_cause(cause), m_strFileName(fileName)
{
}

// m_cause picks a text by its position in this table through CopyCauseMessage.
BOOL CArchiveException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    static const wchar_t* const kTexts[] = {
        L"No error occurred.",
        L"An unexpected error occurred while reading or writing the archive.",
        L"The archive is read-only.",
        L"An unexpected end of file was reached while reading the archive.",
        L"The archive is write-only.",
        L"The archive holds a reference that is not valid.",
        L"The archive holds a class that is not expected here.",
        L"The archive holds a class in a version that cannot be read.",
        L"The archive's buffer is full.",
    };
    return CopyCauseMessage(kTexts, m_cause, error, maxError, helpContext);
}

void AfxThrowArchiveException(int cause, LPCWSTR fileName)
{
    // Thrown by pointer, so whoever catches it must call Delete, as the destructor does.
    throw new CArchiveException(cause, fileName);
}

// A bufferSize below 128, negative included, is raised to 128: -5 becomes 0, then 128. A caller's
// buffer is used only when bufferSize is at least 128; otherwise the archive allocates its own
// buffer and owns it.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_lpBufCur(nullptr), m_lpBufMax(nullptr), m_lpBufStart(nullptr), m_nObjectSchema(static_cast<UINT>(-1)),
      m_pFile(file), m_nMode(mode), m_nBufSize(std::max<UINT>(static_cast<UINT>(std::max(bufferSize, 0)), kMinBuffer)),
      m_bUserBuf(buffer != nullptr && bufferSize >= static_cast<int>(kMinBuffer)), m_nMapCount(1)
{
    if (file)
        m_strFileName = file->GetFilePath();
    m_lpBufStart = m_bUserBuf ? static_cast<BYTE*>(buffer) : new BYTE[m_nBufSize];
    m_lpBufCur = m_lpBufStart;
    // Loading starts with nothing read; storing with the whole buffer free.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    // Slot 0 stands for the null reference, so real load numbers start at 1, as m_nMapCount does
    // when storing.
    m_loadArray.push_back(Loaded{nullptr, false, 0});
}

CArchive::~CArchive()
{
    // Pending bytes of a storing archive are written unless bNoFlushOnDelete is set; an exception
    // from that is deleted here so the destructor does not throw.
    if (m_pFile && IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }
    m_pFile = nullptr;
    // Only a buffer the archive allocated itself is freed.
    if (!m_bUserBuf)
        delete[] m_lpBufStart;
}

void CArchive::Fail(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

// Buffered bytes plus the file's bytes past its position; with no file, only the buffer. Counts
// and lengths are checked against this before anything is read or allocated for them.
ULONGLONG CArchive::Remaining() const
{
    ULONGLONG inFile = 0;
    if (m_pFile) {
        ULONGLONG length = m_pFile->GetLength();
        ULONGLONG position = m_pFile->GetPosition();
        inFile = length > position ? length - position : 0;
    }
    return static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur) + inFile;
}

// Refills the whole buffer from the file each time it runs dry. Returns fewer than count bytes at
// end of file or without a file, so callers compare the result.
UINT CArchive::Read(void* buffer, UINT count)
{
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_lpBufCur == m_lpBufMax) {
            if (!m_pFile)
                break;
            UINT got = m_pFile->Read(m_lpBufStart, m_nBufSize);
            m_lpBufCur = m_lpBufStart;
            m_lpBufMax = m_lpBufStart + got;
            if (got == 0)
                break;
        }
        UINT take = std::min<UINT>(count - done, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        std::memcpy(out + done, m_lpBufCur, take);
        m_lpBufCur += take;
        done += take;
    }
    return done;
}

// When the buffer is full it is written to the file and reused; with no file, a full buffer fails
// as genericException.
void CArchive::Write(const void* buffer, UINT count)
{
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
    const auto* in = static_cast<const BYTE*>(buffer);
    while (count > 0) {
        if (m_lpBufCur == m_lpBufMax) {
            if (!m_pFile)
                Fail(CArchiveException::genericException);
            m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
            m_lpBufCur = m_lpBufStart;
        }
        UINT take = std::min<UINT>(count, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        std::memcpy(m_lpBufCur, in, take);
        m_lpBufCur += take;
        in += take;
        count -= take;
    }
}

// Storing writes the buffered bytes and flushes the file. Loading seeks the file back over bytes
// read ahead but not consumed (10 unread bytes seek -10), so the file position matches what the
// archive handed out, then empties the buffer.
void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        if (m_lpBufCur != m_lpBufStart)
            m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
        m_lpBufCur = m_lpBufStart;
        m_pFile->Flush();
    } else {
        if (m_lpBufMax != m_lpBufCur)
            m_pFile->Seek(-static_cast<LONGLONG>(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    }
}

void CArchive::Close()
{
    Flush();
    // With the file detached, the destructor does not flush again.
    m_pFile = nullptr;
}

// Drops buffered data unwritten and detaches the file; the buffer returns to the starting state
// for its mode.
void CArchive::Abort()
{
    m_pFile = nullptr;
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

// Makes bytesNeeded contiguous bytes available at m_lpBufCur. The unread tail moves to the
// buffer's start and the file fills in behind it: with 3 bytes left and 4 needed, the 3 move down
// and up to m_nBufSize - 3 more are read. Asking for more than the buffer holds fails as
// bufferFull; running out of data fails as endOfFile.
void CArchive::FillBuffer(UINT bytesNeeded)
{
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
    if (bytesNeeded > m_nBufSize)
        Fail(CArchiveException::bufferFull);
    UINT have = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (have >= bytesNeeded)
        return;
    std::memmove(m_lpBufStart, m_lpBufCur, have);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + have;
    while (m_pFile && have < bytesNeeded) {
        UINT got = m_pFile->Read(m_lpBufMax, m_nBufSize - have);
        if (got == 0)
            break;
        have += got;
        m_lpBufMax += got;
    }
    if (have < bytesNeeded)
        Fail(CArchiveException::endOfFile);
}

template <class T> void CArchive::Put(T value)
{
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
    // A value that does not fit in the space left goes through Write, which writes out the buffer
    // and splits the value across it.
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T)) {
        Write(&value, sizeof(T));  // across the buffer's end
        return;
    }
    std::memcpy(m_lpBufCur, &value, sizeof(T));  // the platform is little-endian, as the form is
    m_lpBufCur += sizeof(T);
}

template <class T> T CArchive::Take()
{
    // FillBuffer either returns with at least sizeof(T) bytes buffered or throws, so the copy
    // below reads contiguous bytes.
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T))
        FillBuffer(sizeof(T));
    T value;
    std::memcpy(&value, m_lpBufCur, sizeof(T));
    m_lpBufCur += sizeof(T);
    return value;
}

CArchive& CArchive::operator<<(BYTE value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(char value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(bool value)
{
    // One byte, 1 or 0; reading treats any non-zero byte as true.
    Put(static_cast<BYTE>(value ? 1 : 0));
    return *this;
}
CArchive& CArchive::operator<<(WORD value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(short value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(wchar_t value)
{
    // Always a 16-bit unit, whatever the width of wchar_t.
    Put(static_cast<WORD>(value));
    return *this;
}
CArchive& CArchive::operator<<(DWORD value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(LONG value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(LONGLONG value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(ULONGLONG value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(float value)
{
    Put(value);
    return *this;
}
CArchive& CArchive::operator<<(double value)
{
    Put(value);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    value = Take<BYTE>();
    return *this;
}
CArchive& CArchive::operator>>(char& value)
{
    value = Take<char>();
    return *this;
}
CArchive& CArchive::operator>>(bool& value)
{
    value = Take<BYTE>() != 0;
    return *this;
}
CArchive& CArchive::operator>>(WORD& value)
{
    value = Take<WORD>();
    return *this;
}
CArchive& CArchive::operator>>(short& value)
{
    value = Take<short>();
    return *this;
}
CArchive& CArchive::operator>>(wchar_t& value)
{
    value = Take<WORD>();
    return *this;
}
CArchive& CArchive::operator>>(DWORD& value)
{
    value = Take<DWORD>();
    return *this;
}
CArchive& CArchive::operator>>(LONG& value)
{
    value = Take<LONG>();
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& value)
{
    value = Take<LONGLONG>();
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& value)
{
    value = Take<ULONGLONG>();
    return *this;
}
CArchive& CArchive::operator>>(float& value)
{
    value = Take<float>();
    return *this;
}
CArchive& CArchive::operator>>(double& value)
{
    value = Take<double>();
    return *this;
}

DWORD_PTR CArchive::ReadCount()
{
    // A WORD count, or 0xFFFF followed by a DWORD count: the bytes FF FF 00 00 01 00 give 65536.
    WORD small = Take<WORD>();
    DWORD_PTR count = small != 0xFFFF ? small : Take<DWORD>();
    // Every counted element takes at least one byte of what follows.
    if (count > Remaining())
        Fail(CArchiveException::endOfFile);
    return count;
}

void CArchive::WriteCount(DWORD_PTR count)
{
    // A count of exactly 0xFFFF takes the long form, since that WORD announces a DWORD; counts
    // beyond 32 bits fail.
    if (count < 0xFFFF) {
        Put(static_cast<WORD>(count));
        return;
    }
    if (count > 0xFFFFFFFFu)
        Fail(CArchiveException::genericException);
    Put(static_cast<WORD>(0xFFFF));
    Put(static_cast<DWORD>(count));
}

// Hands out the schema ReadObject set for the object being loaded and resets it to -1, so a second
// call, or one made outside that Serialize, gets -1.
UINT CArchive::GetObjectSchema()
{
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
    if (!runtimeClass || runtimeClass->m_wSchema == 0xFFFF)
        Fail(CArchiveException::badClass);  // not a class that archives hold
    // A class already written goes out as its number: 5 becomes the WORD 0x8005, while numbers
    // from 0x7FFF on become 0x7FFF and a DWORD with the top bit set.
    auto known = m_storeMap.find(runtimeClass);
    if (known != m_storeMap.end()) {
        if (known->second < kBigObjectTag) {
            Put(static_cast<WORD>(kClassTag | known->second));
        } else {
            Put(kBigObjectTag);
            Put(static_cast<DWORD>(kBigClassTag | known->second));
        }
        return;
    }
    if (m_nMapCount >= kMaxMapCount)
        Fail(CArchiveException::badIndex);
    const size_t length = std::strlen(runtimeClass->m_lpszClassName);
    if (length >= kMaxClassName)
        Fail(CArchiveException::badClass);
    // Classes and objects share one numbering here, as they share m_loadArray when loading, so
    // both sides give out the same numbers in the same order.
    m_storeMap[runtimeClass] = m_nMapCount++;
    Put(kNewClassTag);
    // The VERSIONABLE_SCHEMA bit is left out; ReadClass compares the stored value with the class's
    // own schema.
    Put(static_cast<WORD>(runtimeClass->m_wSchema & ~VERSIONABLE_SCHEMA));
    Put(static_cast<WORD>(length));
    Write(runtimeClass->m_lpszClassName, static_cast<UINT>(length));
}

// Returns the class a tag names, or nullptr with *objectTag set when the tag is an object
// reference or null. The 0x8000 bit of a WORD tag moves to bit 31, so both forms of class
// reference are tested alike: 0x8005 becomes 0x80000005.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag)
{
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
    const WORD tag = Take<WORD>();
    DWORD reference;
    if (tag == kBigObjectTag)
        reference = Take<DWORD>();
    else
        reference = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);

    const CRuntimeClass* found;
    UINT stored;
    if (tag == kNewClassTag) {
        stored = Take<WORD>();
        const WORD length = Take<WORD>();
        // The length must leave the terminating zero in name and must not exceed the data left.
        if (length >= kMaxClassName || length > Remaining())
            Fail(CArchiveException::badClass);
        char name[kMaxClassName] = {};
        if (Read(name, length) != length)
            Fail(CArchiveException::endOfFile);
        found = CRuntimeClass::FromName(name);
        if (!found || found->m_wSchema == 0xFFFF)
            Fail(CArchiveException::badClass);
        // A class without VERSIONABLE_SCHEMA must match the stored schema exactly.
        if (!(found->m_wSchema & VERSIONABLE_SCHEMA) && (found->m_wSchema & 0xFFFF) != stored)
            Fail(CArchiveException::badSchema);
        if (m_loadArray.size() > kMaxMapCount)
            Fail(CArchiveException::badIndex);
        // The new class takes the next load number, the one WriteClass gave it.
        m_loadArray.push_back(Loaded{found, true, stored});
    } else if (reference & kBigClassTag) {
        const DWORD index = reference & ~kBigClassTag;
        // Number 0 and the numbers of objects are rejected as class references.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].isClass)
            Fail(CArchiveException::badIndex);
        found = static_cast<const CRuntimeClass*>(m_loadArray[index].pointer);
        stored = m_loadArray[index].schema;
    } else {
        // A reference to an object (or none).
        if (!objectTag)
            Fail(CArchiveException::badClass);
        *objectTag = reference;
        return nullptr;
    }
    if (requested && !found->IsDerivedFrom(requested))
        Fail(CArchiveException::badClass);
    if (schema)
        *schema = stored;
    // 0 tells ReadObject that a class was read, not an object reference.
    if (objectTag)
        *objectTag = 0;
    return const_cast<CRuntimeClass*>(found);
}

void CArchive::SerializeClass(const CRuntimeClass* runtimeClass)
{
    if (IsStoring())
        WriteClass(runtimeClass);
    else
        ReadClass(runtimeClass);
}

void CArchive::WriteObject(const CObject* object)
{
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
    // Null writes tag 0; an object already written writes only its number; a new object writes its
    // class, takes the next number, then writes its own data.
    if (!object) {
        Put(kNullTag);
        return;
    }
    auto known = m_storeMap.find(object);
    if (known != m_storeMap.end()) {
        if (known->second < kBigObjectTag) {
            Put(static_cast<WORD>(known->second));
        } else {
            Put(kBigObjectTag);
            // The long form of an object reference has no top bit, which tells it apart from a
            // class.
            Put(known->second);
        }
        return;
    }
    // The class is written, and numbered if new, before the object takes its number, matching the
    // order ReadObject numbers them in.
    WriteClass(object->GetRuntimeClass());
    if (m_nMapCount >= kMaxMapCount)
        Fail(CArchiveException::badIndex);
    m_storeMap[object] = m_nMapCount++;
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    UINT schema = 0;
    DWORD objectTag = 0;
    CRuntimeClass* runtimeClass = ReadClass(requested, &schema, &objectTag);
    if (!runtimeClass) {
        if (objectTag == 0)
            return nullptr;
        // The number must name a live object: not a class, and not a slot cleared after a failed
        // load.
        if (objectTag >= m_loadArray.size() || m_loadArray[objectTag].isClass || !m_loadArray[objectTag].pointer)
            Fail(CArchiveException::badIndex);
        auto* object = static_cast<CObject*>(const_cast<void*>(m_loadArray[objectTag].pointer));
        if (requested && !object->IsKindOf(requested))
            Fail(CArchiveException::badClass);
        return object;
    }
    CObject* object = runtimeClass->CreateObject();
    if (!object)
        Fail(CArchiveException::badClass);
    // Numbered before its data are read, so that the data may refer to it.
    const size_t number = m_loadArray.size();
    m_loadArray.push_back(Loaded{object, false, 0});
    // The object's Serialize can read this through GetObjectSchema.
    m_nObjectSchema = schema;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The slot stays so later numbers keep their places, but is cleared so references to the
        // deleted object fail.
        m_loadArray[number].pointer = nullptr;  // gone with this object
        delete object;
        throw;
    }
    m_nObjectSchema = static_cast<UINT>(-1);
    return object;
}

// Numbers an object without writing it, so later WriteObject calls write only a reference. Loading
// numbers it the same way, so the calls must come in the same order on both sides.
void CArchive::MapObject(const CObject* object)
{
    if (IsStoring()) {
        if (object && !m_storeMap.count(object)) {
            if (m_nMapCount >= kMaxMapCount)
                Fail(CArchiveException::badIndex);
            m_storeMap[object] = m_nMapCount++;
        }
    } else if (object) {
        if (m_loadArray.size() > kMaxMapCount)
            Fail(CArchiveException::badIndex);
        m_loadArray.push_back(Loaded{object, false, 0});
    }
}

CArchive& operator<<(CArchive& ar, const CObject* object)
{
    ar.WriteObject(object);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& object)
{
    object = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& object)
{
    object = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator<<(CArchive& ar, const CString& text)
{
    const auto length = static_cast<DWORD>(text.GetLength());
    // Always written as UTF-16: 0xFF, the 0xFFFE marker, then the length in the same rising form.
    // For a length of 300 that is FF, FE FF, FF, then the WORD 300, followed by the units.
    ar << static_cast<BYTE>(0xFF) << kUnicodeMarker;
    if (length < 0xFF) {
        ar << static_cast<BYTE>(length);
    } else if (length < kUnicodeMarker) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
    }
    const wchar_t* units = text.GetString();
    for (DWORD i = 0; i < length; ++i)
        ar << static_cast<WORD>(units[i]);
    return ar;
}

namespace {

// A length as the string form writes it; 0xFFFE is the Unicode marker.
DWORD ReadLength(CArchive& ar, bool* unicodeMarker)
{
    BYTE small;
    ar >> small;
    if (small < 0xFF)
        return small;
    WORD middle;
    ar >> middle;
    // 0xFFFE after 0xFF is the marker and not a length, so the caller reads the real length next;
    // the writer therefore puts a 0xFFFE length in the DWORD form.
    if (middle == kUnicodeMarker) {
        *unicodeMarker = true;
        return 0;
    }
    if (middle < 0xFFFF)
        return middle;
    DWORD large;
    ar >> large;
    return large;
}

}  // namespace

CArchive& operator>>(CArchive& ar, CString& text)
{
    bool unicode = false;
    DWORD length = ReadLength(ar, &unicode);
    // Without the marker each character is one byte; with it, two. A second marker is rejected.
    if (unicode) {
        bool again = false;
        length = ReadLength(ar, &again);
        if (again)
            ar.Fail(CArchiveException::genericException);
    }
    // A length of 1000 with the marker needs 2000 bytes left, or the read fails as endOfFile
    // before anything is resized.
    const ULONGLONG bytes = static_cast<ULONGLONG>(length) * (unicode ? 2 : 1);
    // Checked against the data before anything is allocated for it.
    if (bytes > ar.Remaining())
        ar.Fail(CArchiveException::endOfFile);
    std::string narrow;
    std::wstring wide;
    if (unicode) {
        wide.resize(length);
        for (DWORD i = 0; i < length; ++i) {
            WORD unit;
            ar >> unit;
            wide[i] = unit;
        }
        text = CString(wide.c_str(), static_cast<int>(wide.size()));
    } else {
        narrow.resize(length);
        if (length && ar.Read(narrow.data(), length) != length)
            ar.Fail(CArchiveException::endOfFile);
        text = CString(narrow.c_str(), static_cast<int>(narrow.size()));
    }
    return ar;
}
