// Forms looked up by name in a server's forms folders: only a plain file name
// of a folder, links followed, never a file outside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/system/FormsFolder.h"

namespace {

class FormsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(local);
        std::filesystem::create_directories(shared + "/sub");
        dir.Write("local/bolla.bmp", "BM local");
        dir.Write("shared/bolla.bmp", "BM shared");
        dir.Write("shared/fattura.bmp", "BM fattura");
        dir.Write("shared/sub/nested.bmp", "BM nested");
        dir.Write("secret.bmp", "not a form");
        std::filesystem::create_symlink(shared + "/fattura.bmp", local + "/alias.bmp"); // into another forms folder
        std::filesystem::create_symlink("fattura.bmp", shared + "/stessa.bmp");        // inside, relative
        std::filesystem::create_symlink(dir.Path() + "/secret.bmp", shared + "/fuga.bmp");
        std::filesystem::create_symlink("../secret.bmp", shared + "/fuga-relativa.bmp");
        std::filesystem::create_symlink(shared + "/nessuno.bmp", shared + "/rotto.bmp");
        std::filesystem::create_directory_symlink(dir.Path(), shared + "/tutto");
    }

    TempDir dir;
    std::string local = dir.Path() + "/local";
    std::string shared = dir.Path() + "/shared";
};

TEST_F(FormsFolderTest, NamesAreFoundOnlyInsideTheirFolder)
{
    const std::vector<std::string> folders = {local, dir.Path() + "/missing", shared};
    struct Case {
        std::string strName;
        std::string strFound;  // the real path; empty when refused
        std::string strError;  // the start of the reason
    };
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    const Case cases[] = {
        {"bolla.bmp", real + "/local/bolla.bmp", ""}, // the first folder wins
        {"fattura.bmp", real + "/shared/fattura.bmp", ""},
        {"stessa.bmp", real + "/shared/fattura.bmp", ""},
        {"alias.bmp", "", "Form outside the forms folder"}, // another folder is still outside
        {"fuga.bmp", "", "Form outside the forms folder"},
        {"fuga-relativa.bmp", "", "Form outside the forms folder"},
        {"rotto.bmp", "", "Form cannot be read"},
        {"manca.bmp", "", "Form not found in the forms folders"},
        {"sub/nested.bmp", "", "Form name not allowed"},
        {"tutto/secret.bmp", "", "Form name not allowed"},
        {"../secret.bmp", "", "Form name not allowed"},
        {"..", "", "Form name not allowed"},
        {"a..b.bmp", "", "Form name not allowed"},
        {dir.Path() + "/secret.bmp", "", "Form name not allowed"},
        {"", "", "Form name not allowed"},
        {std::string("bolla.bmp\0x", 11), "", "Form name not allowed"},
    };
    for (const Case& c : cases) {
        std::string path = "stale", error;
        const BOOL bFound = AfxFindForm(c.strName, folders, path, error);
        EXPECT_EQ(bFound, c.strFound.empty() ? FALSE : TRUE) << c.strName << ": " << error;
        EXPECT_EQ(path, c.strFound) << c.strName;
        if (!c.strError.empty()) {
            EXPECT_EQ(error.rfind(c.strError, 0), 0u) << c.strName << ": " << error;
        }
    }
}

TEST_F(FormsFolderTest, FoldersComeFromTheEnvironmentOrTheInstallation)
{
    {
        const ScopedEnv folder("LUMO_FORMS_DIR", shared);
        EXPECT_EQ(AfxFormsFolders(), std::vector<std::string>{shared});
    }
    const ScopedEnv none("LUMO_FORMS_DIR", nullptr);
    const std::vector<std::string> installed = AfxFormsFolders();
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0].substr(installed[0].size() - 11), "/lumo/forms");
    EXPECT_NE(installed[0].find("etc"), std::string::npos); // the local folder first
    EXPECT_EQ(installed[1].substr(installed[1].size() - 17), "/share/lumo/forms");
}

} // namespace
