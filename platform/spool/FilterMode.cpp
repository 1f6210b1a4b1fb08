/*
 * Keeps one process-wide filter job and the printer store it displaced: constructing the mode
 * swaps in a memory store, and destruction puts the earlier one back.
 */
#include "FilterMode.h"

#include <memory>
#include <optional>
#include <utility>

#include "MemoryPrinterStore.h"
#include "Spooler.h"

namespace {

std::optional<FILTERJOB>& CurrentJob()
{
    static std::optional<FILTERJOB> job;
    return job;
}

// The store the filter took the place of.
std::unique_ptr<CPrinterStore>& PreviousStore()
{
    static std::unique_ptr<CPrinterStore> store;
    return store;
}

} // namespace

CFilterMode::CFilterMode(FILTERJOB job)
{
    auto previous = AfxSetPrinterStore(std::make_unique<CMemoryPrinterStore>(job.dm, std::move(job.sheets)));
    // Saved only when no job is current, so a second mode cannot overwrite the saved store with a
    // filter's own.
    if (!CurrentJob())
        PreviousStore() = std::move(previous);
    CurrentJob() = std::move(job);
}

CFilterMode::~CFilterMode()
{
    if (!CurrentJob())
        return;
    CurrentJob().reset();
    AfxSetPrinterStore(std::move(PreviousStore()));
}

const FILTERJOB* AfxGetFilterJob()
{
    return CurrentJob() ? &*CurrentJob() : nullptr;
}
