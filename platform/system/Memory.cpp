/*
 * Serves local blocks straight from the C heap and global ones from a table that owns them. A
 * global handle is the address of the GlobalBlock, not of its bytes: those are reached through
 * GlobalLock, and a handle the table does not know finds nothing.
 */
#include "Memory.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "HandleTable.h"

namespace {

struct GlobalBlock {
    std::vector<BYTE> bytes;
    int nLocks = 0;
};

// Live global blocks by handle; an unknown handle locks to null.
CHandleTable<GlobalBlock, HGLOBAL>& Blocks()
{
    static CHandleTable<GlobalBlock, HGLOBAL> blocks;
    return blocks;
}

GlobalBlock* Find(HGLOBAL hMem)
{
    return Blocks().Find(hMem);
}

} // namespace

HLOCAL LocalAlloc(UINT uFlags, size_t uBytes)
{
    // malloc(0) may return null, which would look like a failure.
    const size_t n = uBytes ? uBytes : 1;
    return (uFlags & LMEM_ZEROINIT) ? std::calloc(n, 1) : std::malloc(n);
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}

HGLOBAL GlobalAlloc(UINT /*uFlags*/, size_t dwBytes)
{
    try {
        auto block = std::make_unique<GlobalBlock>();
        // A request for 0 bytes makes a block whose GlobalSize is 1.
        block->bytes.assign(dwBytes ? dwBytes : 1, 0); // always zero-filled
        return Blocks().Add(std::move(block));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    GlobalBlock* block = Find(hMem);
    if (!block)
        return nullptr;
    ++block->nLocks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    GlobalBlock* block = Find(hMem);
    if (!block || block->nLocks == 0)
        return FALSE;
    // TRUE means still locked: after two locks, the first unlock gives TRUE and the second FALSE.
    --block->nLocks;
    return block->nLocks > 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    // Null means freed; an unknown handle comes back as it was.
    return Blocks().Remove(hMem) ? nullptr : hMem;
}

size_t GlobalSize(HGLOBAL hMem)
{
    GlobalBlock* block = Find(hMem);
    return block ? block->bytes.size() : 0;
}

HGLOBAL AfxCopyGlobal(HGLOBAL hMem)
{
    GlobalBlock* block = Find(hMem);
    if (!block)
        return nullptr;
    HGLOBAL hCopy = GlobalAlloc(GHND, block->bytes.size());
    // A failed allocation gives a null handle, which finds no block and is returned as it is. The
    // lock count is not copied.
    if (GlobalBlock* copy = Find(hCopy))
        copy->bytes = block->bytes;
    return hCopy;
}
