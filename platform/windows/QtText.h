// Inside the seam: the system's single-byte texts as Qt strings.
#pragma once

#include <QString>

inline QString AfxQString(const char* psz)
{
    return QString::fromLocal8Bit(psz ? psz : "");
}
