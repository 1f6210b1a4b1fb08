// Printer contexts and their jobs: CreateDCA through the registered maker,
// the job's calls through the context the handle stands for.
#include "PrinterContext.h"

#include "DeviceBackend.h"
#include "../system/SystemError.h"

namespace {

// Returns a reference to the single slot, so the setter assigns through it and CreateDCA reads the
// same variable; it is null until a maker is registered.
PRINTERDEVICEMAKER& DeviceMaker()
{
    static PRINTERDEVICEMAKER pfnMaker = nullptr;
    return pfnMaker;
}

} // namespace

void AfxSetPrinterDeviceMaker(PRINTERDEVICEMAKER pfnMaker)
{
    DeviceMaker() = pfnMaker;
}

HDC CreateDCA(LPCSTR /*pwszDriver*/, LPCSTR pwszDevice, LPCSTR /*pszPort*/, const DEVMODEA* pdm)
{
    const PRINTERDEVICEMAKER pfnMaker = DeviceMaker();
    // A missing maker is reported like a missing name, with the same error; past this test the
    // maker can count on a name that is not empty.
    if (!pwszDevice || !*pwszDevice || !pfnMaker) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    std::unique_ptr<DeviceContext> device = pfnMaker(pwszDevice, pdm);
    // When the maker returns null no error is set here, so the one it left stands; otherwise
    // ownership of the device passes to AfxAddDC.
    return device ? AfxAddDC(std::move(device)) : nullptr;
}

HDC ResetDCA(HDC hdc, const DEVMODEA* lpdm)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lpdm)
        return nullptr;
    // Success gives back the same handle, not a new one; a refused reset returns null and does not
    // remove the context here.
    return dc->Reset(*lpdm) ? hdc : nullptr;
}

int StartDocA(HDC hdc, const DOCINFOA* lpdi)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    // An unknown handle gives -1; otherwise the context's own result is passed on unchanged, as in
    // the four job calls below.
    return dc ? dc->StartDoc(lpdi) : -1;
}

int StartPage(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->StartPage() : -1;
}

int EndPage(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->EndPage() : -1;
}

int EndDoc(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->EndDoc() : -1;
}

int AbortDoc(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->AbortDoc() : -1;
}
