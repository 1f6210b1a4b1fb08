// What the program binds when it starts, bound before any test runs: printer
// contexts are PDF devices and the application's resources are there, in the
// test programs without the application object as in those with it.
#include "platform/pdf/PdfDevice.h"
#include "platform/system/Resources.h"
#include "res/ResourceTables.h"

namespace {

[[maybe_unused]] const bool g_bBound = [] {
    AfxUsePdfDevices();
    AfxSetResourceTable(LumoResourceTable());
    return true;
}();

} // namespace
