// The form bitmaps of a print server: a job names its form, and the name is
// looked up in the server's forms folders. A job can never make the filter
// read another file: the name must be a plain file name (no "/", no "..");
// it is opened in one step relative to its folder, links followed only
// while they stay inside it, and the file opened is the one read.
#pragma once

#include <string>
#include <vector>

#include "HeldFiles.h"
#include "Types.h"

// The folders a server's forms are in, searched in this order: the one the
// environment names in LUMO_FORMS_DIR (set by the server's administrator,
// as in cupsd.conf's SetEnv), else the local folder (/etc/lumo/forms) and
// the one the package fills (/usr/share/lumo/forms).
std::vector<std::string> AfxFormsFolders();

// Finds strName in the folders, the first folder first, and opens it. TRUE
// with the form held open in form under its folder's path and its name
// ("/etc/lumo/forms/bolla.bmp"): opening that path reads the very file
// found, for as long as form holds it. FALSE with the reason in strError:
// a name not allowed, a form outside its folder, a form that cannot be read
// or is no regular file, or no such form anywhere.
BOOL AfxOpenForm(const std::string& strName, const std::vector<std::string>& folders, CHeldFile& form,
                 std::string& strError);
