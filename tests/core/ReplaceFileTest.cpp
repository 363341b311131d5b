// A file replaced whole, on real files: the rights the new file gets, where a link leads the
// write, which files are refused to root and to other users alike, the write in place in a
// folder that takes no new file, and the hidden file the new content goes to first.

#include "core/ReplaceFile.h"
#include "core/Errors.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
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

} // namespace
