// What a character struck on a column of a line leaves there, in the line's
// stored form: b the column of the base half, o the column of the bold half
// struck over it (a blank in either is nothing, an underscore an underline).
#pragma once

#include "../platform/system/Types.h"

// The same character again prints bold; an underscore with a character, in
// either order, underlines it; another character is drawn bold over the one
// there; a blank struck changes nothing. bFillIn: a character typed on an
// underline mark alone takes its place, as a field of a form is filled in
// after a CR; on a backspace it is underlined instead.
void StrikeCell(char& b, char& o, char ch, BOOL bFillIn);
