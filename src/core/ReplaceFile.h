#pragma once
// A whole file written at once: readers see the old content or the new, never a part.

#include <string>
#include <string_view>

// Writes `text` to a new file beside `path` that then replaces it, keeping the permissions
// of the file it replaces. A file reached through a link is replaced where it lies; the
// link stays. A failed write leaves an existing file as it was. Throws EInOutError, naming
// the file, on any failure.
void ReplaceFileContent(const std::string& path, std::string_view text);

// Replaces `target` the same way with the bytes of the regular file `source`. Throws
// EInOutError naming the source when it is missing, no regular file or unreadable, and
// naming the target when the write fails.
void ReplaceFileWithCopy(const std::string& source, const std::string& target);
