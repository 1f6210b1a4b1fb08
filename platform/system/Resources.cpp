/*
 * Finds resources by number in the one table registered with AfxSetResourceTable. Only its address
 * is kept, so the table must outlive every lookup and every pointer a lookup returned. Before any
 * is registered, a default-built table stands in, so callers need no null check on the table
 * itself.
 */
#include "Resources.h"

#include <algorithm>

namespace {

template <class T>
const T* FindById(std::span<const T> table, UINT nID)
{
    // The search is linear, and the first of two entries with the same number wins.
    const auto it = std::find_if(table.begin(), table.end(), [nID](const T& entry) { return entry.nID == nID; });
    return it == table.end() ? nullptr : &*it;
}

// Returns the pointer by reference, so that the setter can assign through it.
const AFX_RESOURCE_TABLE*& RegisteredTable()
{
    static const AFX_RESOURCE_TABLE* pTable = nullptr;
    return pTable;
}

} // namespace

void AfxSetResourceTable(const AFX_RESOURCE_TABLE& table)
{
    RegisteredTable() = &table;
}

const AFX_RESOURCE_TABLE& AfxGetResourceTable()
{
    static const AFX_RESOURCE_TABLE none{};
    const AFX_RESOURCE_TABLE* pTable = RegisteredTable();
    return pTable ? *pTable : none;
}

const AFX_MENURES* AfxFindMenu(UINT nID)
{
    return FindById(AfxGetResourceTable().menus, nID);
}

const AFX_ACCELRES* AfxFindAccelerators(UINT nID)
{
    return FindById(AfxGetResourceTable().accelerators, nID);
}

const AFX_TOOLBARRES* AfxFindToolBar(UINT nID)
{
    return FindById(AfxGetResourceTable().toolbars, nID);
}

const AFX_DIALOGRES* AfxFindDialog(UINT nID)
{
    return FindById(AfxGetResourceTable().dialogs, nID);
}

const AFX_ICONRES* AfxFindIcon(UINT nID)
{
    return FindById(AfxGetResourceTable().icons, nID);
}

CString AfxLoadString(UINT nID)
{
    const AFX_STRINGRES* pString = FindById(AfxGetResourceTable().strings, nID);
    // An unknown number and an empty text look the same to the caller.
    return pString ? CString(pString->lpszText) : CString();
}

CString AfxExtractSubString(const CString& strFull, int iSubString)
{
    const std::string& full = strFull.str();
    size_t begin = 0;
    // Each round skips one piece. In "a\nb\nc", index 1 starts at 2 and ends at 3, giving "b";
    // index 3 runs out of newlines and gives an empty string.
    for (int i = 0; i < iSubString; ++i) {
        const size_t lf = full.find('\n', begin);
        if (lf == std::string::npos)
            return CString();
        begin = lf + 1;
    }
    const size_t end = full.find('\n', begin);
    return CString(full.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}
