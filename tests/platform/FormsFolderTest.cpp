// Forms looked up by name in a server's forms folders: only a plain file name
// of a folder, links followed while they stay inside it, never a file outside
// it; the file opened is the one read, whatever its name leads to afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/system/CFile.h"
#include "platform/system/FormsFolder.h"
#include "platform/system/OpenBeneath.h"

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
        std::filesystem::create_symlink("nessuno.bmp", shared + "/rotto.bmp");        // inside, leading nowhere
        std::filesystem::create_directory_symlink(dir.Path(), shared + "/tutto");
        std::filesystem::create_symlink(shared + "/fattura.bmp", shared + "/assoluta.bmp"); // inside, by an absolute path
        ::mkfifo((shared + "/coda.bmp").c_str(), 0600);
    }

    // What a path opened by the program reads.
    static std::string Contents(const std::string& strPath)
    {
        CFile file;
        if (!file.Open(strPath.c_str(), CFile::modeRead))
            return "(not opened)";
        std::string bytes(64, '\0');
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
        return bytes;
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
        std::string strFound;    // the path it is held under; empty when refused
        std::string strContents; // what that path reads
        std::string strError;    // the start of the reason
    };
    const Case cases[] = {
        {"bolla.bmp", local + "/bolla.bmp", "BM local", ""}, // the first folder wins
        {"fattura.bmp", shared + "/fattura.bmp", "BM fattura", ""},
        {"stessa.bmp", shared + "/stessa.bmp", "BM fattura", ""}, // a link that stays inside
        {"assoluta.bmp", "", "", "Form outside the forms folder"}, // an absolute link may lead anywhere
        {"alias.bmp", "", "", "Form outside the forms folder"},    // another folder is still outside
        {"fuga.bmp", "", "", "Form outside the forms folder"},
        {"fuga-relativa.bmp", "", "", "Form outside the forms folder"},
        {"tutto", "", "", "Form outside the forms folder"},
        {"rotto.bmp", "", "", "Form cannot be read"},
        {"coda.bmp", "", "", "Form cannot be read: " + shared + "/coda.bmp: not a regular file"}, // no wait for a writer
        {"sub", "", "", "Form cannot be read: " + shared + "/sub: Is a directory"},
        {"manca.bmp", "", "", "Form not found in the forms folders"},
        {"sub/nested.bmp", "", "", "Form name not allowed"},
        {"tutto/secret.bmp", "", "", "Form name not allowed"},
        {"../secret.bmp", "", "", "Form name not allowed"},
        {"..", "", "", "Form name not allowed"},
        {"a..b.bmp", "", "", "Form name not allowed"},
        {dir.Path() + "/secret.bmp", "", "", "Form name not allowed"},
        {"", "", "", "Form name not allowed"},
        {std::string("bolla.bmp\0x", 11), "", "", "Form name not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strName);
        CHeldFile form;
        std::string error;
        const BOOL bFound = AfxOpenForm(c.strName, folders, form, error);
        EXPECT_EQ(bFound, c.strFound.empty() ? FALSE : TRUE) << error;
        EXPECT_EQ(form.Name(), c.strFound);
        EXPECT_EQ(form.IsHeld(), bFound != FALSE);
        if (bFound) {
            EXPECT_EQ(Contents(form.Name()), c.strContents);
        }
        if (!c.strError.empty()) {
            EXPECT_EQ(error.rfind(c.strError, 0), 0u) << error;
        }
    }
}

// The path of a form found reads the file that was opened, even after its
// name has been swapped for a link out of the folder; once the form is no
// longer held, the path is a path like any other.
TEST_F(FormsFolderTest, TheFileOpenedIsTheFileRead)
{
    std::string error;
    {
        CHeldFile form;
        ASSERT_TRUE(AfxOpenForm("bolla.bmp", {local}, form, error)) << error;
        std::filesystem::remove(local + "/bolla.bmp");
        std::filesystem::create_symlink(dir.Path() + "/secret.bmp", local + "/bolla.bmp");
        EXPECT_EQ(Contents(form.Name()), "BM local");
        EXPECT_EQ(Contents(form.Name()), "BM local"); // every opening, not the first alone
        CHeldFile moved = std::move(form);
        EXPECT_EQ(Contents(moved.Name()), "BM local");
    }
    EXPECT_EQ(Contents(local + "/bolla.bmp"), "not a form");
    CHeldFile form;
    EXPECT_FALSE(AfxOpenForm("bolla.bmp", {local}, form, error));
    EXPECT_EQ(error.rfind("Form outside the forms folder", 0), 0u) << error;
}

// Without the kernel's help no link is followed at all, inside or out.
TEST_F(FormsFolderTest, WithoutTheKernelsHelpNoLinkIsFollowed)
{
    const CFd folder(::open(shared.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(folder.Get(), 0);
    struct Case {
        const char* pszName;
        int nNoFollow;  // errno of the way without the kernel's help; 0 when it opens
        int nBeneath;   // errno of the way with it
    };
    const Case cases[] = {
        {"fattura.bmp", 0, 0},       {"stessa.bmp", ELOOP, 0},     {"fuga.bmp", ELOOP, EXDEV},
        {"fuga-relativa.bmp", ELOOP, EXDEV}, {"assoluta.bmp", ELOOP, EXDEV}, {"manca.bmp", ENOENT, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        errno = 0;
        const CFd noFollow = AfxOpenNoFollow(folder.Get(), c.pszName);
        EXPECT_EQ(noFollow.Get() >= 0 ? 0 : errno, c.nNoFollow);
        errno = 0;
        const CFd beneath = AfxOpenBeneath(folder.Get(), c.pszName);
        // A kernel without openat2 takes the other way.
        const int nBeneath = beneath.Get() >= 0 ? 0 : errno;
        EXPECT_TRUE(nBeneath == c.nBeneath || nBeneath == c.nNoFollow) << nBeneath;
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
