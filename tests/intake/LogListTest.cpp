// The log list rules, the project file and the project's name and caption, on real files.

#include "intake/LogList.h"
#include "core/Errors.h"
#include "intake/LogProject.h"
#include "intake/ProjectFile.h"
#include "support/Deadline.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* NcsaLine =
    "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 2326\n";

TEST(LogListTest, AdmissionProbesFirstThenTestsForDuplicates) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", NcsaLine);
    const std::string longer = dir.Write("access.log.1", std::string(2000, ' ') + NcsaLine);
    const std::string unsupported = dir.Write("notes.txt", "no log\n");
    TLogList list;
    const TAdmissionResult added = list.Add(log);
    EXPECT_EQ(added, TAdmission::Added);
    EXPECT_EQ(added.Message, "");
    const TAdmissionResult again = list.Add(log);
    EXPECT_EQ(again, TAdmission::Duplicate);
    EXPECT_EQ(again.Message, log + " is already in the list.");
    EXPECT_EQ(list.Add(longer), TAdmission::Added); // equal texts only, not a prefix
    const TAdmissionResult refused = list.Add(unsupported);
    EXPECT_EQ(refused, TAdmission::Unsupported);
    EXPECT_EQ(refused.Message, "Unsupported file format : " + unsupported);
    // A missing file is refused before the duplicate test is made.
    EXPECT_EQ(list.Add((dir.Path() / "Access.LOG").string()), TAdmission::Missing);
    ASSERT_EQ(list.Rows().size(), 2u);
    const TLogRow& row = list.Rows()[0];
    EXPECT_EQ(row.Path, log);
    EXPECT_EQ(row.TimeRange, "Oct 10, 2000");
    EXPECT_EQ(row.FileSize, "69 Bytes"); // the line is 69 bytes long
    EXPECT_EQ(list.Rows()[1].FileSize, "2.02 KB");
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{log, longer}));
}

// A file that cannot be looked at is refused with its cause, as the system names it; one
// whose head is of no known kind, with "Unsupported file format : ".
TEST(LogListTest, ARefusalNamesItsCause) {
    TTempDir dir;
    dir.Write("notes.txt", "no log\n");
    std::filesystem::create_directory(dir.Path() / "folder.log");
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe.log").c_str(), 0644), 0) << std::strerror(errno);
    std::filesystem::create_symlink("nowhere.log", dir.Path() / "dangling.log");
    const std::string unreadable = dir.Write("unreadable.log", NcsaLine);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const std::string under = (dir.Path() / "notes.txt/access.log").string();
    struct TCase {
        std::string Path;
        TAdmission Outcome;
        std::string Message;
    };
    const auto at = [&](const char* name) { return (dir.Path() / name).string(); };
    const TCase cases[] = {
        {at("missing.log"), TAdmission::Missing, "File not found: \"" + at("missing.log") + "\""},
        {under, TAdmission::Missing, "File not found: \"" + under + "\""},
        {at("dangling.log"), TAdmission::Missing, "File not found: \"" + at("dangling.log") + "\""},
        {at("folder.log"), TAdmission::Unreadable,
         "Cannot open file \"" + at("folder.log") + "\": Is a directory"},
        {at("pipe.log"), TAdmission::Unreadable,
         "Cannot open file \"" + at("pipe.log") + "\": not a regular file"},
        {"/dev/zero", TAdmission::Unreadable, "Cannot open file \"/dev/zero\": not a regular file"},
        // Its first read fails: the memory of this process at address 0, which none maps.
        {"/proc/self/mem", TAdmission::Unreadable,
         "Read error on file \"/proc/self/mem\": Input/output error"},
        {at("notes.txt"), TAdmission::Unsupported, "Unsupported file format : " + at("notes.txt")},
    };
    for (const TCase& c : cases) {
        TLogList list;
        const TAdmissionResult result = list.Add(c.Path);
        EXPECT_EQ(result, c.Outcome) << c.Path;
        EXPECT_EQ(result.Message, c.Message);
        EXPECT_TRUE(list.Rows().empty()) << c.Path;
    }
    // Root may read the file: a user who may not is told so.
    EXPECT_EQ(RunWithoutRoot([&] { return TLogList().Add(unreadable).Message; }),
              "Cannot open file \"" + unreadable + "\": Permission denied");
}

// Paths keep their letter case, as the file systems of Linux do: A.log and a.log are two
// files, whichever came first, whichever letters differ, ASCII or not. One file under two
// spellings is one row by its device and inode.
TEST(LogListTest, LetterCaseNamesAnotherFile) {
    const std::pair<const char*, const char*> pairs[] = {
        {"access.log", "ACCESS.LOG"},
        {"ACCESS.LOG", "access.log"},
        {"Access.Log", "aCCESS.lOG"},
        {"\xc3\xa9t\xc3\xa9.log", "\xc3\x89T\xc3\x89.log"}, // e acute in UTF-8
    };
    for (const auto& [listed, added] : pairs) {
        TTempDir dir;
        const std::string first = dir.Write(listed, NcsaLine);
        const std::string second = dir.Write(added, NcsaLine);
        TLogList list;
        ASSERT_EQ(list.Add(first), TAdmission::Added) << listed;
        EXPECT_FALSE(list.Contains(second)) << added;
        EXPECT_EQ(list.Add(second), TAdmission::Added) << listed << " then " << added;
        EXPECT_EQ(list.Paths(), (std::vector<std::string>{first, second}));

        std::filesystem::remove(second);
        std::filesystem::create_hard_link(first, second);
        TLogList linked;
        ASSERT_EQ(linked.Add(first), TAdmission::Added);
        EXPECT_EQ(linked.Add(second), TAdmission::Duplicate) << added << " as a hard link";
    }
}

// The same file under another spelling, through a link or a hard link is a duplicate,
// whichever spelling came first; a different file is not. Relative spellings are taken from
// the working folder.
TEST(LogListTest, OneFileUnderAnyNameIsOneRow) {
    TTempDir dir;
    dir.Write("order.log", NcsaLine);
    dir.Write("other.log", NcsaLine);
    std::filesystem::create_directory(dir.Path() / "sub");
    std::filesystem::create_symlink(dir.Path() / "order.log", dir.Path() / "sub" / "link.log");
    std::filesystem::create_hard_link(dir.Path() / "order.log", dir.Path() / "hard.log");
    std::filesystem::create_directory_symlink(dir.Path(), dir.Path() / "sub" / "up");
    const std::string absolute = (dir.Path() / "order.log").string();
    struct TCase {
        std::string Listed;
        std::string Added;
        TAdmission Outcome;
    };
    const TCase cases[] = {
        {"order.log", "./order.log", TAdmission::Duplicate},
        {"order.log", "sub/../order.log", TAdmission::Duplicate},
        {"order.log", ".//sub/./../order.log", TAdmission::Duplicate},
        {"order.log", absolute, TAdmission::Duplicate},
        {"sub/link.log", "order.log", TAdmission::Duplicate},
        {"order.log", "sub/up/order.log", TAdmission::Duplicate},
        {"hard.log", "order.log", TAdmission::Duplicate},
        {"order.log", "other.log", TAdmission::Added},
        {"sub/link.log", "other.log", TAdmission::Added},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    for (const TCase& c : cases) {
        for (const auto& [first, second] :
             {std::pair(c.Listed, c.Added), std::pair(c.Added, c.Listed)}) {
            TLogList list;
            EXPECT_EQ(list.Add(first), TAdmission::Added) << first;
            EXPECT_EQ(list.Add(second), c.Outcome) << first << " then " << second;
            // Once the row is removed, the file may enter again by the other name.
            list.Remove({0});
            if (c.Outcome == TAdmission::Duplicate) {
                EXPECT_EQ(list.Add(second), TAdmission::Added)
                    << first << " removed, then " << second;
            }
        }
    }
    // Standard input is only itself, also beside a file named "-".
    dir.Write("-", NcsaLine);
    TLogList list;
    EXPECT_EQ(list.AddStandardInput(), TAdmission::Added);
    EXPECT_EQ(list.Add("-"), TAdmission::Added);
    EXPECT_EQ(list.Add("./-"), TAdmission::Duplicate);
    EXPECT_EQ(list.AddStandardInput(), TAdmission::Duplicate);
    std::filesystem::current_path(before);
}

TEST(LogListTest, RemovingRowsKeepsTheOthersInOrder) {
    TTempDir dir;
    const std::string p1 = dir.Write("1.log", NcsaLine), p2 = dir.Write("2.log", NcsaLine),
                      p3 = dir.Write("3.log", NcsaLine), p4 = dir.Write("4.log", NcsaLine);
    TLogList list;
    for (const std::string& path : {p1, p2, p3, p4})
        ASSERT_EQ(list.Add(path), TAdmission::Added);
    list.Remove({3, 9});
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{p1, p2, p3}));
    list.Remove({});
    EXPECT_EQ(list.Rows().size(), 3u);
    list.Remove({2, 0}); // rows 1 and 3 of 3
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{p2}));
    list.Clear();
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(list.Add(p4), TAdmission::Added);
}

TEST(ProjectFileTest, RoundTripWritesOnePathALineWithCrLf) {
    TTempDir dir;
    const std::string project = (dir.Path() / "site.qlx").string();
    const std::vector<std::string> paths = {"/var/log/a.log", "/var/log/b c.log  ",
                                            "/var/log/\xe9t\xe9.log"};
    WriteProjectFile(project, paths);
    EXPECT_EQ(ReadWholeFile(project),
              "/var/log/a.log\r\n/var/log/b c.log  \r\n/var/log/\xe9t\xe9.log\r\n");
    EXPECT_EQ(ReadProjectFile(project), paths);

    WriteProjectFile(project, {});
    EXPECT_TRUE(std::filesystem::exists(project));
    EXPECT_EQ(ReadWholeFile(project), "");
    EXPECT_TRUE(ReadProjectFile(project).empty());
    // Nothing is left beside the project file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(ProjectFileTest, HandWrittenProjectGivesTheSameListAsTheCleanOne) {
    TTempDir dir;
    const std::string a = dir.Write("a.log", NcsaLine), b = dir.Write("b.log", NcsaLine),
                      c = dir.Write("c.log", NcsaLine);
    const std::string clean = (dir.Path() / "clean.qlx").string();
    WriteProjectFile(clean, {a, b, c});
    const std::string messy =
        dir.Write("messy.qlx", "\r\n\r\n\t" + a + "\r\n  \n\t\t" + b + "\n\n\n" + c);
    EXPECT_EQ(ReadProjectFile(messy), ReadProjectFile(clean));

    TLogList fromClean, fromMessy;
    for (const std::string& path : ReadProjectFile(clean))
        fromClean.Add(path);
    for (const std::string& path : ReadProjectFile(messy))
        fromMessy.Add(path);
    EXPECT_EQ(fromMessy.Paths(), fromClean.Paths());
    EXPECT_EQ(fromMessy.Rows().size(), 3u);

    // Leading blanks cannot be kept, trailing ones are; CR inside a line is dropped and a
    // byte 26 ends the file.
    const std::string odd =
        dir.Write("odd.qlx", " /x.log\r\n/y.log \r\n/z\r.log\r\n\x1a/after.log\r\n");
    EXPECT_EQ(ReadProjectFile(odd), (std::vector<std::string>{"/x.log", "/y.log ", "/z.log"}));
}

TEST(ProjectFileTest, FailuresAreReportedAndLoseNothing) {
    TTempDir dir;
    const std::string missing = (dir.Path() / "missing.qlx").string();
    EXPECT_THROW(ReadProjectFile(missing), EInOutError);
    EXPECT_THROW(ReadProjectFile(dir.Path().string()), EInOutError);

    // A project under a file, and a read-only project file, refused to root too: the
    // message names the file and the reason, and the read-only file stays as it was.
    const std::string notAFolder = dir.Write("file", "x");
    const std::string readOnly = dir.Write("readonly.qlx", "/kept.log\r\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    const std::pair<std::string, int> refusals[] = {{notAFolder + "/p.qlx", ENOTDIR},
                                                    {readOnly, EACCES}};
    for (const auto& [path, error] : refusals) {
        try {
            WriteProjectFile(path, {"/a.log"});
            ADD_FAILURE() << path << ": no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), "Cannot write file \"" + path + "\": " + std::strerror(error));
        }
    }
    EXPECT_EQ(ReadWholeFile(readOnly), "/kept.log\r\n");

    // A write that stops half way (here at a file size limit, as on a full disk) leaves
    // the existing project file whole and nothing beside it.
    const std::string project = dir.Write("site.qlx", "/old.log\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteProjectFile(project, {"/a/long/path/to/a.log", "/another/long/path/b.log"});
        } catch (const EInOutError&) {
            _exit(0);
        }
        _exit(1);
    }
    const std::optional<int> status = WaitForChild(child, TDeadline("the cut write to end"));
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the write did not fail";
    EXPECT_EQ(ReadWholeFile(project), "/old.log\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

// A project file that is a link, as one planted to a file elsewhere (a shell start-up
// file): saving replaces the link with the project and leaves that file as it was.
TEST(ProjectFileTest, SavingOverALinkReplacesTheLinkNotWhatItLeadsTo) {
    TTempDir dir;
    const std::string real = dir.Write(".profile", "export PATH\n");
    const auto link = dir.Path() / "link.qlx";
    std::filesystem::create_symlink(real, link);
    std::filesystem::permissions(real, std::filesystem::perms(0640));
    WriteProjectFile(link.string(), {"/new.log", "$(reboot)"});
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(link), "/new.log\r\n$(reboot)\r\n");
    EXPECT_EQ(ReadWholeFile(real), "export PATH\n");
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
}

TEST(LogProjectTest, NamesAndCaptions) {
    const TProjectFile opened = ProjectAfterOpen("/home/ann/site.qlx");
    EXPECT_EQ(opened.Path, "/home/ann/site.qlx");
    EXPECT_EQ(opened.ProjectName, "/home/ann/site");
    EXPECT_EQ(opened.Caption, "Quorvane - /home/ann/site");

    struct SaveCase {
        const char* Chosen;
        const char* Path;
        const char* Name;
    };
    const SaveCase cases[] = {
        {"/home/ann/site", "/home/ann/site.qlx", "site"},
        {"/home/ann/site.qlx", "/home/ann/site.qlx", "site"},
        {"/home/ann/Site.QLX", "/home/ann/Site.QLX", "Site"},
        {"/home/ann/site.txt", "/home/ann/site.txt.qlx", "site.txt"},
    };
    for (const SaveCase& c : cases) {
        const TProjectFile saved = ProjectAfterSaveAs(c.Chosen);
        EXPECT_EQ(saved.Path, c.Path) << c.Chosen;
        EXPECT_EQ(saved.ProjectName, c.Name) << c.Chosen;
        EXPECT_EQ(saved.Caption, std::string("Quorvane1.1.0 - ") + c.Name) << c.Chosen;
    }
    EXPECT_EQ(CaptionWithoutProject(), "Quorvane");
}

} // namespace
