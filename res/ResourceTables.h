// The tables of the application's resources, one file each, and the images
// the build embeds in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "../platform/system/Resources.h"

std::span<const AFX_MENURES> LumoMenus();
std::span<const AFX_ACCELRES> LumoAccelerators();
std::span<const AFX_TOOLBARRES> LumoToolBars();
std::span<const AFX_STRINGRES> LumoStrings();
std::span<const AFX_DIALOGRES> LumoDialogs();
std::span<const AFX_ICONRES> LumoIcons();
// All of them, for the application to register when it starts.
const AFX_RESOURCE_TABLE& LumoResourceTable();

// The image files of res/, embedded by the build.
extern const std::uint8_t g_toolbar128Bmp[];
extern const std::size_t g_toolbar128BmpSize;
extern const std::uint8_t g_icon128Ico[];
extern const std::size_t g_icon128IcoSize;
extern const std::uint8_t g_icon129Ico[];
extern const std::size_t g_icon129IcoSize;
