// A file replaced whole, on real files: the rights the new file gets, where a link leads the
// write, which files are refused to root and to other users alike, the write in place in a
// folder that takes no new file and a link swapped in meanwhile, the hidden file the new
// content goes to first and those a killed program left, devices, FIFOs and sockets, which
// are written through, and a set of files replaced together.

#include "core/ReplaceFile.h"
#include "core/Errors.h"
#include "support/Deadline.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ErrorOf(const std::string& path, std::string_view text,
                    TLinkAtEnd links = TLinkAtEnd::Replace) {
    try {
        ReplaceFileContent(path, text, links);
    } catch (const EInOutError& error) {
        return error.what();
    }
    return "no error";
}

std::string Refusal(const std::string& path, int error) {
    return "Cannot write file \"" + path + "\": " + std::strerror(error);
}

std::ptrdiff_t EntriesIn(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

TEST(ReplaceFileTest, RightsOfTheReplacedFileOrOfTheUmask) {
    TTempDir dir;
    for (const fs::perms rights :
         {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0751), fs::perms(0666)}) {
        const std::string path = dir.Write("old-" + std::to_string(int(rights)), "old");
        fs::permissions(path, rights);
        ReplaceFileContent(path, "new");
        EXPECT_EQ(ReadWholeFile(path), "new") << path;
        EXPECT_EQ(fs::status(path).permissions(), rights) << path;
    }

    struct Case {
        mode_t umask;
        fs::perms rights;
    };
    const Case cases[] = {{022, fs::perms(0644)},
                          {077, fs::perms(0600)},
                          {027, fs::perms(0640)},
                          {0, fs::perms(0666)}};
    for (const Case& c : cases) {
        const std::string path = (dir.Path() / ("new-" + std::to_string(c.umask))).string();
        const mode_t before = ::umask(c.umask);
        ReplaceFileContent(path, "new");
        ::umask(before);
        EXPECT_EQ(ReadWholeFile(path), "new") << path;
        EXPECT_EQ(fs::status(path).permissions(), c.rights) << path;
    }
    EXPECT_EQ(EntriesIn(dir.Path()), 9);
}

// The links of the two tests below: absolute, relative, from another folder, at the end of a
// chain, and one that leads nowhere.
constexpr const char* Links[] = {"absolute.htm", "relative.htm", "other/up.htm", "chain.htm",
                                 "dangling.htm"};

// The links beside "real.htm" (0640, "old") in `dir`.
std::string PlantLinks(const TTempDir& dir) {
    const std::string real = dir.Write("real.htm", "old");
    fs::permissions(real, fs::perms(0640));
    fs::create_directory(dir.Path() / "other");
    fs::create_symlink(real, dir.Path() / "absolute.htm");
    fs::create_symlink("real.htm", dir.Path() / "relative.htm");
    fs::create_symlink("../real.htm", dir.Path() / "other" / "up.htm");
    fs::create_symlink("other/up.htm", dir.Path() / "chain.htm");
    fs::create_symlink("missing.htm", dir.Path() / "dangling.htm");
    return real;
}

// A planted link as the last component (a report page or a project file made a link to a
// file elsewhere): the link gives way to the new file, a plain file with new rights, and
// what it led to is neither read nor written.
TEST(ReplaceFileTest, ALinkIsReplacedItselfAndWhatItLeadsToStaysAsItWas) {
    TTempDir dir;
    const std::string real = PlantLinks(dir);
    for (const char* link : Links) {
        const fs::path path = dir.Path() / link;
        ReplaceFileContent(path.string(), std::string("new ") + link);
        EXPECT_FALSE(fs::is_symlink(path)) << link;
        EXPECT_EQ(ReadWholeFile(path), std::string("new ") + link);
        EXPECT_EQ(ReadWholeFile(real), "old") << link;
        EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640)) << link;
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "missing.htm"));
    // A link to a read-only file is no reason to refuse: that file is not written.
    fs::permissions(real, fs::perms(0444));
    fs::create_symlink(real, dir.Path() / "to-read-only.htm");
    EXPECT_EQ(ErrorOf((dir.Path() / "to-read-only.htm").string(), "new"), "no error");
    EXPECT_EQ(ReadWholeFile(real), "old");
}

// The settings file follows its link: the file it leads to is replaced, keeping its rights,
// and the link stays. A link that leads nowhere is replaced by the file.
TEST(ReplaceFileTest, AFollowedLinkHasTheFileItLeadsToReplaced) {
    TTempDir dir;
    const std::string real = PlantLinks(dir);
    for (const char* link : {"absolute.htm", "relative.htm", "other/up.htm", "chain.htm"}) {
        const fs::path path = dir.Path() / link;
        ReplaceFileContent(path.string(), std::string("through ") + link, TLinkAtEnd::Follow);
        EXPECT_TRUE(fs::is_symlink(path)) << link;
        EXPECT_EQ(ReadWholeFile(real), std::string("through ") + link);
        EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640)) << link;
    }
    EXPECT_EQ(EntriesIn(dir.Path()), 6);
    EXPECT_EQ(EntriesIn(dir.Path() / "other"), 1);

    const fs::path dangling = dir.Path() / "dangling.htm";
    ReplaceFileContent(dangling.string(), "new", TLinkAtEnd::Follow);
    EXPECT_FALSE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadWholeFile(dangling), "new");
    EXPECT_FALSE(fs::exists(dir.Path() / "missing.htm"));
}

// A file without a write bit is refused, with its name, to root (whom the system lets write
// it) and to every other user alike, also through a link; it stays as it was, rights and
// all, and nothing is left beside it.
TEST(ReplaceFileTest, ReadOnlyFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        fs::perms rights;
        bool throughLink;
    };
    const Case cases[] = {{"readable-by-all", fs::perms(0444), false},
                          {"readable-by-owner", fs::perms(0400), false},
                          {"executable", fs::perms(0555), false},
                          {"through-a-link", fs::perms(0444), true}};
    for (const Case& c : cases) {
        TTempDir dir;
        const std::string file = dir.Write("page.htm", "old");
        fs::permissions(file, c.rights);
        std::string path = file;
        if (c.throughLink) {
            path = (dir.Path() / "link.htm").string();
            fs::create_symlink(file, path);
        }
        // The settings file's rule: a link to a read-only file is refused like the file.
        const auto replace = [&] { return ErrorOf(path, "new", TLinkAtEnd::Follow); };
        EXPECT_EQ(replace(), Refusal(path, EACCES)) << c.name;
        EXPECT_EQ(RunWithoutRoot(replace), Refusal(path, EACCES)) << c.name;
        EXPECT_EQ(fs::status(file).permissions(), c.rights) << c.name;
        EXPECT_EQ(ReadWholeFile(file), "old") << c.name;
        EXPECT_EQ(EntriesIn(dir.Path()), c.throughLink ? 2 : 1) << c.name;
    }
}

// A folder that takes no new file, as a program folder the user may not write: a writable
// file in it is written in place, longer, shorter or empty, and keeps its rights; a
// read-only or missing file is refused and nothing is made.
TEST(ReplaceFileTest, InAReadOnlyFolderAWritableFileIsWrittenInPlace) {
    struct Case {
        const char* name;
        const char* old; // none: the file is missing
        fs::perms rights;
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"longer", "old", fs::perms(0666), "new and longer", 0},
        {"shorter", "old and longer", fs::perms(0646), "new", 0},
        {"emptied", "old", fs::perms(0666), "", 0},
        {"readonly", "old", fs::perms(0444), "new", EACCES},
        {"missing", nullptr, fs::perms::none, "new", EACCES},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        const fs::path folder = dir.Path() / "program";
        fs::create_directory(folder);
        const std::string path = (folder / "file").string();
        if (c.old != nullptr) {
            dir.Write("program/file", c.old);
            fs::permissions(path, c.rights);
        }
        fs::permissions(folder, fs::perms(0555));
        EXPECT_EQ(RunWithoutRoot([&] { return ErrorOf(path, c.text); }),
                  c.error == 0 ? "no error" : Refusal(path, c.error))
            << c.name;
        if (c.old != nullptr) {
            EXPECT_EQ(ReadWholeFile(path), c.error == 0 ? c.text : c.old) << c.name;
            EXPECT_EQ(fs::status(path).permissions(), c.rights) << c.name;
        }
        EXPECT_EQ(EntriesIn(folder), c.old != nullptr ? 1 : 0) << c.name;
    }
}

// The new content goes first to a hidden file of the same folder, named after the file and
// differently every time, which is then renamed over the file; a name as long as a folder
// takes gets a temporary name within that length.
TEST(ReplaceFileTest, TheNewContentGoesFirstToAHiddenSibling) {
    TTempDir dir;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_CREATE | IN_MOVED_FROM), 0);
    const std::string longName(NAME_MAX, 'n');
    const std::string names[] = {"page.htm", "page.htm", longName};
    for (const std::string& name : names)
        ReplaceFileContent((dir.Path() / name).string(), "content of " + name.substr(0, 8));

    std::vector<std::string> created;
    std::vector<std::string> renamed;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            (event->mask & IN_CREATE ? created : renamed).emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);

    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(renamed, created);
    for (std::size_t i = 0; i < created.size(); ++i) {
        // ".", the file's name or most of it, ".", the random part, ".tmp".
        ASSERT_TRUE(created[i].starts_with(".") && created[i].ends_with(".tmp")) << created[i];
        const std::size_t random = created[i].rfind('.', created[i].size() - 5);
        const std::string stem = created[i].substr(1, random - 1);
        EXPECT_TRUE(names[i].starts_with(stem) &&
                    stem.size() >= std::min<std::size_t>(names[i].size(), 200))
            << created[i];
        EXPECT_GE(created[i].size() - random - std::strlen(".tmp"), 1u + 16u)
            << created[i] << ": 64 random bits at least";
        EXPECT_LE(created[i].size(), std::size_t{NAME_MAX}) << created[i];
    }
    EXPECT_NE(created[0], created[1]);
    EXPECT_EQ(ReadWholeFile(dir.Path() / "page.htm"), "content of page.htm");
    EXPECT_EQ(ReadWholeFile(dir.Path() / longName), "content of nnnnnnnn");
    EXPECT_EQ(EntriesIn(dir.Path()), 2);
}

// A device, a FIFO or a socket where the file would be: written through as a shell's
// redirection writes it, never replaced, and nothing is made beside it. A socket, which no
// program opens as a file, refuses as it refuses a shell.
TEST(ReplaceFileTest, ADeviceAFifoOrASocketIsWrittenThroughNeverReplaced) {
    TTempDir dir;
    const std::string fifo = (dir.Path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    // Its reader is there first, so that the write need not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    EXPECT_EQ(ErrorOf(fifo, "through the fifo"), "no error");
    char read[64] = {};
    EXPECT_EQ(::read(reader, read, sizeof read), 16);
    EXPECT_STREQ(read, "through the fifo");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));

    const std::string socket = (dir.Path() / "socket").string();
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(ErrorOf(socket, "new"), Refusal(socket, ENXIO));
    ::close(listening);
    EXPECT_TRUE(fs::is_socket(socket));

    // A null device of the test's own: making one takes root.
    const std::string null = (dir.Path() / "null").string();
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(ErrorOf(null, "into nothing"), "no error");
        EXPECT_TRUE(fs::is_character_file(null));
    }
    EXPECT_EQ(EntriesIn(dir.Path()), fs::exists(null) ? 3 : 2);
}

// A write in place in a folder the user may not write, while someone who may keeps
// swapping the file for a link to another file of the user's (a shell start-up file): the
// write never goes through the link, whenever the swap comes.
TEST(ReplaceFileTest, AWriteInPlaceNeverFollowsALinkSwappedIn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to swap the files of a folder its user may not write";
    TTempDir dir;
    const fs::path folder = dir.Path() / "report";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    const std::string victim = dir.Write("bashrc", "alias ll='ls -l'\n");
    fs::permissions(victim, fs::perms(0666));
    const fs::path page = folder / "page.htm";
    dir.Write("report/page.htm", "old");
    fs::permissions(page, fs::perms(0666));

    // The swapper is a process of its own, not a thread: a child forked beside a running
    // thread may start with a lock that thread held (the allocator's, under the sanitizers)
    // and wait for it for ever.
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        const fs::path link = folder / "link";
        const fs::path regular = folder / "regular";
        for (int round = 0;; ++round) {
            std::error_code ignored;
            if (round % 2 == 0) {
                fs::create_symlink(victim, link, ignored);
                fs::rename(link, page, ignored);
            } else {
                ::close(::open(regular.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
                ::chmod(regular.c_str(), 0666);
                fs::rename(regular, page, ignored);
            }
        }
    }
    const std::string written = RunWithoutRoot([&] {
        int inPlace = 0;
        for (int round = 0; round < 3000; ++round)
            inPlace += ErrorOf(page.string(), "report data") == "no error";
        return inPlace > 0 ? std::string("written") : std::string("never written");
    });
    ::kill(swapper, SIGKILL);
    EXPECT_TRUE(WaitForChild(swapper, TDeadline("the swapping process to end")));
    EXPECT_EQ(written, "written");
    EXPECT_EQ(ReadWholeFile(victim), "alias ll='ls -l'\n");
}

// A hidden file that a killed program left a day ago in the folder written to goes, whichever
// file it was of; one that may belong to a write under way, a name of another pattern, a link
// and another user's file stay.
TEST(ReplaceFileTest, StaleHiddenFilesGoWithTheNextWriteInTheirFolder) {
    TTempDir dir;
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    struct Case {
        const char* name;
        bool old;
        bool stays;
    };
    const Case cases[] = {
        {".page.htm.0123456789abcdef.tmp", true, false},
        {".page.htm.fedcba9876543210.tmp", false, true},
        {".other.htm.0123456789abcdef.tmp", true, false},
        {".S.0123456789abcdef.tmp", true, false},
        {".0123456789abcdef.tmp", true, true},
        {".page.htm.notes.tmp", true, true},
        {".page.htm.0123456789ABCDEF.tmp", true, true},
        {"page.htm.0123456789abcdef.tmp", true, true},
    };
    for (const Case& c : cases) {
        dir.Write(c.name, "left behind");
        if (c.old)
            fs::last_write_time(dir.Path() / c.name, twoDaysAgo);
    }
    const fs::path link = dir.Path() / ".page.htm.00000000000000aa.tmp";
    fs::create_symlink("page.htm", link);
    const fs::path foreign = dir.Path() / ".page.htm.00000000000000bb.tmp";
    dir.Write(foreign.filename().string(), "another user's");
    fs::last_write_time(foreign, twoDaysAgo);
    const bool chowned = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;

    ReplaceFileContent((dir.Path() / "page.htm").string(), "new");
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir.Path() / c.name), c.stays) << c.name;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::exists(foreign), chowned);
    EXPECT_EQ(ReadWholeFile(dir.Path() / "page.htm"), "new");
}

// A set puts its files in place together: until Commit every old file is as it was, and a
// set that fails on one of its files, or goes without a Commit, leaves them all and no
// hidden file.
TEST(ReplaceFileTest, ASetReplacesItsFilesTogetherOrNotAtAll) {
    TTempDir dir;
    const std::string first = dir.Write("first.htm", "old first");
    const std::string second = dir.Write("second.htm", "old second");
    const std::string readOnly = dir.Write("read-only.htm", "old read-only");
    fs::permissions(readOnly, fs::perms(0444));
    const std::string fresh = (dir.Path() / "fresh.htm").string();
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(ReadWholeFile(first), "old first") << what;
        EXPECT_EQ(ReadWholeFile(second), "old second") << what;
        EXPECT_FALSE(fs::exists(fresh)) << what;
        EXPECT_EQ(EntriesIn(dir.Path()), 3) << what;
    };
    {
        TFileReplacement set;
        set.Add(first, "new first");
        set.Add(fresh, "new fresh");
        EXPECT_EQ(ReadWholeFile(first), "old first");
        EXPECT_EQ(EntriesIn(dir.Path()), 5) << "a hidden file for each";
    }
    unchanged("a set without a Commit");

    TFileReplacement set;
    set.Add(first, "new first");
    set.Add(fresh, "new fresh");
    try {
        set.Add(readOnly, "new read-only");
        ADD_FAILURE() << "a read-only file was taken";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.what(), Refusal(readOnly, EACCES));
    }
    unchanged("a set that failed");
    set.Commit();
    unchanged("a failed set committed");

    set.Add(first, "new first");
    set.Add(second, "new second");
    set.Add(fresh, "new fresh");
    set.Commit();
    EXPECT_EQ(ReadWholeFile(first), "new first");
    EXPECT_EQ(ReadWholeFile(second), "new second");
    EXPECT_EQ(ReadWholeFile(fresh), "new fresh");
    EXPECT_EQ(EntriesIn(dir.Path()), 4);
}

} // namespace
