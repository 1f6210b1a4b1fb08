#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/MessageBox.h"
#include "platform/QuitRequest.h"

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    const std::string path = m_path + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

MessageLog::MessageLog()
{
    AfxClearQuit();
    AfxSetMessageObserver([this](const CString& caption, const CString& text) {
        m_boxes.emplace_back(caption.str(), text.str());
    });
}

MessageLog::~MessageLog()
{
    AfxSetMessageObserver(nullptr);
    AfxClearQuit();
}

std::vector<std::string> MessageLog::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& box : m_boxes)
        texts.push_back(box.second);
    return texts;
}
