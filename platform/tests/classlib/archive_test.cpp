/*
 * Checks CArchive's binary form and its loading: values and strings round-trip, counts take their
 * sized encodings, and shared and null object pointers are written once and restored as the same
 * pointers. Schemas are checked against the class, malformed or truncated data fails with the
 * expected exception cause, and closing or aborting an archive leaves its file in the expected
 * state. Stored captures what an archive writes to a memory file as a string. LoadCause reads a
 * string back through a loading archive and reports the cause of any CArchiveException. The
 * classes here are minimal serializable types for these checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "win/classlib/archive.h"

namespace {

// Archive classes of the kind the system keeps: a shape, and a group that
// refers to shapes (some twice, some not at all).
class CShape : public CObject {
    DECLARE_SERIAL(CShape)

public:
    LONG width = 0;
    CString name;

    // Loading must read the fields in the same order they were stored, since the archive holds no
    // field names.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << width << name;
        else
            ar >> width >> name;
    }
};
IMPLEMENT_SERIAL(CShape, CObject, 2)

class CGroup : public CObject {
    DECLARE_SERIAL(CGroup)

public:
    // Only a loaded group owns its shapes; a group built in a test points at stack objects and
    // leaves owns false. A null entry is passed to delete, which does nothing with it.
    ~CGroup() override
    {
        // The loaded group owns its shapes; a shape it holds twice is deleted once.
        for (size_t i = 0; i < shapes.size(); ++i) {
            bool earlier = false;
            for (size_t j = 0; j < i; ++j)
                earlier = earlier || shapes[j] == shapes[i];
            if (owns && !earlier)
                delete shapes[i];
        }
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(shapes.size());
            for (CShape* shape : shapes)
                ar << shape;
        } else {
            // The count written by WriteCount comes first, so the loop knows how many object
            // references follow.
            owns = true;
            DWORD_PTR count = ar.ReadCount();
            for (DWORD_PTR i = 0; i < count; ++i) {
                CShape* shape = nullptr;
                ar >> shape;
                shapes.push_back(shape);
            }
        }
    }

    std::vector<CShape*> shapes;
    bool owns = false;
};
IMPLEMENT_SERIAL(CGroup, CObject, 1)

// A class that reads the older forms of itself.
class CVersioned : public CObject {
    DECLARE_SERIAL(CVersioned)

public:
    UINT readSchema = 0;
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring())
            readSchema = ar.GetObjectSchema();
    }
};
// The versionable bit lets this class load any stored schema and read that schema through
// GetObjectSchema.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 3)

// Bytes written by an archive, and an archive reading them.
template <class Store> std::string Stored(Store store)
{
    // The inner scope makes the archive end before the file is measured, and Close flushes the
    // archive's buffer into the file.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const size_t length = static_cast<size_t>(file.GetLength());
    // Detach hands the memory file's buffer to the caller, which frees it once the bytes are
    // copied out.
    BYTE* bytes = file.Detach();
    std::string out(reinterpret_cast<char*>(bytes), length);
    std::free(bytes);
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// The cause of the archive exception that loading the bytes throws, -1 when
// it does not throw.
template <class Load> int LoadCause(const std::string& bytes, Load load)
{
    // Loads from a private copy, so the caller's string is never handed to the file as writable
    // memory.
    std::string copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load, 128);
    // Archive exceptions arrive as heap pointers and are released with Delete once their cause has
    // been read.
    try {
        load(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace

TEST(Archive, ValuesAndStringsRoundTrip)
{
    // The lengths 300 and 70000 need length fields wider than one byte. 300 takes the two-byte
    // form, and 70000 is past what two bytes can hold.
    const CString longText(L'x', 300), hugeText(L'y', 70000);
    std::string bytes = Stored([&](CArchive& ar) {
        ar << BYTE(7) << WORD(0xBEEF) << LONG(-5) << DWORD(0xDEADBEEF) << 2.5 << 1.25f << LONGLONG(-1) << true
           << L'\u00e9';
        ar << CString() << CString(L"Grüße \xD83D\xDE00") << longText << hugeText;
    });
    BYTE b;
    WORD w;
    LONG l;
    DWORD d;
    double dbl;
    float f;
    LONGLONG ll;
    bool flag;
    wchar_t c;
    CString empty, text, longer, huge;
    EXPECT_EQ(LoadCause(bytes,
                        [&](CArchive& ar) {
                            ar >> b >> w >> l >> d >> dbl >> f >> ll >> flag >> c;
                            ar >> empty >> text >> longer >> huge;
                        }),
              -1);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(l, -5);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(dbl, 2.5);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(ll, -1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(c, L'\u00e9');
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(text, CString(L"Grüße \xD83D\xDE00"));
    EXPECT_EQ(longer, longText);
    EXPECT_EQ(huge, hugeText);

    // The string form: marker, length, UTF-16 units; and the narrow form without the marker.
    EXPECT_EQ(Hex(Stored([](CArchive& ar) { ar << CString(L"AB"); })), "FF FE FF 02 41 00 42 00");
    // Tracing 300: after the marker, an FF escape leads to a two-byte length, and 300 is 0x012C,
    // stored low byte first as 2C 01, followed by the first 'x'.
    EXPECT_EQ(Hex(Stored([&](CArchive& ar) { ar << longText; })).substr(0, 20), "FF FE FF FF 2C 01 78");
    CString narrow;
    // A length byte of 3 with no marker before it is read as three narrow characters and widened
    // to "abc".
    EXPECT_EQ(LoadCause(std::string("\x03"
                                    "abc",
                                    4),
                        [&](CArchive& ar) { ar >> narrow; }),
              -1);
    EXPECT_EQ(narrow, CString(L"abc"));
}

TEST(Archive, CountEncodingAtItsEdges)
{
    // The cases sit on both sides of the point where the short count form gives way to an escaped
    // longer form.
    const struct {
        DWORD_PTR count;
        const char* bytes;
    } cases[] = {
        {0, "00 00"},
        {0xFFFE, "FE FF"},
        {0xFFFF, "FF FF FF FF 00 00"},
        {0x10000, "FF FF 00 00 01 00"},
        {0xFFFFFFFF, "FF FF FF FF FF FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(Stored([&](CArchive& ar) { ar.WriteCount(c.count); })), c.bytes) << c.count;
        // Larger counts are only written, not read back, because reading back would need that many
        // payload bytes after them.
        if (c.count > 0x10000)
            continue;
        // Read back with as many bytes after it as it counts.
        std::string bytes = Stored([&](CArchive& ar) {
            ar.WriteCount(c.count);
            ar.Write(std::string(c.count, 'z').data(), static_cast<UINT>(c.count));
        });
        DWORD_PTR read = 0;
        EXPECT_EQ(LoadCause(bytes, [&](CArchive& ar) { read = ar.ReadCount(); }), -1) << c.count;
        // ReadCount checks the count against the bytes that remain, so the same data cut by one
        // byte fails with endOfFile instead of returning the count.
        EXPECT_EQ(read, c.count);
        // One byte short: the count claims more than remains.
        EXPECT_EQ(LoadCause(bytes.substr(0, bytes.size() - 1), [&](CArchive& ar) { ar.ReadCount(); }),
                  CArchiveException::endOfFile)
            << c.count;
    }
    // Writing through a loading archive fails with readOnly.
    EXPECT_EQ(LoadCause(Stored([](CArchive& ar) { ar << CString(L"x"); }), [](CArchive& ar) { ar.WriteCount(1); }),
              CArchiveException::readOnly);
}

TEST(Archive, ClassesAndObjectsWithTheirTables)
{
    CShape a, b;
    a.width = 10;
    a.name = L"a";
    b.width = 20;
    b.name = L"b";
    CGroup group;
    // a appears twice and a null pointer once, so the stored form must write a once, refer back to
    // it, and store a null reference.
    group.shapes = {&a, &b, &a, nullptr};
    std::string bytes = Stored([&](CArchive& ar) { ar << &group << &b; });
    // The group's class at its first appearance, then its count; a's class
    // (number 3) with a's data; b under the known class; a again by its number.
    EXPECT_EQ(Hex(bytes.substr(0, 18)), "FF FF 01 00 06 00 43 47 72 6F 75 70 04 00 FF FF 02 00");
    const std::string aData = "0A 00 00 00 FF FE FF 01 61 00";
    EXPECT_EQ(Hex(bytes.substr(26, 10)), aData);
    EXPECT_EQ(Hex(bytes.substr(36, 2)), "03 80") << "b: the class by its number";
    EXPECT_EQ(Hex(bytes.substr(48, 4)), "04 00 00 00") << "a again by its number, then none";

    CGroup* loaded = nullptr;
    CShape* again = nullptr;
    // Loading restores the sharing: the repeated entry is one object, the null stays null, and the
    // b read after the group is the same object as the group's second shape.
    EXPECT_EQ(LoadCause(bytes, [&](CArchive& ar) { ar >> loaded >> again; }), -1);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->shapes.size(), 4u);
    EXPECT_EQ(loaded->shapes[0]->width, 10);
    EXPECT_EQ(loaded->shapes[0]->name, CString(L"a"));
    EXPECT_EQ(loaded->shapes[1]->width, 20);
    EXPECT_EQ(loaded->shapes[2], loaded->shapes[0]) << "one object, read once";
    EXPECT_EQ(loaded->shapes[3], nullptr);
    EXPECT_EQ(again, loaded->shapes[1]);
    // The loaded group set owns, so deleting it frees both of its shapes, and a only once.
    delete loaded;

    // Mapped objects count as seen.
    CShape outside;
    // An object mapped on both sides before use is already known, so only its reference is written
    // and it loads back as the same address.
    std::string mapped = Stored([&](CArchive& ar) {
        ar.MapObject(&outside);
        ar << &outside;
    });
    EXPECT_EQ(Hex(mapped), "01 00");
    CShape* found = nullptr;
    EXPECT_EQ(LoadCause(mapped,
                        [&](CArchive& ar) {
                            ar.MapObject(&outside);
                            ar >> found;
                        }),
              -1);
    EXPECT_EQ(found, &outside);
}

TEST(Archive, SchemasAreChecked)
{
    // A stored CVersioned of schema 2: read by the versionable class, which learns the schema.
    std::string versioned("\xFF\xFF\x02\x00\x0A\x00"
                          "CVersioned",
                          16);
    // The bytes are written by hand, stating schema 2 for a class whose own schema is 3.
    CVersioned* object = nullptr;
    EXPECT_EQ(LoadCause(versioned, [&](CArchive& ar) { ar >> object; }), -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->readSchema, 2u);
    delete object;
    std::string ownSchema = Stored([](CArchive& ar) {
        CVersioned v;
        ar << &v;
    });
    // The stored schema sits in bytes 2 and 3, the same place that older[2] changes below.
    EXPECT_EQ(Hex(ownSchema.substr(2, 2)), "03 00") << "stored without the versionable bit";

    // CShape has schema 2 and reads no other.
    std::string shape = Stored([](CArchive& ar) {
        CShape s;
        ar << &s;
    });
    std::string older = shape;
    // Setting the schema to 1 is enough to fail, because CShape is not versionable and accepts
    // only schema 2.
    older[2] = 1;
    CShape* read = nullptr;
    EXPECT_EQ(LoadCause(older, [&](CArchive& ar) { ar >> read; }), CArchiveException::badSchema);
    // Asking for CGroup while the data holds a CShape fails even though the data itself is sound.
    EXPECT_EQ(LoadCause(shape, [&](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(CGroup)); }),
              CArchiveException::badClass)
        << "not the class asked for";
    UINT schema = 0;
    EXPECT_EQ(LoadCause(shape,
                        [&](CArchive& ar) {
                            // A request for the base class accepts a derived class and reports the
                            // stored schema through the out parameter.
                            EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CObject), &schema), RUNTIME_CLASS(CShape));
                        }),
              -1);
    EXPECT_EQ(schema, 2u);
}

TEST(Archive, BadDataFailsWithoutOverReading)
{
    // Any object that does load is deleted, so a case that unexpectedly succeeds does not leak.
    auto readObject = [](CArchive& ar) {
        CObject* object = nullptr;
        ar >> object;
        delete object;
    };
    auto readString = [](CArchive& ar) {
        CString text;
        ar >> text;
    };
    const struct {
        std::string bytes;
        std::function<void(CArchive&)> load;
        int cause;
        const char* what;
    } cases[] = {
        {std::string("\xFF\xFF\x02\x00\x07\x00"
                     "CNobody",
                     13),
         readObject, CArchiveException::badClass, "a class this module does not know"},
        {std::string("\xFF\xFF\x02\x00\xC8\x00"
                     "CShape",
                     12),
         readObject, CArchiveException::badClass, "a class name longer than any"},
        {std::string("\xFF\xFF\x02\x00\x3F\x00"
                     "CShape",
                     12),
         readObject, CArchiveException::badClass, "a class name longer than the data"},
        {std::string("\x05\x00", 2), readObject, CArchiveException::badIndex, "an object never seen"},
        {std::string("\x01\x80", 2), readObject, CArchiveException::badIndex, "a class never seen"},
        {std::string("\xFF\x7F\x09\x00\x00\x80", 6), readObject, CArchiveException::badIndex,
         "a big class number never seen"},
        {std::string("\xFF\xFE\xFF"
                     "\xFF\xFF\xFF"
                     "\xFF\xFF\xFF\x7F"
                     "ab",
                     12),
         readString, CArchiveException::endOfFile, "a string of two thousand million characters"},
        {std::string("\xFF\xFE\xFF\x05\x41\x00", 6), readString, CArchiveException::endOfFile,
         "a string longer than the data"},
        {std::string("\xFF\xFE\xFF\xFF\xFE\xFF", 6), readString, CArchiveException::genericException, "two markers"},
        {std::string("\xFF\xFF\xFF\xFF\x00\x10", 6), [](CArchive& ar) { ar.ReadCount(); }, CArchiveException::endOfFile,
         "a count of more than remains"},
    };
    // Each case's data is short, so an over-read would run past the end of the copy instead of
    // finding a valid field.
    for (const auto& c : cases)
        EXPECT_EQ(LoadCause(c.bytes, c.load), c.cause) << c.what;
}

TEST(Archive, EveryTruncationFails)
{
    CShape a, b;
    a.name = L"first";
    b.name = CString(L'q', 400);
    CGroup group;
    group.shapes = {&a, &b, &a};
    // The data mixes a class record, objects referred to again, a long string and trailing values,
    // so every encoding appears at some cut point.
    const std::string whole = Stored([&](CArchive& ar) { ar << &group << CString(L"tail") << 3.5; });
    auto load = [](CArchive& ar) {
        CGroup* loaded = nullptr;
        CString tail;
        double value;
        ar >> loaded;
        delete loaded;
        ar >> tail >> value;
    };
    EXPECT_EQ(LoadCause(whole, load), -1);
    // Every strict prefix, from empty to one byte short, must throw some archive exception; a
    // prefix that loads cleanly fails the test.
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_NE(LoadCause(whole.substr(0, size), load), -1) << size << " of " << whole.size();
}

TEST(Archive, ClosingALoadingArchiveLeavesTheFileAfterWhatWasRead)
{
    std::string bytes = "0123456789";
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    {
        CArchive ar(&file, CArchive::load);
        char two[2];
        EXPECT_EQ(ar.Read(two, 2), 2u);
        // The archive filled its buffer from the whole 10-byte file, although only 2 bytes were
        // consumed.
        EXPECT_EQ(file.GetPosition(), 10u) << "the buffer read ahead";
        ar.Close();
    }
    // Close on a loading archive seeks the file back to just after the consumed bytes, so the
    // remaining 8 can be read directly.
    EXPECT_EQ(file.GetPosition(), 2u);
    char rest[20];
    EXPECT_EQ(file.Read(rest, 20), 8u);

    // A storing archive that goes without Close still reaches its file.
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        ar << DWORD(1);
    }
    // The storing archive's destructor flushed the 4-byte DWORD without an explicit Close.
    EXPECT_EQ(out.GetLength(), 4u);
    CMemFile dropped;
    {
        // With bNoFlushOnDelete set and Abort called, the buffered DWORD is dropped and never
        // reaches the file.
        CArchive ar(&dropped, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << DWORD(1);
        ar.Abort();
    }
    EXPECT_EQ(dropped.GetLength(), 0u);
}
