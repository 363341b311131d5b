#pragma once
// A whole file written at once: readers see the old content or the new, never a part. The
// settings file, the project files and every file of a report are written this way.
//
// Rules:
// - The new content goes to a hidden file beside the old one, ".<name>.<random>.tmp",
//   created anew (never an existing file) under a name nobody can guess, and is renamed
//   over the old file once it is whole on the disk. A failed write removes it again.
// - A link as the last component of the path is replaced itself by the new file; what it
//   led to is never written. Only the settings file, which a user may keep elsewhere on
//   purpose, follows its link: the file it leads to is replaced and the link stays (a link
//   that leads nowhere is replaced by a file).
// - The new file keeps the permissions of the file it replaces; a new file gets 0666 less
//   the umask.
// - A read-only file is refused and left as it was. A file counts as read-only when it has
//   no write bit at all or when the system says the user may not write it; so root, who
//   may write every file, sees the same files refused as every other user.
// - A writable file in a folder that takes no new file (a settings file in a program
//   folder the user may not write) is written in place instead: room for the new content
//   is reserved first, so a full disk refuses before the old content is touched, but a
//   reader may see a part of the new content while it is written.

#include <string>
#include <string_view>

// What a link as the last component of the path is to a write.
enum class TLinkAtEnd {
    Replace, // the link gives way to the new file: report files, project files
    Follow,  // the file it leads to is replaced: the settings file
};

// Replaces the file at `path` with `text`, or creates it. Throws EInOutError
// "Cannot write file \"<path>\": <reason>" on any failure; the old file stays as it was,
// save for a fault of the disk itself in the middle of a write in place.
void ReplaceFileContent(const std::string& path, std::string_view text,
                        TLinkAtEnd links = TLinkAtEnd::Replace);

// Replaces `target` the same way with the bytes of the regular file `source`. Throws
// EInOutError naming the source when it is missing, no regular file or unreadable, and
// naming the target when the write fails.
void ReplaceFileWithCopy(const std::string& source, const std::string& target);
