// The Debian package that CPack makes of the build: the installed layout, with its
// dependencies worked out from the programs' libraries.

#include "Installation.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(PackageTest, ThePackageHoldsTheInstalledLayoutAndNamesItsLibraries) {
    TTempDir dir;
    const TProgramRun cpack = RunProgram({QUORVANE_CPACK, "--config",
                                          std::string(QUORVANE_BUILD_DIR) + "/CPackConfig.cmake",
                                          "-G", "DEB", "-B", dir.Path().string()});
    ASSERT_EQ(cpack.Status, 0) << cpack.Output;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_FALSE(package.empty()) << cpack.Output;

    // "-rwxr-xr-x root/root 12345 2026-12-16 12:00 ./usr/bin/quorvane-cli": the files, without
    // the folders.
    std::set<std::string> files;
    std::istringstream listing(RunProgram({"dpkg-deb", "--contents", package.string()}).Output);
    for (std::string line; std::getline(listing, line);) {
        const std::size_t at = line.find(" ./");
        if (!line.starts_with('d') && at != std::string::npos)
            files.insert(line.substr(at + 3, line.find(" -> ") - at - 3));
    }
    const TInstallation installation;
    EXPECT_EQ(files, installation.Files());

    const std::string depends =
        RunProgram({"dpkg-deb", "--field", package.string(), "Depends"}, false).Output;
    std::vector<std::string> libraries = {"libc6", "libisal2"};
#ifdef QUORVANE_GUI
    libraries.insert(libraries.end(), {"libqt6widgets6", "qt6-qpa-plugins"});
#endif
    for (const std::string& library : libraries)
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
        // The report, the CSV folder and the help open through xdg-open; Qt's own texts come in
        // the user's language from Qt's translations.
#ifdef QUORVANE_GUI
    const std::string recommends = "xdg-utils, qt6-translations-l10n\n";
#else
    const std::string recommends = "xdg-utils\n";
#endif
    EXPECT_EQ(RunProgram({"dpkg-deb", "--field", package.string(), "Recommends"}, false).Output,
              recommends);
}

} // namespace
