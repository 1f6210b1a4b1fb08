/*
 * Checks how CFile reads real files in a temporary folder: lengths, short reads, seeks from each
 * origin, and the two ways a failure is told. Open returns false and fills in the cause when it is
 * handed a CFileException, whereas Seek and Read throw. Within a test one CFile is carried from
 * step to step, so the expected counts and offsets depend on the position the earlier calls left.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/system/CFile.h"

namespace {

TEST(FileTest, OpensReadsSeeksAndMeasures)
{
    TempDir dir;
    const std::string path = dir.Write("t.txt", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 10u);
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(file.Seek(7, CFile::begin), 7u);
    EXPECT_EQ(file.Read(buf, 8), 3u); // short read at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(file.Read(buf, 8), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST(FileTest, OpenFailuresAreResultsNotExceptions)
{
    TempDir dir;
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open((dir.Path() + "/missing").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // On POSIX systems a plain read-only open of a folder succeeds, so a refusal here cannot rest
    // on that call failing.
    EXPECT_FALSE(file.Open(dir.Path().c_str(), CFile::modeRead, &error)); // a folder is no text
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(file.Open("", CFile::modeRead));
    EXPECT_FALSE(file.IsOpen());
}

TEST(FileTest, FifoIsRefusedAtOnce)
{
    TempDir dir;
    FifoWithoutWriter fifo(dir.Path() + "/pipe");
    CFile file;
    CFileException error;
    // A blocking open of a pipe for reading waits until a writer opens it, so Open must refuse the
    // pipe without such a wait.
    EXPECT_FALSE(file.Open(fifo.Path().c_str(), CFile::modeRead, &error));
    EXPECT_FALSE(fifo.Rescued()) << "Open waited for a writer";
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(file.IsOpen());
    // A regular file opened afterwards reads as usual: the descriptor does not stay non-blocking.
    ASSERT_TRUE(file.Open(dir.Write("t.txt", "abc").c_str(), CFile::modeRead));
    char buf[4] = {};
    EXPECT_EQ(file.Read(buf, 4), 3u);
}

TEST(FileTest, SeeksFromEachOriginAndReadsNothingPastTheEnd)
{
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir.Write("t.txt", "0123456789").c_str(), CFile::modeRead));
    char buf[4] = {};
    ASSERT_EQ(file.Read(buf, 2), 2u);
    // The two bytes read leave the position at 2, and 2 + 3 = 5; from the end, 10 - 2 = 8.
    EXPECT_EQ(file.Seek(3, CFile::current), 5u);
    EXPECT_EQ(file.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], '5');
    EXPECT_EQ(file.Seek(-2, CFile::end), 8u);
    EXPECT_EQ(file.Read(buf, 4), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(file.Seek(50, CFile::begin), 50u); // beyond the end is a place, not an error
    EXPECT_EQ(file.Read(buf, 4), 0u);
    // The empty read left the position at 50, so this asks for -1.
    EXPECT_THROW(file.Seek(-51, CFile::current), CFileException); // before the start
    EXPECT_EQ(file.Seek(-1, CFile::current), 49u) << "a refused seek leaves the position";
    // Reopening starts at the beginning again.
    ASSERT_TRUE(file.Open(dir.Write("u.txt", "xyz").c_str(), CFile::modeRead));
    EXPECT_EQ(file.Read(buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 3), "xyz");
}

TEST(FileTest, SeekAndReadErrorsThrow)
{
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir.Write("t.txt", "abc").c_str(), CFile::modeRead));
    EXPECT_THROW(file.Seek(-5, CFile::begin), CFileException);
    file.Close();
    char buf[2];
    // A closed file throws, since a count of 0 would look like the end of the file.
    EXPECT_THROW(file.Read(buf, 2), CFileException);
}

} // namespace
