#include "win/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/error.h"

namespace {

struct Block {
    char* data;
    SIZE_T size;
    SIZE_T capacity;
    bool moveable;
    unsigned locks;
};

// Fixed blocks are keyed by their address, which is 16-aligned; moveable
// handles are 8 modulo 16, so the two kinds never meet.
//
// A fixed block's handle is its address, which the C heap would hand out
// again at once for the next block of that size: a handle freed a moment ago
// would then name a stranger's block. Freed memory therefore waits in a
// quarantine of the last kQuarantineBlocks blocks (kQuarantineBytes at most)
// before it goes back to the C heap, so a recently freed handle answers as
// freed (moveable handles are never reused).
constexpr size_t kQuarantineBlocks = 256;
constexpr SIZE_T kQuarantineBytes = 4 << 20;

struct Heap {
    std::mutex lock;
    std::unordered_map<uintptr_t, Block> blocks;
    std::unordered_map<uintptr_t, uintptr_t> moveableByAddress;
    uintptr_t nextMoveable = 1;
    std::deque<std::pair<char*, SIZE_T>> quarantine;
    SIZE_T quarantineBytes = 0;
};

Heap& TheHeap()
{
    static Heap* heap = new Heap;  // blocks may be freed from static destructors
    return *heap;
}

char* Allocate(SIZE_T bytes, bool zero)
{
    SIZE_T rounded = (bytes + 15) & ~SIZE_T(15);
    void* data = nullptr;
    if (rounded < bytes || posix_memalign(&data, 16, rounded ? rounded : 16) != 0)
        return nullptr;
    if (zero)
        memset(data, 0, rounded ? rounded : 16);
    return static_cast<char*>(data);
}

// Puts freed memory into the quarantine and returns what leaves it, to be
// given back to the C heap outside the lock. Under the heap lock.
std::vector<char*> Retire(Heap& heap, char* data, SIZE_T capacity)
{
    std::vector<char*> released;
    if (capacity > kQuarantineBytes) {
        released.push_back(data);
        return released;
    }
    heap.quarantine.emplace_back(data, capacity);
    heap.quarantineBytes += capacity;
    while (heap.quarantine.size() > kQuarantineBlocks || heap.quarantineBytes > kQuarantineBytes) {
        released.push_back(heap.quarantine.front().first);
        heap.quarantineBytes -= heap.quarantine.front().second;
        heap.quarantine.pop_front();
    }
    return released;
}

uintptr_t Key(HGLOBAL memory)
{
    return reinterpret_cast<uintptr_t>(memory);
}

// The block a handle names, or null with ERROR_INVALID_HANDLE. Under the heap lock.
Block* Find(Heap& heap, HGLOBAL memory)
{
    auto it = heap.blocks.find(Key(memory));
    if (it == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    char* data = Allocate(bytes, flags & GMEM_ZEROINIT);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool moveable = flags & GMEM_MOVEABLE;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    uintptr_t key = reinterpret_cast<uintptr_t>(data);
    if (moveable) {
        key = (heap.nextMoveable++ << 4) | 8;
        heap.moveableByAddress[reinterpret_cast<uintptr_t>(data)] = key;
    }
    heap.blocks[key] = Block{data, bytes, bytes, moveable, 0};
    return reinterpret_cast<HGLOBAL>(key);
}

LPVOID GlobalLock(HGLOBAL memory)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, memory);
    if (!block)
        return nullptr;
    if (block->moveable)
        ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, memory);
    if (!block)
        return FALSE;
    if (!block->moveable)
        return TRUE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    std::vector<char*> released;
    {
        Heap& heap = TheHeap();
        std::lock_guard<std::mutex> guard(heap.lock);
        Block* block = Find(heap, memory);
        if (!block)
            return memory;
        if (block->moveable)
            heap.moveableByAddress.erase(reinterpret_cast<uintptr_t>(block->data));
        released = Retire(heap, block->data, block->capacity);
        heap.blocks.erase(Key(memory));
    }
    for (char* data : released)
        free(data);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags)
{
    if (flags & GMEM_MODIFY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, memory);
    if (!block)
        return nullptr;
    bool zero = flags & GMEM_ZEROINIT;
    if (bytes <= block->capacity) {
        if (zero && bytes > block->size)
            memset(block->data + block->size, 0, bytes - block->size);
        block->size = bytes;
        return memory;
    }
    bool mayMove = (block->moveable && block->locks == 0) || (flags & GMEM_MOVEABLE);
    if (!mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    char* data = Allocate(bytes, false);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    memcpy(data, block->data, block->size);
    if (zero)
        memset(data + block->size, 0, bytes - block->size);
    Block moved = *block;
    for (char* released : Retire(heap, moved.data, moved.capacity))
        free(released);
    moved.data = data;
    moved.size = moved.capacity = bytes;
    uintptr_t key = Key(memory);
    if (moved.moveable) {
        heap.moveableByAddress.erase(reinterpret_cast<uintptr_t>(block->data));
        heap.moveableByAddress[reinterpret_cast<uintptr_t>(data)] = key;
    } else {
        heap.blocks.erase(key);
        key = reinterpret_cast<uintptr_t>(data);
    }
    heap.blocks[key] = moved;
    return reinterpret_cast<HGLOBAL>(key);
}

HGLOBAL GlobalHandle(LPCVOID address)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    uintptr_t key = reinterpret_cast<uintptr_t>(address);
    auto moveable = heap.moveableByAddress.find(key);
    if (moveable != heap.moveableByAddress.end())
        return reinterpret_cast<HGLOBAL>(moveable->second);
    auto fixed = heap.blocks.find(key);
    if (fixed != heap.blocks.end() && !fixed->second.moveable)
        return reinterpret_cast<HGLOBAL>(key);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    return GlobalAlloc(flags, bytes);
}

LPVOID LocalLock(HLOCAL memory)
{
    return GlobalLock(memory);
}

BOOL LocalUnlock(HLOCAL memory)
{
    return GlobalUnlock(memory);
}

HLOCAL LocalFree(HLOCAL memory)
{
    return GlobalFree(memory);
}

SIZE_T LocalSize(HLOCAL memory)
{
    return GlobalSize(memory);
}

HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags)
{
    return GlobalReAlloc(memory, bytes, flags);
}
