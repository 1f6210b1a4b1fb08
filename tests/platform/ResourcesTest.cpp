// The application's resources: registered by the application object when
// the program starts, read by number from the table registered last.
#include <gtest/gtest.h>

#include "platform/framework/FrameworkIds.h"
#include "platform/system/Resources.h"
#include "res/ResourceTables.h"

namespace {

// The test program holds the application object, as the program does.
TEST(ResourcesTest, TheApplicationRegistersItsTableWhenItStarts)
{
    EXPECT_EQ(&AfxGetResourceTable(), &LumoResourceTable());
    EXPECT_EQ(AfxLoadString(AFX_IDS_APP_TITLE).str(), "Lumo");
}

TEST(ResourcesTest, LookUpsReadTheTableRegisteredLast)
{
    static constexpr AFX_MENUITEM items[] = {{"&File", 0, MF_POPUP}, {nullptr, 0, MF_END}};
    static constexpr AFX_MENURES menus[] = {{3, items}};
    static constexpr AFX_STRINGRES strings[] = {{AFX_IDS_APP_TITLE, "Prova\nseconda"}};
    const AFX_RESOURCE_TABLE table{menus, {}, {}, strings, {}, {}};

    AfxSetResourceTable(table);
    EXPECT_EQ(AfxLoadString(AFX_IDS_APP_TITLE).str(), "Prova\nseconda");
    EXPECT_EQ(AfxFindMenu(3), &menus[0]);
    EXPECT_EQ(AfxFindToolBar(3), nullptr);

    AfxSetResourceTable(LumoResourceTable());
    EXPECT_EQ(AfxLoadString(AFX_IDS_APP_TITLE).str(), "Lumo");
    EXPECT_EQ(AfxFindMenu(3), nullptr);
}

} // namespace
