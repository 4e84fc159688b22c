// A table of typed ids with a generation count: the handles of GDI objects
// (and, in user, of icons). A handle is index | kind << 16 | generation << 21,
// below 2^31, so it survives a round trip through a 32-bit "%X" text. A
// freed index is reused last (first freed, first reused) with its generation
// moved on, so a stale, foreign or wrongly typed value finds nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "win/error.h"

namespace tessel::platform::gdi {

template <class Object> class TypedTable {
public:
    static constexpr uint32_t kIndexBits = 16;
    static constexpr uint32_t kKindBits = 5;
    static constexpr uint32_t kGenerationBits = 10;

    // The handle of a new entry of the given kind (1 to 31); null when the table is full.
    void* Add(std::shared_ptr<Object> object, uint32_t kind)
    {
        std::lock_guard<std::mutex> guard(lock_);
        uint32_t index;
        if (!free_.empty() && (entries_.size() >= kMaxEntries || free_.size() > kReuseAfter)) {
            index = free_.front();
            free_.pop_front();
        } else if (entries_.size() < kMaxEntries) {
            index = static_cast<uint32_t>(entries_.size());
            entries_.push_back(Entry{});
        } else {
            return nullptr;
        }
        Entry& entry = entries_[index];
        entry.object = std::move(object);
        entry.kind = kind;
        ++count_;
        return Encode(index, kind, entry.generation);
    }

    // The entry a handle names when it is of the kind (any kind for 0);
    // null with ERROR_INVALID_HANDLE otherwise.
    std::shared_ptr<Object> Find(const void* handle, uint32_t kind = 0) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        const Entry* entry = Locate(handle, kind);
        if (!entry) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return entry->object;
    }

    // The kind of the live entry a handle names, 0 when none.
    uint32_t KindOf(const void* handle) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        const Entry* entry = Locate(handle, 0);
        return entry ? entry->kind : 0;
    }

    // Takes the entry out; the handle and every copy of it go stale.
    std::shared_ptr<Object> Remove(const void* handle, uint32_t kind = 0)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Entry* entry = const_cast<Entry*>(Locate(handle, kind));
        if (!entry) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        std::shared_ptr<Object> object = std::move(entry->object);
        entry->object.reset();
        entry->kind = 0;
        entry->generation = entry->generation % kMaxGeneration + 1;
        free_.push_back(static_cast<uint32_t>(entry - entries_.data()));
        --count_;
        return object;
    }

    size_t Count() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }

private:
    static constexpr uint32_t kMaxEntries = 1u << kIndexBits;
    static constexpr uint32_t kMaxGeneration = (1u << kGenerationBits) - 1;
    // Freed indexes wait until this many others are free, so that a stale
    // handle stays stale for long.
    static constexpr size_t kReuseAfter = 4096;

    struct Entry {
        std::shared_ptr<Object> object;
        uint32_t kind = 0;
        uint32_t generation = 1;
    };

    static void* Encode(uint32_t index, uint32_t kind, uint32_t generation)
    {
        uintptr_t value = index | (uintptr_t(kind) << kIndexBits) | (uintptr_t(generation) << (kIndexBits + kKindBits));
        return reinterpret_cast<void*>(value);
    }

    const Entry* Locate(const void* handle, uint32_t kind) const
    {
        auto value = reinterpret_cast<uintptr_t>(handle);
        uint32_t index = value & (kMaxEntries - 1);
        uint32_t handleKind = (value >> kIndexBits) & ((1u << kKindBits) - 1);
        uint32_t generation = static_cast<uint32_t>(value >> (kIndexBits + kKindBits));
        // Index 0 stays unused, so no small number is ever a handle.
        if (index == 0 || index >= entries_.size() || (kind && handleKind != kind))
            return nullptr;
        const Entry& entry = entries_[index];
        if (!entry.object || entry.kind != handleKind || entry.generation != generation)
            return nullptr;
        return &entry;
    }

    mutable std::mutex lock_;
    std::vector<Entry> entries_ = std::vector<Entry>(1);
    std::deque<uint32_t> free_;
    size_t count_ = 0;
};

}  // namespace tessel::platform::gdi
