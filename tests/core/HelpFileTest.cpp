#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The build compiles the help pages into a real HTML Help file beside the program.
TEST(HelpFileTest, CompiledBesideTheProgramWithEveryPage) {
    const std::string chm = ReadWholeFile(QUORVANE_HELP_FILE);
    ASSERT_GE(chm.size(), 4u);
    EXPECT_EQ(chm.substr(0, 4), "ITSF");
    for (const char* page :
         {"/index.htm", "/loglist.htm", "/analysis.htm", "/figures.htm", "/report.htm",
          "/download.htm", "/settings.htm", "/cli.htm", "/style.css", "/toc.hhc", "/index.hhk"})
        EXPECT_NE(chm.find(page), std::string::npos) << page;
}

} // namespace
