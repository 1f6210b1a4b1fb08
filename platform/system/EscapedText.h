// Text from outside (a job's words and names, a printer's answers, another
// program's messages) written where a reader acts on what it sees: a print
// server's control channel, a terminal. Valid UTF-8 passes as it is
// ("Città", "€"); every control character (C0, DEL, and the C1 controls
// U+0080 to U+009F) and every byte that is no part of valid UTF-8 is
// written out, so that none can end a line, move a terminal's cursor or
// start a sequence of its own.
#pragma once

#include <string>
#include <string_view>

// TRUE when the text holds a control character of ASCII (a byte below 32,
// or 127): a word holding one could break a line.
bool AfxHasControlCharacter(std::string_view text);

// The text with each of those written out: "\n", "\r", "\t" as those two
// characters, every other byte of a control character or of what is not
// UTF-8 as "\xNN" (U+0085 is "\xC2\x85").
std::string AfxEscapeControls(std::string_view text);
