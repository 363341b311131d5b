// Hostile settings files: whatever "qlx.ini" holds, reading gives the value or the default,
// and a write either lands whole or is refused with "Unable to write to <path>" (the
// message box the user sees) while the file stays as it was, with no stray file beside it.

#include "HostileSupport.h"

#include "core/Errors.h"
#include "core/Settings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string WriteError(const TSettingsFile& settings, const std::string& save = "/srv/report") {
    try {
        settings.WriteString("OPTION", "Save", save);
    } catch (const EInOutError& error) {
        return error.what();
    }
    return "no error";
}

TEST(HostileSettingsTest, ASettingsFileThatIsAFolder) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "qlx.ini");
    const TSettingsFile settings((dir.Path() / "qlx.ini").string());
    EXPECT_EQ(settings.ReadString(LanguageSetting), "English");
    EXPECT_EQ(settings.ReadInteger(WindowWidthSetting), 638);
    EXPECT_EQ(WriteError(settings), "Unable to write to " + settings.Path());
    EXPECT_NO_THROW(settings.WriteStringQuiet("Window", "top", "1"));
    EXPECT_TRUE(fs::is_directory(settings.Path()));
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Bytes of every value, NUL, CR and byte 26 among them, and then a line of 10 MB: the keys
// around them read as written, and a write keeps every byte of them.
TEST(HostileSettingsTest, BinaryBytesAndALineOf10Megabytes) {
    TTempDir dir;
    std::mt19937 random(7);
    std::string binary(64 << 10, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    const std::string content = "[WINDOW]\r\nwidth=700\r\n" + binary +
                                "\r\n[Option]\r\nhuge=" + std::string(10 << 20, 'h') +
                                "\r\nSessions=45\r\n";
    const TSettingsFile settings(dir.Write("qlx.ini", content));
    EXPECT_EQ(settings.ReadInteger("window", "WIDTH", WindowWidthSetting.Default), 700);
    EXPECT_EQ(settings.ReadString("OPTION", "huge", ""), std::string(MaxSettingsValueLength, 'h'));
    EXPECT_EQ(settings.ReadString("OPTION", "Sessions", SessionsSetting.Default), "45");
    EXPECT_EQ(settings.ReadString("STARTUP", "Tips", "none"), "none");

    settings.WriteString("STARTUP", "Tips", "0");
    EXPECT_EQ(ReadWholeFile(settings.Path()), content + "[STARTUP]\r\nTips=0\r\n");
}

// A disk with no room left. Through a temporary file the write is refused and the old file
// stays whole. In a folder the user may not write, the file itself is written: a longer
// content, whose room is reserved before the old content is touched, is refused the same
// way, and a shorter one fits.
TEST(HostileSettingsTest, AFullDiskDuringASettingsWrite) {
    const auto settingsText = [](const std::string& save) {
        return "[WINDOW]\r\nlanguage=English\r\n" + std::string(20000, ';') +
               "\r\n[Option]\r\nSave=" + save + "\r\n";
    };
    const std::string longer = "/srv/" + std::string(8 << 10, 'r');
    struct Case {
        const char* name;
        bool readOnlyFolder;
        std::string value;
        bool stored;
    };
    const Case cases[] = {{"temporary-file", false, "/srv/report", false},
                          {"in-place-longer", true, longer, false},
                          {"in-place-shorter", true, "/srv/report", true}};
    for (const Case& c : cases) {
        TTempDir dir;
        TTmpfs disk(dir.Path(), 64 << 10);
        if (!disk.Refusal().empty())
            GTEST_SKIP() << disk.Refusal();
        const TSettingsFile settings(dir.Write("qlx.ini", settingsText("/home/user/report")));
        disk.Fill();
        std::string error;
        if (c.readOnlyFolder) {
            fs::permissions(settings.Path(), fs::perms(0666));
            fs::permissions(dir.Path(), fs::perms(0555));
            error = RunWithoutRoot([&] { return WriteError(settings, c.value); });
        } else {
            error = WriteError(settings, c.value);
        }
        EXPECT_EQ(error, c.stored ? "no error" : "Unable to write to " + settings.Path()) << c.name;
        EXPECT_TRUE(ReadWholeFile(settings.Path()) ==
                    settingsText(c.stored ? c.value : "/home/user/report"))
            << c.name << ": the file is neither the old one nor the new one, whole";
        EXPECT_EQ(EntriesIn(dir.Path()), 2u) << c.name << ": qlx.ini and the filler, nothing else";
    }
}

} // namespace
