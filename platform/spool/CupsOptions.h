// A print server's job options, as a filter is given them in one argument
// ("copies=2 media=A4 lumo-options='1 L'"), read by CUPS's own rules.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CCupsOptions {
public:
    explicit CCupsOptions(const char* pszOptions);

    // The option's value; null when the job does not give it.
    const char* Get(const char* pszName) const;

private:
    void Add(const std::string& strName, const std::string& strValue);

    std::vector<std::pair<std::string, std::string>> m_options;
};
