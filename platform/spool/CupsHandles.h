// Inside the seam: libcups's objects, freed when they go out of scope.
#pragma once

#include <cups/cups.h>

#include <memory>

struct AfxHttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, AfxHttpClose>;

struct AfxDestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, AfxDestFree>;

struct AfxDestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using DestInfoPtr = std::unique_ptr<cups_dinfo_t, AfxDestInfoFree>;
