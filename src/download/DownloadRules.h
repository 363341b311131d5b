#pragma once
// The rules of the log download that need neither a window nor the network: the name a
// fetched file is stored under, the limits of a transfer, the checks of the download
// settings dialog, the port text, the progress figure, and how an address is shown to
// people.

#include "core/Unit_Util.h"
#include "download/Transfer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The folder fetched files are stored in: AppDir + separator + "DownloadFiles" + separator.
std::string DownloadFolder(const std::string& appDir = AppDir);

// The full path to store a fetched file of this name (a name without folder) under
// `folder`, which ends in a separator: folder + name when no file of that path exists,
// otherwise folder + stem + n + extension for the first n = 0, 1, 2, ... of which no file
// exists. The extension runs from the last "." of the name to its end (empty without a
// "."). Only existing files count: a folder of that path does not, so an empty name gives
// the folder itself. Nothing is reserved.
std::string MakeDownloadFileName(const std::string& folder, const std::string& name);
// The same under DownloadFolder().
std::string MakeDownloadFileName(const std::string& name);

// The limits of a download as qlx.ini sets them: TotalSeconds from the "timeout" key of the
// FTP section, where a value below 1 counts as none.
TTransferLimits DownloadLimits();

// The entries of the download settings dialog that its check looks at.
struct TDownloadEntries {
    std::int32_t Source = 0; // the radio index: 0 web server, any other FTP server
    std::string HttpAddress;
    std::string HttpLocalPath;
    std::string FtpPort;
    std::string FtpLocalPath;
};

// The whole text of the dialog's warning box for these entries: "We found the follow
// error:" and an empty line, then one "* ..." line for each failed entry, every line ending
// in CR LF. Empty when the entries pass.
std::string CheckDownloadInput(const TDownloadEntries& entries);

// The dialog's port text as a number: an optional sign and decimal digits within the
// signed 32-bit range, nothing else. Throws EConvertError "'%s' is not a valid integer
// value" with the text in place of %s.
std::int32_t ConvertPortText(std::string_view text);

// The position of a 0..100 progress bar: received / announced * 100 rounded to the
// nearest integer, halves to the even neighbour. Nothing while no size is announced.
std::optional<std::int32_t> DownloadProgressPosition(std::int64_t received, std::int64_t announced);

// An address as it may be shown: the password of its user part ("user:password@")
// replaced by "***". The password runs from the first ":" after "://" (or the start), when
// no "/", "?" or "#" comes before that ":", to the last "@" of the address: a password may
// hold "/", "?", "#" and "@" itself (the address then does not parse), so no earlier
// character can be taken for its end. An "@" further on (in a path behind a port) thus
// hides more than the password, never less.
std::string MaskPassword(std::string_view address);
