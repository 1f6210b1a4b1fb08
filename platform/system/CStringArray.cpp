/*
 * Resizes the array: growth adds empty strings, while zero or less clears it.
 */
#include "CStringArray.h"

void CStringArray::SetSize(int nNewSize, int /*nGrowBy*/)
{
    m_items.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0);
}
