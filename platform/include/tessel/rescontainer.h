// The resource container: the one binary form in which a module carries its
// resources (tools/rescomp writes it, the module record embeds it, the
// kernel reads it; a container file alone is a data module). All numbers are
// little-endian.
//
//   header   ContainerHeader at offset 0
//   entries  entryCount ContainerEntry records at entriesOffset
//   names    at namesOffset, namesSize bytes: each name a 16-bit unit count
//            and that many UTF-16LE units, starting on an even offset
//   data     each resource's bytes at its offset, 8-byte aligned, inside
//            totalSize
//
// A type or name is a number from 1 to 0xFFFF, or, with kNamedKey set, the
// offset of a text in the names (matched without case). Entries are sorted
// by type, name and language, texts before numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace tessel::platform {

constexpr char kContainerMagic[8] = {'T', 'S', 'L', 'R', 'E', 'S', '0', '1'};
constexpr uint32_t kNamedKey = 0x80000000u;
constexpr uint32_t kContainerAlignment = 8;

struct ContainerHeader {
    char magic[8];
    uint32_t entryCount;
    uint32_t entriesOffset;
    uint32_t namesOffset;
    uint32_t namesSize;
    uint32_t totalSize;
    uint32_t reserved;
};
static_assert(sizeof(ContainerHeader) == 32);

struct ContainerEntry {
    uint32_t type;
    uint32_t name;
    uint32_t language;  // a LANGID
    uint32_t offset;
    uint32_t size;
    uint32_t reserved;
};
static_assert(sizeof(ContainerEntry) == 24);

// The bytes a resource's data hold from address to the end of that
// resource, when address lies inside the data of a resource of a loaded
// module; false otherwise. The dialog manager bounds its template reads by it.
PLATFORM_API bool ResourceSpan(const void* address, size_t* available);

// A number for this load of the module's resources (null: the program),
// never given to another load, even one at the same address; 0 when the
// module has none. What is kept per module (shared icons) is kept by it.
PLATFORM_API uint64_t ResourceLoadSerial(HMODULE module);

}  // namespace tessel::platform
