/*
 * Gathers the spans of the separate resource tables into one, built at the first call.
 */
#include "../platform/system/Resources.h"
#include "ResourceTables.h"

const AFX_RESOURCE_TABLE& LumoResourceTable()
{
    static const AFX_RESOURCE_TABLE table{LumoMenus(), LumoAccelerators(), LumoToolBars(),
                                          LumoStrings(), LumoDialogs(),      LumoIcons()};
    return table;
}
