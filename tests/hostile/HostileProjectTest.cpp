// A project file that lists 100,000 paths: every path is offered to the log list in file
// order, and each gets its row or its own message.

#include "HostileSupport.h"

#include "intake/LogList.h"
#include "intake/ProjectFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr int PathCount = 100000;

// 100,000 different spellings of the same file's path ("dir/./" and "dir//" in every mix):
// the list knows them all for that one file.
std::string Spelling(const std::filesystem::path& folder, int number) {
    std::string path = folder.string();
    for (int bit = 0; bit < 17; ++bit)
        path += (number >> bit) & 1 ? "/." : "//";
    return path + "/access.log";
}

TEST(HostileProjectTest, AProjectOf100000PathsListsEachOnce) {
    TTempDir dir;
    dir.Write("access.log",
              "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 2326\n");
    std::vector<std::string> paths;
    for (int i = 0; i < PathCount; ++i)
        paths.push_back(Spelling(dir.Path(), i));
    // A missing file and the first path again: both refused, each with its message.
    paths.push_back((dir.Path() / "missing.log").string());
    paths.push_back(paths.front());
    const std::string project = (dir.Path() / "many.qlx").string();
    WriteProjectFile(project, paths);

    const std::vector<std::string> read = ReadProjectFile(project);
    ASSERT_EQ(read, paths);
    TLogList list;
    std::vector<std::string> messages;
    for (const std::string& path : read)
        if (TAdmissionResult outcome = list.Add(path); outcome != TAdmission::Added)
            messages.push_back(std::move(outcome.Message));
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.Rows().front().Path, paths.front());
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(PathCount + 1));
    for (int i = 1; i < PathCount; ++i)
        ASSERT_EQ(messages[i - 1], paths[i] + " is already in the list.");
    EXPECT_EQ(messages[PathCount - 1], "File not found: \"" + paths[PathCount] + "\"");
    EXPECT_EQ(messages[PathCount], paths.front() + " is already in the list.");
}

} // namespace
