// The form bitmaps of a print server: a job names its form, and the name is
// looked up in the server's forms folders. A job can never make the filter
// read another file: the name must be a plain file name (no "/", no "..")
// and what it names, links followed, must lie inside the folder.
#pragma once

#include <string>
#include <vector>

#include "Types.h"

// The folders a server's forms are in, searched in this order: the one the
// environment names in LUMO_FORMS_DIR (set by the server's administrator,
// as in cupsd.conf's SetEnv), else the local folder (/etc/lumo/forms) and
// the one the package fills (/usr/share/lumo/forms).
std::vector<std::string> AfxFormsFolders();

// Finds strName in the folders, the first folder first. TRUE with the form's
// real path in strPath; FALSE with the reason in strError: a name not
// allowed, a form outside its folder, or no such form anywhere.
BOOL AfxFindForm(const std::string& strName, const std::vector<std::string>& folders, std::string& strPath,
                 std::string& strError);
