// The public BMP Suite beside the project (../shared/testdata/bmpsuite): its
// folders g (good), q (questionable) and b (bad). Tests skip without it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline const std::filesystem::path& BmpSuiteFolder()
{
    static const std::filesystem::path suite = std::filesystem::path(LUMO_TESTDATA) / "bmpsuite";
    return suite;
}

// The .bmp files of one of the suite's folders, in name order.
inline std::vector<std::filesystem::path> BmpSuiteFiles(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(BmpSuiteFolder() / folder))
        if (entry.is_regular_file() && entry.path().extension() == ".bmp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
