// The command's words: the queue, the printer's address, the queue's settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FormQueueArguments {
    std::string strQueue;
    std::string strUri;
    std::vector<std::string> settings; // NAME=VALUE, each as lpadmin -o takes it
};

extern const char* const g_pszFormQueueUsage;

// The words after the program's name; nothing when they do not make a
// command, with the reason in strError.
std::optional<FormQueueArguments> ReadArguments(const std::vector<std::string>& words, std::string& strError);
