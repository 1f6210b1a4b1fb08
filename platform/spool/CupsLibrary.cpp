// CUPS's library is opened on the first call that needs it, not when the
// program starts: it brings some twenty libraries of its own (TLS,
// Kerberos, Avahi), and a job into a PDF file or the print server's filter
// need not speak to a server at all. The calls Lumo makes are defined here
// with CUPS's own declarations and forwarded to the library's.
#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../system/SharedLibrary.h"

namespace {

template <typename Function>
struct RETURNOF;
template <typename R, typename... A>
struct RETURNOF<R (*)(A...)> {
    using type = R;
};

constexpr const char* kLibrary = "libcups.so.2";

// The library's own function of this name. A library that cannot be
// loaded ends the program: the package depends on it, so this is a broken
// installation, and no answer made up here could stand for the server's.
template <typename Function>
Function Resolve(Function, const char* pszName)
{
    std::string strError;
    void* pSymbol = AfxLoadLibrarySymbol(kLibrary, pszName, strError);
    if (!pSymbol) {
        std::fprintf(stderr, "Lumo: la libreria di CUPS non si carica: %s\n", strError.c_str());
        std::exit(EXIT_FAILURE);
    }
    return reinterpret_cast<Function>(pSymbol);
}

} // namespace

// Each call finds its function once; the declaration in CUPS's headers
// makes a definition here that does not match them a compile error. The
// definitions stay inside the program (hidden): a library it loads that
// calls CUPS itself must reach CUPS, not these.
#define LUMO_CUPS_CALL(name, params, args)                          \
    __asm__(".hidden " #name);                                       \
    RETURNOF<decltype(&::name)>::type name params                    \
    {                                                                \
        static const auto pFunction = Resolve(&::name, #name);       \
        return pFunction args;                                       \
    }

extern "C" {
LUMO_CUPS_CALL(cupsAddDest,
               (const char* name, const char* instance, int num_dests, cups_dest_t** dests),
               (name, instance, num_dests, dests))
LUMO_CUPS_CALL(cupsAddOption,
               (const char* name, const char* value, int num_options, cups_option_t** options),
               (name, value, num_options, options))
LUMO_CUPS_CALL(cupsCancelDestJob, (http_t* http, cups_dest_t* dest, int job_id), (http, dest, job_id))
LUMO_CUPS_CALL(cupsCopyDestInfo, (http_t* http, cups_dest_t* dest), (http, dest))
LUMO_CUPS_CALL(cupsCreateDestJob,
               (http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int* job_id, const char* title,
                int num_options, cups_option_t* options),
               (http, dest, info, job_id, title, num_options, options))
LUMO_CUPS_CALL(cupsEncryption, (void), ())
LUMO_CUPS_CALL(cupsFinishDestDocument, (http_t* http, cups_dest_t* dest, cups_dinfo_t* info), (http, dest, info))
LUMO_CUPS_CALL(cupsFreeDestInfo, (cups_dinfo_t* dinfo), (dinfo))
LUMO_CUPS_CALL(cupsFreeDests, (int num_dests, cups_dest_t* dests), (num_dests, dests))
LUMO_CUPS_CALL(cupsFreeOptions, (int num_options, cups_option_t* options), (num_options, options))
LUMO_CUPS_CALL(cupsGetDest,
               (const char* name, const char* instance, int num_dests, cups_dest_t* dests),
               (name, instance, num_dests, dests))
LUMO_CUPS_CALL(cupsGetDestMediaBySize,
               (http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, int width, int length, unsigned flags,
                cups_size_t* size),
               (http, dest, dinfo, width, length, flags, size))
LUMO_CUPS_CALL(cupsGetDestMediaDefault,
               (http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, unsigned flags, cups_size_t* size),
               (http, dest, dinfo, flags, size))
LUMO_CUPS_CALL(cupsGetDests2, (http_t* http, cups_dest_t** dests), (http, dests))
LUMO_CUPS_CALL(cupsGetNamedDest, (http_t* http, const char* name, const char* instance), (http, name, instance))
LUMO_CUPS_CALL(cupsGetOption,
               (const char* name, int num_options, cups_option_t* options),
               (name, num_options, options))
LUMO_CUPS_CALL(cupsLastError, (void), ())
LUMO_CUPS_CALL(cupsLastErrorString, (void), ())
LUMO_CUPS_CALL(cupsParseOptions,
               (const char* arg, int num_options, cups_option_t** options),
               (arg, num_options, options))
LUMO_CUPS_CALL(cupsRemoveOption,
               (const char* name, int num_options, cups_option_t** options),
               (name, num_options, options))
LUMO_CUPS_CALL(cupsServer, (void), ())
LUMO_CUPS_CALL(cupsSetDests2, (http_t* http, int num_dests, cups_dest_t* dests), (http, num_dests, dests))
LUMO_CUPS_CALL(cupsStartDestDocument,
               (http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int job_id, const char* docname,
                const char* format, int num_options, cups_option_t* options, int last_document),
               (http, dest, info, job_id, docname, format, num_options, options, last_document))
LUMO_CUPS_CALL(cupsWriteRequestData, (http_t* http, const char* buffer, size_t length), (http, buffer, length))
LUMO_CUPS_CALL(httpClose, (http_t* http), (http))
LUMO_CUPS_CALL(httpConnect2,
               (const char* host, int port, http_addrlist_t* addrlist, int family, http_encryption_t encryption,
                int blocking, int msec, int* cancel),
               (host, port, addrlist, family, encryption, blocking, msec, cancel))
LUMO_CUPS_CALL(httpError, (http_t* http), (http))
LUMO_CUPS_CALL(ippErrorString, (ipp_status_t error), (error))
LUMO_CUPS_CALL(ippPort, (void), ())
LUMO_CUPS_CALL(pwgMediaForLegacy, (const char* legacy), (legacy))
LUMO_CUPS_CALL(pwgMediaForPPD, (const char* ppd), (ppd))
LUMO_CUPS_CALL(pwgMediaForPWG, (const char* pwg), (pwg))
LUMO_CUPS_CALL(pwgMediaForSize, (int width, int length), (width, length))
}
