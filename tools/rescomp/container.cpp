// The container (tessel/rescontainer.h) and the C++ source that embeds it
// in a module as the data its record registers.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "rescomp.h"
#include "tessel/rescontainer.h"

namespace rescomp {

namespace {

// Overwrites four bytes that must already exist at at..at+3; it never grows the buffer. That is
// why Container zero-fills the header and entry area before filling it in. Example: 0x01020304 is
// stored as 04 03 02 01.
void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends zero bytes until the size is a multiple of alignment.
void Pad(Bytes& bytes, size_t alignment)
{
    while (bytes.size() % alignment)
        bytes.push_back(0);
}

}  // namespace

// Takes the resources by value because it sorts them in place.
Bytes Container(std::vector<Resource> resources)
{
    using tessel::platform::ContainerEntry;
    using tessel::platform::ContainerHeader;
    // Orders by type, then name, then language. KeyLess puts named keys before numbered ones and
    // compares names case-insensitively. The sort is stable, so equal keys keep manifest order,
    // and the duplicate check below reports the later one against the earlier.
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (!KeySame(a.type, b.type))
            return KeyLess(a.type, b.type);
        if (!KeySame(a.name, b.name))
            return KeyLess(a.name, b.name);
        return a.language < b.language;
    });
    // After sorting, clashing type/name/language triples are neighbours, so one pass over adjacent
    // pairs finds every duplicate.
    for (size_t i = 1; i < resources.size(); ++i) {
        const Resource& a = resources[i - 1];
        const Resource& b = resources[i];
        if (KeySame(a.type, b.type) && KeySame(a.name, b.name) && a.language == b.language)
            throw Failure(b.where + ": resource " + KeyText(b.name) + " of type " + KeyText(b.type) + " in language " +
                          std::to_string(b.language) + " is already defined at " + a.where);
    }

    // Names: each distinct text once.
    Bytes names;
    std::map<std::u16string, uint32_t> nameOffsets;
    // A numbered key is stored as its id. A named key is stored as its offset into the names area,
    // ORed with kNamedKey. Each text is written once as a 16-bit unit count and then its UTF-16LE
    // units, e.g. "AB" gives 02 00 41 00 42 00. A later key with exactly the same text reuses that
    // offset.
    auto keyValue = [&](const Key& key) -> uint32_t {
        if (key.id)
            return key.id;
        auto it = nameOffsets.find(key.text);
        if (it != nameOffsets.end())
            return it->second | tessel::platform::kNamedKey;
        auto offset = static_cast<uint32_t>(names.size());
        names.push_back(static_cast<uint8_t>(key.text.size()));
        names.push_back(static_cast<uint8_t>(key.text.size() >> 8));
        for (char16_t c : key.text) {
            names.push_back(static_cast<uint8_t>(c));
            names.push_back(static_cast<uint8_t>(c >> 8));
        }
        nameOffsets[key.text] = offset;
        return offset | tessel::platform::kNamedKey;
    };
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (const Resource& r : resources)
        keys.emplace_back(keyValue(r.type), keyValue(r.name));

    // Layout: the header, then one entry per resource in sorted order, then the names area, then
    // each resource's data starting on a kContainerAlignment boundary.
    const size_t entriesOffset = sizeof(ContainerHeader);
    const size_t namesOffset = entriesOffset + resources.size() * sizeof(ContainerEntry);
    // The header and entry area are zero-filled here and written with Put32 once every data offset
    // is known.
    Bytes out(namesOffset, 0);
    out.insert(out.end(), names.begin(), names.end());
    std::vector<uint32_t> offsets;
    for (const Resource& r : resources) {
        Pad(out, tessel::platform::kContainerAlignment);
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    Pad(out, tessel::platform::kContainerAlignment);
    // All offsets and sizes are stored as 32 bits. Checking the total after the final pad keeps
    // every one of them within range.
    if (out.size() > 0x7FFFFFFF)
        throw Failure("the resources exceed 2 GB");

    // The header fields are written at fixed byte offsets after the magic: count, entries offset,
    // names offset, names size and total size.
    std::memcpy(out.data(), tessel::platform::kContainerMagic, sizeof(tessel::platform::kContainerMagic));
    Put32(out, 8, static_cast<uint32_t>(resources.size()));
    Put32(out, 12, static_cast<uint32_t>(entriesOffset));
    Put32(out, 16, static_cast<uint32_t>(namesOffset));
    Put32(out, 20, static_cast<uint32_t>(names.size()));
    Put32(out, 24, static_cast<uint32_t>(out.size()));
    // Each entry is five 32-bit words: type key, name key, language, data offset and data size.
    // keys and offsets follow the same sorted order.
    for (size_t i = 0; i < resources.size(); ++i) {
        size_t at = entriesOffset + i * sizeof(ContainerEntry);
        Put32(out, at, keys[i].first);
        Put32(out, at + 4, keys[i].second);
        Put32(out, at + 8, resources[i].language);
        Put32(out, at + 12, offsets[i]);
        Put32(out, at + 16, static_cast<uint32_t>(resources[i].data.size()));
    }
    return out;
}

// Emits the container as decimal byte literals with no comma after the last byte. The array is
// declared alignas(16), with hidden-visibility symbols for the array and its size.
std::string EmbeddingSource(const Bytes& container)
{
    std::ostringstream out;
    out << "// Written by tools/rescomp: the module's resource container, which its\n"
           "// record registers (platform/record/module_record.cpp).\n"
           "#include <cstddef>\n\n"
           "extern \"C\" {\n"
           "__attribute__((visibility(\"hidden\"))) extern const unsigned char tessel_ModuleResources[];\n"
           "__attribute__((visibility(\"hidden\"))) extern const size_t tessel_ModuleResourcesSize;\n"
           "alignas(16) const unsigned char tessel_ModuleResources[] = {\n";
    for (size_t i = 0; i < container.size(); ++i) {
        out << static_cast<unsigned>(container[i]) << (i + 1 < container.size() ? "," : "");
        // Breaks the line after every 24th byte.
        if (i % 24 == 23)
            out << '\n';
    }
    out << "};\nconst size_t tessel_ModuleResourcesSize = sizeof(tessel_ModuleResources);\n}\n";
    return out.str();
}

}  // namespace rescomp
