// The project file reader: any bytes give paths that begin with a byte above 32 and hold no
// line break, and writing those paths back gives a file that reads as the same paths.

#include "FuzzSupport.h"

#include "intake/ProjectFile.h"

#include <algorithm>

void FuzzProject(std::string_view input) {
    const std::string path = WriteFuzzFile("project.qlx", input);
    const std::vector<std::string> paths = ReadProjectFile(path);
    for (const std::string& line : paths) {
        FuzzCheck(!line.empty() && static_cast<unsigned char>(line.front()) > 32,
                  "a path begins with a byte above 32");
        FuzzCheck(line.find_first_of("\r\n") == std::string::npos, "a path holds no line break");
    }
    FuzzCheck(paths.size() <= input.size(), "no more paths than bytes");

    const std::string copy = FuzzFolder() + "/copy.qlx";
    WriteProjectFile(copy, paths);
    FuzzCheck(ReadProjectFile(copy) == paths, "written paths read back the same");
}
