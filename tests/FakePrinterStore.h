// An in-memory printer store that records what the spooler asks of it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/spool/Spooler.h"
#include "platform/system/SystemError.h"

// One printer's state, which a test may change directly through the reference that
// ScopedFakeStore::Add returns.
struct FakePrinter {
    DEVMODEA dm{};
    BOOL bDefault = FALSE;
    BOOL bUnreadable = FALSE; // its settings cannot be read
};

// Works on a map and a call list it does not own, so a test can prepare and inspect both from
// outside. Exists, ReadSettings and WriteSettings record their call before the lookup, so failed
// calls are listed too; DefaultPrinter records nothing.
class FakePrinterStore : public CPrinterStore {
public:
    explicit FakePrinterStore(std::map<std::string, FakePrinter>* printers, std::vector<std::string>* calls)
        : m_printers(printers), m_calls(calls) {}

    BOOL Exists(const std::string& name) override
    {
        m_calls->push_back("open " + name);
        return Found(name);
    }
    // On failure dm and bDefault keep the caller's values and the last error is set.
    BOOL ReadSettings(const std::string& name, DEVMODEA& dm, BOOL& bDefault) override
    {
        m_calls->push_back("read " + name);
        if (!Found(name))
            return FALSE;
        const FakePrinter& p = m_printers->at(name);
        if (p.bUnreadable) {
            AfxSetLastError(ERROR_PRINT_SYSTEM, "settings unreadable");
            return FALSE;
        }
        dm = p.dm;
        bDefault = p.bDefault;
        return TRUE;
    }
    BOOL WriteSettings(const std::string& name, const DEVMODEA& dm, BOOL bMakeDefault) override
    {
        m_calls->push_back("write " + name);
        if (!Found(name))
            return FALSE;
        FakePrinter& p = m_printers->at(name);
        p.dm = dm;
        if (bMakeDefault) {
            // Clearing every flag first leaves a single default: with A as default, writing B with
            // bMakeDefault leaves only B. Without bMakeDefault the flags stay as they were.
            for (auto& other : *m_printers)
                other.second.bDefault = FALSE;
            p.bDefault = TRUE;
        }
        return TRUE;
    }
    // Takes the first default in name order; with none it returns an empty name and sets no error.
    std::string DefaultPrinter() override
    {
        for (const auto& p : *m_printers)
            if (p.second.bDefault)
                return p.first;
        return {};
    }

private:
    BOOL Found(const std::string& name)
    {
        if (m_printers->count(name))
            return TRUE;
        AfxSetLastError(ERROR_PRINT_SYSTEM, "The printer or class does not exist.");
        return FALSE;
    }

    std::map<std::string, FakePrinter>* m_printers;
    std::vector<std::string>* m_calls;
};

// Installs a fake store for the life of the object.
class ScopedFakeStore {
public:
    ScopedFakeStore()
    {
        // The store points into this object's own members, so the object must stay in place while
        // the store is installed.
        m_previous = AfxSetPrinterStore(std::make_unique<FakePrinterStore>(&printers, &calls));
    }
    // Runs before the members are destroyed, so the fake is replaced while its map and list still
    // exist. Nested objects must end in reverse order to restore the right store.
    ~ScopedFakeStore() { AfxSetPrinterStore(std::move(m_previous)); }
    ScopedFakeStore(const ScopedFakeStore&) = delete;
    ScopedFakeStore& operator=(const ScopedFakeStore&) = delete;

    // Adding a name again resets these fields but keeps the printer's flags. The reference stays
    // valid as more printers are added.
    FakePrinter& Add(const std::string& name, short orientation, short copies)
    {
        FakePrinter& p = printers[name];
        p.dm.dmSize = sizeof(DEVMODEA);
        p.dm.dmFields = DM_ORIENTATION | DM_COPIES;
        p.dm.dmOrientation = orientation;
        p.dm.dmCopies = copies;
        return p;
    }

    std::map<std::string, FakePrinter> printers;
    std::vector<std::string> calls;

private:
    std::unique_ptr<CPrinterStore> m_previous;
};
