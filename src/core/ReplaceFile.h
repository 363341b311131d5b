#pragma once
// Files written whole: readers see the old content or the new, never a part. The settings
// file, the project files, states, partial results and every file of a report are written
// this way; the files of a report as one set, so that the old report stays whole until
// every new file is.
//
// Rules:
// - The new content goes to a hidden file beside the old one, ".<name>.<random>.tmp",
//   created anew (O_EXCL, never an existing file, never through a link) under a name
//   nobody can guess, and is renamed over the old file once it is whole on the disk. A
//   failed write removes it again, and so does a signal that ends the program
//   (core/TemporaryFiles.h); one that a program killed outright left is removed by a later
//   write of the same file once it is a day old.
// - A link as the last component of the path is replaced itself by the new file; what it
//   led to is never written. Only the settings file, which a user may keep elsewhere on
//   purpose, follows its link: the file it leads to is replaced and the link stays (a link
//   that leads nowhere is replaced by a file).
// - A file that exists and is no regular file (a device such as /dev/null, a FIFO, a
//   socket) is written through, as a shell's redirection writes it, and never replaced. A
//   folder is refused.
// - The new file keeps the permissions of the file it replaces; a new file gets 0666 less
//   the umask.
// - A read-only file is refused and left as it was. A file counts as read-only when it has
//   no write bit at all or when the system says the user may not write it; so root, who
//   may write every file, sees the same files refused as every other user.
// - A writable file in a folder that takes no new file (a settings file in a program
//   folder the user may not write) is written in place instead: room for the new content
//   is reserved first, so a full disk refuses before the old content is touched, but a
//   reader may see a part of the new content while it is written. It is opened without
//   following a link and must still be the file first looked at, so that no link or other
//   file swapped in meanwhile is written.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a link as the last component of the path is to a write.
enum class TLinkAtEnd {
    Replace, // the link gives way to the new file: report files, project files
    Follow,  // the file it leads to is replaced: the settings file
};

// Whether a file that another user owns may be replaced.
enum class TForeignFiles {
    Replace, // the user's own choice of a path: states, partial results, settings
    // A report folder, which may be shared: a file of another user's there (a script that
    // a folder with the sticky bit keeps from being replaced) would be loaded by the pages.
    Refuse,
};

// Replaces the file at `path` with `text`, or creates it. Throws EInOutError
// "Cannot write file \"<path>\": <reason>" on any failure; the old file stays as it was,
// save for a fault of the disk itself in the middle of a write in place.
void ReplaceFileContent(const std::string& path, std::string_view text,
                        TLinkAtEnd links = TLinkAtEnd::Replace);

// The whole of the regular file at `path`. Throws EInOutError "Cannot read file \"<path>\":
// <reason>" when it is missing, no regular file or unreadable; a FIFO is not waited on.
std::string ReadRegularFile(const std::string& path);

// Files replaced together: each Add writes its file's new content to its hidden file at
// once; Commit then puts them all in place, in the order of the Adds, removes the files
// given to Remove, and the set is empty again. A failure of an Add, or a set that goes without a
// Commit, leaves every old file as it was, removes the hidden files and empties the set. A file
// written in place or through (see above) is written by Commit, before the renames, its content
// kept till then.
class TFileReplacement {
  public:
    explicit TFileReplacement(TForeignFiles foreign = TForeignFiles::Replace);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Throws EInOutError "Cannot write file \"<path>\": <reason>".
    void Add(const std::string& path, std::string text);
    // A file of an earlier set that this one has no place for: the regular file of the
    // user's own at `path` is removed by Commit, after the renames, unless another file took
    // its name meanwhile. Nothing else that stands there (a link, a folder, a device, a FIFO,
    // another user's file) is touched, nor is a missing one; a file that cannot be removed
    // stays, throwing nothing, as no file put in place names it any more.
    void Remove(const std::string& path);
    // Throws EInOutError naming the file that failed, and empties the set. A file renamed
    // before it keeps its new content; such a failure (a file that took a name after it was
    // looked at, in a shared folder) is rare, since everything that may fail for want of
    // room or rights has failed in Add.
    void Commit();

    struct TTarget; // one file of the set, as ReplaceFileContent writes one alone

  private:
    TForeignFiles foreign_;
    std::vector<std::unique_ptr<TTarget>> targets_;
};
