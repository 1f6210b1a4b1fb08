// A print server's job options, as a filter is given them in one argument
// ("copies=2 media=A4 lumo-options='1 L'"), read by CUPS's own rules.
#pragma once

#include <string>
#include <unordered_map>

class CCupsOptions {
public:
    explicit CCupsOptions(const char* pszOptions);

    // The option's value; null when the job does not give it.
    const char* Get(const char* pszName) const;

private:
    void Add(const std::string& strName, const std::string& strValue);

    // Values by name in lower case: names compare as cupsGetOption compares
    // them, case aside, and each is found at once however many there are.
    std::unordered_map<std::string, std::string> m_options;
};
