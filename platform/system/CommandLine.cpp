#include "CommandLine.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<char>& Buffer()
{
    static std::vector<char> buffer(1, '\0');
    return buffer;
}

std::optional<std::vector<std::string>>& Words()
{
    static std::optional<std::vector<std::string>> words;
    return words;
}

// The program as word 1: its base name without blanks or tabs, so that a
// program installed in a folder whose name holds a blank does not shift the
// words that follow.
std::string ProgramWord(const std::string& strProgram)
{
    std::string word = strProgram.substr(strProgram.rfind('/') + 1);
    std::erase_if(word, [](char c) { return c == ' ' || c == '\t'; });
    return word.empty() ? "lumo" : word;
}

bool NeedsQuotes(const std::string& arg)
{
    return arg.empty() || arg.find_first_of(" \t") != std::string::npos;
}

// Index of the printer name argument, or 0 when the line names none. The
// switch "/px" or "/pt" stands first, or right after "/p".
size_t PrinterNameIndex(const std::vector<std::string>& args)
{
    size_t i = 1;
    if (i < args.size() && args[i] == "/p")
        ++i;
    if (i < args.size() && (args[i] == "/px" || args[i] == "/pt") && i + 2 < args.size())
        return i + 2;
    return 0;
}

} // namespace

LPSTR GetCommandLineA()
{
    return Buffer().data();
}

const std::vector<std::string>* AfxGetCommandWords()
{
    return Words() ? &*Words() : nullptr;
}

void AfxSetCommandWords(const std::vector<std::string>& args)
{
    const size_t iPrinter = PrinterNameIndex(args);

    std::string line = args.empty() ? std::string() : ProgramWord(args[0]);
    for (size_t i = 1; i < args.size(); ++i) {
        line += ' ';
        const std::string& arg = args[i];
        const bool quote = (iPrinter != 0 && i == iPrinter) ? (arg.empty() || arg[0] != '"') : NeedsQuotes(arg);
        line += quote ? '"' + arg + '"' : arg;
    }
    const char* p = line.c_str();
    Buffer().assign(p, p + line.size() + 1);
    Words() = args;
    if (!args.empty())
        Words()->front() = ProgramWord(args.front());
}

void AfxSetRawCommandLine(LPCSTR lpszCommandLine)
{
    const char* p = lpszCommandLine ? lpszCommandLine : "";
    Buffer().assign(p, p + std::strlen(p) + 1);
    Words().reset();
}
